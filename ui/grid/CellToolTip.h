#pragma once
#include <QString>

class QFont;
class QStyleOptionViewItem;
class QWidget;

// A cell whose text the grid cuts shows the start of it in a tooltip, in
// the cell's font: this many characters, its line breaks kept.
inline constexpr qsizetype kToolTipCharacters = 300;

// Whether the cell shows less than its whole text: its first line only, or
// cut at its width. option is the cell's as it is painted.
bool cellIsCut(const QStyleOptionViewItem &option, const QString &wholeText, const QWidget *widget);
// The tooltip of a cut cell, as rich text.
QString cutCellToolTip(const QString &wholeText, const QFont &font);
