#pragma once
#include "data/engines/ColumnInfo.h"
#include "data/store/RowStore.h"
#include "data/engines/TableKeys.h"
#include "data/editing/ValueConversion.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class DatabaseWork;

// A statement that gave a row set, read on demand. Every call may throw
// DatabaseError with the engine's message.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const std::vector<ColumnInfo> &columns() const = 0;
    // The key of each base table that columns() come from: known, as the
    // columns' origins are, when the statement opens.
    virtual const TableKeys &originKeys() const = 0;
    // Appends up to maxRows further rows to store; returns how many it appended.
    virtual std::size_t fetch(RowStore &store, std::size_t maxRows) = 0;
    virtual bool atEnd() const = 0;
    // True while the unfinished read keeps other writers off the database,
    // so the rest should be read soon rather than as the grid scrolls.
    virtual bool blocksWriters() const = 0;
    // Where the engine tells them at once: the result's last rows, most of
    // them, read ahead into last from the same snapshot as the rest, and how
    // many rows lie between those fetched so far and them (unread), at least
    // fewestBetween. The cursor then ends before them. False, with nothing
    // read, where it cannot.
    virtual bool readLastRows(RowStore &last, std::size_t most, std::size_t fewestBetween, std::size_t &unread)
    {
        (void)last, (void)most, (void)fewestBetween, (void)unread;
        return false;
    }
    // Reads on to the result's end after all, the last rows read ahead given up.
    virtual void forgetLastRows() {}
};

// What a statement did that reaches a whole table, found by its effect in
// its own transaction: every row of a table that held more than one
// changed or deleted, or a table or a column that held data removed.
struct Sweep {
    enum class Kind { ChangedEveryRow, DeletedEveryRow, EmptiedTable, DroppedTable, DroppedColumns };
    Kind kind;
    std::string table;
    std::int64_t rows = -1; // how many the table held, where the engine counts them
};

struct Execution {
    std::unique_ptr<Cursor> cursor; // null when the statement gave no row set
    std::int64_t rowsAffected = 0;
    // Non-empty: the statement has run but waits in its guard (a transaction
    // or savepoint of ours) for endGuarded() to keep or undo it.
    std::vector<Sweep> sweeps;
};

// What a row write did: the rows it changed, and the rows of its RETURNING
// clause as the engine now holds them.
struct WriteOutcome {
    std::int64_t rowsAffected = 0;
    std::vector<std::vector<Value>> rows;
};

// A name as a standard SQL quoted identifier: "a""b" for a"b.
std::string quotedIdentifier(std::string_view name);

// One database engine behind the connection. Chosen once at start.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The text sent to the engine for an SQL text the user wrote.
    virtual std::string commandText(std::string_view sqlText) const = 0;
    // Runs one statement. Rejects texts with more than one statement and
    // statements with parameters, before anything runs. A statement that
    // changes data runs in a guard of ours (a transaction, or a savepoint
    // inside the user's): kept at once unless it swept a table, else left
    // waiting for endGuarded().
    virtual Execution execute(const std::string &commandText) = 0;
    // Keeps or undoes the statement waiting in its guard; undone, the
    // statement leaves nothing in the database or the user's transaction.
    virtual void endGuarded(bool keep);

    // Writing rows back. The statements are put together elsewhere from the
    // pieces below, the same for every engine. The defaults are standard SQL;
    // an engine whose cursors know no keys gives read-only results only, and
    // the rest is never reached.
    virtual std::string quoteIdentifier(std::string_view name) const;
    // The text of parameter number n, from 1.
    virtual std::string placeholder(int n) const;
    // Adds a parameter to the statement being built and gives its text.
    using Bind = std::function<std::string(const Value &)>;
    // A condition that holds only where the column stores exactly this value:
    // the same type and the same bytes, whatever the column's collation or
    // its type's own equality, so that a value someone else changed to an
    // "equal" one still counts as changed. A key column gets the engine's
    // own equality besides, so that the look-up can use the key's index.
    virtual std::string sameValue(const std::string &column, const ColumnInfo &info, const Value &value, bool key,
                                  const Bind &bind) const;
    // How a typed text becomes a value of the column.
    virtual Affinity affinity(const ColumnInfo &column) const;
    // A write's own transaction; inside one the user opened, a savepoint, so
    // that theirs is neither ended nor broken by ours.
    virtual void beginTransaction();
    virtual void commitTransaction();
    virtual void rollbackTransaction();
    // The statements of the write's own savepoint, and those that end a
    // write's transaction of either kind: the same on every engine.
    static constexpr char kWriteSavepoint[] = "SAVEPOINT orderquery_write";
    static const char *commitWriteSql(bool savepoint);
    static const char *rollbackWriteSql(bool savepoint);
    // A transaction the user opened (BEGIN from the editor) is in progress.
    virtual bool userTransactionOpen() const;
    // Commits or rolls back the user's transaction.
    virtual void endUserTransaction(bool commit);
    // Whether a write may go ahead now without the rest of an unfinished read
    // first: the read could not meet its change, nor does it hold the write back.
    virtual bool writesBesideUnfinishedRead() const { return false; }
    // Runs one statement of ours with the values bound in order.
    virtual WriteOutcome executeWrite(const std::string &statement, const std::vector<Value> &parameters);

    // Every statement runs read-only: one that would change data is refused
    // by the engine (ReadOnlyError), and no result takes changes. Set
    // before the connection opens.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool readOnly() const { return readOnly_; }

    // The work in progress, set by the connection on the window's thread
    // before the job starts and cleared after it ended: the engine notes its
    // rows, lock waits and statement there, and stops once it is cancelled.
    void setWork(DatabaseWork *work) { work_ = work; }
    DatabaseWork *work() const { return work_; }
    // From the window's thread while work runs: stops the running statement.
    virtual void interrupt() {}
    // Asks, on a thread of its own, whether the work waits for a lock another
    // connection holds, where the engine does not say so itself; holds what
    // it needs, since it may outlive the work and the backend. Null where
    // the engine tells by itself.
    virtual std::function<bool()> lockProbe() { return {}; }

private:
    DatabaseWork *work_ = nullptr;
    bool readOnly_ = false;
};

// The backend for a database name: a PostgreSQL connection URI or keyword
// string, else an SQLite file path.
std::unique_ptr<Backend> makeBackend(const std::string &database);

} // namespace data
