#pragma once
#include "data/store/Value.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

// How a cell is written into a row store's block: a type tag, then a varint
// (integers, lengths) or 8 raw bytes (reals), then text or blob bytes. For
// RowStore and RowAppender alike, so that both write the same bytes.
namespace data::cells {

constexpr std::size_t kMaxVarint = 10;
// A real that is a whole number of hundredths is kept as its own tag and
// then that number as a varint: prices and rates take 2 to 4 bytes, not 9.
// Hundredths only: one try, not one for each count of decimals, whose
// varying branch cost the reader more than the bytes it saved.
constexpr std::uint8_t kHundredths = 0x20;
constexpr double kHundred = 100;
// The most a cell other than a text or a blob takes.
constexpr std::size_t kMostNumberBytes = 1 + kMaxVarint;

// Zigzag keeps small negative integers short too.
inline std::uint64_t zigzag(std::int64_t v) { return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63); }
inline std::int64_t unzigzag(std::uint64_t v) { return std::int64_t(v >> 1) ^ -std::int64_t(v & 1); }

inline void putVarint(std::uint64_t v, std::uint8_t *&p)
{
    while (v >= 0x80) {
        *p++ = static_cast<std::uint8_t>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<std::uint8_t>(v);
}

// One division is correctly rounded, so m / 100 gives back v exactly when
// the check passes; -0.0 and values past 2^48 stay as they are.
inline bool asHundredths(double v, std::int64_t &m)
{
    const double scaled = v * kHundred;
    if (!(std::fabs(scaled) < 0x1p48))
        return false;
    m = std::int64_t(scaled);
    return double(m) == scaled && double(m) / kHundred == v && !(m == 0 && std::signbit(v));
}

// Each writes its cell at p, which has room for it, and moves p past it.
inline void putNull(std::uint8_t *&p) { *p++ = std::uint8_t(ValueType::Null); }

inline void putInteger(std::int64_t v, std::uint8_t *&p)
{
    *p++ = std::uint8_t(ValueType::Integer);
    putVarint(zigzag(v), p);
}

inline void putReal(double v, std::uint8_t *&p)
{
    std::int64_t m;
    if (asHundredths(v, m)) {
        *p++ = kHundredths;
        putVarint(zigzag(m), p);
        return;
    }
    *p++ = std::uint8_t(ValueType::Real);
    std::memcpy(p, &v, sizeof v);
    p += sizeof v;
}

inline void putBytes(ValueType type, std::string_view bytes, std::uint8_t *&p)
{
    *p++ = std::uint8_t(type);
    putVarint(bytes.size(), p);
    if (!bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    p += bytes.size();
}

} // namespace data::cells
