/*
 * Checks sql::tableName, which picks out of a query's text the name that follows From, or gives an
 * empty string. Each test function has a _data partner that fills its table. tableName covers the
 * reading rules one small case at a time, while longTextsEnd feeds texts of about a megabyte to
 * the same call. Many expected values are quirks of the reader and not sensible table names, so a
 * change that makes them neater breaks these rows.
 */
#include "sql/TableName.h"

#include <QByteArray>
#include <QTest>

#include <string_view>

namespace {

// Borrows the bytes without copying, so the array must outlive the view; both tests keep theirs in
// a local variable.
std::string_view view(const QByteArray &bytes) { return {bytes.constData(), std::size_t(bytes.size())}; }

} // namespace

class TableNameTest : public QObject {
    Q_OBJECT

private slots:
    void tableName_data();
    void tableName();
    void longTextsEnd_data();
    void longTextsEnd();
};

void TableNameTest::tableName_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QByteArray>("name");

    // The cases the label is known for.
    QTest::newRow("plain") << QByteArray("Select * From 訂單") << QByteArray("訂單");
    QTest::newRow("lower case, where") << QByteArray("select * from 訂單 where 數量 > 5") << QByteArray("訂單");
    QTest::newRow("brackets stay") << QByteArray("SELECT a, b FROM [客戶]") << QByteArray("[客戶]");
    QTest::newRow("double quotes go") << QByteArray("Select * From \"客戶\"") << QByteArray("客戶");
    QTest::newRow("first of a list") << QByteArray("Select * From 客戶, 訂單") << QByteArray("客戶");
    QTest::newRow("join") << QByteArray("Select * From 客戶 a inner join 訂單 b on a.id=b.id") << QByteArray("客戶");
    // The search does not go on to the inner From, so a subquery gives no name.
    QTest::newRow("subquery") << QByteArray("Select * From (Select * From 訂單)") << QByteArray();
    QTest::newRow("owner") << QByteArray("Select * From dbo.訂單") << QByteArray("dbo.訂單");
    // After a dot the name continues across a space, and the space is dropped. A space before the
    // dot ends the name, as the next row shows.
    QTest::newRow("space after dot") << QByteArray("Select * From a. b") << QByteArray("a.b");
    QTest::newRow("space before dot") << QByteArray("Select * From a .b") << QByteArray("a");
    QTest::newRow("dot at line end") << QByteArray("Select * From a.") << QByteArray("a.");
    QTest::newRow("no from") << QByteArray("UPDATE 訂單 SET x=1") << QByteArray();
    QTest::newRow("no table") << QByteArray("Select 1") << QByteArray();
    QTest::newRow("quoted from") << QByteArray("Select 'From' From 產品") << QByteArray("產品");
    QTest::newRow("comment before from") << QByteArray("Select * /* From x */ From 產品") << QByteArray("產品");
    // A semicolon is an ordinary character of the word. So is a closing parenthesis, though the
    // opening one before a name is dropped.
    QTest::newRow("semicolon kept") << QByteArray("Select * From 訂單;") << QByteArray("訂單;");
    QTest::newRow("parenthesis kept") << QByteArray("Select * From (訂單)") << QByteArray("訂單)");
    // Brackets do not quote: the space inside them still ends the word.
    QTest::newRow("bracket split by space") << QByteArray("Select * From [訂單 明細]") << QByteArray("[訂單");
    QTest::newRow("bracketed owner") << QByteArray("Select * From [dbo].[訂單]") << QByteArray("[dbo].[訂單]");
    // The leading digits 01 are dropped, and the name starts at the first character after them.
    QTest::newRow("number glued") << QByteArray("Select * From 01訂單") << QByteArray("訂單");
    QTest::newRow("comment end left") << QByteArray("Select * From /* c */ 訂單") << QByteArray("*/");
    QTest::newRow("comment end glued to from") << QByteArray("Select * /* c */From 訂單") << QByteArray();
    QTest::newRow("line comment") << QByteArray("Select * // x From y") << QByteArray();
    // A tab does not separate words, so it stays inside the name. The line end added to each text
    // does separate them.
    QTest::newRow("tab after name") << QByteArray("Select * From 訂單\tWhere x=1") << QByteArray("訂單\tWhere");
    QTest::newRow("tab before from") << QByteArray("Select *\tFrom 訂單") << QByteArray();
    // Desc is passed over as a keyword, while NULL in the next row is accepted as a name.
    QTest::newRow("desc skipped") << QByteArray("Select * From Desc") << QByteArray();
    QTest::newRow("null") << QByteArray("Select * From NULL") << QByteArray("NULL");
    // A quote that never closes is kept as a plain character of the word.
    QTest::newRow("unclosed quote") << QByteArray("Select * From 'abc") << QByteArray("'abc");
    QTest::newRow("from twice") << QByteArray("Select * From From 訂單") << QByteArray("訂單");
    QTest::newRow("delete") << QByteArray("Delete From 訂單") << QByteArray("訂單");
    QTest::newRow("insert select") << QByteArray("Insert Into 訂單 Select * From 客戶") << QByteArray("客戶");
    QTest::newRow("count") << QByteArray("Select Count(*) From 訂單") << QByteArray("訂單");
    QTest::newRow("unclosed comment") << QByteArray("Select * From /* c") << QByteArray();
    QTest::newRow("line breaks") << QByteArray("Select *\r\nFrom\r\n訂單") << QByteArray("訂單");

    // Characters, not Big5 bytes: 總 and 常 end in a backquote byte in Big5.
    QTest::newRow("big5 backquote bytes") << QByteArray("Select 總計 From 訂單 Where 常數 = 1") << QByteArray("訂單");
    QTest::newRow("backquoted") << QByteArray("Select * From `總計`") << QByteArray("總計");

    // Quotes.
    QTest::newRow("quote inside word") << QByteArray("Select * From ab'c' 訂單") << QByteArray();
    // The quoted stretch breaks off the word before it, and what is left to give is the dotted
    // part after it.
    QTest::newRow("quote inside word, dot") << QByteArray("Select * From ab'c'.d") << QByteArray(".d");
    // The second quote closes the name at "a"; doubling does not stand for a quote character.
    QTest::newRow("doubled quote no escape") << QByteArray("Select * From 'a''b'") << QByteArray("a");
    QTest::newRow("other quotes inside") << QByteArray("Select * From \"a 'b' c\"") << QByteArray("a 'b' c");
    // An empty quoted name is the answer: the reader does not move on to the word after it.
    QTest::newRow("empty quotes") << QByteArray("Select * From '' 訂單") << QByteArray();
    QTest::newRow("quoted parts") << QByteArray("Select * From \"dbo\".\"訂單\"") << QByteArray("dbo.訂單");
    // A quoted name with a dot right before it is passed over, and the next word is taken.
    QTest::newRow("dotted quote skipped") << QByteArray("Select * From .\"a\" 訂單") << QByteArray("訂單");

    // Dots and comments.
    QTest::newRow("dotted word skipped") << QByteArray("Select * From .x 訂單") << QByteArray("訂單");
    // Unlike the lone ".x" above, a dotted word followed by another dot is kept, without its
    // leading dot.
    QTest::newRow("dot after dotted word") << QByteArray("Select * From .a.b") << QByteArray("a.b");
    QTest::newRow("comment end glued") << QByteArray("Select * From /* c */訂單") << QByteArray("*/訂單");
    // The comment takes with it the word it is glued to, so the name comes from the next line.
    QTest::newRow("line comment takes word") << QByteArray("Select * From 訂單//x\r\n客戶") << QByteArray("客戶");
    // The "*/" left in place and the next "/*" make "*//": a line comment.
    QTest::newRow("adjacent comments") << QByteArray("Select * /* a *//* b */ From 訂單") << QByteArray();
    QTest::newRow("comment close after open") << QByteArray("Select /*/ From 訂單") << QByteArray();
    QTest::newRow("skipped tokens") << QByteArray("Select * From = 5 and Asc 訂單") << QByteArray("訂單");

    // Two-word keywords and IS.
    QTest::newRow("group alone") << QByteArray("Select * From Group") << QByteArray("Group");
    // Group, Order and For are names when their second word does not follow; with By or Update
    // they form a clause, and there is no name.
    QTest::newRow("order alone") << QByteArray("Select * From Order x") << QByteArray("Order");
    QTest::newRow("for alone") << QByteArray("Select * From For") << QByteArray("For");
    QTest::newRow("group by") << QByteArray("Select * From Group By x") << QByteArray();
    QTest::newRow("order by") << QByteArray("Select * From order by x") << QByteArray();
    QTest::newRow("for update") << QByteArray("Select * From For Update") << QByteArray();
    QTest::newRow("where") << QByteArray("Select * From Where x") << QByteArray();
    // Looking for By after Group must not use up the From found there instead. The next row asks
    // the same of Is Not.
    QTest::newRow("group before from") << QByteArray("Select x Group From 訂單") << QByteArray("訂單");
    QTest::newRow("is before from") << QByteArray("Select x Is Not From 訂單") << QByteArray("訂單");
    QTest::newRow("lone is") << QByteArray("Select * From Is") << QByteArray("Is");
    // Only the full Is Null or Is Not Null is passed over. Without Null, the word Is itself is the
    // name.
    QTest::newRow("is not, no null") << QByteArray("Select * From Is Not 訂單") << QByteArray("Is");
    QTest::newRow("is null skipped") << QByteArray("Select * From Is Null 訂單") << QByteArray("訂單");
    QTest::newRow("is not null skipped") << QByteArray("Select * From is not null 訂單") << QByteArray("訂單");
}

