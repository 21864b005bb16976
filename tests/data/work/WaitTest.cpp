// Work on the connection runs on its worker and can be stopped: a cancelled
// statement, read or write leaves the states the window relies on, and a
// lock another connection holds is waited for.
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "tests/support/CancelWhen.h"
#include "tests/support/QuerySession.h"
#include "tests/support/SlowStatements.h"

#include <QTest>

using namespace data;
using Engine = TestDatabase::Engine;
using RowState = RowEditor::RowState;

class WaitTest : public QObject {
    Q_OBJECT
private slots:
    void cancelledStatementChangesNothing_data() { addEngineRows("update", "select", "update"); }
    void cancelledStatementChangesNothing();
    // Long texts are stored on other threads while the read goes on, when it is cancelled.
    void cancelledReadKeepsItsRowsAndGoesOn_data() { addEngineRows("longTexts", "numbers", "long texts"); }
    void cancelledReadKeepsItsRowsAndGoesOn();
    void lockedWriteWaitsForTheLock_data() { addEngineRows("cancel", "released", "cancelled"); }
    void lockedWriteWaitsForTheLock();
};

void WaitTest::cancelledStatementChangesNothing()
{
    TEST_ENGINE();
    QFETCH(bool, update);
    TestDatabase db(engine);
    const QString before = db.scalar("SELECT sum(數量) FROM 訂單");
    QuerySession s(db);
    const QString sql = update ? slowUpdate(engine) : slowCount(engine);
    const SlowPartWatch slow(db, sql);
    CancelWhen cancel(s.connection, [&](DatabaseWork &) { return slow.reached(); });
    bool cancelled = false, noRowSet = false;
    try {
        s.run(sql);
    } catch (const CancelledError &e) {
        cancelled = true;
        noRowSet = e.noRowSet();
    }
    QVERIFY(cancel.reached);
    QVERIFY(cancelled);
    QCOMPARE(noRowSet, update);
    // Ended by the cancel, not by running out.
    const qint64 afterCancel = cancel.sinceAct.elapsed();
    QVERIFY2(afterCancel < kSlowStatementMs / 2, qPrintable(QString::number(afterCancel)));
    QVERIFY(!s.query.isOpen());
    QVERIFY(!s.connection.busy());
    QCOMPARE(db.scalar("SELECT sum(數量) FROM 訂單"), before);
    // The very next statement runs on the same connection.
    s.run("Select * From 訂單");
    QVERIFY(s.source.rowCount() > 0);
}

void WaitTest::cancelledReadKeepsItsRowsAndGoesOn()
{
    TEST_ENGINE();
    QFETCH(bool, longTexts);
    TestDatabase db(engine);
    QuerySession s(db);
    const QString longText = QString(3000, QChar(u'長'));
    if (!longTexts)
        s.run(endlessRows(engine));
    else if (engine == Engine::Sqlite)
        s.run("With Recursive c(i) As (Select 1 Union All Select i + 1 From c Where i < 1000000000) "
              "Select i, i || ':' || replace(hex(zeroblob(1500)), '00', '長長') From c");
    else
        // In the select list the series streams; in From it is made whole before the first row.
        s.run("Select i, i || ':' || repeat('長', 3000) From (Select generate_series(1, 1000000000) As i) As c");
    const auto expected = [&](int row, int column) {
        return column == 0 ? QString::number(row + 1) : QString::number(row + 1) + ":" + longText;
    };
    // Once the read has brought the rows the test looks at, while it goes on.
    CancelWhen cancel(s.connection, [&](DatabaseWork &) { return s.source.rowCount() > 256; });
    s.source.readRestSoon();
    QVERIFY(cancel.reached);
    QVERIFY(s.query.isOpen());
    const int read = s.source.rowCount();
    QVERIFY2(read > 256, qPrintable(QString::number(read)));
    const int columns = longTexts ? 2 : 1;
    for (int c = 0; c < columns; ++c)
        QCOMPARE(s.cell(read - 1, c), expected(read - 1, c));
    QVERIFY(s.source.canFetchMore());
    // Scrolling on goes on from there.
    s.source.fetchMore();
    QVERIFY(s.source.rowCount() > read);
    for (int c = 0; c < columns; ++c)
        QCOMPARE(s.cell(read, c), expected(read, c));
    s.run("Select * From 訂單");
    QVERIFY(s.source.rowCount() > 0);
}

void WaitTest::lockedWriteWaitsForTheLock()
{
    TEST_ENGINE();
    QFETCH(bool, cancel);
    TestDatabase db(engine);
    QuerySession s(db);
    s.run("Select * From 訂單 Order By 訂單編號");
    const QString stored = s.cell(0, 3);
    QVERIFY(s.type(0, 3, "88"));
    OtherUser other(db);
    lockOrder1001(other, engine);
    CancelWhen later(
        s.connection, [](DatabaseWork &work) { return work.waitingForLock(); },
        [&](DatabaseWork &work) {
            if (cancel)
                work.cancel();
            else
                other.exec("COMMIT");
        });
    const QString failure = failureOf([&] { s.editor().post(); });
    QVERIFY(later.reached); // seen waiting for the lock
    if (cancel) {
        QCOMPARE(failure, QString::fromUtf8(messages::kCancelled));
        QCOMPARE(s.editor().rowState(0), RowState::Edit);
        QCOMPARE(s.cell(0, 3), QString("88"));
        other.exec("COMMIT");
        QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001"), stored);
        s.editor().post();
    } else {
        QCOMPARE(failure, QString());
        QCOMPARE(s.editor().rowState(0), RowState::Browse);
    }
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001"), QString("88"));
}

QTEST_GUILESS_MAIN(WaitTest)
#include "WaitTest.moc"
