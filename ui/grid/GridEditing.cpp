#include "ui/grid/GridEditing.h"

#include "data/Messages.h"
#include "data/editing/RowEditor.h"
#include "data/query/DataSource.h"
#include "ui/grid/DBGrid.h"
#include "ui/grid/GridModel.h"

#include <QScopedValueRollback>
#include <QToolTip>

#include <exception>

GridModel *GridEditing::model() const { return grid_->model_; }

data::RowEditor *GridEditing::editor() const { return model() ? model()->source()->editor() : nullptr; }

int GridEditing::editingRow() const
{
    const data::RowEditor *e = editor();
    return e && e->isEditing() ? model()->viewRow(e->editingRow()) : -1;
}

bool GridEditing::mayLeaveFor(const QModelIndex &target)
{
    const data::RowEditor *e = editor();
    if (!e || !e->isEditing() || !target.isValid() || target.row() == editingRow())
        return true;
    // An error box is up over a failed post: the row stays put until it closes.
    if (posting_)
        return false;
    return post();
}

bool GridEditing::staysInEditRow(const QItemSelection &selection) const
{
    const data::RowEditor *e = editor();
    if (!e || !e->isEditing())
        return true;
    const int row = editingRow();
    for (const QItemSelectionRange &range : selection)
        if (range.top() != row || range.bottom() != row)
            return false;
    return true;
}

bool GridEditing::post()
{
    grid_->commitEditor();
    data::RowEditor *e = editor();
    if (!e || !e->isEditing())
        return true;
    const QScopedValueRollback<bool> posting(posting_, true);
    try {
        e->post();
    } catch (const std::exception &failure) {
        grid_->report(QString::fromUtf8(failure.what()));
        return false;
    }
    return true;
}

void GridEditing::rowTyped(int row)
{
    if (data::RowEditor *e = editor())
        e->beginEdit(model()->sourceRow(row));
}

bool GridEditing::isUntouchedNewRow(int row) const
{
    const data::RowEditor *e = editor();
    return e && row >= 0 && editingRow() == row && e->rowState(e->editingRow()) == data::RowEditor::RowState::Insert &&
           !e->isModified();
}

