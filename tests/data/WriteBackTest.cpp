// Row writes on every engine: the same edits, inserts, deletes and conflicts
// give the same stored values on SQLite and on PostgreSQL.
#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/DatabaseError.h"
#include "data/Query.h"
#include "tests/support/QuerySession.h"

#include <QTest>

#include <functional>

using namespace data;
using Engine = TestDatabase::Engine;

namespace {

// The tests compare the whole message, so both engines must report a lost row in exactly these
// words.
const char *const kUpdateLost = "Row cannot be located for updating. Some values may have been changed since it was last read";
const char *const kDeleteLost = "Row cannot be located for deleting. Some values may have been changed since it was last read";

std::string script()
{
    // {autokey} and {real} are not valid SQL and have to be replaced with a type before the script
    // runs. The two keys of 測量 differ only in the last digits of a double: 0.1 + 0.2 gives
    // 0.30000000000000004, not 0.3.
    return TestDatabase::orderScript() + R"(
CREATE TABLE 便條 (編號 {autokey}, 內容 TEXT, 狀態 TEXT NOT NULL DEFAULT '新');
CREATE TABLE 測量 (值 {real} PRIMARY KEY, 註 TEXT);
INSERT INTO 測量 VALUES (CAST(0.1 AS {real}) + CAST(0.2 AS {real}), 'a'), (0.3, 'b');
CREATE TABLE 明細 (訂單編號 INTEGER, 行 INTEGER, 數量 INTEGER, PRIMARY KEY (訂單編號, 行));
INSERT INTO 明細 VALUES (1001, 1, 2), (1001, 2, 4);
)";
}




} // namespace

class WriteBackTest : public QObject {
    Q_OBJECT
private slots:
    void update_data();
    void update();
    void insertGivesBackKeyAndDefaults_data() { addEngineRows(); }
    void insertGivesBackKeyAndDefaults();
    void deleteRemovesRow_data() { addEngineRows(); }
    void deleteRemovesRow();
    void conflictOverwritesNothing_data();
    void conflictOverwritesNothing();
    void failingTableOfAJoinUndoesTheOther_data() { addEngineRows(); }
    void failingTableOfAJoinUndoesTheOther();
    void tableReadTwiceTakesNoWrites_data();
    void tableReadTwiceTakesNoWrites();
    void writeDuringUnfinishedRead_data() { addEngineRows(); }
    void writeDuringUnfinishedRead();
};

void WriteBackTest::update_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    // A query for one value, run through the test database after the post, so that the stored
    // value is compared and not what the grid shows.
    QTest::addColumn<std::string>("check");
    QTest::addColumn<QString>("stored");
    addRowsForEngines([](Engine e, const char *name) {
        const std::string remark = "SELECT 備註 FROM 訂單 WHERE 訂單編號 = 1001";
        QTest::addRow("%s/integer", name) << e << "Select * From 訂單" << 3 << "7"
                                          << std::string("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001") << "7";
        // The text must be stored as it stands. Had it run as SQL, the table would be gone and the
        // check query would fail.
        QTest::addRow("%s/SQL in a value", name) << e << "Select * From 訂單" << 4 << "'; DROP TABLE 訂單; --"
                                                 << remark << "'; DROP TABLE 訂單; --";
        // The expected text NULL tells a null from an empty string, which would read back as "".
        QTest::addRow("%s/number emptied is null", name)
            << e << "Select * From 計數" << 1 << "" << std::string("SELECT 數量 FROM 計數 WHERE \"ID\" = 1") << "NULL";
        QTest::addRow("%s/real", name) << e << "Select * From 產品" << 2 << "12.5"
                                       << std::string("SELECT 單價 FROM 產品 WHERE 產品編號 = 1") << "12.5";
        // The edited column belongs to the customer, so the row to write is found by the customer
        // key in column 2, not by the order key in column 0.
        QTest::addRow("%s/join, customer column", name)
            << e << "Select o.訂單編號, o.數量, c.客戶編號, c.公司名稱 From 訂單 o Join 客戶 c On c.客戶編號 = o.客戶編號 Order By 1"
            << 3 << "新名" << std::string("SELECT 公司名稱 FROM 客戶 WHERE 客戶編號 = 1") << "新名";
        // Descending order puts 0.30000000000000004 in the first row. A key shortened to 0.3 on
        // its way through the grid would no longer name that row.
        QTest::addRow("%s/real key read exactly", name) << e << "Select * From 測量 Order By 值 Desc" << 1 << "改"
                                                        << std::string("SELECT count(*) FROM 測量 WHERE 註 = '改'") << "1";
        // Both rows of 明細 share order 1001, so the order number alone would match two rows; the
        // write needs both key columns.
        QTest::addRow("%s/composite key", name) << e << "Select * From 明細 Order By 行" << 2 << "9"
                                                << std::string("SELECT 數量 FROM 明細 WHERE 行 = 1") << "9";
    });
}

