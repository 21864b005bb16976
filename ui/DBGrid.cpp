#include "ui/DBGrid.h"

#include "data/DataSource.h"
#include "data/Query.h"
#include "ui/GridModel.h"
#include "ui/MessageBoxes.h"
#include "ui/RecordIndicator.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

#include <exception>
#include <limits>

namespace {
constexpr int kCellPadding = 8;
constexpr int kMaxDefaultWidth = 320;

// The title row: one line of the title font, whatever the titles. Qt's own
// header measures every title for its height after each added column, which
// made a rebuild of many columns slow.
class TitleRow : public QHeaderView {
public:
    explicit TitleRow(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
    }

    QSize sizeHint() const override
    {
        if (!height_) {
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.text = QStringLiteral("Xg國");
            height_ = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this).height();
        }
        return QSize(length(), height_);
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            height_ = 0;
        QHeaderView::changeEvent(event);
    }

private:
    mutable int height_ = 0;
};
} // namespace

// Every change of the current cell passes here, from the keyboard, the mouse
// or the view itself, so none can leave the row being edited unposted.
class DBGrid::Selection : public QItemSelectionModel {
public:
    Selection(QAbstractItemModel *model, DBGrid *grid)
        : QItemSelectionModel(model, grid), grid_(grid)
    {
    }

    using QItemSelectionModel::select;

    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        // Posting may drop an untouched new row above the target.
        const QPersistentModelIndex target(index);
        if (grid_->mayLeaveFor(index))
            QItemSelectionModel::setCurrentIndex(target, command);
    }

    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        if (grid_->staysInEditRow(selection))
            QItemSelectionModel::select(selection, command);
    }

private:
    DBGrid *grid_;
};

// Enter closes the cell editor at once, its text kept for the row; the
// first typed change puts the row into editing.
class DBGrid::CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(DBGrid *grid)
        : QStyledItemDelegate(grid), grid_(grid)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            // A line edit keeps 32,767 characters unless told otherwise, and
            // would cut a longer value without a word.
            line->setMaxLength(std::numeric_limits<int>::max());
            const QPersistentModelIndex cell(index);
            connect(line, &QLineEdit::textEdited, grid_, [grid = grid_, cell] {
                if (cell.isValid())
                    grid->rowTyped(cell.row());
            });
        }
        return editor;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                auto *editor = static_cast<QWidget *>(object);
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    DBGrid *grid_;
};

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent), indicator_(new RecordIndicator(this))
{
    setHorizontalHeader(new TitleRow(this));
    setVerticalHeader(indicator_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // A click on the current cell opens the editor too (mouseReleaseEvent).
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
    QAbstractItemDelegate *plain = itemDelegate();
    setItemDelegate(new CellDelegate(this));
    delete plain;
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(0);
    // A fixed row height from the font: sizing rows to their contents would
    // read every row.
    const int rowHeight = fontMetrics().height() + 3;
    indicator_->setMinimumSectionSize(rowHeight);
    indicator_->setDefaultSectionSize(rowHeight);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &DBGrid::columnResized);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &DBGrid::columnMoved);
    connect(qApp, &QApplication::focusChanged, this, &DBGrid::focusMoved);
}

void DBGrid::setDataSource(data::DataSource *source)
{
    delete model_;
    model_ = new GridModel(source, this);
    setModel(model_);
    QItemSelectionModel *plain = selectionModel();
    setSelectionModel(new Selection(model_, this));
    delete plain;
    connect(model_, &GridModel::layoutApplied, this, &DBGrid::layoutApplied);
    connect(model_, &GridModel::rowStateChanged, this, &DBGrid::updateIndicator);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DBGrid::updateIndicator);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DBGrid::updateIndicator);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DBGrid::updateIndicator);
    connect(source, &data::DataSource::fullyRead, this, &DBGrid::sourceFullyRead);
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { goingToEnd_ = false; });
    layoutApplied();
}

