/*
 * Looks a word up by folding it to ASCII upper case in a small stack buffer and searching a sorted
 * copy of the keyword table. The first call for each character type makes that copy, and later
 * calls only read it, so calls from several threads need no lock.
 */
#include "sql/SqlKeywords.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace sql {

namespace {

// SQLite's keywords and PostgreSQL's common ones.
constexpr std::string_view kKeywords[] = {
    "ABORT",      "ACTION",       "ADD",         "AFTER",
    "ALL",        "ALTER",        "ALWAYS",      "ANALYZE",
    "AND",        "ANY",          "ARRAY",       "AS",
    "ASC",        "ATOMIC",       "ATTACH",      "AUTOINCREMENT",
    "BEFORE",     "BEGIN",        "BETWEEN",     "BOTH",
    "BY",         "CALL",         "CASCADE",     "CASE",
    "CAST",       "CHECK",        "CLOSE",       "COLLATE",
    "COLUMN",     "COMMENT",      "COMMIT",      "CONFLICT",
    "CONSTRAINT", "COPY",         "CREATE",      "CROSS",
    "CURRENT",    "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
    "CURRENT_USER", "CURSOR",     "DATABASE",    "DEALLOCATE",
    "DECLARE",    "DEFAULT",      "DEFERRABLE",  "DEFERRED",
    "DELETE",     "DESC",         "DETACH",      "DISTINCT",
    "DO",         "DROP",         "EACH",        "ELSE",
    "END",        "ESCAPE",       "EXCEPT",      "EXCLUDE",
    "EXCLUSIVE",  "EXECUTE",      "EXISTS",      "EXPLAIN",
    "FAIL",       "FALSE",        "FETCH",       "FILTER",
    "FIRST",      "FOLLOWING",    "FOR",         "FOREIGN",
    "FROM",       "FULL",         "FUNCTION",    "GENERATED",
    "GLOB",       "GRANT",        "GROUP",       "GROUPS",
    "HAVING",     "IF",           "IGNORE",      "ILIKE",
    "IMMEDIATE",  "IN",           "INDEX",       "INDEXED",
    "INITIALLY",  "INNER",        "INSERT",      "INSTEAD",
    "INTERSECT",  "INTO",         "IS",          "ISNULL",
    "JOIN",       "KEY",          "LANGUAGE",    "LAST",
    "LATERAL",    "LEADING",      "LEFT",        "LIKE",
    "LIMIT",      "LISTEN",       "LOCK",        "MATCH",
    "MATERIALIZED", "MERGE",      "NATURAL",     "NO",
    "NOT",        "NOTHING",      "NOTIFY",      "NOTNULL",
    "NULL",       "NULLS",        "OF",          "OFFSET",
    "ON",         "ONLY",         "OR",          "ORDER",
    "OTHERS",     "OUTER",        "OVER",        "PARTITION",
    "PLAN",       "PRAGMA",       "PRECEDING",   "PREPARE",
    "PRIMARY",    "PROCEDURE",    "QUERY",       "RAISE",
    "RANGE",      "RECURSIVE",    "REFERENCES",  "REGEXP",
    "REINDEX",    "RELEASE",      "RENAME",      "REPLACE",
    "RESTRICT",   "RETURNING",    "RETURNS",     "REVOKE",
    "RIGHT",      "ROLLBACK",     "ROW",         "ROWS",
    "SAVEPOINT",  "SCHEMA",       "SELECT",      "SET",
    "SHOW",       "SIMILAR",      "SOME",        "START",
    "TABLE",      "TEMP",         "TEMPORARY",   "THEN",
    "TIES",       "TO",           "TRAILING",    "TRANSACTION",
    "TRIGGER",    "TRUE",         "TRUNCATE",    "UNBOUNDED",
    "UNION",      "UNIQUE",       "UPDATE",      "USING",
    "VACUUM",     "VALUES",       "VIEW",        "VIRTUAL",
    "WHEN",       "WHERE",        "WINDOW",      "WITH",
    "WITHOUT",    "USER",         "VARIADIC",
};

// Must stay at least the length of the longest entry: a longer keyword added to the table would be
// turned away by the length check in isKeyword and never found.
constexpr std::size_t kLongest = 17; // CURRENT_TIMESTAMP

} // namespace

template <typename Char>
bool isKeyword(std::basic_string_view<Char> word)
{
    // Sorted here because the table itself is not in order (USER stands after WITHOUT), and a
    // binary search over it would miss entries.
    static const std::vector<std::string_view> sorted = [] {
        std::vector<std::string_view> all(std::begin(kKeywords), std::end(kKeywords));
        std::sort(all.begin(), all.end());
        return all;
    }();
    // The upper bound keeps the loop below inside the buffer: 17 characters fill it, and an 18th
    // is refused before anything is written.
    if (word.empty() || word.size() > kLongest)
        return false;
    char upper[kLongest];
    for (std::size_t i = 0; i < word.size(); ++i) {
        const Char c = word[i];
        // A UTF-16 unit is cut to one byte below: without this check U+0141 would become 0x41, the
        // letter A, and could complete a keyword.
        if (c >= 0x80)
            return false;
        upper[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c);
    }
    // The buffer has no terminating zero, so the view takes its length from the word.
    return std::binary_search(sorted.begin(), sorted.end(), std::string_view(upper, word.size()));
}

// The template's body is visible only in this file, so a further character type needs its own line
// here to link.
template bool isKeyword(std::string_view);
template bool isKeyword(std::u16string_view);

} // namespace sql