void WriteBackTest::update()
{
    TEST_ENGINE();
    QFETCH(QString, sql);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(std::string, check);
    QFETCH(QString, stored);
    TestDatabase db(engine, script());
    QuerySession s(db);
    s.run(sql);
    QVERIFY(s.type(0, column, typed));
    s.editor().post();
    QCOMPARE(db.scalar(check), stored);
    QVERIFY(!s.editor().isEditing());
}

void WriteBackTest::insertGivesBackKeyAndDefaults()
{
    TEST_ENGINE();
    TestDatabase db(engine, script());
    QuerySession s(db);
    s.run("Select * From 便條");
    s.editor().appendRecord();
    // Only the text is typed. The key and the status are left out, for the database to fill in.
    QVERIFY(s.type(0, 1, "記得"));
    s.editor().post();
    // Read from the grid without running the query again: post() itself must bring back the values
    // the database chose.
    const QString key = s.cell(0, 0);
    QVERIFY(!key.isEmpty());
    QCOMPARE(s.cell(0, 2), QString("新"));
    QCOMPARE(db.scalar("SELECT 內容 FROM 便條 WHERE 編號 = " + key.toStdString()), QString("記得"));
}

void WriteBackTest::deleteRemovesRow()
{
    TEST_ENGINE();
    TestDatabase db(engine, script());
    QuerySession s(db);
    s.run("Select * From 訂單 Order By 訂單編號");
    // Takes effect at once, with no post() after it. Index 1 is order 1002, as the rows are sorted
    // by order number.
    s.editor().deleteRecord(1);
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單 WHERE 訂單編號 = 1002"), QString("0"));
    QCOMPARE(s.source.rowCount(), 2);
    // Order 1003 has moved up from index 2 into the place of the deleted row.
    QCOMPARE(s.cell(1, 0), QString("1003"));
}

void WriteBackTest::conflictOverwritesNothing_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<std::string>("other");
    QTest::addColumn<QString>("error");
    addRowsForEngines([](Engine e, const char *name) {
        QTest::addRow("%s/update after a change", name)
            << e << false << std::string("UPDATE 訂單 SET 數量 = 50 WHERE 訂單編號 = 1001") << kUpdateLost;
        QTest::addRow("%s/update after a delete", name)
            << e << false << std::string("DELETE FROM 訂單 WHERE 訂單編號 = 1001") << kUpdateLost;
        // Changes the remark and not the quantity: a delete must notice a change in any column the
        // grid has read, even one that no one typed in.
        QTest::addRow("%s/delete after a change", name)
            << e << true << std::string("UPDATE 訂單 SET 備註 = '他人' WHERE 訂單編號 = 1001") << kDeleteLost;
    });
}

void WriteBackTest::conflictOverwritesNothing()
{
    TEST_ENGINE();
    QFETCH(bool, remove);
    QFETCH(std::string, other);
    QFETCH(QString, error);
    TestDatabase db(engine, script());
    QuerySession s(db);
    s.run("Select * From 訂單 Order By 訂單編號");
    // Typed before the other user's write, so the editor still holds the values from its own read
    // when it posts.
    if (!remove)
        QVERIFY(s.type(0, 3, "9"));
    const QString before = db.scalar("SELECT count(*) || '/' || sum(數量) FROM 訂單");
    db.exec(other);
    // Count and sum together stand for the table's state. Raising order 1001 from 5 to 50 adds 45
    // to the sum, and a delete lowers the count; the failed write must leave both as the other
    // user made them.
    const QString after = db.scalar("SELECT count(*) || '/' || sum(數量) FROM 訂單");
    QCOMPARE(failureOf([&] { remove ? s.editor().deleteRecord(0) : s.editor().post(); }), error);
    QCOMPARE(db.scalar("SELECT count(*) || '/' || sum(數量) FROM 訂單"), after);
    // Makes sure the other write really happened. The remark changed in the delete case shows in
    // neither count nor sum, so that case is let through.
    QVERIFY(after != before || remove);
    QCOMPARE(s.editor().isEditing(), !remove); // the typed change waits for the user
}

