#include "data/engines/PgBackend.h"

#include "data/engines/ConninfoSecrets.h"
#include "data/DatabaseError.h"
#include "data/work/DatabaseWork.h"
#include "data/Messages.h"
#include "data/store/RowAppender.h"
#include "sql/CompoundSelect.h"
#include "sql/StatementKind.h"

#include <libpq-fe.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <set>
#include <bit>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <map>
#include <memory>
#include <thread>

namespace data {

namespace {

const char *const kTransactionLost =
    "與資料庫伺服器的連線中斷，已重新連線；您開啟的交易已由伺服器撤銷，交易中未確認的變更都沒有保存";
const char *const kCommitInDoubt = "連線在確認寫入時中斷，無法確定這筆變更是否已經寫入，請重新查詢核對";

// Type OIDs of the built-in types that are read as numbers or bytes.
enum : Oid {
    kBool = 16, kBytea = 17, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700,
    kFloat8 = 701, kBpchar = 1042, kVarchar = 1043
};

ValueType valueTypeOf(Oid type)
{
    switch (type) {
    case kInt2: case kInt4: case kInt8: case kOid: return ValueType::Integer;
    case kFloat4: case kFloat8: return ValueType::Real;
    case kBytea: return ValueType::Blob;
    default: return ValueType::Text; // numeric, dates, bool… as the server writes them: exact
    }
}

// Decodes one cell of a text-format result into a sink with the row store's
// add functions.
template <class Sink> void decodeCell(const PGresult *r, int row, int column, ValueType type, Sink &sink)
{
    if (PQgetisnull(r, row, column)) {
        sink.addNull();
        return;
    }
    const char *text = PQgetvalue(r, row, column);
    const char *const end = text + PQgetlength(r, row, column);
    switch (type) {
    case ValueType::Integer: {
        std::int64_t v = 0;
        if (std::from_chars(text, end, v).ec != std::errc())
            v = std::strtoll(text, nullptr, 10);
        sink.addInteger(v);
        break;
    }
    case ValueType::Real: {
        // from_chars takes no leading '+'; strtod stays for what it refuses.
        double v = 0;
        if (std::from_chars(text, end, v).ec != std::errc())
            v = std::strtod(text, nullptr);
        sink.addReal(v);
        break;
    }
    case ValueType::Blob: {
        size_t length = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
        sink.addBlob(std::string_view(reinterpret_cast<const char *>(bytes), length));
        PQfreemem(bytes);
        break;
    }
    default: sink.addText(std::string_view(text, std::size_t(end - text))); break;
    }
}

// Texts and bytes: their binary form is their bytes as they are.
bool readsAsBytes(Oid type)
{
    switch (type) {
    case kText: case kVarchar: case kBpchar: case kName: case kBytea: return true;
    default: return false;
    }
}

// Types whose binary form gives the same value as their text with nothing
// to parse: integers and doubles as they are stored, texts and bytes as
// they are. Any other type keeps the whole result in text (libpq takes one
// format for all columns), as the server writes it.
bool readsAsBinary(Oid type)
{
    switch (type) {
    case kInt2: case kInt4: case kInt8: case kOid: case kFloat8: return true;
    default: return readsAsBytes(type);
    }
}

// One load and one swap: the compiler kept a loop over the bytes as a loop,
// a tenth of the reading thread's time for a million rows.
template <class T> T bigEndian(const char *bytes)
{
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    T v;
    std::memcpy(&v, bytes, sizeof v);
    if constexpr (std::endian::native == std::endian::little) {
        if constexpr (sizeof(T) == 2)
            v = __builtin_bswap16(v);
        else if constexpr (sizeof(T) == 4)
            v = __builtin_bswap32(v);
        else
            v = __builtin_bswap64(v);
    }
    return v;
}

// One cell of a binary result whose types all read as binary.
template <class Sink> void decodeBinaryCell(const PGresult *r, int row, int column, Oid type, Sink &sink)
{
    const auto length = std::size_t(PQgetlength(r, row, column));
    // A number is never empty: no bytes is NULL, with no call to ask.
    const bool number = !readsAsBytes(type);
    if ((number && length == 0) || (!number && PQgetisnull(r, row, column))) {
        sink.addNull();
        return;
    }
    const char *bytes = PQgetvalue(r, row, column);
    switch (type) {
    case kInt2: sink.addInteger(std::int16_t(bigEndian<std::uint16_t>(bytes))); break;
    case kInt4: sink.addInteger(std::int32_t(bigEndian<std::uint32_t>(bytes))); break;
    case kInt8: sink.addInteger(std::int64_t(bigEndian<std::uint64_t>(bytes))); break;
    case kOid: sink.addInteger(std::int64_t(bigEndian<std::uint32_t>(bytes))); break;
    case kFloat8: sink.addReal(std::bit_cast<double>(bigEndian<std::uint64_t>(bytes))); break;
    case kBytea: sink.addBlob(std::string_view(bytes, length)); break;
    default: sink.addText(std::string_view(bytes, length)); break;
    }
}

struct ValueSink {
    std::vector<Value> values;
    void addNull() { values.push_back(Value::null()); }
    void addInteger(std::int64_t v) { values.push_back(Value::fromInteger(v)); }
    void addReal(double v) { values.push_back(Value::fromReal(v)); }
    void addText(std::string_view v) { values.push_back(Value::fromText(std::string(v))); }
    void addBlob(std::string_view v) { values.push_back(Value::fromBlob(std::string(v))); }
};

// A value as a text parameter; the server takes its type from the statement.
std::optional<std::string> parameterText(const Value &v)
{
    switch (v.type) {
    case ValueType::Null: return std::nullopt;
    case ValueType::Integer: return std::to_string(v.integer);
    case ValueType::Real: {
        char buf[32];
        const auto end = std::to_chars(buf, buf + sizeof buf, v.real).ptr; // shortest text that reads back exactly
        return std::string(buf, end);
    }
    case ValueType::Text: return v.bytes;
    case ValueType::Blob: {
        static const char digits[] = "0123456789abcdef";
        std::string hex = "\\x";
        for (unsigned char c : v.bytes) {
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        return hex;
    }
    }
    return std::nullopt;
}

// Tabs and line breaks (libpq indents its hints with them) as single spaces,
// none at the ends: the message box shows one paragraph.
std::string oneLine(const std::string &text)
{
    std::string line;
    bool blank = false;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            blank = !line.empty();
            continue;
        }
        if (blank)
            line += ' ';
        blank = false;
        line += c;
    }
    return line;
}

// The server's own words: its primary message and, where it gives one, the
// detail (which row, which key); not its context lines about our statement.
std::string messageOf(PGconn *conn, const PGresult *result = nullptr)
{
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string text;
    if (primary && *primary) {
        text = primary;
        if (const char *detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL); detail && *detail)
            text += std::string("\n") + detail;
    } else {
        const char *m = result ? PQresultErrorMessage(result) : nullptr;
        if ((!m || !*m) && conn)
            m = PQerrorMessage(conn);
        text = m && *m ? m : conn ? "the server gave no message" : messages::kServerSilent;
    }
    const char *password = conn ? PQpass(conn) : nullptr;
    return oneLine(withoutSecret(std::move(text), password ? password : ""));
}

