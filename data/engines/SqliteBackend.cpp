#include "data/engines/SqliteBackend.h"

#include "data/DatabaseError.h"
#include "data/work/DatabaseWork.h"
#include "data/Messages.h"
#include "data/store/RowAppender.h"
#include "sql/ColonParameters.h"
#include "sql/CompoundSelect.h"
#include "sql/SqlWords.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace data {

namespace {

std::string errorOf(sqlite3 *db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// The engine's error as an exception; a lock another connection holds is
// told apart, since the user can simply try again.
[[noreturn]] void fail(sqlite3 *db)
{
    const int code = db ? sqlite3_extended_errcode(db) & 0xff : SQLITE_NOMEM;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw LockedError(errorOf(db));
    throw DatabaseError(errorOf(db));
}

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

struct StatementDeleter {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement prepare(sqlite3 *db, const std::string &sqlText)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sqlText.c_str(), int(sqlText.size()), &raw, nullptr) != SQLITE_OK)
        fail(db);
    return Statement(raw);
}

void bindText(sqlite3 *db, sqlite3_stmt *stmt, int n, const std::string &text)
{
    if (sqlite3_bind_text(stmt, n, text.c_str(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        throw DatabaseError(errorOf(db));
}

void bindValue(sqlite3 *db, sqlite3_stmt *stmt, int n, const Value &v)
{
    int rc = SQLITE_OK;
    switch (v.type) {
    case ValueType::Null: rc = sqlite3_bind_null(stmt, n); break;
    case ValueType::Integer: rc = sqlite3_bind_int64(stmt, n, v.integer); break;
    case ValueType::Real: rc = sqlite3_bind_double(stmt, n, v.real); break;
    case ValueType::Text: rc = sqlite3_bind_text64(stmt, n, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8); break;
    case ValueType::Blob:
        // A null pointer would bind NULL, not an empty blob.
        rc = v.bytes.empty() ? sqlite3_bind_zeroblob(stmt, n, 0)
                             : sqlite3_bind_blob64(stmt, n, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
        break;
    }
    if (rc != SQLITE_OK)
        throw DatabaseError(errorOf(db));
}

Value valueAt(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return Value::fromInteger(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT: return Value::fromReal(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        return Value::fromText(std::string(p ? p : "", std::size_t(sqlite3_column_bytes(stmt, i))));
    }
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt, i));
        return Value::fromBlob(std::string(p ? p : "", std::size_t(sqlite3_column_bytes(stmt, i))));
    }
    default: return Value::null();
    }
}

// Key columns of a base table, in key order; "INTEGER PRIMARY KEY" alone is
// the rowid and so assigned by the engine, as are generated columns.
struct TableKey {
    std::vector<std::string> columns;
    bool rowidAlias = false;
    std::set<std::string> generated;
};

TableKey tableKey(sqlite3 *db, const std::string &schema, const std::string &table)
{
    TableKey key;
    Statement info = prepare(db, "SELECT name, upper(type), pk, hidden FROM pragma_table_xinfo(?1, ?2) ORDER BY pk");
    bindText(db, info.get(), 1, table);
    bindText(db, info.get(), 2, schema);
    std::string onlyType;
    int rc;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 0));
        const int hidden = sqlite3_column_int(info.get(), 3);
        if (sqlite3_column_int(info.get(), 2) > 0) {
            key.columns.push_back(name);
            onlyType = reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 1));
        }
        if (hidden == 2 || hidden == 3)
            key.generated.insert(name);
    }
    if (rc != SQLITE_DONE)
        throw DatabaseError(errorOf(db));
    // A WITHOUT ROWID table has no rowid to alias.
    // This one takes no schema argument.
    Statement list = prepare(db, "SELECT wr FROM pragma_table_list(?1) WHERE schema = ?2");
    bindText(db, list.get(), 1, table);
    bindText(db, list.get(), 2, schema);
    bool withoutRowid = false;
    rc = sqlite3_step(list.get());
    if (rc == SQLITE_ROW)
        withoutRowid = sqlite3_column_int(list.get(), 0) != 0;
    else if (rc != SQLITE_DONE)
        throw DatabaseError(errorOf(db));
    key.rowidAlias = key.columns.size() == 1 && onlyType == "INTEGER" && !withoutRowid;
    return key;
}

using TableName = std::pair<std::string, std::string>; // schema, table

