#include "ui/grid/DBGrid.h"

#include "data/editing/RowEditor.h"
#include "data/query/DataSource.h"
#include "data/query/HugeResults.h"
#include "ui/grid/CellLook.h"
#include "ui/grid/CellPainter.h"
#include "ui/grid/CellText.h"
#include "ui/grid/CellToolTip.h"
#include "ui/grid/GridLines.h"
#include "ui/grid/GridModel.h"
#include "ui/grid/RecordIndicator.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <limits>
#include <map>

namespace {

// The title row: one line of the title font, whatever the titles. Qt's own
// header measures every title for its height after each added column, which
// made a rebuild of many columns slow.
//
// A click on a title, not a drag nor a resize, is told to the grid (sorting).
class TitleRow : public QHeaderView {
public:
    explicit TitleRow(QWidget *parent, std::function<void(int)> clicked)
        : QHeaderView(Qt::Horizontal, parent), clicked_(std::move(clicked))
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

    void mousePressEvent(QMouseEvent *event) override
    {
        pressed_ = -1;
        const QPoint at = event->position().toPoint();
        const int section = logicalIndexAt(at);
        if (event->button() == Qt::LeftButton && section >= 0) {
            // Near a border the press resizes a column.
            const int left = sectionViewportPosition(section);
            const int right = left + sectionSize(section);
            const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
            if (at.x() > left + grip && at.x() < right - grip) {
                pressed_ = section;
                pressedAt_ = at;
                pressedVisual_ = visualIndex(section);
            }
        }
        QHeaderView::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int section = pressed_;
        pressed_ = -1;
        const QPoint at = event->position().toPoint();
        const bool click = section >= 0 && event->button() == Qt::LeftButton && logicalIndexAt(at) == section &&
                           visualIndex(section) == pressedVisual_ &&
                           (at - pressedAt_).manhattanLength() < QApplication::startDragDistance();
        QHeaderView::mouseReleaseEvent(event);
        if (click && clicked_)
            clicked_(section);
    }

private:
    mutable int height_ = 0;
    std::function<void(int)> clicked_;
    int pressed_ = -1;
    int pressedVisual_ = -1;
    QPoint pressedAt_;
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
        if (grid_->editing_.mayLeaveFor(index))
            QItemSelectionModel::setCurrentIndex(target, command);
    }

    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        if (grid_->editing_.staysInEditRow(selection))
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
                    grid->editing_.rowTyped(cell.row());
            });
        }
        return editor;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        paintTextCell(painter, cell, grid_);
    }

    // NULL is drawn apart from the empty text, muted; its text stays empty.
    // A long text is painted as far as it can show.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = shownPart(option->text, option->rect.width());
        if (index.data(data::DataSource::IsNullRole).toBool())
            cellLook::showAsNull(option);
    }

    // A cell that shows less than its text tells the start of it.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QString whole = index.data(Qt::DisplayRole).toString();
        if (index.data(data::DataSource::IsNullRole).toBool() || !cellIsCut(cell, whole, view)) {
            QToolTip::hideText();
            return false;
        }
        QToolTip::showText(event->globalPos(), cutCellToolTip(whole, cell.font), view->viewport(), option.rect);
        return true;
    }

    // Closing the editor over the text it was given is no change: a NULL
    // would otherwise become ''. What the user typed goes to the row.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && !line->isModified())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            if (enter && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
                auto *editor = static_cast<QWidget *>(object);
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // Shift+Enter goes on into the value box, with what was typed.
                if (mods == Qt::ShiftModifier)
                    QTimer::singleShot(0, grid_, [grid = grid_] { grid->showValueBox(); });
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
    setHorizontalHeader(new TitleRow(this, [this](int column) { titleClicked(column); }));
    setVerticalHeader(indicator_);
    // One block of cells; the current cell is its corner.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // A click on the current cell opens the editor too (mouseReleaseEvent).
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
    QAbstractItemDelegate *plain = itemDelegate();
    setItemDelegate(new CellDelegate(this));
    delete plain;
    setShowGrid(true);
    // The lines are drawn in paintEvent, evenly at any scale.
    setGridStyle(Qt::NoPen);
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
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &DBGrid::sizeShownColumns);
    // A row selected by the record indicator is for the keys: Ctrl+C copies it.
    connect(indicator_, &QHeaderView::sectionPressed, this, [this] { setFocus(Qt::MouseFocusReason); });
    connect(qApp, &QApplication::focusChanged, this, &DBGrid::focusMoved);
    setUpWholeBar();
}

