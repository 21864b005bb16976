/*
 * Checks how a statement is sorted by its leading words: whether it is planned, and whether it
 * controls a transaction. Each row gives one UTF-8 statement with both answers. No row has both
 * true, but several have neither, so one answer can't be derived from the other.
 */
#include "sql/StatementKind.h"

#include <QByteArray>
#include <QTest>

class StatementKindTest : public QObject {
    Q_OBJECT

private slots:
    void kind_data();
    void kind();
};

void StatementKindTest::kind_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<bool>("planned");
    QTest::addColumn<bool>("transactionControl");
    const auto row = [](const char *name, const char *sql, bool planned, bool control) {
        QTest::newRow(name) << QByteArray(sql) << planned << control;
    };
    row("select", "Select * From 訂單", true, false);
    // Comments, blanks and an opening parenthesis before the first word must not hide it.
    row("after comments and a parenthesis", "-- x\n/* y */ (select 1)", true, false);
    row("with", "WITH t AS (SELECT 1) SELECT * FROM t", true, false);
    row("update returning", "update t set v = 1 returning *", true, false);
    row("execute", "Execute p(1)", true, false);
    row("fetch", "Fetch All From c", false, false);
    row("show", "SHOW search_path", false, false);
    row("explain", "Explain Select 1", false, false);
    // Select訂單 is one word and so not the keyword; a test of the first six letters would wrongly
    // call it planned.
    row("word glued to CJK", "Select訂單", false, false);
    row("begin", "begin", false, true);
    row("start transaction", "Start Transaction Read Only", false, true);
    row("commit after a comment", "/* done */ Commit", false, true);
    row("end", "END", false, true);
    row("rollback to", "Rollback To Savepoint a", false, true);
    row("abort", "abort", false, true);
    row("savepoint", "Savepoint a", false, true);
    row("release", "Release a", false, true);
    // The second word is written out here because it is Prepare Transaction as a whole that the
    // row expects to be transaction control.
    row("prepare transaction", "Prepare Transaction 'x'", false, true);
    row("vacuum", "Vacuum", false, false);
    row("empty", "", false, false);
}

void StatementKindTest::kind()
{
    QFETCH(QByteArray, sql);
    QFETCH(bool, planned);
    QFETCH(bool, transactionControl);
    const std::string_view text(sql.constData(), std::size_t(sql.size()));
    QCOMPARE(sql::isPlanned(text), planned);
    QCOMPARE(sql::isTransactionControl(text), transactionControl);
}

QTEST_APPLESS_MAIN(StatementKindTest)
#include "StatementKindTest.moc"