// How many cursors the statement opens on each table's own b-tree, from its
// compiled program: one per reference to the table in the statement.
std::map<TableName, int> tableReads(sqlite3 *db, sqlite3_stmt *stmt)
{
    std::map<TableName, int> reads;
    const char *text = sqlite3_sql(stmt);
    sqlite3_stmt *raw = nullptr;
    if (!text || sqlite3_prepare_v2(db, (std::string("EXPLAIN ") + text).c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw DatabaseError(errorOf(db));
    Statement program(raw);
    std::map<std::pair<int, int>, std::set<int>> cursorsOnRoot; // (database, root page) -> cursors
    while (sqlite3_step(raw) == SQLITE_ROW) {
        const std::string opcode = reinterpret_cast<const char *>(sqlite3_column_text(raw, 1));
        if (opcode == "OpenRead" || opcode == "OpenWrite")
            cursorsOnRoot[{sqlite3_column_int(raw, 4), sqlite3_column_int(raw, 3)}].insert(sqlite3_column_int(raw, 2));
    }
    std::map<int, std::string> schemas;
    if (sqlite3_prepare_v2(db, "SELECT seq, name FROM pragma_database_list", -1, &raw, nullptr) != SQLITE_OK)
        throw DatabaseError(errorOf(db));
    Statement databases(raw);
    while (sqlite3_step(raw) == SQLITE_ROW)
        schemas[sqlite3_column_int(raw, 0)] = reinterpret_cast<const char *>(sqlite3_column_text(raw, 1));
    for (const auto &[root, cursors] : cursorsOnRoot) {
        const auto schema = schemas.find(root.first);
        if (schema == schemas.end())
            continue;
        const std::string sqlText = "SELECT name FROM " + quotedIdentifier(schema->second) + ".sqlite_schema WHERE type = 'table' AND rootpage = ?1";
        if (sqlite3_prepare_v2(db, sqlText.c_str(), -1, &raw, nullptr) != SQLITE_OK)
            throw DatabaseError(errorOf(db));
        Statement lookup(raw);
        sqlite3_bind_int(raw, 1, root.second);
        if (sqlite3_step(raw) == SQLITE_ROW)
            reads[{schema->second, reinterpret_cast<const char *>(sqlite3_column_text(raw, 0))}] += int(cursors.size());
    }
    return reads;
}

using ViewNames = std::set<std::string>;

// What the statement touches as it is prepared, its triggers' actions
// among it: the views whose columns it reads, and the tables it writes,
// removes or alters.
struct Touched {
    ViewNames views;
    std::set<TableName> written, dropped, altered;
};

bool isInternal(const char *table) { return std::string_view(table).rfind("sqlite_", 0) == 0; }

int noteTouched(void *touched, int action, const char *a1, const char *a2, const char *database, const char *innermost)
{
    auto &t = *static_cast<Touched *>(touched);
    const std::string schema = database ? database : "main";
    switch (action) {
    case SQLITE_READ:
        if (innermost)
            t.views.insert(innermost);
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
        if (a1 && !isInternal(a1))
            t.written.insert({schema, a1});
        break;
    case SQLITE_DELETE:
        if (a1 && !isInternal(a1)) {
            t.written.insert({schema, a1});
            // The delete still runs, row by row, where the engine would
            // empty a whole table at once unseen by the update hook; a
            // table being dropped is asked about too, and must go.
            if (!t.dropped.count({schema, a1}) && !t.dropped.count({"temp", a1}))
                return SQLITE_IGNORE;
        }
        break;
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        if (a1 && !isInternal(a1))
            t.dropped.insert({action == SQLITE_DROP_TEMP_TABLE ? "temp" : schema, a1});
        break;
    case SQLITE_ALTER_TABLE:
        if (a1 && a2)
            t.altered.insert({a1, a2});
        break;
    default: break;
    }
    return SQLITE_OK;
}

} // namespace

// A statement of the user's that changes data runs in a transaction of
// ours, or a savepoint inside the user's, and is judged by what it did. Its
// rows' changes are counted as they happen (the update hook: the authorizer
// has the engine delete row by row, not a whole table at once), and a table
// is counted only where that cannot tell: one without rowid, which the hook
// does not see, and one the statement removes or alters, before it does.
class SqliteBackend::Guard {
public:
    Guard(sqlite3 *db, const Touched &touched)
        : db_(db), inUserTransaction_(!sqlite3_get_autocommit(db))
    {
        exec(inUserTransaction_ ? "SAVEPOINT orderquery_guard" : "BEGIN");
        for (const TableName &t : touched.written)
            tables_[t] = {};
        for (const TableName &t : touched.dropped)
            tables_[t].removed = true;
        for (const TableName &t : touched.altered)
            tables_[t].removed = true;
        for (auto &[name, table] : tables_) {
            table.isTable = isTable(name, table.withoutRowid);
            if (table.isTable && (table.removed || table.withoutRowid)) {
                table.rowsBefore = rowCount(name);
                table.columnsBefore = columnCount(name);
            }
        }
        sqlite3_update_hook(db_, &Guard::noteRow, this);
    }
    ~Guard() { sqlite3_update_hook(db_, nullptr, nullptr); }

    std::vector<Sweep> sweeps()
    {
        sqlite3_update_hook(db_, nullptr, nullptr);
        std::vector<Sweep> found;
        for (auto &[name, table] : tables_) {
            if (!table.isTable)
                continue; // a view, written through its triggers
            const std::string shown = name.first == "main" ? name.second : name.first + "." + name.second;
            if (table.removed) {
                bool withoutRowid = false;
                if (!isTable(name, withoutRowid)) {
                    if (table.rowsBefore > 0)
                        found.push_back({Sweep::Kind::DroppedTable, shown, table.rowsBefore});
                    continue;
                }
                if (columnCount(name) < table.columnsBefore && table.rowsBefore > 0) {
                    found.push_back({Sweep::Kind::DroppedColumns, shown, table.rowsBefore});
                    continue;
                }
            }
            const std::int64_t changed = table.updated + table.deleted;
            if (table.withoutRowid) {
                // Unseen by the hook: only a table emptied tells.
                const std::int64_t now = rowCount(name);
                if (now == 0 && table.rowsBefore > 1)
                    found.push_back({Sweep::Kind::DeletedEveryRow, shown, table.rowsBefore});
                continue;
            }
            if (changed < 2)
                continue; // a table of more than one row, every row of it
            // The rowids' span bounds the rows left: where the changes reach
            // it, every row changed, and the table need not be counted.
            const std::int64_t span = rowidSpan(name);
            const std::int64_t now = changed >= span + table.deleted - table.inserted ? span : rowCount(name);
            const std::int64_t held = now + table.deleted - table.inserted;
            if (held > 1 && changed >= held)
                found.push_back({now == 0 ? Sweep::Kind::DeletedEveryRow : Sweep::Kind::ChangedEveryRow, shown, held});
        }
        return found;
    }

    void end(bool keep)
    {
        // A failure may have ended the transaction already (ON CONFLICT ROLLBACK).
        if (sqlite3_get_autocommit(db_))
            return;
        if (keep)
            exec(inUserTransaction_ ? "RELEASE orderquery_guard" : "COMMIT");
        else
            exec(inUserTransaction_ ? "ROLLBACK TO orderquery_guard; RELEASE orderquery_guard" : "ROLLBACK");
    }

private:
    struct Table {
        bool isTable = false, withoutRowid = false, removed = false;
        std::int64_t rowsBefore = -1;
        int columnsBefore = 0;
        std::int64_t updated = 0, deleted = 0, inserted = 0;
    };

    void exec(const char *sqlText)
    {
        if (sqlite3_exec(db_, sqlText, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(db_);
    }

    bool isTable(const TableName &t, bool &withoutRowid)
    {
        Statement list = prepare(db_, "SELECT type, wr FROM pragma_table_list(?1) WHERE schema = ?2");
        bindText(db_, list.get(), 1, t.second);
        bindText(db_, list.get(), 2, t.first);
        if (sqlite3_step(list.get()) != SQLITE_ROW)
            return false;
        withoutRowid = sqlite3_column_int(list.get(), 1) != 0;
        return std::string_view(reinterpret_cast<const char *>(sqlite3_column_text(list.get(), 0))) == "table";
    }

    std::int64_t rowCount(const TableName &t)
    {
        Statement count = prepare(db_, "SELECT count(*) FROM " + quotedIdentifier(t.first) + "." + quotedIdentifier(t.second));
        if (sqlite3_step(count.get()) != SQLITE_ROW)
            fail(db_);
        return sqlite3_column_int64(count.get(), 0);
    }

    // max(rowid) - min(rowid) + 1, 0 for an empty table: a look at each of
    // the table's ends (one query each: the engine takes a lone min or max
    // from the end, both together by reading every row), where a count
    // reads every page.
    std::int64_t rowidSpan(const TableName &t)
    {
        const auto end = [&](const char *which) -> std::optional<std::int64_t> {
            Statement s = prepare(db_, std::string("SELECT ") + which + "(rowid) FROM " + quotedIdentifier(t.first) + "." +
                                           quotedIdentifier(t.second));
            if (sqlite3_step(s.get()) != SQLITE_ROW)
                fail(db_);
            if (sqlite3_column_type(s.get(), 0) == SQLITE_NULL)
                return std::nullopt;
            return sqlite3_column_int64(s.get(), 0);
        };
        const std::optional<std::int64_t> least = end("min"), most = end("max");
        return least && most ? *most - *least + 1 : 0;
    }

    int columnCount(const TableName &t)
    {
        Statement info = prepare(db_, "SELECT count(*) FROM pragma_table_xinfo(?1, ?2)");
        bindText(db_, info.get(), 1, t.second);
        bindText(db_, info.get(), 2, t.first);
        return sqlite3_step(info.get()) == SQLITE_ROW ? sqlite3_column_int(info.get(), 0) : 0;
    }

    // For every row: the last table's entry is kept, its name compared
    // first by the engine's own pointer, which stays for the statement.
    static void noteRow(void *self, int op, const char *database, const char *table, sqlite3_int64)
    {
        auto &guard = *static_cast<Guard *>(self);
        if (table != guard.lastName_) {
            const auto it = guard.tables_.find({database ? database : "main", table ? table : ""});
            guard.last_ = it == guard.tables_.end() ? nullptr : &it->second;
            guard.lastName_ = table;
        }
        if (!guard.last_)
            return;
        if (op == SQLITE_UPDATE)
            ++guard.last_->updated;
        else if (op == SQLITE_DELETE)
            ++guard.last_->deleted;
        else
            ++guard.last_->inserted;
    }

    sqlite3 *db_;
    const bool inUserTransaction_;
    std::map<TableName, Table> tables_;
    const char *lastName_ = nullptr;
    Table *last_ = nullptr;
};

namespace {

// Statements the engine runs outside any transaction, or differently in one.
bool runsOutsideTransactions(std::string_view commandText)
{
    const std::string_view first = sql::firstWord(commandText);
    return sql::sameWord(first, "VACUUM") || sql::sameWord(first, "PRAGMA");
}

// Whether the statement, or a view it reads, is a compound select.
bool readsCompound(sqlite3 *db, sqlite3_stmt *stmt, const ViewNames &views)
{
    const char *text = sqlite3_sql(stmt);
    if (text && sql::hasCompoundOperator(text))
        return true;
    if (views.empty())
        return false;
    std::vector<std::string> schemas;
    {
        Statement list = prepare(db, "SELECT name FROM pragma_database_list");
        while (sqlite3_step(list.get()) == SQLITE_ROW)
            schemas.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(list.get(), 0)));
    }
    for (const std::string &schema : schemas) {
        Statement definitions = prepare(db, "SELECT name, sql FROM " + quotedIdentifier(schema) + ".sqlite_schema WHERE type = 'view'");
        while (sqlite3_step(definitions.get()) == SQLITE_ROW) {
            const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(definitions.get(), 0));
            const auto *definition = reinterpret_cast<const char *>(sqlite3_column_text(definitions.get(), 1));
            if (name && definition && views.count(name) && sql::hasCompoundOperator(definition))
                return true;
        }
    }
    return false;
}

std::vector<ColumnInfo> describeColumns(sqlite3 *db, sqlite3_stmt *stmt, const ViewNames &views, TableKeys &originKeys)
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
        if (dbName && table && origin) {
            c.originDatabase = dbName;
            c.originTable = table;
            c.originColumn = origin;
            int notNull = 0, primaryKey = 0, autoinc = 0;
            if (sqlite3_table_column_metadata(db, dbName, table, origin, nullptr, nullptr, &notNull,
                                              &primaryKey, &autoinc) == SQLITE_OK) {
                c.notNull = notNull != 0;
                auto it = keys.find({c.originDatabase, c.originTable});
                if (it == keys.end()) {
                    it = keys.emplace(std::pair{c.originDatabase, c.originTable},
                                      tableKey(db, c.originDatabase, c.originTable)).first;
                    originKeys[it->first] = it->second.columns;
                }
                c.autoIncrement = autoinc != 0 || (primaryKey != 0 && it->second.rowidAlias) ||
                                  it->second.generated.count(c.originColumn) > 0;
            }
        }
        columns.push_back(std::move(c));
    }
    if (std::any_of(columns.begin(), columns.end(), [](const ColumnInfo &c) { return c.hasOrigin(); })) {
        if (readsCompound(db, stmt, views)) {
            for (ColumnInfo &c : columns)
                c.fromCompound = true;
            return columns;
        }
        const std::map<TableName, int> reads = tableReads(db, stmt);
        for (ColumnInfo &c : columns) {
            const auto it = reads.find({c.originDatabase, c.originTable});
            c.originAmbiguous = c.hasOrigin() && it != reads.end() && it->second > 1;
        }
    }
    return columns;
}

} // namespace

