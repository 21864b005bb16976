/*
 * Splits SQL text into tokens by looking at the character at the current position and at most a
 * short way ahead. Tokens that can run past the end of a piece (quotes, block comments, dollar
 * quotes) first set the open state and then go through continueOpen(), the same path that resumes
 * them in the next piece. The scanner that finds the closing mark resets the state; if it finds
 * none, the state stays set for the caller to hand to the next lexer.
 */
#include "sql/SqlLexer.h"

namespace sql {

namespace {

// ASCII blanks only: a no-break space (U+00A0) counts as a word character instead.
template <typename Char>
bool isBlank(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

template <typename Char>
bool isDigit(Char c)
{
    return c >= '0' && c <= '9';
}

TokenKind kindOf(OpenToken open)
{
    switch (open) {
    case OpenToken::DoubleQuoted:
    case OpenToken::Backquoted:
    case OpenToken::Bracketed:
        return TokenKind::QuotedName;
    case OpenToken::BlockComment:
        return TokenKind::Comment;
    // Plain, escaped and dollar-quoted texts; next() does not ask while nothing is open.
    default:
        return TokenKind::Text;
    }
}

} // namespace

// Keeps a view, not a copy: the text must outlive the lexer.
template <typename Char>
Lexer<Char>::Lexer(View text, LexState<Char> start)
    : text_(text), state_(std::move(start))
{
}

template <typename Char>
bool Lexer<Char>::next(Token &token)
{
    const std::size_t n = text_.size();
    // Comes before the check for an open token, so an empty piece gives no token and passes its
    // start state on unchanged.
    if (pos_ >= n)
        return false;
    token.begin = pos_;
    if (state_.open != OpenToken::None) {
        token.kind = kindOf(state_.open);
        continueOpen();
        token.end = pos_;
        return true;
    }
    const Char c = text_[pos_];
    // At the end of the text this is 0, which matches none of the two-character openings, so a
    // final '-' comes out as Other.
    const Char after = pos_ + 1 < n ? text_[pos_ + 1] : Char(0);
    const std::size_t tag = c == '$' ? dollarTagLength(pos_) : 0;
    if (isBlank(c)) {
        token.kind = TokenKind::Blank;
        while (pos_ < n && isBlank(text_[pos_]))
            ++pos_;
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
        state_.open = c == '\'' ? OpenToken::Text
                      : c == '"' ? OpenToken::DoubleQuoted
                      : c == '`' ? OpenToken::Backquoted
                                 : OpenToken::Bracketed;
        token.kind = kindOf(state_.open);
        ++pos_;
        continueOpen();
    } else if (c == '-' && after == '-') {
        token.kind = TokenKind::Comment;
        // The line break is left for the next Blank token, and no state is opened, so the comment
        // cannot reach into another piece.
        while (pos_ < n && text_[pos_] != '\n' && text_[pos_] != '\r')
            ++pos_;
    } else if (c == '/' && after == '*') {
        token.kind = TokenKind::Comment;
        state_.open = OpenToken::BlockComment;
        pos_ += 2;
        continueOpen();
    } else if (tag > 0) {
        token.kind = TokenKind::Text;
        state_.open = OpenToken::DollarQuoted;
        // The state owns its copy of the tag, since it may be carried on after this text is gone.
        state_.dollarTag.assign(text_.substr(pos_, tag));
        pos_ += tag;
        continueOpen();
    } else if (isDigit(c) || (c == '.' && isDigit(after))) {
        token.kind = TokenKind::Number;
        number();
    } else if (isWordChar(c)) {
        token.kind = TokenKind::Word;
        // '$' is a word character, so a$b$ is read whole as one word and opens no dollar quote.
        while (pos_ < n && isWordChar(text_[pos_]))
            ++pos_;
        // PostgreSQL's E'…' takes backslash escapes: the letter is part of the text.
        if (pos_ == token.begin + 1 && (c == 'E' || c == 'e') && pos_ < n && text_[pos_] == '\'') {
            token.kind = TokenKind::Text;
            state_.open = OpenToken::EscapedText;
            ++pos_;
            continueOpen();
        }
    } else {
        token.kind = c == ';' ? TokenKind::Semicolon : TokenKind::Other;
        ++pos_;
    }
    token.end = pos_;
    return true;
}

template <typename Char>
void Lexer<Char>::continueOpen()
{
    switch (state_.open) {
    case OpenToken::Text:
        return quoted('\'', true, false);
    case OpenToken::EscapedText:
        return quoted('\'', true, true);
    case OpenToken::DoubleQuoted:
        return quoted('"', true, false);
    case OpenToken::Backquoted:
        return quoted('`', true, false);
    case OpenToken::Bracketed:
        // A bracketed name ends at its first ']'; there is no doubled form.
        return quoted(']', false, false);
    case OpenToken::BlockComment:
        return blockComment();
    case OpenToken::DollarQuoted:
        return dollarQuoted();
    case OpenToken::None:
        return;
    }
}

// Up to and including the closing character; a doubled one stands for itself.
template <typename Char>
void Lexer<Char>::quoted(Char close, bool doubled, bool backslashes)
{
    const std::size_t n = text_.size();
    while (pos_ < n) {
        const Char c = text_[pos_++];
        if (backslashes && c == '\\') {
            // The escaped character is skipped unseen, so E'a\'b' is one token; a backslash that
            // ends the piece has nothing to skip.
            if (pos_ < n)
                ++pos_;
        } else if (c == close) {
            // Needs both quotes in the same piece: a cut between them would close the text here
            // and open a new one in the next.
            if (doubled && pos_ < n && text_[pos_] == close) {
                ++pos_;
                continue;
            }
            state_.open = OpenToken::None;
            return;
        }
    }
}

// Not nested: SQLite ends a comment at its first "*/".
template <typename Char>
void Lexer<Char>::blockComment()
{
    const std::size_t n = text_.size();
    for (; pos_ < n; ++pos_) {
        if (text_[pos_] == '*' && pos_ + 1 < n && text_[pos_ + 1] == '/') {
            pos_ += 2;
            state_.open = OpenToken::None;
            return;
        }
    }
}

// The tag has '$' only at its ends, so a comparison that fails at some
// character can go on from there: every character is looked at twice at most.
template <typename Char>
void Lexer<Char>::dollarQuoted()
{
    const std::basic_string<Char> &tag = state_.dollarTag;
    const std::size_t n = text_.size();
    while (pos_ < n) {
        if (text_[pos_] != '$') {
            ++pos_;
            continue;
        }
        std::size_t k = 1;
        while (k < tag.size() && pos_ + k < n && text_[pos_ + k] == tag[k])
            ++k;
        if (k == tag.size()) {
            pos_ += k;
            state_.open = OpenToken::None;
            state_.dollarTag.clear();
            return;
        }
        // Skips only what matched, not the character that failed, as that may be the '$' of the
        // real closing tag. With the tag $ab$ and the text $a$ab$, two characters match, and the
        // scan goes on at the second '$' and finds the tag.
        pos_ += k;
    }
}

// A dollar quote's opening tag ($$ or $name$, the name not starting with a
// digit) at `at`, or 0 when there is none there.
template <typename Char>
std::size_t Lexer<Char>::dollarTagLength(std::size_t at) const
{
    std::size_t j = at + 1;
    // Gives 2 for $$ and 4 for $fn$. A parameter such as $1 gives 0 at its digit and is then lexed
    // as a word.
    for (; j < text_.size() && text_[j] != '$'; ++j) {
        const Char c = text_[j];
        if (!isWordChar(c) || (j == at + 1 && isDigit(c)))
            return 0;
    }
    return j < text_.size() ? j - at + 1 : 0;
}

// Digits, a fraction, an exponent, and any word characters that follow
// (0x1F, 12abc): the engines take the run as one token.
template <typename Char>
void Lexer<Char>::number()
{
    const std::size_t n = text_.size();
    const auto digits = [&] {
        while (pos_ < n && isDigit(text_[pos_]))
            ++pos_;
    };
    digits();
    if (pos_ < n && text_[pos_] == '.') {
        ++pos_;
        digits();
    }
    if (pos_ < n && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        std::size_t j = pos_ + 1;
        if (j < n && (text_[j] == '+' || text_[j] == '-'))
            ++j;
        // The exponent is taken only if a digit follows: 1e+5 is one number, while in 1e+ the
        // position stays at the e, which the tail loop below takes, leaving '+' as a token of its
        // own.
        if (j < n && isDigit(text_[j])) {
            pos_ = j;
            digits();
        }
    }
    while (pos_ < n && isWordChar(text_[pos_]))
        ++pos_;
}

template class Lexer<char>;
template class Lexer<char16_t>;

} // namespace sql
