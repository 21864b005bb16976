#include "ui/grid/RecordIndicator.h"

#include "data/query/DataSource.h"
#include "data/editing/RowEditor.h"
#include "ui/grid/GridLines.h"
#include "ui/grid/GridModel.h"

#include <QPainter>
#include <QPolygon>

RecordIndicator::RecordIndicator(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(true); // whole rows for copying
    setHighlightSections(false);
}

// Only the width counts, and it is fixed: Qt's own hint measures the rows'
// titles, anew after every added column.
QSize RecordIndicator::sizeHint() const { return QSize(kWidth, length()); }

// Every row has the one fixed height and none is hidden, so rows changing
// places (a sort, the grid's row range moving) change no section. Qt's header
// looks at every section for state to carry along even so: 10–26 ms at two
// million rows, a pause of the window for nothing.
void RecordIndicator::setModel(QAbstractItemModel *model)
{
    if (model == this->model())
        return;
    if (this->model())
        disconnect(this->model(), &QAbstractItemModel::layoutChanged, this, &RecordIndicator::rowsMoved);
    QHeaderView::setModel(model);
    if (!model)
        return;
    disconnect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, nullptr);
    disconnect(model, &QAbstractItemModel::layoutChanged, this, nullptr);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RecordIndicator::rowsMoved);
}

void RecordIndicator::rowsMoved()
{
    if (count() != model()->rowCount(rootIndex()))
        initializeSections();
    viewport()->update();
}

void RecordIndicator::setCurrentRow(int row)
{
    if (row == currentRow_)
        return;
    updateRow(currentRow_);
    currentRow_ = row;
    updateRow(currentRow_);
}

RecordIndicator::Mark RecordIndicator::markOf(int row) const
{
    if (row < 0 || row >= count())
        return Mark::None;
    const data::RowEditor *editor = rows_ ? rows_->source()->editor() : nullptr;
    switch (editor ? editor->rowState(rows_->sourceRow(row)) : data::RowEditor::RowState::Browse) {
    case data::RowEditor::RowState::Edit: return Mark::Edit;
    case data::RowEditor::RowState::Insert: return Mark::Insert;
    case data::RowEditor::RowState::Browse: break;
    }
    if (editor && editor->isGone(rows_->sourceRow(row)))
        return Mark::Gone;
    return row == currentRow_ ? Mark::Current : Mark::None;
}

// The empty row of a result without rows has its section too.
void RecordIndicator::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    if (count() > 0)
        return;
    QPainter painter(viewport());
    paintSection(&painter, QRect(0, 0, viewport()->width(), defaultSectionSize()), -1);
}

void RecordIndicator::updateRow(int row)
{
    if (row < 0 || row >= count())
        return;
    const int y = sectionViewportPosition(row);
    viewport()->update(0, y, viewport()->width(), sectionSize(row));
}

void RecordIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    // As the grid's lines, evenly at any scale.
    ui::paintGridLines(*painter, palette().color(QPalette::Dark), {rect.right()}, {rect.bottom()}, rect.topLeft());
    const QColor ink = palette().color(QPalette::WindowText);
    const int cx = rect.left() + (rect.width() - 1) / 2;
    const int cy = rect.top() + (rect.height() - 1) / 2;
    switch (markOf(logicalIndex)) {
    case Mark::None:
        break;
    case Mark::Current: {
        // A small solid triangle pointing at the row.
        const int x = rect.left() + (rect.width() - 4) / 2;
        const int y = cy - 3;
        QPolygon arrow;
        arrow << QPoint(x, y) << QPoint(x + 3, y + 3) << QPoint(x, y + 6);
        painter->setPen(ink);
        painter->setBrush(ink);
        painter->drawPolygon(arrow);
        break;
    }
    case Mark::Edit:
        // An I-beam: the row's text is being changed.
        painter->setPen(ink);
        painter->drawLine(cx, cy - 4, cx, cy + 4);
        painter->drawLine(cx - 2, cy - 4, cx + 2, cy - 4);
        painter->drawLine(cx - 2, cy + 4, cx + 2, cy + 4);
        break;
    case Mark::Insert:
        // An asterisk: a row not yet in the database.
        painter->setPen(ink);
        painter->drawLine(cx, cy - 3, cx, cy + 3);
        painter->drawLine(cx - 3, cy - 2, cx + 3, cy + 2);
        painter->drawLine(cx - 3, cy + 2, cx + 3, cy - 2);
        break;
    case Mark::Gone:
        // A cross: the row is no longer in the database.
        painter->setPen(ink);
        painter->drawLine(cx - 3, cy - 3, cx + 3, cy + 3);
        painter->drawLine(cx - 3, cy + 3, cx + 3, cy - 3);
        break;
    }
    painter->restore();
}
