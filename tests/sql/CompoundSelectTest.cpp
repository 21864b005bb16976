#include "sql/CompoundSelect.h"

#include <QByteArray>
#include <QTest>

class CompoundSelectTest : public QObject {
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
    void planned_data();
    void planned();
};

void CompoundSelectTest::detect_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<bool>("compound");
    const auto row = [](const char *name, const char *sql, bool compound) {
        QTest::newRow(name) << QByteArray(sql) << compound;
    };
    row("plain", "Select * From 訂單", false);
    row("union all", "Select id, v, 'a' From a Where id = 1 Union All Select id, v, 'b' From b", true);
    row("intersect", "select id from a intersect select id from b", true);
    row("except", "SELECT id FROM a EXCEPT SELECT id FROM b", true);
    row("in a subquery", "Select * From (Select id From a Union Select id From b) t", true);
    row("in a with clause", "With u As (Select 1 Union Select 2) Select * From u", true);
    row("word glued to CJK", "Select * From 表union", false);
    row("part of a name", "Select unions, except_at From reunion", false);
    row("in a text", "Select 'a union b' From t", false);
    row("in a quoted name", "Select \"union\" From t", false);
    row("in a bracketed name", "Select [x union y] From t", false);
    row("in a backquoted name", "Select `union` From t", false);
    row("doubled quote in text", "Select 'it''s union' From t", false);
    row("after a closed text", "Select 'x' union Select 'y'", true);
    row("escaped quote in E text", "Select E'\\' union' From t", false);
    row("backslash in plain text", "Select '\\' union Select 1", true);
    row("line comment", "Select 1 -- union\r\n From t", false);
    row("after a line comment", "Select 1 -- c\nUnion Select 2", true);
    row("block comment", "Select 1 /* union */ From t", false);
    row("unclosed block comment", "Select 1 /* union", false);
    row("unclosed text", "Select 'union", false);
    row("dollar quote", "Select $$ union $$ From t", false);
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

void CompoundSelectTest::planned_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<bool>("planned");
    const auto row = [](const char *name, const char *sql, bool planned) {
        QTest::newRow(name) << QByteArray(sql) << planned;
    };
    row("select", "Select * From 訂單", true);
    row("after comments and a parenthesis", "-- x\n/* y */ (select 1)", true);
    row("with", "WITH t AS (SELECT 1) SELECT * FROM t", true);
    row("update returning", "update t set v = 1 returning *", true);
    row("execute", "Execute p(1)", true);
    row("fetch", "Fetch All From c", false);
    row("show", "SHOW search_path", false);
    row("explain", "Explain Select 1", false);
    row("word glued to CJK", "Select訂單", false);
    row("empty", "", false);
}

void CompoundSelectTest::planned()
{
    QFETCH(QByteArray, sql);
    QFETCH(bool, planned);
    QCOMPARE(sql::isPlanned(std::string_view(sql.constData(), std::size_t(sql.size()))), planned);
}

QTEST_APPLESS_MAIN(CompoundSelectTest)
#include "CompoundSelectTest.moc"
