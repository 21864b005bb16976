#pragma once
#include "data/engines/ColumnInfo.h"
#include "data/store/Value.h"
#include "data/editing/Writability.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace data {

class Backend;

// Writes one row of a result back to its base tables: each write is one
// transaction, rolled back whole on any failure. An update finds its row by
// the key and the changed columns as they were read, a delete by every
// column read from the table; each compared exactly (same type, same bytes).
// So a change someone else made to those columns in between is reported,
// never overwritten or deleted (optimistic locking). A row that still holds
// what was read and takes no write all the same (a rule, a trigger, a
// row-level policy) is said to be refused, not changed.
//
// After an update or an insert each table's row is read again by its key in
// the same transaction: the row then holds what the database stored (a
// column's type, a default, a trigger's change), not what was typed.
struct WrittenRow {
    std::vector<Value> row;
    // A table's row could not be found again by its key (a trigger changed
    // the key): the row holds what was written there.
    bool found = true;
};

class RowWriter {
public:
    RowWriter(Backend &backend, const std::vector<ColumnInfo> &columns, const Writability &writability);

    // Each takes the row as read (or changes by result column) and gives the
    // row as the database now holds it. Throws DatabaseError.
    WrittenRow update(const std::vector<Value> &original, const std::map<int, Value> &changes);
    WrittenRow insert(const std::map<int, Value> &given);
    void remove(const std::vector<Value> &original);
    // A deleted row inserted again with its old values, its key among them.
    WrittenRow reinsert(const std::vector<Value> &original);
    // The row as the database now holds it, found by each table's key as
    // read; nothing when a table no longer has it. Columns of no table keep
    // their values.
    std::optional<std::vector<Value>> reread(const std::vector<Value> &original);

private:
    struct Statement {
        std::string text;
        std::vector<Value> parameters;
        std::string bind(Backend &backend, Value v);
    };

    std::string tableName(const BaseTable &table) const;
    std::string column(int field) const;
    std::string returningKey(const BaseTable &table) const;
    void where(Statement &s, const BaseTable &table, const std::vector<int> &fields, const std::vector<Value> &original) const;
    // The key a RETURNING clause gave back, in the row's places.
    std::vector<Value> returnedKey(const BaseTable &table, const std::vector<std::vector<Value>> &rows) const;
    // The table's columns of the row found by the key in row's places,
    // exactly as read, or by the key's own equality.
    std::optional<std::vector<Value>> readBack(const BaseTable &table, const std::vector<Value> &row,
                                               bool exactKey) const;
    // Whether the row still matches the write's criteria, so that the write
    // that found nothing was refused rather than overtaken.
    bool stillAsRead(const BaseTable &table, const std::vector<int> &fields, const std::vector<Value> &original) const;
    void takeBack(const BaseTable &table, const std::vector<Value> &keyed, std::vector<Value> &row, bool &found) const;

    Backend &backend_;
    const std::vector<ColumnInfo> &columns_;
    const Writability &writability_;
};

} // namespace data