bool succeeded(const PgResult &r)
{
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

struct TableColumn {
    std::string schema, table, name, type;
    bool notNull = false, primaryKey = false, generated = false, baseTable = false;
};

// Every column of the tables a result reads, from the catalog.
const char *const kTableColumns =
    "SELECT a.attrelid, a.attnum, n.nspname, c.relname, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull,"
    " EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary AND a.attnum = ANY (i.indkey)),"
    " a.attidentity <> '' OR a.attgenerated <> '' OR coalesce(pg_get_expr(d.adbin, d.adrelid), '') LIKE 'nextval(%',"
    " c.relkind IN ('r', 'p')"
    " FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace"
    " LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
    " WHERE a.attrelid = ANY ($1::oid[]) AND a.attnum > 0 AND NOT a.attisdropped";

using TableColumns = std::map<Oid, std::map<int, TableColumn>>;

TableColumns tableColumnsOf(const PGresult *r)
{
    TableColumns tables;
    for (int row = 0; row < PQntuples(r); ++row) {
        const auto text = [&](int c) { return std::string(PQgetvalue(r, row, c)); };
        TableColumn col{text(2), text(3), text(4), text(5), text(6) == "t", text(7) == "t", text(8) == "t",
                        text(9) == "t"};
        tables[Oid(std::strtoul(PQgetvalue(r, row, 0), nullptr, 10))].emplace(std::atoi(PQgetvalue(r, row, 1)),
                                                                              std::move(col));
    }
    return tables;
}

// Where a result column comes from, as the row description says: the
// table's OID and the column's number there, or none.
struct ColumnSource {
    Oid table = InvalidOid;
    int attnum = 0;
};

// Names and value types from the row description: all the rows need.
std::vector<ColumnInfo> describeColumns(const PGresult *description, std::vector<ValueType> &types,
                                        std::vector<ColumnSource> &sources)
{
    std::vector<ColumnInfo> columns;
    const int n = PQnfields(description);
    for (int i = 0; i < n; ++i) {
        ColumnInfo c;
        c.name = PQfname(description, i);
        columns.push_back(std::move(c));
        types.push_back(valueTypeOf(PQftype(description, i)));
        sources.push_back({PQftable(description, i), PQftablecol(description, i)});
    }
    return columns;
}

// The tables the columns come from, each once, as the catalog query takes them.
std::string tableArray(const std::vector<ColumnSource> &sources)
{
    std::set<Oid> tables;
    for (const ColumnSource &source : sources)
        if (source.table != InvalidOid && source.attnum > 0)
            tables.insert(source.table);
    std::string array;
    for (Oid table : tables)
        array += (array.empty() ? "{" : ",") + std::to_string(table);
    return array.empty() ? array : array + "}";
}

// The origin of each column that comes from a table, and the tables' keys.
void describeOrigins(const TableColumns &tables, const std::vector<ColumnSource> &sources,
                     std::vector<ColumnInfo> &columns, TableKeys &keys)
{
    for (const auto &[oid, table] : tables) {
        std::vector<std::string> key;
        for (const auto &[number, col] : table)
            if (col.primaryKey)
                key.push_back(col.name);
        if (!table.empty())
            keys[{table.begin()->second.schema, table.begin()->second.table}] = key;
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const auto table = tables.find(sources[i].table);
        if (table == tables.end())
            continue;
        const auto col = table->second.find(sources[i].attnum);
        if (col != table->second.end() && col->second.baseTable) {
            ColumnInfo &c = columns[i];
            c.originDatabase = col->second.schema;
            c.originTable = col->second.table;
            c.originColumn = col->second.name;
            c.declaredType = col->second.type;
            c.notNull = col->second.notNull;
            c.autoIncrement = col->second.generated;
        }
    }
}

void countRelations(const QJsonObject &plan, std::map<std::pair<std::string, std::string>, int> &reads)
{
    if (plan.contains(QLatin1String("Relation Name")))
        ++reads[{plan.value(QLatin1String("Schema")).toString().toStdString(),
                 plan.value(QLatin1String("Relation Name")).toString().toStdString()}];
    for (const QJsonValue &child : plan.value(QLatin1String("Plans")).toArray())
        countRelations(child.toObject(), reads);
}

// A table the plan reads more than once (a self-join, a subquery on it)
// cannot say which of its rows a result column came from; nor can a
// statement the server does not plan (FETCH from a cursor): plan is null then.
void markAmbiguousOrigins(const PGresult *plan, std::vector<ColumnInfo> &columns)
{
    std::map<std::pair<std::string, std::string>, int> reads;
    if (plan && PQntuples(plan) >= 1) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray(PQgetvalue(plan, 0, 0)));
        for (const QJsonValue &statement : document.array())
            countRelations(statement.toObject().value(QLatin1String("Plan")).toObject(), reads);
    }
    for (ColumnInfo &c : columns) {
        const auto it = reads.find({c.originDatabase, c.originTable});
        c.originAmbiguous = c.hasOrigin() && (!plan || (it != reads.end() && it->second > 1));
    }
}

bool isFloat(Oid type) { return type == kFloat4 || type == kFloat8; }

