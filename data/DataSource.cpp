#include "data/DataSource.h"

#include "data/DatabaseError.h"
#include "data/Query.h"

#include <functional>

namespace data {

namespace {
constexpr std::size_t kBatchRows = 2048;
constexpr qint64 kSliceMs = 15;

QString displayText(const CellView &cell)
{
    switch (cell.type) {
    case ValueType::Null: return {};
    case ValueType::Integer: return QString::number(cell.integer);
    case ValueType::Real: return QString::number(cell.real, 'g', 15);
    case ValueType::Text: return QString::fromUtf8(cell.bytes.data(), qsizetype(cell.bytes.size()));
    case ValueType::Blob: return QStringLiteral("(BLOB)");
    }
    return {};
}
} // namespace

DataSource::DataSource(Query *query, QObject *parent)
    : QAbstractTableModel(parent), query_(query)
{
    sliceTimer_.setInterval(0);
    connect(&sliceTimer_, &QTimer::timeout, this, &DataSource::readSlice);
    connect(query_, &Query::resultAboutToChange, this, &DataSource::resultAboutToChange);
    connect(query_, &Query::resultChanged, this, &DataSource::resultChanged);
}

void DataSource::resultAboutToChange()
{
    sliceTimer_.stop();
    beginResetModel();
}

void DataSource::resultChanged()
{
    Result *result = query_->result();
    shownRows_ = result ? int(result->rows().rowCount()) : 0;
    endResetModel();
    if (result && result->blocksWriters())
        readToEnd();
}

int DataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shownRows_;
}

int DataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : query_->fieldCount();
}

QVariant DataSource::data(const QModelIndex &index, int role) const
{
    const Result *result = query_->result();
    if (!result || !index.isValid() || index.row() >= shownRows_ || index.column() >= result->fieldCount())
        return {};
    const CellView cell = result->rows().cell(std::size_t(index.row()), std::size_t(index.column()));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayText(cell);
    case Qt::TextAlignmentRole:
        if (cell.type == ValueType::Integer || cell.type == ValueType::Real)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section < 0 || section >= query_->fieldCount())
        return {};
    return query_->fieldName(section);
}

bool DataSource::canFetchMore(const QModelIndex &parent) const
{
    const Result *result = query_->result();
    return !parent.isValid() && result && result->canFetchMore();
}

void DataSource::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        readRows([](Result &result) { result.fetch(kBatchRows); });
}

void DataSource::readRows(const std::function<void(Result &)> &read)
{
    Result *result = query_->result();
    if (!result || !result->canFetchMore())
        return;
    QString failure;
    try {
        read(*result);
    } catch (const DatabaseError &e) {
        failure = QString::fromUtf8(e.what());
    }
    const int total = int(result->rows().rowCount());
    if (total > shownRows_) {
        beginInsertRows({}, shownRows_, total - 1);
        shownRows_ = total;
        endInsertRows();
    }
    if (!failure.isEmpty())
        emit readFailed(failure);
}

void DataSource::readToEnd()
{
    if (isFullyRead()) {
        emit fullyRead();
        return;
    }
    sliceTimer_.start();
}

bool DataSource::isFullyRead() const
{
    const Result *result = query_->result();
    return !result || !result->canFetchMore();
}

void DataSource::readSlice()
{
    // Rows are announced once per slice, not per batch, which keeps views cheap.
    readRows([](Result &result) {
        QElapsedTimer clock;
        clock.start();
        while (result.canFetchMore() && clock.elapsed() < kSliceMs)
            result.fetch(kBatchRows / 4);
    });
    if (isFullyRead()) {
        sliceTimer_.stop();
        emit fullyRead();
    }
}

} // namespace data
