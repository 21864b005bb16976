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

int realChars(double value, char *buffer)
{
    // The shortest form is at most 24 characters: room for ".0" after it.
    char *end = std::to_chars(buffer, buffer + kRealChars - 2, value).ptr;
    const std::string_view digits(buffer, std::size_t(end - buffer));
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
    static constexpr char16_t digits[] = u"0123456789abcdef";
    QString text(qsizetype(2 + 2 * bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    *out++ = QLatin1Char('\\');
    *out++ = QLatin1Char('x');
    for (const unsigned char c : bytes) {
        *out++ = QChar(digits[c >> 4]);
        *out++ = QChar(digits[c & 15]);
    }
    return text;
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
