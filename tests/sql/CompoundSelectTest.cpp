/*
 * Checks sql::hasCompoundOperator, which tells whether a statement contains Union, Intersect or
 * Except as a word of its own. detect_data lists the statements and detect runs once per row. The
 * negative rows hide the word in longer names, quotes or comments; several positive rows put it
 * just after such a stretch closes, to prove that scanning resumes there.
 */
#include "sql/CompoundSelect.h"

#include <QByteArray>
#include <QTest>

class CompoundSelectTest : public QObject {
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
};

void CompoundSelectTest::detect_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<bool>("compound");
    // Wraps the literals in QByteArray, because the type streamed into a row must match that of
    // its column.
    const auto row = [](const char *name, const char *sql, bool compound) {
        QTest::newRow(name) << QByteArray(sql) << compound;
    };
    row("plain", "Select * From 訂單", false);
    row("union all", "Select id, v, 'a' From a Where id = 1 Union All Select id, v, 'b' From b", true);
    row("intersect", "select id from a intersect select id from b", true);
    row("except", "SELECT id FROM a EXCEPT SELECT id FROM b", true);
    // Depth makes no difference: an operator inside parentheses counts like one at the top level.
    row("in a subquery", "Select * From (Select id From a Union Select id From b) t", true);
    row("in a with clause", "With u As (Select 1 Union Select 2) Select * From u", true);
    // A CJK character counts as part of a word, so no word starts at "union" here.
    row("word glued to CJK", "Select * From 表union", false);
    row("part of a name", "Select unions, except_at From reunion", false);
    row("in a text", "Select 'a union b' From t", false);
    row("in a quoted name", "Select \"union\" From t", false);
    row("in a bracketed name", "Select [x union y] From t", false);
    row("in a backquoted name", "Select `union` From t", false);
    row("doubled quote in text", "Select 'it''s union' From t", false);
    row("after a closed text", "Select 'x' union Select 'y'", true);
    // In E text the backslash escapes the quote after it, so the text runs on past "union". In the
    // plain text of the next row the same quote closes it.
    row("escaped quote in E text", "Select E'\\' union' From t", false);
    row("backslash in plain text", "Select '\\' union Select 1", true);
    row("line comment", "Select 1 -- union\r\n From t", false);
    row("after a line comment", "Select 1 -- c\nUnion Select 2", true);
    row("block comment", "Select 1 /* union */ From t", false);
    row("unclosed block comment", "Select 1 /* union", false);
    row("unclosed text", "Select 'union", false);
    row("dollar quote", "Select $$ union $$ From t", false);
    // Only the same tag closes a dollar quote: "$x$" is plain content inside "$q$".
    row("tagged dollar quote", "Select $q$ union $x$ $q$", false);
    row("after a dollar quote", "Select $$a$$ Union Select $$b$$", true);
    row("parameter is no dollar quote", "Select $1 Union Select $2", true);
    row("empty", "", false);
}

void CompoundSelectTest::detect()
{
    QFETCH(QByteArray, sql);
    QFETCH(bool, compound);
    QCOMPARE(sql::hasCompoundOperator(std::string_view(sql.constData(), std::size_t(sql.size()))), compound);
}

QTEST_APPLESS_MAIN(CompoundSelectTest)
#include "CompoundSelectTest.moc"
