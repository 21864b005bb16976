/*
 * Edits rows through a query's DataSource and checks both ends: what the model shows and signals,
 * and what the database holds, read back with scalar(). A test builds a fresh TestDatabase, opens
 * a QuerySession on it and runs a Select; type() then puts text into a cell and so opens that row
 * for editing, and post(), cancel() or deleteRecord() ends the edit. Refusals matter as much as
 * writes: after one, the row has to keep its state and the tables their contents. Another
 * program's work is played by calling db.exec() between the read and the write.
 */
#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/ValueConversion.h"
#include "tests/support/QuerySession.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace data;
using RowState = DataSource::RowState;

namespace {

// conflictOverwritesNothing() compares these two texts whole, so a change of wording in the code
// that raises them has to be made here too.
const char *const kUpdateLost = "Row cannot be located for updating. Some values may have been changed since it was last read";
const char *const kDeleteLost = "Row cannot be located for deleting. Some values may have been changed since it was last read";

// The order tables and a few shapes of key and type besides.
std::string script()
{
    // Keys, row counts and values are repeated as literals in the tests below, so a changed row
    // changes their expectations. A doubled quote in a quoted name stands for one quote: the odd
    // table is called 怪"表. 空鍵 holds two identical rows under a NULL key, and 測量 two keys that
    // differ only in the last bits of a double.
    return TestDatabase::orderScript() + R"(
CREATE TABLE 型別 (編號 INTEGER PRIMARY KEY, 整數 INTEGER, 實數 REAL, 文字 TEXT, 數值 NUMERIC, 無型別);
INSERT INTO 型別 VALUES (1, 5, 1.5, '字', 3, 'x');
CREATE TABLE 品項 (代號 TEXT PRIMARY KEY, 名稱 TEXT);
INSERT INTO 品項 VALUES ('A1', '甲');
CREATE TABLE 明細 (訂單編號 INTEGER, 行 INTEGER, 數量 INTEGER, PRIMARY KEY (訂單編號, 行));
INSERT INTO 明細 VALUES (1001, 1, 2);
CREATE TABLE 無列號 (編號 INTEGER PRIMARY KEY, 名 TEXT) WITHOUT ROWID;
INSERT INTO 無列號 VALUES (1, '一');
CREATE TABLE 空鍵 (代號 TEXT PRIMARY KEY, 名 TEXT);
INSERT INTO 空鍵 VALUES (NULL, 'a'), (NULL, 'a');
CREATE TABLE 日誌 (內容 TEXT);
INSERT INTO 日誌 VALUES ('一');
CREATE TABLE 計算 (編號 INTEGER PRIMARY KEY, 數 INTEGER, 倍 INTEGER GENERATED ALWAYS AS (數 * 2));
INSERT INTO 計算 (編號, 數) VALUES (1, 4);
CREATE TABLE 便條 (編號 INTEGER PRIMARY KEY, 內容 TEXT, 狀態 TEXT NOT NULL DEFAULT '新');
CREATE TABLE "怪""表" ("編""號" TEXT PRIMARY KEY, "備;註 --" TEXT);
INSERT INTO "怪""表" VALUES ('x', 'y');
CREATE TABLE 測量 (值 REAL PRIMARY KEY, 註 TEXT, 讀數 REAL);
INSERT INTO 測量 VALUES (0.1 + 0.2, 'a', 0.1 + 0.2), (0.3, 'b', 0.3);
CREATE VIEW 金額 AS SELECT o.訂單編號, o.數量 * p.單價 AS 金額 FROM 訂單 o JOIN 產品 p ON p.產品編號 = o.產品編號;
)";
}

// Both primary keys are selected, so a row can be traced to its order and its customer. The Order
// By keeps order 1001 in row 0, where update() and joinIsOneTransaction() type; 數量 is column 1 and
// 公司名稱 column 3.
const char *const kJoin = "Select o.訂單編號, o.數量, c.客戶編號, c.公司名稱 From 訂單 o "
                          "Join 客戶 c On c.客戶編號 = o.客戶編號 Order By o.訂單編號";



} // namespace

