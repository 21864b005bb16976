#include "ui/grid/CellText.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <string_view>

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

bool isIdeograph(char16_t c) { return (c >= 0x3400 && c < 0x4DC0) || (c >= 0x4E00 && c < 0xA000) || (c >= 0xF900 && c < 0xFB00); }

// A CJK font sets every ideograph on the same square, so one advance serves
// them all and no new character's glyph is loaded to measure it. Checked on
// the samples; a font that gives them different advances is measured
// character by character.
template <typename Metrics>
auto ideographAdvance(const Metrics &metrics)
{
    const auto one = metrics.horizontalAdvance(QChar(kIdeographSamples[0]));
    bool shared = one > 0;
    for (const char16_t c : std::u16string_view(kIdeographSamples).substr(1))
        shared = shared && metrics.horizontalAdvance(QChar(c)) == one;
    return shared ? one : decltype(one)(-1);
}

template <typename Metrics, typename Advance>
Advance advanceOf(const Metrics &metrics, Advance ideograph, QChar c)
{
    return ideograph >= 0 && isIdeograph(c.unicode()) ? ideograph : Advance(metrics.horizontalAdvance(c));
}
} // namespace

int singleLineWidth(const QFontMetrics &metrics, const QString &text)
{
    int width = 0;
    int ideograph = -2; // not asked yet
    for (const QChar c : text) {
        if (!standsAlone(c.unicode()))
            return metrics.horizontalAdvance(text);
        if (ideograph == -2 && isIdeograph(c.unicode()))
            ideograph = ideographAdvance(metrics);
        width += advanceOf(metrics, ideograph, c);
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
    const qreal ideograph = ideographAdvance(exact);
    qreal total = 0;
    for (const QChar c : text) {
        if (!standsAlone(c.unicode()))
            return shaped();
        total += advanceOf(exact, ideograph, c);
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
        const qreal advance = advanceOf(exact, ideograph, text.at(end));
        if (used + advance > room)
            break;
        used += advance;
    }
    *shownWidth = qRound(used + ellipsisWidth);
    return text.left(end) + ellipsis;
}

bool drawPlainLine(QPainter *painter, const QPointF &baseline, const QString &line)
{
    // Latin letters are left to shaping, for their kerning and ligatures;
    // right to left, the punctuation at either end would be reordered.
    if (painter->layoutDirection() != Qt::LeftToRight)
        return false;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u != 0x2026 && (!standsAlone(u) || (u >= 0x80 && u < 0x3000) || (u < 0x80 && c.isLetter())))
            return false;
    }
    const QRawFont font = QRawFont::fromFont(painter->font());
    const QList<quint32> glyphs = font.glyphIndexesForString(line);
    if (glyphs.size() != line.size() || glyphs.contains(0))
        return false;
    const QFontMetricsF exact(painter->font());
    const qreal ideograph = ideographAdvance(exact);
    QList<QPointF> positions;
    positions.reserve(line.size());
    qreal x = 0;
    for (const QChar c : line) {
        positions.append(QPointF(x, 0));
        x += advanceOf(exact, ideograph, c);
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter->drawGlyphRun(baseline, run);
    return true;
}
