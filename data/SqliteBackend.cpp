/*
 * Runs one SQL statement at a time on a SQLite file and streams its rows. open makes the
 * connection and notes whether the journal is in WAL mode; execute prepares the text, refuses what
 * it can't run as one complete statement, then either runs a statement without columns to its end
 * or hands it to a SqliteCursor. The cursor stays one step ahead, standing on a row not yet
 * stored, so atEnd needs no further read. db_ is null while closed, and execute then throws.
 */
#include "data/SqliteBackend.h"

#include "data/DatabaseError.h"
#include "sql/ColonParameters.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace data {

namespace {

// The handle is null when SQLite could not allocate a connection. The text describes the latest
// failed call, so it is read before further calls on the connection replace it.
std::string errorOf(sqlite3 *db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// Finalizes the statement on every way out, a thrown DatabaseError included.
struct StatementDeleter {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Key columns of a base table; "INTEGER PRIMARY KEY" alone is the rowid and
// so assigned by the engine.
struct TableKey {
    std::set<std::string> columns;
    bool rowidAlias = false;
};

TableKey tableKey(sqlite3 *db, const std::string &schema, const std::string &table)
{
    TableKey key;
    const std::string sqlText = "SELECT name, type, pk FROM pragma_table_info(?1, ?2) WHERE pk > 0";
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sqlText.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw DatabaseError(errorOf(db));
    Statement stmt(raw);
    sqlite3_bind_text(raw, 1, table.c_str(), int(table.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(raw, 2, schema.c_str(), int(schema.size()), SQLITE_TRANSIENT);
    std::string onlyType;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        key.columns.insert(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0)));
        // Holds the type of the last key column read, which is meaningful only when there is just
        // one; the size check below sees to that.
        onlyType = upper(reinterpret_cast<const char *>(sqlite3_column_text(raw, 1)));
    }
    // A WITHOUT ROWID table has no rowid to alias.
    bool withoutRowid = false;
    const std::string listSql = "SELECT wr FROM pragma_table_list(?1, ?2)";
    if (sqlite3_prepare_v2(db, listSql.c_str(), -1, &raw, nullptr) == SQLITE_OK) {
        Statement list(raw);
        sqlite3_bind_text(raw, 1, table.c_str(), int(table.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(raw, 2, schema.c_str(), int(schema.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(raw) == SQLITE_ROW)
            withoutRowid = sqlite3_column_int(raw, 0) != 0;
    }
    // The type must be INTEGER itself, in any case: a key declared "integer" qualifies, one
    // declared "INT" or "BIGINT" does not, nor does a key of two INTEGER columns.
    key.rowidAlias = key.columns.size() == 1 && onlyType == "INTEGER" && !withoutRowid;
    return key;
}

std::vector<ColumnInfo> describeColumns(sqlite3 *db, sqlite3_stmt *stmt)
{
    std::map<std::pair<std::string, std::string>, TableKey> keys;
    std::vector<ColumnInfo> columns;
    const int n = sqlite3_column_count(stmt);
    columns.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        ColumnInfo c;
        const char *name = sqlite3_column_name(stmt, i);
        c.name = name ? name : "";
        const char *decl = sqlite3_column_decltype(stmt, i);
        c.declaredType = decl ? decl : "";
        const char *dbName = sqlite3_column_database_name(stmt, i);
        const char *table = sqlite3_column_table_name(stmt, i);
        const char *origin = sqlite3_column_origin_name(stmt, i);
        // An expression such as count(*) has no origin, so its origin and key fields keep their
        // defaults.
        if (dbName && table && origin) {
            c.originDatabase = dbName;
            c.originTable = table;
            c.originColumn = origin;
            int notNull = 0, primaryKey = 0, autoinc = 0;
            if (sqlite3_table_column_metadata(db, dbName, table, origin, nullptr, nullptr, &notNull,
                                              &primaryKey, &autoinc) == SQLITE_OK) {
                c.notNull = notNull != 0;
                c.primaryKey = primaryKey != 0;
                auto it = keys.find({c.originDatabase, c.originTable});
                if (it == keys.end())
                    it = keys.emplace(std::pair{c.originDatabase, c.originTable},
                                      tableKey(db, c.originDatabase, c.originTable)).first;
                // SQLite reports autoinc only for the AUTOINCREMENT keyword, but a rowid alias is
                // also filled in by the engine when no value is given.
                c.autoIncrement = autoinc != 0 || (c.primaryKey && it->second.rowidAlias);
            }
        }
        columns.push_back(std::move(c));
    }
    return columns;
}

class SqliteCursor : public Cursor {
public:
    // If the first step throws, stmt_ is already constructed, so the statement is still finalized.
    SqliteCursor(sqlite3 *db, Statement stmt, bool wal)
        : db_(db), stmt_(std::move(stmt)), wal_(wal)
    {
        columns_ = describeColumns(db_, stmt_.get());
        step(); // opening runs the statement: its first error fails the open
    }

    const std::vector<ColumnInfo> &columns() const override { return columns_; }
    bool atEnd() const override { return done_; }
    // Outside WAL mode, an unfinished read holds a shared lock that keeps a writer from
    // committing. Once the last row is read, step has released it.
    bool blocksWriters() const override { return !wal_ && !done_; }

    std::size_t fetch(RowStore &store, std::size_t maxRows) override
    {
        std::size_t n = 0;
        sqlite3_stmt *s = stmt_.get();
        const int columnCount = int(columns_.size());
        while (n < maxRows && !done_) {
            for (int i = 0; i < columnCount; ++i) {
                // The type is asked per cell, not per column, because SQLite lets one column hold
                // values of different types. It is asked before the value is read, as a conversion
                // could change the answer.
                switch (sqlite3_column_type(s, i)) {
                case SQLITE_INTEGER: store.addInteger(sqlite3_column_int64(s, i)); break;
                case SQLITE_FLOAT: store.addReal(sqlite3_column_double(s, i)); break;
                case SQLITE_TEXT: {
                    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
                    // The byte count is taken after sqlite3_column_text, so it is the length of
                    // the UTF-8 form, and text with a NUL inside is kept whole.
                    store.addText(std::string_view(p ? p : "", std::size_t(sqlite3_column_bytes(s, i))));
                    break;
                }
                case SQLITE_BLOB: {
                    // A blob of length zero comes back as a null pointer; it is stored as an empty
                    // blob, not as NULL.
                    const auto *p = static_cast<const char *>(sqlite3_column_blob(s, i));
                    store.addBlob(std::string_view(p ? p : "", std::size_t(sqlite3_column_bytes(s, i))));
                    break;
                }
                default: store.addNull(); break;
                }
            }
            store.finishRow();
            ++n;
            // Comes after finishRow because stepping invalidates the column pointers. If it
            // throws, the rows stored so far stay in the store.
            step();
        }
        return n;
    }

private:
    void step()
    {
        const int rc = sqlite3_step(stmt_.get());
        if (rc == SQLITE_ROW)
            return;
        // Set for an error as well as for the end. Stepping a reset statement would run it again
        // from the start, so fetch must see done_ and stop.
        done_ = true;
        // Resetting ends the read at once, so its lock is not held any longer.
        sqlite3_reset(stmt_.get());
        if (rc != SQLITE_DONE)
            throw DatabaseError(errorOf(db_));
    }

    sqlite3 *db_;
    Statement stmt_;
    bool wal_;
    bool done_ = false;
    std::vector<ColumnInfo> columns_;
};

bool onlyBlanks(const char *p, const char *end)
{
    return std::all_of(p, end, [](unsigned char c) { return std::isspace(c) != 0; });
}

} // namespace

SqliteBackend::SqliteBackend(std::string path)
    : path_(std::move(path))
{
}

SqliteBackend::~SqliteBackend() { close(); }

void SqliteBackend::open()
{
    // Opening again drops the present connection first; after a failure db_ stays null.
    close();
    sqlite3 *db = nullptr;
    // Read-write, never created: a missing file is an error, not a new empty database.
    // One thread uses the connection: no mutex around every column read.
    const int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually gives a handle even when opening fails. It carries the message and must still
    // be closed, in that order.
    if (rc != SQLITE_OK) {
        const std::string message = errorOf(db) + ": " + path_;
        sqlite3_close(db);
        throw DatabaseError(message);
    }
    sqlite3_extended_result_codes(db, 1);
    // A locked database is retried for up to three seconds before the call fails as busy.
    sqlite3_busy_timeout(db, 3000);
    // Reading the journal mode also proves the file is a database.
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &raw, nullptr) != SQLITE_OK) {
        const std::string message = errorOf(db) + ": " + path_;
        sqlite3_close(db);
        throw DatabaseError(message);
    }
    Statement stmt(raw);
    std::string mode;
    if (sqlite3_step(raw) == SQLITE_ROW)
        mode = reinterpret_cast<const char *>(sqlite3_column_text(raw, 0));
    else {
        const std::string message = errorOf(db) + ": " + path_;
        // sqlite3_close refuses to close a connection that still has a statement, so the statement
        // goes first.
        stmt.reset();
        sqlite3_close(db);
        throw DatabaseError(message);
    }
    stmt.reset();
    // SQLite by default enforces foreign keys only on connections that ask for it.
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    walMode_ = upper(mode) == "WAL";
    db_ = db;
}

void SqliteBackend::close()
{
    if (db_) {
        // With the v2 call, a connection whose cursor is still alive lingers until that statement
        // is finalized, so a cursor may outlive close.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

std::string SqliteBackend::commandText(std::string_view sqlText) const
{
    return sql::replaceColonParameters(sqlText).text;
}

Execution SqliteBackend::execute(const std::string &commandText)
{
    if (!db_)
        throw DatabaseError("The database is not connected");
    const char *begin = commandText.c_str();
    const char *end = begin + commandText.size();
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db_, begin, int(commandText.size()), &raw, &tail) != SQLITE_OK)
        throw DatabaseError(errorOf(db_));
    Statement stmt(raw);
    // Empty text or a lone comment prepares without error but gives a null statement.
    if (!stmt)
        throw DatabaseError("The command text holds no statement");
    // A second statement would run after the first, or be dropped: neither is
    // what the user asked for, so nothing runs.
    if (tail && tail < end && !onlyBlanks(tail, end)) {
        // Preparing the rest, without running it, tells a comment from a statement: "SELECT 1; --
        // done" gives null and passes, while "SELECT 1; SELECT 2" is refused.
        sqlite3_stmt *second = nullptr;
        const int rc = sqlite3_prepare_v2(db_, tail, int(end - tail), &second, nullptr);
        Statement secondStmt(second);
        if (rc != SQLITE_OK)
            throw DatabaseError(errorOf(db_));
        if (secondStmt)
            throw DatabaseError("Only one SQL statement can be run at a time");
    }
    // The engine would bind NULL to a parameter without a value; refuse instead.
    if (sqlite3_bind_parameter_count(raw) > 0)
        throw DatabaseError("No value given for one or more required parameters");

    Execution result;
    // No result columns means there is nothing to show, as for a plain INSERT or CREATE TABLE. An
    // INSERT with RETURNING has columns and takes the cursor path.
    if (sqlite3_column_count(raw) == 0) {
        const auto before = sqlite3_total_changes64(db_);
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw DatabaseError(errorOf(db_));
        // The difference includes rows changed by triggers and is 0 for a statement that changes
        // none, where sqlite3_changes would still hold the count of an earlier statement.
        result.rowsAffected = sqlite3_total_changes64(db_) - before;
        return result;
    }
    result.cursor = std::make_unique<SqliteCursor>(db_, std::move(stmt), walMode_);
    return result;
}

} // namespace data