// The user's tables as the statement's guard compares them: each with its
// storage, its columns and the rows this transaction added, changed and
// deleted in it (the server's own counts, triggers' changes among them).
const char *const kTablesNow =
    "SELECT c.oid::text, n.nspname, c.relname, c.relfilenode::text,"
    " pg_stat_get_xact_tuples_inserted(c.oid), pg_stat_get_xact_tuples_updated(c.oid),"
    " pg_stat_get_xact_tuples_deleted(c.oid),"
    " (SELECT count(*) FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped)"
    " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
    " WHERE c.relkind = 'r' AND n.nspname <> 'information_schema'"
    " AND (n.nspname NOT LIKE 'pg\\_%' OR n.oid = pg_my_temp_schema())";

// Floats as text must read back exactly, whatever extra_float_digits the
// server, the role or a pooler gives: set for this transaction alone.
constexpr char kExactFloats[] = "SELECT set_config('extra_float_digits', '3', true)";
// Read-only mode, for the statement's transaction alone: a pooler may hand
// the next transaction to another server connection.
constexpr char kReadOnlyTransaction[] = "SELECT set_config('transaction_read_only', 'on', true)";
// read_only_sql_transaction
constexpr char kReadOnlyState[] = "25006";

bool refusedAsReadOnly(const PGresult *r)
{
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state && std::string(state) == kReadOnlyState;
}

} // namespace

struct PgBackend::TableState {
    std::string schema, name, filenode;
    std::int64_t inserted = 0, updated = 0, deleted = 0;
    int columns = 0;
};

namespace {
// The table as the user names it: the schema only where it is not public.
std::string shownName(const PgBackend::TableState &t) { return t.schema == "public" ? t.name : t.schema + "." + t.name; }
} // namespace

PgBackend::TableStates PgBackend::tableStatesOf(const PGresult *r)
{
    TableStates states;
    for (int row = 0; r && row < PQntuples(r); ++row) {
        const auto text = [&](int c) { return std::string(PQgetvalue(r, row, c)); };
        states[text(0)] = {text(1), text(2), text(3), std::atoll(PQgetvalue(r, row, 4)),
                           std::atoll(PQgetvalue(r, row, 5)), std::atoll(PQgetvalue(r, row, 6)),
                           std::atoi(PQgetvalue(r, row, 7))};
    }
    return states;
}

// How many rows each table holds now, in one command.
std::vector<std::int64_t> PgBackend::rowCounts(const std::vector<const TableState *> &tables)
{
    if (tables.empty())
        return {};
    std::string sqlText = "SELECT ";
    for (std::size_t i = 0; i < tables.size(); ++i)
        sqlText += (i ? ", " : "") + std::string("(SELECT count(*) FROM ") + quotedIdentifier(tables[i]->schema) + "." +
                   quotedIdentifier(tables[i]->name) + ")";
    PgResult r = wire_.exec(sqlText.c_str());
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1)
        throw DatabaseError(messageOf(wire_.get(), r.get()));
    std::vector<std::int64_t> counts;
    for (std::size_t i = 0; i < tables.size(); ++i)
        counts.push_back(std::atoll(PQgetvalue(r.get(), 0, int(i))));
    return counts;
}

// What the statement did to whole tables. Rows: every row of a table that
// held more than one changed or deleted, by the transaction's own counts.
// Tables and columns gone, or a table emptied at once (TRUNCATE): whether
// they held data is seen by going back to just before the statement, which
// must then run again to be kept (redo).
std::vector<Sweep> PgBackend::sweepsOf(const TableStates &before, const TableStates &after, bool &redo)
{
    std::vector<Sweep> sweeps;
    std::vector<const TableState *> changed, changedBefore, rewritten;
    std::vector<std::pair<const TableState *, Sweep::Kind>> removed;
    for (const auto &[oid, was] : before) {
        const auto now = after.find(oid);
        if (now == after.end()) {
            removed.push_back({&was, Sweep::Kind::DroppedTable});
        } else if (now->second.columns < was.columns) {
            removed.push_back({&was, Sweep::Kind::DroppedColumns});
        } else if (now->second.filenode != was.filenode) {
            rewritten.push_back(&now->second);
        } else if (now->second.updated - was.updated + now->second.deleted - was.deleted >= 2) {
            // Every row of a table of more than one: counted only then.
            changed.push_back(&now->second);
            changedBefore.push_back(&was);
        }
    }
    const std::vector<std::int64_t> counts = rowCounts(changed);
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const TableState &now = *changed[i], &was = *changedBefore[i];
        const std::int64_t updated = now.updated - was.updated, deleted = now.deleted - was.deleted;
        const std::int64_t held = counts[i] + deleted - (now.inserted - was.inserted);
        if (held > 1 && updated + deleted >= held)
            sweeps.push_back({counts[i] == 0 ? Sweep::Kind::DeletedEveryRow : Sweep::Kind::ChangedEveryRow,
                              shownName(now), held});
    }
    // A table rewritten empty was truncated; rewritten with its rows, it only moved.
    const std::vector<std::int64_t> rewrittenCounts = rowCounts(rewritten);
    for (std::size_t i = 0; i < rewritten.size(); ++i)
        if (rewrittenCounts[i] == 0)
            removed.push_back({rewritten[i], Sweep::Kind::EmptiedTable});
    if (removed.empty())
        return sweeps;
    run("ROLLBACK TO SAVEPOINT orderquery_guard");
    redo = true;
    std::vector<const TableState *> tables;
    for (const auto &[table, kind] : removed)
        tables.push_back(table);
    const std::vector<std::int64_t> held = rowCounts(tables);
    for (std::size_t i = 0; i < removed.size(); ++i)
        if (held[i] > 0)
            sweeps.push_back({removed[i].second, shownName(*tables[i]), held[i]});
    return sweeps;
}

void PgBackend::runAgain(const std::string &commandText)
{
    PgResult r = wire_.execParams(commandText.c_str(), 0, nullptr);
    if (!succeeded(r))
        throw DatabaseError(messageOf(wire_.get(), r.get()));
}