data::DataSource *DBGrid::source() const { return model_ ? model_->source() : nullptr; }

bool DBGrid::mayLeaveFor(const QModelIndex &target)
{
    data::DataSource *s = source();
    if (!s || !s->isEditing() || !target.isValid() || target.row() == s->editingRow())
        return true;
    // An error box is up over a failed post: the row stays put until it closes.
    if (posting_)
        return false;
    return postEditing();
}

// While a row is being edited, the selection does not go beyond it.
bool DBGrid::staysInEditRow(const QItemSelection &selection) const
{
    const data::DataSource *s = source();
    if (!s || !s->isEditing())
        return true;
    for (const QItemSelectionRange &range : selection)
        if (range.top() != s->editingRow() || range.bottom() != s->editingRow())
            return false;
    return true;
}

void DBGrid::commitEditor()
{
    if (state() != EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool DBGrid::postEditing()
{
    commitEditor();
    data::DataSource *s = source();
    if (!s || !s->isEditing())
        return true;
    const QScopedValueRollback<bool> posting(posting_, true);
    try {
        s->post();
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void DBGrid::rowTyped(int row)
{
    if (data::DataSource *s = source(); s && model_->hasRows())
        s->beginEdit(row);
}

bool DBGrid::isUntouchedNewRow(int row) const
{
    const data::DataSource *s = source();
    return s && s->editingRow() == row && s->rowState(row) == data::DataSource::RowState::Insert && !s->isModified();
}

int DBGrid::currentColumn() const
{
    const QModelIndex current = currentIndex();
    return visibleColumnNear(current.isValid() ? current.column() : 0);
}

bool DBGrid::goTo(int row, int column)
{
    const QModelIndex target = model_->index(row, visibleColumnNear(column));
    if (!target.isValid())
        return false;
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(currentIndex());
    return currentIndex().row() == row;
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const bool ctrl = modifiers == Qt::ControlModifier;
    if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
        goingToEnd_ = false;
    if (!model_) {
        QTableView::keyPressEvent(event);
        return;
    }
    data::DataSource *s = source();
    const QModelIndex current = currentIndex();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!plain)
            break;
        // Enter opens the cell editor here; in the editor it closes it (CellDelegate).
        if (state() != EditingState && current.flags().testFlag(Qt::ItemIsEditable))
            edit(current);
        event->accept();
        return;
    case Qt::Key_Escape:
        // The first Esc closed the cell editor; this one drops the row's changes.
        if (plain && s && s->isEditing() && state() != EditingState) {
            const int column = currentColumn();
            const int row = current.isValid() ? current.row() : 0;
            s->cancel();
            if (model_->hasRows())
                goTo(qMin(row, model_->rowCount() - 1), column);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Insert:
        if (plain) {
            insertRow();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Delete:
        if (ctrl) {
            deleteRow();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Down:
        if (plain && (!model_->hasRows() || (current.isValid() && current.row() == model_->rowCount() - 1))) {
            if (model_->canFetchMore()) {
                model_->fetchMore();
                break; // and on down into the rows just read
            }
            // A new row left as it is takes no other below it.
            if (s && s->canInsert() && !isUntouchedNewRow(current.row()))
                appendRow(currentColumn());
            event->accept();
            return;
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (plain || modifiers == Qt::ShiftModifier) {
            // Past the grid's first or last cell, Tab moves the focus on.
            if (tabMove(key == Qt::Key_Tab && plain))
                event->accept();
            else
                event->ignore();
            return;
        }
        break;
    case Qt::Key_Home:
        if (ctrl) {
            if (model_->hasRows())
                goTo(0, currentColumn());
            event->accept();
            return;
        }
        break;
    case Qt::Key_End:
        if (ctrl) {
            goToEnd();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

// Tab goes along the row and on into the next; past the last cell of the
// last row it appends a row where the result takes new ones.
bool DBGrid::tabMove(bool forward)
{
    if (!model_)
        return false;
    const QHeaderView *header = horizontalHeader();
    const QModelIndex current = currentIndex();
    const int rows = model_->hasRows() ? model_->rowCount() : 0;
    auto shownColumn = [&](int fromVisual, int step) {
        for (int v = fromVisual; v >= 0 && v < header->count(); v += step)
            if (!isColumnHidden(header->logicalIndex(v)))
                return header->logicalIndex(v);
        return -1;
    };
    const int first = shownColumn(0, 1);
    const int last = shownColumn(header->count() - 1, -1);
    if (first < 0)
        return false;
    // A refused move (a failed post) still keeps the focus in the grid.
    if (!current.isValid() && rows > 0) {
        goTo(0, first);
        return true;
    }
    const int row = current.isValid() ? current.row() : 0;
    if (current.isValid() && rows > 0) {
        const int step = forward ? 1 : -1;
        const int next = shownColumn(header->visualIndex(current.column()) + step, step);
        if (next >= 0) {
            goTo(row, next);
            return true;
        }
    }
    if (!forward) {
        if (row == 0 || rows == 0)
            return false;
        goTo(row - 1, last);
        return true;
    }
    if (rows > 0 && row + 1 >= rows && model_->canFetchMore())
        model_->fetchMore();
    if (rows > 0 && row + 1 < model_->rowCount()) {
        goTo(row + 1, first);
        return true;
    }
    const data::DataSource *s = source();
    if (!s || !s->canInsert() || isUntouchedNewRow(row))
        return false;
    appendRow(first);
    return true;
}

void DBGrid::insertRow()
{
    data::DataSource *s = source();
    if (!s)
        return;
    const int column = currentColumn();
    const QModelIndex current = currentIndex();
    const int row = model_->hasRows() && current.isValid() ? current.row() : 0;
    if (!postEditing())
        return;
    // Posting may have dropped an untouched new row here; the new one takes its place.
    const int at = qMin(row, s->rowCount());
    try {
        s->insertRecord(at);
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()));
        return;
    }
    goTo(at, column);
}

void DBGrid::appendRow(int column)
{
    data::DataSource *s = source();
    if (!s || !postEditing())
        return;
    try {
        s->appendRecord();
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()));
        return;
    }
    goTo(s->rowCount() - 1, column);
}

void DBGrid::deleteRow()
{
    data::DataSource *s = source();
    const QModelIndex current = currentIndex();
    if (!s || !model_->hasRows() || !current.isValid())
        return;
    commitEditor();
    const int row = current.row();
    const int column = current.column();
    // A new row is only dropped; anything else needs a table to delete from.
    const bool fresh = s->rowState(row) == data::DataSource::RowState::Insert;
    if (!fresh && !s->canDelete()) {
        const data::Result *result = s->query()->result();
        ui::showError(result ? QString::fromStdString(result->writability().deleteRefusal())
                             : QStringLiteral("The query is not open"));
        return;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Delete record?"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("ConfirmBox"));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok)
        return;
    try {
        s->deleteRecord(row);
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()));
        return;
    }
    if (model_->hasRows())
        goTo(qMin(row, model_->rowCount() - 1), column);
    updateIndicator();
}

// The rest of the result is read in slices between events, so the window
// keeps answering; then the last row becomes the current one.
void DBGrid::goToEnd()
{
    data::DataSource *s = source();
    if (!s || !model_->hasRows() || !postEditing())
        return;
    endColumn_ = currentColumn();
    goingToEnd_ = true;
    s->readToEnd();
}

void DBGrid::sourceFullyRead()
{
    if (!goingToEnd_)
        return;
    goingToEnd_ = false;
    if (model_->hasRows())
        goTo(model_->rowCount() - 1, endColumn_);
}

void DBGrid::mousePressEvent(QMouseEvent *event)
{
    goingToEnd_ = false;
    const QModelIndex pressed = indexAt(event->position().toPoint());
    pressedOnCurrent_ = pressed.isValid() && pressed == currentIndex();
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseMoveEvent(QMouseEvent *event)
{
    // A drag does not take the current cell off the row being edited.
    const data::DataSource *s = source();
    if ((event->buttons() & Qt::LeftButton) && s && s->isEditing()) {
        const QModelIndex over = indexAt(event->position().toPoint());
        if (over.isValid() && over.row() != s->editingRow())
            return;
    }
    QTableView::mouseMoveEvent(event);
}

void DBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const bool clickOnCurrent = pressedOnCurrent_ && event->button() == Qt::LeftButton &&
                                indexAt(event->position().toPoint()) == currentIndex();
    pressedOnCurrent_ = false;
    const bool wasEditing = state() == EditingState;
    QTableView::mouseReleaseEvent(event);
    const QModelIndex current = currentIndex();
    if (clickOnCurrent && !wasEditing && state() != EditingState && current.flags().testFlag(Qt::ItemIsEditable))
        edit(current);
}

void DBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab in the editor moves as Tab in the grid does, appending a row past the end.
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const bool previous = hint == QAbstractItemDelegate::EditPreviousItem;
    QTableView::closeEditor(editor, next || previous ? QAbstractItemDelegate::NoHint : hint);
    if ((next || previous) && !tabMove(next))
        focusNextPrevChild(next);
}

// A new row left untouched goes when the focus leaves the grid for another
// control of the window; a message box over it does not count.
void DBGrid::focusMoved(QWidget *old, QWidget *now)
{
    if (!old || !now || (old != this && !isAncestorOf(old)))
        return;
    if (now == this || isAncestorOf(now) || now->window() != window())
        return;
    data::DataSource *s = source();
    if (s && s->isEditing() && isUntouchedNewRow(s->editingRow()))
        s->cancel();
}

const ColumnLayout &DBGrid::columnDefinitions() const
{
    static const ColumnLayout none;
    return model_ ? model_->layout() : none;
}

void DBGrid::clearColumns()
{
    changeLayout([this] { model_->setLayout({}); });
}

int DBGrid::addColumn()
{
    int column = -1;
    changeLayout([&] {
        column = model_->appendColumn();
        applyColumn(column);
    });
    return column;
}

void DBGrid::setColumnFieldName(int column, const QString &fieldName)
{
    if (column < 0 || column >= columnDefinitions().size())
        return;
    changeLayout([&] {
        model_->setColumnFieldName(column, fieldName);
        applyColumn(column);
    });
}

void DBGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= columnDefinitions().size())
        return;
    changeLayout([&] {
        model_->setColumnVisible(column, visible);
        const QScopedValueRollback<bool> sizing(sizingColumns_, true);
        setColumnHidden(column, !visible);
    });
}

// A change of the layout keeps the current record, which a reset of the
// model would otherwise lose, and keeps the current cell off hidden columns.
template <typename F> void DBGrid::changeLayout(F &&change)
{
    if (!model_)
        return;
    const QModelIndex current = currentIndex();
    {
        const QScopedValueRollback<bool> changing(changingLayout_, true);
        change();
    }
    keepCurrent(current.row(), current.column());
    updateIndicator();
}

void DBGrid::layoutApplied()
{
    if (!model_)
        return;
    // The header keeps its sections' order through a reset of the same
    // number of columns; the layout's order is the one to show.
    QHeaderView *header = horizontalHeader();
    {
        const QScopedValueRollback<bool> sizing(sizingColumns_, true);
        for (int c = 0; c < model_->columnCount(); ++c)
            if (header->visualIndex(c) != c)
                header->moveSection(header->visualIndex(c), c);
    }
    for (int c = 0; c < model_->columnCount(); ++c)
        applyColumn(c);
    // An opened result starts on its first record, as a data set does.
    if (!changingLayout_)
        keepCurrent(0, 0);
    updateIndicator();
}

// Width and hidden state of one column from its definition: the user's
// width if there is one, else the default.
void DBGrid::applyColumn(int column)
{
    const ColumnLayout &layout = model_->layout();
    const GridColumn *definition = column < layout.size() ? &layout.at(column) : nullptr;
    const QScopedValueRollback<bool> sizing(sizingColumns_, true);
    const int dragged = definition ? definition->draggedWidth : -1;
    // A hidden section keeps the width for when it shows again.
    setColumnWidth(column, dragged >= 0 ? dragged : defaultWidth(column));
    setColumnHidden(column, definition && !definition->visible);
}

void DBGrid::keepCurrent(int row, int column)
{
    if (!model_->hasRows())
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        row = current.row();
        column = current.column();
    }
    const int visible = visibleColumnNear(column);
    if (visible < 0 || (current.isValid() && visible == column))
        return;
    if (row < 0 || row >= model_->rowCount())
        row = 0;
    selectionModel()->setCurrentIndex(model_->index(row, visible), QItemSelectionModel::NoUpdate);
    if (!current.isValid())
        scrollTo(currentIndex());
}

