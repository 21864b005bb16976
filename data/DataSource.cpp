#include "data/DataSource.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/RowWriter.h"
#include "data/ValueConversion.h"

#include <functional>
#include <stdexcept>

namespace data {

namespace {
constexpr std::size_t kBatchRows = 2048;
constexpr qint64 kSliceMs = 15;
constexpr qint64 kAnnounceMs = 100;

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
    announced_.start();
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
    edit_ = {};
    Result *result = query_->result();
    shownRows_ = result ? int(result->rows().rowCount()) : 0;
    announced_.start();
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
        if (index.row() == edit_.row) {
            const auto typed = edit_.typed.find(index.column());
            if (typed != edit_.typed.end())
                return typed->second;
        }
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

void DataSource::readRows(const std::function<void(Result &)> &read, Announce when)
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
    if (when == Announce::Now || !result->canFetchMore() || announced_.hasExpired(kAnnounceMs))
        announceRows();
    if (!failure.isEmpty())
        emit readFailed(failure);
}

// Views learn of rows read ahead into the store.
void DataSource::announceRows()
{
    announced_.start();
    const Result *result = query_->result();
    const int total = result ? int(result->rows().rowCount()) : 0;
    if (total > shownRows_) {
        beginInsertRows({}, shownRows_, total - 1);
        shownRows_ = total;
        endInsertRows();
    }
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
    // Rows reach the views a few times a second rather than after every
    // slice: each announcement costs a view work in proportion to all its rows.
    readRows(
        [](Result &result) {
            QElapsedTimer clock;
            clock.start();
            while (result.canFetchMore() && clock.elapsed() < kSliceMs)
                result.fetch(kBatchRows / 4);
        },
        Announce::Periodically);
    if (isFullyRead()) {
        sliceTimer_.stop();
        emit fullyRead();
    }
}

Qt::ItemFlags DataSource::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const Result *result = query_->result();
    if (index.isValid() && result && result->writability().editable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

Result &DataSource::openResult() const
{
    Result *result = query_->result();
    if (!result)
        throw DatabaseError("The query is not open");
    return *result;
}

DataSource::RowState DataSource::rowState(int row) const
{
    return row >= 0 && row == edit_.row ? edit_.state : RowState::Browse;
}

bool DataSource::canInsert() const
{
    const Result *result = query_->result();
    return result && result->writability().insertTable() >= 0;
}

bool DataSource::canDelete() const
{
    const Result *result = query_->result();
    return result && result->writability().deleteTable() >= 0;
}

bool DataSource::beginEdit(int row)
{
    Result *result = query_->result();
    if (!result || row < 0 || row >= shownRows_)
        return false;
    if (edit_.row == row)
        return true;
    if (edit_.row >= 0 || !result->writability().anyEditable())
        return false;
    edit_ = {row, RowState::Edit, result->rows().row(std::size_t(row)), {}};
    result->setEditing(true);
    emit rowStateChanged(row);
    return true;
}

bool DataSource::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const Result *result = query_->result();
    if (role != Qt::EditRole || !result || !index.isValid() || index.row() >= shownRows_ ||
        !result->writability().editable(index.column()))
        return false;
    if (!beginEdit(index.row()))
        return false;
    // Closing the cell editor over the text it showed is no change: a NULL
    // would otherwise become '' and a REAL be rounded to its display.
    const QString text = value.toString();
    const CellView cell = result->rows().cell(std::size_t(index.row()), std::size_t(index.column()));
    if (text == displayText(cell))
        edit_.typed.erase(index.column());
    else
        edit_.typed[index.column()] = text;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void DataSource::insertRecord(int at)
{
    Result &result = openResult();
    if (edit_.row >= 0)
        throw DatabaseError("A row is being edited: post or cancel it first");
    if (result.writability().insertTable() < 0)
        throw DatabaseError(result.writability().insertRefusal());
    if (at < 0 || at > shownRows_)
        throw std::out_of_range("DataSource::insertRecord");
    // Rows read later, or read but not shown yet, would otherwise come below the new last row.
    if (at == shownRows_) {
        readAll();
        announceRows();
        at = shownRows_;
    }
    const std::vector<Value> empty(std::size_t(result.fieldCount()));
    beginInsertRows({}, at, at);
    result.rows().insertRow(std::size_t(at), empty);
    ++shownRows_;
    endInsertRows();
    edit_ = {at, RowState::Insert, empty, {}};
    result.setEditing(true);
    emit rowStateChanged(at);
}

void DataSource::appendRecord() { insertRecord(shownRows_); }

void DataSource::finishEditing()
{
    edit_ = {};
    if (Result *result = query_->result())
        result->setEditing(false);
}

void DataSource::removeShownRow(int row)
{
    beginRemoveRows({}, row, row);
    openResult().rows().removeRow(std::size_t(row));
    --shownRows_;
    endRemoveRows();
}

// A write waits for the read: the unfinished statement must not see our own
// change (a changed key would meet the row again), nor hold the connection.
void DataSource::readAll()
{
    readRows([](Result &result) {
        while (result.canFetchMore())
            result.fetch(kBatchRows);
    });
}

void DataSource::post()
{
    if (edit_.row < 0)
        return;
    Result &result = openResult();
    const int row = edit_.row;
    if (edit_.typed.empty()) {
        const bool fresh = edit_.state == RowState::Insert;
        finishEditing();
        if (fresh)
            removeShownRow(row);
        emit rowStateChanged(row);
        return;
    }
    Backend &backend = query_->connection()->backend();
    const auto &columns = result.columns();
    std::map<int, Value> values;
    for (const auto &[column, text] : edit_.typed)
        values[column] = valueFromText(text.toStdString(), backend.affinity(columns[std::size_t(column)]),
                                       query_->fieldName(column).toStdString());
    readAll();
    query_->connection()->ensureOpen(); // as a query does, after a lost connection
    RowWriter writer(backend, columns, result.writability());
    const std::vector<Value> stored =
        edit_.state == RowState::Insert ? writer.insert(values) : writer.update(edit_.original, values);
    result.rows().replaceRow(std::size_t(row), stored);
    finishEditing();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit rowStateChanged(row);
}

void DataSource::cancel()
{
    if (edit_.row < 0)
        return;
    const int row = edit_.row;
    const bool fresh = edit_.state == RowState::Insert;
    finishEditing();
    if (fresh)
        removeShownRow(row);
    else
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit rowStateChanged(row);
}

void DataSource::deleteRecord(int row)
{
    Result &result = openResult();
    if (row < 0 || row >= shownRows_)
        throw std::out_of_range("DataSource::deleteRecord");
    if (edit_.row >= 0 && edit_.row != row)
        throw DatabaseError("A row is being edited: post or cancel it first");
    if (edit_.row == row && edit_.state == RowState::Insert) {
        cancel();
        return;
    }
    if (result.writability().deleteTable() < 0)
        throw DatabaseError(result.writability().deleteRefusal());
    const std::vector<Value> original = edit_.row == row ? edit_.original : result.rows().row(std::size_t(row));
    readAll();
    query_->connection()->ensureOpen();
    RowWriter(query_->connection()->backend(), result.columns(), result.writability()).remove(original);
    if (edit_.row == row)
        finishEditing();
    removeShownRow(row);
}

} // namespace data