// QtTest runs a slot once for each row its _data companion adds, and rows share nothing, as the
// database is built inside the slot.
class EditTest : public QObject {
    Q_OBJECT
private slots:
    void whatCanBeChanged_data();
    void whatCanBeChanged();
    void update_data();
    void update();
    void typedTextBecomesColumnValue_data();
    void typedTextBecomesColumnValue();
    void insertGivesBackNewKey_data();
    void insertGivesBackNewKey();
    void insertGivesBackDefaults();
    void failedInsertKeepsTheRow();
    void untouchedNewRowIsDropped_data();
    void untouchedNewRowIsDropped();
    void deleteRemovesRow();
    void conflictOverwritesNothing_data();
    void conflictOverwritesNothing();
    void joinIsOneTransaction();
    void keyMatchingTwoRowsWritesNothing();
    void realValuesLocateTheirRow_data();
    void realValuesLocateTheirRow();
    void oneRowAtATime();
    void writeWaitsForTheReadAndKeepsPlace_data();
    void writeWaitsForTheReadAndKeepsPlace();
};

// The rule behind the table: a column takes text when it comes straight from a table column,
// stands once in the result, and the whole primary key of its table stands there too. A key the
// database numbers itself stays read-only.
void EditTest::whatCanBeChanged_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("editable"); // one letter a column: e editable, - read-only
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("remove");
    QTest::newRow("table, auto-increment key") << "Select * From 訂單" << "-eeee" << true << true;
    // A computed value has no column to be written back to, but the key is there, so 備註 stays
    // editable and rows can be added and removed.
    QTest::newRow("expressions") << "Select 訂單編號, 數量 * 2, upper(備註), 備註 From 訂單" << "---e" << true << true;
    QTest::newRow("aggregate") << "Select 客戶編號, count(*) From 訂單 Group By 客戶編號" << "--" << false << false;
    QTest::newRow("key not in result") << "Select 數量, 備註 From 訂單" << "--" << false << false;
    // With both keys present either table could be meant by a new or deleted row, so neither is
    // offered, though columns of both can be changed. With one key, in the next row, the orders
    // are the one table left to act on.
    QTest::newRow("join, both keys") << kJoin << "-e-e" << false << false;
    QTest::newRow("join, one key") << "Select o.訂單編號, o.數量, c.公司名稱 From 訂單 o Join 客戶 c On c.客戶編號 = o.客戶編號"
                                   << "-e-" << true << true;
    // The order key is read-only and the amount is computed, so there is nothing to type into a
    // new row; the key still locates an order to delete.
    QTest::newRow("view expression") << "Select * From 金額" << "--" << false << true;
    // A repeated key column does not count as the key, which makes 數量 read-only as well.
    QTest::newRow("key twice") << "Select 訂單編號, 訂單編號, 數量 From 訂單" << "---" << false << false;
    QTest::newRow("column twice") << "Select 訂單編號, 數量, 數量, 備註 From 訂單" << "---e" << true << true;
    QTest::newRow("self join") << "Select a.*, b.* From 訂單 a Join 訂單 b On b.訂單編號 = a.訂單編號"
                               << "----------" << false << false;
    QTest::newRow("typed key") << "Select * From 品項" << "ee" << true << true;
    QTest::newRow("composite key") << "Select 行, 數量, 訂單編號 From 明細" << "eee" << true << true;
    QTest::newRow("part of a key") << "Select 訂單編號, 數量 From 明細" << "--" << false << false;
    // Without a rowid SQLite does not number an integer key by itself, so it has to be typed and
    // is editable, unlike the key of 訂單.
    QTest::newRow("integer key without rowid") << "Select * From 無列號" << "ee" << true << true;
    QTest::newRow("no primary key") << "Select * From 日誌" << "-" << false << false;
    QTest::newRow("generated column") << "Select * From 計算" << "-e-" << true << true;
    QTest::newRow("constants") << "Select 1, 'a'" << "--" << false << false;
}

