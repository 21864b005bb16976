/*
 * Turns the text typed into a field into the Value to write, guided by the affinity drawn from the
 * column's declared type. valueFromText() settles text and blank input first, then hands the
 * trimmed text to the number parsers. These report a refusal as an empty optional, and
 * valueFromText() decides whether that means plain text or a ConversionError.
 */
#include "data/editing/ValueConversion.h"

#include "data/Messages.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace data {

namespace {

std::string upper(std::string_view s)
{
    std::string u(s);
    std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) { return std::toupper(c); });
    return u;
}

std::string_view trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// from_chars takes no leading plus sign; a user may type one.
std::string_view unsigned_(std::string_view s, bool &negative)
{
    negative = !s.empty() && s.front() == '-';
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    return s;
}

// The sign is put back before parsing, so that -9223372036854775808 fits although its digits alone
// would overflow. The whole text must be consumed: "12x", "1.5" and an overflowing number give
// nothing.
std::optional<std::int64_t> integerOf(std::string_view s)
{
    bool negative = false;
    std::string_view digits = unsigned_(s, negative);
    if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front())))
        return std::nullopt;
    std::string text = negative ? "-" : "";
    text += digits;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::optional<double> realOf(std::string_view s)
{
    bool negative = false;
    std::string_view rest = unsigned_(s, negative);
    // Digits or a point first: from_chars would also read "inf" and "nan".
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest.front())) || rest.front() == '.'))
        return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v, std::chars_format::general);
    // "1.5x" stops short of the end and "1e999" is out of range, so neither gives a number.
    if (ec != std::errc() || end != rest.data() + rest.size() || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

// Integers are tried first because a double holds whole numbers exactly only up to 2^53.
std::optional<Value> numberOf(std::string_view s)
{
    if (const auto i = integerOf(s))
        return Value::fromInteger(*i);
    if (const auto r = realOf(s)) // also an integer too large for 64 bits
        return Value::fromReal(*r);
    return std::nullopt;
}

} // namespace

Affinity affinityOf(std::string_view declaredType)
{
    // The order of the tests decides: "CHARINT" holds both INT and CHAR and becomes Integer, while
    // "DECIMAL(10,2)" matches none and becomes Numeric.
    const std::string t = upper(declaredType);
    if (t.find("INT") != std::string::npos)
        return Affinity::Integer;
    if (t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos || t.find("TEXT") != std::string::npos)
        return Affinity::Text;
    if (t.empty() || t.find("BLOB") != std::string::npos)
        return Affinity::Blob;
    if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos || t.find("DOUB") != std::string::npos)
        return Affinity::Real;
    return Affinity::Numeric;
}

Value valueFromText(const std::string &typed, Affinity affinity, const std::string &fieldName)
{
    // This comes before the trimming, so blanks survive and an empty text stays an empty text
    // rather than NULL.
    if (affinity == Affinity::Text)
        return Value::fromText(typed);
    const std::string_view s = trimmed(typed);
    if (s.empty())
        return Value::null();
    switch (affinity) {
    case Affinity::Integer:
        // An Integer column also takes "1.5", as a real.
        if (auto v = numberOf(s))
            return *v;
        break;
    case Affinity::Real:
        if (auto v = realOf(s))
            return Value::fromReal(*v);
        break;
    case Affinity::Numeric:
        return Value::fromText(typed);
    case Affinity::Blob:
        if (auto v = numberOf(s))
            return *v;
        return Value::fromText(typed);
    case Affinity::Text:
        break;
    }
    throw ConversionError(messages::notANumber(typed, fieldName));
}

} // namespace data
