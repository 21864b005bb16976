#include "sql/TableName.h"

#include <cstddef>

// A small SQL tokenizer, not a parser: it only has to find the first table
// after the first FROM. Its odd corners (a "*/" left in place, a quote inside
// a word, a tab inside a word) are part of the rule, not bugs to fix.
//
// Every character looked at is ASCII, so scanning UTF-8 bytes is exact: the
// bytes of a multi-byte character are all >= 0x80 and are word characters.

namespace sql {
namespace {

enum class TokenKind {
    Word, // read but not yet classified
    End,
    AllFields,
    Field,
    NamePart,
    Value,
    Number,
    Operator,
    Comment,
    Distinct,
    Ascending,
    Descending,
    And,
    Or,
    Like,
    IsNull,
    IsNotNull,
    // Section keywords.
    Select,
    From,
    Where,
    GroupBy,
    Having,
    Union,
    Plan,
    OrderBy,
    ForUpdate,
};

bool isSection(TokenKind kind) { return kind >= TokenKind::Select; }

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;
    bool dotted = false; // a stray '.' came right before it
};

bool isSeparator(char c) { return c == ' ' || c == '\r' || c == '\n' || c == ',' || c == '('; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isOperatorChar(char c) { return c == '<' || c == '=' || c == '>'; }
bool isQuote(char c) { return c == '"' || c == '\'' || c == '`'; }

bool sameWord(std::string_view text, std::string_view keyword)
{
    if (text.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != keyword[i])
            return false;
    }
    return true;
}

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::size_t position() const { return pos_; }
    void rewind(std::size_t position) { pos_ = position; }
    bool dotFollows() const { return pos_ < text_.size() && text_[pos_] == '.'; }

    Token next()
    {
        Token token;
        while (pos_ < text_.size() && (isSeparator(text_[pos_]) || text_[pos_] == '.')) {
            if (text_[pos_] == '.')
                token.dotted = true;
            ++pos_;
        }
        if (pos_ == text_.size())
            return token;

        const std::size_t start = pos_;
        if (isDigit(text_[pos_])) {
            while (pos_ < text_.size() && (isDigit(text_[pos_]) || text_[pos_] == '.'))
                ++pos_;
            return finish(token, TokenKind::Number, start);
        }
        if (isOperatorChar(text_[pos_])) {
            while (pos_ < text_.size() && isOperatorChar(text_[pos_]))
                ++pos_;
            return finish(token, TokenKind::Operator, start);
        }

        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (isSeparator(c))
                break;
            if (c == '.')
                return finish(token, TokenKind::NamePart, start); // the '.' stays for the joining
            if (isQuote(c)) {
                // Only the last quote of its kind has no partner, so this
                // look-ahead reaches the end of the text a bounded number of times.
                const std::size_t close = text_.find(c, pos_ + 1);
                if (close == std::string_view::npos) {
                    ++pos_; // unmatched: an ordinary word character
                    continue;
                }
                // Only a token that begins with the quote keeps its contents.
                token.text = pos_ == start ? text_.substr(start + 1, close - start - 1) : std::string_view();
                pos_ = close + 1;
                token.kind = token.dotted ? TokenKind::Field
                           : dotFollows() ? TokenKind::NamePart
                                          : TokenKind::Value;
                return token;
            }
            if (c == '/' && pos_ + 1 < text_.size()) {
                // A comment takes the word it interrupts with it.
                if (text_[pos_ + 1] == '*') {
                    pos_ = text_.find("*/", pos_ + 2); // the "*/" begins the next word
                    if (pos_ == std::string_view::npos)
                        pos_ = text_.size();
                    return finish(token, TokenKind::Comment, start);
                }
                if (text_[pos_ + 1] == '/') {
                    pos_ = text_.find_first_of("\r\n", pos_ + 2);
                    if (pos_ == std::string_view::npos)
                        pos_ = text_.size();
                    return finish(token, TokenKind::Comment, start);
                }
            }
            ++pos_;
        }
        return finish(token, TokenKind::Word, start);
    }

