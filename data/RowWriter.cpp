/*
 * Turns edits of one result row into parameterised SQL and runs it through a Backend. The update,
 * insert and remove methods ask Writability for permission before any SQL runs, build a Statement
 * whose text and parameters grow together, and execute it inside inTransaction, so a check that
 * throws after the write also undoes it. Update and insert then copy the RETURNING values into the
 * row they give back, while reread selects by key alone without a transaction. The backend,
 * columns and writability are held by reference and must outlive the writer.
 */
#include "data/RowWriter.h"

#include "data/Backend.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"

#include <algorithm>
#include <exception>

namespace data {

namespace {


// The begin stands outside the try, so a transaction that never started is not rolled back. A
// failing commit is inside it and does lead to a rollback.
template <class Write>
void inTransaction(Backend &backend, Write write)
{
    backend.beginTransaction();
    try {
        write();
        backend.commitTransaction();
    } catch (...) {
        // Held as a pointer so the original exception, with its exact type, survives the nested
        // try below; a RowChangedError thrown in write() reaches the caller as one.
        const std::exception_ptr failure = std::current_exception();
        try {
            backend.rollbackTransaction();
        } catch (const DatabaseError &undo) {
            // This text stays only when the first failure is not a std::exception and so has no
            // message of its own.
            std::string first = messages::kWriteAndUndoFailed;
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception &e) {
                first = e.what();
            } catch (...) {
            }
            throw DatabaseError(messages::undoFailedToo(first, undo.what()));
        }
        std::rethrow_exception(failure);
    }
}

// Exactly one row: none means it changed or went since it was read; more
// means the key does not single it out, and nothing of it may stay.
void requireOneRow(std::int64_t affected, const char *lost, const BaseTable &table)
{
    // Both throws happen inside the transaction callback, which is what undoes the write: 0 rows
    // gives RowChangedError, 3 rows a DatabaseError naming the count.
    if (affected == 0)
        throw RowChangedError(lost);
    if (affected != 1)
        throw DatabaseError(messages::keyMatchesRows(table.name, affected));
}

} // namespace

RowWriter::RowWriter(Backend &backend, const std::vector<ColumnInfo> &columns, const Writability &writability)
    : backend_(backend), columns_(columns), writability_(writability)
{
}

std::string RowWriter::Statement::bind(Backend &backend, Value v)
{
    // The value goes in first, so the new size is its 1-based number: the third value bound gets
    // placeholder 3.
    parameters.push_back(std::move(v));
    return backend.placeholder(int(parameters.size()));
}

std::string RowWriter::tableName(const BaseTable &table) const
{
    return backend_.quoteIdentifier(table.schema) + "." + backend_.quoteIdentifier(table.name);
}

std::string RowWriter::column(int field) const
{
    // Uses the base table's column name, not the result's: for "SELECT qty AS amount" the SQL must
    // name qty.
    return backend_.quoteIdentifier(columns_[std::size_t(field)].originColumn);
}

std::string RowWriter::returning(const BaseTable &table) const
{
    // Lists the columns in the order of table.fields; takeReturned relies on that order to put
    // each value back in its place.
    std::string text = " RETURNING ";
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        text += (i ? ", " : "") + column(table.fields[i]);
    return text;
}

void RowWriter::where(Statement &s, const BaseTable &table, const std::vector<int> &fields,
                      const std::vector<Value> &original) const
{
    // Key fields come first and a field already among them is not repeated, so the index alone
    // tells a key criterion below. With key {0} and fields {0, 3} the criteria are {0, 3}, and
    // only the first is a key.
    std::vector<int> criteria = table.keyFields;
    for (int f : fields)
        if (std::find(criteria.begin(), criteria.end(), f) == criteria.end())
            criteria.push_back(f);
    // The backend calls this only when its comparison needs a parameter; the numbering carries on
    // from values the statement already holds, such as those in SET.
    const Backend::Bind bind = [&](const Value &v) { return s.bind(backend_, v); };
    s.text += " WHERE ";
    for (std::size_t i = 0; i < criteria.size(); ++i) {
        const auto f = std::size_t(criteria[i]);
        const bool key = i < table.keyFields.size();
        s.text += (i ? " AND " : "") + backend_.sameValue(column(int(f)), columns_[f], original[f], key, bind);
    }
}

void RowWriter::takeReturned(const BaseTable &table, const std::vector<std::vector<Value>> &rows,
                             std::vector<Value> &row) const
{
    if (rows.size() != 1 || rows.front().size() != table.fields.size())
        throw DatabaseError(messages::rowNotGivenBack(table.name));
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        row[std::size_t(table.fields[i])] = rows.front()[i];
}

