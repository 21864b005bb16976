#include "ui/DBGrid.h"

#include "data/query/DataSource.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/editing/RowEditor.h"
#include "ui/ArrivalPacer.h"
#include "ui/CellLook.h"
#include "ui/CellPainter.h"
#include "ui/CellText.h"
#include "ui/GridModel.h"
#include "ui/RecordIndicator.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

#include <exception>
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
    : QTableView(parent), indicator_(new RecordIndicator(this)), pacer_(new ArrivalPacer(this))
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

data::RowEditor *DBGrid::editor() const { return model_ ? model_->source()->editor() : nullptr; }

bool DBGrid::hasRows() const { return model_ && model_->rowCount() > 0; }

int DBGrid::rowsOnScreen() const
{
    const QScreen *shownOn = screen();
    const int height = shownOn ? shownOn->availableGeometry().height() : 2160;
    return height / qMax(1, verticalHeader()->defaultSectionSize()) + 1;
}

bool DBGrid::showsPlaceholderRow() const { return !hasRows(); }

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
    pacer_->follow(model_);
    connect(model_, &GridModel::layoutApplied, this, &DBGrid::layoutApplied);
    connect(source, &data::DataSource::rowStateChanged, this, &DBGrid::updateIndicator);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DBGrid::updateIndicator);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DBGrid::updateIndicator);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DBGrid::updateIndicator);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!movingWindow_)
            wholeSelected_ = false;
    });
    connect(model_, &GridModel::allRowsChanged, this, &DBGrid::followWindowScroll);
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { wholeSelected_ = false; });
    connect(source, &data::DataSource::fullyRead, this, &DBGrid::sourceFullyRead);
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { goingToEnd_ = false; });
    connect(model_, &GridModel::sortChanged, this, &DBGrid::showSortMark);
    showSortMark();
    layoutApplied(true);
}

int DBGrid::editingRow() const
{
    const data::RowEditor *e = editor();
    return e && e->isEditing() ? model_->viewRow(e->editingRow()) : -1;
}

bool DBGrid::mayLeaveFor(const QModelIndex &target)
{
    const data::RowEditor *e = editor();
    if (!e || !e->isEditing() || !target.isValid() || target.row() == editingRow())
        return true;
    // An error box is up over a failed post: the row stays put until it closes.
    if (posting_)
        return false;
    return postEditing();
}

// While a row is being edited, the selection does not go beyond it.
bool DBGrid::staysInEditRow(const QItemSelection &selection) const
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
    data::RowEditor *e = editor();
    if (!e || !e->isEditing())
        return true;
    const QScopedValueRollback<bool> posting(posting_, true);
    try {
        e->post();
    } catch (const std::exception &failure) {
        report(QString::fromUtf8(failure.what()));
        return false;
    }
    return true;
}

void DBGrid::rowTyped(int row)
{
    if (data::RowEditor *e = editor())
        e->beginEdit(model_->sourceRow(row));
}

