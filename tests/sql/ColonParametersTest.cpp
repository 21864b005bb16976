/*
 * Checks sql::replaceColonParameters against a table of SQL texts, comparing both the rewritten
 * text and the number of parameters counted. Qt Test runs replace once for each row that
 * replace_data adds. The rows fix the scanning rules: a single colon starts a name that runs to a
 * terminator and becomes "?", a doubled colon becomes one plain colon, and quoted text is left
 * alone.
 */
#include "sql/ColonParameters.h"

#include <QByteArray>
#include <QTest>

class ColonParametersTest : public QObject {
    Q_OBJECT

private slots:
    void replace_data();
    void replace();
};

void ColonParametersTest::replace_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("parameters");

    // With nothing to replace, the text must come back byte for byte, its line end included.
    QTest::newRow("no colon") << QByteArray("Select * From 訂單\r\n") << QByteArray("Select * From 訂單\r\n") << 0;
    QTest::newRow("one") << QByteArray("Select * From 訂單 Where 編號 = :id\r\n")
                         << QByteArray("Select * From 訂單 Where 編號 = ?\r\n") << 1;
    // Comma, closing parenthesis, space, CR and LF each end a name, and each stays in the output
    // after its "?".
    QTest::newRow("each terminator") << QByteArray("(:a,:b);:c :d\r:e\n:f)") << QByteArray("(?,?);? ?\r?\n?)") << 6;
    QTest::newRow("chinese name") << QByteArray("Where 編號 = :編號)") << QByteArray("Where 編號 = ?)") << 1;
    QTest::newRow("double colon") << QByteArray("a::b") << QByteArray("a:b") << 0;
    // Colons pair from the left: the first two give ":", and the third starts the name b.
    QTest::newRow("triple colon") << QByteArray("a:::b") << QByteArray("a:?") << 1;
    // A colon is no terminator, so the second colon of a time is in the first name.
    QTest::newRow("time") << QByteArray("Where t = 12:30:00") << QByteArray("Where t = 12?") << 1;
    // "#" is no quote, so the name begins at ":30" and runs to the next space, taking the closing
    // "#" with it.
    QTest::newRow("date literal") << QByteArray("Where t = #12:30:00# And x = 1")
                                  << QByteArray("Where t = #12? And x = 1") << 1;
    // A name of no characters still counts as a parameter.
    QTest::newRow("empty name") << QByteArray("x = : 1") << QByteArray("x = ? 1") << 1;
    QTest::newRow("colon at end") << QByteArray("x = :") << QByteArray("x = ?") << 1;
    QTest::newRow("in literal") << QByteArray("Where t = '12:30:00' Or s = \"a::b\"")
                                << QByteArray("Where t = '12:30:00' Or s = \"a::b\"") << 0;
    QTest::newRow("after literal") << QByteArray("Where `x` = :p") << QByteArray("Where `x` = ?") << 1;
    // Any quote flips the one flag, even one of another kind.
    QTest::newRow("mixed quotes") << QByteArray("'a\" = :p") << QByteArray("'a\" = ?") << 1;
    QTest::newRow("stray quote") << QByteArray("it's :p") << QByteArray("it's :p") << 0;
    // Quotes inside a name flip the flag too: the space between them does not end it.
    QTest::newRow("quotes in name") << QByteArray(":p'a b'c d") << QByteArray("? d") << 1;
    // The flag stays set to the end of the text, so the comma, the space and ":q" all belong to
    // the first name.
    QTest::newRow("open quote in name") << QByteArray(":p'a, :q") << QByteArray("?") << 1;
}

void ColonParametersTest::replace()
{
    QFETCH(QByteArray, sql);
    QFETCH(QByteArray, command);
    QFETCH(int, parameters);
    const auto result = sql::replaceColonParameters({sql.constData(), std::size_t(sql.size())});
    QCOMPARE(QByteArray::fromStdString(result.text), command);
    QCOMPARE(result.parameterCount, std::size_t(parameters));
}

QTEST_APPLESS_MAIN(ColonParametersTest)
#include "ColonParametersTest.moc"