void PgBackend::keepGuard(const GuardedStatement &statement)
{
    run("RELEASE SAVEPOINT orderquery_guard");
    if (statement.ownTransaction)
        run("COMMIT");
    else
        endStatementGuard(statement.tag);
}

void PgBackend::undoGuard(bool ownTransaction)
{
    if (ownTransaction) {
        run("ROLLBACK");
        return;
    }
    guarded_ = false;
    run("ROLLBACK TO SAVEPOINT orderquery_statement; RELEASE SAVEPOINT orderquery_statement");
}

void PgBackend::endGuarded(bool keep)
{
    if (!pendingGuard_)
        return;
    const GuardedStatement statement = std::move(*pendingGuard_);
    pendingGuard_.reset();
    if (!keep) {
        undoGuard(statement.ownTransaction);
        return;
    }
    try {
        if (statement.redo)
            runAgain(statement.text);
        keepGuard(statement);
    } catch (const DatabaseError &) {
        if (!broken())
            undoGuard(statement.ownTransaction);
        throw;
    }
}

// What a statement of the user's gives, before it runs.
struct PgBackend::Description {
    PgResult result;
};

// Rows arrive one result each (single-row mode), so the first screen does
// not wait for the whole result. The connection is busy until the last row
// has arrived: where the columns come from was asked ahead of the rows.
class PgCursor : public Cursor {
public:
    // binaryTypes: the result comes in binary, these its columns' types;
    // empty for text. The columns know their origins already.
    PgCursor(PgBackend &backend, std::vector<ColumnInfo> columns, TableKeys keys, std::vector<ValueType> types,
             std::vector<Oid> binaryTypes)
        : backend_(backend), wire_(backend.wire_), mySession_(wire_.session()), columns_(std::move(columns)),
          keys_(std::move(keys)), types_(std::move(types)), binaryTypes_(std::move(binaryTypes))
    {
        next(); // opening runs the statement: its first error fails the open
    }

    // Run as work on the connection: the server is told to stop sending,
    // then the rest is taken in, so that the connection takes commands again.
    ~PgCursor() override
    {
        if (done_ || !sameSession())
            return;
        try {
            backend_.interrupt();
            wire_.setDeadline(kStopMs);
            while (!done_ && sameSession()) {
                row_ = wire_.next();
                const ExecStatusType status = row_ ? PQresultStatus(row_.get()) : PGRES_TUPLES_OK;
                if (status != PGRES_SINGLE_TUPLE)
                    finish(status);
            }
            // A request still on its way would stop the next statement.
            backend_.awaitCancelAnswer(kStopMs);
        } catch (const DatabaseError &) {
            // Given up: the connection went with it.
        }
        wire_.setDeadline(-1);
    }

    const std::vector<ColumnInfo> &columns() const override { return columns_; }
    const TableKeys &originKeys() const override { return keys_; }
    bool atEnd() const override { return done_; }
    bool blocksWriters() const override { return false; }
    std::size_t fetch(RowStore &store, std::size_t maxRows) override
    {
        std::size_t n = 0;
        const int width = int(columns_.size());
        RowAppender rows(store);
        while (n < maxRows && !done_) {
            if (binaryTypes_.empty())
                for (int i = 0; i < width; ++i)
                    decodeCell(row_.get(), 0, i, types_[std::size_t(i)], rows);
            else
                for (int i = 0; i < width; ++i)
                    decodeBinaryCell(row_.get(), 0, i, binaryTypes_[std::size_t(i)], rows);
            rows.finishRow();
            ++n;
            next();
        }
        return n;
    }

private:
    static constexpr int kStopMs = 2000;

    bool sameSession() const { return wire_.get() && wire_.session() == mySession_; }

    void next()
    {
        if (!sameSession()) {
            done_ = true;
            throw DatabaseError(messages::kServerSilent);
        }
        try {
            row_ = wire_.next();
        } catch (const DatabaseError &) {
            done_ = true;
            row_.reset();
            throw;
        }
        const ExecStatusType status = row_ ? PQresultStatus(row_.get()) : PGRES_TUPLES_OK;
        if (status == PGRES_SINGLE_TUPLE) {
            if (!checked_)
                checkShape();
            return;
        }
        const std::string failure = status == PGRES_TUPLES_OK ? std::string() : messageOf(wire_.get(), row_.get());
        const bool refused = backend_.readOnly() && refusedAsReadOnly(row_.get());
        finish(status);
        if (refused)
            throw ReadOnlyError(failure);
        if (!failure.empty())
            throw DatabaseError(failure);
    }

    // The description came before the statement ran; a table altered in
    // between would be read with the wrong types.
    void checkShape()
    {
        checked_ = true;
        bool same = PQnfields(row_.get()) == int(types_.size());
        for (int i = 0; same && i < int(types_.size()); ++i)
            same = valueTypeOf(PQftype(row_.get(), i)) == types_[std::size_t(i)] &&
                   (binaryTypes_.empty() || PQftype(row_.get(), i) == binaryTypes_[std::size_t(i)]);
        if (!same) {
            finish(PGRES_FATAL_ERROR);
            throw DatabaseError(messages::kResultChangedShape);
        }
    }

    // The statement's results are over: the rest of the pipeline, then its savepoint.
    void finish(ExecStatusType status)
    {
        done_ = true;
        row_.reset();
        if (status == PGRES_TUPLES_OK) {
            // The null that ends the statement's results, then the sync.
            while (PgResult r = wire_.next()) {
            }
        }
        if (!sameSession())
            return;
        backend_.endPipeline();
        backend_.endStatementGuard("SELECT");
    }

    PgBackend &backend_;
    PgWire &wire_;
    const std::uint64_t mySession_;
    std::vector<ColumnInfo> columns_;
    TableKeys keys_;
    std::vector<ValueType> types_;
    std::vector<Oid> binaryTypes_;
    PgResult row_;
    bool done_ = false;
    bool checked_ = false;
};

bool isPostgresConninfo(const std::string &database)
{
    if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0)
        return true;
    // A keyword string: "key=value" words, as libpq reads them.
    const auto eq = database.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    static const char *const keywords[] = {"host", "hostaddr", "dbname", "user", "port", "service", "password",
                                           "sslmode", "options", "application_name", "connect_timeout"};
    std::string key = database.substr(0, eq);
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    for (const char *k : keywords)
        if (key == k)
            return true;
    return false;
}

