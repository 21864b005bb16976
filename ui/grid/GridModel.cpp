/*
 * Stands between the views and the data source and turns the cells of one into those of the other.
 * A view row plus the range's start is a grid row, the row order turns that into a source row, and
 * the column binding turns a grid column into a field. The source's signals come in pairs: the
 * first handler works out which grid rows are touched and how many lie in the range, and the
 * second brings order and range up to date from what the first stored. Sorting and moving the
 * range are layout changes that carry the persistent indexes along.
 */
#include "ui/grid/GridModel.h"

#include "data/query/DataSource.h"
#include "data/query/HugeResults.h"
#include "data/query/Query.h"
#include "data/query/Result.h"
#include "ui/grid/CellLook.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

GridModel::GridModel(data::DataSource *source, QObject *parent)
    : QAbstractProxyModel(parent), source_(source)
{
    range_.most = data::huge::kRangeRows;
    setSourceModel(source);
    // The proxy base class leaves the source's row and reset signals to its subclasses, so each is
    // connected here. A reset is opened by the first signal and closed in sourceReset by the
    // second.
    connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, &GridModel::beginResetModel);
    connect(source_, &QAbstractItemModel::modelReset, this, &GridModel::sourceReset);
    connect(source_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsComing(first, last); });
    connect(source_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsCame(first, last); });
    connect(source_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsGoing(first, last); });
    connect(source_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsGone(first, last); });
    connect(source_, &QAbstractItemModel::dataChanged, this, &GridModel::valuesChanged);
    // The source names fields, which may stand in other places in the grid or in none, so the
    // whole header is announced.
    connect(source_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int, int) {
        if (o == Qt::Horizontal && columnCount() > 0)
            emit headerDataChanged(o, 0, columnCount() - 1);
    });
    // Rows and fields the source already holds send no signal, so they are taken over here.
    columns_.bind(*source_);
    resetRange();
}

// Back to the first grid row, with as many rows as there are up to the limit: with a limit of
// 1000, a source of 300 rows gives rows 0 to 299.
void GridModel::resetRange()
{
    range_.start = 0;
    range_.rows = std::min(source_->rowCount(), range_.most);
}

// Runs between the source's modelReset and our own endResetModel. The old sort goes because its
// source rows belong to the former result. The signals follow endResetModel, when listeners can
// already ask for the new rows and columns.
void GridModel::sourceReset()
{
    order_.clear();
    columns_.bind(*source_);
    resetRange();
    endResetModel();
    emit layoutApplied(true);
    emit sortChanged();
    emit allRowsChanged();
}

void GridModel::rowsComing(int first, int last)
{
    // Asked now, while the order still describes the rows before the insertion; rowsCame needs the
    // same grid row afterwards.
    pendingAt_ = order_.gridRow(first);
    pending_ = range_.inserting(pendingAt_, last - first + 1);
    if (pending_.inside > 0)
        beginInsertRows({}, pending_.first, pending_.first + pending_.inside - 1);
}

// New source rows come in at the grid row chosen when they were announced:
// where the source row they pushed down was shown, or at the end.
void GridModel::rowsCame(int first, int last)
{
    // Order and range must both be right before endInsertRows, since views may read cells from
    // within it. They are updated even when no new row falls inside the range and the views are
    // told nothing but allRowsChanged.
    order_.inserted(pendingAt_, first, last);
    pendingAt_ = -1;
    range_.inserted(pending_);
    if (pending_.inside > 0)
        endInsertRows();
    emit allRowsChanged();
}

void GridModel::rowsGoing(int first, int last)
{
    // The editor removes one row at a time; anything else ends the sort.
    removingReset_ = isSorted() && last > first;
    // Neighbouring source rows may lie scattered in a sorted grid, say 4, 5 and 6 at grid rows 10,
    // 2 and 57, which one beginRemoveRows cannot describe.
    if (removingReset_) {
        beginResetModel();
        return;
    }
    const int top = order_.gridRow(first);
    // Sorted, just one row goes here, so its grid row is both ends; unsorted, grid rows are source
    // rows and last serves as it is.
    pending_ = range_.removing(top, isSorted() ? top : last);
    if (pending_.inside > 0)
        beginRemoveRows({}, pending_.first, pending_.first + pending_.inside - 1);
}

void GridModel::rowsGone(int first, int)
{
    // Closes the reset that rowsGoing opened. The flag carries that choice over, as the sort and
    // the row count alone no longer tell it.
    if (removingReset_) {
        removingReset_ = false;
        order_.clear();
        resetRange();
        endResetModel();
        emit sortChanged();
        emit allRowsChanged();
        return;
    }
    order_.removed(first);
    range_.removed(pending_);
    if (pending_.inside > 0)
        endRemoveRows();
    emit allRowsChanged();
}

