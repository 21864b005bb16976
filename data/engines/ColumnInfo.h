#pragma once
#include <string>

namespace data {

// What the engine tells of one result column. The origin is filled only when
// the column is a plain column of a base table; that is what makes it writable.
struct ColumnInfo {
    std::string name;         // as the engine names it (may repeat or be empty)
    std::string declaredType; // declared type of the origin column, or of the expression
    std::string originDatabase;
    std::string originTable;
    std::string originColumn;
    bool autoIncrement = false;
    bool notNull = false;
    // The statement reads the origin table more than once (a self-join, a
    // subquery on it): nothing tells which of its rows the value came from.
    bool originAmbiguous = false;
    // The statement is a compound select (UNION, INTERSECT, EXCEPT), also one
    // inside a view it reads: its rows may come from any of its selects.
    bool fromCompound = false;

    bool hasOrigin() const { return !originTable.empty() && !originColumn.empty(); }
};

} // namespace data