// Compares the flags and the two can...() answers with the table, then tries what they forbid, so
// that a refusal is shown to hold in the model and not just to be announced.
void EditTest::whatCanBeChanged()
{
    QFETCH(QString, sql);
    QFETCH(QString, editable);
    QFETCH(bool, insert);
    QFETCH(bool, remove);
    TestDatabase db(script());
    QuerySession s(db);
    s.run(sql);
    QCOMPARE(s.source.columnCount(), int(editable.size()));
    QString flags;
    // Row 0 speaks for the whole column; the letters are joined so that a failure shows the full
    // pattern, such as "-e-" against "-ee".
    for (int c = 0; c < s.source.columnCount(); ++c)
        flags += s.source.flags(s.source.index(0, c)).testFlag(Qt::ItemIsEditable) ? 'e' : '-';
    QCOMPARE(flags, editable);
    QCOMPARE(s.source.canInsert(), insert);
    QCOMPARE(s.source.canDelete(), remove);

    // A read-only column takes no text, and a refused change says why and writes nothing.
    const int readOnly = int(editable.indexOf('-'));
    // indexOf() gives -1 for patterns like "ee", where there is no read-only column to try.
    if (readOnly >= 0) {
        QVERIFY(!s.type(0, readOnly, "1"));
        QVERIFY(!s.source.isEditing());
    }
    const int rows = s.source.rowCount();
    // Both counts in one string, "3/1" with this script, taken before the refused calls and
    // compared after them.
    const QString before = db.scalar("SELECT (SELECT count(*) FROM 訂單) || '/' || (SELECT count(*) FROM 明細)");
    // failureOf() gives the error's text, empty when the call succeeds, so a non-empty result
    // means the change was refused.
    if (!insert) {
        QVERIFY(!failureOf([&] { s.source.appendRecord(); }).isEmpty());
        QVERIFY(!s.source.isEditing());
    }
    if (!remove)
        QVERIFY(!failureOf([&] { s.source.deleteRecord(0); }).isEmpty());
    QCOMPARE(s.source.rowCount(), rows);
    QCOMPARE(db.scalar("SELECT (SELECT count(*) FROM 訂單) || '/' || (SELECT count(*) FROM 明細)"), before);
}

void EditTest::update_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::string>("check"); // the changed value as typeof:value, read from the file
    QTest::addColumn<QString>("stored");
    // The typeof prefix tells the number 7 from the text '7', which would look alike as plain
    // strings.
    const std::string remark = "SELECT typeof(備註) || ':' || 備註 FROM 訂單 WHERE 訂單編號 = 1001";
    QTest::newRow("integer") << "Select * From 訂單" << 0 << 3 << "7"
                             << std::string("SELECT typeof(數量) || ':' || 數量 FROM 訂單 WHERE 訂單編號 = 1001")
                             << "integer:7";
    // Spliced into a statement, the first quote would end the literal. The text has to arrive
    // unchanged, and the count of orders at the end of update() shows the table is still there.
    QTest::newRow("quotes, semicolon, SQL words") << "Select * From 訂單" << 0 << 4 << "'; DROP TABLE 訂單; --" << remark
                                                   << "text:'; DROP TABLE 訂單; --";
    QTest::newRow("double quotes") << "Select * From 訂單" << 0 << 4 << "\" OR 1=1 --" << remark << "text:\" OR 1=1 --";
    // An emptied text column holds an empty string, whereas an emptied number, two rows down,
    // becomes NULL.
    QTest::newRow("text emptied stays text") << "Select * From 訂單" << 0 << 4 << "" << remark << "text:";
    QTest::newRow("null filled") << "Select * From 訂單" << 1 << 4 << "補上"
                                 << std::string("SELECT typeof(備註) || ':' || 備註 FROM 訂單 WHERE 訂單編號 = 1002")
                                 << "text:補上";
    // Asks for the type alone: joining a NULL value with || would make the whole answer NULL.
    QTest::newRow("number emptied is null")
        << "Select * From 計數" << 0 << 1 << "" << std::string("SELECT typeof(數量) FROM 計數 WHERE ID = 1") << "null";
    QTest::newRow("real") << "Select * From 產品" << 0 << 2 << "12.5"
                          << std::string("SELECT typeof(單價) || ':' || 單價 FROM 產品 WHERE 產品編號 = 1")
                          << "real:12.5";
    QTest::newRow("join, customer column")
        << kJoin << 0 << 3 << "新名" << std::string("SELECT typeof(公司名稱) || ':' || 公司名稱 FROM 客戶 WHERE 客戶編號 = 1")
        << "text:新名";
    // Looks the row up by 名稱, since the typed text replaces the key it was read under.
    QTest::newRow("typed key changed") << "Select * From 品項" << 0 << 0 << "Z9"
                                       << std::string("SELECT typeof(代號) || ':' || 代號 FROM 品項 WHERE 名稱 = '甲'")
                                       << "text:Z9";
    QTest::newRow("quoted names") << "Select * From \"怪\"\"表\"" << 0 << 1 << "新"
                                  << std::string("SELECT typeof(\"備;註 --\") || ':' || \"備;註 --\" FROM \"怪\"\"表\"")
                                  << "text:新";
}