bool DBGrid::hasRows() const { return model_ && model_->rowCount() > 0; }

int DBGrid::rowsOnScreen() const
{
    const QScreen *shownOn = screen();
    const int height = shownOn ? shownOn->availableGeometry().height() : 2160;
    return height / qMax(1, verticalHeader()->defaultSectionSize()) + 1;
}

void DBGrid::report(const QString &message) const
{
    if (reportError_)
        reportError_(message);
}

void DBGrid::setDataSource(data::DataSource *source)
{
    delete model_;
    model_ = new GridModel(source, this);
    setModel(model_);
    QItemSelectionModel *plain = selectionModel();
    setSelectionModel(new Selection(model_, this));
    delete plain;
    indicator_->setRows(model_);
    connect(model_, &GridModel::layoutApplied, this, &DBGrid::layoutApplied);
    connect(source, &data::DataSource::rowStateChanged, this, &DBGrid::updateIndicator);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DBGrid::updateIndicator);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DBGrid::updateIndicator);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DBGrid::updateIndicator);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!movingRange_)
            wholeSelected_ = false;
    });
    connect(model_, &GridModel::allRowsChanged, this, &DBGrid::followScroll);
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { wholeSelected_ = false; });
    connect(source, &data::DataSource::fullyRead, this, &DBGrid::sourceFullyRead);
    finder_.follow(source);
    connect(source, &data::DataSource::lastRowsRead, this, &DBGrid::sourceLastRowsRead);
    connect(source, &data::DataSource::lastRowsDropped, this, &DBGrid::sourceLastRowsDropped);
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { endColumn_.reset(); });
    connect(model_, &GridModel::sortChanged, this, &DBGrid::showSortMark);
    showSortMark();
    layoutApplied(true);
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
    static const std::map<QKeySequence, KeyAction> actions = {
        {QKeySequence(Qt::Key_Return), KeyAction::OpenEditor},
        {QKeySequence(Qt::Key_Enter), KeyAction::OpenEditor},
        {QKeySequence(Qt::Key_Escape), KeyAction::CancelRow},
        {QKeySequence(Qt::Key_Insert), KeyAction::InsertRow},
        {QKeySequence(Qt::CTRL | Qt::Key_Delete), KeyAction::DeleteRow},
        {QKeySequence(Qt::Key_Down), KeyAction::DownOrAppend},
        {QKeySequence(Qt::Key_Tab), KeyAction::TabForward},
        {QKeySequence(Qt::SHIFT | Qt::Key_Tab), KeyAction::TabBackward},
        {QKeySequence(Qt::Key_Backtab), KeyAction::TabBackward},
        {QKeySequence(Qt::SHIFT | Qt::Key_Backtab), KeyAction::TabBackward},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), KeyAction::FirstRow},
        {QKeySequence(Qt::CTRL | Qt::Key_End), KeyAction::LastRow},
        {QKeySequence(Qt::CTRL | Qt::Key_C), KeyAction::Copy},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), KeyAction::Copy},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), KeyAction::CopyWithTitles},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), KeyAction::SetNull},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), KeyAction::Undo},
        {QKeySequence(Qt::SHIFT | Qt::Key_Return), KeyAction::ShowValue},
        {QKeySequence(Qt::SHIFT | Qt::Key_Enter), KeyAction::ShowValue},
        {QKeySequence(Qt::CTRL | Qt::Key_F), KeyAction::Find},
        {QKeySequence(Qt::Key_F3), KeyAction::FindNext},
        {QKeySequence(Qt::SHIFT | Qt::Key_F3), KeyAction::FindPrevious},
    };
    const int key = event->key();
    if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta) {
        endColumn_.reset();
        finder_.forget();
    }
    // The keypad's Enter and arrows count as the others.
    const QKeySequence pressed(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(key)));
    const auto action = actions.find(pressed);
    // Typing into a cell that takes no changes: the user is told why.
    const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Typing into a value the cell editor cannot hold exactly: the value box.
    if (model_ && typing && state() != EditingState && currentIndex().isValid() &&
        !currentIndex().flags().testFlag(Qt::ItemIsEditable)) {
        if (values_.takesOnlyWholeValues()) {
            event->accept();
            values_.open();
            return;
        }
        editing_.explainReadOnly(currentIndex());
    }
    switch (model_ && action != actions.end() ? perform(action->second) : Handled::No) {
    case Handled::Yes:
        event->accept();
        return;
    case Handled::PassOn:
        event->ignore();
        return;
    case Handled::No:
        QTableView::keyPressEvent(event);
        return;
    }
}

