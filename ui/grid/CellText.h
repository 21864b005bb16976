#pragma once
#include <QString>
#include <Qt>

// The part of a cell's text that a single-line cell of the given width can
// show: its first line, and no more characters than could fit. A long text
// is then shaped for what shows, not for its whole length, each time the
// cell is painted or measured. Editing and copying still get the whole value.
QString shownPart(const QString &text, int width);

// What a NULL cell shows, in italics, apart from the empty text.
inline constexpr char16_t kNullText[] = u"(NULL)";

// Ideographs from both ends and the middle of the range: where a font gives
// them one advance, every ideograph is measured by it.
inline constexpr char16_t kIdeographSamples[] = u"一龍㐀";

class QFontMetrics;
class QPainter;
class QPointF;

// The width of a line of text for a column's default width. Text of simple
// scripts (Latin, CJK, …) is summed from each character's advance, which
// needs no shaping; any other text is shaped.
int singleLineWidth(const QFontMetrics &metrics, const QString &text);

// The line as a cell of the given width shows it: whole where it fits, else
// cut as the mode says with an ellipsis. Its width is put in *shownWidth.
QString elidedLine(const QFontMetrics &metrics, const QString &text, int width, Qt::TextElideMode mode,
                   int *shownWidth);

// Draws a line of Chinese, digits and punctuation as glyphs at the advances
// the two functions above sum, without shaping it: shaping asks the font for
// every new character's advance, a glyph load of its own beside the one that
// draws it. False, drawing nothing, for any other text, a character the
// painter's font lacks, or a painter laid out right to left; the caller
// draws those as text.
bool drawPlainLine(QPainter *painter, const QPointF &baseline, const QString &line);
