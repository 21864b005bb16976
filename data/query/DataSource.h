#pragma once
#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <limits>

namespace data {

class Query;
class Result;
class RowEditor;

// Links a query to the grid: the open result as a table model, rows read in
// batches as the view asks (canFetchMore / fetchMore). When an unfinished
// read keeps other writers off the database, the rest is read right after
// opening.
//
// Edits go to the result's editor, which holds the edit state; this model
// shows its typed texts and follows the rows it adds, removes and rewrites.
// The model's rows are the result's rows.
class DataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    // The model gives values; how they look is the grid's (ui/CellLook.h).
    // True for a cell that holds NULL, as stored or as set by the user.
    static constexpr int IsNullRole = Qt::UserRole + 1;
    // The stored value: none for NULL, else a qlonglong, a double, a QString
    // or a QByteArray (a blob). What was typed over it does not change it; a
    // value given whole to the row being edited (RowEditor::setValue) takes
    // its place.
    static constexpr int ValueRole = Qt::UserRole + 2;
    // The text typed into the cell while its row is being edited; none for
    // a cell left as it was.
    static constexpr int TypedRole = Qt::UserRole + 3;
    // A text's or a blob's bytes as they are, UTF-8 or not, as a QByteArray;
    // none for other values. For files, which take the value exactly.
    static constexpr int BytesRole = Qt::UserRole + 4;
    // Qt::EditRole gives the typed text, else the value as a text that
    // reads back as itself (data::exactText).

    explicit DataSource(Query *query, QObject *parent = nullptr);

    Query *query() const { return query_; }
    // The open result's editor; null while the query is closed.
    RowEditor *editor() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The typed text goes to the editor (RowEditor::setText).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Reads the rest as work on the connection (after any work in progress);
    // fullyRead() when done. A cancelled read keeps the rows read so far.
    // With lastRowsFirst the result's last rows come first where the engine
    // can tell them at once (lastRowsRead), the views then holding every row,
    // those not read yet as empty cells that fill as the rest comes; a read
    // that stops leaves only the rows read in order (lastRowsDropped).
    void readRestSoon(bool lastRowsFirst = false);
    bool isFullyRead() const;
    // Reads the rest now, as one piece of work; false when it stopped before
    // the end (cancelled, failed, or other work in progress). Each batch that
    // reaches the result meanwhile calls arrived, its rows in the result's
    // store before the views learn of them.
    bool readRest(const std::function<void()> &arrived = {});

signals:
    void fullyRead();
    // The last rows were read ahead of the rest, and the views hold them.
    void lastRowsRead();
    // A read that stopped took them out again, with the rows not read yet.
    void lastRowsDropped();
    // A read after opening failed; the result ends where it stopped.
    void readFailed(const QString &message);
    // The row at that place started or ended editing, for the record indicator.
    void rowStateChanged(int row);

private:
    void resultAboutToChange();
    void resultChanged();
    void followEditor(RowEditor &editor);
    enum class Announce { Now, Periodically };
    void readRows(std::size_t maxRows, Announce when, const std::function<void()> &arrived = {},
                  bool lastRowsFirst = false);
    void followUnread(std::size_t &filledUpTo);
    void dropUnread();
    void announceRows(int most = std::numeric_limits<int>::max());
    void catchUp();
    bool behind() const; // the store has rows the views have not learnt of

    Query *query_;
    int shownRows_ = 0; // rows announced to views; the store runs ahead only while reading in slices
    QTimer toEndTimer_; // reads to the end in a turn of its own after opening
    QTimer catchUpTimer_; // then shows the rows left over, piece by piece
    QElapsedTimer announced_; // since views last learnt of new rows
    bool endPending_ = false; // readRestSoon tells fullyRead once the views have every row
    bool lastRowsWanted_ = false; // the pending readRestSoon reads the last rows first
    bool lastRowsComing_ = false; // read ahead: lastRowsRead once the views hold every row
    bool changingRows_ = false;   // rows coming or going: a view told of it reads none meanwhile
};

} // namespace data