// One request to stop the work in progress, sent from a thread of its own:
// a server that stopped answering would hold the caller as long as it
// stays silent.
struct PgBackend::CancelRequest {
    std::uint64_t workId = 0;
    std::int64_t sentAtMs = -1;
    std::atomic<PgWire::CancelState> state{PgWire::CancelState::Pending};
};

PgBackend::PgBackend(std::string conninfo)
    : conninfo_(std::move(conninfo)), wire_([this] { return work(); }, [this] { return cancelView(); }),
      lockWatch_(std::make_shared<LockWatch>(conninfo_))
{
}

PgBackend::~PgBackend() { close(); }

void PgBackend::open()
{
    const bool transactionLost = transactionOpen_;
    close();
    if (const std::string problem = conninfoProblem(conninfo_); !problem.empty())
        throw DatabaseError(problem);
    try {
        wire_.connect(conninfo_);
    } catch (const DatabaseError &e) {
        throw DatabaseError(withoutPasswords(e.what(), conninfo_));
    }
    PGconn *conn = wire_.get();
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string message = withoutPasswords(messageOf(conn), conninfo_);
        wire_.close();
        throw DatabaseError(message);
    }
    // A pooler answers with an id of its own: then our server session is
    // told by its name, which the pooler passes on.
    PgResult pid = wire_.exec("SELECT pg_backend_pid()");
    if (!pid || PQresultStatus(pid.get()) != PGRES_TUPLES_OK || PQntuples(pid.get()) != 1) {
        const std::string message = withoutPasswords(messageOf(conn, pid.get()), conninfo_);
        wire_.close();
        throw DatabaseError(message);
    }
    const bool pooled = std::atoi(PQgetvalue(pid.get(), 0, 0)) != PQbackendPID(conn);
    {
        std::lock_guard lock(watchMutex_);
        cancel_ = std::shared_ptr<PGcancel>(PQgetCancel(conn), [](PGcancel *c) {
            if (c)
                PQfreeCancel(c);
        });
        backendPid_ = pooled ? 0 : PQbackendPID(conn);
        const char *name = PQparameterStatus(conn, "application_name");
        sessionName_ = pooled && name ? name : "";
    }
    transactionOpen_ = false;
    guarded_ = false;
    // Connected again, but what ran in the user's transaction is gone: the
    // command that expected it stops here, the next one runs.
    if (transactionLost)
        throw DatabaseError(kTransactionLost);
}

void PgBackend::close()
{
    pendingGuard_.reset(); // the server undoes what waited in the session
    std::lock_guard lock(watchMutex_);
    cancel_.reset();
    backendPid_ = 0;
    sessionName_.clear();
    wire_.close();
}

void PgBackend::interrupt()
{
    std::shared_ptr<PGcancel> cancel;
    auto request = std::make_shared<CancelRequest>();
    {
        std::lock_guard lock(watchMutex_);
        if (!cancel_)
            return;
        cancel = cancel_;
        if (DatabaseWork *w = work()) {
            request->workId = w->id();
            request->sentAtMs = w->elapsedMs();
        }
        lastCancel_ = request;
    }
    std::thread([cancel, request] {
        char error[256];
        request->state = PQcancel(cancel.get(), error, sizeof error) ? PgWire::CancelState::Answered
                                                                   : PgWire::CancelState::Failed;
    }).detach();
}

void PgBackend::awaitCancelAnswer(int ms)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        {
            std::lock_guard lock(watchMutex_);
            if (!lastCancel_ || lastCancel_->state != PgWire::CancelState::Pending)
                return;
        }
        if (waited.hasExpired(ms))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

PgWire::CancelView PgBackend::cancelView()
{
    const DatabaseWork *w = work();
    std::lock_guard lock(watchMutex_);
    if (!w || !lastCancel_ || lastCancel_->workId != w->id())
        return {};
    return {lastCancel_->state.load(), lastCancel_->sentAtMs};
}

// A second connection that asks the server whether our session waits for
// another's lock. Shared with the threads that ask, which may outlive the
// work and the backend.
struct PgBackend::LockWatch {
    explicit LockWatch(std::string conninfo) : conninfo(std::move(conninfo)) {}
    ~LockWatch()
    {
        if (monitor)
            PQfinish(monitor);
    }
    bool blocked(int pid, const std::string &name)
    {
        std::lock_guard lock(mutex);
        if (monitor && PQstatus(monitor) != CONNECTION_OK) {
            PQfinish(monitor);
            monitor = nullptr;
        }
        if (!monitor) {
            // A server that does not answer soon is not asked.
            const char *keys[] = {"dbname", "connect_timeout", "application_name", nullptr};
            const char *values[] = {conninfo.c_str(), "2", "orderquery lock watch", nullptr};
            monitor = PQconnectdbParams(keys, values, 1);
        }
        if (!monitor || PQstatus(monitor) != CONNECTION_OK)
            return false;
        const std::string pidText = std::to_string(pid);
        const char *params[] = {pidText.c_str(), name.c_str()};
        PgResult r(PQexecParams(monitor,
                                "SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE"
                                " (pid = $1::int OR ($1::int = 0 AND application_name = $2))"
                                " AND cardinality(pg_blocking_pids(pid)) > 0)",
                                2, nullptr, params, nullptr, nullptr, 0));
        return PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) == 1 &&
               std::string(PQgetvalue(r.get(), 0, 0)) == "t";
    }

    const std::string conninfo;
    std::mutex mutex;
    PGconn *monitor = nullptr;
};

// The server waits on row locks without a word; only another session can
// see that ours is blocked, by its process id, or behind a pooler its name.
std::function<bool()> PgBackend::lockProbe()
{
    int pid = 0;
    std::string name;
    {
        std::lock_guard lock(watchMutex_);
        pid = backendPid_;
        name = sessionName_;
    }
    if (!pid && name.empty())
        return {};
    return [watch = lockWatch_, pid, name] { return watch->blocked(pid, name); };
}

bool PgBackend::isOpen() const { return wire_.get() && PQstatus(wire_.get()) == CONNECTION_OK; }

