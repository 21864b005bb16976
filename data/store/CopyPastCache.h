#pragma once
#include <cstddef>

namespace data {

// Copies bytes that another core reads next, writing them straight to
// memory: the writing core neither reads each line before overwriting it
// nor gives up its cache, which the reader's own work needs.
void copyPastCache(char *to, const char *from, std::size_t size);
// Orders the copies made so far before the stores that follow, such as the
// hand-over of what they wrote: once for many copies, as it waits for them.
void finishCopiesPastCache();

} // namespace data
