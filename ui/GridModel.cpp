/*
 * Passes the data source's cells to the views through two mappings: a view row plus start_ is a
 * whole row, which toSource_ turns into a source row while sorted, and a grid column leads through
 * binding_ to a source field. Changes in the source come back in two halves: the handler of the
 * announcement works out the pending values and makes the begin call, and the handler of the
 * finished change updates maps, start_ and shown_ before the end call. Moving the window and
 * reordering are layout changes that carry persistent indexes over.
 */
#include "ui/GridModel.h"

#include "data/query/DataSource.h"
#include "data/query/Query.h"
#include "data/query/Result.h"
#include "ui/RowOrder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

GridModel::GridModel(data::DataSource *source, QObject *parent)
    : QAbstractTableModel(parent), source_(source)
{
    connectSource();
    bind();
    resetWindow();
}

void GridModel::resetWindow()
{
    start_ = 0;
    shown_ = std::min(source_->rowCount(), windowRows_);
}

// Rows pass through as they are, or through the sort's order; columns
// through the layout.
void GridModel::connectSource()
{
    connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, &GridModel::beginResetModel);
    connect(source_, &QAbstractItemModel::modelReset, this, [this] {
        // The old order and bindings describe the result that is gone, so they are replaced before
        // endResetModel() lets the views read again.
        clearSort();
        bind();
        resetWindow();
        endResetModel();
        emit layoutApplied();
        emit sortChanged();
        emit allRowsChanged();
    });
    // Rows read on join a window that is not yet full; the editor's single
    // row joins the window it lands in.
    connect(source_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first, int last) {
        const int n = last - first + 1;
        // Settled before the source changes, while toView_ still fits its rows;
        // sourceRowsInserted() relies on it.
        pendingInsertAt_ = orderedWhole(first);
        const int end = start_ + shown_;
        pendingBefore_ = pendingInsertAt_ < start_ ? n : 0;
        // With start_ 100 and shown_ 50, three rows at whole row 40 only push the window on to
        // 103, and rows at 160 leave it alone.
        if (pendingBefore_ > 0 || pendingInsertAt_ > end)
            pendingShown_ = 0;
        else if (n == 1 || pendingInsertAt_ < end)
            pendingShown_ = n;
        else
            pendingShown_ = std::clamp(windowRows_ - shown_, 0, n);
        if (pendingShown_ > 0)
            beginInsertRows({}, pendingInsertAt_ - start_, pendingInsertAt_ - start_ + pendingShown_ - 1);
    });
    connect(source_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsInserted(first, last); });
    connect(source_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        // The editor removes one row at a time; anything else ends the sort.
        removingReset_ = isSorted() && last > first;
        if (removingReset_) {
            beginResetModel();
            return;
        }
        const int top = orderedWhole(first);
        const int bottom = isSorted() ? top : last;
        const int from = std::max(top, start_);
        const int to = std::min(bottom, start_ + shown_ - 1);
        // The removed range is split at the window's start. With start_ 100 and shown_ 50,
        // removing 95 to 104 gives 5 before and 5 shown, so the window ends up at 95 with 45 rows.
        pendingBefore_ = std::max(0, std::min(bottom, start_ - 1) - top + 1);
        pendingShown_ = std::max(0, to - from + 1);
        if (pendingShown_ > 0)
            beginRemoveRows({}, from - start_, to - start_);
    });
    connect(source_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsRemoved(first, last); });
    connect(source_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
        if (columnCount() == 0)
            return;
        // Sorted, a range of source rows may be anywhere in the window.
        int top = topLeft.row(), bottom = bottomRight.row();
        if (isSorted() && top == bottom) {
            top = bottom = orderedWhole(top);
        } else if (isSorted()) {
            // The whole window is reported as changed, since finding the scattered rows one by one
            // would gain little.
            top = start_;
            bottom = start_ + shown_ - 1;
        }
        const int from = std::max(top, start_);
        const int to = std::min(bottom, start_ + shown_ - 1);
        if (from <= to)
            emit dataChanged(index(from - start_, 0), index(to - start_, columnCount() - 1));
    });
    connect(source_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int, int) {
        // A layout may show a source field in any place, or twice, so the source's section numbers
        // are not passed on.
        if (o == Qt::Horizontal && columnCount() > 0)
            emit headerDataChanged(o, 0, columnCount() - 1);
    });
}

void GridModel::setLayout(const ColumnLayout &layout)
{
    beginResetModel();
    // Read before clearSort() wipes it. The sort has to end because sortColumn_ is a grid column
    // and may mean another field in the new layout.
    const bool wasSorted = isSorted();
    clearSort();
    layout_ = layout;
    bind();
    endResetModel();
    emit layoutApplied();
    if (wasSorted)
        emit sortChanged();
}

void GridModel::clearSort()
{
    sortColumn_ = -1;
    sortOrder_ = Qt::AscendingOrder;
    toSource_.clear();
    toView_.clear();
}

int GridModel::orderedSource(int wholeRow) const
{
    return isSorted() && wholeRow >= 0 && wholeRow < int(toSource_.size()) ? toSource_[std::size_t(wholeRow)] : wholeRow;
}

