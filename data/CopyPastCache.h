#pragma once
#include <cstddef>

namespace data {

// Copies bytes that another core reads next, writing them straight to
// memory: the writing core neither reads each line before overwriting it
// nor gives up its cache, which the reader's own work needs. Ordered
// before whatever the caller stores after it.
void copyPastCache(char *to, const char *from, std::size_t size);

} // namespace data
