/*
 * Scans the statement's words and stops at the first compound operator.
 */
#include "sql/CompoundSelect.h"

#include "sql/SqlWords.h"

namespace sql {

bool hasCompoundOperator(std::string_view sqlText)
{
    bool compound = false;
    forEachWord(sqlText, [&](std::string_view word) {
        // Each word overwrites the flag, so the scan has to stop on a match.
        compound = sameWord(word, "UNION") || sameWord(word, "INTERSECT") || sameWord(word, "EXCEPT");
        return !compound;
    });
    return compound;
}

} // namespace sql
