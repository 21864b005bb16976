// libFuzzer entry for the text rules: each must take any bytes, never read
// past them and never hang; the lexer's tokens must cover the text, come out
// the same from its UTF-8 and its UTF-16 form, and the same when the text is
// lexed line by line; the statements must be pieces of the text in order.
#include "sql/ColonParameters.h"
#include "sql/SqlLexer.h"
#include "sql/Statements.h"
#include "sql/TableName.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

// The kind of each code unit; the tokens must follow one another from the
// text's start to its end, none empty.
template <typename Char>
std::vector<sql::TokenKind> kindsOf(std::basic_string_view<Char> text, sql::LexState<Char> &state)
{
    std::vector<sql::TokenKind> kinds;
    sql::Lexer<Char> lexer(text, state);
    for (sql::Token token; lexer.next(token);) {
        check(token.begin == kinds.size() && token.end > token.begin && token.end <= text.size());
        kinds.insert(kinds.end(), token.end - token.begin, token.kind);
    }
    check(kinds.size() == text.size());
    state = lexer.state();
    return kinds;
}

void checkLexer(std::string_view text)
{
    sql::LexState<char> whole;
    const std::vector<sql::TokenKind> kinds = kindsOf(text, whole);

    const std::u16string wide(text.begin(), text.end()); // each byte a code unit: the same rules
    sql::LexState<char16_t> wideState;
    check(kindsOf(std::u16string_view(wide), wideState) == kinds);

    // Line by line, with and without the line break, as the editor's lines are.
    for (const bool withBreak : {true, false}) {
        sql::LexState<char> state;
        std::size_t from = 0;
        while (from <= text.size()) {
            const std::size_t lf = text.find('\n', from);
            const std::size_t to = lf == std::string_view::npos ? text.size() : lf + 1;
            const std::size_t cut = withBreak || lf == std::string_view::npos ? to : lf;
            const std::vector<sql::TokenKind> line = kindsOf(text.substr(from, cut - from), state);
            for (std::size_t i = 0; i < line.size(); ++i)
                check(line[i] == kinds[from + i]);
            from = to;
            if (lf == std::string_view::npos)
                break;
        }
        check(state == whole);
    }
}

void checkStatements(std::string_view text)
{
    const std::vector<sql::StatementSpan> all = sql::statements(text);
    std::size_t after = 0;
    for (const sql::StatementSpan &s : all) {
        check(s.begin >= after && s.begin < s.end && s.end <= text.size());
        after = s.end;
    }
    for (std::size_t caret : {std::size_t(0), text.size() / 2, text.size()}) {
        const sql::StatementSpan at = sql::statementAt(text, caret);
        bool found = at.empty() && all.empty();
        for (const sql::StatementSpan &s : all)
            found = found || s == at;
        check(found);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    // Each dot joined into the name stands for a dot of the text.
    check(sql::tableName(text).size() <= size);

    const sql::ColonParameters replaced = sql::replaceColonParameters(text);
    check(text.find(':') != std::string_view::npos || (replaced.text == text && replaced.parameterCount == 0));
    check(replaced.text.size() <= size);

    checkLexer(text);
    checkStatements(text);
    return 0;
}
