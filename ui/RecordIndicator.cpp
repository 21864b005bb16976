#include "ui/RecordIndicator.h"

#include <QPainter>
#include <QPolygon>

RecordIndicator::RecordIndicator(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
}

// Only the width counts, and it is fixed: Qt's own hint measures the rows'
// titles, anew after every added column.
QSize RecordIndicator::sizeHint() const { return QSize(kWidth, length()); }

void RecordIndicator::setCurrentRow(int row)
{
    if (row == currentRow_)
        return;
    currentRow_ = row;
    viewport()->update();
}

void RecordIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Dark));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (logicalIndex == currentRow_) {
        // A small solid triangle pointing at the row.
        const int h = 7;
        const int x = rect.left() + (rect.width() - 4) / 2;
        const int y = rect.top() + (rect.height() - h) / 2;
        QPolygon arrow;
        arrow << QPoint(x, y) << QPoint(x + 3, y + 3) << QPoint(x, y + 6);
        painter->setPen(palette().color(QPalette::WindowText));
        painter->setBrush(palette().color(QPalette::WindowText));
        painter->drawPolygon(arrow);
    }
    painter->restore();
}