void WriteBackTest::failingTableOfAJoinUndoesTheOther()
{
    TEST_ENGINE();
    TestDatabase db(engine, script());
    // Makes the customer half of the joined write fail while the order half is valid, so that one
    // table's write has to be undone because of the other's.
    db.exec("CREATE UNIQUE INDEX 公司唯一 ON 客戶 (公司名稱)");
    QuerySession s(db);
    s.run("Select o.訂單編號, o.數量, c.客戶編號, c.公司名稱 From 訂單 o Join 客戶 c On c.客戶編號 = o.客戶編號 "
          "Order By 1");
    QVERIFY(s.type(0, 1, "77"));
    QVERIFY(s.type(0, 3, "永豐食品")); // taken by another customer
    QVERIFY(!failureOf([&] { s.editor().post(); }).isEmpty());
    // 5 is the quantity from the script: the 77 was rolled back with the failed customer name, in
    // whichever order the two were written.
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001"), QString("5"));
    QVERIFY(s.editor().isEditing());
    // The grid keeps what was typed, so the user can correct the name and post again without
    // typing the quantity a second time.
    QCOMPARE(s.cell(0, 1), QString("77"));
}

void WriteBackTest::tableReadTwiceTakesNoWrites_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("editable"); // column 1 of the first row
    addRowsForEngines([](Engine e, const char *name) {
        // The key of one copy beside a column of the other would write the wrong row.
        QTest::addRow("%s/self-join", name)
            << e << "Select a.訂單編號, b.備註 From 訂單 a Join 訂單 b On b.客戶編號 = a.客戶編號 Order By 1, 2" << false;
        // The subquery only compares quantities and shows no column of its own, yet a second
        // reading of the table is enough to refuse writes.
        QTest::addRow("%s/subquery on the same table", name)
            << e << "Select 訂單編號, 備註 From 訂單 Where 數量 < (Select max(數量) From 訂單) Order By 1" << false;
        QTest::addRow("%s/two tables", name)
            << e << "Select o.訂單編號, o.備註 From 訂單 o Join 客戶 c On c.客戶編號 = o.客戶編號 Order By 1" << true;
        // A subquery is no obstacle in itself: here 訂單 is read once, and the other table is 客戶.
        QTest::addRow("%s/subquery on another table", name)
            << e << "Select 訂單編號, 備註 From 訂單 Where 客戶編號 In (Select 客戶編號 From 客戶) Order By 1" << true;
    });
}

void WriteBackTest::tableReadTwiceTakesNoWrites()
{
    TEST_ENGINE();
    QFETCH(QString, sql);
    QFETCH(bool, editable);
    TestDatabase db(engine, script());
    QuerySession s(db);
    s.run(sql);
    // With no rows, the index below would be invalid and the cell would count as read-only for the
    // wrong reason.
    QVERIFY(s.source.rowCount() > 0);
    // The cell's flags, the typing and the delete must all give the same answer; a cell that looks
    // editable but refuses the text would mislead the user.
    QCOMPARE(bool(s.source.flags(s.source.index(0, 1)) & Qt::ItemIsEditable), editable);
    QCOMPARE(s.type(0, 1, "改"), editable);
    QCOMPARE(s.editor().canDelete(), editable);
}

void WriteBackTest::writeDuringUnfinishedRead()
{
    TEST_ENGINE();
    // Fills the table with 5000 rows whose value equals their key, enough for the first fetch to
    // leave some unread.
    TestDatabase db(engine, "CREATE TABLE 大表 (編號 INTEGER PRIMARY KEY, 值 INTEGER);"
                            "INSERT INTO 大表 SELECT i, i FROM (WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL "
                            "SELECT i + 1 FROM s WHERE i < 5000) SELECT i FROM s) t;");
    QuerySession s(db);
    s.run("Select * From 大表 Order By 編號");
    // Without unread rows the test would prove nothing, as the write below must happen while the
    // read is still open.
    QVERIFY(s.source.canFetchMore());
    QVERIFY(s.type(0, 1, "-1"));
    s.editor().post();
    QCOMPARE(db.scalar("SELECT 值 FROM 大表 WHERE 編號 = 1"), QString("-1"));
    // The rest is fetched after the write, which must neither end the open read nor start it
    // again.
    while (s.source.canFetchMore())
        s.source.fetchMore();
    // Exactly 5000 shows that no row was lost or read twice across the write; the last index,
    // 4999, holds key 5000.
    QCOMPARE(s.source.rowCount(), 5000);
    QCOMPARE(s.cell(0, 1), QString("-1"));
    QCOMPARE(s.cell(4999, 0), QString("5000"));
}

QTEST_GUILESS_MAIN(WriteBackTest)
#include "WriteBackTest.moc"