// Follows one edit from typing to posting: before post() the typed text shows and the row is in
// Edit, afterwards the file has the value and the row is back in Browse at the same place.
void EditTest::update()
{
    QFETCH(QString, sql);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(std::string, check);
    QFETCH(QString, stored);
    TestDatabase db(script());
    QuerySession s(db);
    s.run(sql);
    const int rows = s.source.rowCount();
    // The expected row: the cells as read, with the typed text in its column. That needs values
    // which show as they were typed; those that change form, such as 1e2, belong in
    // typedTextBecomesColumnValue_data().
    QStringList others;
    for (int c = 0; c < s.source.columnCount(); ++c)
        others << (c == column ? typed : s.cell(row, c));

    // Created after run(), so that signals from opening the query are not counted.
    QSignalSpy changed(&s.source, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&s.source, &QAbstractItemModel::modelReset);
    QVERIFY(s.type(row, column, typed));
    QCOMPARE(s.source.rowState(row), RowState::Edit);
    QCOMPARE(s.cell(row, column), typed);
    s.source.post();

    QCOMPARE(db.scalar(check), stored);
    QCOMPARE(s.source.rowState(row), RowState::Browse);
    QVERIFY(!s.source.isEditing());
    QCOMPARE(s.source.rowCount(), rows);
    QStringList shown;
    for (int c = 0; c < s.source.columnCount(); ++c)
        shown << s.cell(row, c);
    QCOMPARE(shown, others);
    QVERIFY(changed.count() >= 2); // the typed cell, then the written row
    QCOMPARE(changed.last().at(0).toModelIndex().row(), row);
    // A reset would cost an attached view its current cell and selection, so a post has to get by
    // with dataChanged.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("3"));
}

// Columns of 型別 by number: 1 INTEGER, 2 REAL, 3 TEXT, 4 NUMERIC, 5 without a type. Integer and
// real columns refuse text that is no number, while the numeric and the untyped column keep it as
// text.
void EditTest::typedTextBecomesColumnValue_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // typeof:value in the file; empty when refused
    QTest::addColumn<QString>("shown");
    const auto row = [](const char *name, int column, const char *typed, const char *stored, const char *shown) {
        QTest::newRow(name) << column << QString(typed) << QString(stored) << QString(shown);
    };
    row("integer", 1, "42", "integer:42", "42");
    row("integer with blanks and sign", 1, " -7 ", "integer:-7", "-7");
    row("integer with plus", 1, "+3", "integer:3", "3");
    row("integer emptied", 1, "", "null:", "");
    // SQLite does not force an INTEGER column to whole numbers: 2.5 is stored there as a real.
    row("fraction in integer column", 1, "2.5", "real:2.5", "2.5");
    row("word in integer column", 1, "abc", "", "");
    row("trailing letters", 1, "12abc", "", "");
    // SQLite writes the real as 100.0 when it turns it into text, while the cell shows 100.
    row("real exponent", 2, "1e2", "real:100.0", "100");
    row("whole real", 2, "7", "real:7.0", "7");
    row("decimal comma", 2, "1,5", "", "");
    row("infinity", 2, "inf", "", "");
    row("blank text", 3, "   ", "text:   ", "   ");
    row("numeric number", 4, "10", "integer:10", "10");
    row("numeric date", 4, "2024-01-02", "text:2024-01-02", "2024-01-02");
    row("untyped number", 5, "7", "integer:7", "7");
    row("untyped word", 5, "abc", "text:abc", "abc");
}

// Typing is accepted whatever the text; conversion happens in post(). So a refused text leaves the
// row in editing with the text still in its cell, and cancel() brings the old value back.
void EditTest::typedTextBecomesColumnValue()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    TestDatabase db(script());
    QuerySession s(db);
    s.run("Select * From 型別");
    const QString field = s.query.fieldName(column);
    // coalesce() keeps a NULL from swallowing the string: an emptied integer reads "null:". No
    // WHERE is needed, as 型別 has a single row.
    const std::string check = "SELECT typeof(" + field.toStdString() + ") || ':' || coalesce(" +
                              field.toStdString() + ", '') FROM 型別";
    const QString before = db.scalar(check);
    QVERIFY(s.type(0, column, typed));
    if (stored.isEmpty()) {
        QString message;
        // Only ConversionError is caught: another exception fails the test, and so does a post()
        // that goes through, because the message then stays empty.
        try {
            s.source.post();
        } catch (const ConversionError &e) {
            message = QString::fromUtf8(e.what());
        }
        QVERIFY2(message.contains("'" + typed + "'") && message.contains(field), qPrintable(message));
        QCOMPARE(s.source.rowState(0), RowState::Edit);
        QCOMPARE(s.cell(0, column), typed);
        QCOMPARE(db.scalar(check), before);
        s.source.cancel();
        QCOMPARE(s.source.rowState(0), RowState::Browse);
        QVERIFY(s.cell(0, column) != typed);
        return;
    }
    s.source.post();
    QCOMPARE(db.scalar(check), stored);
    // "+3" in the integer column is the plain case: the cell has to show 3 after the post.
    QCOMPARE(s.cell(0, column), shown); // the value as stored, not as typed
}