void TableNameTest::tableName()
{
    QFETCH(QByteArray, sql);
    QFETCH(QByteArray, name);
    const QByteArray text = sql + "\r\n"; // the query's SQL text always ends so
    QCOMPARE(QByteArray::fromStdString(sql::tableName(view(text))), name);
}

// Texts that would hang a reader that rescans: they must simply come back.
void TableNameTest::longTextsEnd_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QByteArray>("name");

    // 1,048,576, divided below by the byte length of each repeated piece to give texts of about
    // one megabyte.
    const int n = 1 << 20;
    // The piece is 23 bytes, so it repeats 45,590 times. Its words keep starting two-word keywords
    // that are never completed, which forces a look-ahead again and again.
    QTest::newRow("look-aheads") << QByteArray("Select ") + QByteArray("IS NOT GROUP FOR ORDER ").repeated(n / 23)
                                        + "From 訂單"
                                 << QByteArray("訂單");
    QTest::newRow("comments") << QByteArray("Select ") + QByteArray("/* */ ").repeated(n / 6) + " From 訂單"
                              << QByteArray("訂單");
    // One name of 524,288 dotted parts, which must come back whole and not cut at some limit.
    QTest::newRow("dots") << QByteArray("Select * From a") + QByteArray(".b").repeated(n / 2)
                          << QByteArray("a") + QByteArray(".b").repeated(n / 2);
}

void TableNameTest::longTextsEnd()
{
    QFETCH(QByteArray, sql);
    QFETCH(QByteArray, name);
    const QByteArray text = sql + "\r\n";
    QCOMPARE(QByteArray::fromStdString(sql::tableName(view(text))), name);
}

QTEST_APPLESS_MAIN(TableNameTest)
#include "TableNameTest.moc"
