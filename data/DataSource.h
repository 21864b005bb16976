#pragma once
#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTimer>

#include "data/Value.h"

#include <functional>
#include <map>
#include <vector>

namespace data {

class Query;
struct CellView;
class Result;

// Links a query to the grid: the open result as a table model, rows read in
// batches as the view asks (canFetchMore / fetchMore). When an unfinished
// read keeps other writers off the database, the rest is read in short
// slices between events right after opening.
//
// Editing goes through a row buffer, one row at a time: the row as read and
// the texts typed into it. post() writes it (each write is one transaction
// of its own) and puts the row as stored in its place; nothing else of the
// result moves. A failed post leaves the row in editing as the user left it.
class DataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class RowState { Browse, Edit, Insert };

    explicit DataSource(Query *query, QObject *parent = nullptr);

    Query *query() const { return query_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The typed text goes into the row buffer; a first change starts editing
    // the row. False for a read-only column, or while another row is being
    // edited (that one is posted first).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    bool isEditing() const { return edit_.row >= 0; }
    int editingRow() const { return edit_.row; }
    // The row being edited holds typed changes (a new row left untouched does not).
    bool isModified() const { return !edit_.typed.empty(); }
    RowState rowState(int row) const;
    bool canInsert() const;
    bool canDelete() const;
    // Puts a row into editing without a change yet; false as for setData.
    bool beginEdit(int row);
    // A new empty row in editing at that place (0 … rowCount()). Throws
    // DatabaseError when the result takes no new rows or a row is being edited.
    // A row put at the end goes below the whole result: the rest is read first.
    void insertRecord(int at);
    void appendRecord();
    // Writes the row being edited; does nothing when none is. A new row left
    // untouched is dropped instead. Throws DatabaseError (ConversionError for
    // a text its column cannot take); the row then stays in editing.
    void post();
    // Drops the changes of the row being edited, and a new row altogether.
    void cancel();
    // Deletes a row from the database, after the caller's confirmation. The
    // row's own unposted changes go with it; a new row is only dropped.
    // Throws DatabaseError, and then nothing is deleted.
    void deleteRecord(int row);

    // Reads the rest in slices between events; fullyRead() when done.
    void readToEnd();
    bool isFullyRead() const;

signals:
    void fullyRead();
    // A read after opening failed; the result ends where it stopped.
    void readFailed(const QString &message);
    // The row at that place started or ended editing, for the record indicator.
    void rowStateChanged(int row);

private:
    void resultAboutToChange();
    void resultChanged();
    void readSlice();
    enum class Announce { Now, Periodically };
    void readRows(const std::function<void(Result &)> &read, Announce when = Announce::Now);
    void announceRows();
    Result &openResult() const;
    bool makesStoredValue(const QString &text, int column, const CellView &stored) const;
    void readAll();
    void finishEditing();
    void removeShownRow(int row);

    struct EditBuffer {
        int row = -1;
        RowState state = RowState::Browse;
        std::vector<Value> original; // as read: the criteria of the write
        std::map<int, QString> typed; // by column, only where it differs
    };

    Query *query_;
    int shownRows_ = 0; // rows announced to views; the store runs ahead only while reading in slices
    QTimer sliceTimer_;
    QElapsedTimer announced_; // since views last learnt of new rows
    EditBuffer edit_;
};

} // namespace data