DBGrid::Handled DBGrid::perform(KeyAction action)
{
    switch (action) {
    case KeyAction::OpenEditor: return openEditor();
    case KeyAction::CancelRow: return editing_.cancelRow() ? Handled::Yes : Handled::No;
    case KeyAction::InsertRow: editing_.insertRow(); return Handled::Yes;
    case KeyAction::DeleteRow: editing_.deleteRow(); return Handled::Yes;
    case KeyAction::DownOrAppend: return downOrAppend();
    // Past the grid's first or last cell, Tab moves the focus on.
    case KeyAction::TabForward: return tabMove(true) ? Handled::Yes : Handled::PassOn;
    case KeyAction::TabBackward: return tabMove(false) ? Handled::Yes : Handled::PassOn;
    case KeyAction::FirstRow:
        if (hasRows())
            goToGridRow(0, currentColumn());
        return Handled::Yes;
    case KeyAction::LastRow: goToEnd(); return Handled::Yes;
    case KeyAction::Copy: clipboard_.copySelection(false); return Handled::Yes;
    case KeyAction::CopyWithTitles: clipboard_.copySelection(true); return Handled::Yes;
    case KeyAction::Undo: editing_.undo(); return Handled::Yes;
    case KeyAction::ShowValue: values_.open(); return Handled::Yes;
    case KeyAction::Find: finder_.openBox(); return Handled::Yes;
    case KeyAction::FindNext: finder_.findAgain(true); return Handled::Yes;
    case KeyAction::FindPrevious: finder_.findAgain(false); return Handled::Yes;
    case KeyAction::SetNull:
        if (!editing_.setCurrentNull() && currentIndex().isValid())
            editing_.explainReadOnly(currentIndex(), true);
        return Handled::Yes;
    }
    return Handled::No;
}

// In the editor Enter closes it again (CellDelegate).
DBGrid::Handled DBGrid::openEditor()
{
    const QModelIndex current = currentIndex();
    if (state() != EditingState && current.flags().testFlag(Qt::ItemIsEditable))
        edit(current);
    else if (state() != EditingState && current.isValid())
        editing_.explainReadOnly(current);
    return Handled::Yes;
}

