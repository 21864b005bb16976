#include "data/export/ValueText.h"

#include "data/store/RowStore.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <charconv>
#include <cmath>

namespace data {

QString textFromUtf8(std::string_view utf8)
{
    // Stateless: an unfinished sequence at the end becomes U+FFFD instead of
    // waiting for more bytes, and vanishing.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

QString realText(double value)
{
    char buffer[32];
    const char *end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
        !text.contains(QLatin1Char('E')))
        text += QLatin1String(".0");
    return text;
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