bool DBGrid::isUntouchedNewRow(int row) const
{
    const data::RowEditor *e = editor();
    return e && row >= 0 && editingRow() == row && e->rowState(e->editingRow()) == data::RowEditor::RowState::Insert &&
           !e->isModified();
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
    };
    const int key = event->key();
    if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
        goingToEnd_ = false;
    // The keypad's Enter and arrows count as the others.
    const QKeySequence pressed(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(key)));
    const auto action = actions.find(pressed);
    // Typing into a cell that takes no changes: the user is told why.
    const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (model_ && typing && state() != EditingState && currentIndex().isValid() &&
        !currentIndex().flags().testFlag(Qt::ItemIsEditable))
        explainReadOnly(currentIndex());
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
    data::RowEditor *e = editor();
    const QModelIndex current = currentIndex();
    switch (action) {
    case KeyAction::OpenEditor:
        // In the editor Enter closes it again (CellDelegate).
        if (state() != EditingState && current.flags().testFlag(Qt::ItemIsEditable))
            edit(current);
        else if (state() != EditingState && current.isValid())
            explainReadOnly(current);
        return Handled::Yes;
    case KeyAction::CancelRow: {
        // The first Esc closed the cell editor; this one drops the row's changes.
        if (!e || !e->isEditing() || state() == EditingState)
            return Handled::No;
        const int column = currentColumn();
        const int row = model_->rangeStart() + (current.isValid() ? current.row() : 0);
        QString failure;
        try {
            e->cancel(); // after a conflict it reads the row again
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (hasRows())
            goToWholeRow(qMin(row, model_->allRows() - 1), column);
        if (!failure.isEmpty())
            report(failure);
        return Handled::Yes;
    }
    case KeyAction::InsertRow:
        insertRow();
        return Handled::Yes;
    case KeyAction::DeleteRow:
        deleteRow();
        return Handled::Yes;
    case KeyAction::DownOrAppend:
        if (hasRows() && !(current.isValid() && current.row() == model_->rowCount() - 1))
            return Handled::No;
        if (model_->canFetchMore() && (!hasRows() || isLastRow(current.row()))) {
            model_->fetchMore();
            if (!hasRows() || current.row() + 1 < model_->rowCount())
                return Handled::No; // and on down into the rows just read
        }
        // The window ends here; the result goes on.
        if (hasRows() && !isLastRow(current.row())) {
            goToWholeRow(model_->rangeStart() + current.row() + 1, current.column());
            return Handled::Yes;
        }
        // A new row left as it is takes no other below it.
        if (e && e->canInsert() && !isUntouchedNewRow(current.row()))
            appendRow(currentColumn());
        return Handled::Yes;
    case KeyAction::TabForward:
    case KeyAction::TabBackward:
        // Past the grid's first or last cell, Tab moves the focus on.
        return tabMove(action == KeyAction::TabForward) ? Handled::Yes : Handled::PassOn;
    case KeyAction::FirstRow:
        if (hasRows())
            goToWholeRow(0, currentColumn());
        return Handled::Yes;
    case KeyAction::LastRow:
        goToEnd();
        return Handled::Yes;
    case KeyAction::Copy:
    case KeyAction::CopyWithTitles:
        copySelection(action == KeyAction::CopyWithTitles);
        return Handled::Yes;
    case KeyAction::SetNull:
        if (!setCurrentNull() && current.isValid())
            explainReadOnly(current, true);
        return Handled::Yes;
    }
    return Handled::No;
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
        goToWholeRow(whole - 1, last);
        return true;
    }
    if (rows > 0 && whole + 1 >= model_->allRows() && model_->canFetchMore())
        model_->fetchMore();
    if (rows > 0 && whole + 1 < model_->allRows()) {
        goToWholeRow(whole + 1, first);
        return true;
    }
    const data::RowEditor *e = editor();
    if (!e || !e->canInsert() || isUntouchedNewRow(row))
        return false;
    appendRow(first);
    return true;
}

void DBGrid::insertRow()
{
    data::RowEditor *e = editor();
    if (!e)
        return;
    const int column = currentColumn();
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (!postEditing())
        return;
    // Posting may have dropped an untouched new row here; the new one takes its place.
    const int at = qMin(row, model_->rowCount());
    try {
        // In a sorted grid the new row takes the place of the one it pushes down.
        e->insertRecord(model_->rangeStart() + at < model_->allRows() ? model_->sourceRow(at)
                                                                      : model_->source()->rowCount());
    } catch (const std::exception &failure) {
        report(QString::fromUtf8(failure.what()));
        return;
    }
    // A row added to a full window may lie beyond it, after rows read meanwhile.
    if (e->isEditing())
        goToWholeRow(model_->rangeStart() + editingRow(), column);
}

void DBGrid::appendRow(int column)
{
    data::RowEditor *e = editor();
    if (!e || !postEditing())
        return;
    try {
        e->appendRecord();
    } catch (const std::exception &failure) {
        report(QString::fromUtf8(failure.what()));
        return;
    }
    // A row added to a full window may lie beyond it, after rows read meanwhile.
    if (e->isEditing())
        goToWholeRow(model_->rangeStart() + editingRow(), column);
}

void DBGrid::deleteRow()
{
    data::RowEditor *e = editor();
    const QModelIndex current = currentIndex();
    if (!e || !current.isValid())
        return;
    commitEditor();
    const int row = current.row();
    const int wholeRow = model_->rangeStart() + row;
    const int record = model_->sourceRow(row);
    const int column = current.column();
    // A new row is only dropped; anything else needs a table to delete from.
    const bool fresh = e->rowState(record) == data::RowEditor::RowState::Insert;
    if (!fresh && !e->canDelete()) {
        report(e->deleteRefusal());
        return;
    }
    if (!confirmDelete_ || !confirmDelete_())
        return;
    try {
        e->deleteRecord(record);
    } catch (const std::exception &failure) {
        report(QString::fromUtf8(failure.what()));
        return;
    }
    if (hasRows())
        goToWholeRow(qMin(wholeRow, model_->allRows() - 1), column);
    updateIndicator();
}

