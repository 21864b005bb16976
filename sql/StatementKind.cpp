/*
 * Sorts statements by their first word alone, ignoring case and any comments or punctuation before
 * it.
 */
#include "sql/StatementKind.h"

#include "sql/SqlWords.h"

#include <initializer_list>

namespace sql {

namespace {
bool firstWordIsOneOf(std::string_view sqlText, std::initializer_list<const char *> keywords)
{
    const std::string_view word = firstWord(sqlText);
    for (const char *keyword : keywords)
        if (sameWord(word, keyword))
            return true;
    // A text without words ends here too, as its empty first word has the length of no keyword.
    return false;
}
} // namespace

bool isPlanned(std::string_view sqlText)
{
    return firstWordIsOneOf(sqlText, {"SELECT", "WITH", "VALUES", "TABLE", "INSERT", "UPDATE", "DELETE", "MERGE", "EXECUTE"});
}

bool isTransactionControl(std::string_view sqlText)
{
    return firstWordIsOneOf(sqlText,
                            {"BEGIN", "START", "COMMIT", "END", "ROLLBACK", "ABORT", "SAVEPOINT", "RELEASE", "PREPARE"});
}

} // namespace sql
