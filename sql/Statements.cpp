#include "sql/Statements.h"

#include "sql/SqlLexer.h"
#include "sql/SqlWords.h"

namespace sql {

namespace {

// One statement's stretch of the text, and the statement in it.
struct Stretch {
    std::size_t from = 0; // just after the ';' before it
    std::size_t to = 0;   // just after its own ';', or the text's end
    StatementSpan span;
};

// Tells which ';' ends a statement: not one inside a body, where only the
// END that closes it (CASE … END counted out) lets the next one end it.
template <typename Char>
class StatementEnds {
public:
    using View = std::basic_string_view<Char>;

    // A token that is neither blank nor a comment.
    void see(TokenKind kind, View text)
    {
        const bool word = kind == TokenKind::Word;
        const bool beginAtomic = afterBegin_ && word && sameWord(text, "ATOMIC");
        afterBegin_ = false;
        if (!word)
            return noteStart(false);
        if (inBody_) {
            if (sameWord(text, "CASE"))
                ++cases_;
            else if (sameWord(text, "END") && cases_ > 0)
                --cases_;
            else if (sameWord(text, "END"))
                inBody_ = false;
            return;
        }
        if (beginAtomic) {
            inBody_ = true;
            return;
        }
        if (sameWord(text, "BEGIN")) {
            if (start_ == Start::Trigger)
                inBody_ = true;
            else
                afterBegin_ = true;
        }
        noteStart(true, text);
    }
    // Whether a ';' here ends the statement; the next one starts afresh.
    bool ends()
    {
        if (inBody_)
            return false;
        *this = StatementEnds();
        return true;
    }

private:
    // CREATE [TEMP | TEMPORARY | OR REPLACE | CONSTRAINT] TRIGGER
    enum class Start { Nothing, Create, Trigger, Other };
    void noteStart(bool word, View text = {})
    {
        if (start_ == Start::Nothing)
            start_ = word && sameWord(text, "CREATE") ? Start::Create : Start::Other;
        else if (start_ == Start::Create && word && sameWord(text, "TRIGGER"))
            start_ = Start::Trigger;
        else if (start_ == Start::Create &&
                 !(word && (sameWord(text, "TEMP") || sameWord(text, "TEMPORARY") || sameWord(text, "OR") ||
                            sameWord(text, "REPLACE") || sameWord(text, "CONSTRAINT"))))
            start_ = Start::Other;
    }

    Start start_ = Start::Nothing;
    bool afterBegin_ = false;
    bool inBody_ = false;
    int cases_ = 0;
};

template <typename Char>
std::vector<Stretch> stretches(std::basic_string_view<Char> text)
{
    std::vector<Stretch> out;
    Stretch current;
    bool started = false;
    StatementEnds<Char> ends;
    Lexer<Char> lexer(text);
    for (Token token; lexer.next(token);) {
        if (token.kind == TokenKind::Blank || token.kind == TokenKind::Comment)
            continue;
        if (token.kind == TokenKind::Semicolon && ends.ends()) {
            current.to = token.end;
            out.push_back(current);
            current = Stretch{token.end, token.end, {}};
            started = false;
            continue;
        }
        ends.see(token.kind, text.substr(token.begin, token.end - token.begin));
        if (!started)
            current.span.begin = token.begin;
        started = true;
        current.span.end = token.end;
    }
    current.to = text.size();
    out.push_back(current);
    return out;
}

} // namespace

template <typename Char>
std::vector<StatementSpan> statements(std::basic_string_view<Char> text)
{
    std::vector<StatementSpan> out;
    for (const Stretch &s : stretches(text))
        if (!s.span.empty())
            out.push_back(s.span);
    return out;
}

template <typename Char>
StatementSpan statementAt(std::basic_string_view<Char> text, std::size_t caret)
{
    const std::vector<Stretch> all = stretches(text);
    std::size_t at = 0;
    while (at + 1 < all.size() && caret > all[at].to)
        ++at;
    for (std::size_t i = at + 1; i-- > 0;)
        if (!all[i].span.empty())
            return all[i].span;
    for (std::size_t i = at + 1; i < all.size(); ++i)
        if (!all[i].span.empty())
            return all[i].span;
    return {};
}

template std::vector<StatementSpan> statements(std::string_view);
template std::vector<StatementSpan> statements(std::u16string_view);
template StatementSpan statementAt(std::string_view, std::size_t);
template StatementSpan statementAt(std::u16string_view, std::size_t);

} // namespace sql
