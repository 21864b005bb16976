/*
 * Draws the lines as filled rectangles in whole device pixels, under a transform that undoes the
 * scale until the painter is restored.
 */
#include "ui/grid/GridLines.h"

#include <QPainter>
#include <QtMath>

namespace ui {

void paintGridLines(QPainter &painter, const QColor &color, const QList<int> &xs, const QList<int> &ys, QPoint from)
{
    if (xs.isEmpty() || ys.isEmpty())
        return;
    const qreal scale = painter.device()->devicePixelRatioF();
    const int width = qMax(1, qRound(scale));
    // The painter's own offset, as a header's sections are painted.
    const QPointF offset = painter.worldTransform().map(QPointF(0, 0));
    // The device pixel where a device-independent one starts.
    const auto device = [scale](qreal at) { return qFloor(at * scale + 1e-6); };
    painter.save();
    // One unit is now one device pixel and the painter's offset is gone, which is why each
    // position adds it by hand. At scale 1.5 with no offset, x = 3 starts at floor(4.5) = 4 and
    // its line covers pixels 4 and 5.
    painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale));
    const int left = device(from.x() + offset.x());
    const int top = device(from.y() + offset.y());
    const int right = device(xs.last() + offset.x()) + width;
    const int bottom = device(ys.last() + offset.y()) + width;
    for (const int x : xs)
        painter.fillRect(device(x + offset.x()), top, width, bottom - top, color);
    for (const int y : ys)
        painter.fillRect(left, device(y + offset.y()), right - left, width, color);
    painter.restore();
}

} // namespace ui
