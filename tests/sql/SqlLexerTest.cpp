/*
 * Checks that SQL text is cut into the same tokens whether it comes as UTF-16 or UTF-8, and that a
 * quote or comment left open on one line goes on in the next. Tokens are written out as one
 * readable string, so a table row is just a text and the string expected for it. The UTF-16 helper
 * takes a state from its caller and leaves the end state in it, which is what chains lines
 * together; the UTF-8 helper starts afresh on each call. Keyword lookup is checked in both
 * encodings too.
 */
#include "sql/SqlKeywords.h"
#include "sql/SqlLexer.h"

#include <QStringList>
#include <QTest>

using namespace sql;

namespace {

const char *name(TokenKind kind)
{
    switch (kind) {
    case TokenKind::Blank:
        return "blank";
    case TokenKind::Word:
        return "word";
    case TokenKind::Number:
        return "number";
    case TokenKind::Text:
        return "text";
    case TokenKind::QuotedName:
        return "name";
    case TokenKind::Comment:
        return "comment";
    case TokenKind::Semicolon:
        return "semicolon";
    case TokenKind::Other:
        return "other";
    }
    // Reached only by a value outside the enumerators. Without a default case, a compiler can warn
    // when a new TokenKind is not named here.
    return "?";
}

// Each token as kind(text), blanks as "_"; lexed from the UTF-16 text, and
// the UTF-8 one must give the same tokens.
QString tokens(const QString &text, LexState<char16_t> &state)
{
    // The view borrows the string's own buffer, so text must outlive the lexer. Token offsets
    // count UTF-16 units and can therefore be used in text.mid() as they are.
    const std::u16string_view wide(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
    QStringList out;
    Lexer<char16_t> lexer(wide, state);
    for (Token t; lexer.next(t);)
        out << (t.kind == TokenKind::Blank
                    ? QStringLiteral("_")
                    : QStringLiteral("%1(%2)").arg(name(t.kind), text.mid(qsizetype(t.begin), qsizetype(t.end - t.begin))));
    // Handed back only after the loop has read the last token; the next line's call starts from
    // it.
    state = lexer.state();
    return out.join(QLatin1Char(' '));
}

// Offsets count bytes here, so the bytes are cut first and decoded afterwards: 訂單 is two units in
// UTF-16 but six bytes in UTF-8.
QString utf8Tokens(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QStringList out;
    Lexer<char> lexer(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    for (Token t; lexer.next(t);)
        out << (t.kind == TokenKind::Blank
                    ? QStringLiteral("_")
                    : QStringLiteral("%1(%2)").arg(name(t.kind), QString::fromUtf8(bytes.mid(qsizetype(t.begin),
                                                                                              qsizetype(t.end - t.begin)))));
    return out.join(QLatin1Char(' '));
}

} // namespace

class SqlLexerTest : public QObject {
    Q_OBJECT
private slots:
    void tokens_data();
    void tokens();
    void linesGoOnWhereTheLastEnded_data();
    void linesGoOnWhereTheLastEnded();
    void keywords_data();
    void keywords();
};

void SqlLexerTest::tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tokens");
    // QByteArray rather than const char * lets the NUL row give its length; the plain literals
    // convert by themselves and end at their terminator.
    const auto row = [](const char *name, const QByteArray &text, const QByteArray &tokens) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(tokens);
    };
    row("words", "Select * From 訂單", "word(Select) _ other(*) _ word(From) _ word(訂單)");
    // A CJK character is a word character like a letter, so the union in 表union is not a token of
    // its own.
    row("word glued to CJK", "表union x$1", "word(表union) _ word(x$1)");
    // A number takes in the letters that follow it: 1e without exponent digits and 12abc each stay
    // one token.
    row("numbers", "1 1.5 .5 1e-3 1e 0x1F 12abc", "number(1) _ number(1.5) _ number(.5) _ number(1e-3) _ number(1e) _ "
                                                  "number(0x1F) _ number(12abc)");
    // A dot before a digit starts a number even right after a name, so no Other token comes
    // between t and .5.
    row("a dot after a name", "t.5", "word(t) number(.5)");
    row("text", "'a;b' ''", "text('a;b') _ text('')");
    row("doubled quote", "'it''s' x", "text('it''s') _ word(x)");
    // In SQL this reads '\' x. The backslash is plain text, so the second quote closes.
    row("backslash in plain text", "'\\' x", "text('\\') _ word(x)");
    // In SQL this reads E'\'' x. The backslash takes the second quote with it and the third one
    // closes; the E belongs to the token.
    row("E text", "E'\\'' x", "text(E'\\'') _ word(x)");
    // The e that ends The is part of that word and must not turn the quote after it into E text.
    row("E inside a word", "The'x'", "word(The) text('x')");
    row("quoted names", "\"a\"\"b\" `c` [d e]", "name(\"a\"\"b\") _ name(`c`) _ name([d e])");
    row("bracket not doubled", "[a]]", "name([a]) other(])");
    // The comment stops before the \r, and the whole \r\n comes out as a single blank.
    row("line comment", "a -- b;\r\nc", "word(a) _ comment(-- b;) _ word(c)");
    row("block comment", "a/* b; */c", "word(a) comment(/* b; */) word(c)");
    row("block comment not nested", "/* /* */ */", "comment(/* /* */) _ other(*) other(/)");
    row("dollar quote", "$$a;b$$ $q$ $$ $q$", "text($$a;b$$) _ text($q$ $$ $q$)");
    row("dollar tag of CJK", "$標$x$標$", "text($標$x$標$)");
    row("parameter is no dollar quote", "$1 $", "word($1) _ word($)");
    row("semicolons", "a;;b", "word(a) semicolon(;) semicolon(;) word(b)");
    row("operators", "a<=b::int", "word(a) other(<) other(=) word(b) other(:) other(:) word(int)");
    row("unclosed text", "x 'a;", "word(x) _ text('a;)");
    row("unclosed quoted name", "\"a", "name(\"a)");
    row("unclosed bracket", "[a", "name([a)");
    row("unclosed block comment", "/* a", "comment(/* a)");
    row("unclosed dollar quote", "$q$ a $q", "text($q$ a $q)");
    // The backslash is the last character, so the lexer must not step over a character after it
    // and past the end.
    row("unclosed E text ending in a backslash", "E'a\\", "text(E'a\\)");
    row("a lone minus and slash", "-/", "other(-) other(/)");
    // The lengths are given because a literal taken as a C string would end at the NUL. The
    // expected text is 7 + 1 + 8 + 1 + 7 = 24 bytes, with the NUL inside other( ).
    row("NUL", QByteArray("a\0b", 3), QByteArray("word(a) other(\0) word(b)", 24));
    row("empty", "", "");
}

