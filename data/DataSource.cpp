/*
 * Presents the query's open result as a flat table model. Rows go from the result's cursor into
 * its store first, and the views learn of them afterwards through announceRows, with shownRows_
 * marking how far they have been told. Reads come either from the view, through fetchMore, or from
 * a timer that works in short slices between events. Changes made by the row editor arrive as
 * signals and are passed on as model signals. A change of result is bracketed by
 * resultAboutToChange and resultChanged, which must come in that order because they begin and end
 * one model reset.
 */
#include "data/DataSource.h"

#include "data/Query.h"
#include "data/RowEditor.h"
#include "data/DatabaseError.h"

#include <QLocale>

namespace data {

namespace {
constexpr std::size_t kBatchRows = 2048;
constexpr qint64 kSliceMs = 15;
constexpr qint64 kAnnounceMs = 100;

// Real numbers are rounded to 15 significant digits, so a stored 0.30000000000000004 shows as 0.3.
// NULL gives an empty text, the same as an empty string; IsNullRole tells the two apart.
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
    // With interval 0 the timer fires whenever the event loop has no other events waiting, so
    // slices give way to user input.
    sliceTimer_.setInterval(0);
    announced_.start();
    connect(&sliceTimer_, &QTimer::timeout, this, &DataSource::readSlice);
    connect(query_, &Query::resultAboutToChange, this, &DataSource::resultAboutToChange);
    connect(query_, &Query::resultChanged, this, &DataSource::resultChanged);
}

RowEditor *DataSource::editor() const
{
    Result *result = query_->result();
    return result ? &result->editor() : nullptr;
}

void DataSource::resultAboutToChange()
{
    // A slice running during the reset would announce inserted rows in the middle of it.
    sliceTimer_.stop();
    beginResetModel();
}

void DataSource::resultChanged()
{
    Result *result = query_->result();
    // Rows already in the store count as shown from the start: the reset makes the views ask for
    // everything again, so they need no insert signal.
    shownRows_ = result ? int(result->rows().rowCount()) : 0;
    announced_.start();
    if (result)
        followEditor(result->editor());
    endResetModel();
    // Starts only after the reset has ended, since reading on announces rows and may emit
    // fullyRead at once.
    if (result && result->blocksWriters())
        readToEnd();
}

// The editor changes rows only after the views have caught up with the
// store (rowsRead), so its row numbers are the model's.
void DataSource::followEditor(RowEditor &editor)
{
    // Rows the editor caused to be read are announced before it changes any, which keeps the row
    // numbers below valid.
    connect(&editor, &RowEditor::rowsRead, this, &DataSource::announceRows);
    connect(&editor, &RowEditor::readFailed, this, &DataSource::readFailed);
    connect(&editor, &RowEditor::rowAboutToBeInserted, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(&editor, &RowEditor::rowInserted, this, [this] {
        // The count moves together with the store. Left behind, the next announceRows would take
        // the extra row for a newly read one and announce it a second time.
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
        emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole, Qt::EditRole});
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

// The row is checked against shownRows_, not the store's count, so a view never gets data for a
// row it has not been told about. Text typed but not yet stored takes precedence over the stored
// cell.
QVariant DataSource::data(const QModelIndex &index, int role) const
{
    const Result *result = query_->result();
    if (!result || !index.isValid() || index.row() >= shownRows_ || index.column() >= result->fieldCount())
        return {};
    const CellView cell = result->rows().cell(std::size_t(index.row()), std::size_t(index.column()));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (const QString *typed = result->editor().typedText(index.row(), index.column()))
            return *typed;
        // The editor starts from the exact value, not its rounded display.
        if (role == Qt::EditRole && cell.type == ValueType::Real)
            return QString::number(cell.real, 'g', QLocale::FloatingPointShortest);
        return displayText(cell);
    case IsNullRole:
        // A typed NULL counts only while its text is empty; once there is text, the cell is no
        // longer NULL.
        if (const QString *typed = result->editor().typedText(index.row(), index.column()))
            return result->editor().isTypedNull(index.row(), index.column()) && typed->isEmpty();
        return cell.type == ValueType::Null;
    case Qt::TextAlignmentRole:
        // Alignment follows the type of the stored value, cell by cell, so one column may hold
        // both left and right aligned cells.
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

// Runs one read and settles what follows from it. The function pointer takes only lambdas without
// captures, so the result is passed in as an argument. A DatabaseError is caught here because the
// call often comes from the event loop or a view, which cannot handle it.
void DataSource::readRows(void (*read)(Result &), Announce when)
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
    // Under Periodically, rows may wait in the store until 100 ms have passed since the last
    // announcement. The end of the result forces one, so the last rows are not left unannounced.
    if (when == Announce::Now || !result->canFetchMore() || announced_.hasExpired(kAnnounceMs))
        announceRows();
    // Emitted after the announcement, so listeners find the model already holding the rows
    // announced above.
    if (!failure.isEmpty())
        emit readFailed(failure);
}

// Views learn of rows read ahead into the store.
void DataSource::announceRows()
{
    announced_.start();
    const Result *result = query_->result();
    const int total = result ? int(result->rows().rowCount()) : 0;
    // With 2048 rows shown and 4096 in the store, rows 2048 to 4095 are inserted; the last index
    // is inclusive. Nothing is emitted when no rows were added.
    if (total > shownRows_) {
        beginInsertRows({}, shownRows_, total - 1);
        shownRows_ = total;
        endInsertRows();
    }
}

// fullyRead may be emitted before this returns, so a caller must connect to it beforehand.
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
            // The clock is checked after every 512 rows, so a slice overruns 15 ms by at most one
            // such fetch.
            QElapsedTimer clock;
            clock.start();
            while (result.canFetchMore() && clock.elapsed() < kSliceMs)
                result.fetch(kBatchRows / 4);
        },
        Announce::Periodically);
    // Also true once no result is open, so the timer cannot keep firing for a closed query.
    if (isFullyRead()) {
        sliceTimer_.stop();
        emit fullyRead();
    }
}

Qt::ItemFlags DataSource::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const Result *result = query_->result();
    // Both must hold: the column accepts changes, and the row is not marked as gone.
    if (index.isValid() && result && result->editor().canEdit(index.column()) && !result->editor().isGone(index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

// Returns the editor's verdict. No dataChanged is emitted here; it comes from the editor's
// cellChanged or rowChanged signals.
bool DataSource::setData(const QModelIndex &index, const QVariant &value, int role)
{
    RowEditor *e = editor();
    if (role != Qt::EditRole || !e || !index.isValid() || index.row() >= shownRows_)
        return false;
    return e->setText(index.row(), index.column(), value.toString());
}

} // namespace data
