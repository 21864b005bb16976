#pragma once
#include <QColor>
#include <QList>
#include <QPoint>

class QPainter;

namespace ui {

// A grid's lines, each on the last device-independent pixel of its column
// (at x) or row (at y): the vertical ones from `from`'s y to the last row's
// line, the horizontal ones from its x to the last column's. Drawn in
// whole device pixels, round(scale) of them: at a fractional scale a line of
// one pixel falls on one device pixel or two as it lies (at 150 %: 2, 1, 2).
void paintGridLines(QPainter &painter, const QColor &color, const QList<int> &xs, const QList<int> &ys,
                    QPoint from = {});

} // namespace ui