// What the backend knows of its unfinished reads, for writes beside them.
struct SqliteBackend::UnfinishedReads {
    int count = 0;
    int changingData = 0; // statements that write as they give rows (RETURNING)
};

namespace {

class SqliteCursor : public Cursor {
public:
    using UnfinishedReads = SqliteBackend::UnfinishedReads;

    SqliteCursor(sqlite3 *db, Statement stmt, bool wal, const ViewNames &views, UnfinishedReads &unfinished)
        : db_(db), stmt_(std::move(stmt)), wal_(wal), readOnly_(sqlite3_stmt_readonly(stmt_.get()) != 0),
          unfinished_(unfinished)
    {
        columns_ = describeColumns(db_, stmt_.get(), views, keys_);
        step(); // opening runs the statement: its first error fails the open
        if (!done_) {
            counted_ = true;
            ++unfinished_.count;
            unfinished_.changingData += !readOnly_;
        }
    }

    ~SqliteCursor() override { uncount(); }

    const std::vector<ColumnInfo> &columns() const override { return columns_; }
    const TableKeys &originKeys() const override { return keys_; }
    bool atEnd() const override { return done_; }
    bool blocksWriters() const override { return !wal_ && !done_; }

    // Only of one plain scan of one rowid table: the engine counts its b-tree
    // without reading the rows, and the last rows are that scan backwards.
    // Both run beside the statement, in the read transaction it holds.
    bool readLastRows(RowStore &last, std::size_t most, std::size_t fewestBetween, std::size_t &unread) override
    {
        // The statements beside it would not have its parameters' values.
        if (done_ || stopAt_ || sqlite3_bind_parameter_count(stmt_.get()) > 0)
            return false;
        std::string text = sqlite3_sql(stmt_.get());
        while (!text.empty() && (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == ';'))
            text.pop_back();
        // A line break ends a comment the text may end in.
        const std::string counting = "SELECT count(*) FROM (" + text + "\n)";
        const std::string backwards = text + "\nORDER BY _rowid_ DESC LIMIT " + std::to_string(most);
        try {
            const std::string scan = plainScanOf(text);
            if (scan.empty() || !countsByTree(counting) || plainScanOf(backwards) != scan)
                return false;
            // The highest rowid bounds the count, at no cost; counting reads
            // every leaf of the table, not worth it for a rest that comes soon.
            Statement highest = prepare(db_, "SELECT max(_rowid_) FROM " + quotedIdentifier(scan.substr(5)));
            if (sqlite3_step(highest.get()) != SQLITE_ROW ||
                sqlite3_column_int64(highest.get(), 0) < std::int64_t(given_ + most + fewestBetween))
                return false;
            Statement count = prepare(db_, counting);
            if (sqlite3_step(count.get()) != SQLITE_ROW)
                return false;
            const auto rows = std::size_t(sqlite3_column_int64(count.get(), 0));
            if (rows < given_ + most + fewestBetween)
                return false;
            Statement tail = prepare(db_, backwards);
            std::vector<std::vector<Value>> reversed;
            const int columnCount = int(columns_.size());
            if (sqlite3_column_count(tail.get()) != columnCount)
                return false;
            int rc;
            while ((rc = sqlite3_step(tail.get())) == SQLITE_ROW) {
                std::vector<Value> row;
                for (int i = 0; i < columnCount; ++i)
                    row.push_back(valueAt(tail.get(), i));
                reversed.push_back(std::move(row));
            }
            if (rc != SQLITE_DONE || reversed.size() != most)
                return false;
            for (auto row = reversed.rbegin(); row != reversed.rend(); ++row) {
                for (const Value &v : *row)
                    last.addValue(v);
                last.finishRow();
            }
            unread = rows - most - given_;
            stopAt_ = rows - most;
            return true;
        } catch (const DatabaseError &) {
            return false; // a text this cannot extend: the rows come in order
        }
    }

