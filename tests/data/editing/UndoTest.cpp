// Undoing the grid's writes, the last first: each undo is a write with the
// same exact criteria as any other, so it never overwrites what another
// user changed since; that is a conflict, and nothing is written.
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "tests/support/QuerySession.h"

#include <QTest>

using namespace data;
using Engine = TestDatabase::Engine;

namespace {

enum class Write { Update, Insert, Delete };
enum class Other { Nobody, Changed, Deleted, KeyTaken };

const char *const kOrders = "Select 訂單編號, 客戶編號, 產品編號, 數量 From 訂單 Order By 訂單編號";

// 訂單編號 1001 5, 1002 10, 1003 3: what the table holds, key and quantity.
QString orders(const TestDatabase &db)
{
    const bool pg = TestDatabase::isPostgres(db.engine());
    return db.scalar(pg ? "SELECT string_agg(訂單編號 || ':' || 數量, ',' ORDER BY 訂單編號) FROM 訂單"
                        : "SELECT group_concat(k, ',') FROM (SELECT 訂單編號 || ':' || 數量 AS k FROM 訂單 ORDER BY 訂單編號)");
}

} // namespace

Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(Other)

class UndoTest : public QObject {
    Q_OBJECT
private slots:
    void undoIsAWriteLikeAnyOther_data();
    void undoIsAWriteLikeAnyOther();
    void stepsBackToTheFirstWrite_data() { addEngineRows(); }
    void stepsBackToTheFirstWrite();
};

void UndoTest::undoIsAWriteLikeAnyOther_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<Write>("write");
    QTest::addColumn<Other>("other");
    QTest::addColumn<QString>("afterUndo"); // the table afterwards; NEW: the inserted row's key
    addRowsForEngines([](Engine engine, const char *name) {
        const auto row = [&](const char *what, Write w, Other o, const char *after) {
            QTest::addRow("%s/%s", name, what) << engine << w << o << QString(after);
        };
        row("update, nobody else", Write::Update, Other::Nobody, "1001:5,1002:10,1003:3");
        row("update, changed since", Write::Update, Other::Changed, "1001:50,1002:10,1003:3");
        row("update, deleted since", Write::Update, Other::Deleted, "1002:10,1003:3");
        row("insert, nobody else", Write::Insert, Other::Nobody, "1001:5,1002:10,1003:3");
        row("insert, changed since", Write::Insert, Other::Changed, "1001:5,1002:10,1003:3,NEW:50");
        row("insert, deleted since", Write::Insert, Other::Deleted, "1001:5,1002:10,1003:3");
        row("delete, nobody else", Write::Delete, Other::Nobody, "1001:5,1002:10,1003:3");
        row("delete, key taken since", Write::Delete, Other::KeyTaken, "1001:99,1003:3");
    });
}

void UndoTest::undoIsAWriteLikeAnyOther()
{
    TEST_ENGINE();
    QFETCH(Write, write);
    QFETCH(Other, other);
    QFETCH(QString, afterUndo);
    TestDatabase db(engine);
    QuerySession s(db);
    s.run(kOrders);
    RowEditor &editor = s.editor();
    QVERIFY(!editor.canUndo());
    switch (write) {
    case Write::Update:
        QVERIFY(s.type(0, 3, "7"));
        editor.post();
        break;
    case Write::Insert:
        editor.appendRecord();
        QVERIFY(s.type(3, 1, "1"));
        QVERIFY(s.type(3, 2, "1"));
        QVERIFY(s.type(3, 3, "4"));
        editor.post();
        break;
    case Write::Delete: editor.deleteRecord(0); break;
    }
    QVERIFY(editor.canUndo());
    // The key the database gave the new row.
    const std::string key = write == Write::Insert ? s.cell(3, 0).toStdString() : "1001";
    afterUndo.replace("NEW", QString::fromStdString(key));
    switch (other) {
    case Other::Nobody: break;
    case Other::Changed: db.exec("UPDATE 訂單 SET 數量 = 50 WHERE 訂單編號 = " + key); break;
    case Other::Deleted: db.exec("DELETE FROM 訂單 WHERE 訂單編號 = " + key); break;
    case Other::KeyTaken:
        db.exec("INSERT INTO 訂單 (訂單編號, 客戶編號, 產品編號, 數量) VALUES (1001, 1, 1, 99)");
        db.exec("DELETE FROM 訂單 WHERE 訂單編號 = 1002");
        break;
    }
    const QString failure = failureOf([&] { editor.undo(); });
    QCOMPARE(failure.isEmpty(), other == Other::Nobody);
    if (other != Other::Nobody && write != Write::Delete)
        QCOMPARE(failure, QString::fromUtf8(messages::kUndoOvertaken));
    QCOMPARE(orders(db), afterUndo);
    if (other == Other::Nobody) {
        // The grid shows the table as it is again, and nothing is left to undo.
        QCOMPARE(s.source.rowCount(), 3);
        QCOMPARE(s.cell(0, 0), QString("1001"));
        QCOMPARE(s.cell(0, 3), QString("5"));
        QVERIFY(!editor.canUndo());
    }
}

// Two writes of one row, inside the user's transaction: undone one by one,
// the last first, back to the row as read; the transaction decides.
void UndoTest::stepsBackToTheFirstWrite()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    QuerySession s(db);
    QVERIFY_THROWS_EXCEPTION(NoRowSetError, s.run("BEGIN"));
    s.run(kOrders);
    RowEditor &editor = s.editor();
    QVERIFY(s.type(1, 3, "11"));
    editor.post();
    QVERIFY(s.type(1, 3, "12"));
    editor.post();
    editor.undo();
    QCOMPARE(s.cell(1, 3), QString("11"));
    editor.undo();
    QCOMPARE(s.cell(1, 3), QString("10"));
    QVERIFY(!editor.canUndo());
    s.query.close();
    QVERIFY(s.connection.backend().userTransactionOpen());
    QVERIFY_THROWS_EXCEPTION(NoRowSetError, s.run("COMMIT"));
    QCOMPARE(orders(db), QString("1001:5,1002:10,1003:3"));
}

QTEST_GUILESS_MAIN(UndoTest)
#include "UndoTest.moc"
