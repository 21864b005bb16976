#include "ui/CellText.h"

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
