#pragma once
#include <QString>
#include <QVariant>
#include <Qt>

class QFont;
class QModelIndex;
class QStyleOptionViewItem;

// How the grid shows a data source's values: a number right-aligned by its
// stored type, a REAL to 15 significant digits, a blob as "(BLOB)", a NULL
// apart from the empty text. Copies and exports take the exact text instead
// (Qt::EditRole).
namespace cellLook {

// The text a cell shows for a stored value (DataSource::ValueRole).
QString shownText(const QVariant &value);
// A data source's cell as the grid shows it: what was typed into it, else
// its value.
QString shownText(const QModelIndex &sourceCell);
Qt::Alignment alignment(const QVariant &value);

// A NULL shows kNullText (CellText.h) in italics, muted.
QFont nullFont(const QFont &cellFont);
// A NULL cell's option: its text and font, the muted colour.
void showAsNull(QStyleOptionViewItem *option);

} // namespace cellLook