std::vector<Value> RowWriter::update(const std::vector<Value> &original, const std::map<int, Value> &changes)
{
    // One statement per base table, in the order of the first column changed in each.
    std::vector<int> order;
    // Changes are walked by ascending field number. Fields 1 and 4 of table 2 and field 3 of table
    // 0 give the order {2, 0}, with changedOf[2] = {1, 4}. A refused field throws here, before any
    // transaction begins.
    std::map<int, std::vector<int>> changedOf;
    for (const auto &[field, value] : changes) {
        if (!writability_.editable(field))
            throw DatabaseError(messages::fieldCannotBeChanged(columns_[std::size_t(field)].name));
        const int t = writability_.tableOf(field);
        if (!changedOf.count(t))
            order.push_back(t);
        changedOf[t].push_back(field);
    }
    // Starts from the old values, so columns of tables that are not updated keep them.
    std::vector<Value> row = original;
    inTransaction(backend_, [&] {
        for (int t : order) {
            const BaseTable &table = writability_.tables()[std::size_t(t)];
            Statement s;
            s.text = "UPDATE " + tableName(table) + " SET ";
            const std::vector<int> &changed = changedOf[t];
            // The new values are bound before where() binds the old ones: one changed column takes
            // the first placeholder and the criteria those after it.
            for (std::size_t i = 0; i < changed.size(); ++i)
                s.text += (i ? ", " : "") + column(changed[i]) + " = " + s.bind(backend_, changes.at(changed[i]));
            where(s, table, changed, original);
            s.text += returning(table);
            const WriteOutcome outcome = backend_.executeWrite(s.text, s.parameters);
            requireOneRow(outcome.rowsAffected, messages::kRowLostForUpdate, table);
            takeReturned(table, outcome.rows, row);
        }
    });
    return row;
}

std::vector<Value> RowWriter::insert(const std::map<int, Value> &given)
{
    if (writability_.insertTable() < 0)
        throw DatabaseError(writability_.insertRefusal());
    const BaseTable &table = writability_.tables()[std::size_t(writability_.insertTable())];
    Statement s;
    std::string names, values;
    for (const auto &[field, value] : given) {
        // A row can be added to one table only, so an editable column of another table is refused
        // too.
        if (!writability_.editable(field) || writability_.tableOf(field) != writability_.insertTable())
            throw DatabaseError(messages::fieldCannotBeGiven(columns_[std::size_t(field)].name));
        names += (names.empty() ? "" : ", ") + column(field);
        values += (values.empty() ? "" : ", ") + s.bind(backend_, value);
    }
    // With nothing given, an empty column list would not be valid SQL, hence DEFAULT VALUES.
    s.text = "INSERT INTO " + tableName(table) +
             (names.empty() ? std::string(" DEFAULT VALUES") : " (" + names + ") VALUES (" + values + ")") +
             returning(table);
    // Columns outside the insert table have no value to come back and stay default-constructed.
    std::vector<Value> row(columns_.size());
    inTransaction(backend_, [&] {
        const WriteOutcome outcome = backend_.executeWrite(s.text, s.parameters);
        if (outcome.rowsAffected != 1)
            throw DatabaseError(messages::rowNotAdded(table.name));
        takeReturned(table, outcome.rows, row);
    });
    return row;
}

void RowWriter::remove(const std::vector<Value> &original)
{
    if (writability_.deleteTable() < 0)
        throw DatabaseError(writability_.deleteRefusal());
    const BaseTable &table = writability_.tables()[std::size_t(writability_.deleteTable())];
    // Every column read from the table must still hold what the user saw.
    Statement s;
    s.text = "DELETE FROM " + tableName(table);
    where(s, table, table.fields, original);
    inTransaction(backend_, [&] {
        const WriteOutcome outcome = backend_.executeWrite(s.text, s.parameters);
        requireOneRow(outcome.rowsAffected, messages::kRowLostForDelete, table);
    });
}

std::optional<std::vector<Value>> RowWriter::reread(const std::vector<Value> &original)
{
    // Each table is looked up by its key as read, with no further criteria. One missing row makes
    // the whole result nullopt, even if other tables were found.
    std::vector<Value> row = original;
    for (const BaseTable &table : writability_.tables()) {
        Statement s;
        s.text = "SELECT ";
        for (std::size_t i = 0; i < table.fields.size(); ++i)
            s.text += (i ? ", " : "") + column(table.fields[i]);
        s.text += " FROM " + tableName(table);
        where(s, table, {}, original);
        // Used for a SELECT because it binds parameters and hands back rows; rowsAffected is not
        // looked at.
        const WriteOutcome outcome = backend_.executeWrite(s.text, s.parameters);
        if (outcome.rows.empty())
            return std::nullopt;
        if (outcome.rows.size() != 1 || outcome.rows.front().size() != table.fields.size())
            throw DatabaseError(messages::keyMatchesRows(table.name, std::int64_t(outcome.rows.size())));
        for (std::size_t i = 0; i < table.fields.size(); ++i)
            row[std::size_t(table.fields[i])] = outcome.rows.front()[i];
    }
    return row;
}

} // namespace data
