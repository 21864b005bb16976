#pragma once
#include "data/store/Value.h"

#include <QObject>
#include <QString>

#include <map>
#include <set>
#include <vector>

namespace data {

class Connection;
class Result;
struct CellView;

// The editing of one open result, and the one home of its edit state: which
// row is being edited, whether it is a changed row or a new one, the row as
// read and the texts typed into it. One row at a time. post() writes it
// (each write is one transaction of its own) and puts the row as stored in
// its place; nothing else of the result moves. A failed post leaves the row
// in editing as the user left it.
//
// After a write that found its row changed or gone, cancelling the row reads
// it again by its key: the row shows what the database now holds, or is
// marked as gone when another connection deleted it.
//
// Rows are the result's store rows. Every change of them is told through the
// signals, so that a model over the result can follow.
class RowEditor : public QObject {
    Q_OBJECT
public:
    enum class RowState { Browse, Edit, Insert };

    RowEditor(Result &result, Connection &connection);

    bool isEditing() const { return row_ >= 0; }
    int editingRow() const { return row_; }
    RowState rowState(int row) const;
    // The row being edited holds typed changes (a new row left untouched does not).
    bool isModified() const { return !typed_.empty() || !typedNull_.empty() || !given_.empty(); }
    // A query may close over its result only when no row is being edited.
    bool mayClose() const { return !isEditing(); }
    // The text typed into a cell of the row being edited, if any (empty for
    // a cell set to NULL).
    const QString *typedText(int row, int column) const;
    // The user set that cell of the row being edited to NULL.
    bool isTypedNull(int row, int column) const;
    // The value given whole to a cell of the row being edited (setValue), if any.
    const Value *givenValue(int row, int column) const;
    // A row that takes no more changes: another connection deleted it, as
    // reading it again found, or a write could not find it again by its key.
    bool isGone(int row) const { return lost_.count(row) > 0; }

    // What takes changes: the result knows it from its first rows.
    bool canEdit(int column) const;
    // Why a cell takes no changes, for the user; empty when it takes them.
    QString readOnlyReason(int row, int column) const;
    // Whether typing may change the cell: its column takes changes and the
    // cell editor can hold its value exactly (not a blob, not a text that is
    // not UTF-8). A NULL, a new row's cell and what was typed take typing.
    bool takesTyping(int row, int column) const;
    // Why typing cannot change the cell: the above, or its value.
    QString typingRefusal(int row, int column) const;
    // Whether the cell takes a value given whole, as the value box gives it:
    // its column takes changes and its row is there, whatever its value.
    bool takesValue(int row, int column) const;
    // Whether a file loaded into the cell goes in as bytes: it holds a blob,
    // or holds no text and its column keeps bytes. Else it goes as text.
    bool takesBytes(int row, int column) const;
    bool takesNull(int column) const;
    bool canInsert() const;
    bool canDelete() const;
    // Why rows cannot be added or deleted, for the user.
    QString insertRefusal() const;
    QString deleteRefusal() const;

    // Puts a row into editing without a change yet. False for a row that is
    // not there, while another row is being edited, or when nothing of the
    // result can be changed.
    bool beginEdit(int row);
    // The typed text goes into the row buffer; a first change starts editing
    // the row. False for a cell that takes no typing, or while another row is
    // being edited (that one is posted first). A text that makes the value stored
    // is no change; any other value is, also one that displays the same.
    bool setText(int row, int column, const QString &text);
    // The cell to NULL, as a change of the row like setText. False where the
    // column takes no changes or no NULL.
    bool setNull(int row, int column);
    // The cell to that value as it is, bytes staying bytes, as a change of
    // the row like setText (NULL as setNull). A value equal to the one stored
    // is no change. False where the cell takes no value given whole.
    bool setValue(int row, int column, const Value &value);
    // A new empty row in editing at that place (0 … rows). Throws
    // DatabaseError when the result takes no new rows or a row is being
    // edited. A row put at the end goes below the whole result: the rest is
    // read first.
    void insertRecord(int at);
    void appendRecord();
    // Writes the row being edited; does nothing when none is. A new row left
    // untouched is dropped instead. Throws DatabaseError (ConversionError for
    // a text its column cannot take); the row then stays in editing.
    void post();
    // Drops the changes of the row being edited, and a new row altogether.
    // After a conflict the row is read again (throws DatabaseError when that
    // fails; the changes are dropped all the same).
    void cancel();
    // Deletes a row from the database, after the caller's confirmation. The
    // row's own unposted changes go with it; a new row is only dropped.
    // Throws DatabaseError, and then nothing is deleted.
    void deleteRecord(int row);
    // Undoes the result's last write, back to its first one: an update
    // writes the old values back, an insert deletes the row, a delete
    // inserts it again. Each is a write like any other, found by the row as
    // it was written, so a change someone made since is never overwritten
    // (RowChangedError, nothing written). Throws DatabaseError while a row
    // is being edited.
    void undo();
    bool canUndo() const { return !written_.empty() && !isEditing(); }

signals:
    // Rows were read into the result's store ahead of the views.
    void rowsRead();
    void readFailed(const QString &message);
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void cellChanged(int row, int column);
    // The row at that place started or ended editing.
    void rowStateChanged(int row);

private:
    int rowCount() const;
    void readRest();
    void readRestBeforeWriting();
    void finishEditing();
    void removeRow(int row);
    bool makesStoredValue(const QString &text, int column, const CellView &stored) const;
    // The cell's value holds no more than a line of text can: typing over it loses nothing.
    bool valueTakesTyping(int row, int column) const;
    void rereadRow(int row, const std::vector<Value> &original);
    void shiftRows(int at, int by);

    Result &result_;
    Connection &connection_;
    int row_ = -1;
    bool newRow_ = false; // the row being edited is a new one
    std::vector<Value> original_;     // as read: the criteria of the write
    std::map<int, QString> typed_;    // by column, only where it differs
    std::set<int> typedNull_;         // columns set to NULL, where they were not
    std::map<int, Value> given_;      // values given whole, where they differ
    bool conflicted_ = false;         // a write of the row found it changed
    std::map<int, const char *> lost_; // rows gone from under their key, and why
    // The result's writes, the last at the back, for undo.
    struct Written {
        enum class Kind { Update, Insert, Delete } kind;
        int row;
        std::vector<Value> before; // as read (update, delete)
        std::vector<Value> after;  // as stored (update, insert)
        std::vector<int> columns;  // an update's changed columns
    };
    std::vector<Written> written_;
};

} // namespace data