    void forgetLastRows() override { stopAt_.reset(); }

    std::size_t fetch(RowStore &store, std::size_t maxRows) override
    {
        std::size_t n = 0;
        sqlite3_stmt *s = stmt_.get();
        RowAppender rows(store);
        const int columnCount = int(columns_.size());
        while (n < maxRows && !done_) {
            for (int i = 0; i < columnCount; ++i) {
                // One column call per cell; the value calls skip the column
                // calls' per-call error bookkeeping.
                sqlite3_value *v = sqlite3_column_value(s, i);
                switch (sqlite3_value_type(v)) {
                case SQLITE_INTEGER: rows.addInteger(sqlite3_value_int64(v)); break;
                case SQLITE_FLOAT: rows.addReal(sqlite3_value_double(v)); break;
                case SQLITE_TEXT: {
                    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
                    rows.addText(std::string_view(p ? p : "", std::size_t(sqlite3_value_bytes(v))));
                    break;
                }
                case SQLITE_BLOB: {
                    const auto *p = static_cast<const char *>(sqlite3_value_blob(v));
                    rows.addBlob(std::string_view(p ? p : "", std::size_t(sqlite3_value_bytes(v))));
                    break;
                }
                default: rows.addNull(); break;
                }
            }
            rows.finishRow();
            ++n;
            if (++given_ == stopAt_)
                end(SQLITE_DONE); // the rest was read ahead
            else
                step();
        }
        return n;
    }

private:
    // The one line of the plan when it scans one table whole, in its order.
    std::string plainScanOf(const std::string &text) const
    {
        Statement plan = prepare(db_, "EXPLAIN QUERY PLAN " + text);
        std::string only;
        int rows = 0;
        while (sqlite3_step(plan.get()) == SQLITE_ROW) {
            const auto *detail = reinterpret_cast<const char *>(sqlite3_column_text(plan.get(), 3));
            only = detail ? detail : "";
            ++rows;
        }
        const bool plain = rows == 1 && only.rfind("SCAN ", 0) == 0 && only.find(' ', 5) == std::string::npos;
        return plain ? only : std::string();
    }

