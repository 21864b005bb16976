/*
 * Holds what an engine gets when it doesn't override the writing part of Backend: standard SQL for
 * the pieces of a statement, and a DatabaseError from the calls that would run a write or end a
 * transaction.
 */
#include "data/engines/Backend.h"

#include "data/DatabaseError.h"
#include "data/Messages.h"

namespace data {

namespace {
[[noreturn]] void cannotWrite() { throw DatabaseError(messages::kEngineCannotWrite); }
} // namespace

std::string quotedIdentifier(std::string_view name)
{
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string Backend::quoteIdentifier(std::string_view name) const { return quotedIdentifier(name); }

const char *Backend::commitWriteSql(bool savepoint) { return savepoint ? "RELEASE SAVEPOINT orderquery_write" : "COMMIT"; }

const char *Backend::rollbackWriteSql(bool savepoint)
{
    // ROLLBACK TO undoes the changes but leaves the savepoint in place, so the RELEASE must follow
    // to remove it. The text is then two statements.
    return savepoint ? "ROLLBACK TO SAVEPOINT orderquery_write; RELEASE SAVEPOINT orderquery_write" : "ROLLBACK";
}

std::string Backend::placeholder(int) const { return "?"; }

std::string Backend::sameValue(const std::string &column, const ColumnInfo &, const Value &value, bool,
                               const Bind &bind) const
{
    // A comparison with NULL by = never holds, hence IS NULL; no parameter is bound in that case.
    return value.isNull() ? column + " IS NULL" : column + " = " + bind(value);
}

void Backend::endGuarded(bool) {}

bool Backend::userTransactionOpen() const { return false; }
void Backend::endUserTransaction(bool) { cannotWrite(); }

Affinity Backend::affinity(const ColumnInfo &column) const { return affinityOf(column.declaredType); }

void Backend::beginTransaction() { cannotWrite(); }
void Backend::commitTransaction() { cannotWrite(); }
void Backend::rollbackTransaction() { cannotWrite(); }

WriteOutcome Backend::executeWrite(const std::string &, const std::vector<Value> &) { cannotWrite(); }

} // namespace data
