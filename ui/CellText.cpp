#include "ui/CellText.h"

#include <QFontMetrics>

namespace {
// No character of a grid font is narrower than this many pixels.
constexpr int kNarrowestCharacter = 2;
constexpr qsizetype kFewestCharacters = 64;
} // namespace

QString shownPart(const QString &text, int width)
{
    const qsizetype most = qMax(kFewestCharacters, qsizetype(width / kNarrowestCharacter) + 1);
    qsizetype end = qMin(text.size(), most);
    bool moreLines = false;
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            end = i;
            moreLines = true;
            break;
        }
    }
    if (end == text.size())
        return text;
    if (!moreLines && text.at(end - 1).isHighSurrogate())
        --end;
    // Cut at a line break, the rest is marked as the style marks a cut;
    // cut at the width, the style's own eliding marks it.
    return moreLines ? text.left(end) + QChar(0x2026) : text.left(end);
}

namespace {
// Characters drawn one glyph each, whatever their neighbours: Latin and the
// like before the combining marks, CJK and its punctuation, full-width forms.
bool standsAlone(char16_t c)
{
    return (c >= 0x20 && c < 0x0300) || (c >= 0x3000 && c < 0xD800) || (c >= 0xF900 && c < 0xFE00) ||
           (c >= 0xFF00 && c < 0xFFF0);
}
} // namespace

int singleLineWidth(const QFontMetrics &metrics, const QString &text)
{
    int width = 0;
    for (const QChar c : text) {
        if (!standsAlone(c.unicode()))
            return metrics.horizontalAdvance(text);
        width += metrics.horizontalAdvance(c);
    }
    return width;
}

QString elidedLine(const QFontMetrics &metrics, const QString &text, int width, Qt::TextElideMode mode,
                   int *shownWidth)
{
    const auto shaped = [&] {
        const QString line = mode == Qt::ElideNone ? text : metrics.elidedText(text, mode, width);
        *shownWidth = metrics.horizontalAdvance(line);
        return line;
    };
    // Advances are summed unrounded, as shaping sums them.
    const QFontMetricsF exact(metrics);
    qreal total = 0;
    for (const QChar c : text) {
        if (!standsAlone(c.unicode()))
            return shaped();
        total += exact.horizontalAdvance(c);
    }
    if (qRound(total) <= width || mode == Qt::ElideNone) {
        *shownWidth = qRound(total);
        return text;
    }
    if (mode != Qt::ElideRight)
        return shaped();
    const QChar ellipsis(0x2026);
    const qreal ellipsisWidth = exact.horizontalAdvance(ellipsis);
    const qreal room = width - ellipsisWidth;
    if (room < 0) {
        *shownWidth = 0;
        return {};
    }
    qreal used = 0;
    qsizetype end = 0;
    for (; end < text.size(); ++end) {
        const qreal advance = exact.horizontalAdvance(text.at(end));
        if (used + advance > room)
            break;
        used += advance;
    }
    *shownWidth = qRound(used + ellipsisWidth);
    return text.left(end) + ellipsis;
}