void SqlLexerTest::tokens()
{
    QFETCH(QString, text);
    QFETCH(QString, tokens);
    LexState<char16_t> state;
    // The :: is needed: both the fetched string and the test slot are called tokens and hide the
    // helper.
    QCOMPARE(::tokens(text, state), tokens);
    QCOMPARE(utf8Tokens(text), tokens);
}

// The editor lexes line by line, each line starting where the one before
// ended; a line comment ends with its line.
void SqlLexerTest::linesGoOnWhereTheLastEnded_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("tokens"); // the lines' tokens, the lines apart by " | "
    QTest::addColumn<int>("open");       // OpenToken after the last line
    const auto row = [](const char *name, QStringList lines, const char *tokens, OpenToken open) {
        QTest::newRow(name) << lines << QString::fromUtf8(tokens) << int(open);
    };
    row("text over two lines", {"a 'b", "c' d"}, "word(a) _ text('b) | text(c') _ word(d)", OpenToken::None);
    // The two quotes are a doubled one, so the text is still open when the line ends and c' closes
    // it.
    row("doubled quote at a line's end", {"'b''", "c'"}, "text('b'') | text(c')", OpenToken::None);
    // A single quote at the line's end closes at once. The quote that starts the next line is not
    // its second half but opens a new text, left open at the end.
    row("closing quote at a line's end", {"'b'", "'c"}, "text('b') | text('c)", OpenToken::Text);
    // The state must remember that the open text is E text; as plain text, the second line would
    // close at the quote after the backslash.
    row("E text keeps its backslashes", {"E'a", "\\' b'"}, "text(E'a) | text(\\' b')", OpenToken::None);
    row("block comment", {"/* a", "b", "c */ d"}, "comment(/* a) | comment(b) | comment(c */) _ word(d)",
        OpenToken::None);
    // The $$ on the second line does not close, since only the tag that opened the quote, $q$,
    // does.
    row("dollar quote keeps its tag", {"$q$ a", "$$ b $q$ c"}, "text($q$ a) | text($$ b $q$) _ word(c)",
        OpenToken::None);
    row("quoted name", {"\"a", "b\""}, "name(\"a) | name(b\")", OpenToken::None);
    row("line comment ends with its line", {"a -- 'b", "c"}, "word(a) _ comment(-- 'b) | word(c)", OpenToken::None);
    row("still open", {"[a", "b"}, "name([a) | name(b)", OpenToken::Bracketed);
    // An empty line gives no tokens, hence the two blanks between the bars, and must leave the
    // open comment open.
    row("empty line inside a comment", {"/*", "", "*/"}, "comment(/*) |  | comment(*/)", OpenToken::None);
}

void SqlLexerTest::linesGoOnWhereTheLastEnded()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, tokens);
    QFETCH(int, open);
    LexState<char16_t> state;
    QStringList out;
    for (const QString &line : lines)
        out << ::tokens(line, state);
    QCOMPARE(out.join(QStringLiteral(" | ")), tokens);
    QCOMPARE(int(state.open), open);
    // The whole text, lines and breaks, has the same tokens.
    LexState<char16_t> whole;
    ::tokens(lines.join(QLatin1Char('\n')), whole);
    // Compares the full states, while the check above looks at the open token alone. Line breaks
    // lexed as part of the text must lead to the same state as lines lexed one by one.
    QCOMPARE(whole, state);
}

void SqlLexerTest::keywords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("keyword");
    QTest::newRow("upper") << "SELECT" << true;
    QTest::newRow("mixed case") << "Select" << true;
    QTest::newRow("longest") << "current_timestamp" << true;
    QTest::newRow("PostgreSQL's") << "ilike" << true;
    QTest::newRow("a name") << "訂單" << false;
    QTest::newRow("a keyword's start") << "SELEC" << false;
    // One letter more than the longest keyword row above, 18 against 17: a word must match in
    // full, not just begin with a keyword.
    QTest::newRow("longer than any") << "CURRENT_TIMESTAMPS" << false;
    QTest::newRow("empty") << "" << false;
}

void SqlLexerTest::keywords()
{
    QFETCH(QString, word);
    QFETCH(bool, keyword);
    QCOMPARE(isKeyword(std::u16string_view(reinterpret_cast<const char16_t *>(word.utf16()), std::size_t(word.size()))),
             keyword);
    const QByteArray bytes = word.toUtf8();
    QCOMPARE(isKeyword(std::string_view(bytes.constData(), std::size_t(bytes.size()))), keyword);
}

QTEST_APPLESS_MAIN(SqlLexerTest)
#include "SqlLexerTest.moc"
