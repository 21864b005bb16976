// Read-only mode: every statement runs read-only on the engine itself, one
// that would change data is refused in words of our own and changes
// nothing, and no result takes changes in the grid.
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "tests/support/QuerySession.h"

#include <QTest>

using namespace data;
using Engine = TestDatabase::Engine;

// Sends statements and grid edits through a read-only QuerySession, then reads the tables back
// through TestDatabase, which has its own connection, so a change that slipped through would show.
// changesAreRefused gets one row per engine and statement from its _data slot, while
// gridTakesNoChanges varies only by engine. Both check that 訂單 still holds its 3 rows.
class ReadOnlyTest : public QObject {
    Q_OBJECT
private slots:
    void changesAreRefused_data();
    void changesAreRefused();
    void gridTakesNoChanges_data() { addEngineRows(); }
    void gridTakesNoChanges();
};

void ReadOnlyTest::changesAreRefused_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("insideBegin");
    addRowsForEngines([](Engine engine, const char *name) {
        const auto row = [&](const char *what, const char *sql, bool insideBegin = false) {
            QTest::addRow("%s/%s", name, what) << engine << QString::fromUtf8(sql) << insideBegin;
        };
        row("update", "Update 訂單 Set 數量 = 1");
        row("delete", "Delete From 訂單 Where 訂單編號 = 1001");
        row("insert", "Insert Into 計數 Values (3, 30)");
        row("create table", "Create Table 新表 (編號 INTEGER)");
        // Returning hands back rows as a Select does, so this row shows that having a result set
        // does not let a change through.
        row("update returning", "Update 訂單 Set 數量 = 1 Returning *");
        row("update inside begin", "Update 訂單 Set 數量 = 1", true);
    });
}

void ReadOnlyTest::changesAreRefused()
{
    TEST_ENGINE();
    QFETCH(QString, sql);
    QFETCH(bool, insideBegin);
    TestDatabase db(engine);
    // Taken before the session opens, as one "sum/count" string covering both tables that the
    // update, delete and insert rows aim at.
    const QString before = db.scalar("SELECT sum(數量) FROM 訂單") + "/" + db.scalar("SELECT count(*) FROM 計數");
    QuerySession s(db, QuerySession::Mode::ReadOnly);
    if (insideBegin)
        QVERIFY_THROWS_EXCEPTION(NoRowSetError, s.run("BEGIN"));
    // Stays empty when nothing is thrown, so a statement that goes through fails the check after
    // the handlers.
    QString refusal;
    try {
        s.run(sql);
    } catch (const ReadOnlyError &e) {
        refusal = QString::fromUtf8(e.what());
    } catch (const DatabaseError &e) {
        QFAIL(e.what());
    }
    QVERIFY2(refusal.startsWith(QString::fromUtf8(messages::kReadOnlyRefused)), qPrintable(refusal));
    if (insideBegin) {
        // The user's transaction goes on and ends as they say.
        QVERIFY(s.connection.backend().userTransactionOpen());
        // Must come before the figures are read again: db sees only committed work, so a change
        // left in the transaction would stay hidden until now.
        QVERIFY_THROWS_EXCEPTION(NoRowSetError, s.run("COMMIT"));
    }
    QCOMPARE(db.scalar("SELECT sum(數量) FROM 訂單") + "/" + db.scalar("SELECT count(*) FROM 計數"), before);
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("3"));
    // Reading goes on as ever.
    s.run("Select * From 訂單");
    QCOMPARE(s.source.rowCount(), 3);
}

void ReadOnlyTest::gridTakesNoChanges()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    QuerySession s(db, QuerySession::Mode::ReadOnly);
    s.run("Select * From 訂單 Order By 訂單編號");
    RowEditor &editor = s.query.result()->editor();
    // Cell edits are turned down by returning false, whereas appending and deleting a record fail
    // with the read-only message.
    QVERIFY(!s.source.setData(s.source.index(0, 3), QStringLiteral("7")));
    QVERIFY(!editor.setNull(0, 4));
    QCOMPARE(editor.readOnlyReason(0, 3), QString::fromUtf8(messages::kReadOnlyMode));
    QCOMPARE(failureOf([&] { editor.appendRecord(); }), QString::fromUtf8(messages::kReadOnlyMode));
    QCOMPARE(failureOf([&] { editor.deleteRecord(0); }), QString::fromUtf8(messages::kReadOnlyMode));
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("3"));
}

QTEST_GUILESS_MAIN(ReadOnlyTest)
#include "ReadOnlyTest.moc"