void GridModel::valuesChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (columnCount() == 0)
        return;
    // Sorted, a range of source rows may be anywhere in the row range.
    int top = topLeft.row(), bottom = bottomRight.row();
    // A single row has one known place and is announced alone. Several rows of a sorted grid are
    // not looked up one by one: the whole range is announced.
    if (isSorted() && top == bottom) {
        top = bottom = order_.gridRow(top);
    } else if (isSorted()) {
        top = range_.start;
        bottom = range_.end() - 1;
    }
    // Cut to the range, then counted from its start. With a range of grid rows 1000 to 1499, a
    // change of 990 to 1005 becomes model rows 0 to 5; one wholly outside leaves from above to,
    // and nothing is sent.
    const int from = std::max(top, range_.start);
    const int to = std::min(bottom, range_.end() - 1);
    if (from <= to)
        emit dataChanged(index(from - range_.start, 0), index(to - range_.start, columnCount() - 1));
}

void GridModel::setLayout(const ColumnLayout &layout)
{
    beginResetModel();
    // Read before the order is cleared. A sort is kept by grid column number, which may mean
    // another field in the new layout, so it cannot stay. The range is left where it is.
    const bool wasSorted = isSorted();
    order_.clear();
    columns_.layout() = layout;
    columns_.bind(*source_);
    endResetModel();
    emit layoutApplied(false);
    if (wasSorted)
        emit sortChanged();
}

// A negative row passes through unchanged, so "no row" stays that and does not become a row near
// the range's start.
int GridModel::sourceRow(int row) const { return row < 0 ? row : order_.sourceRow(range_.start + row); }

// Not cut to the range: with a start of 1000, grid row 990 gives -10. Callers that need a cell
// pass the result through index(), which turns such rows into invalid indexes.
int GridModel::viewRow(int sourceRow) const { return sourceRow < 0 ? sourceRow : order_.gridRow(sourceRow) - range_.start; }

int GridModel::allRows() const { return source_->rowCount(); }

void GridModel::moveRange(int start)
{
    // Rows the user deleted from it are made up from beyond, after its end or before its start.
    const int all = allRows();
    // How many rows the range lacks, never negative: it may hold more than the limit, hence the
    // max. With a limit of 1000, 990 rows from 500 on and 1495 in all, grow is 10; 5 rows are left
    // after the end and the other 5 come in before the start, which gives 1000 rows from 495 on.
    const int grow = std::min(all, std::max(range_.rows, range_.most)) - range_.rows;
    const int afterEnd = std::min(grow, all - range_.end());
    if (afterEnd > 0) {
        beginInsertRows({}, range_.rows, range_.rows + afterEnd - 1);
        range_.rows += afterEnd;
        endInsertRows();
    }
    if (grow > afterEnd) {
        beginInsertRows({}, 0, grow - afterEnd - 1);
        range_.start -= grow - afterEnd;
        range_.rows += grow - afterEnd;
        endInsertRows();
    }
    // A late start is pulled back so that the range stays full: of 5000 rows with 1000 in the
    // range, a start of 4800 becomes 4000.
    start = std::clamp(start, 0, all - range_.rows);
    if (start == range_.start)
        return;
    // As a sort does: the current cell, the selection and the views' other
    // persistent indexes follow their rows, or go with them out of the range.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // Moving the start from 2000 to 2300 makes the shift -300: an index on row 350 goes to row 50,
    // and one on row 100 would be at -200 and becomes invalid.
    const int shift = range_.start - start;
    for (const QModelIndex &index : before) {
        const int row = index.row() + shift;
        after << (row >= 0 && row < range_.rows ? this->index(row, index.column()) : QModelIndex());
    }
    range_.start = start;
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
    // The sorted order is worked out before the views hear of a change. The vector is moved in,
    // which relies on reorder running the function once.
    reorder([&] { order_.sort(column, order, std::move(toSource)); });
    emit sortChanged();
}

void GridModel::endSort()
{
    if (!isSorted())
        return;
    reorder([this] { order_.clear(); });
    emit sortChanged();
}