// Three rows are read, so position 3 is the one past the last.
void EditTest::insertGivesBackNewKey_data()
{
    QTest::addColumn<int>("at");
    QTest::newRow("first") << 0;
    QTest::newRow("middle") << 1;
    QTest::newRow("append") << 3;
}

// Inserts at a given place, leaves the key and 備註 untyped, and expects the key the database
// assigned to appear in that same row.
void EditTest::insertGivesBackNewKey()
{
    QFETCH(int, at);
    TestDatabase db(script());
    QuerySession s(db);
    s.run("Select * From 訂單");
    QStringList keys{"1001", "1002", "1003"};
    QSignalSpy inserted(&s.source, &QAbstractItemModel::rowsInserted);
    s.source.insertRecord(at);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), at);
    QCOMPARE(s.source.rowState(at), RowState::Insert);
    QVERIFY(s.type(at, 1, "3"));
    QVERIFY(s.type(at, 2, "1"));
    QVERIFY(s.type(at, 3, "4"));
    s.source.post();

    // The next key after 1003 is 1004; with at = 1 the column has to read 1001, 1004, 1002, 1003.
    keys.insert(at, "1004");
    QStringList shown;
    for (int r = 0; r < s.source.rowCount(); ++r)
        shown << s.cell(r, 0);
    QCOMPARE(shown, keys); // the new key came back, the row stayed where it was put
    QCOMPARE(s.source.rowState(at), RowState::Browse);
    QCOMPARE(s.cell(at, 3), QString("4"));
    // quote() turns the untouched 備註 into the word NULL; a bare NULL would make the whole string
    // NULL.
    QCOMPARE(db.scalar("SELECT 客戶編號 || '/' || 產品編號 || '/' || 數量 || '/' || quote(備註) FROM 訂單 "
                       "WHERE 訂單編號 = 1004"),
             QString("3/1/4/NULL"));
    // Still one insertion: posting fills the row in place and does not take it out and put it
    // back.
    QCOMPARE(inserted.count(), 1);
}

// 狀態 is NOT NULL with a default, which SQLite applies only when the INSERT leaves the column out;
// an explicit NULL would be refused. The default and the key then have to be read back into the
// row.
void EditTest::insertGivesBackDefaults()
{
    TestDatabase db(script());
    QuerySession s(db);
    s.run("Select * From 便條");
    QCOMPARE(s.source.rowCount(), 0);
    s.source.appendRecord();
    QVERIFY(s.type(0, 1, "記得"));
    s.source.post();
    QCOMPARE(s.cell(0, 0), QString("1"));
    QCOMPARE(s.cell(0, 2), QString("新"));
    QCOMPARE(db.scalar("SELECT 編號 || 內容 || 狀態 FROM 便條"), QString("1記得新"));
}

// A refused insert must not cost the user the row: it stays in Insert with what was typed, and the
// same row can be completed and posted again.
void EditTest::failedInsertKeepsTheRow()
{
    TestDatabase db(script());
    QuerySession s(db);
    s.run("Select * From 訂單");
    s.source.appendRecord();
    QVERIFY(s.type(3, 3, "4")); // no customer nor product: NOT NULL refuses it
    const QString message = failureOf([&] { s.source.post(); });
    // Only the start is compared, as the column SQLite names after it depends on which constraint
    // it meets first.
    QVERIFY2(message.startsWith("NOT NULL constraint failed"), qPrintable(message));
    QCOMPARE(s.source.rowState(3), RowState::Insert);
    QCOMPARE(s.cell(3, 3), QString("4"));
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("3"));

    QVERIFY(s.type(3, 1, "1"));
    QVERIFY(s.type(3, 2, "1"));
    s.source.post();
    QCOMPARE(s.cell(3, 0), QString("1004"));
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("4"));
}

