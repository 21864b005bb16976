/*
 * Draws a cell in layers, panel first, then text, then focus frame, within one saved painter
 * state. cellTextRoom gives the text's horizontal room, elidedLine cuts the text to it and reports
 * the resulting width, and that width places the line. Both functions take the style from the
 * widget, or from the application when widget is null, so margins and drawing agree.
 */
#include "ui/grid/CellPainter.h"

#include "ui/grid/CellText.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

QPalette::ColorGroup colorGroup(const QStyleOption &option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return option.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

} // namespace

QRect cellTextRoom(const QStyleOptionViewItem &option, const QWidget *widget)
{
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // With a style margin of 2, each side loses 3 pixels, so a cell 100 wide leaves 94 for text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return option.rect.adjusted(margin, 0, -margin, 0);
}

void paintTextCell(QPainter *painter, const QStyleOptionViewItem &option, const QWidget *widget)
{
    const QStyle *style = widget ? widget->style() : QApplication::style();
    if (option.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator)) {
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
        return;
    }
    painter->save();
    // Text under ElideNone may be wider than the cell; the clip keeps it out of the neighbours.
    painter->setClipRect(option.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);

    const QPalette::ColorGroup group = colorGroup(option);
    if (!option.text.isEmpty()) {
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        if (option.state & QStyle::State_Editing) {
            painter->setPen(option.palette.color(group, QPalette::Text));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        const QRect room = cellTextRoom(option, widget);
        const QFontMetrics metrics(option.font);
        int width = 0;
        const QString line = elidedLine(metrics, option.text, room.width(), option.textElideMode, &width);
        const Qt::Alignment align = QStyle::visualAlignment(option.direction, option.displayAlignment);
        int x = room.left();
        // QRect::right() is the last pixel inside, hence the + 1: room from 3 to 96 and a width of
        // 40 give x = 57, ending on pixel 96. Left alignment keeps room.left().
        if (align & Qt::AlignRight)
            x = room.right() + 1 - width;
        else if (align & Qt::AlignHCenter)
            x = room.left() + (room.width() - width) / 2;
        int top = room.top() + (room.height() - metrics.height()) / 2;
        if (align & Qt::AlignTop)
            top = room.top();
        else if (align & Qt::AlignBottom)
            top = room.bottom() + 1 - metrics.height();
        // Font and direction must be set before drawPlainLine, which reads both from the painter.
        // When it returns false it has drawn nothing, so the fallback never draws the line twice.
        painter->setFont(option.font);
        painter->setLayoutDirection(option.direction);
        if (!drawPlainLine(painter, QPointF(x, top + metrics.ascent()), line))
            painter->drawText(QPoint(x, top + metrics.ascent()), line);
    }

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the base part of the option; rect and state are adjusted below.
        focus.QStyleOption::operator=(option);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor =
            option.palette.color(group, option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}
