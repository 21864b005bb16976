/*
 * Works out the default memory limit in bytes from the environment or, failing that, from the
 * machine's physical memory.
 */
#include "data/store/MemoryBudget.h"

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

namespace data {

std::size_t MemoryBudget::defaultBytes()
{
    constexpr std::size_t kMegabyte = 1 << 20;
    if (const char *given = std::getenv("ORDERQUERY_MEMORY_MB"); given && *given) {
        char *end = nullptr;
        const unsigned long long mb = std::strtoull(given, &end, 10);
        // A value such as 64x is passed over, since end stops at the x.
        if (end && *end == '\0')
            return std::size_t(mb) * kMegabyte;
    }
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    // Where sysconf fails, SIZE_MAX lets the default win.
    const std::size_t eighth = pages > 0 && pageSize > 0 ? std::size_t(pages) * std::size_t(pageSize) / 8 : SIZE_MAX;
    return std::min(kDefaultMegabytes * kMegabyte, eighth);
}

} // namespace data
