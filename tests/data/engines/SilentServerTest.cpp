// A PostgreSQL host that accepts and never answers, at the start or after
// a while: the connection attempt ends at its timeout or at 取消, and a
// statement waiting on such a host ends at 取消, the connection given up and
// made again by the next statement.
#include "data/DatabaseError.h"
#include "data/work/DatabaseWork.h"
#include "data/Messages.h"
#include "tests/support/CancelWhen.h"
#include "tests/support/QuerySession.h"
#include "tests/support/SilentServer.h"

#include <QRegularExpression>
#include <QTest>

using namespace data;

namespace {

// The test server's socket file, from its connection string (host=DIR …).
QString serverSocket()
{
    const QString conninfo = QString::fromLocal8Bit(qgetenv("ORDERQUERY_TEST_PG"));
    const QRegularExpressionMatch host = QRegularExpression(QStringLiteral("host=(\\S+)")).match(conninfo);
    return host.hasMatch() ? host.captured(1) + QStringLiteral("/.s.PGSQL.5432") : QString();
}

} // namespace

class SilentServerTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        REQUIRE_ENGINE(TestDatabase::Engine::Postgres);
    }
    void connectingToASilentHostEndsAtCancel();
    void connectingToASilentHostEndsAtItsTimeout();
    void serverGoingSilentIsGivenUpAtCancel();
};

void SilentServerTest::connectingToASilentHostEndsAtCancel()
{
    SilentServer host;
    Connection connection(makeBackend(host.conninfo("dbname=x user=y connect_timeout=60").toStdString()));
    CancelWhen cancel(connection, [&](DatabaseWork &) { return host.swallowed() > 0; }); // waiting on its answer
    QVERIFY_THROWS_EXCEPTION(CancelledError, connection.open());
    QVERIFY(cancel.reached);
    QVERIFY(!connection.connected());
    QCOMPARE(host.connections(), 1);
}

void SilentServerTest::connectingToASilentHostEndsAtItsTimeout()
{
    SilentServer host;
    Connection connection(makeBackend(host.conninfo("dbname=x user=y connect_timeout=2").toStdString()));
    QCOMPARE(failureOf([&] { connection.open(); }), QString::fromStdString(messages::connectTimedOut(2)));
}

void SilentServerTest::serverGoingSilentIsGivenUpAtCancel()
{
    TestDatabase db(TestDatabase::Engine::Postgres, "CREATE TABLE t (id INTEGER PRIMARY KEY); INSERT INTO t VALUES (1);");
    const QString database = QRegularExpression(QStringLiteral("dbname=(\\S+)$")).match(db.name()).captured(1);
    SilentServer proxy(serverSocket());
    Connection connection(makeBackend(proxy.conninfo("user=orderquery dbname=" + database).toStdString()));
    connection.open();
    Query query(&connection);
    const auto run = [&](const QString &sql) {
        query.close();
        query.clearSql();
        query.addSql(sql);
        query.open();
    };
    run("Select * From t");
    QCOMPARE(query.result()->rows().rowCount(), std::size_t(1));

    proxy.silence();
    {
        CancelWhen cancel(connection, [&](DatabaseWork &) { return proxy.swallowed() > 0; }); // the statement is sent
        QVERIFY_THROWS_EXCEPTION(CancelledError, run("Select * From t"));
        QVERIFY(cancel.reached);
    }
    QVERIFY(!connection.connected());

    // The next statement connects again.
    proxy.speak();
    run("Select * From t");
    QCOMPARE(query.result()->rows().rowCount(), std::size_t(1));
    QVERIFY(connection.connected());
}

QTEST_GUILESS_MAIN(SilentServerTest)
#include "SilentServerTest.moc"