    // Whether the count is the engine's count of a b-tree (OP_Count).
    bool countsByTree(const std::string &counting) const
    {
        Statement program = prepare(db_, "EXPLAIN " + counting);
        while (sqlite3_step(program.get()) == SQLITE_ROW) {
            const auto *opcode = reinterpret_cast<const char *>(sqlite3_column_text(program.get(), 1));
            if (opcode && std::strcmp(opcode, "Count") == 0)
                return true;
        }
        return false;
    }

    void end(int rc)
    {
        done_ = true;
        uncount();
        // Resetting ends the read at once, so its lock is not held any longer.
        sqlite3_reset(stmt_.get());
        if (rc != SQLITE_DONE)
            throw DatabaseError(errorOf(db_));
    }

    void uncount()
    {
        if (!counted_)
            return;
        counted_ = false;
        --unfinished_.count;
        unfinished_.changingData -= !readOnly_;
    }

    void step()
    {
        const int rc = sqlite3_step(stmt_.get());
        if (rc != SQLITE_ROW)
            end(rc);
    }

    sqlite3 *db_;
    Statement stmt_;
    bool wal_;
    bool readOnly_;
    UnfinishedReads &unfinished_;
    bool counted_ = false;
    bool done_ = false;
    std::size_t given_ = 0;               // rows fetched so far
    std::optional<std::size_t> stopAt_;   // where the last rows read ahead begin
    std::vector<ColumnInfo> columns_;
    TableKeys keys_;
};

bool onlyBlanks(const char *p, const char *end)
{
    return std::all_of(p, end, [](unsigned char c) { return std::isspace(c) != 0; });
}

// Spare cores, leaving one to the window; the engine takes at most its own limit.
int sortThreads()
{
    constexpr int kMost = 4;
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, kMost);
}

} // namespace