// Down from the last row reads on, crosses the row range's end, or appends a row.
DBGrid::Handled DBGrid::downOrAppend()
{
    const QModelIndex current = currentIndex();
    if (hasRows() && !(current.isValid() && current.row() == model_->rowCount() - 1))
        return Handled::No;
    if (model_->canFetchMore() && (!hasRows() || isLastRow(current.row()))) {
        model_->fetchMore();
        if (!hasRows() || current.row() + 1 < model_->rowCount())
            return Handled::No; // and on down into the rows just read
    }
    if (hasRows() && !isLastRow(current.row())) {
        goToGridRow(model_->rangeStart() + current.row() + 1, current.column());
        return Handled::Yes;
    }
    // A new row left as it is takes no other below it.
    const data::RowEditor *e = editing_.editor();
    if (e && e->canInsert() && !editing_.isUntouchedNewRow(current.row()))
        editing_.appendRow(currentColumn());
    return Handled::Yes;
}

// Tab goes along the row and on into the next; past the last cell of the
// last row it appends a row where the result takes new ones.
bool DBGrid::tabMove(bool forward)
{
    if (!model_)
        return false;
    const QHeaderView *header = horizontalHeader();
    const QModelIndex current = currentIndex();
    const int rows = model_->rowCount();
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
    const int whole = model_->rangeStart() + row;
    if (!forward) {
        if (whole == 0 || rows == 0)
            return false;
        goToGridRow(whole - 1, last);
        return true;
    }
    if (rows > 0 && whole + 1 >= model_->allRows() && model_->canFetchMore())
        model_->fetchMore();
    if (rows > 0 && whole + 1 < model_->allRows()) {
        goToGridRow(whole + 1, first);
        return true;
    }
    const data::RowEditor *e = editing_.editor();
    if (!e || !e->canInsert() || editing_.isUntouchedNewRow(row))
        return false;
    editing_.appendRow(first);
    return true;
}

