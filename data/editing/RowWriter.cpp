/*
 * Turns changes to a result row into parameterised INSERT, UPDATE and DELETE statements on the
 * base tables behind it. UPDATE and DELETE look for the row by its key together with old values,
 * so a row whose compared fields changed in the meantime matches nothing and the write fails
 * instead of overwriting it. Writes run inside inTransaction, and those that leave a row behind
 * read it back before the commit, so the caller gets what the database holds. Rows are vectors
 * with one value per result column, while the values read back follow a table's own field list.
 */
#include "data/editing/RowWriter.h"

#include "data/engines/Backend.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"

#include <algorithm>
#include <exception>

namespace data {

namespace {


template <class Write>
void inTransaction(Backend &backend, Write write)
{
    // Begun outside the try, because when this fails there is no transaction to roll back. The
    // commit is inside, so a failed commit leads to a rollback as well.
    backend.beginTransaction();
    try {
        write();
        backend.commitTransaction();
    } catch (...) {
        // Held as a pointer because the rollback may throw in turn. Rethrowing it afterwards keeps
        // its type, by which RowEditor tells a RowChangedError from other failures.
        const std::exception_ptr failure = std::current_exception();
        try {
            backend.rollbackTransaction();
        } catch (const DatabaseError &undo) {
            std::string first = messages::kWriteAndUndoFailed;
            // Thrown again only to get at its text; for anything that is not a std::exception the
            // general message stays.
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

// More than one row means the key does not single it out, and nothing of
// the write may stay.
void requireAtMostOneRow(std::int64_t affected, const BaseTable &table)
{
    if (affected > 1)
        throw DatabaseError(messages::keyMatchesRows(table.name, affected));
}

} // namespace

RowWriter::RowWriter(Backend &backend, const std::vector<ColumnInfo> &columns, const Writability &writability)
    : backend_(backend), columns_(columns), writability_(writability)
{
}

// The value is added before the size is taken, so the first one gets placeholder 1. Callers bind
// in the order in which the placeholders appear in the text, which keeps text and parameters in
// step.
std::string RowWriter::Statement::bind(Backend &backend, Value v)
{
    parameters.push_back(std::move(v));
    return backend.placeholder(int(parameters.size()));
}

std::string RowWriter::tableName(const BaseTable &table) const
{
    return backend_.quoteIdentifier(table.schema) + "." + backend_.quoteIdentifier(table.name);
}

// Takes the column's name in its base table, since the result may show it under an alias.
std::string RowWriter::column(int field) const
{
    return backend_.quoteIdentifier(columns_[std::size_t(field)].originColumn);
}

// The columns follow the order of keyFields, and returnedKey() relies on this to put each value in
// its place.
std::string RowWriter::returningKey(const BaseTable &table) const
{
    std::string text = " RETURNING ";
    for (std::size_t i = 0; i < table.keyFields.size(); ++i)
        text += (i ? ", " : "") + column(table.keyFields[i]);
    return text;
}

void RowWriter::where(Statement &s, const BaseTable &table, const std::vector<int> &fields,
                      const std::vector<Value> &original) const
{
    // The key comes first and a field already in it is not added twice: key {0} with fields {0, 2}
    // gives the criteria {0, 2}.
    std::vector<int> criteria = table.keyFields;
    for (int f : fields)
        if (std::find(criteria.begin(), criteria.end(), f) == criteria.end())
            criteria.push_back(f);
    const Backend::Bind bind = [&](const Value &v) { return s.bind(backend_, v); };
    s.text += " WHERE ";
    for (std::size_t i = 0; i < criteria.size(); ++i) {
        const auto f = std::size_t(criteria[i]);
        // Only the leading entries are the key, and sameValue is told which they are. The values
        // come from original, so an update that changes the key still looks for the old one.
        const bool key = i < table.keyFields.size();
        s.text += (i ? " AND " : "") + backend_.sameValue(column(int(f)), columns_[f], original[f], key, bind);
    }
}

// Expects exactly one row with one value for each key field. The answer is as wide as a result
// row, with just the key fields filled in, because readBack() looks values up by result column.
std::vector<Value> RowWriter::returnedKey(const BaseTable &table, const std::vector<std::vector<Value>> &rows) const
{
    if (rows.size() != 1 || rows.front().size() != table.keyFields.size())
        throw DatabaseError(messages::rowNotGivenBack(table.name));
    std::vector<Value> keyed(columns_.size());
    for (std::size_t i = 0; i < table.keyFields.size(); ++i)
        keyed[std::size_t(table.keyFields[i])] = rows.front()[i];
    return keyed;
}

// The values come back in the order of table.fields, so callers spread them over the result row
// through that list. No match gives nullopt, whose meaning the caller decides; more than one match
// throws.
std::optional<std::vector<Value>> RowWriter::readBack(const BaseTable &table, const std::vector<Value> &row,
                                                     bool exactKey) const
{
    Statement s;
    s.text = "SELECT ";
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        s.text += (i ? ", " : "") + column(table.fields[i]);
    s.text += " FROM " + tableName(table);
    if (exactKey) {
        where(s, table, {}, row);
    } else {
        // The key is unique under its own equality: that finds the row
        // written, whatever the text the key was given in ('01' for 1).
        s.text += " WHERE ";
        for (std::size_t i = 0; i < table.keyFields.size(); ++i) {
            const int f = table.keyFields[i];
            const Value &v = row[std::size_t(f)];
            // A NULL has to be tested with IS NULL, because in SQL a comparison with = NULL is
            // never true.
            s.text += (i ? " AND " : "") + column(f) + (v.isNull() ? std::string(" IS NULL") : " = " + s.bind(backend_, v));
        }
    }
    const WriteOutcome outcome = backend_.executeWrite(s.text, s.parameters);
    if (outcome.rows.empty())
        return std::nullopt;
    if (outcome.rows.size() != 1 || outcome.rows.front().size() != table.fields.size())
        throw DatabaseError(messages::keyMatchesRows(table.name, std::int64_t(outcome.rows.size())));
    return outcome.rows.front();
}

// Tells apart the two reasons why a statement may affect no row. If the same criteria still match
// in a SELECT, the database itself held the write back, as a trigger can; if not, the row was
// changed or deleted. It must get the same fields and old values as the statement it follows.
bool RowWriter::stillAsRead(const BaseTable &table, const std::vector<int> &fields,
                            const std::vector<Value> &original) const
{
    Statement s;
    s.text = "SELECT 1 FROM " + tableName(table);
    where(s, table, fields, original);
    return backend_.executeWrite(s.text, s.parameters).rows.size() == 1;
}

// If the row is not found, it keeps the values it had and found becomes false. Nothing here sets
// found back to true, so in an update of several tables one missing row is enough.
void RowWriter::takeBack(const BaseTable &table, const std::vector<Value> &keyed, std::vector<Value> &row,
                         bool &found) const
{
    const std::optional<std::vector<Value>> stored = readBack(table, keyed, false);
    if (!stored) {
        found = false;
        return;
    }
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        row[std::size_t(table.fields[i])] = (*stored)[i];
}

WrittenRow RowWriter::update(const std::vector<Value> &original, const std::map<int, Value> &changes)
{
    // One statement per base table, in the order of the first column changed in each.
    std::vector<int> order;
    // If fields 1 and 4 belong to table 0 and field 3 to table 1, order becomes {0, 1} and
    // changedOf[0] becomes {1, 4}. A field that may not be edited throws here, before a
    // transaction is begun.
    std::map<int, std::vector<int>> changedOf;
    for (const auto &[field, value] : changes) {
        if (!writability_.editable(field))
            throw DatabaseError(messages::fieldCannotBeChanged(columns_[std::size_t(field)].name));
        const int t = writability_.tableOf(field);
        if (!changedOf.count(t))
            order.push_back(t);
        changedOf[t].push_back(field);
    }
    // The old row with the changes laid over it; reading back then replaces the fields of the
    // tables written, and those of other tables keep their old values.
    WrittenRow written{original};
    for (const auto &[field, value] : changes)
        written.row[std::size_t(field)] = value;
    // The tables share one transaction: if the second one's row has changed, the first one's
    // update is rolled back too.
    inTransaction(backend_, [&] {
        std::vector<std::vector<Value>> keys;
        for (int t : order) {
            const BaseTable &table = writability_.tables()[std::size_t(t)];
            Statement s;
            s.text = "UPDATE " + tableName(table) + " SET ";
            const std::vector<int> &changed = changedOf[t];
            for (std::size_t i = 0; i < changed.size(); ++i)
                s.text += (i ? ", " : "") + column(changed[i]) + " = " + s.bind(backend_, changes.at(changed[i]));
            where(s, table, changed, original);
            const WriteOutcome outcome = backend_.executeWrite(s.text, s.parameters);
            // Checked inside the transaction and before the conflict is assumed, because a
            // RowChangedError makes RowEditor read the row again on cancel, which would be no help
            // where the database refuses the change.
            if (outcome.rowsAffected == 0 && stillAsRead(table, changed, original))
                throw DatabaseError(messages::kUpdateRefused);
            if (outcome.rowsAffected == 0)
                throw RowChangedError(messages::kRowLostForUpdate);
            requireAtMostOneRow(outcome.rowsAffected, table);
            // Its key as written: RETURNING would refuse a table with rules.
            std::vector<Value> keyed(columns_.size());
            // Taken from the new values, not the old: when an update changes the key from 5 to 7,
            // the WHERE looks for 5 but the row is read back under 7.
            for (int f : table.keyFields)
                keyed[std::size_t(f)] = written.row[std::size_t(f)];
            keys.push_back(std::move(keyed));
        }
        // After every statement: a trigger of a later one may change an earlier one's row.
        for (std::size_t i = 0; i < order.size(); ++i)
            takeBack(writability_.tables()[std::size_t(order[i])], keys[i], written.row, written.found);
    });
    return written;
}

WrittenRow RowWriter::insert(const std::map<int, Value> &given)
{
    if (writability_.insertTable() < 0)
        throw DatabaseError(writability_.insertRefusal());
    const BaseTable &table = writability_.tables()[std::size_t(writability_.insertTable())];
    Statement s;
    std::string names, values;
    for (const auto &[field, value] : given) {
        // A result may join several tables, but a new row goes into one of them, so a value for a
        // field of another table is refused.
        if (!writability_.editable(field) || writability_.tableOf(field) != writability_.insertTable())
            throw DatabaseError(messages::fieldCannotBeGiven(columns_[std::size_t(field)].name));
        names += (names.empty() ? "" : ", ") + column(field);
        values += (values.empty() ? "" : ", ") + s.bind(backend_, value);
    }
    // The key comes back where the database assigns any of it.
    const bool keyGiven = std::all_of(table.keyFields.begin(), table.keyFields.end(),
                                      [&](int f) { return given.count(f) > 0; });
    // With no values given the statement ends in DEFAULT VALUES, as standard SQL has no empty
    // column list. If only one of two key fields is given, RETURNING asks for both.
    s.text = "INSERT INTO " + tableName(table) +
             (names.empty() ? std::string(" DEFAULT VALUES") : " (" + names + ") VALUES (" + values + ")") +
             (keyGiven ? std::string() : returningKey(table));
    WrittenRow written{std::vector<Value>(columns_.size())};
    for (const auto &[field, value] : given)
        written.row[std::size_t(field)] = value;
    inTransaction(backend_, [&] {
        const WriteOutcome outcome = backend_.executeWrite(s.text, s.parameters);
        if (outcome.rowsAffected != 1)
            throw DatabaseError(messages::rowNotAdded(table.name));
        // The key must be complete before takeBack(), which finds the new row by it and fills in
        // what the database gave the other columns.
        const std::vector<Value> keyed = keyGiven ? written.row : returnedKey(table, outcome.rows);
        for (int f : table.keyFields)
            written.row[std::size_t(f)] = keyed[std::size_t(f)];
        takeBack(table, keyed, written.row, written.found);
    });
    return written;
}

void RowWriter::remove(const std::vector<Value> &original)
{
    if (writability_.deleteTable() < 0)
        throw DatabaseError(writability_.deleteRefusal());
    const BaseTable &table = writability_.tables()[std::size_t(writability_.deleteTable())];
    // Every column read from the table must still hold what the user saw.
    Statement s;
    // Stricter than update(), which compares only the key and the changed fields.
    s.text = "DELETE FROM " + tableName(table);
    where(s, table, table.fields, original);
    inTransaction(backend_, [&] {
        const WriteOutcome outcome = backend_.executeWrite(s.text, s.parameters);
        if (outcome.rowsAffected == 0 && stillAsRead(table, table.fields, original))
            throw DatabaseError(messages::kDeleteRefused);
        if (outcome.rowsAffected == 0)
            throw RowChangedError(messages::kRowLostForDelete);
        requireAtMostOneRow(outcome.rowsAffected, table);
    });
}

// Puts back what remove() took, so it asks for the same table. The key is among the values
// written, which is why no RETURNING is needed and original itself serves to find the row again.
WrittenRow RowWriter::reinsert(const std::vector<Value> &original)
{
    if (writability_.deleteTable() < 0)
        throw DatabaseError(writability_.deleteRefusal());
    const BaseTable &table = writability_.tables()[std::size_t(writability_.deleteTable())];
    Statement s;
    std::string names, values;
    for (int field : table.fields) {
        names += (names.empty() ? "" : ", ") + column(field);
        values += (values.empty() ? "" : ", ") + s.bind(backend_, original[std::size_t(field)]);
    }
    s.text = "INSERT INTO " + tableName(table) + " (" + names + ") VALUES (" + values + ")";
    WrittenRow written{original};
    inTransaction(backend_, [&] {
        const WriteOutcome outcome = backend_.executeWrite(s.text, s.parameters);
        if (outcome.rowsAffected != 1)
            throw DatabaseError(messages::rowNotAdded(table.name));
        takeBack(table, original, written.row, written.found);
    });
    return written;
}

// Lays the current values of each base table over the old row; fields that belong to none of the
// tables keep their old values. One table without a match makes the whole answer nullopt, and
// RowEditor then marks the row as gone.
std::optional<std::vector<Value>> RowWriter::reread(const std::vector<Value> &original)
{
    std::vector<Value> row = original;
    for (const BaseTable &table : writability_.tables()) {
        // original holds the key as it was read, not as someone typed it, so the exact comparison
        // applies.
        const std::optional<std::vector<Value>> stored = readBack(table, original, true);
        if (!stored)
            return std::nullopt;
        for (std::size_t i = 0; i < table.fields.size(); ++i)
            row[std::size_t(table.fields[i])] = (*stored)[i];
    }
    return row;
}

} // namespace data
