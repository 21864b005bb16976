/*
 * Converts typed cell values to text, as a QString for showing or as UTF-8 appended to a byte
 * array for export. Both forms use the same rules: shortest digits for reals, lower-case hex after
 * \x for blobs, replacement characters for invalid UTF-8 and nothing for NULL. A change to one
 * form must be made in the other, or an exported cell will differ from its QString text.
 */
#include "data/export/ValueText.h"

#include "data/store/RowStore.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <charconv>
#include <cmath>

namespace data {

CellView viewOf(const Value &value) { return CellView{value.type, value.integer, value.real, value.bytes, {}}; }

QString textFromUtf8(std::string_view utf8)
{
    // Stateless: an unfinished sequence at the end becomes U+FFFD instead of
    // waiting for more bytes, and vanishing.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

} // namespace

// Returns the length written and adds no terminating NUL, so callers must pass that length on.
int realChars(double value, char *buffer)
{
    // The shortest form is at most 24 characters: room for ".0" after it.
    char *end = std::to_chars(buffer, buffer + kRealChars - 2, value).ptr;
    const std::string_view digits(buffer, std::size_t(end - buffer));
    // A whole number gets .0 so that it still reads as a real: 5 gives 5.0, while 0.5 and 1e+30
    // stay as they are. Infinity and NaN hold no digits to extend.
    if (std::isfinite(value) && digits.find_first_of(".eE") == std::string_view::npos) {
        *end++ = '.';
        *end++ = '0';
    }
    return int(end - buffer);
}

QString realText(double value)
{
    char buffer[kRealChars];
    return QString::fromLatin1(buffer, realChars(value, buffer));
}

QString blobText(std::string_view bytes)
{
    // The size must match exactly what is written below, since the characters start uninitialized:
    // two for \x and two per byte, so the bytes 1f a0 give \x1fa0 and an empty blob gives \x
    // alone.
    QString text(qsizetype(2 + 2 * bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    *out++ = QLatin1Char('\\');
    *out++ = QLatin1Char('x');
    for (const unsigned char c : bytes) {
        *out++ = QLatin1Char(kHexDigits[c >> 4]);
        *out++ = QLatin1Char(kHexDigits[c & 15]);
    }
    return text;
}

// Adds to what out already holds; a caller wanting this cell alone clears it first.
void appendExactUtf8(const CellView &cell, QByteArray &out)
{
    // Must stay at least kRealChars long, the room realChars counts on.
    char buffer[40];
    switch (cell.type) {
    case ValueType::Null: return;
    case ValueType::Integer:
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, cell.integer).ptr - buffer);
        return;
    case ValueType::Real: out.append(buffer, realChars(cell.real, buffer)); return;
    case ValueType::Text: {
        const QByteArrayView bytes(cell.bytes.data(), qsizetype(cell.bytes.size()));
        // Valid UTF-8 comes back from a QString byte for byte.
        if (bytes.isValidUtf8())
            out.append(bytes);
        else
            out.append(textFromUtf8(cell.bytes).toUtf8());
        return;
    }
    case ValueType::Blob: {
        const qsizetype at = out.size();
        out.resize(at + 2 + 2 * qsizetype(cell.bytes.size()));
        // Taken after the resize, which may move the bytes.
        char *o = out.data() + at;
        *o++ = '\\';
        *o++ = 'x';
        for (const unsigned char c : cell.bytes) {
            *o++ = kHexDigits[c >> 4];
            *o++ = kHexDigits[c & 15];
        }
        return;
    }
    }
}

QString exactText(const CellView &cell)
{
    switch (cell.type) {
    case ValueType::Null: return {};
    case ValueType::Integer: return QString::number(cell.integer);
    case ValueType::Real: return realText(cell.real);
    case ValueType::Text: return textFromUtf8(cell.bytes);
    case ValueType::Blob: return blobText(cell.bytes);
    }
    return {};
}

// A blob is refused because its text is hex digits rather than its own bytes. A finite real passes
// since its shortest digits read back as the same double.
bool textHoldsExactly(const CellView &cell)
{
    switch (cell.type) {
    case ValueType::Blob: return false;
    // Qt's decoder and encoder give valid UTF-8 back byte for byte, a NUL
    // and line breaks included; anything else is replaced.
    case ValueType::Text: return QByteArrayView(cell.bytes.data(), qsizetype(cell.bytes.size())).isValidUtf8();
    default: return true;
    }
}

} // namespace data