// A click on a title sorts by its column, a second the other way round, a
// third gives the query's order back. The sort needs every row.
void DBGrid::titleClicked(int column)
{
    if (!model_ || model_->sourceColumn(column) < 0 || !hasRows() || !editing_.post())
        return;
    const bool same = model_->isSorted() && model_->sortColumn() == column;
    const QModelIndex before = currentIndex();
    const int record = before.isValid() ? model_->sourceRow(before.row()) : -1;
    if (same && model_->sortOrder() == Qt::DescendingOrder) {
        model_->endSort();
    } else {
        readWholeResult();
        model_->sortBy(column, same ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    // In a row range the current row may have sorted out of it.
    if (record >= 0 && !currentIndex().isValid())
        goToGridRow(model_->rangeStart() + model_->viewRow(record), before.column());
    // The block selected before means other rows now.
    if (currentIndex().isValid()) {
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
        scrollTo(currentIndex());
    }
    updateIndicator();
}

// As one piece of work, which the user can cancel: then not all is read.
void DBGrid::readWholeResult()
{
    if (model_)
        model_->source()->readRest();
}

void DBGrid::showSortMark()
{
    QHeaderView *header = horizontalHeader();
    const bool sorted = model_ && model_->isSorted();
    header->setSortIndicatorShown(sorted);
    header->setSortIndicator(sorted ? model_->sortColumn() : -1, sorted ? model_->sortOrder() : Qt::AscendingOrder);
}

// The rest of the result is read while the grid keeps painting (and the
// user may cancel it); then the last row becomes the current one.
void DBGrid::goToEnd()
{
    if (!hasRows() || !editing_.post())
        return;
    endColumn_ = currentColumn();
    model_->source()->readRestSoon(true);
}

// The last rows came ahead of the rest: the grid goes there now, and again
// once all is read.
void DBGrid::sourceLastRowsRead()
{
    if (endColumn_ && hasRows())
        goToGridRow(model_->allRows() - 1, *endColumn_);
}

// 取消 took the last rows out again: a grid that was on one of them goes
// to the last row read.
void DBGrid::sourceLastRowsDropped()
{
    if (hasRows() && !currentIndex().isValid())
        goToGridRow(model_->allRows() - 1, endColumn_.value_or(currentColumn()));
}

void DBGrid::sourceFullyRead()
{
    if (!endColumn_)
        return;
    const int column = *endColumn_;
    endColumn_.reset();
    if (hasRows())
        goToGridRow(model_->allRows() - 1, column);
}

void DBGrid::mousePressEvent(QMouseEvent *event)
{
    endColumn_.reset();
    finder_.forget();
    const QModelIndex pressed = indexAt(event->position().toPoint());
    pressedOnCurrent_ = pressed.isValid() && pressed == currentIndex();
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseMoveEvent(QMouseEvent *event)
{
    // A drag does not take the current cell off the row being edited.
    if ((event->buttons() & Qt::LeftButton) && editing_.isEditing()) {
        const QModelIndex over = indexAt(event->position().toPoint());
        if (over.isValid() && over.row() != editing_.editingRow())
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
    if (clickOnCurrent && !wasEditing && state() != EditingState && current.isValid() &&
        current.flags().testFlag(Qt::ItemIsEditable))
        edit(current);
}

// Text from an input method (Chinese typed through fcitx5 or IBus) opens the
// cell editor as typing does, and goes on into it (Qt's own handling). Qt
// turns input methods off on a cell that takes no typing, so their keys come
// as keys; a method that sends its text there all the same gets what typing
// gets: the value box, or why not.
void DBGrid::inputMethodEvent(QInputMethodEvent *event)
{
    const bool text = !event->preeditString().isEmpty() || !event->commitString().isEmpty();
    if (model_ && text && state() != EditingState && currentIndex().isValid() &&
        !currentIndex().flags().testFlag(Qt::ItemIsEditable)) {
        event->accept();
        if (values_.takesOnlyWholeValues())
            values_.open();
        else if (!event->commitString().isEmpty())
            editing_.explainReadOnly(currentIndex());
        return;
    }
    QTableView::inputMethodEvent(event);
}

// Qt's own ways into the cell editor (a double click, F2, typing) and ours.
bool DBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // F2 on a cell that takes no changes says why, as typing and Enter do.
    if (trigger == EditKeyPressed && index.isValid() && state() != EditingState &&
        !index.flags().testFlag(Qt::ItemIsEditable))
        editing_.explainReadOnly(index);
    return QTableView::edit(index, trigger, event);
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

// The row below takes the place of a current row that goes, the one above
// only after the last row; the block selection alone would take the one above.
void DBGrid::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    const QModelIndex current = currentIndex();
    if (model_ && current.isValid() && current.row() >= start && current.row() <= end && end + 1 < model_->rowCount())
        selectionModel()->setCurrentIndex(model_->index(end + 1, current.column()), QItemSelectionModel::ClearAndSelect);
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

// A new row left untouched goes when the focus leaves the grid for another
// control of the window; a message box over it does not count.
void DBGrid::focusMoved(QWidget *old, QWidget *now)
{
    if (!old || !now || (old != this && !isAncestorOf(old)))
        return;
    if (now == this || isAncestorOf(now) || now->window() != window())
        return;
    editing_.dropUntouchedNewRow();
}

void DBGrid::updateIndicator()
{
    const QModelIndex current = currentIndex();
    indicator_->setCurrentRow(hasRows() && current.isValid() ? current.row() : -1);
    indicator_->viewport()->update(); // the edit marks come from the row editor
}

// The cells' lines, and those of the empty row of a result without rows.
void DBGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    QList<int> xs;
    const QHeaderView *columns = horizontalHeader();
    for (int v = columns->visualIndexAt(0); v >= 0 && v < columns->count(); ++v) {
        const int logical = columns->logicalIndex(v);
        if (columns->isSectionHidden(logical))
            continue;
        const int position = columns->sectionViewportPosition(logical);
        if (position >= viewport()->width())
            break;
        xs << position + columns->sectionSize(logical) - 1;
    }
    QList<int> ys;
    if (!model_ || !hasRows()) {
        if (model_)
            ys << verticalHeader()->defaultSectionSize() - 1;
    } else {
        const QHeaderView *rows = verticalHeader();
        for (int v = rows->visualIndexAt(0); v >= 0 && v < rows->count(); ++v) {
            const int logical = rows->logicalIndex(v);
            if (rows->isSectionHidden(logical))
                continue;
            const int position = rows->sectionViewportPosition(logical);
            if (position >= viewport()->height())
                break;
            ys << position + rows->sectionSize(logical) - 1;
        }
    }
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int gridHint = style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this);
    ui::paintGridLines(painter, QColor::fromRgba(static_cast<QRgb>(gridHint)), xs, ys);
}

// The column layout: the definitions that the main window's handlers build,
// applied to the view's sections (widths, hidden columns, order).

namespace {
constexpr int kCellPadding = 8;
constexpr int kMaxDefaultWidth = 320;
} // namespace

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
    const int record = model_->sourceRow(current.row()); // a new layout ends a sort
    change();
    // A reset ends a sort: the record's row may lie beyond the range.
    const int row = model_->viewRow(record);
    if (current.isValid() && !currentIndex().isValid() && (row < 0 || row >= model_->rowCount()))
        model_->moveRange(model_->rangeStart() + row - model_->rowCount() / 2);
    keepCurrent(model_->viewRow(record), current.column());
    updateIndicator();
}

void DBGrid::layoutApplied(bool newResult)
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
    if (newResult)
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
    const bool hidden = definition && !definition->visible;
    widthFromTitle_.resize(std::size_t(model_->columnCount()), false);
    // Measuring rows costs text shaping for each cell: only the columns in
    // sight are measured now. A hidden section keeps the width for when it
    // shows again.
    const bool outOfSight = hidden || columnViewportPosition(column) >= viewport()->width();
    widthFromTitle_[std::size_t(column)] = dragged < 0 && outOfSight;
    setColumnWidth(column, dragged >= 0 ? dragged : outOfSight ? titleWidth(column) : defaultWidth(column));
    setColumnHidden(column, hidden);
}

