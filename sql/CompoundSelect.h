#pragma once
#include <string_view>

namespace sql {

// Whether a statement combines selects with UNION, INTERSECT or EXCEPT
// anywhere (also in a subquery or a WITH clause): the rows of such a
// statement do not tell which table each came from. Reads the text as the
// engines lex it: quoted texts and names, bracketed names, comments and
// PostgreSQL's dollar quotes hold no keywords. Linear in the text.
bool hasCompoundOperator(std::string_view sqlText);

} // namespace sql