// The words are matched by start and end in the test: "typed cancel" first types into the row,
// then cancels.
void EditTest::untouchedNewRowIsDropped_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("post") << "post";
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("delete") << "delete";
    QTest::newRow("typed then cancelled") << "typed cancel";
}

// A new row exists in the model alone until it is posted, so each way of leaving it has to remove
// it again and end the editing.
void EditTest::untouchedNewRowIsDropped()
{
    QFETCH(QString, action);
    TestDatabase db(script());
    QuerySession s(db);
    s.run("Select * From 訂單");
    s.source.insertRecord(1);
    QCOMPARE(s.source.rowCount(), 4);
    QSignalSpy removed(&s.source, &QAbstractItemModel::rowsRemoved);
    if (action.startsWith("typed"))
        QVERIFY(s.type(1, 3, "9"));
    // Posting a row nobody typed into drops it quietly. Sent as an INSERT it would fail on the NOT
    // NULL columns, as failedInsertKeepsTheRow() shows.
    if (action.endsWith("post"))
        s.source.post();
    else if (action.endsWith("cancel"))
        s.source.cancel();
    else
        s.source.deleteRecord(1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(s.source.rowCount(), 3);
    // Order 1002 had moved to row 2 for the new row and is back at 1.
    QCOMPARE(s.cell(1, 0), QString("1002"));
    QVERIFY(!s.source.isEditing());
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("3"));
    s.query.close(); // nothing holds it open
}

void EditTest::deleteRemovesRow()
{
    TestDatabase db(script());
    QuerySession s(db);
    s.run("Select * From 訂單");
    QSignalSpy removed(&s.source, &QAbstractItemModel::rowsRemoved);
    // The delete has to look for the row by the values read, not by those typed: a 備註 that differs
    // from the file counts as a conflict, and the row would not be found.
    QVERIFY(s.type(1, 4, "改了又刪")); // unposted changes go with the row
    s.source.deleteRecord(1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 1);
    QCOMPARE(db.scalar("SELECT group_concat(訂單編號) FROM 訂單"), QString("1001,1003"));
    QCOMPARE(s.source.rowCount(), 2);
    QCOMPARE(s.cell(1, 0), QString("1003"));
    QVERIFY(!s.source.isEditing());
}

// An update and a delete check different things. An update minds the columns it changes, so a 備註
// altered by someone else survives next to the new 數量: 9/他人/3. A delete minds the whole row, and
// the same alteration stops it.
void EditTest::conflictOverwritesNothing_data()
{
    QTest::addColumn<bool>("remove");
    QTest::addColumn<std::string>("other"); // what another program does in between
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("after"); // 數量/備註 of order 1001 and the number of orders
    QTest::newRow("update, same column changed")
        << false << std::string("UPDATE 訂單 SET 數量 = 50 WHERE 訂單編號 = 1001") << kUpdateLost << "50/急件/3";
    QTest::newRow("update, row deleted") << false << std::string("DELETE FROM 訂單 WHERE 訂單編號 = 1001")
                                         << kUpdateLost << "2";
    QTest::newRow("update, other column changed")
        << false << std::string("UPDATE 訂單 SET 備註 = '他人' WHERE 訂單編號 = 1001") << QString() << "9/他人/3";
    QTest::newRow("delete, row changed") << true << std::string("UPDATE 訂單 SET 備註 = '他人' WHERE 訂單編號 = 1001")
                                         << kDeleteLost << "5/他人/3";
    QTest::newRow("delete, row deleted") << true << std::string("DELETE FROM 訂單 WHERE 訂單編號 = 1001")
                                         << kDeleteLost << "2";
}

void EditTest::conflictOverwritesNothing()
{
    QFETCH(bool, remove);
    QFETCH(std::string, other);
    QFETCH(QString, error);
    QFETCH(QString, after);
    TestDatabase db(script());
    QuerySession s(db);
    s.run("Select * From 訂單");
    if (!remove)
        QVERIFY(s.type(0, 3, "9"));
    // Comes after the read and before the write, so the model still holds the old values when it
    // looks for its row.
    db.exec(other);
    const QString message = failureOf([&] {
        if (remove)
            s.source.deleteRecord(0);
        else
            s.source.post();
    });
    QCOMPARE(message, error);
    // For a deleted order the inner Select gives NULL and coalesce() an empty string, which leaves
    // just the count, "2".
    QCOMPARE(db.scalar("SELECT coalesce((SELECT 數量 || '/' || 備註 || '/' FROM 訂單 WHERE 訂單編號 = 1001), '') "
                       "|| count(*) FROM 訂單"),
             after);
    if (error.isEmpty())
        return;
    QCOMPARE(s.source.rowCount(), 3);
    // A refused delete began no edit, so its row is in Browse; a refused update stays in Edit.
    QCOMPARE(s.source.rowState(0), remove ? RowState::Browse : RowState::Edit);
    if (!remove)
        QCOMPARE(s.cell(0, 3), QString("9")); // kept for the user to cancel
}

