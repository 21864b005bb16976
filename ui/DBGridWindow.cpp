// Results of millions of rows: the grid's model holds a window of them
// (GridModel), the view's own scroll bar scrolls the window, and a scroll bar
// of the whole result lies over it. The window moves before the view reaches
// its edge, and it always holds the current row: a jump further away than the
// window reaches takes the current row along to the top row shown, posting the
// row being edited first, as any move of the current row does.
#include "ui/DBGrid.h"

#include "data/editing/RowEditor.h"
#include "ui/GridModel.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

void DBGrid::setUpWholeBar()
{
    wholeBar_ = new QScrollBar(Qt::Vertical, this);
    wholeBar_->setObjectName(QStringLiteral("wholeResultBar"));
    wholeBar_->hide();
    // Signals are blocked while the bar follows the view: what comes is the user's.
    connect(wholeBar_, &QScrollBar::valueChanged, this, &DBGrid::scrollWholeTo);
    QScrollBar *inner = verticalScrollBar();
    connect(inner, &QScrollBar::valueChanged, this, &DBGrid::followWindowScroll);
    connect(inner, &QScrollBar::rangeChanged, this, &DBGrid::followWindowScroll);
    // The view's bar sits in a strip of its own, which moves and resizes with the grid.
    inner->installEventFilter(this);
    if (QWidget *strip = inner->parentWidget())
        strip->installEventFilter(this);
}

bool DBGrid::eventFilter(QObject *watched, QEvent *event)
{
    const QScrollBar *inner = verticalScrollBar();
    if (wholeBar_ && (watched == inner || watched == inner->parentWidget())) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)
            placeWholeBar();
    }
    return QTableView::eventFilter(watched, event);
}

bool DBGrid::isLastRow(int row) const { return model_ && model_->rangeStart() + row == model_->allRows() - 1; }

void DBGrid::placeWholeBar()
{
    if (!wholeBar_)
        return; // the grid is still being made
    const QScrollBar *inner = verticalScrollBar();
    const bool shown = model_ && model_->showsPart() && inner->isVisibleTo(this);
    if (shown) {
        wholeBar_->setGeometry(QRect(inner->mapTo(this, QPoint()), inner->size()));
        wholeBar_->raise();
    }
    wholeBar_->setVisible(shown);
}

void DBGrid::syncWholeBar()
{
    if (!model_ || !wholeBar_)
        return;
    const QScrollBar *inner = verticalScrollBar();
    const QSignalBlocker following(wholeBar_);
    wholeBar_->setRange(0, inner->maximum() + model_->allRows() - model_->rowCount());
    wholeBar_->setPageStep(inner->pageStep());
    wholeBar_->setSingleStep(inner->singleStep());
    wholeBar_->setValue(model_->rangeStart() + inner->value());
}

// The view scrolled, or rows came or went.
void DBGrid::followWindowScroll()
{
    syncWholeBar();
    placeWholeBar();
    if (model_ && model_->showsPart() && !movingWindow_) {
        const int top = model_->rangeStart() + verticalScrollBar()->value();
        if (windowMustMove(top))
            scrollWholeTo(top);
    }
}

// Whether showing that whole row at the top takes the window out of reach or
// near its edge, with rows beyond the edge.
bool DBGrid::windowMustMove(int top) const
{
    const int start = model_->rangeStart();
    const int shown = model_->rowCount();
    const int lastTop = start + verticalScrollBar()->maximum();
    if (top < start || top >= start + shown)
        return true;
    // Not laid out yet: the view cannot tell its edge.
    if (verticalScrollBar()->maximum() <= 0)
        return false;
    const int margin = shown / 4;
    return top > lastTop || (top < start + margin && start > 0) ||
           (top > lastTop - margin && start + shown < model_->allRows());
}

