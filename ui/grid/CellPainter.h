#pragma once

class QPainter;
class QRect;
class QStyleOptionViewItem;
class QWidget;

// Paints a grid cell of one line of text as the style's item view item does
// (its panel, text colours, margins, eliding and focus frame), but lays the
// text out once, by its advances, where the style lays it out twice in a
// full text layout: a screen of cells costs about half as much.
// A cell with an icon or a check box is left to the style.
void paintTextCell(QPainter *painter, const QStyleOptionViewItem &option, const QWidget *widget);

// The room the text of a cell has within its rectangle, margins taken off.
QRect cellTextRoom(const QStyleOptionViewItem &option, const QWidget *widget);