private:
    Token finish(Token token, TokenKind kind, std::size_t start) const
    {
        token.kind = kind;
        token.text = text_.substr(start, pos_ - start);
        return token;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Gives a word its kind. The two-word keywords and IS look at the tokens
// after them and put them back when they do not fit.
Token classify(Reader &reader, Token token, TokenKind section)
{
    if (token.kind != TokenKind::Word)
        return token;
    const std::string_view w = token.text;
    auto kind = [&token](TokenKind k) {
        token.kind = k;
        return token;
    };
    auto followedBy = [&reader](std::string_view second) {
        const std::size_t mark = reader.position();
        if (sameWord(reader.next().text, second))
            return true;
        reader.rewind(mark);
        return false;
    };

    if (w == "*" && section == TokenKind::Select)
        return kind(TokenKind::AllFields);
    if (token.dotted)
        return kind(TokenKind::Field);
    if (sameWord(w, "DISTINCT") && section == TokenKind::Select)
        return kind(TokenKind::Distinct);
    if (sameWord(w, "ASC") || sameWord(w, "ASCENDING"))
        return kind(TokenKind::Ascending);
    if (sameWord(w, "DESC") || sameWord(w, "DESCENDING"))
        return kind(TokenKind::Descending);
    if (sameWord(w, "SELECT"))
        return kind(TokenKind::Select);
    if (sameWord(w, "AND"))
        return kind(TokenKind::And);
    if (sameWord(w, "OR"))
        return kind(TokenKind::Or);
    if (sameWord(w, "LIKE"))
        return kind(TokenKind::Like);
    if (sameWord(w, "IS")) {
        const std::size_t mark = reader.position();
        const Token after = reader.next();
        if (sameWord(after.text, "NULL"))
            return kind(TokenKind::IsNull);
        if (sameWord(after.text, "NOT") && sameWord(reader.next().text, "NULL"))
            return kind(TokenKind::IsNotNull);
        reader.rewind(mark);
        return kind(TokenKind::Value); // keeps its own spelling
    }
    if (sameWord(w, "FROM"))
        return kind(TokenKind::From);
    if (sameWord(w, "WHERE"))
        return kind(TokenKind::Where);
    if (sameWord(w, "GROUP") && followedBy("BY"))
        return kind(TokenKind::GroupBy);
    if (sameWord(w, "HAVING"))
        return kind(TokenKind::Having);
    if (sameWord(w, "UNION"))
        return kind(TokenKind::Union);
    if (sameWord(w, "PLAN"))
        return kind(TokenKind::Plan);
    if (sameWord(w, "FOR") && followedBy("UPDATE"))
        return kind(TokenKind::ForUpdate);
    if (sameWord(w, "ORDER") && followedBy("BY"))
        return kind(TokenKind::OrderBy);
    if (sameWord(w, "NULL"))
        return kind(TokenKind::Value);
    return kind(section == TokenKind::From ? TokenKind::NamePart : TokenKind::Field);
}

} // namespace

std::string tableName(std::string_view sqlText)
{
    Reader reader(sqlText);
    TokenKind section = TokenKind::End; // no section yet

    for (;;) {
        const Token token = classify(reader, reader.next(), section);
        if (token.kind == TokenKind::End)
            return {};
        if (isSection(token.kind))
            section = token.kind;
        if (token.kind == TokenKind::From)
            break;
    }

    for (;;) {
        const Token token = classify(reader, reader.next(), section);
        switch (token.kind) {
        case TokenKind::End:
            return {};
        case TokenKind::From:
            continue;
        case TokenKind::NamePart:
        case TokenKind::Value: {
            std::string name(token.text);
            // Each round eats the '.', so this always moves on; a '.' at the
            // end joins the empty end token and stays in the name.
            while (reader.dotFollows()) {
                name += '.';
                name += reader.next().text;
            }
            return name;
        }
        default:
            if (isSection(token.kind))
                return {}; // a subquery, WHERE, ORDER BY...: no plain table here
            break;         // numbers, operators, comments, fields...: skipped
        }
    }
}

} // namespace sql
