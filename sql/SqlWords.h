#pragma once
#include <cstddef>
#include <functional>
#include <string_view>

namespace sql {

// The words of an SQL text as the engines lex it: quoted texts and names,
// bracketed names, comments and PostgreSQL's dollar quotes hold none. A word
// is a run of ASCII letters, digits, '_' and '$', and any byte of a UTF-8
// sequence. visit gets each word in turn and returns false to stop. Linear
// in the text.
void forEachWord(std::string_view sqlText, const std::function<bool(std::string_view word)> &visit);

// The text's first word, empty when it has none.
std::string_view firstWord(std::string_view sqlText);

// The word against an upper-case ASCII keyword, ignoring case.
bool sameWord(std::string_view word, std::string_view keyword);

} // namespace sql