// The columns that have come into sight get their width from their rows.
// Wider columns may push the current cell out of sight again: it is brought
// back, and the columns that this shows are sized in turn.
void DBGrid::sizeShownColumns()
{
    if (!model_ || sizingColumns_)
        return;
    const QScopedValueRollback<bool> sizing(sizingColumns_, true);
    const QHeaderView *header = horizontalHeader();
    const QModelIndex current = currentIndex();
    const bool currentInSight = current.isValid() && viewport()->rect().contains(visualRect(current));
    for (bool sized = true; sized;) {
        sized = false;
        const int right = viewport()->width();
        for (int v = 0; v < header->count(); ++v) {
            const int c = header->logicalIndex(v);
            if (std::size_t(c) >= widthFromTitle_.size() || !widthFromTitle_[std::size_t(c)] || isColumnHidden(c))
                continue;
            const int x = columnViewportPosition(c);
            if (x >= right)
                break;
            if (x + columnWidth(c) <= 0)
                continue;
            widthFromTitle_[std::size_t(c)] = false;
            setColumnWidth(c, defaultWidth(c));
            sized = true;
        }
        if (!sized)
            break;
        QTableView::updateGeometries(); // the scroll bar's range for the new widths
        if (currentInSight && !viewport()->rect().contains(visualRect(current)))
            scrollTo(current);
    }
}

void DBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    sizeShownColumns();
    placeWholeBar();
}

