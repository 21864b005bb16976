#pragma once
#include <string_view>

namespace sql {

// Whether a word (a Word token of sql/SqlLexer) is a keyword of SQLite's or
// PostgreSQL's SQL, ignoring case: what the editor draws as one.
template <typename Char>
bool isKeyword(std::basic_string_view<Char> word);

} // namespace sql
