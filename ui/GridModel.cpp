#include "ui/GridModel.h"

#include "data/DataSource.h"

GridModel::GridModel(data::DataSource *source, QObject *parent)
    : QAbstractTableModel(parent), source_(source)
{
    connectSource();
    bind();
}

// Rows pass through as they are; columns through the layout.
void GridModel::connectSource()
{
    connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, &GridModel::beginResetModel);
    connect(source_, &QAbstractItemModel::modelReset, this, [this] {
        bind();
        endResetModel();
        emit layoutApplied();
    });
    connect(source_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
    connect(source_, &QAbstractItemModel::rowsInserted, this, &GridModel::endInsertRows);
    connect(source_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { beginRemoveRows({}, first, last); });
    connect(source_, &QAbstractItemModel::rowsRemoved, this, &GridModel::endRemoveRows);
    connect(source_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
        if (columnCount() > 0)
            emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), columnCount() - 1));
    });
    connect(source_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int, int) {
        if (o == Qt::Horizontal && columnCount() > 0)
            emit headerDataChanged(o, 0, columnCount() - 1);
    });
}

void GridModel::setLayout(const ColumnLayout &layout)
{
    beginResetModel();
    layout_ = layout;
    bind();
    endResetModel();
    emit layoutApplied();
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
    return source_->data(source_->index(index.row(), column), role);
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
    if (column >= 0 && source_->flags(source_->index(index.row(), column)).testFlag(Qt::ItemIsEditable))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int column = index.isValid() ? sourceColumn(index.column()) : -1;
    if (column < 0)
        return false;
    return source_->setData(source_->index(index.row(), column), value, role);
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
