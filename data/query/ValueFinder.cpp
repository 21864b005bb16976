/*
 * Tests one cell at a time against a text fixed at construction. The constructor decides how cells
 * will be compared and prepares the text for it: as UTF-8 bytes where case counts or cannot count,
 * otherwise case-folded both as UTF-8 and as code points. Numbers are written out as characters in
 * a stack buffer, then compared as bytes. Texts take the cheapest way that gives the right answer:
 * byte search, ASCII search with lowering, or decoding and folding the whole cell.
 */
#include "data/query/ValueFinder.h"

#include "data/export/ValueText.h"
#include "data/store/RowStore.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace data {

namespace {

// A character whose case no other shares: nothing folds to it, and it folds
// to nothing else. Letters with case, and the symbols and numerals that
// have a case (Ⓐ, Ⅰ), are not.
bool caseless(char32_t c)
{
    // The mappings below tell where c goes, not what folds to it: ß maps to itself in all three,
    // yet ẞ folds to ß. So cased letters are ruled out by category first.
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Letter_Lowercase || category == QChar::Letter_Uppercase || category == QChar::Letter_Titlecase)
        return false;
    return QChar::toUpper(c) == c && QChar::toLower(c) == c && QChar::toCaseFolded(c) == c;
}

bool isAscii(std::string_view s)
{
    const char *p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        // Eight bytes at a time: the mask picks the top bit of each, which is set only in bytes
        // beyond ASCII. memcpy reads the word at any alignment.
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080u)
            return false;
    }
    for (; n > 0; ++p, --n)
        if (static_cast<unsigned char>(*p) & 0x80)
            return false;
    return true;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

// One character of UTF-8 at p, which it passes; a byte that starts no valid
// sequence is U+FFFD, as Qt's decoder makes it.
char32_t decode(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int more = 0;
    char32_t c = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, c = lead & 0x07, least = 0x10000;
    } else {
        return 0xFFFD;
    }
    // p stays just past the lead until the whole sequence has proved valid. After a cut one, the
    // next call therefore starts at the byte after the lead, and no character that follows is
    // swallowed.
    const unsigned char *q = p;
    for (int i = 0; i < more; ++i, ++q) {
        if (q == end || (*q & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (*q & 0x3F);
    }
    // least refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    // Surrogates and values past U+10FFFF are refused too.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        return 0xFFFD;
    p = q;
    return c;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // U+00E9 gives C3 A9: 0xC0 | 3, then 0x80 | 0x29.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

ValueFinder::ValueFinder(const QString &text, bool caseSensitive, bool wholeCell)
    : wholeCell_(wholeCell)
{
    // Whole code points, so that a character beyond U+FFFF is judged and folded as one, not as two
    // surrogates.
    const QList<uint> characters = text.toUcs4();
    const bool noCase = std::all_of(characters.begin(), characters.end(), [](uint c) { return caseless(c); });
    // "2024" is compared as bytes even without regard to case, as folding changes neither it nor
    // what it could match. "Ab" without regard to case is kept as "ab". An empty text counts as
    // caseless and leaves needle_ empty.
    byBytes_ = caseSensitive || noCase;
    if (byBytes_) {
        const QByteArray utf8 = text.toUtf8();
        needle_.assign(utf8.constData(), std::size_t(utf8.size()));
    } else {
        for (const uint c : characters) {
            const char32_t f = QChar::toCaseFolded(char32_t(c));
            folded_ += f;
            appendUtf8(needle_, f);
        }
    }
    asciiFolded_ = isAscii(needle_);
    // Numbers read in digits, a sign, a point, an exponent, inf and nan, lower case.
    numberLike_ = !needle_.empty() && needle_.find_first_not_of("0123456789+-.efina") == std::string::npos;
}

bool ValueFinder::matches(const CellView &cell) const
{
    switch (cell.type) {
    case ValueType::Integer: {
        // The longest integer, -9223372036854775808, takes 20 characters. to_chars writes no
        // terminator, so the length comes from the end it returns.
        char buffer[24];
        const char *end = std::to_chars(buffer, buffer + sizeof buffer, cell.integer).ptr;
        return matchesNumber(std::string_view(buffer, std::size_t(end - buffer)));
    }
    case ValueType::Real: {
        char buffer[kRealChars];
        return matchesNumber(std::string_view(buffer, std::size_t(realChars(cell.real, buffer))));
    }
    case ValueType::Text: return matchesText(cell.bytes);
    case ValueType::Null:
    case ValueType::Blob: return false;
    }
    return false;
}

// A number's text is ASCII in lower case, as folded already.
bool ValueFinder::matchesNumber(std::string_view chars) const
{
    if (!numberLike_)
        return false;
    return wholeCell_ ? chars == needle_ : chars.find(needle_) != std::string_view::npos;
}

bool ValueFinder::matchesText(std::string_view utf8) const
{
    if (needle_.empty())
        return false;
    // The order matters: only past this line is needle_ known to be folded, as both searches below
    // need.
    if (byBytes_)
        return wholeCell_ ? utf8 == needle_ : utf8.find(needle_) != std::string_view::npos;
    if (isAscii(utf8))
        return asciiFolded_ && matchesAsciiFolded(utf8);
    return matchesDecoded(utf8);
}

bool ValueFinder::matchesAsciiFolded(std::string_view ascii) const
{
    const std::size_t n = needle_.size();
    if (wholeCell_ && ascii.size() != n)
        return false;
    if (ascii.size() < n)
        return false;
    // Cannot wrap, as shorter cells have returned. "Hello" and "llo" give last = 2, the offset
    // where the match is found.
    const std::size_t last = ascii.size() - n;
    for (std::size_t at = 0; at <= last; ++at) {
        std::size_t i = 0;
        while (i < n && asciiLower(ascii[at + i]) == needle_[i])
            ++i;
        if (i == n)
            return true;
        if (wholeCell_)
            return false;
    }
    return false;
}

bool ValueFinder::matchesDecoded(std::string_view utf8) const
{
    // Keeps its capacity from cell to cell. It is written although the method is const, so two
    // threads must not match with the same finder at once.
    scratch_.clear();
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    while (p != end)
        scratch_ += QChar::toCaseFolded(decode(p, end));
    if (wholeCell_)
        return scratch_ == folded_;
    return std::u32string_view(scratch_).find(folded_) != std::u32string_view::npos;
}

} // namespace data
