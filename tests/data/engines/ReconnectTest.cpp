// A PostgreSQL session that the server ends (a restart, an administrator)
// looks healthy to libpq until a command fails on it. Ending the session's
// backend from another connection does the same as a restart, to this one.
#include "data/engines/PgBackend.h"
#include "tests/support/QuerySession.h"

#include <QTest>

#include <libpq-fe.h>

using namespace data;

namespace {

const std::string kScript = "CREATE TABLE 計數 (\"ID\" INTEGER PRIMARY KEY, 數量 INTEGER);"
                            "INSERT INTO 計數 VALUES (1, 10), (2, 20);"
                            "CREATE SEQUENCE 次數;";

// The session's own backend: the one other connection to its test database.
const std::string kSessionPid =
    "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()";

int backendPid(const TestDatabase &db) { return db.scalar(kSessionPid).toInt(); }

// Ends the session's backend and waits until it has gone.
void endSession(const TestDatabase &db)
{
    QCOMPARE(db.scalar("SELECT pg_terminate_backend(" + std::to_string(backendPid(db)) + ", 10000)"), QString("t"));
}

} // namespace

class ReconnectTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        REQUIRE_ENGINE(TestDatabase::Engine::Postgres);
    }
    void queryAfterTheSessionEndedWorksFirstTime();
    void writeAfterTheSessionEndedIsSaved_data();
    void writeAfterTheSessionEndedIsSaved();
    void lostUserTransactionIsReportedOnceThenWritesWork();
    void statementThatBreaksTheConnectionIsNotRunAgain();
    void serverMessagesAreOneLine_data();
    void serverMessagesAreOneLine();
};

void ReconnectTest::queryAfterTheSessionEndedWorksFirstTime()
{
    TestDatabase db(TestDatabase::Engine::Postgres, kScript);
    QuerySession s(db);
    s.run("Select * From 計數 Order By 1");
    const int before = backendPid(db);
    endSession(db);
    QCOMPARE(failureOf([&] { s.run("Select * From 計數 Order By 1"); }), QString());
    QCOMPARE(s.source.rowCount(), 2);
    QCOMPARE(s.cell(1, 1), QString("20"));
    QVERIFY(backendPid(db) != before);
}

void ReconnectTest::writeAfterTheSessionEndedIsSaved_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("stored"); // 數量 of the rows afterwards
    QTest::newRow("update") << "update" << "11,20";
    QTest::newRow("insert") << "insert" << "10,20,30";
    QTest::newRow("delete") << "delete" << "20";
}

// The typed change stays in the row buffer while the session goes; posting
// it connects again and writes it with the same criteria.
void ReconnectTest::writeAfterTheSessionEndedIsSaved()
{
    QFETCH(QString, action);
    QFETCH(QString, stored);
    TestDatabase db(TestDatabase::Engine::Postgres, kScript);
    QuerySession s(db);
    s.run("Select * From 計數 Order By 1");
    if (action == "update") {
        QVERIFY(s.type(0, 1, "11"));
    } else if (action == "insert") {
        s.editor().appendRecord();
        QVERIFY(s.type(2, 0, "3"));
        QVERIFY(s.type(2, 1, "30"));
    }
    endSession(db);
    if (action == "delete")
        QCOMPARE(failureOf([&] { s.editor().deleteRecord(0); }), QString());
    else
        QCOMPARE(failureOf([&] { s.editor().post(); }), QString());
    QVERIFY(!s.editor().isEditing());
    QCOMPARE(db.scalar("SELECT string_agg(數量::text, ',' ORDER BY \"ID\") FROM 計數"), stored);
}

// The user's open transaction went with the session: that is said once,
// before anything runs outside it; the row stays in editing and the next
// post writes it.
void ReconnectTest::lostUserTransactionIsReportedOnceThenWritesWork()
{
    TestDatabase db(TestDatabase::Engine::Postgres, kScript);
    QuerySession s(db);
    QVERIFY_THROWS_EXCEPTION(NoRowSetError, s.run("BEGIN"));
    s.run("Select * From 計數 Order By 1");
    QVERIFY(s.type(0, 1, "11"));
    endSession(db);
    const QString first = failureOf([&] { s.editor().post(); });
    QVERIFY2(first.contains("交易"), qPrintable(first));
    QVERIFY(s.editor().isEditing());
    QCOMPARE(db.scalar("SELECT 數量 FROM 計數 WHERE \"ID\" = 1"), QString("10"));
    QCOMPARE(failureOf([&] { s.editor().post(); }), QString());
    QCOMPARE(db.scalar("SELECT 數量 FROM 計數 WHERE \"ID\" = 1"), QString("11"));
}

// A statement may have taken effect before its connection broke: it is
// reported, never sent again; the query after it works.
void ReconnectTest::statementThatBreaksTheConnectionIsNotRunAgain()
{
    TestDatabase db(TestDatabase::Engine::Postgres, kScript);
    QuerySession s(db);
    const QString failure = failureOf([&] { s.run("Select nextval('次數'), pg_terminate_backend(pg_backend_pid())"); });
    QVERIFY(!failure.isEmpty());
    QCOMPARE(db.scalar("SELECT last_value FROM 次數"), QString("1"));
    QCOMPARE(failureOf([&] { s.run("Select * From 計數"); }), QString());
    QCOMPARE(s.source.rowCount(), 2);
    QCOMPARE(db.scalar("SELECT last_value FROM 次數"), QString("1"));
}

void ReconnectTest::serverMessagesAreOneLine_data()
{
    QTest::addColumn<QString>("conninfo"); // empty: the test database
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("server's own text") << "" << "Do $$Begin Raise Exception E'一\\t二\\n三\\r\\n四'; End$$"
                                       << "一 二 三 四";
    QTest::newRow("with its detail") << "" << "Insert Into 計數 Values (1, 0)"
                                     << "duplicate key value violates unique constraint \"計數_pkey\" Key (\"ID\")=(1) "
                                        "already exists";
    QTest::newRow("libpq's connect failure") << "host=/nonexistent-oq port=1" << "" << "";
}

void ReconnectTest::serverMessagesAreOneLine()
{
    QFETCH(QString, conninfo);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    QString failure;
    if (conninfo.isEmpty()) {
        TestDatabase db(TestDatabase::Engine::Postgres, kScript);
        QuerySession s(db);
        failure = failureOf([&] { s.run(sql); });
    } else {
        failure = failureOf([&] { makeBackend(conninfo.toStdString())->open(); });
    }
    QVERIFY(!failure.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(failure, message);
    QVERIFY2(!failure.contains('\t') && !failure.contains('\n') && !failure.contains('\r') && !failure.contains("  "),
             qPrintable(failure));
}

QTEST_GUILESS_MAIN(ReconnectTest)
#include "ReconnectTest.moc"
