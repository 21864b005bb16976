/*
 * Checks how a text is split into statements: which one belongs to a caret position, and the list
 * of them all. Results are spans of offsets into the text, which the helpers cut out to compare
 * with the expected statement. Spans leave out the closing semicolon and the blanks and comments
 * around a statement, but keep comments inside it. The caret lookup is run on UTF-16 and again on
 * UTF-8, with the caret converted to bytes.
 */
#include "sql/Statements.h"

#include <QStringList>
#include <QTest>

using namespace sql;

namespace {

// Where the caret stands in a row's text.
const QChar kCaret(0x2038);

// Only a view of the string's buffer: the QString passed in must live as long as the view is used.
std::u16string_view wide(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())};
}

QString textOf(const QString &text, StatementSpan span)
{
    return text.mid(qsizetype(span.begin), qsizetype(span.end - span.begin));
}

} // namespace

class StatementsTest : public QObject {
    Q_OBJECT
private slots:
    void statementAtCaret_data();
    void statementAtCaret();
    void statementsOfText_data();
    void statementsOfText();
};

void StatementsTest::statementAtCaret_data()
{
    QTest::addColumn<QString>("text"); // with ‸ where the caret is
    QTest::addColumn<QString>("statement");
    const auto row = [](const char *name, const char *text, const char *statement) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(statement);
    };
    row("one statement", "Select 1‸", "Select 1");
    row("in the second", "Select 1; Select ‸2", "Select 2");
    // At offset 9, right after the semicolon, the caret still belongs to the first statement; one
    // blank further on, in the next row, it belongs to the second.
    row("just after a ;", "Select 1;‸ Select 2", "Select 1");
    row("at the second's start", "Select 1; ‸Select 2", "Select 2");
    row("at the text's start", "‸Select 1; Select 2", "Select 1");
    row("on another line", "Select 1;\r\nSelect\r\n  2‸;\r\nSelect 3", "Select\r\n  2");
    row("; in a text", "Select 'a;b'‸; Select 2", "Select 'a;b'");
    row("; in a doubled-quote text", "Select 'it''s;'; Select ‸2", "Select 2");
    row("; in a quoted name", "Select \"a;b\" From t‸; Select 2", "Select \"a;b\" From t");
    row("; in a bracketed name", "Select [a;b]‸; Select 2", "Select [a;b]");
    row("; in a line comment", "Select 1 -- x; y\r\n, 2‸; Select 3", "Select 1 -- x; y\r\n, 2");
    row("; in a block comment", "Select /* ; */ 1‸; Select 2", "Select /* ; */ 1");
    row("; in a dollar quote", "Do $$ Begin; End $$‸; Select 2", "Do $$ Begin; End $$");
    row("; in a tagged dollar quote", "Select $q$ ; $$ ; $q$‸; Select 2", "Select $q$ ; $$ ; $q$");
    row("; in E text after a backslash quote", "Select E'\\';'‸; Select 2", "Select E'\\';'");
    row("comments around are left out", "-- first\r\nSelect 1 /* one */;‸\r\n-- next", "Select 1");
    // Past the semicolon and its blank, a caret in a comment goes with the statement that follows.
    row("caret in a comment between", "Select 1; -- two‸\r\nSelect 2", "Select 2");
    row("empty statement takes the one before", "Select 1;;‸;Select 2", "Select 1");
    // With no statement before the caret to fall back on, the one after it is taken.
    row("empty statements before the first", ";;‸;Select 2", "Select 2");
    row("blank lines after the last", "Select 1;\r\n\r\n‸", "Select 1");
    // No statement at all gives an empty span, not a span of the comments.
    row("nothing but comments", "-- a\r\n/* b */‸", "");
    row("blanks", "  ‸ ", "");
    row("empty", "‸", "");
    row("unclosed text runs to the end", "Select 1; Select 'a;b‸; c", "Select 'a;b; c");
    row("trigger body", "Create Trigger t After Insert On a Begin Update b Set n = 1; Delete From c; End;‸ Select 2",
        "Create Trigger t After Insert On a Begin Update b Set n = 1; Delete From c; End");
    // The semicolons in the body don't split the trigger, so a caret on an inner statement gets
    // the whole Create.
    row("caret inside a trigger body", "Create Temp Trigger t After Insert On a Begin Delete From ‸c; End; Select 2",
        "Create Temp Trigger t After Insert On a Begin Delete From c; End");
    // The first End closes the Case, not the body. Counting it as the body's would cut the
    // statement off before the last End.
    row("case inside a trigger body",
        "Create Trigger t After Insert On a Begin Update b Set n = Case When 1 Then 2 End; End‸; Select 2",
        "Create Trigger t After Insert On a Begin Update b Set n = Case When 1 Then 2 End; End");
    // Without a Begin there is no body to wait for, so the first semicolon ends the statement.
    row("trigger without a body", "Create Trigger t Before Insert On a For Each Row Execute Function f();‸ Select 2",
        "Create Trigger t Before Insert On a For Each Row Execute Function f()");
    row("begin atomic", "Create Function f() Returns int Language sql Begin Atomic Select 1; Select 2; End;‸ Select 3",
        "Create Function f() Returns int Language sql Begin Atomic Select 1; Select 2; End");
    // This Begin opens no body; otherwise it would swallow Select 1 while looking for its End.
    row("a transaction's begin", "Begin;‸ Select 1", "Begin");
    row("Chinese", "Select * From 訂單 Where 備註 = '急;'‸", "Select * From 訂單 Where 備註 = '急;'");
}

void StatementsTest::statementAtCaret()
{
    QFETCH(QString, text);
    QFETCH(QString, statement);
    const qsizetype caret = text.indexOf(kCaret);
    // A row without the mark would give -1, which turns into a huge offset once cast to
    // std::size_t.
    QVERIFY(caret >= 0);
    // The mark has to go before the text is split; its index is then the caret's offset in the
    // bare text.
    text.remove(caret, 1);
    QCOMPARE(textOf(text, statementAt(wide(text), std::size_t(caret))), statement);
    // The same in UTF-8, the caret counted in bytes.
    const QByteArray bytes = text.toUtf8();
    // Encoding just the part before the caret gives its byte offset. In the Chinese row the caret
    // is at 32 in UTF-16 and, with five characters of three bytes each, at 42 in UTF-8.
    const std::size_t byteCaret = std::size_t(text.left(caret).toUtf8().size());
    const StatementSpan span = statementAt(std::string_view(bytes.constData(), std::size_t(bytes.size())), byteCaret);
    QCOMPARE(QString::fromUtf8(bytes.mid(qsizetype(span.begin), qsizetype(span.end - span.begin))), statement);
}

void StatementsTest::statementsOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("several") << "Select 1; Select 2;\r\nSelect 3" << QStringList{"Select 1", "Select 2", "Select 3"};
    QTest::newRow("empty ones left out") << ";; Select 1;; -- c\r\n;" << QStringList{"Select 1"};
    QTest::newRow("none") << " -- c" << QStringList{};
}

void StatementsTest::statementsOfText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, statements);
    QStringList out;
    // Qualified because the fetched list is also called statements and hides the function.
    for (const StatementSpan &span : sql::statements(wide(text)))
        out << textOf(text, span);
    QCOMPARE(out, statements);
}

QTEST_APPLESS_MAIN(StatementsTest)
#include "StatementsTest.moc"