// libpq learns that the server went (restarted, or the session was ended)
// only when a command fails on the connection; one we gave up is gone too.
bool PgBackend::broken() const { return !wire_.get() || PQstatus(wire_.get()) == CONNECTION_BAD; }

void PgBackend::noteTransaction()
{
    const PGTransactionStatusType status = PQtransactionStatus(wire_.get());
    transactionOpen_ = status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

// The server gets the text as typed: its own "::" casts must keep working,
// and it rejects a stray ":name" itself.
std::string PgBackend::commandText(std::string_view sqlText) const { return std::string(sqlText); }

// After a failure inside the pipeline: the server skips what follows up to
// the sync, and so does libpq.
void PgBackend::abortPipeline()
{
    PGconn *conn = wire_.get();
    if (!conn)
        return;
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF) {
        PQpipelineSync(conn);
        for (;;) {
            PgResult r = wire_.next();
            if (!wire_.get() || PQstatus(wire_.get()) == CONNECTION_BAD)
                return;
            if (r && PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC)
                break;
        }
    }
    endPipeline();
}

// Every result read, up to the sync: the connection takes plain commands again.
void PgBackend::endPipeline()
{
    PGconn *conn = wire_.get();
    if (!conn || PQpipelineStatus(conn) == PQ_PIPELINE_OFF)
        return;
    for (;;) {
        if (PQexitPipelineMode(conn))
            return;
        PgResult r = wire_.next();
        if (!wire_.get() || PQstatus(wire_.get()) == CONNECTION_BAD)
            return;
        (void)r;
    }
}

// As psql's ON_ERROR_ROLLBACK: a failed statement is undone back to the
// savepoint; a statement that ended the transaction, or one of the user's
// own savepoint commands (which may have released ours), leaves it alone.
void PgBackend::endStatementGuard(const std::string &commandTag)
{
    if (!guarded_ || !wire_.get())
        return;
    guarded_ = false;
    const PGTransactionStatusType status = PQtransactionStatus(wire_.get());
    PgResult r;
    if (status == PQTRANS_INERROR)
        r = wire_.exec("ROLLBACK TO SAVEPOINT orderquery_statement; RELEASE SAVEPOINT orderquery_statement");
    else if (status == PQTRANS_INTRANS && commandTag != "SAVEPOINT" && commandTag != "RELEASE" &&
             commandTag != "ROLLBACK")
        r = wire_.exec("RELEASE SAVEPOINT orderquery_statement");
    else
        return;
    if (!succeeded(r))
        throw DatabaseError(messageOf(wire_.get(), r.get()));
}

// Parses the statement and describes it, in one pipeline with the savepoint
// that guards it: nothing runs yet, and a pooler keeps it all on one server
// connection. A text of several statements is refused here.
PgBackend::Description PgBackend::describe(const std::string &commandText)
{
    PGconn *conn = wire_.get();
    const bool guard = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    if (!PQenterPipelineMode(conn))
        throw DatabaseError(messageOf(conn));
    const auto fail = [&](const std::string &message) -> DatabaseError {
        abortPipeline();
        endStatementGuard("");
        return DatabaseError(message);
    };
    if (guard && !PQsendQueryParams(conn, "SAVEPOINT orderquery_statement", 0, nullptr, nullptr, nullptr, nullptr, 0))
        throw fail(messageOf(conn));
    if (!PQsendPrepare(conn, "", commandText.c_str(), 0, nullptr) || !PQsendDescribePrepared(conn, "") ||
        !PQsendFlushRequest(conn))
        throw fail(messageOf(conn));
    // One result and the null that ends it, for each command sent.
    const auto take = [&](ExecStatusType expected) {
        PgResult r = wire_.next();
        const bool ok = r && PQresultStatus(r.get()) == expected;
        const std::string failure = ok ? std::string() : messageOf(wire_.get(), r.get());
        if (wire_.get())
            while (PgResult rest = wire_.next()) {
            }
        if (!ok)
            throw fail(failure);
        return r;
    };
    if (guard) {
        take(PGRES_COMMAND_OK);
        guarded_ = true;
    }
    take(PGRES_COMMAND_OK);
    Description d{take(PGRES_COMMAND_OK)};
    if (PQnparams(d.result.get()) > 0)
        throw fail(messages::kParametersWithoutValue);
    return d;
}