// One edited row covers two tables, hence two updates that must succeed or fail together.
void EditTest::joinIsOneTransaction()
{
    TestDatabase db(script());
    QuerySession s(db);
    s.run(kJoin);
    QVERIFY(s.type(0, 1, "8"));
    QVERIFY(s.type(0, 3, "新名"));
    // RAISE(ABORT) undoes its own statement but not earlier ones of the same transaction. If the
    // order was already written when the customer is refused, it takes a rollback to make 數量 read
    // 5 again.
    db.exec("CREATE TRIGGER 鎖 BEFORE UPDATE ON 客戶 BEGIN SELECT RAISE(ABORT, '客戶資料已鎖定'); END");
    QCOMPARE(failureOf([&] { s.source.post(); }), QString("客戶資料已鎖定"));
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001"), QString("5")); // the order went back too
    QCOMPARE(s.source.rowState(0), RowState::Edit);
    QCOMPARE(s.cell(0, 1), QString("8"));
    QCOMPARE(s.cell(0, 3), QString("新名"));

    db.exec("DROP TRIGGER 鎖");
    // Nothing is typed again: the second post relies on the failed one having kept both new values
    // and the old ones that locate the rows.
    s.source.post();
    QCOMPARE(db.scalar("SELECT o.數量 || c.公司名稱 FROM 訂單 o JOIN 客戶 c ON c.客戶編號 = o.客戶編號 "
                       "WHERE o.訂單編號 = 1001"),
             QString("8新名"));
    QCOMPARE(s.cell(0, 1), QString("8"));
    QCOMPARE(s.cell(0, 3), QString("新名"));
}

// SQLite lets a TEXT primary key hold NULL more than once.
void EditTest::keyMatchingTwoRowsWritesNothing()
{
    // Both rows are (NULL, 'a'), so neither the key nor the old value tells them apart, and
    // changing one would change the other with it.
    TestDatabase db(script());
    QuerySession s(db);
    s.run("Select * From 空鍵");
    QVERIFY(s.type(0, 1, "b"));
    QCOMPARE(failureOf([&] { s.source.post(); }), QString("The key of 空鍵 matches 2 rows; nothing was written"));
    QCOMPARE(db.scalar("SELECT group_concat(名) FROM 空鍵"), QString("a,a"));
    QCOMPARE(s.source.rowState(0), RowState::Edit);
    // The delete meets the same two rows and has to be refused too.
    QVERIFY(!failureOf([&] { s.source.deleteRecord(0); }).isEmpty());
    QCOMPARE(db.scalar("SELECT count(*) FROM 空鍵"), QString("2"));
}

void EditTest::realValuesLocateTheirRow_data()
{
    QTest::addColumn<int>("column"); // -1: delete the row
    QTest::addColumn<QString>("after");
    // Both rows show 0.3; only the first holds 0.1 + 0.2.
    QTest::newRow("real key") << 1 << "改=0.3,b=0.3";
    // Here the changed column is itself a real, so its old value, 0.1 + 0.2, has to match exactly
    // as well as the key.
    QTest::newRow("real column changed") << 2 << "a=1.0,b=0.3";
    QTest::newRow("delete by real key") << -1 << "b=0.3";
}

