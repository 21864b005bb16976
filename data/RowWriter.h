#pragma once
#include "data/ColumnInfo.h"
#include "data/Value.h"
#include "data/Writability.h"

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
// never overwritten or deleted (optimistic locking).
class RowWriter {
public:
    RowWriter(Backend &backend, const std::vector<ColumnInfo> &columns, const Writability &writability);

    // Each takes the row as read (or changes by result column) and gives the
    // row as the database now holds it. Throws DatabaseError.
    std::vector<Value> update(const std::vector<Value> &original, const std::map<int, Value> &changes);
    std::vector<Value> insert(const std::map<int, Value> &given);
    void remove(const std::vector<Value> &original);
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
    std::string returning(const BaseTable &table) const;
    void where(Statement &s, const BaseTable &table, const std::vector<int> &fields, const std::vector<Value> &original) const;
    // Takes what a RETURNING clause gave back into the row.
    void takeReturned(const BaseTable &table, const std::vector<std::vector<Value>> &rows, std::vector<Value> &row) const;

    Backend &backend_;
    const std::vector<ColumnInfo> &columns_;
    const Writability &writability_;
};

} // namespace data
