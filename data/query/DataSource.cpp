#include "data/query/DataSource.h"

#include "data/work/Connection.h"
#include "data/query/Query.h"
#include "data/editing/RowEditor.h"
#include "data/DatabaseError.h"
#include "data/export/ValueText.h"
#include "data/query/HugeResults.h"

#include <algorithm>
#include <utility>

namespace data {

namespace {

QVariant valueOf(const CellView &cell)
{
    switch (cell.type) {
    case ValueType::Null: return {};
    case ValueType::Integer: return qlonglong(cell.integer);
    case ValueType::Real: return cell.real;
    case ValueType::Text: return textFromUtf8(cell.bytes);
    case ValueType::Blob: return QByteArray(cell.bytes.data(), qsizetype(cell.bytes.size()));
    }
    return {};
}

QVariant bytesOf(const CellView &cell)
{
    if (cell.type != ValueType::Text && cell.type != ValueType::Blob)
        return {};
    return QByteArray(cell.bytes.data(), qsizetype(cell.bytes.size()));
}
} // namespace

DataSource::DataSource(Query *query, QObject *parent)
    : QAbstractTableModel(parent), query_(query)
{
    toEndTimer_.setSingleShot(true);
    announced_.start();
    connect(&toEndTimer_, &QTimer::timeout, this, [this] { readRestSoon(); });
    catchUpTimer_.setSingleShot(true);
    connect(&catchUpTimer_, &QTimer::timeout, this, &DataSource::catchUp);
    connect(query_, &Query::resultAboutToChange, this, &DataSource::resultAboutToChange);
    connect(query_, &Query::resultChanged, this, &DataSource::resultChanged);
    // What waited for the connection to be free goes on.
    connect(query_->connection(), &Connection::idle, this, [this] {
        if (endPending_)
            readRestSoon();
    });
}

RowEditor *DataSource::editor() const
{
    Result *result = query_->result();
    return result ? &result->editor() : nullptr;
}

void DataSource::resultAboutToChange()
{
    toEndTimer_.stop();
    catchUpTimer_.stop();
    endPending_ = false;
    lastRowsWanted_ = false;
    lastRowsComing_ = false;
    beginResetModel();
}

void DataSource::resultChanged()
{
    Result *result = query_->result();
    shownRows_ = result ? int(result->rows().rowCount()) : 0;
    announced_.start();
    if (result)
        followEditor(result->editor());
    endResetModel();
    // Soon, not now: the query's own open is still being told.
    if (result && result->blocksWriters())
        toEndTimer_.start(0);
}

// The editor changes rows only after the views have caught up with the
// store (rowsRead), so its row numbers are the model's.
void DataSource::followEditor(RowEditor &editor)
{
    connect(&editor, &RowEditor::rowsRead, this, [this] { announceRows(); });
    connect(&editor, &RowEditor::readFailed, this, &DataSource::readFailed);
    connect(&editor, &RowEditor::rowAboutToBeInserted, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(&editor, &RowEditor::rowInserted, this, [this] {
        ++shownRows_;
        endInsertRows();
    });
    connect(&editor, &RowEditor::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(&editor, &RowEditor::rowRemoved, this, [this] {
        --shownRows_;
        endRemoveRows();
    });
    connect(&editor, &RowEditor::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    connect(&editor, &RowEditor::cellChanged, this, [this](int row, int column) {
        emit dataChanged(index(row, column), index(row, column), {Qt::EditRole, TypedRole, IsNullRole, ValueRole, BytesRole});
    });
    connect(&editor, &RowEditor::rowStateChanged, this, &DataSource::rowStateChanged);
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
    const int row = index.row(), column = index.column();
    if (result->rows().isUnread(std::size_t(row)))
        return {};
    // Reading a cell may read its block back from the spill file: only for the roles that need it.
    const Value *given = result->editor().givenValue(row, column);
    const auto cell = [&] { return given ? viewOf(*given) : result->rows().cell(std::size_t(row), std::size_t(column)); };
    const QString *typed = result->editor().typedText(row, column);
    switch (role) {
    case Qt::EditRole:
        // The editor, copies and exports take the exact value.
        return typed ? *typed : exactText(cell());
    case TypedRole:
        return typed ? QVariant(*typed) : QVariant();
    case ValueRole:
        return valueOf(cell());
    case BytesRole:
        return bytesOf(cell());
    case IsNullRole:
        if (typed)
            return result->editor().isTypedNull(row, column) && typed->isEmpty();
        return cell().type == ValueType::Null;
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

// Not while other work runs on the connection: a view asking then would
// get nothing, and asking costs it a look at its last row's place (with
// millions of rows, a pass over all of them after rows arrive).
bool DataSource::canFetchMore(const QModelIndex &parent) const
{
    const Result *result = query_->result();
    return !parent.isValid() && result && result->canFetchMore() && !query_->connection()->busy() && !changingRows_;
}

void DataSource::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        readRows(huge::kFetchRows, Announce::Now);
}

// While other work runs on the connection (a view asking from inside its
// wait), nothing is read: the view asks again as it scrolls.
void DataSource::readRows(std::size_t maxRows, Announce when, const std::function<void()> &arrived, bool lastRowsFirst)
{
    Result *result = query_->result();
    if (!result || !result->canFetchMore() || query_->connection()->busy() || changingRows_)
        return;
    QString failure;
    std::size_t filledUpTo = 0;
    try {
        result->read(maxRows, [this, when, &arrived, &filledUpTo] {
            followUnread(filledUpTo);
            // Rows reach the views a few times a second rather than after
            // every batch: each announcement costs a view work in proportion
            // to all its rows. Then in a turn of the event loop of their own,
            // not the one that took them into the store, and in pieces
            // (catchUp).
            if (when == Announce::Now)
                announceRows();
            else if (announced_.hasExpired(huge::kAnnounceMs))
                catchUpTimer_.start(0);
            if (arrived)
                arrived();
        }, lastRowsFirst);
    } catch (const CancelledError &) {
        // The user stopped it: the rows read so far stay, the rest can follow later.
    } catch (const DatabaseError &e) {
        failure = QString::fromUtf8(e.what());
    }
    dropUnread();
    if (when == Announce::Now)
        announceRows();
    else if (behind())
        catchUpTimer_.start(0);
    if (!failure.isEmpty())
        emit readFailed(failure);
}

// The last rows read ahead reach the views with all rows before them, in
// pieces as any rows do (catchUp), and lastRowsRead then; the rows read
// after them fill those not read yet, which the views repaint.
void DataSource::followUnread(std::size_t &filledUpTo)
{
    const RowStore &rows = query_->result()->rows();
    if (rows.unreadRows() && !filledUpTo) {
        filledUpTo = rows.unreadFrom();
        lastRowsComing_ = true;
        catchUpTimer_.start(0);
        return;
    }
    if (!filledUpTo)
        return;
    const std::size_t from = filledUpTo;
    filledUpTo = rows.unreadRows() ? rows.unreadFrom() : rows.rowCount();
    // Rows the views learn of later come filled.
    const std::size_t to = std::min(filledUpTo, std::size_t(shownRows_));
    if (to > from)
        emit dataChanged(index(int(from), 0), index(int(to) - 1, columnCount() - 1));
    if (!rows.unreadRows())
        filledUpTo = 0;
}

// A read that stopped before the rows not read yet were: the last rows read
// ahead go with them, so that the rows the views hold are in order.
void DataSource::dropUnread()
{
    Result *result = query_->result();
    if (!result || !result->rows().unreadRows())
        return;
    lastRowsComing_ = false;
    const int from = int(result->rows().unreadFrom());
    if (from >= shownRows_) {
        result->dropUnread();
        return;
    }
    changingRows_ = true;
    beginRemoveRows({}, from, shownRows_ - 1);
    result->dropUnread();
    shownRows_ = from;
    endRemoveRows();
    changingRows_ = false;
    emit lastRowsDropped();
}

bool DataSource::behind() const
{
    const Result *result = query_->result();
    return result && int(result->rows().rowCount()) > shownRows_;
}

// Views learn of rows read ahead into the store.
void DataSource::announceRows(int most)
{
    announced_.start();
    const Result *result = query_->result();
    const int total = result ? int(result->rows().rowCount()) : 0;
    const int shown = total - shownRows_ > most ? shownRows_ + most : total;
    if (shown > shownRows_) {
        changingRows_ = true;
        beginInsertRows({}, shownRows_, shown - 1);
        shownRows_ = shown;
        endInsertRows();
        changingRows_ = false;
    }
}

// Waits for work in progress (the connection's idle), then reads the rest
// as work of its own.
void DataSource::readRestSoon(bool lastRowsFirst)
{
    if (isFullyRead() && !behind()) {
        emit fullyRead();
        return;
    }
    endPending_ = true;
    lastRowsWanted_ = lastRowsWanted_ || lastRowsFirst;
    if (isFullyRead()) {
        catchUpTimer_.start(0);
        return;
    }
    if (query_->connection()->busy())
        return; // idle brings it back
    toEndTimer_.stop();
    const bool lastFirst = std::exchange(lastRowsWanted_, false);
    readRows(Result::kAllRows, Announce::Periodically, {}, lastFirst);
    catchUpTimer_.start(0);
}

// A view takes new rows one by one: a bounded number each turn of the event
// loop. After one more turn (going to the last row is a pause of its own),
// the news that all is read, when asked for.
void DataSource::catchUp()
{
    if (behind()) {
        QElapsedTimer turn;
        turn.start();
        do
            announceRows(huge::kMostRowsAnnounced);
        while (lastRowsComing_ && behind() && !turn.hasExpired(huge::kLastRowsTurnMs));
        // Started anew after the piece, not repeating: a repeating timer
        // falls due again before timers waiting meanwhile, which then wait on.
        catchUpTimer_.start(0);
        return;
    }
    if (std::exchange(lastRowsComing_, false))
        emit lastRowsRead();
    if (!endPending_ || query_->connection()->busy())
        return;
    endPending_ = false;
    if (isFullyRead())
        emit fullyRead();
}

bool DataSource::readRest(const std::function<void()> &arrived)
{
    readRows(Result::kAllRows, Announce::Periodically, arrived);
    announceRows(); // every row, now: the caller goes on with them
    return isFullyRead();
}

bool DataSource::isFullyRead() const
{
    const Result *result = query_->result();
    return !result || !result->canFetchMore();
}

Qt::ItemFlags DataSource::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const Result *result = query_->result();
    if (index.isValid() && result && index.row() < shownRows_ && !result->rows().isUnread(std::size_t(index.row())) &&
        result->editor().takesTyping(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSource::setData(const QModelIndex &index, const QVariant &value, int role)
{
    RowEditor *e = editor();
    if (role != Qt::EditRole || !e || !index.isValid() || index.row() >= shownRows_)
        return false;
    return e->setText(index.row(), index.column(), value.toString());
}

} // namespace data
