/*
 * Default answers for an engine that overrides none of these methods: standard SQL spelling for
 * names, parameters and comparisons, no primary key, and a DatabaseError from every transaction or
 * write call.
 */
#include "data/Backend.h"

#include "data/DatabaseError.h"

namespace data {

namespace {
// Marked noreturn, so executeWrite may end without returning a value.
[[noreturn]] void cannotWrite() { throw DatabaseError("This database engine cannot write rows back"); }
} // namespace

std::vector<std::string> Backend::primaryKey(const std::string &, const std::string &) { return {}; }

// Doubles each quote inside the name so it cannot end the identifier early: a"b becomes "a""b".
std::string Backend::quoteIdentifier(std::string_view name) const
{
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string Backend::placeholder(int) const { return "?"; }

// With plain =, comparing NULL to NULL gives NULL and the row would not match.
std::string Backend::nullSafeEquals(const std::string &left, const std::string &right) const
{
    return left + " IS NOT DISTINCT FROM " + right;
}

Affinity Backend::affinity(const ColumnInfo &column) const { return affinityOf(column.declaredType); }

void Backend::beginTransaction() { cannotWrite(); }
void Backend::commitTransaction() { cannotWrite(); }
void Backend::rollbackTransaction() { cannotWrite(); }

WriteOutcome Backend::executeWrite(const std::string &, const std::vector<Value> &) { cannotWrite(); }

} // namespace data
