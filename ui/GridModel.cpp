#include "ui/GridModel.h"

#include "data/DataSource.h"
#include "data/Query.h"
#include "data/Result.h"
#include "ui/RowOrder.h"

#include <QCollator>
#include <QLocale>

GridModel::GridModel(data::DataSource *source, QObject *parent)
    : QAbstractTableModel(parent), source_(source)
{
    connectSource();
    bind();
}

// Rows pass through as they are, or through the sort's order; columns
// through the layout.
void GridModel::connectSource()
{
    connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, &GridModel::beginResetModel);
    connect(source_, &QAbstractItemModel::modelReset, this, [this] {
        clearSort();
        bind();
        endResetModel();
        emit layoutApplied();
        emit sortChanged();
    });
    connect(source_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first, int last) {
        pendingInsertAt_ = isSorted() ? viewRow(first) : first;
        beginInsertRows({}, pendingInsertAt_, pendingInsertAt_ + last - first);
    });
    connect(source_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsInserted(first, last); });
    connect(source_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        // The editor removes one row at a time; anything else ends the sort.
        removingReset_ = isSorted() && last > first;
        if (removingReset_)
            beginResetModel();
        else
            beginRemoveRows({}, viewRow(first), viewRow(first));
    });
    connect(source_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsRemoved(first, last); });
    connect(source_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
        if (columnCount() == 0)
            return;
        if (!isSorted())
            emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), columnCount() - 1));
        else if (topLeft.row() == bottomRight.row())
            emit dataChanged(index(viewRow(topLeft.row()), 0), index(viewRow(topLeft.row()), columnCount() - 1));
        else if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    connect(source_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int, int) {
        if (o == Qt::Horizontal && columnCount() > 0)
            emit headerDataChanged(o, 0, columnCount() - 1);
    });
}

void GridModel::setLayout(const ColumnLayout &layout)
{
    beginResetModel();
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

int GridModel::sourceRow(int viewRow) const
{
    return isSorted() && viewRow >= 0 && viewRow < int(toSource_.size()) ? toSource_[std::size_t(viewRow)] : viewRow;
}

int GridModel::viewRow(int sourceRow) const
{
    if (!isSorted() || sourceRow < 0)
        return sourceRow;
    return sourceRow < int(toView_.size()) ? toView_[std::size_t(sourceRow)] : int(toSource_.size());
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
    sortColumn_ = column;
    sortOrder_ = order;
    reorder(std::move(toSource));
    emit sortChanged();
}

void GridModel::endSort()
{
    if (!isSorted())
        return;
    std::vector<int> identity(static_cast<std::size_t>(rowCount()));
    for (std::size_t i = 0; i < identity.size(); ++i)
        identity[i] = int(i);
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
    for (const QModelIndex &index : before)
        records.push_back(sourceRow(index.row()));
    toSource_ = std::move(toSource);
    toView_.assign(toSource_.size(), 0);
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
    endInsertRows();
}

void GridModel::sourceRowsRemoved(int first, int last)
{
    if (removingReset_) {
        removingReset_ = false;
        clearSort();
        endResetModel();
        emit sortChanged();
        return;
    }
    if (isSorted()) {
        toSource_.erase(toSource_.begin() + toView_[std::size_t(first)]);
        for (int &row : toSource_)
            if (row > last)
                row -= last - first + 1;
        toView_.assign(toSource_.size(), 0);
        for (std::size_t v = 0; v < toSource_.size(); ++v)
            toView_[std::size_t(toSource_[v])] = int(v);
    }
    endRemoveRows();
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
    for (const GridColumn &column : layout_)
        binding_ << fieldNamed(column.fieldName);
}

int GridModel::sourceColumn(int column) const
{
    return column >= 0 && column < binding_.size() ? binding_.at(column) : -1;
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : source_->rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(binding_.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int column = sourceColumn(index.column());
    if (column < 0)
        return {};
    return source_->data(source_->index(sourceRow(index.row()), column), role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const int column = sourceColumn(section);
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
    return source_->setData(source_->index(sourceRow(index.row()), column), value, role);
}

bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && source_->canFetchMore();
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        source_->fetchMore();
}
