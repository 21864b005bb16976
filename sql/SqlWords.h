#pragma once
#include <cstddef>
#include <functional>
#include <string_view>

namespace sql {

// The words of an SQL text as the engines lex it (sql/SqlLexer: its words
// and numbers): quoted texts and names, bracketed names, comments and
// PostgreSQL's dollar quotes hold none. visit gets each word in turn and
// returns false to stop. Linear in the text.
void forEachWord(std::string_view sqlText, const std::function<bool(std::string_view word)> &visit);

// The text's first word, empty when it has none.
std::string_view firstWord(std::string_view sqlText);

// The word (UTF-8 or UTF-16) against an upper-case ASCII keyword, ignoring case.
template <typename Char>
bool sameWord(std::basic_string_view<Char> word, std::string_view keyword)
{
    if (word.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        Char c = word[i];
        if (c >= 'a' && c <= 'z')
            c = Char(c - 'a' + 'A');
        if (c != Char(keyword[i]))
            return false;
    }
    return true;
}

} // namespace sql