// A click on a title sorts by its column, a second the other way round, a
// third gives the query's order back. The sort needs every row.
void DBGrid::titleClicked(int column)
{
    if (!model_ || model_->sourceColumn(column) < 0 || !hasRows() || !postEditing())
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
    // In a window the current row may have sorted out of it.
    if (record >= 0 && !currentIndex().isValid())
        goToWholeRow(model_->rangeStart() + model_->viewRow(record), before.column());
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
        model_->source()->readAll();
}

void DBGrid::showSortMark()
{
    QHeaderView *header = horizontalHeader();
    const bool sorted = model_ && model_->isSorted();
    header->setSortIndicatorShown(sorted);
    header->setSortIndicator(sorted ? model_->sortColumn() : -1, sorted ? model_->sortOrder() : Qt::AscendingOrder);
}

void DBGrid::explainReadOnly(const QModelIndex &cell, bool forNull)
{
    const data::RowEditor *e = editor();
    const int column = model_->sourceColumn(cell.column());
    if (!e || column < 0 || !hasRows())
        return;
    const int row = model_->sourceRow(cell.row());
    // A NULL takes the place of any value: only the row and the column count.
    QString why = forNull ? e->readOnlyReason(row, column) : e->typingRefusal(row, column);
    if (why.isEmpty() && forNull && !e->takesNull(column))
        why = QString::fromStdString(
            data::messages::fieldTakesNoNull(model_->headerData(cell.column(), Qt::Horizontal).toString().toStdString()));
    if (why.isEmpty())
        return;
    const QRect rect = visualRect(cell);
    QToolTip::showText(viewport()->mapToGlobal(rect.bottomLeft()), why, viewport(), rect);
}

// The rest of the result is read while the window keeps painting (and the
// user may cancel it); then the last row becomes the current one.
void DBGrid::goToEnd()
{
    if (!hasRows() || !postEditing())
        return;
    endColumn_ = currentColumn();
    goingToEnd_ = true;
    model_->source()->readToEnd();
}

void DBGrid::sourceFullyRead()
{
    if (!goingToEnd_)
        return;
    // Millions of rows have just arrived: placed first, in a pause of its own.
    pacer_->whenSettled([this] {
        if (!goingToEnd_)
            return;
        goingToEnd_ = false;
        if (hasRows())
            goToWholeRow(model_->allRows() - 1, endColumn_);
    });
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
    const data::RowEditor *e = editor();
    if ((event->buttons() & Qt::LeftButton) && e && e->isEditing()) {
        const QModelIndex over = indexAt(event->position().toPoint());
        if (over.isValid() && over.row() != editingRow())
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

// Qt's own ways into the cell editor (a double click, F2, typing) and ours.
bool DBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // F2 on a cell that takes no changes says why, as typing and Enter do.
    if (trigger == EditKeyPressed && index.isValid() && state() != EditingState &&
        !index.flags().testFlag(Qt::ItemIsEditable))
        explainReadOnly(index);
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
    data::RowEditor *e = editor();
    if (e && e->isEditing() && isUntouchedNewRow(editingRow()))
        e->cancel();
}

void DBGrid::updateIndicator()
{
    const QModelIndex current = currentIndex();
    indicator_->setCurrentRow(hasRows() && current.isValid() ? current.row() : -1);
    indicator_->viewport()->update(); // the edit marks come from the row editor
}

void DBGrid::doItemsLayout()
{
    if (!pacer_->defersLayout())
        QTableView::doItemsLayout();
}

// The empty row of a result without rows: its cells' lines only.
void DBGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!model_ || hasRows())
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int gridHint = style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this);
    painter.setPen(QColor::fromRgba(static_cast<QRgb>(gridHint)));
    const int bottom = verticalHeader()->defaultSectionSize() - 1;
    const QHeaderView *header = horizontalHeader();
    int right = -1;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical))
            continue;
        right = header->sectionViewportPosition(logical) + header->sectionSize(logical) - 1;
        painter.drawLine(right, 0, right, bottom);
    }
    if (right >= 0)
        painter.drawLine(0, bottom, right, bottom);
}