// 0.1 + 0.2 and 0.3 are different doubles. A row looked up by its shown text would be the wrong
// one, so the values must be kept and compared in full precision.
void EditTest::realValuesLocateTheirRow()
{
    QFETCH(int, column);
    QFETCH(QString, after);
    TestDatabase db(script());
    QuerySession s(db);
    s.run("Select * From 測量 Order By 註");
    // The test depends on this: if the two keys looked different, text would be enough to find the
    // row.
    QCOMPARE(s.cell(0, 0), s.cell(1, 0));
    if (column < 0) {
        s.source.deleteRecord(0);
    } else {
        // Column 1 is text; column 2 is real, so the typed 1 is stored as 1.0.
        QVERIFY(s.type(0, column, column == 1 ? "改" : "1"));
        s.source.post();
    }
    // Sorting first by whether the key equals 0.3 puts the row of 0.1 + 0.2 in front, even when
    // its 註 has become 改, which sorts after b.
    const std::string rows = "SELECT group_concat(註 || '=' || 讀數, ',') FROM (SELECT * FROM 測量 ORDER BY 值 = 0.3, 註)";
    QCOMPARE(db.scalar(rows), after);
    // Counts rows where both reals are still exactly 0.1 + 0.2. Changing 註 leaves one, so the
    // untouched values were not rounded on the way; changing 讀數 or deleting the row leaves none.
    QCOMPARE(db.scalar("SELECT count(*) FROM 測量 WHERE 值 = 0.1 + 0.2 AND 讀數 = 0.1 + 0.2"),
             QString(column == 1 ? "1" : "0"));
}

// While row 0 is in editing, typing in, editing, inserting at or deleting row 1 is refused, and so
// is closing the query, which would lose the edit. After a post the next row can be edited.
void EditTest::oneRowAtATime()
{
    TestDatabase db(script());
    QuerySession s(db);
    s.run("Select * From 訂單");
    QVERIFY(s.type(0, 3, "9"));
    QVERIFY(!s.type(1, 3, "8"));
    QVERIFY(!s.source.beginEdit(1));
    QVERIFY(!failureOf([&] { s.source.insertRecord(1); }).isEmpty());
    QVERIFY(!failureOf([&] { s.source.deleteRecord(1); }).isEmpty());
    QVERIFY(!failureOf([&] { s.query.close(); }).isEmpty());
    QVERIFY(s.query.isOpen());
    QCOMPARE(s.source.rowCount(), 3);
    QCOMPARE(s.source.editingRow(), 0);
    QCOMPARE(s.cell(1, 3), QString("10"));

    s.source.post();
    QVERIFY(s.type(1, 3, "8"));
    s.source.post();
    // The quantities were 5, 10 and 3; the refused 8 arrives only through the second, accepted
    // edit.
    QCOMPARE(db.scalar("SELECT group_concat(數量) FROM 訂單"), QString("9,8,3"));
    s.query.close();
    QVERIFY(!s.query.isOpen());
}

// With a rollback journal a commit cannot complete while another connection is still reading; with
// WAL it can. Both have to give the same result.
void EditTest::writeWaitsForTheReadAndKeepsPlace_data()
{
    QTest::addColumn<bool>("wal");
    QTest::newRow("wal") << true;
    QTest::newRow("rollback journal") << false;
}

void EditTest::writeWaitsForTheReadAndKeepsPlace()
{
    QFETCH(bool, wal);
    // Read in key order: a key changed while the read goes on would meet its row again at the end.
    TestDatabase db("CREATE TABLE 鍵表 (鍵 TEXT PRIMARY KEY, 值 INTEGER) WITHOUT ROWID;"
                    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 10000) "
                    "INSERT INTO 鍵表 SELECT printf('k%05d', i), i FROM s;",
                    wal);
    QuerySession s(db);
    s.run("Select * From 鍵表");
    // Makes sure the read is still under way; with all rows already fetched the test would show
    // nothing.
    QVERIFY(s.source.rowCount() < 10000);
    QSignalSpy reset(&s.source, &QAbstractItemModel::modelReset);
    // Row 5 holds k00006 with 值 6, and zzzz sorts after k10000, the last key.
    QVERIFY(s.type(5, 0, "zzzz"));
    s.source.post();
    // Fetches the rest after the write. Exactly 10000 rows means that none was lost and that the
    // renamed row did not turn up a second time.
    while (s.source.canFetchMore())
        s.source.fetchMore();
    QCOMPARE(s.source.rowCount(), 10000);
    // The row keeps its place under the new key, with its neighbours unchanged, although a new
    // read would put it last.
    QCOMPARE(s.cell(5, 0), QString("zzzz"));
    QCOMPARE(s.cell(4, 0), QString("k00005"));
    QCOMPARE(s.cell(6, 0), QString("k00007"));
    QCOMPARE(s.cell(9999, 0), QString("k10000"));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(db.scalar("SELECT 值 FROM 鍵表 WHERE 鍵 = 'zzzz'"), QString("6"));
}

// The tests use models and no widgets, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(EditTest)
#include "EditTest.moc"