// The column itself if it shows, else the next one that shows, else the
// nearest one before it; -1 when none shows.
int DBGrid::visibleColumnNear(int column) const
{
    const int count = model_->columnCount();
    if (count == 0)
        return -1;
    column = qBound(0, column, count - 1);
    for (int c = column; c < count; ++c)
        if (!isColumnHidden(c))
            return c;
    for (int c = column - 1; c >= 0; --c)
        if (!isColumnHidden(c))
            return c;
    return -1;
}

void DBGrid::updateIndicator()
{
    const QModelIndex current = currentIndex();
    const bool rows = model_ && model_->hasRows();
    indicator_->setCurrentRow(rows && current.isValid() ? current.row() : -1);
    const data::DataSource *s = source();
    const int editing = rows && s ? s->editingRow() : -1;
    indicator_->setEditRow(editing, editing >= 0 && s->rowState(editing) == data::DataSource::RowState::Insert);
}

int DBGrid::defaultWidth(int column) const
{
    if (model_->sourceColumn(column) < 0)
        return kBlankColumnWidth;
    // The title and the first screen of rows only: a width from every row
    // would read every row.
    const QFontMetrics titleMetrics(horizontalHeader()->font());
    int width = titleMetrics.horizontalAdvance(model_->headerData(column, Qt::Horizontal).toString());
    const int firstScreen = qMin(model_->rowCount(), viewport()->height() / qMax(1, indicator_->defaultSectionSize()) + 1);
    for (int row = 0; row < firstScreen; ++row)
        width = qMax(width, fontMetrics().horizontalAdvance(model_->index(row, column).data().toString()));
    return qMin(width + kCellPadding, kMaxDefaultWidth);
}

void DBGrid::columnResized(int column, int, int newSize)
{
    if (sizingColumns_ || !model_ || column >= model_->layout().size())
        return;
    // Kept in the layout so that a later query keeps the user's width.
    model_->setDraggedWidth(column, newSize);
}

void DBGrid::columnMoved(int, int, int newVisual)
{
    if (sizingColumns_ || !model_ || model_->layout().isEmpty())
        return;
    // In a custom layout the user's move is the layout's own, so that it
    // outlives later queries; the next rebuild puts the list's order back.
    // The default layout is remade with each result, and the move with it.
    const QHeaderView *header = horizontalHeader();
    ColumnLayout moved;
    for (int v = 0; v < header->count(); ++v)
        moved << model_->layout().at(header->logicalIndex(v));
    const QModelIndex current = currentIndex();
    const int currentColumn = current.isValid() ? header->visualIndex(current.column()) : newVisual;
    {
        const QScopedValueRollback<bool> changing(changingLayout_, true);
        model_->setLayout(moved);
    }
    keepCurrent(current.row(), currentColumn);
    updateIndicator();
}