SqliteBackend::~SqliteBackend() { close(); }

void SqliteBackend::requireOpen() const
{
    if (!db_)
        throw DatabaseError(messages::kNotConnected);
}

SqliteBackend::SqliteBackend(std::string path)
    : path_(std::move(path)), unfinished_(std::make_unique<UnfinishedReads>())
{
}

void SqliteBackend::open()
{
    close();
    bool wal = false;
    sqlite3 *db = openFile(wal);
    walMode_ = wal;
    std::lock_guard lock(interruptMutex_);
    db_ = db;
}

sqlite3 *SqliteBackend::openFile(bool &wal)
{
    sqlite3 *db = nullptr;
    // Read-write, never created: a missing file is an error, not a new empty database.
    // One thread uses the connection: no mutex around every column read.
    const int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = errorOf(db) + ": " + path_;
        sqlite3_close(db);
        throw DatabaseError(message);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, &SqliteBackend::waitForLock, this);
    // A large Order By sorts its runs on helper threads: without them the
    // engine sorts a million rows on the reading thread alone, a quarter slower.
    sqlite3_limit(db, SQLITE_LIMIT_WORKER_THREADS, sortThreads());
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
        stmt.reset();
        sqlite3_close(db);
        throw DatabaseError(message);
    }
    stmt.reset();
    // Read-only mode: the engine itself refuses every change of the file. A
    // connection that cannot be set so is not opened at all.
    for (const char *setting : {"PRAGMA foreign_keys = ON", readOnly() ? "PRAGMA query_only = ON" : nullptr}) {
        if (setting && sqlite3_exec(db, setting, nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string message = errorOf(db) + ": " + path_;
            sqlite3_close(db);
            throw DatabaseError(message);
        }
    }
    wal = upper(mode) == "WAL";
    return db;
}