void DBGrid::scrollWholeTo(int top)
{
    if (!model_ || movingWindow_)
        return;
    QScrollBar *inner = verticalScrollBar();
    top = std::clamp(top, 0, std::max(0, model_->allRows() - 1));
    if (model_->showsPart() && windowMustMove(top)) {
        const int shown = model_->rowCount();
        const int all = model_->allRows();
        const int screenEnd = std::min(top + inner->pageStep(), all);
        int start = (top + screenEnd - shown) / 2; // the screen amid the window
        // Whether the window can hold these rows with the screen, and where nearest.
        const auto holds = [&](int low, int high) {
            const int lowest = std::max({0, high - shown + 1, screenEnd - shown});
            const int highest = std::min({low, top, all - shown});
            if (lowest > highest)
                return false;
            start = std::clamp(start, lowest, highest);
            return true;
        };
        // The current row must stay in it, the selected block had better.
        int takeCurrent = -1;
        const QModelIndex current = currentIndex();
        if (current.isValid()) {
            const int row = model_->rangeStart() + current.row();
            int low = row, high = row;
            for (const QItemSelectionRange &range : selectionModel()->selection()) {
                low = std::min(low, model_->rangeStart() + range.top());
                high = std::max(high, model_->rangeStart() + range.bottom());
            }
            const bool blockHeld = !wholeSelected_ && holds(low, high);
            if (!blockHeld && !holds(row, row))
                takeCurrent = top;
        }
        if (takeCurrent >= 0 && !postEditing()) {
            syncWholeBar(); // the bar goes back to where the view stayed
            return;
        }
        moveWindowTo(start, std::min(takeCurrent, model_->allRows() - 1));
    }
    {
        const QScopedValueRollback<bool> moving(movingWindow_, true);
        inner->setValue(top - model_->rangeStart());
    }
    syncWholeBar();
}

// The cell editor's text goes to its row, which stays in editing. The
// current cell and the selection keep to their rows as far as the window
// holds them, or the current cell goes to the whole row given.
void DBGrid::moveWindowTo(int start, int takeCurrentTo)
{
    const QScopedValueRollback<bool> moving(movingWindow_, true);
    commitEditor();
    const int column = currentColumn();
    model_->moveRange(start);
    const int last = model_->rowCount() - 1;
    if (takeCurrentTo >= 0 && column >= 0)
        selectionModel()->setCurrentIndex(model_->index(takeCurrentTo - model_->rangeStart(), column),
                                          QItemSelectionModel::ClearAndSelect);
    if (wholeSelected_ && last >= 0 && model_->columnCount() > 0)
        selectionModel()->select(QItemSelection(model_->index(0, 0), model_->index(last, model_->columnCount() - 1)),
                                 QItemSelectionModel::ClearAndSelect);
    updateIndicator();
}

bool DBGrid::goToWholeRow(int row, int column)
{
    if (!model_ || row < 0 || row >= model_->allRows())
        return false;
    const int start = model_->rangeStart();
    if (row < start || row >= start + model_->rowCount()) {
        // The row being edited itself may lie beyond: rows read meanwhile
        // came before a row appended to a full window.
        const data::RowEditor *e = editor();
        const bool toEditRow = e && e->isEditing() && row == start + editingRow();
        if (!toEditRow && !postEditing())
            return false;
        // Posting may have dropped an untouched new row.
        row = std::min(row, model_->allRows() - 1);
        moveWindowTo(row - model_->rowCount() / 2, row);
    }
    return goTo(row - model_->rangeStart(), column);
}

// While a row is being edited the selection stays in it, and so Ctrl+A does nothing.
void DBGrid::selectAll()
{
    QTableView::selectAll();
    const int last = model_ ? model_->rowCount() - 1 : -1;
    const int right = model_ ? model_->columnCount() - 1 : -1;
    wholeSelected_ = last >= 0 && right >= 0 && model_->showsPart() &&
                     selectionModel()->isSelected(model_->index(0, 0)) &&
                     selectionModel()->isSelected(model_->index(last, right));
}