int GridModel::orderedWhole(int sourceRow) const
{
    if (!isSorted() || sourceRow < 0)
        return sourceRow;
    // A source row beyond the map is one being appended, and its place is the end: with 5 sorted
    // rows, source row 5 gets whole row 5.
    return sourceRow < int(toView_.size()) ? toView_[std::size_t(sourceRow)] : int(toSource_.size());
}

int GridModel::sourceRow(int viewRow) const { return viewRow < 0 ? viewRow : orderedSource(start_ + viewRow); }

int GridModel::viewRow(int sourceRow) const { return sourceRow < 0 ? sourceRow : orderedWhole(sourceRow) - start_; }

int GridModel::allRows() const { return source_->rowCount(); }

void GridModel::moveWindow(int start)
{
    // Rows the user deleted from it are made up from beyond, after its end or before its start.
    const int all = allRows();
    // With 1000 rows, windowRows_ 100, start_ 905 and shown_ 90, grow is 10: 5 rows are left after
    // the end, and the other 5 come in before the start, giving 900 and 100.
    const int grow = std::min(all, std::max(shown_, windowRows_)) - shown_;
    const int afterEnd = std::min(grow, all - start_ - shown_);
    if (afterEnd > 0) {
        beginInsertRows({}, shown_, shown_ + afterEnd - 1);
        shown_ += afterEnd;
        endInsertRows();
    }
    if (grow > afterEnd) {
        beginInsertRows({}, 0, grow - afterEnd - 1);
        // start_ goes back by as many rows as come in at the top, so the rows already shown keep
        // their whole rows.
        start_ -= grow - afterEnd;
        shown_ += grow - afterEnd;
        endInsertRows();
    }
    // The window stays full at the end of the rows: with 1000 rows and 100 shown, a start of 950
    // becomes 900.
    start = std::clamp(start, 0, all - shown_);
    if (start == start_)
        return;
    // As a sort does: the current cell, the selection and the views' other
    // persistent indexes follow their rows, or go with them out of the window.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after the announcement, because selection models and views may create persistent
    // indexes in answer to it.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // From start_ 100 to 300 the shift is -200: view row 250 becomes 50, while view row 150 falls
    // outside and gets an invalid index.
    const int shift = start_ - start;
    for (const QModelIndex &index : before) {
        const int row = index.row() + shift;
        after << (row >= 0 && row < shown_ ? this->index(row, index.column()) : QModelIndex());
    }
    start_ = start;
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridModel::sortBy(int column, Qt::SortOrder order)
{
    const int field = sourceColumn(column);
    const data::Result *result = source_->query()->result();
    // Every row must be read, and known to the views.
    if (field < 0 || !result || source_->canFetchMore() || int(result->rows().rowCount()) != source_->rowCount())
        return;
    const QCollator collator{QLocale()};
    std::vector<int> toSource = sortedRows(result->rows(), field, order, collator);
    // Set before reorder(), whose viewRow() calls use the new map only while isSorted() holds. On
    // a first sort toSource_ is still empty there, so the old rows map to themselves.
    sortColumn_ = column;
    sortOrder_ = order;
    reorder(std::move(toSource));
    emit sortChanged();
}

void GridModel::endSort()
{
    if (!isSorted())
        return;
    std::vector<int> identity(toSource_.size());
    for (std::size_t i = 0; i < identity.size(); ++i)
        identity[i] = int(i);
    // Goes back to source order while the sort still counts as on, so that persistent indexes
    // follow their rows; clearing the maps alone would leave them on other rows.
    reorder(std::move(identity));
    clearSort();
    emit sortChanged();
}

// A new order of the same rows: the current cell and the other persistent
// indexes follow their rows.
void GridModel::reorder(std::vector<int> toSource)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> records;
    records.reserve(std::size_t(before.size()));
    // Source rows identify the records across both orders, so they are read through the old map
    // before it is replaced.
    for (const QModelIndex &index : before)
        records.push_back(sourceRow(index.row()));
    toSource_ = std::move(toSource);
    toView_.assign(toSource_.size(), 0);
    // The inverse map: toSource_ {2, 0, 1} gives toView_ {1, 2, 0}.
    for (std::size_t v = 0; v < toSource_.size(); ++v)
        toView_[std::size_t(toSource_[v])] = int(v);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(viewRow(records[std::size_t(i)]), before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// New source rows come in at the view row chosen when they were announced:
// where the source row they pushed down was shown, or at the end.
void GridModel::sourceRowsInserted(int first, int last)
{
    if (isSorted()) {
        const int n = last - first + 1;
        // Old entries are renumbered before the new ones go in. Inserting source row 1 into {2, 0,
        // 1} first gives {3, 0, 2}, then, at whole row 2, {3, 0, 1, 2}.
        for (int &row : toSource_)
            if (row >= first)
                row += n;
        std::vector<int> added;
        for (int r = first; r <= last; ++r)
            added.push_back(r);
        toSource_.insert(toSource_.begin() + pendingInsertAt_, added.begin(), added.end());
        toView_.assign(toSource_.size(), 0);
        for (std::size_t v = 0; v < toSource_.size(); ++v)
            toView_[std::size_t(toSource_[v])] = int(v);
    }
    pendingInsertAt_ = -1;
    start_ += pendingBefore_;
    if (pendingShown_ > 0) {
        // Views ask for rowCount() and cells during endInsertRows(), so start_ and shown_ must be
        // right by then.
        shown_ += pendingShown_;
        endInsertRows();
    }
    emit allRowsChanged();
}

void GridModel::sourceRowsRemoved(int first, int last)
{
    if (removingReset_) {
        removingReset_ = false;
        clearSort();
        resetWindow();
        endResetModel();
        emit sortChanged();
        emit allRowsChanged();
        return;
    }
    if (isSorted()) {
        // Sorted, exactly one row goes, as longer ranges took the reset above. toView_ is still
        // the old map here and finds its entry: removing source row 0 from {2, 0, 1} leaves {2,
        // 1}, renumbered to {1, 0}.
        toSource_.erase(toSource_.begin() + toView_[std::size_t(first)]);
        for (int &row : toSource_)
            if (row > last)
                row -= last - first + 1;
        toView_.assign(toSource_.size(), 0);
        for (std::size_t v = 0; v < toSource_.size(); ++v)
            toView_[std::size_t(toSource_[v])] = int(v);
    }
    start_ -= pendingBefore_;
    if (pendingShown_ > 0) {
        shown_ -= pendingShown_;
        endRemoveRows();
    }
    emit allRowsChanged();
}

int GridModel::appendColumn()
{
    if (layout_.isEmpty()) {
        setLayout({GridColumn{}});
        return 0;
    }
    const int column = int(layout_.size());
    beginInsertColumns({}, column, column);
    layout_ << GridColumn{};
    // binding_ runs parallel to layout_ and gives columnCount(), so both grow between the begin
    // and end calls. The column stays unbound until it is named.
    binding_ << -1;
    endInsertColumns();
    return column;
}

void GridModel::setColumnFieldName(int column, const QString &fieldName)
{
    if (column < 0 || column >= layout_.size())
        return;
    layout_[column].fieldName = fieldName;
    binding_[column] = fieldNamed(fieldName);
    emit headerDataChanged(Qt::Horizontal, column, column);
    // Without rows there is no valid index to report; the title's change is announced either way.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void GridModel::setColumnVisible(int column, bool visible)
{
    if (column >= 0 && column < layout_.size())
        layout_[column].visible = visible;
}

void GridModel::setDraggedWidth(int column, int width)
{
    if (column >= 0 && column < layout_.size())
        layout_[column].draggedWidth = width;
}

int GridModel::fieldNamed(const QString &name) const
{
    const int fields = source_->columnCount();
    for (int f = 0; f < fields; ++f)
        if (source_->headerData(f, Qt::Horizontal).toString().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

void GridModel::bind()
{
    binding_.clear();
    if (layout_.isEmpty()) {
        const int fields = source_->columnCount();
        for (int i = 0; i < fields; ++i)
            binding_ << i;
        if (binding_.isEmpty())
            binding_ << -1; // the blank column of a grid with nothing to show
        return;
    }
    // One entry per layout column, found or not, keeps the positions in step with layout_.
    for (const GridColumn &column : layout_)
        binding_ << fieldNamed(column.fieldName);
}

int GridModel::sourceColumn(int column) const
{
    // A column out of range answers like an unbound one, so callers need only test for a negative
    // number.
    return column >= 0 && column < binding_.size() ? binding_.at(column) : -1;
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shown_;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(binding_.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    return wholeRowData(start_ + index.row(), index.column(), role);
}

QVariant GridModel::wholeRowData(int wholeRow, int column, int role) const
{
    const int field = sourceColumn(column);
    if (field < 0)
        return {};
    // Takes whole rows, so cells beyond the window can be read without moving it.
    return source_->data(source_->index(orderedSource(wholeRow), field), role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const int column = sourceColumn(section);
    // A bound column shows the source's own title, so its letter case may differ from the layout's
    // name.
    if (column >= 0)
        return source_->headerData(column, orientation, role);
    if (role == Qt::DisplayRole && !layout_.isEmpty())
        return layout_.at(section).fieldName;
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int column = sourceColumn(index.column());
    if (column >= 0 && source_->flags(source_->index(sourceRow(index.row()), column)).testFlag(Qt::ItemIsEditable))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int column = index.isValid() ? sourceColumn(index.column()) : -1;
    if (column < 0)
        return false;
    // No dataChanged is emitted here; the views hear of the edit through the source's own signal,
    // which connectSource() translates.
    return source_->setData(source_->index(sourceRow(index.row()), column), value, role);
}

bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && source_->canFetchMore();
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    // The rows read arrive through the insert handlers; when the window is full, the views may get
    // no new rows and only allRowsChanged() tells of them.
    if (!parent.isValid())
        source_->fetchMore();
}
