#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace sql {

// What a token of an SQL text is, as the engines lex it.
enum class TokenKind : unsigned char {
    Blank,      // spaces, tabs, line breaks
    Word,       // a keyword or a name: ASCII letters, digits, '_', '$' and anything not ASCII
    Number,     // begins with a digit, or with '.' before one; the word characters after it too
    Text,       // '…' ('' inside), E'…' (backslash escapes), $tag$…$tag$
    QuotedName, // "…" and `…` (the quote doubled inside), […]
    Comment,    // -- up to the line's end, /* … */
    Semicolon,
    Other, // one character of an operator or punctuation
};

// Inside which token a text ends, so that the next text goes on with it.
enum class OpenToken : unsigned char {
    None,
    Text,
    EscapedText,
    DoubleQuoted,
    Backquoted,
    Bracketed,
    BlockComment,
    DollarQuoted,
};

template <typename Char>
struct LexState {
    OpenToken open = OpenToken::None;
    std::basic_string<Char> dollarTag; // "$$" or "$name$" while a dollar quote is open
    bool operator==(const LexState &) const = default;
};

// A token: its kind and where it stands, [begin, end) in code units.
struct Token {
    TokenKind kind = TokenKind::Other;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The tokens of an SQL text, one after another, for UTF-8 (char) and UTF-16
// (char16_t) texts alike. Total: any text lexes, an unclosed quote or
// comment running to its end; every code unit is in exactly one token.
// Linear in the text.
//
// A text may be lexed in pieces, each starting in the state where the one
// before ended, when the pieces are cut at line breaks (a piece may also
// leave the line break out): the tokens are then those of the whole text,
// a token that spans the cut split there. A line comment ends with its piece.
template <typename Char>
class Lexer {
public:
    using View = std::basic_string_view<Char>;
    explicit Lexer(View text, LexState<Char> start = {});

    // The next token; false at the end of the text.
    bool next(Token &token);
    // Where the tokens read so far leave off: after the last one, the text's end state.
    const LexState<Char> &state() const { return state_; }

private:
    void continueOpen();
    void quoted(Char close, bool doubled, bool backslashes);
    void blockComment();
    void dollarQuoted();
    std::size_t dollarTagLength(std::size_t at) const;
    void number();

    View text_;
    std::size_t pos_ = 0;
    LexState<Char> state_;
};

extern template class Lexer<char>;
extern template class Lexer<char16_t>;

// Whether the character belongs to a word (and so to a number's tail).
template <typename Char>
constexpr bool isWordChar(Char c)
{
    const auto u = static_cast<std::make_unsigned_t<Char>>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
           u >= 0x80; // anything not ASCII: the engines take it into names
}

} // namespace sql