bool GridEditing::cancelRow()
{
    data::RowEditor *e = editor();
    // The first Esc closed the cell editor; this one drops the row's changes.
    if (!e || !e->isEditing() || grid_->state() == QAbstractItemView::EditingState)
        return false;
    const QModelIndex current = grid_->currentIndex();
    const int column = grid_->currentColumn();
    const int row = model()->rangeStart() + (current.isValid() ? current.row() : 0);
    QString failure;
    try {
        e->cancel(); // after a conflict it reads the row again
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (grid_->hasRows())
        grid_->goToGridRow(qMin(row, model()->allRows() - 1), column);
    if (!failure.isEmpty())
        grid_->report(failure);
    return true;
}

void GridEditing::insertRow()
{
    if (!editor())
        return;
    const int column = grid_->currentColumn();
    const QModelIndex current = grid_->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (!post())
        return;
    // Posting may have dropped an untouched new row here; the new one takes its place.
    const int at = qMin(row, model()->rowCount());
    // In a sorted grid the new row takes the place of the one it pushes down.
    const int record = model()->rangeStart() + at < model()->allRows() ? model()->sourceRow(at)
                                                                        : model()->source()->rowCount();
    addRow(column, [record](data::RowEditor &e) { e.insertRecord(record); });
}

void GridEditing::appendRow(int column)
{
    if (editor() && post())
        addRow(column, [](data::RowEditor &e) { e.appendRecord(); });
}

void GridEditing::addRow(int column, const std::function<void(data::RowEditor &)> &add)
{
    data::RowEditor *e = editor();
    try {
        add(*e);
    } catch (const std::exception &failure) {
        grid_->report(QString::fromUtf8(failure.what()));
        return;
    }
    // A row added to a full range may lie beyond it, after rows read meanwhile.
    if (e->isEditing())
        grid_->goToGridRow(model()->rangeStart() + editingRow(), column);
}

void GridEditing::deleteRow()
{
    data::RowEditor *e = editor();
    const QModelIndex current = grid_->currentIndex();
    if (!e || !current.isValid())
        return;
    grid_->commitEditor();
    const int row = current.row();
    const int gridRow = model()->rangeStart() + row;
    const int record = model()->sourceRow(row);
    const int column = current.column();
    // A new row is only dropped; anything else needs a table to delete from.
    const bool fresh = e->rowState(record) == data::RowEditor::RowState::Insert;
    if (!fresh && !e->canDelete()) {
        grid_->report(e->deleteRefusal());
        return;
    }
    if (!confirmDelete_ || !confirmDelete_())
        return;
    try {
        e->deleteRecord(record);
    } catch (const std::exception &failure) {
        grid_->report(QString::fromUtf8(failure.what()));
        return;
    }
    stayNear(gridRow, column);
}

void GridEditing::undo()
{
    data::RowEditor *e = editor();
    if (!e)
        return;
    const QModelIndex current = grid_->currentIndex();
    const int gridRow = current.isValid() ? model()->rangeStart() + current.row() : 0;
    const int column = current.isValid() ? current.column() : 0;
    try {
        e->undo();
    } catch (const std::exception &failure) {
        grid_->report(QString::fromUtf8(failure.what()));
        return;
    }
    stayNear(gridRow, column);
}

// After rows came or went: the cursor on the same grid row, or the last one.
void GridEditing::stayNear(int gridRow, int column)
{
    if (grid_->hasRows())
        grid_->goToGridRow(qMin(gridRow, model()->allRows() - 1), column);
    grid_->updateIndicator();
}

void GridEditing::dropUntouchedNewRow()
{
    data::RowEditor *e = editor();
    if (e && e->isEditing() && isUntouchedNewRow(editingRow()))
        e->cancel();
}

bool GridEditing::currentCellTakesNull() const
{
    const data::RowEditor *e = editor();
    const QModelIndex current = grid_->currentIndex();
    if (!e || !current.isValid() || !grid_->hasRows())
        return false;
    const int column = model()->sourceColumn(current.column());
    return column >= 0 && e->takesNull(column) && !e->isGone(model()->sourceRow(current.row()));
}

// As typing does, the cell's change puts the row into editing; an open cell
// editor's text gives way to the NULL.
bool GridEditing::setCurrentNull()
{
    if (!currentCellTakesNull())
        return false;
    const QModelIndex current = grid_->currentIndex();
    if (grid_->state() == QAbstractItemView::EditingState)
        if (QWidget *cellEditor = grid_->indexWidget(current))
            grid_->closeEditor(cellEditor, QAbstractItemDelegate::RevertModelCache);
    const int row = model()->sourceRow(current.row());
    if (editingRow() >= 0 && editingRow() != current.row())
        return false;
    return editor()->setNull(row, model()->sourceColumn(current.column()));
}

void GridEditing::explainReadOnly(const QModelIndex &cell, bool forNull) const
{
    const data::RowEditor *e = editor();
    const int column = model()->sourceColumn(cell.column());
    if (!e || column < 0 || !grid_->hasRows())
        return;
    const int row = model()->sourceRow(cell.row());
    // A NULL takes the place of any value: only the row and the column count.
    QString why = forNull ? e->readOnlyReason(row, column) : e->typingRefusal(row, column);
    if (why.isEmpty() && forNull && !e->takesNull(column))
        why = QString::fromStdString(
            data::messages::fieldTakesNoNull(model()->headerData(cell.column(), Qt::Horizontal).toString().toStdString()));
    if (why.isEmpty())
        return;
    const QRect rect = grid_->visualRect(cell);
    QToolTip::showText(grid_->viewport()->mapToGlobal(rect.bottomLeft()), why, grid_->viewport(), rect);
}
