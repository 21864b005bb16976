#pragma once
#include "data/engines/Backend.h"
#include "data/editing/RowEditor.h"
#include "data/editing/Writability.h"
#include "data/store/MemoryBudget.h"

#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace data {

class Connection;

// The rows and fields of an open query. Rows are read from the cursor as they
// are asked for and kept in the store; the store is the one copy the grid
// shows. Its rows are edited through its editor, which lives as long as it.
//
// Rows are read on the connection's worker into batches of their own, and
// only the window's thread puts them into the store, so that the store can be
// shown while the rest is read. Past the memory budget the worker writes the
// batches' blocks to the result's spill file; the store reads them back.
class Result {
public:
    // Which columns take changes follows from the cursor's columns and keys;
    // firstRows were read with the statement.
    Result(std::unique_ptr<Cursor> cursor, QStringList fieldNames, Connection &connection, RowStore &&firstRows);
    // An unfinished read is ended as work on the connection: the engine may
    // have to take in what the server still sends.
    ~Result();
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;

    const std::vector<ColumnInfo> &columns() const { return columns_; }
    const QStringList &fieldNames() const { return fieldNames_; }
    int fieldCount() const { return int(fieldNames_.size()); }

    RowStore &rows() { return rows_; }
    const RowStore &rows() const { return rows_; }

    bool canFetchMore() const { return more_; }
    bool blocksWriters() const { return blocksWriters_; }
    // Reads up to maxRows more rows (all of them with kAllRows) as work on the
    // connection. Each batch that reaches the store calls arrived, on the
    // caller's thread. Throws DatabaseError, after which the result reads
    // nothing more (a full disk among it), or CancelledError, after which it
    // goes on from there; the rows read before either stay.
    static constexpr std::size_t kAllRows = std::size_t(-1);
    // With lastRowsFirst, reading all of them, the last rows come first where
    // the engine tells them at once (Cursor::readLastRows), after the rows
    // not read yet, which the rest then fills.
    void read(std::size_t maxRows, const std::function<void()> &arrived = {}, bool lastRowsFirst = false);
    // A read that stopped with rows not read yet: those go, and the last rows
    // read ahead with them, so that the rows stand in order; they come again.
    void dropUnread() { rows_.dropUnread(); }

    // Which columns take changes, from the columns' origins and keys.
    const Writability &writability() const { return writability_; }
    RowEditor &editor() { return editor_; }
    const RowEditor &editor() const { return editor_; }

private:
    void handOver(std::unique_ptr<RowStore> batch);
    void handOverLast(std::unique_ptr<RowStore> last, std::size_t unread);
    void takeBatches();

    std::unique_ptr<Cursor> cursor_; // the worker's while a read runs
    std::vector<ColumnInfo> columns_;
    QStringList fieldNames_;
    Connection &connection_;
    RowStore rows_; // the window thread's alone
    std::shared_ptr<MemoryBudget> budget_ = std::make_shared<MemoryBudget>(MemoryBudget::defaultBytes());
    std::shared_ptr<SpillFile> spill_ = std::make_shared<SpillFile>(); // written by the worker alone
    std::atomic<bool> more_;
    bool blocksWriters_;
    std::mutex batchesMutex_;
    std::deque<std::unique_ptr<RowStore>> batches_;
    std::unique_ptr<RowStore> lastRows_; // read ahead, before the batches
    std::size_t unreadBefore_ = 0;
    std::function<void()> arrived_;
    Writability writability_;
    RowEditor editor_;
};

} // namespace data
