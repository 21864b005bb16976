/*
 * Turns a stored value into a cell's text and alignment, and restyles a cell that holds NULL.
 * Given an index, shownText prefers the typed value and otherwise passes the stored one to its
 * other overload. showAsNull changes the caller's option in place.
 */
#include "ui/grid/CellLook.h"

#include "data/query/DataSource.h"
#include "ui/grid/CellText.h"

#include <QFont>
#include <QModelIndex>
#include <QStyleOptionViewItem>

namespace cellLook {

QString shownText(const QVariant &value)
{
    switch (value.typeId()) {
    // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray: return QStringLiteral("(BLOB)");
    default: return value.toString(); // an integer, a text, or NULL as the empty text
    }
}

QString shownText(const QModelIndex &sourceCell)
{
    const QVariant typed = sourceCell.data(data::DataSource::TypedRole);
    return typed.isValid() ? typed.toString() : shownText(sourceCell.data(data::DataSource::ValueRole));
}

Qt::Alignment alignment(const QVariant &value)
{
    const int type = value.typeId();
    // Goes by the stored type, so a text such as "42" stays on the left.
    const bool number = type == QMetaType::LongLong || type == QMetaType::Double;
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QFont nullFont(const QFont &cellFont)
{
    QFont font = cellFont;
    font.setItalic(true);
    return font;
}

void showAsNull(QStyleOptionViewItem *option)
{
    option->features |= QStyleOptionViewItem::HasDisplay;
    option->text = QString::fromUtf16(kNullText);
    option->font = nullFont(option->font);
    option->palette.setColor(QPalette::Text, option->palette.color(QPalette::PlaceholderText));
}

} // namespace cellLook