// Beside a read that is not finished, in WAL mode, outside a transaction of
// the user's, the read itself writing nothing: the write goes through a
// second connection. The read goes on in its own snapshot and never meets
// the change, and the write need not wait for the rest of it.
bool SqliteBackend::writesBesideUnfinishedRead() const
{
    return db_ && walMode_ && unfinished_->count > 0 && unfinished_->changingData == 0 && sqlite3_get_autocommit(db_);
}

sqlite3 *SqliteBackend::writeDb()
{
    requireOpen();
    if (writing_)
        return writing_;
    if (!writesBesideUnfinishedRead())
        return db_;
    if (!side_) {
        bool wal = false;
        sqlite3 *side = openFile(wal);
        std::lock_guard lock(interruptMutex_);
        side_ = side;
    }
    return side_;
}

void SqliteBackend::close()
{
    guarded_.reset(); // closing the connection undoes what waited in it
    std::lock_guard lock(interruptMutex_);
    writing_ = nullptr;
    if (side_)
        sqlite3_close_v2(side_);
    side_ = nullptr;
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqliteBackend::interrupt()
{
    std::lock_guard lock(interruptMutex_);
    if (db_)
        sqlite3_interrupt(db_);
    if (side_)
        sqlite3_interrupt(side_);
}

// Another connection holds the lock: work waits for it as long as the user
// lets it, and says so meanwhile; anything outside such work waits 3 s.
int SqliteBackend::waitForLock(void *self, int count)
{
    constexpr int kStepMs = 10;
    DatabaseWork *work = static_cast<SqliteBackend *>(self)->work();
    if (work) {
        if (work->isCancelled())
            return 0;
        work->noteLockWait();
    } else if (count * kStepMs >= 3000) {
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    return work && work->isCancelled() ? 0 : 1;
}

std::string SqliteBackend::commandText(std::string_view sqlText) const
{
    return sql::replaceColonParameters(sqlText).text;
}

Execution SqliteBackend::execute(const std::string &commandText)
{
    requireOpen();
    const char *begin = commandText.c_str();
    const char *end = begin + commandText.size();
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    Touched touched;
    sqlite3_set_authorizer(db_, noteTouched, &touched);
    const int prepared = sqlite3_prepare_v2(db_, begin, int(commandText.size()), &raw, &tail);
    sqlite3_set_authorizer(db_, nullptr, nullptr);
    if (prepared != SQLITE_OK)
        throw DatabaseError(errorOf(db_));
    Statement stmt(raw);
    if (!stmt)
        throw DatabaseError(messages::kNoStatement);
    // A second statement would run after the first, or be dropped: neither is
    // what the user asked for, so nothing runs.
    if (tail && tail < end && !onlyBlanks(tail, end)) {
        sqlite3_stmt *second = nullptr;
        const int rc = sqlite3_prepare_v2(db_, tail, int(end - tail), &second, nullptr);
        Statement secondStmt(second);
        if (rc != SQLITE_OK)
            throw DatabaseError(errorOf(db_));
        if (secondStmt)
            throw DatabaseError(messages::kOneStatementOnly);
    }
    // The engine would bind NULL to a parameter without a value; refuse instead.
    if (sqlite3_bind_parameter_count(raw) > 0)
        throw DatabaseError(messages::kParametersWithoutValue);

    // The engine undoes the whole transaction when it stops a write in it.
    if (DatabaseWork *w = work(); w && !sqlite3_get_autocommit(db_) && !sqlite3_stmt_readonly(raw))
        w->noteCancelEndsUserTransaction();
    Execution result;
    if (sqlite3_column_count(raw) == 0) {
        if (DatabaseWork *w = work())
            w->noteNoRowSet();
        std::unique_ptr<Guard> guard;
        if (!readOnly() && !sqlite3_stmt_readonly(raw) && !runsOutsideTransactions(commandText))
            guard = std::make_unique<Guard>(db_, touched);
        const auto before = sqlite3_total_changes64(db_);
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            const std::string failure = errorOf(db_);
            const bool refused = (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_READONLY && readOnly();
            stmt.reset();
            if (guard)
                guard->end(false);
            if (refused)
                throw ReadOnlyError(failure);
            throw DatabaseError(failure);
        }
        result.rowsAffected = sqlite3_total_changes64(db_) - before;
        stmt.reset();
        if (guard) {
            result.sweeps = guard->sweeps();
            if (result.sweeps.empty())
                guard->end(true);
            else
                guarded_ = std::move(guard);
        }
        return result;
    }
    try {
        result.cursor = std::make_unique<SqliteCursor>(db_, std::move(stmt), walMode_, touched.views, *unfinished_);
    } catch (const DatabaseError &e) {
        if (readOnly() && (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_READONLY)
            throw ReadOnlyError(e.what());
        throw;
    }
    return result;
}

void SqliteBackend::endGuarded(bool keep)
{
    std::unique_ptr<Guard> guard = std::move(guarded_);
    if (guard)
        guard->end(keep);
}

std::string SqliteBackend::placeholder(int n) const { return "?" + std::to_string(n); }

// BINARY and the storage class: NOCASE or RTRIM would take 'ABC' for 'abc'
// and 'a  ' for 'a', and the engine's numbers take 1.0 for 1.
std::string SqliteBackend::sameValue(const std::string &column, const ColumnInfo &, const Value &value, bool key,
                                     const Bind &bind) const
{
    if (value.isNull())
        return column + " IS NULL";
    const std::string p = bind(value);
    const std::string exact = column + " = " + p + " COLLATE BINARY AND typeof(" + column + ") = typeof(" + p + ")";
    return key ? "(" + column + " = " + p + " AND " + exact + ")" : "(" + exact + ")";
}

void SqliteBackend::run(sqlite3 *db, const char *sqlText)
{
    requireOpen();
    if (sqlite3_exec(db, sqlText, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db);
}

// Immediate: the write lock is taken at once, or the engine's busy message
// comes before anything is written.
void SqliteBackend::beginTransaction()
{
    sqlite3 *db = writeDb();
    savepoint_ = !sqlite3_get_autocommit(db);
    if (DatabaseWork *w = work(); w && savepoint_)
        w->noteCancelEndsUserTransaction();
    run(db, savepoint_ ? kWriteSavepoint : "BEGIN IMMEDIATE");
    writing_ = db;
}

void SqliteBackend::commitTransaction()
{
    sqlite3 *db = writeDb();
    writing_ = nullptr;
    run(db, commitWriteSql(savepoint_));
}

void SqliteBackend::rollbackTransaction()
{
    sqlite3 *db = writing_ ? writing_ : db_;
    writing_ = nullptr;
    // Some failures end the transaction themselves, the user's too; then
    // there is nothing to undo.
    if (!db || sqlite3_get_autocommit(db))
        return;
    run(db, rollbackWriteSql(savepoint_));
}

bool SqliteBackend::userTransactionOpen() const { return db_ && !sqlite3_get_autocommit(db_); }

void SqliteBackend::endUserTransaction(bool commit) { run(db_, commit ? "COMMIT" : "ROLLBACK"); }

WriteOutcome SqliteBackend::executeWrite(const std::string &statement, const std::vector<Value> &parameters)
{
    sqlite3 *db = writeDb();
    Statement stmt = prepare(db, statement);
    for (std::size_t i = 0; i < parameters.size(); ++i)
        bindValue(db, stmt.get(), int(i + 1), parameters[i]);
    WriteOutcome outcome;
    const int columns = sqlite3_column_count(stmt.get());
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        std::vector<Value> row;
        row.reserve(std::size_t(columns));
        for (int i = 0; i < columns; ++i)
            row.push_back(valueAt(stmt.get(), i));
        outcome.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        fail(db);
    outcome.rowsAffected = sqlite3_changes64(db);
    return outcome;
}

} // namespace data
