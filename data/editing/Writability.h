#pragma once
#include "data/engines/ColumnInfo.h"
#include "data/Messages.h"
#include "data/engines/TableKeys.h"

#include <string>
#include <vector>

namespace data {

// A base table that rows of a result can be written to: its whole key is in
// the result.
struct BaseTable {
    std::string schema;
    std::string name;
    std::vector<std::string> keyColumns;
    std::vector<int> keyFields; // the result column of each key column
    std::vector<int> fields;    // every result column that is one of its columns
};

// Which columns of a result take changes, and whether rows can be added or
// deleted. A column is editable when it is a plain column of a base table
// whose key columns are all in the result, and the engine does not assign it.
// The engine's metadata does not tell two instances of one table apart, so a
// table column that appears twice is read-only, and a table whose key
// appears twice is not written at all.
class Writability {
public:
    Writability() = default;
    // keys: the key columns of each origin table, as the cursor read them.
    static Writability of(const std::vector<ColumnInfo> &columns, const TableKeys &keys);
    // Nothing of the result takes changes, each cell saying why.
    static Writability readOnly(std::size_t columns, const std::string &reason);

    bool editable(int column) const;
    bool anyEditable() const;
    // Why a column takes no changes, for the user; empty for an editable one.
    std::string readOnlyReason(int column) const;
    const std::vector<BaseTable> &tables() const { return tables_; }
    // The table in tables() that a result column belongs to, or -1.
    int tableOf(int column) const;

    // The table new rows go to, or -1 with the reason in insertRefusal().
    int insertTable() const { return insertTable_; }
    const std::string &insertRefusal() const { return insertRefusal_; }
    int deleteTable() const { return deleteTable_; }
    const std::string &deleteRefusal() const { return deleteRefusal_; }

private:
    std::vector<BaseTable> tables_;
    std::vector<int> tableOf_;
    std::vector<std::string> readOnlyReason_;
    int insertTable_ = -1;
    std::string insertRefusal_ = messages::kNoNewRows;
    int deleteTable_ = -1;
    std::string deleteRefusal_ = messages::kNoDeletes;
};

} // namespace data