Execution PgBackend::execute(const std::string &commandText)
{
    if (!isOpen())
        throw DatabaseError(messages::kNotConnected);
    noteTransaction();
    Description description;
    try {
        description = describe(commandText);
    } catch (const DatabaseError &) {
        // Nothing has run yet: after a server restart the first command is
        // what finds the connection gone, so connect again and start anew.
        if (!broken())
            throw;
        open();
        noteTransaction();
        description = describe(commandText);
    }
    PGconn *conn = wire_.get();
    const PGresult *d = description.result.get();
    const int width = PQnfields(d);
    std::vector<Oid> binaryTypes;
    for (int i = 0; i < width; ++i)
        binaryTypes.push_back(PQftype(d, i));
    bool floatsAsText = false;
    if (!std::all_of(binaryTypes.begin(), binaryTypes.end(), readsAsBinary)) {
        floatsAsText = std::any_of(binaryTypes.begin(), binaryTypes.end(), isFloat);
        binaryTypes.clear();
    }
    if (width == 0)
        return runWithoutRows(commandText);
    std::vector<ValueType> types;
    std::vector<ColumnSource> sources;
    std::vector<ColumnInfo> columns = describeColumns(d, types, sources);
    // Where the columns come from, and whether the statement reads a table
    // twice, asked in the statement's own pipeline ahead of it: the first
    // rows come with what a write of them needs, so that an edit after 取消
    // of a long read does not wait for the rest.
    const std::string tables = tableArray(sources);
    const bool compound = sql::hasCompoundOperator(commandText);
    const bool explain = !tables.empty() && !compound && sql::isPlanned(commandText);
    const std::string explainText = "EXPLAIN (VERBOSE, FORMAT JSON) " + commandText;
    const char *tableValues[] = {tables.c_str()};
    bool sent = true;
    if (readOnly())
        sent = sent && PQsendQueryParams(conn, kReadOnlyTransaction, 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (!tables.empty())
        sent = sent && PQsendQueryParams(conn, kTableColumns, 1, nullptr, tableValues, nullptr, nullptr, 0);
    if (explain)
        sent = sent && PQsendQueryParams(conn, explainText.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (floatsAsText)
        sent = sent && PQsendQueryParams(conn, kExactFloats, 0, nullptr, nullptr, nullptr, nullptr, 0);
    // Each of those took the unnamed statement's place: the user's is parsed again after them.
    const int format = binaryTypes.empty() ? 0 : 1;
    if (!tables.empty() || floatsAsText || readOnly())
        sent = sent && PQsendQueryParams(conn, commandText.c_str(), 0, nullptr, nullptr, nullptr, nullptr, format);
    else
        sent = sent && PQsendQueryPrepared(conn, "", 0, nullptr, nullptr, nullptr, format);
    if (!sent || !PQpipelineSync(conn)) {
        const std::string failure = messageOf(conn);
        abortPipeline();
        endStatementGuard("");
        throw DatabaseError(failure);
    }
    // The answer to one of ours, and the null that ends it.
    const auto answer = [&] {
        PgResult r = wire_.next();
        const std::string failure = succeeded(r) ? std::string() : messageOf(wire_.get(), r.get());
        while (wire_.get() && wire_.next()) {
        }
        if (!failure.empty()) {
            abortPipeline();
            endStatementGuard("");
            throw DatabaseError(failure);
        }
        return r;
    };
    if (readOnly())
        answer();
    TableKeys keys;
    if (!tables.empty()) {
        const PgResult catalog = answer();
        describeOrigins(tableColumnsOf(catalog.get()), sources, columns, keys);
        if (!compound) {
            const PgResult plan = explain ? answer() : PgResult();
            markAmbiguousOrigins(plan.get(), columns);
        }
    }
    if (compound)
        for (ColumnInfo &c : columns)
            c.fromCompound = true;
    if (floatsAsText)
        answer();
    Execution execution;
    PQsetSingleRowMode(conn);
    execution.cursor =
        std::make_unique<PgCursor>(*this, std::move(columns), std::move(keys), std::move(types), std::move(binaryTypes));
    return execution;
}

// Every result of the pipeline up to its sync: the first of each command's
// (or its abort), in the order sent.
std::vector<PgResult> PgBackend::pipelineResults(int commands)
{
    std::vector<PgResult> results;
    for (int i = 0; i < commands; ++i) {
        PgResult first = wire_.next();
        if (!wire_.get() || PQstatus(wire_.get()) == CONNECTION_BAD)
            throw DatabaseError(messageOf(wire_.get(), first.get()));
        while (first && wire_.next()) {
        }
        results.push_back(std::move(first));
    }
    for (;;) {
        PgResult r = wire_.next();
        if (!wire_.get() || PQstatus(wire_.get()) == CONNECTION_BAD)
            throw DatabaseError(messageOf(wire_.get(), r.get()));
        if (r && PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC)
            break;
    }
    endPipeline();
    return results;
}

// A statement without rows. One that may change data runs in a guard of
// ours: a transaction of its own, or inside the user's the savepoint every
// statement of theirs has, and a savepoint for itself within it. Its effect
// is read from the catalog and the transaction's own row counts, taken
// before and after it in the same pipeline.
Execution PgBackend::runWithoutRows(const std::string &commandText)
{
    if (DatabaseWork *w = work())
        w->noteNoRowSet();
    PGconn *conn = wire_.get();
    const bool ownTransaction = !transactionOpen_;
    const bool guard = (ownTransaction || guarded_) && !sql::isTransactionControl(commandText) && !readOnly();
    const auto send = [&](const char *sqlText) {
        if (!PQsendQueryParams(conn, sqlText, 0, nullptr, nullptr, nullptr, nullptr, 0))
            throw DatabaseError(messageOf(conn));
    };
    int commands = 0;
    if (readOnly())
        send(kReadOnlyTransaction), ++commands;
    if (guard) {
        if (ownTransaction)
            send("BEGIN"), ++commands;
        send(kTablesNow), ++commands;
        send("SAVEPOINT orderquery_guard"), ++commands;
    }
    // Parsed again: the commands before took the unnamed statement's place.
    send(commandText.c_str()), ++commands;
    if (guard)
        send(kTablesNow), ++commands;
    if (!PQpipelineSync(conn))
        throw DatabaseError(messageOf(conn));
    std::vector<PgResult> results;
    try {
        results = pipelineResults(commands);
    } catch (const DatabaseError &) {
        if (wire_.get())
            abortPipeline();
        throw;
    }
    const int statement = guard ? commands - 2 : commands - 1;
    const PgResult &ran = results[std::size_t(statement)];
    Execution execution;
    if (!ran || PQresultStatus(ran.get()) != PGRES_COMMAND_OK) {
        const std::string failure = ran && PQresultStatus(ran.get()) == PGRES_EMPTY_QUERY
                                        ? std::string(messages::kNoStatement)
                                        : messageOf(wire_.get(), ran.get());
        const char *state = ran ? PQresultErrorField(ran.get(), PG_DIAG_SQLSTATE) : nullptr;
        if (guard)
            undoGuard(ownTransaction);
        // active_sql_transaction: VACUUM, CREATE DATABASE and the like run
        // outside any transaction, as the guard cannot reach them.
        if (guard && ownTransaction && state && std::string(state) == "25001") {
            PgResult alone = wire_.execParams(commandText.c_str(), 0, nullptr);
            if (!succeeded(alone))
                throw DatabaseError(messageOf(wire_.get(), alone.get()));
            execution.rowsAffected = std::atoll(PQcmdTuples(alone.get()));
            return execution;
        }
        if (!guard)
            endStatementGuard("");
        if (readOnly() && refusedAsReadOnly(ran.get()))
            throw ReadOnlyError(failure);
        throw DatabaseError(failure);
    }
    execution.rowsAffected = std::atoll(PQcmdTuples(ran.get()));
    std::string tag = PQcmdStatus(ran.get());
    tag = tag.substr(0, tag.find(' '));
    if (!guard) {
        endStatementGuard(tag);
        return execution;
    }
    const TableStates before = tableStatesOf(results[std::size_t(ownTransaction ? 1 : 0)].get());
    const TableStates after = tableStatesOf(results.back().get());
    GuardedStatement pending{commandText, tag, ownTransaction, false};
    execution.sweeps = sweepsOf(before, after, pending.redo);
    if (execution.sweeps.empty()) {
        if (pending.redo)
            runAgain(commandText);
        keepGuard(pending);
        return execution;
    }
    pendingGuard_ = std::move(pending);
    return execution;
}

std::string PgBackend::placeholder(int n) const { return "$" + std::to_string(n); }

// By the server's own type names (format_type): SQLite's name rules would
// read "interval" or "point" as integers.
Affinity PgBackend::affinity(const ColumnInfo &column) const
{
    const std::string &t = column.declaredType;
    if (t == "smallint" || t == "integer" || t == "bigint" || t == "oid")
        return Affinity::Integer;
    if (t == "real" || t == "double precision")
        return Affinity::Real;
    if (t == "text" || t.rfind("character", 0) == 0 || t == "name")
        return Affinity::Text;
    if (t == "bytea")
        return Affinity::Blob;
    return Affinity::Numeric; // the server converts the text exactly: numeric, dates, boolean …
}

// The same type and bytes: floats by their binary form, everything else by
// the text of the type's own output function (format's %s), compared
// byte for byte. Neither has a collation or a type's equality to soften it
// (citext, ICU, interval '1 day' = '24 hours'), and both exist for every
// type, json and point too. format('%s', NULL) is the empty text: a value
// that was read holds no NULL now.
std::string PgBackend::sameValue(const std::string &column, const ColumnInfo &info, const Value &value, bool key,
                                 const Bind &bind) const
{
    if (value.isNull())
        return column + " IS NULL";
    std::string exact;
    const std::string p = bind(value);
    if (value.type == ValueType::Real && info.declaredType == "double precision")
        exact = "float8send(" + column + ") = float8send(" + p + "::float8)";
    else if (value.type == ValueType::Real && info.declaredType == "real")
        exact = "float4send(" + column + ") = float4send(" + p + "::float4)";
    else if (value.type == ValueType::Real)
        exact = column + " IS NOT NULL AND format('%s', " + column + ") COLLATE \"C\" = format('%s', " + p + "::float8)";
    else if (value.type == ValueType::Blob)
        exact = column + " IS NOT NULL AND format('%s', " + column + ") COLLATE \"C\" = format('%s', " + p + "::bytea)";
    else
        exact = column + " IS NOT NULL AND format('%s', " + column + ") COLLATE \"C\" = " + p + "::text";
    // The key's own equality, with a parameter of the key's type, finds the
    // row by its index.
    return key ? "(" + column + " = " + bind(value) + " AND " + exact + ")" : "(" + exact + ")";
}

bool PgBackend::userTransactionOpen() const
{
    if (!wire_.get())
        return false;
    PGTransactionStatusType status = PQtransactionStatus(wire_.get());
    // While a result streams in, the state is the one its statement ran in.
    if (status == PQTRANS_ACTIVE)
        return transactionOpen_;
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void PgBackend::endUserTransaction(bool commit) { run(commit ? "COMMIT" : "ROLLBACK"); }

void PgBackend::run(const char *sqlText)
{
    if (!isOpen())
        throw DatabaseError(messages::kNotConnected);
    PgResult r = wire_.exec(sqlText);
    if (!succeeded(r))
        throw DatabaseError(messageOf(wire_.get(), r.get()));
}

// Inside a transaction the user opened, a savepoint keeps our write whole
// without ending theirs. Floats read back exactly within it.
void PgBackend::beginTransaction()
{
    if (!isOpen())
        throw DatabaseError(messages::kNotConnected);
    noteTransaction();
    savepoint_ = PQtransactionStatus(wire_.get()) == PQTRANS_INTRANS;
    try {
        run(((savepoint_ ? std::string(kWriteSavepoint) : std::string("BEGIN")) + "; SET LOCAL extra_float_digits = 3")
                .c_str());
    } catch (const DatabaseError &) {
        // Nothing of the write has been sent: connect again and begin there
        // (open() refuses when the user's transaction went with the old one).
        if (!broken())
            throw;
        open();
        savepoint_ = false;
        run("BEGIN; SET LOCAL extra_float_digits = 3");
    }
}

void PgBackend::commitTransaction()
{
    try {
        run(commitWriteSql(savepoint_));
    } catch (const DatabaseError &e) {
        // Broken while committing: the server may have committed or not.
        if (savepoint_ || !broken())
            throw;
        throw DatabaseError(std::string(e.what()) + "。" + kCommitInDoubt);
    }
}

void PgBackend::rollbackTransaction()
{
    // A broken connection took its transaction with it: the server undid it.
    if (broken())
        return;
    run(rollbackWriteSql(savepoint_));
}

WriteOutcome PgBackend::executeWrite(const std::string &statement, const std::vector<Value> &parameters)
{
    if (!isOpen())
        throw DatabaseError(messages::kNotConnected);
    std::vector<std::optional<std::string>> texts;
    texts.reserve(parameters.size());
    for (const Value &v : parameters)
        texts.push_back(parameterText(v));
    std::vector<const char *> values;
    for (const auto &t : texts)
        values.push_back(t ? t->c_str() : nullptr);
    PgResult r = wire_.execParams(statement.c_str(), int(values.size()), values.data());
    if (!succeeded(r)) {
        const char *state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state ? state : "";
        // lock_not_available (lock_timeout), deadlock_detected
        if (code == "55P03" || code == "40P01")
            throw LockedError(messageOf(wire_.get(), r.get()));
        throw DatabaseError(messageOf(wire_.get(), r.get()));
    }
    WriteOutcome outcome;
    outcome.rowsAffected = std::atoll(PQcmdTuples(r.get()));
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        ValueSink sink;
        for (int c = 0; c < PQnfields(r.get()); ++c)
            decodeCell(r.get(), row, c, valueTypeOf(PQftype(r.get(), c)), sink);
        outcome.rows.push_back(std::move(sink.values));
    }
    return outcome;
}

} // namespace data