// Persistent indexes are noted as source rows under the old order and looked up again under the
// new one. If a cell's source row 40 goes to grid row 7 and the range starts at 0, its index ends
// on row 7; if the row leaves the range, the index becomes invalid.
void GridModel::reorder(const std::function<void()> &change)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> records;
    records.reserve(std::size_t(before.size()));
    for (const QModelIndex &index : before)
        records.push_back(sourceRow(index.row()));
    change();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(viewRow(records[std::size_t(i)]), before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int GridModel::appendColumn()
{
    if (layout().isEmpty()) {
        setLayout({GridColumn{}});
        return 0;
    }
    const int column = columns_.count();
    beginInsertColumns({}, column, column);
    columns_.append();
    endInsertColumns();
    return column;
}

void GridModel::setColumnFieldName(int column, const QString &fieldName)
{
    // Checked against the layout and not columnCount(): default columns are shown without a layout
    // entry that could be named.
    if (column < 0 || column >= layout().size())
        return;
    columns_.layout()[column].fieldName = fieldName;
    columns_.rebind(column, *source_);
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void GridModel::setColumnVisible(int column, bool visible)
{
    if (column >= 0 && column < layout().size())
        columns_.layout()[column].visible = visible;
}

void GridModel::setDraggedWidth(int column, int width)
{
    if (column >= 0 && column < layout().size())
        columns_.layout()[column].draggedWidth = width;
}

QModelIndex GridModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    const int field = sourceColumn(proxyIndex.column());
    return field < 0 ? QModelIndex() : source_->index(sourceRow(proxyIndex.row()), field);
}

QModelIndex GridModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    return index(viewRow(sourceIndex.row()), columns_.column(sourceIndex.column()));
}

// The bounds check that others lean on: mapFromSource and reorder hand over rows that may be
// outside the range and expect an invalid index for them.
QModelIndex GridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

int GridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : range_.rows; }

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columns_.count(); }

bool GridModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    QModelRoleData one(role);
    cellData(mapToSource(index), QModelRoleDataSpan(one));
    return one.data();
}

void GridModel::multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const
{
    cellData(mapToSource(index), roleDataSpan);
}

int GridModel::anySourceRow(int gridRow) const { return order_.sourceRow(gridRow); }

QVariant GridModel::anyRowData(int gridRow, int column, int role) const
{
    const int field = sourceColumn(column);
    QModelRoleData one(role);
    // Does not go through mapToSource, which takes rows of the range alone; a grid row needs no
    // range start added.
    cellData(field < 0 ? QModelIndex() : source_->index(anySourceRow(gridRow), field), QModelRoleDataSpan(one));
    return one.data();
}

// Paint asks for its roles at once: the value is read once, for its text and
// its alignment both.
void GridModel::cellData(const QModelIndex &cell, QModelRoleDataSpan roleDataSpan) const
{
    // Read at the first role that needs it and kept for the others of this call.
    QVariant value;
    bool valueRead = false;
    const auto storedValue = [&]() -> const QVariant & {
        if (!valueRead)
            value = cell.data(data::DataSource::ValueRole);
        valueRead = true;
        return value;
    };
    for (QModelRoleData &roleData : roleDataSpan) {
        // Each role is cleared, not skipped, because the caller's span may still hold the data of
        // another cell.
        if (!cell.isValid()) {
            roleData.clearData();
            continue;
        }
        switch (roleData.role()) {
        case Qt::DisplayRole: {
            // Text under TypedRole goes before the stored value, which is then not read for
            // display.
            const QVariant typed = cell.data(data::DataSource::TypedRole);
            roleData.setData(typed.isValid() ? typed.toString() : cellLook::shownText(storedValue()));
            break;
        }
        case Qt::TextAlignmentRole:
            roleData.setData(int(cellLook::alignment(storedValue())));
            break;
        case data::DataSource::ValueRole:
            roleData.setData(storedValue());
            break;
        case Qt::EditRole:
        case data::DataSource::IsNullRole:
        case data::DataSource::TypedRole:
            roleData.setData(cell.data(roleData.role()));
            break;
        default:
            roleData.clearData(); // the style's own fonts and colours
        }
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const int field = sourceColumn(section);
    if (field >= 0)
        return source_->headerData(field, orientation, role);
    // A column without a field has a title and nothing else, so other roles stay empty.
    return role == Qt::DisplayRole ? QVariant(columns_.unboundTitle(section)) : QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QModelIndex cell = mapToSource(index);
    if (cell.isValid() && source_->flags(cell).testFlag(Qt::ItemIsEditable))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && source_->canFetchMore();
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    // Rows read by this come back through rowsComing and rowsCame, and need not enlarge the range.
    if (!parent.isValid())
        source_->fetchMore();
}