void DBGrid::keepCurrent(int row, int column)
{
    if (!hasRows())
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

int DBGrid::defaultWidth(int column) const
{
    if (model_->sourceColumn(column) < 0)
        return kBlankColumnWidth;
    // The title and the first screen of rows only: a width from every row
    // would read every row.
    int width = titleWidth(column) - kCellPadding;
    const int firstScreen = qMin(model_->rowCount(), viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()) + 1);
    // A long text is measured only as far as it could show; a NULL as it shows.
    int nullWidth = -1;
    for (int row = 0; row < firstScreen; ++row) {
        const QModelIndex cell = model_->index(row, column);
        if (!cell.data(data::DataSource::IsNullRole).toBool()) {
            width = qMax(width, singleLineWidth(fontMetrics(), shownPart(cell.data().toString(), kMaxDefaultWidth)));
        } else if (nullWidth < 0) {
            nullWidth = QFontMetrics(cellLook::nullFont(font())).horizontalAdvance(QString::fromUtf16(kNullText));
            width = qMax(width, nullWidth);
        }
    }
    return qMin(width + kCellPadding, kMaxDefaultWidth);
}

void DBGrid::loadFonts() const
{
    const QFont nullFont = cellLook::nullFont(font());
    // A font is loaded for each script it draws: Latin, digits, Han, and
    // with it the ideographs a cell's width is measured by. The glyphs of
    // numbers and dates are drawn once, into the cache.
    QImage scratch(8, 8, QImage::Format_RGB32);
    QPainter painter(&scratch);
    for (const QFont &f : {font(), nullFont, horizontalHeader()->font()}) {
        QFontMetrics(f).horizontalAdvance(QStringLiteral("(NULL) 0.5 訂單 ") + QString::fromUtf16(kIdeographSamples));
        painter.setFont(f);
        painter.drawText(QPoint(0, 0), f.italic() ? QString::fromUtf16(kNullText) : QStringLiteral("0123456789-.:"));
    }
}

int DBGrid::titleWidth(int column) const
{
    const QFontMetrics titleMetrics(horizontalHeader()->font());
    const int width = singleLineWidth(titleMetrics, model_->headerData(column, Qt::Horizontal).toString());
    return qMin(width + kCellPadding, kMaxDefaultWidth);
}

void DBGrid::columnResized(int column, int, int newSize)
{
    if (sizingColumns_ || !model_)
        return;
    if (std::size_t(column) < widthFromTitle_.size())
        widthFromTitle_[std::size_t(column)] = false;
    // A wider column may push others out of sight, a narrower one bring them in.
    sizeShownColumns();
    if (column >= model_->layout().size())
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
    model_->setLayout(moved);
    keepCurrent(current.row(), currentColumn);
    updateIndicator();
}

