/*
 * Filters the lexer's tokens down to words and numbers and passes them on as views into the
 * caller's text.
 */
#include "sql/SqlWords.h"

#include "sql/SqlLexer.h"

namespace sql {

std::string_view firstWord(std::string_view sqlText)
{
    std::string_view first;
    forEachWord(sqlText, [&](std::string_view word) {
        first = word;
        // Ends the lexing at once, so only the start of a long text is read.
        return false;
    });
    return first;
}

void forEachWord(std::string_view s, const std::function<bool(std::string_view word)> &visit)
{
    Lexer<char> lexer(s);
    for (Token token; lexer.next(token);)
        if ((token.kind == TokenKind::Word || token.kind == TokenKind::Number) &&
            !visit(s.substr(token.begin, token.end - token.begin)))
            return;
}

} // namespace sql
