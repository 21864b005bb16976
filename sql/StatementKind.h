#pragma once
#include <string_view>

namespace sql {

// What kind of statement a text is, by its first word (after comments and
// parentheses), for deciding how to run it; never for judging what it did.

// One the server plans, and so can explain without running it (SELECT,
// WITH, VALUES, TABLE, INSERT, UPDATE, DELETE, MERGE, EXECUTE); FETCH, SHOW
// and the like are not.
bool isPlanned(std::string_view sqlText);

// One that begins, ends or marks a transaction (BEGIN, START, COMMIT, END,
// ROLLBACK, ABORT, SAVEPOINT, RELEASE, PREPARE): it must not run inside a
// transaction of ours.
bool isTransactionControl(std::string_view sqlText);

} // namespace sql
