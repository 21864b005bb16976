#include "data/store/CopyPastCache.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace data {

void copyPastCache(char *to, const char *from, std::size_t size)
{
#if defined(__SSE2__)
    constexpr std::size_t kLine = 64;
    // Streaming pays only past a few lines; the lines at either end are copied as usual.
    if (size >= 4 * kLine) {
        const std::size_t head = (kLine - (reinterpret_cast<std::uintptr_t>(to) & (kLine - 1))) & (kLine - 1);
        std::memcpy(to, from, head);
        to += head;
        from += head;
        size -= head;
        for (; size >= kLine; to += kLine, from += kLine, size -= kLine)
            for (std::size_t i = 0; i < kLine; i += 16)
                _mm_stream_si128(reinterpret_cast<__m128i *>(to + i),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i)));
    }
#endif
    if (size != 0) // an empty value may come without bytes
        std::memcpy(to, from, size);
}

void finishCopiesPastCache()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace data
