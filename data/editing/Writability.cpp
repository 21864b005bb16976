/*
 * Works out, from the origins of a result's columns and the keys of their tables, which columns
 * take changes and which table takes new rows or deletions. of() groups the columns by table,
 * keeps the tables whose whole key appears exactly once, then derives the insert and delete
 * targets from those. Each column starts with a reason for being read-only, and an empty reason is
 * what makes it editable.
 */
#include "data/editing/Writability.h"

#include "data/Messages.h"

#include <algorithm>
#include <map>
#include <set>

namespace data {

namespace {

// The set runs in ascending order, so the names come in the order of the tables' places in the
// list.
std::string tableList(const std::vector<BaseTable> &tables, const std::set<int> &which)
{
    std::string names;
    for (int t : which)
        names += (names.empty() ? "" : ", ") + tables[std::size_t(t)].name;
    return names;
}

} // namespace

Writability Writability::readOnly(std::size_t columns, const std::string &reason)
{
    Writability w;
    // With tables_ left empty and both target tables at -1, the reason given is the answer to
    // every question about this result.
    w.tableOf_.assign(columns, -1);
    w.readOnlyReason_.assign(columns, reason);
    w.insertRefusal_ = w.deleteRefusal_ = reason;
    return w;
}

Writability Writability::of(const std::vector<ColumnInfo> &columns, const TableKeys &keys)
{
    Writability w;
    const int n = int(columns.size());
    w.tableOf_.assign(std::size_t(n), -1);
    // Columns without an origin keep this reason; the steps below replace it for the others.
    w.readOnlyReason_.assign(std::size_t(n), messages::kColumnComputed);
    if (std::any_of(columns.begin(), columns.end(), [](const ColumnInfo &c) { return c.fromCompound; })) {
        w.readOnlyReason_.assign(std::size_t(n), messages::kCompoundResult);
        w.insertRefusal_ = w.deleteRefusal_ = messages::kCompoundResult;
        return w;
    }

    using TableName = std::pair<std::string, std::string>;
    std::map<TableName, std::map<std::string, std::vector<int>>> fieldsOf; // table -> origin column -> fields
    // The map sorts by name, so this list keeps the order in which tables first appear in the
    // result; their indices follow it.
    std::vector<TableName> order;
    for (int i = 0; i < n; ++i) {
        const ColumnInfo &c = columns[std::size_t(i)];
        if (!c.hasOrigin())
            continue;
        // An ambiguous column stays out of fieldsOf, so it can't serve as a key field either: a
        // table whose key column is ambiguous counts as one without its key.
        if (c.originAmbiguous) {
            w.readOnlyReason_[std::size_t(i)] = messages::kColumnAmbiguous;
            continue;
        }
        const TableName table{c.originDatabase, c.originTable};
        if (!fieldsOf.count(table))
            order.push_back(table);
        fieldsOf[table][c.originColumn].push_back(i);
    }

    for (const TableName &table : order) {
        const auto &byColumn = fieldsOf[table];
        const auto key = keys.find(table);
        BaseTable base{table.first, table.second, key == keys.end() ? std::vector<std::string>{} : key->second, {}, {}};
        const auto explain = [&](const std::string &reason) {
            for (const auto &[column, fields] : byColumn)
                for (int f : fields)
                    w.readOnlyReason_[std::size_t(f)] = reason;
        };
        if (base.keyColumns.empty()) {
            explain(messages::kColumnTableWithoutKey);
            continue; // nothing locates one of its rows
        }
        bool keyed = true;
        for (const std::string &k : base.keyColumns) {
            const auto it = byColumn.find(k);
            // A key column must appear exactly once. With a key of (a, b) and a result holding a,
            // b and b again, nothing tells which b belongs to the row, so the table is dropped.
            if (it == byColumn.end() || it->second.size() != 1) {
                keyed = false;
                break;
            }
            base.keyFields.push_back(it->second.front());
        }
        if (!keyed) {
            explain(messages::columnWithoutKey(base.name));
            continue;
        }
        // The index the table will have once it is pushed below; tables skipped above use up no
        // index, so tableOf_ and tables_ agree.
        const int t = int(w.tables_.size());
        for (const auto &[column, fields] : byColumn) {
            // A repeated column that isn't part of the key costs only itself: it gets no table and
            // no place in base.fields, while the rest of the table stays writable.
            if (fields.size() != 1) {
                for (int f : fields)
                    w.readOnlyReason_[std::size_t(f)] = messages::kColumnRepeated;
                continue;
            }
            const int f = fields.front();
            base.fields.push_back(f);
            w.tableOf_[std::size_t(f)] = t;
            // An auto-increment column still belongs to its table and is listed in its fields; it
            // just can't be edited.
            w.readOnlyReason_[std::size_t(f)] = columns[std::size_t(f)].autoIncrement ? messages::kColumnAutoIncrement : "";
        }
        // The loop above went by column name; sorting puts the fields back into result order.
        std::sort(base.fields.begin(), base.fields.end());
        w.tables_.push_back(std::move(base));
    }

    std::set<int> editableTables;
    for (int i = 0; i < n; ++i)
        if (w.editable(i))
            editableTables.insert(w.tableOf_[std::size_t(i)]);
    // Inserting counts tables with an editable column, deleting counts every table kept. If orders
    // has an editable column and customers shows only its auto-increment key, new rows go to
    // orders, but deleting is refused because two tables remain.
    if (editableTables.size() == 1)
        w.insertTable_ = *editableTables.begin();
    else if (editableTables.empty())
        w.insertRefusal_ = messages::kNoInsertNothingEditable;
    else
        w.insertRefusal_ = messages::noInsertSeveralTables(tableList(w.tables_, editableTables));

    std::set<int> all;
    for (int t = 0; t < int(w.tables_.size()); ++t)
        all.insert(t);
    if (all.size() == 1)
        w.deleteTable_ = 0;
    else if (all.empty())
        w.deleteRefusal_ = messages::kNoDeleteNoKey;
    else
        w.deleteRefusal_ = messages::noDeleteSeveralTables(tableList(w.tables_, all));
    return w;
}

// A column takes changes exactly when nothing says why not.
bool Writability::editable(int column) const
{
    // A column outside the result isn't editable, though readOnlyReason() gives an empty text for
    // it too; so an empty reason alone proves nothing unless the index is in range.
    return column >= 0 && column < int(readOnlyReason_.size()) && readOnlyReason_[std::size_t(column)].empty();
}

bool Writability::anyEditable() const
{
    return std::any_of(readOnlyReason_.begin(), readOnlyReason_.end(), [](const std::string &why) { return why.empty(); });
}

std::string Writability::readOnlyReason(int column) const
{
    return column >= 0 && column < int(readOnlyReason_.size()) ? readOnlyReason_[std::size_t(column)] : std::string();
}

int Writability::tableOf(int column) const
{
    return column >= 0 && column < int(tableOf_.size()) ? tableOf_[std::size_t(column)] : -1;
}

} // namespace data