// Results of millions of rows: the grid's model holds a row range of them
// (GridModel), the view's own scroll bar scrolls the range, and a scroll bar
// of the whole result lies over it. The range moves before the view reaches
// its edge, and it always holds the current row: a jump further away than the
// range reaches takes the current row along to the top row shown, posting the
// row being edited first, as any move of the current row does.
void DBGrid::setUpWholeBar()
{
    wholeBar_ = new QScrollBar(Qt::Vertical, this);
    wholeBar_->setObjectName(QStringLiteral("wholeResultBar"));
    wholeBar_->hide();
    // Signals are blocked while the bar follows the view: what comes is the user's.
    connect(wholeBar_, &QScrollBar::valueChanged, this, &DBGrid::scrollWholeTo);
    QScrollBar *inner = verticalScrollBar();
    connect(inner, &QScrollBar::valueChanged, this, &DBGrid::followScroll);
    connect(inner, &QScrollBar::rangeChanged, this, &DBGrid::followScroll);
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
void DBGrid::followScroll()
{
    syncWholeBar();
    placeWholeBar();
    if (model_ && model_->showsPart() && !movingRange_) {
        const int top = model_->rangeStart() + verticalScrollBar()->value();
        if (rangeMustMove(top))
            scrollWholeTo(top);
    }
}

// Whether showing that grid row at the top takes the range out of reach or
// near its edge, with rows beyond the edge.
bool DBGrid::rangeMustMove(int top) const
{
    const int start = model_->rangeStart();
    const int shown = model_->rowCount();
    const int lastTop = start + verticalScrollBar()->maximum();
    if (top < start || top >= start + shown)
        return true;
    // Not laid out yet: the view cannot tell its edge.
    if (verticalScrollBar()->maximum() <= 0)
        return false;
    const int margin = shown / data::huge::kRangeMarginPart;
    return top > lastTop || (top < start + margin && start > 0) ||
           (top > lastTop - margin && start + shown < model_->allRows());
}

void DBGrid::scrollWholeTo(int top)
{
    if (!model_ || movingRange_)
        return;
    QScrollBar *inner = verticalScrollBar();
    top = std::clamp(top, 0, std::max(0, model_->allRows() - 1));
    if (model_->showsPart() && rangeMustMove(top)) {
        const int shown = model_->rowCount();
        const int all = model_->allRows();
        const int screenEnd = std::min(top + inner->pageStep(), all);
        int start = (top + screenEnd - shown) / 2; // the screen amid the range
        // Whether the range can hold these rows with the screen, and where nearest.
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
        if (takeCurrent >= 0 && !editing_.post()) {
            syncWholeBar(); // the bar goes back to where the view stayed
            return;
        }
        moveRangeTo(start, std::min(takeCurrent, model_->allRows() - 1));
    }
    {
        const QScopedValueRollback<bool> moving(movingRange_, true);
        inner->setValue(top - model_->rangeStart());
    }
    syncWholeBar();
}

// The cell editor's text goes to its row, which stays in editing. The
// current cell and the selection keep to their rows as far as the range
// holds them, or the current cell goes to the whole row given.
void DBGrid::moveRangeTo(int start, int takeCurrentTo)
{
    const QScopedValueRollback<bool> moving(movingRange_, true);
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

bool DBGrid::goToGridRow(int row, int column)
{
    if (!model_ || row < 0 || row >= model_->allRows())
        return false;
    const int start = model_->rangeStart();
    if (row < start || row >= start + model_->rowCount()) {
        // The row being edited itself may lie beyond: rows read meanwhile
        // came before a row appended to a full range.
        const bool toEditRow = editing_.isEditing() && row == start + editing_.editingRow();
        if (!toEditRow && !editing_.post())
            return false;
        // Posting may have dropped an untouched new row.
        row = std::min(row, model_->allRows() - 1);
        moveRangeTo(row - model_->rowCount() / 2, row);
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

QMenu *DBGrid::makeContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const bool anything = model_ && hasRows();
    QAction *value = menu->addAction(QStringLiteral("檢視/編輯值…"), this, [this] { values_.open(); });
    value->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return));
    value->setEnabled(values_.canOpen());
    menu->addSeparator();
    QAction *copy = menu->addAction(QStringLiteral("複製"), this, [this] { clipboard_.copySelection(false); });
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    copy->setEnabled(anything);
    QAction *withTitles = menu->addAction(QStringLiteral("複製含欄位名"), this, [this] { clipboard_.copySelection(true); });
    withTitles->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    withTitles->setEnabled(anything);
    QAction *exportCsv = menu->addAction(QStringLiteral("匯出 CSV…"), this, [this] { clipboard_.exportCsvAsked(); });
    exportCsv->setEnabled(model_ && model_->source()->columnCount() > 0);
    menu->addSeparator();
    QAction *setNull = menu->addAction(QStringLiteral("設為 NULL"), this, [this] { editing_.setCurrentNull(); });
    setNull->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    setNull->setEnabled(editing_.currentCellTakesNull());
    QAction *undo = menu->addAction(QStringLiteral("復原上次的變更"), this, [this] { editing_.undo(); });
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo->setEnabled(editing_.editor() && editing_.editor()->canUndo());
    return menu;
}

void DBGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (!model_)
        return;
    // A right click outside the block takes the current cell there first.
    const QModelIndex at = indexAt(event->pos());
    if (event->reason() == QContextMenuEvent::Mouse && at.isValid() && !selectionModel()->isSelected(at))
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    QMenu *menu = makeContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
