#include "sql/CompoundSelect.h"

#include "sql/SqlWords.h"

namespace sql {

bool hasCompoundOperator(std::string_view sqlText)
{
    bool compound = false;
    forEachWord(sqlText, [&](std::string_view word) {
        compound = sameWord(word, "UNION") || sameWord(word, "INTERSECT") || sameWord(word, "EXCEPT");
        return !compound;
    });
    return compound;
}

bool isPlanned(std::string_view sqlText)
{
    bool planned = false;
    forEachWord(sqlText, [&](std::string_view word) {
        for (const char *keyword : {"SELECT", "WITH", "VALUES", "TABLE", "INSERT", "UPDATE", "DELETE", "MERGE", "EXECUTE"})
            planned = planned || sameWord(word, keyword);
        return false; // the first word decides
    });
    return planned;
}

} // namespace sql
