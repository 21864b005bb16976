/*
 * Drives the row editor of a query result through typing, inserting, deleting, posting and
 * cancelling, and checks it from three sides: the cells shown, the state of the row, and the
 * tables as read outside the session. Most tests repeat per engine on a new database, often built
 * by script(), so no test sees another's rows. Typing only makes a change pending; post() writes
 * it and then shows the row as stored. A refused post leaves the row in editing, and it has to be
 * posted again or cancelled before another row can be changed.
 */
#include "data/work/Connection.h"
#include "data/query/DataSource.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/query/Query.h"
#include "data/editing/ValueConversion.h"
#include "tests/support/QuerySession.h"

#include <QSignalSpy>

#include <sqlite3.h>
#include <QTest>

#include <functional>
#include <memory>

using namespace data;
using RowState = RowEditor::RowState;
using Engine = TestDatabase::Engine;

namespace {

const char *const kUpdateLost = data::messages::kRowLostForUpdate;
const char *const kDeleteLost = data::messages::kRowLostForDelete;
// In a table of stored values: the typed text is refused by the program, or by the server.
const char *const kRefused = "(refused)";
// Expects a DatabaseError that is no ConversionError and whose message quotes the typed text.
const char *const kServerRefuses = "(server refuses)";

// The order tables and a few shapes of key and type besides. Column 5 of 型別
// has no declared type on SQLite and is a date on PostgreSQL; WITHOUT ROWID
// and NULL in a primary key are SQLite's alone.
std::string script(Engine engine)
{
    // {autokey} and {real} leave this function unfilled, so the script has to go through
    // TestDatabase and not straight to an engine. 測量 gets two rows whose real keys differ only
    // beyond the digits shown. The names in 怪"表 hold a quote, a semicolon and a comment mark, to
    // catch SQL that is split or quoted carelessly.
    const std::string common = TestDatabase::orderScript() + R"(
CREATE TABLE 品項 (代號 TEXT PRIMARY KEY, 名稱 TEXT);
INSERT INTO 品項 VALUES ('A1', '甲');
CREATE TABLE 明細 (訂單編號 INTEGER, 行 INTEGER, 數量 INTEGER, PRIMARY KEY (訂單編號, 行));
INSERT INTO 明細 VALUES (1001, 1, 2);
CREATE TABLE 日誌 (內容 TEXT);
INSERT INTO 日誌 VALUES ('一');
CREATE TABLE 便條 (編號 {autokey}, 內容 TEXT, 狀態 TEXT NOT NULL DEFAULT '新');
CREATE TABLE "怪""表" ("編""號" TEXT PRIMARY KEY, "備;註 --" TEXT);
INSERT INTO "怪""表" VALUES ('x', 'y');
CREATE TABLE 測量 (值 {real} PRIMARY KEY, 註 TEXT, 讀數 {real});
INSERT INTO 測量 SELECT x, 'a', x FROM (SELECT CAST(0.1 AS {real}) + CAST(0.2 AS {real}) AS x) t;
INSERT INTO 測量 VALUES (0.3, 'b', 0.3);
CREATE VIEW 全部 AS SELECT 訂單編號, 數量 FROM 訂單 UNION ALL SELECT 產品編號, 1 FROM 產品;
CREATE VIEW 金額 AS SELECT o.訂單編號, o.數量 * p.單價 AS 金額 FROM 訂單 o JOIN 產品 p ON p.產品編號 = o.產品編號;
)";
    if (TestDatabase::isPostgres(engine))
        return common + R"(
CREATE TABLE 型別 (編號 INTEGER PRIMARY KEY, 整數 INTEGER, 實數 {real}, 文字 TEXT, 數值 NUMERIC, 日期 DATE);
INSERT INTO 型別 VALUES (1, 5, 1.5, '字', 3, '2000-01-01');
CREATE TABLE 計算 (編號 {autokey}, 數 INTEGER, 倍 INTEGER GENERATED ALWAYS AS (數 * 2) STORED);
INSERT INTO 計算 (編號, 數) VALUES (1, 4);
)";
    // The two rows of 空鍵 are alike in their NULL key and in their other column, so no condition on
    // the columns can pick one of them. Without a rowid, the INTEGER PRIMARY KEY of 無列號 is not
    // filled in by SQLite.
    return common + R"(
CREATE TABLE 型別 (編號 INTEGER PRIMARY KEY, 整數 INTEGER, 實數 {real}, 文字 TEXT, 數值 NUMERIC, 無型別);
INSERT INTO 型別 VALUES (1, 5, 1.5, '字', 3, 'x');
CREATE TABLE 計算 (編號 {autokey}, 數 INTEGER, 倍 INTEGER GENERATED ALWAYS AS (數 * 2));
INSERT INTO 計算 (編號, 數) VALUES (1, 4);
CREATE TABLE 無列號 (編號 INTEGER PRIMARY KEY, 名 TEXT) WITHOUT ROWID;
INSERT INTO 無列號 VALUES (1, '一');
CREATE TABLE 空鍵 (代號 TEXT PRIMARY KEY, 名 TEXT);
INSERT INTO 空鍵 VALUES (NULL, 'a'), (NULL, 'a');
)";
}

// What a column holds: typeof:value on SQLite, where the storage class is the
// point; the value alone on PostgreSQL, whose columns have one type each.
std::string storedCheck(Engine engine, const std::string &field, const std::string &from)
{
    // Concatenating NULL gives NULL, so the coalesce drops the colon part: a NULL reads "null", an
    // empty text "text:", and 7 in an INTEGER column "integer:7".
    if (engine == Engine::Sqlite)
        return "SELECT typeof(" + field + ") || coalesce(':' || " + field + ", '') FROM " + from;
    return "SELECT " + field + " FROM " + from;
}

// SQLite's typeof:value as storedCheck reads it on the engine.
QString storedOn(Engine engine, const QString &typeAndValue)
{
    if (engine == Engine::Sqlite)
        return typeAndValue;
    // Cuts at the first colon only, so "text:a:b" becomes "a:b". Without a colon indexOf gives -1
    // and mid(0) returns the whole string, which lets "100" and the two refusal markers pass
    // unchanged.
    return typeAndValue == "null" ? QString("NULL") : typeAndValue.mid(typeAndValue.indexOf(':') + 1);
}

// Carries the keys of both tables, in columns 0 and 2, so that a change in either half can be
// traced to its row.
const char *const kJoin = "Select o.訂單編號, o.數量, c.客戶編號, c.公司名稱 From 訂單 o "
                          "Join 客戶 c On c.客戶編號 = o.客戶編號 Order By o.訂單編號";
// The tests address rows by number, and the order fixes them: row 0 is order 1001, row 1 is 1002,
// row 2 is 1003.
const char *const kOrders = "Select * From 訂單 Order By 訂單編號";

} // namespace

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
    void insertGivesBackDefaults_data() { addEngineRows(); }
    void insertGivesBackDefaults();
    void failedInsertKeepsTheRow_data() { addEngineRows(); }
    void failedInsertKeepsTheRow();
    void untouchedNewRowIsDropped_data();
    void untouchedNewRowIsDropped();
    void deleteRemovesRow_data() { addEngineRows(); }
    void deleteRemovesRow();
    void conflictOverwritesNothing_data();
    void conflictOverwritesNothing();
    void joinIsOneTransaction_data() { addEngineRows(); }
    void joinIsOneTransaction();
    void keyMatchingTwoRowsWritesNothing();
    void realValuesLocateTheirRow_data();
    void realValuesLocateTheirRow();
    void oneRowAtATime_data() { addEngineRows(); }
    void oneRowAtATime();
    void writeDuringAReadKeepsPlace_data();
    void writeDuringAReadKeepsPlace();
    void changesBeforeTheWholeResultIsRead_data();
    void changesBeforeTheWholeResultIsRead();
    void compoundRowsGoNowhere_data() { addEngineRows(); }
    void compoundRowsGoNowhere();
    void writesInsideTheUsersTransaction_data() { addEngineRows(); }
    void writesInsideTheUsersTransaction();
    void attachedDatabaseWithQuotesInItsName();
    void typedValueComparedWithStoredValue_data() { addEngineRows(); }
    void typedValueComparedWithStoredValue();
    void editorTextOfARealIsNoChange_data();
    void editorTextOfARealIsNoChange();
    void valueTheEditorCannotHoldTakesNoText_data();
    void valueTheEditorCannotHoldTakesNoText();
    // Besides the engine, this supplies the bool column "remove" that the test fetches.
    void longTextsLocateTheirRow_data() { addEngineRows("remove", "changed", "deleted"); }
    void longTextsLocateTheirRow();
};

void EditTest::whatCanBeChanged_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("editable"); // one letter a column: e editable, - read-only
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("remove");
    for (const Engine e : kEngines) {
        const bool pg = TestDatabase::isPostgres(e);
        // The letters in editable must number the same as the result's columns, which the test
        // compares first.
        const auto row = [e](const char *name, const char *sql, const char *editable, bool insert, bool remove) {
            engineRow(e, name) << QString(sql) << QString(editable) << insert << remove;
        };
        row("table, auto-increment key", "Select * From 訂單", "-eeee", true, true);
        // A computed column has no stored value to write to, but with the key in the result the
        // plain column beside it stays editable.
        row("expressions", "Select 訂單編號, 數量 * 2, upper(備註), 備註 From 訂單", "---e", true, true);
        row("aggregate", "Select 客戶編號, count(*) From 訂單 Group By 客戶編號", "--", false, false);
        row("key not in result", "Select 數量, 備註 From 訂單", "--", false, false);
        // Cells of both tables can be changed, yet inserting and deleting are refused: with two
        // keys present, the row stands for a row of each table.
        row("join, both keys", kJoin, "-e-e", false, false);
        // With the customer's key left out, 訂單 is the one table that can be traced, so its cells
        // are editable and inserts and deletes go to it.
        row("join, one key", "Select o.訂單編號, o.數量, c.公司名稱 From 訂單 o Join 客戶 c On c.客戶編號 = o.客戶編號",
            "-e-", true, true);
        // PostgreSQL gives the view, not the table under it, as the origin of its columns.
        row("view expression", "Select * From 金額", "--", false, !pg);
        row("key twice", "Select 訂單編號, 訂單編號, 數量 From 訂單", "---", false, false);
        // Two cells showing one stored column could be given different values, so both are
        // read-only; 備註 is not affected.
        row("column twice", "Select 訂單編號, 數量, 數量, 備註 From 訂單", "---e", true, true);
        row("self join", "Select a.*, b.* From 訂單 a Join 訂單 b On b.訂單編號 = a.訂單編號", "----------", false, false);
        // The key of one copy beside a column of the other would write the wrong row.
        row("subquery on the same table", "Select 訂單編號, 備註 From 訂單 Where 數量 < (Select max(數量) From 訂單)",
            "--", false, false);
        row("subquery on another table", "Select 訂單編號, 備註 From 訂單 Where 客戶編號 In (Select 客戶編號 From 客戶)",
            "-e", true, true);
        row("typed key", "Select * From 品項", "ee", true, true);
        // The key columns may stand in any order as long as the whole key is there; the row with
        // part of a key, below, allows nothing.
        row("composite key", "Select 行, 數量, 訂單編號 From 明細", "eee", true, true);
        row("part of a key", "Select 訂單編號, 數量 From 明細", "--", false, false);
        if (pg)
            row("integer key the engine does not assign", "Select * From 計數", "ee", true, true);
        else
            row("integer key without rowid", "Select * From 無列號", "ee", true, true);
        row("no primary key", "Select * From 日誌", "-", false, false);
        row("generated column", "Select * From 計算", "-e-", true, true);
        row("constants", "Select 1, 'a'", "--", false, false);
        // A row of a compound select may come from any of its selects.
        row("union all", "Select 訂單編號, 數量 From 訂單 Where 訂單編號 = 1001 Union All "
            "Select 產品編號, 1 From 產品", "--", false, false);
        row("union in a subquery", "Select * From (Select 訂單編號, 數量 From 訂單 Except "
            "Select 產品編號, 1 From 產品) t", "--", false, false);
        row("view of a union", "Select * From 全部", "--", false, false);
    }
}

void EditTest::whatCanBeChanged()
{
    TEST_ENGINE();
    QFETCH(QString, sql);
    QFETCH(QString, editable);
    QFETCH(bool, insert);
    QFETCH(bool, remove);
    TestDatabase db(engine, script(engine));
    QuerySession s(db);
    s.run(sql);
    QCOMPARE(s.source.columnCount(), int(editable.size()));
    QString flags;
    // The flags are read from row 0 and built into a string like the expected one, so a mismatch
    // shows at once which column differs.
    for (int c = 0; c < s.source.columnCount(); ++c)
        flags += s.source.flags(s.source.index(0, c)).testFlag(Qt::ItemIsEditable) ? 'e' : '-';
    QCOMPARE(flags, editable);
    QCOMPARE(s.editor().canInsert(), insert);
    QCOMPARE(s.editor().canDelete(), remove);

    // A read-only column takes no text, and a refused change says why and writes nothing.
    const int readOnly = int(editable.indexOf('-'));
    // indexOf gives -1 when each column is editable, as in "ee", and there is then nothing to
    // refuse.
    if (readOnly >= 0) {
        QVERIFY(!s.type(0, readOnly, "1"));
        QVERIFY(!s.editor().isEditing());
    }
    const int rows = s.source.rowCount();
    // Both counts in one text, such as "3/1" for three orders and one line of 明細, so that a
    // refused insert or delete that wrote after all would show.
    const QString before = db.scalar("SELECT (SELECT count(*) FROM 訂單) || '/' || (SELECT count(*) FROM 明細)");
    if (!insert) {
        QVERIFY(!failureOf([&] { s.editor().appendRecord(); }).isEmpty());
        QVERIFY(!s.editor().isEditing());
    }
    if (!remove)
        QVERIFY(!failureOf([&] { s.editor().deleteRecord(0); }).isEmpty());
    QCOMPARE(s.source.rowCount(), rows);
    QCOMPARE(db.scalar("SELECT (SELECT count(*) FROM 訂單) || '/' || (SELECT count(*) FROM 明細)"), before);
}

void EditTest::update_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::string>("field"); // the changed value, read back from the database
    QTest::addColumn<std::string>("from");
    QTest::addColumn<QString>("stored"); // as typeof:value
    for (const Engine e : kEngines) {
        // The expected value is given once, as typeof:value, and storedOn() reduces it to the bare
        // value on PostgreSQL.
        const auto row = [e](const char *name, const char *sql, int at, int column, const char *typed,
                             const char *field, const char *from, const char *stored) {
            engineRow(e, name) << QString(sql) << at << column << QString(typed) << std::string(field)
                               << std::string(from) << storedOn(e, stored);
        };
        // The WHERE clause travels with the table name because storedCheck() puts the whole text
        // after FROM.
        const char *const order = "訂單 WHERE 訂單編號 = 1001";
        row("integer", kOrders, 0, 3, "7", "數量", order, "integer:7");
        // The SQL typed as a note has to come back letter for letter, and the order count at the
        // end of the test shows that the table is still there.
        row("quotes, semicolon, SQL words", kOrders, 0, 4, "'; DROP TABLE 訂單; --", "備註", order,
            "text:'; DROP TABLE 訂單; --");
        row("double quotes", kOrders, 0, 4, "\" OR 1=1 --", "備註", order, "text:\" OR 1=1 --");
        // Emptying a text cell stores an empty string, whereas emptying a number, two rows further
        // down, stores NULL.
        row("text emptied stays text", kOrders, 0, 4, "", "備註", order, "text:");
        row("null filled", kOrders, 1, 4, "補上", "備註", "訂單 WHERE 訂單編號 = 1002", "text:補上");
        row("number emptied is null", "Select * From 計數 Order By \"ID\"", 0, 1, "", "數量", "計數 WHERE \"ID\" = 1",
            "null");
        row("real", "Select * From 產品 Order By 產品編號", 0, 2, "12.5", "單價", "產品 WHERE 產品編號 = 1", "real:12.5");
        row("join, customer column", kJoin, 0, 3, "新名", "公司名稱", "客戶 WHERE 客戶編號 = 1", "text:新名");
        // The key itself changes, so the row is looked up by its name; a search for the old key
        // would find nothing.
        row("typed key changed", "Select * From 品項", 0, 0, "Z9", "代號", "品項 WHERE 名稱 = '甲'", "text:Z9");
        row("quoted names", "Select * From \"怪\"\"表\"", 0, 1, "新", "\"備;註 --\"", "\"怪\"\"表\"", "text:新");
    }
}

// Posts one typed cell, then checks the stored value, the rest of the row and the signals the
// model sent.
void EditTest::update()
{
    TEST_ENGINE();
    QFETCH(QString, sql);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(std::string, field);
    QFETCH(std::string, from);
    QFETCH(QString, stored);
    TestDatabase db(engine, script(engine));
    QuerySession s(db);
    s.run(sql);
    const int rows = s.source.rowCount();
    // The expected row is taken before typing: the old cells, with the typed text in the changed
    // column.
    QStringList others;
    for (int c = 0; c < s.source.columnCount(); ++c)
        others << (c == column ? typed : s.cell(row, c));

    // Both spies start after the query has run, so signals from opening the result are not
    // counted.
    QSignalSpy changed(&s.source, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&s.source, &QAbstractItemModel::modelReset);
    QVERIFY(s.type(row, column, typed));
    QCOMPARE(s.editor().rowState(row), RowState::Edit);
    QCOMPARE(s.cell(row, column), typed);
    s.editor().post();

    QCOMPARE(db.scalar(storedCheck(engine, field, from)), stored);
    QCOMPARE(s.editor().rowState(row), RowState::Browse);
    QVERIFY(!s.editor().isEditing());
    QCOMPARE(s.source.rowCount(), rows);
    QStringList shown;
    for (int c = 0; c < s.source.columnCount(); ++c)
        shown << s.cell(row, c);
    QCOMPARE(shown, others);
    QVERIFY(changed.count() >= 2); // the typed cell, then the written row
    QCOMPARE(changed.last().at(0).toModelIndex().row(), row);
    // A reset would make a view lose its selection and scroll position, so a write has to reach it
    // as changed cells.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("3"));
}

void EditTest::typedTextBecomesColumnValue_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // typeof:value, or who refuses it
    QTest::addColumn<QString>("shown");
    for (const Engine e : kEngines) {
        const bool pg = TestDatabase::isPostgres(e);
        const auto row = [e](const char *name, int column, const char *typed, const char *stored, const char *shown) {
            engineRow(e, name) << column << QString(typed) << storedOn(e, stored) << QString(shown);
        };
        row("integer", 1, "42", "integer:42", "42");
        // Blanks around a number are dropped before it is stored; the blank text in column 3 keeps
        // its three spaces.
        row("integer with blanks and sign", 1, " -7 ", "integer:-7", "-7");
        row("integer with plus", 1, "+3", "integer:3", "3");
        row("integer emptied", 1, "", "null", "");
        // SQLite keeps a fraction in an INTEGER column; PostgreSQL's integer takes none.
        row("fraction in integer column", 1, "2.5", pg ? kServerRefuses : "real:2.5", "2.5");
        // An integer column refuses a word in the program on both engines, before anything is
        // sent.
        row("word in integer column", 1, "abc", kRefused, "");
        row("trailing letters", 1, "12abc", kRefused, "");
        // The stored and the shown form differ: 1e2 becomes 100.0 in SQLite and the cell shows
        // 100.
        row("real exponent", 2, "1e2", pg ? "100" : "real:100.0", "100");
        row("whole real", 2, "7", pg ? "7" : "real:7.0", "7");
        row("decimal comma", 2, "1,5", kRefused, "");
        row("infinity", 2, "inf", kRefused, "");
        row("blank text", 3, "   ", "text:   ", "   ");
        row("numeric number", 4, "10", "integer:10", "10");
        // A NUMERIC column in SQLite can hold any text, so the program passes a non-number on.
        // PostgreSQL then refuses it itself, with its own message.
        row("numeric date", 4, "2024-01-02", pg ? kServerRefuses : "text:2024-01-02", "2024-01-02");
        if (pg) {
            row("date", 5, "2024-01-02", "2024-01-02", "2024-01-02");
        } else {
            row("untyped number", 5, "7", "integer:7", "7");
            row("untyped word", 5, "abc", "text:abc", "abc");
        }
    }
}

// Types one text into a typed column and follows it either into the database or into one of two
// refusals, told apart by the kind of exception.
void EditTest::typedTextBecomesColumnValue()
{
    TEST_ENGINE();
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    TestDatabase db(engine, script(engine));
    QuerySession s(db);
    s.run("Select * From 型別");
    const QString field = s.query.fieldName(column);
    const std::string check = storedCheck(engine, field.toStdString(), "型別");
    const QString before = db.scalar(check);
    // Typing succeeds even for a text that will be refused, because conversion waits until post().
    QVERIFY(s.type(0, column, typed));
    if (stored == kRefused || stored == kServerRefuses) {
        QString message;
        bool conversion = false;
        try {
            s.editor().post();
        } catch (const ConversionError &e) {
            conversion = true;
            message = QString::fromUtf8(e.what());
        } catch (const DatabaseError &e) {
            message = QString::fromUtf8(e.what());
        }
        if (stored == kRefused) {
            QVERIFY(conversion);
            QCOMPARE(message, QString::fromStdString(messages::notANumber(typed.toStdString(), field.toStdString())));
        } else {
            QVERIFY2(!conversion && message.contains(typed), qPrintable(message)); // the server's words
        }
        // A refusal loses nothing: the row stays in editing with the typed text, the stored value
        // is as before, and cancel() brings the old cell back.
        QCOMPARE(s.editor().rowState(0), RowState::Edit);
        QCOMPARE(s.cell(0, column), typed);
        QCOMPARE(db.scalar(check), before);
        s.editor().cancel();
        QCOMPARE(s.editor().rowState(0), RowState::Browse);
        QVERIFY(s.cell(0, column) != typed);
        return;
    }
    s.editor().post();
    QCOMPARE(db.scalar(check), stored);
    QCOMPARE(s.cell(0, column), shown); // the value as stored, not as typed
}

void EditTest::insertGivesBackNewKey_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("at");
    for (const Engine e : kEngines) {
        engineRow(e, "first") << 0;
        engineRow(e, "middle") << 1;
        // Position 3 comes after the three existing orders, so the row is added at the end.
        engineRow(e, "append") << 3;
    }
}

void EditTest::insertGivesBackNewKey()
{
    TEST_ENGINE();
    QFETCH(int, at);
    TestDatabase db(engine, script(engine));
    QuerySession s(db);
    s.run(kOrders);
    QStringList keys{"1001", "1002", "1003"};
    QSignalSpy inserted(&s.source, &QAbstractItemModel::rowsInserted);
    // The row appears in the model here, before anything is written. The count of one signal is
    // checked again at the end, since posting must not insert it a second time.
    s.editor().insertRecord(at);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), at);
    QCOMPARE(s.editor().rowState(at), RowState::Insert);
    // Column 0 is left alone on purpose: the engine assigns the key, and post() has to read it
    // back.
    QVERIFY(s.type(at, 1, "3"));
    QVERIFY(s.type(at, 2, "1"));
    QVERIFY(s.type(at, 3, "4"));
    s.editor().post();

    // The new key came back (PostgreSQL's identity counts from its own start), the row stayed where it was put.
    const QString key = s.cell(at, 0);
    QVERIFY(!key.isEmpty() && !keys.contains(key));
    // SQLite goes on from the highest key, 1003, so the value is known exactly.
    if (engine == Engine::Sqlite)
        QCOMPARE(key, QString("1004"));
    keys.insert(at, key);
    QStringList shown;
    for (int r = 0; r < s.source.rowCount(); ++r)
        shown << s.cell(r, 0);
    QCOMPARE(shown, keys);
    QCOMPARE(s.editor().rowState(at), RowState::Browse);
    QCOMPARE(s.cell(at, 3), QString("4"));
    // The untyped 備註 must have been stored as NULL; were it an empty text, this query would find
    // no row.
    QCOMPARE(db.scalar("SELECT 客戶編號 || '/' || 產品編號 || '/' || 數量 FROM 訂單 WHERE 備註 IS NULL AND 訂單編號 = " +
                       key.toStdString()),
             QString("3/1/4"));
    QCOMPARE(inserted.count(), 1);
}

void EditTest::insertGivesBackDefaults()
{
    TEST_ENGINE();
    TestDatabase db(engine, script(engine));
    QuerySession s(db);
    s.run("Select * From 便條");
    QCOMPARE(s.source.rowCount(), 0);
    s.editor().appendRecord();
    // 狀態 is not typed. Sending NULL for it would break its NOT NULL, so the insert has to leave
    // the column out for the default to apply, and then fetch the value for the cell.
    QVERIFY(s.type(0, 1, "記得"));
    s.editor().post();
    const QString key = s.cell(0, 0);
    QVERIFY(!key.isEmpty());
    if (engine == Engine::Sqlite)
        QCOMPARE(key, QString("1"));
    QCOMPARE(s.cell(0, 2), QString("新"));
    QCOMPARE(db.scalar("SELECT 編號 || 內容 || 狀態 FROM 便條"), key + "記得新");
}

void EditTest::failedInsertKeepsTheRow()
{
    TEST_ENGINE();
    TestDatabase db(engine, script(engine));
    QuerySession s(db);
    s.run(kOrders);
    s.editor().appendRecord();
    QVERIFY(s.type(3, 3, "4")); // no customer nor product: NOT NULL refuses it
    const QString message = failureOf([&] { s.editor().post(); });
    QVERIFY2(engine == Engine::Sqlite ? message.startsWith("NOT NULL constraint failed")
                                      : message.contains("violates not-null constraint"),
             qPrintable(message));
    QCOMPARE(s.editor().rowState(3), RowState::Insert);
    QCOMPARE(s.cell(3, 3), QString("4"));
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("3"));

    // The same pending row is completed and posted again, without another insertRecord().
    QVERIFY(s.type(3, 1, "1"));
    QVERIFY(s.type(3, 2, "1"));
    s.editor().post();
    const QString key = s.cell(3, 0);
    QVERIFY(!key.isEmpty());
    // The refused insert used up no key on SQLite. A PostgreSQL sequence does not go back after a
    // failure, so the key is not fixed there.
    if (engine == Engine::Sqlite)
        QCOMPARE(key, QString("1004"));
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = " + key.toStdString()), QString("4"));
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("4"));
}

void EditTest::untouchedNewRowIsDropped_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("action");
    for (const Engine e : kEngines) {
        engineRow(e, "post") << "post";
        engineRow(e, "cancel") << "cancel";
        engineRow(e, "delete") << "delete";
        engineRow(e, "typed then cancelled") << "typed cancel";
    }
}

// A new row in which nothing was typed has no content to save, so even post() removes it instead
// of inserting it.
void EditTest::untouchedNewRowIsDropped()
{
    TEST_ENGINE();
    QFETCH(QString, action);
    TestDatabase db(engine, script(engine));
    QuerySession s(db);
    s.run(kOrders);
    s.editor().insertRecord(1);
    QCOMPARE(s.source.rowCount(), 4);
    QSignalSpy removed(&s.source, &QAbstractItemModel::rowsRemoved);
    // The action is read from both ends: "typed cancel" types first and then cancels, while the
    // one-word actions go straight to their call.
    if (action.startsWith("typed"))
        QVERIFY(s.type(1, 3, "9"));
    if (action.endsWith("post"))
        s.editor().post();
    else if (action.endsWith("cancel"))
        s.editor().cancel();
    else
        s.editor().deleteRecord(1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(s.source.rowCount(), 3);
    // Order 1002 is back at row 1, where it stood before the insert pushed it down.
    QCOMPARE(s.cell(1, 0), QString("1002"));
    QVERIFY(!s.editor().isEditing());
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("3"));
    s.query.close(); // nothing holds it open
}

void EditTest::deleteRemovesRow()
{
    TEST_ENGINE();
    TestDatabase db(engine, script(engine));
    QuerySession s(db);
    s.run(kOrders);
    QSignalSpy removed(&s.source, &QAbstractItemModel::rowsRemoved);
    QVERIFY(s.type(1, 4, "改了又刪")); // unposted changes go with the row
    s.editor().deleteRecord(1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 1);
    // Lowest key, highest key and count together: "1001,1003/2" can only come about if 1002 is the
    // order that went.
    QCOMPARE(db.scalar("SELECT min(訂單編號) || ',' || max(訂單編號) || '/' || count(*) FROM 訂單"), QString("1001,1003/2"));
    QCOMPARE(s.source.rowCount(), 2);
    QCOMPARE(s.cell(1, 0), QString("1003"));
    QVERIFY(!s.editor().isEditing());
}

void EditTest::conflictOverwritesNothing_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<std::string>("other"); // what another program does in between
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("after"); // 數量/備註 of order 1001 and the number of orders
    for (const Engine e : kEngines) {
        engineRow(e, "update, same column changed")
            << false << std::string("UPDATE 訂單 SET 數量 = 50 WHERE 訂單編號 = 1001") << kUpdateLost << "50/急件/3";
        engineRow(e, "update, row deleted") << false << std::string("DELETE FROM 訂單 WHERE 訂單編號 = 1001")
                                            << kUpdateLost << "2";
        // The user changed 數量 and the other program 備註. The update is not refused, and "9/他人/3"
        // holds both changes; the empty error stands for no failure.
        engineRow(e, "update, other column changed")
            << false << std::string("UPDATE 訂單 SET 備註 = '他人' WHERE 訂單編號 = 1001") << QString() << "9/他人/3";
        // A delete is stricter than an update: a change in a column the user did not touch is
        // enough to refuse it.
        engineRow(e, "delete, row changed") << true << std::string("UPDATE 訂單 SET 備註 = '他人' WHERE 訂單編號 = 1001")
                                            << kDeleteLost << "5/他人/3";
        engineRow(e, "delete, row deleted") << true << std::string("DELETE FROM 訂單 WHERE 訂單編號 = 1001")
                                            << kDeleteLost << "2";
    }
}

void EditTest::conflictOverwritesNothing()
{
    TEST_ENGINE();
    QFETCH(bool, remove);
    QFETCH(std::string, other);
    QFETCH(QString, error);
    QFETCH(QString, after);
    TestDatabase db(engine, script(engine));
    QuerySession s(db);
    s.run(kOrders);
    if (!remove)
        QVERIFY(s.type(0, 3, "9"));
    // Runs after the session has read the row and before it writes, so the session still holds the
    // old values.
    db.exec(other);
    const QString message = failureOf([&] {
        if (remove)
            s.editor().deleteRecord(0);
        else
            s.editor().post();
    });
    QCOMPARE(message, error);
    // When order 1001 is gone the inner select gives NULL; the coalesce turns it into an empty
    // text, and the count alone remains, as "2".
    QCOMPARE(db.scalar("SELECT coalesce((SELECT 數量 || '/' || 備註 || '/' FROM 訂單 WHERE 訂單編號 = 1001), '') "
                       "|| count(*) FROM 訂單"),
             after);
    if (error.isEmpty())
        return;
    QCOMPARE(s.source.rowCount(), 3);
    // A delete does not put the row into editing, so its failure leaves Browse. A failed update
    // stays in Edit with the typed value.
    QCOMPARE(s.editor().rowState(0), remove ? RowState::Browse : RowState::Edit);
    if (!remove)
        QCOMPARE(s.cell(0, 3), QString("9")); // kept for the user to cancel
}

// Changes one cell of each joined table, so that a single post() has two tables to update, and
// makes the customer's update fail.
void EditTest::joinIsOneTransaction()
{
    TEST_ENGINE();
    const bool sqlite = engine == Engine::Sqlite;
    TestDatabase db(engine, script(engine));
    QuerySession s(db);
    s.run(kJoin);
    QVERIFY(s.type(0, 1, "8"));
    QVERIFY(s.type(0, 3, "新名"));
    db.exec(sqlite ? "CREATE TRIGGER 鎖 BEFORE UPDATE ON 客戶 BEGIN SELECT RAISE(ABORT, '客戶資料已鎖定'); END"
                   : "CREATE FUNCTION 鎖() RETURNS trigger LANGUAGE plpgsql AS "
                     "$$BEGIN RAISE EXCEPTION '客戶資料已鎖定'; END$$;"
                     "CREATE TRIGGER 鎖 BEFORE UPDATE ON 客戶 FOR EACH ROW EXECUTE FUNCTION 鎖()");
    const QString message = failureOf([&] { s.editor().post(); });
    if (sqlite)
        QCOMPARE(message, QString("客戶資料已鎖定"));
    else // and where the trigger raised it
        QVERIFY2(message.startsWith("客戶資料已鎖定"), qPrintable(message));
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001"), QString("5")); // the order went back too
    QCOMPARE(s.editor().rowState(0), RowState::Edit);
    QCOMPARE(s.cell(0, 1), QString("8"));
    QCOMPARE(s.cell(0, 3), QString("新名"));

    // PostgreSQL needs the table named when a trigger is dropped. With the trigger gone, posting
    // the same pending row again writes both tables.
    db.exec(sqlite ? "DROP TRIGGER 鎖" : "DROP TRIGGER 鎖 ON 客戶");
    s.editor().post();
    QCOMPARE(db.scalar("SELECT o.數量 || c.公司名稱 FROM 訂單 o JOIN 客戶 c ON c.客戶編號 = o.客戶編號 "
                       "WHERE o.訂單編號 = 1001"),
             QString("8新名"));
    QCOMPARE(s.cell(0, 1), QString("8"));
    QCOMPARE(s.cell(0, 3), QString("新名"));
}

// SQLite lets a TEXT primary key hold NULL more than once; PostgreSQL does not.
void EditTest::keyMatchingTwoRowsWritesNothing()
{
    // Both rows match whatever the editor can ask for, so a write would change two rows where the
    // user changed one. It has to be refused with the count of matches, and both rows stay as they
    // were.
    TestDatabase db(script(Engine::Sqlite));
    QuerySession s(db);
    s.run("Select * From 空鍵");
    QVERIFY(s.type(0, 1, "b"));
    QCOMPARE(failureOf([&] { s.editor().post(); }), QString::fromStdString(messages::keyMatchesRows("空鍵", 2)));
    QCOMPARE(db.scalar("SELECT group_concat(名) FROM 空鍵"), QString("a,a"));
    QCOMPARE(s.editor().rowState(0), RowState::Edit);
    QVERIFY(!failureOf([&] { s.editor().deleteRecord(0); }).isEmpty());
    QCOMPARE(db.scalar("SELECT count(*) FROM 空鍵"), QString("2"));
}

void EditTest::realValuesLocateTheirRow_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("column"); // -1: delete the row
    // The row keyed 0.1 + 0.2 afterwards as 註/讀數 ("0.1+0.2" while it holds
    // exactly that); empty when it is gone.
    QTest::addColumn<QString>("after");
    // Both rows show 0.3; only the first holds 0.1 + 0.2.
    for (const Engine e : kEngines) {
        engineRow(e, "real key") << 1 << "改/0.1+0.2";
        engineRow(e, "real column changed") << 2 << "a/1";
        engineRow(e, "delete by real key") << -1 << "";
    }
}

void EditTest::realValuesLocateTheirRow()
{
    TEST_ENGINE();
    QFETCH(int, column);
    QFETCH(QString, after);
    TestDatabase db(engine, script(engine));
    QuerySession s(db);
    s.run("Select * From 測量 Order By 註");
    // The test rests on this: both keys show the same text, so a search by the shown text could
    // not tell the rows apart.
    QCOMPARE(s.cell(0, 0), s.cell(1, 0));
    if (column < 0) {
        s.editor().deleteRecord(0);
    } else {
        QVERIFY(s.type(0, column, column == 1 ? "改" : "1"));
        s.editor().post();
    }
    // Compared in the database: either engine's text of a REAL rounds its own way.
    const std::string sum = "(CAST(0.1 AS DOUBLE PRECISION) + CAST(0.2 AS DOUBLE PRECISION))";
    // The casts matter on PostgreSQL, where a bare 0.1 + 0.2 is numeric and exactly 0.3. The CASE
    // has no ELSE, so any other reading makes the whole text NULL and the comparison fails.
    QCOMPARE(db.scalar("SELECT 註 || '/' || CASE WHEN 讀數 = " + sum + " THEN '0.1+0.2' WHEN 讀數 = 1 THEN '1' END "
                       "FROM 測量 WHERE 值 = " + sum),
             after);
    // Both real columns still hold the exact sum only when 註 was the column changed; otherwise 讀數
    // became 1 or the row is gone.
    QCOMPARE(db.scalar("SELECT count(*) FROM 測量 WHERE 值 = " + sum + " AND 讀數 = " + sum),
             QString(column == 1 ? "1" : "0"));
    QCOMPARE(db.scalar("SELECT count(*) || '/' || min(註) FROM 測量 WHERE 值 = CAST(0.3 AS DOUBLE PRECISION) "
                       "AND 讀數 = CAST(0.3 AS DOUBLE PRECISION)"),
             QString("1/b")); // the other row as it was
    QCOMPARE(db.scalar("SELECT count(*) FROM 測量"), QString(column < 0 ? "1" : "2"));
}

// While row 0 has a pending change, typing, inserting, deleting and closing are all refused
// elsewhere, and none of the attempts may disturb that change.
void EditTest::oneRowAtATime()
{
    TEST_ENGINE();
    TestDatabase db(engine, script(engine));
    QuerySession s(db);
    s.run(kOrders);
    QVERIFY(s.type(0, 3, "9"));
    QVERIFY(!s.type(1, 3, "8"));
    QVERIFY(!s.editor().beginEdit(1));
    QVERIFY(!failureOf([&] { s.editor().insertRecord(1); }).isEmpty());
    QVERIFY(!failureOf([&] { s.editor().deleteRecord(1); }).isEmpty());
    QVERIFY(!failureOf([&] { s.query.close(); }).isEmpty());
    QVERIFY(s.query.isOpen());
    QCOMPARE(s.source.rowCount(), 3);
    QCOMPARE(s.editor().editingRow(), 0);
    QCOMPARE(s.cell(1, 3), QString("10"));

    // Posting row 0 frees the editor, and the typing in row 1 that was refused above is now
    // accepted.
    s.editor().post();
    QVERIFY(s.type(1, 3, "8"));
    s.editor().post();
    QCOMPARE(db.scalar("SELECT (SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001) || ',' || "
                       "(SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1002) || ',' || "
                       "(SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1003) || '/' || count(*) FROM 訂單"),
             QString("9,8,3/3"));
    s.query.close();
    QVERIFY(!s.query.isOpen());
}

void EditTest::writeDuringAReadKeepsPlace_data()
{
    QTest::addColumn<Engine>("engine");
    // Matters for SQLite alone; the server rows carry true just to fill the column.
    QTest::addColumn<bool>("wal");
    engineRow(Engine::Sqlite, "wal") << true;
    engineRow(Engine::Sqlite, "rollback journal") << false;
    engineRow(Engine::Postgres, "read in key order") << true;
    engineRow(Engine::PgBouncer, "read in key order") << true;
}

// The keys have a fixed width, so text order is number order: 100000 + 6 loses its first digit and
// gives k00006, which stands at row 5. Renamed to zzzz, it sorts behind k10000.
void EditTest::writeDuringAReadKeepsPlace()
{
    TEST_ENGINE();
    QFETCH(bool, wal);
    // Read in key order: a key changed while the read goes on would meet its
    // row again at the end, if the read saw the change.
    const std::string script = std::string("CREATE TABLE 鍵表 (鍵 TEXT PRIMARY KEY, 值 INTEGER)") +
                               (engine == Engine::Sqlite ? " WITHOUT ROWID;" : ";") +
                               "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 10000) "
                               "INSERT INTO 鍵表 SELECT 'k' || substr(CAST(100000 + i AS TEXT), 2), i FROM s;";
    const auto db = engine == Engine::Sqlite ? std::make_unique<TestDatabase>(script, wal)
                                             : std::make_unique<TestDatabase>(engine, script);
    QuerySession s(*db);
    s.run("Select * From 鍵表 Order By 鍵");
    // If the whole result were already read at this point, the write would not fall into a running
    // read and the test would show nothing.
    QVERIFY(s.source.rowCount() < 10000);
    QSignalSpy reset(&s.source, &QAbstractItemModel::modelReset);
    QVERIFY(s.type(5, 0, "zzzz"));
    s.editor().post();
    // SQLite in WAL mode writes beside the read, which goes on in its own
    // snapshot; elsewhere the write waits for the rest.
    QCOMPARE(s.source.rowCount() < 10000, engine == Engine::Sqlite && wal);
    while (s.source.canFetchMore())
        s.source.fetchMore();
    QCOMPARE(s.source.rowCount(), 10000);
    // The changed row keeps its place between k00005 and k00007. With 10000 rows in total and
    // k10000 still last, it was not read a second time under its new key.
    QCOMPARE(s.cell(5, 0), QString("zzzz"));
    QCOMPARE(s.cell(4, 0), QString("k00005"));
    QCOMPARE(s.cell(6, 0), QString("k00007"));
    QCOMPARE(s.cell(9999, 0), QString("k10000"));
    QCOMPARE(reset.count(), 0);
    // The value 6 shows that the row renamed is the one that was k00006.
    QCOMPARE(db->scalar("SELECT 值 FROM 鍵表 WHERE 鍵 = 'zzzz'"), QString("6"));
}

void EditTest::changesBeforeTheWholeResultIsRead_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("stored"); // 值 of key 6 afterwards, and the number of rows
    addRowsForEngines([](Engine e, const char *name) {
        // The second column reads "value rows": "60 10000" means that key 6 now holds 60 and the
        // table has 10000 rows, and "-" stands for a deleted row.
        QTest::addRow("%s/typed", name) << e << "type" << "60 10000";
        QTest::addRow("%s/set to NULL", name) << e << "null" << "NULL 10000";
        QTest::addRow("%s/deleted", name) << e << "delete" << "- 9999";
        QTest::addRow("%s/new row in the middle", name) << e << "insert" << "6 10001";
    });
}

// Where the engine tells the columns' tables and keys only after the last
// row, the first change reads the rest to learn them: it still goes to its row.
void EditTest::changesBeforeTheWholeResultIsRead()
{
    TEST_ENGINE();
    QFETCH(QString, change);
    QFETCH(QString, stored);
    TestDatabase db(engine, "CREATE TABLE 大表 (編號 {autokey}, 值 INTEGER);"
                            "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 10000) "
                            "INSERT INTO 大表 SELECT i, i FROM s;");
    QuerySession s(db);
    s.run("Select * From 大表 Order By 編號");
    QVERIFY(s.source.canFetchMore());
    // What a write needs (the table, its key) comes with the first rows:
    // the change itself reads no more of them.
    QVERIFY(s.query.result()->writability().anyEditable());
    if (change == "type") {
        QVERIFY(s.type(5, 1, "60"));
    } else if (change == "null") {
        QVERIFY(s.editor().setNull(5, 1));
    } else if (change == "delete") {
        s.editor().deleteRecord(5);
    } else {
        s.editor().insertRecord(3);
        QVERIFY(s.type(3, 1, "-5"));
    }
    // Typing, setNull() and inserting are still pending here, so they must not have read on.
    // deleteRecord() has already written, and the check leaves it out.
    if (change != "delete")
        QVERIFY(s.source.canFetchMore());
    s.editor().post();
    s.source.readRest();
    QCOMPARE(s.source.rowCount(), stored.section(' ', 1).toInt());
    const QString value = db.scalar("SELECT 值 FROM 大表 WHERE 編號 = 6");
    QCOMPARE(value.isEmpty() ? QString("-") : value, stored.section(' ', 0, 0));
    // Key 6 starts at row 5. A row inserted at 3 pushes it to row 6, and after the delete key 7
    // has moved up into row 5.
    QCOMPARE(s.cell(change == "insert" ? 6 : 5, 0), change == "delete" ? QString("7") : QString("6"));
    if (change == "insert")
        QCOMPARE(db.scalar("SELECT count(*) FROM 大表 WHERE 值 = -5"), QString("1"));
}

// Rows of both tables share keys: a write must not reach a's row for b's.
void EditTest::compoundRowsGoNowhere()
{
    TEST_ENGINE();
    TestDatabase db(engine, "CREATE TABLE a (id INTEGER PRIMARY KEY, v TEXT); CREATE TABLE b (id INTEGER PRIMARY KEY, v TEXT);"
                            "INSERT INTO a VALUES (1, 'a1'); INSERT INTO b VALUES (1, 'b1');");
    QuerySession s(db);
    // Row 1 comes from b, but its key 1 exists in a as well. A write that took a for the origin
    // would turn a1 into x and look successful.
    s.run("Select id, v, 'a' From a Where id = 1 Union All Select id, v, 'b' From b");
    QCOMPARE(s.source.rowCount(), 2);
    QVERIFY(!s.type(1, 1, "x"));
    const QString refusal = failureOf([&] { s.editor().deleteRecord(1); });
    QVERIFY2(refusal.contains("UNION"), qPrintable(refusal));
    QVERIFY(!failureOf([&] { s.editor().appendRecord(); }).isEmpty());
    QCOMPARE(db.scalar("SELECT (SELECT v FROM a) || (SELECT v FROM b)"), QString("a1b1"));
}

// A grid write inside the user's own transaction neither ends nor breaks it:
// it goes or stays with the user's COMMIT or ROLLBACK, and a failed one
// leaves the user's earlier work in place.
void EditTest::writesInsideTheUsersTransaction()
{
    TEST_ENGINE();
    TestDatabase db(engine, script(engine));
    QuerySession s(db);
    // run() throws NoRowSetError for a statement that returns no rows, although the statement was
    // carried out. Only that error is swallowed; others still end the test.
    const auto statement = [&](const QString &sql) {
        try {
            s.run(sql);
        } catch (const NoRowSetError &) {
        }
    };
    statement("BEGIN");
    QVERIFY(s.connection.backend().userTransactionOpen());
    statement("Update 訂單 Set 數量 = 99 Where 訂單編號 = 1003");
    s.run(kOrders);
    QVERIFY(s.type(0, 3, "7"));
    s.editor().post();
    QVERIFY(s.type(1, 3, "")); // NOT NULL
    // PostgreSQL refuses further work in a transaction after an error, so the failed write has to
    // be undone by itself for the commit below to keep the rest.
    QVERIFY(!failureOf([&] { s.editor().post(); }).isEmpty());
    s.editor().cancel();
    QVERIFY(s.connection.backend().userTransactionOpen());
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001"), QString("5")); // not committed yet
    s.query.close();
    s.connection.backend().endUserTransaction(true);
    QVERIFY(!s.connection.backend().userTransactionOpen());
    // The commit kept the posted 7 and the user's own 99, while 1002 still has its 10 because that
    // post failed.
    QCOMPARE(db.scalar("SELECT (SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001) || ',' || "
                       "(SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1002) || ',' || "
                       "(SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1003)"),
             QString("7,10,99"));

    // The second round ends with false, a rollback: the posted 1 disappears and the committed 7 is
    // back.
    statement("BEGIN");
    s.run(kOrders);
    QVERIFY(s.type(0, 3, "1"));
    s.editor().post();
    s.query.close();
    s.connection.backend().endUserTransaction(false);
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001"), QString("7"));
}

void EditTest::attachedDatabaseWithQuotesInItsName()
{
    TestDatabase main(script(Engine::Sqlite));
    TestDatabase attached("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'a');");
    QuerySession s(main);
    // QString::replace() changes the string in place, hence the copy of the name. The schema name,
    // it's "x" [y], mixes single quotes, double quotes and brackets, so it works only if it is
    // quoted properly wherever the write uses it.
    QString path = attached.name();
    try {
        s.run("Attach '" + path.replace("'", "''") + "' As \"it's \"\"x\"\" [y]\"");
    } catch (const NoRowSetError &) {
    }
    s.run("Select * From \"it's \"\"x\"\" [y]\".t");
    QCOMPARE(s.cell(0, 1), QString("a"));
    QVERIFY(s.type(0, 1, "b"));
    s.editor().post();
    // Read from the second database itself, which shows that the write went to the attached file
    // and not to a table of the main one.
    QCOMPARE(attached.scalar("SELECT v FROM t"), QString("b"));
}

// 0.1 + 0.2 shows as 0.3; typing 0.3 over it is a change all the same.
void EditTest::typedValueComparedWithStoredValue()
{
    TEST_ENGINE();
    TestDatabase db(engine, script(engine));
    QuerySession s(db);
    s.run("Select 值, 註, 讀數 From 測量 Order By 註");
    QCOMPARE(s.cell(0, 2), QString("0.3"));
    // The typed text equals the shown text, but the cell holds 0.30000000000000004. Comparing
    // texts would drop the change, so the comparison has to use the stored value.
    QVERIFY(s.type(0, 2, "0.3"));
    QVERIFY(s.editor().isModified());
    s.editor().post();
    QCOMPARE(db.scalar("SELECT count(*) FROM 測量 WHERE 讀數 = CAST(0.3 AS DOUBLE PRECISION)"), QString("2"));
    // The exact value typed again is no change.
    QVERIFY(s.type(1, 2, "0.3"));
    QVERIFY(!s.editor().isModified());
    s.editor().cancel();
}

void EditTest::editorTextOfARealIsNoChange_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("column");
    QTest::addColumn<std::string>("value");
    QTest::addColumn<QString>("text"); // the cell editor's text
    // The lambda ignores the name it is given because engineRow() builds one from the engine and
    // the label.
    addRowsForEngines([](Engine e, const char *) {
        engineRow(e, "whole number") << 1 << std::string("708.0") << "708.0";
        engineRow(e, "fraction") << 1 << std::string("0.1") << "0.1";
        engineRow(e, "exponent") << 1 << std::string("1e20") << "1e+20";
        // Without its point, 708 would be typed back as an INTEGER.
        if (e == Engine::Sqlite)
            engineRow(e, "whole number in an untyped column") << 2 << std::string("708.0") << "708.0";
    });
}

// Leaving the editor's text of a REAL as it was changes nothing.
void EditTest::editorTextOfARealIsNoChange()
{
    TEST_ENGINE();
    QFETCH(int, column);
    QFETCH(std::string, value);
    QFETCH(QString, text);
    // The last column has no declared type on SQLite, where the typed text alone decides between
    // integer and real.
    TestDatabase db(engine, std::string("CREATE TABLE 數 (編號 INTEGER PRIMARY KEY, 實 {real}") +
                                (engine == Engine::Sqlite ? ", 無" : ", 無 {real}") + ");" +
                                "INSERT INTO 數 VALUES (1, " + value + ", " + value + ");");
    QuerySession s(db);
    s.run("Select * From 數");
    // EditRole gives the text a cell editor opens with. It keeps the .0 of a whole real, and
    // typing that same text back has to count as no change.
    QCOMPARE(s.source.index(0, column).data(Qt::EditRole).toString(), text);
    QVERIFY(s.type(0, column, text));
    QVERIFY(!s.editor().isModified());
    s.editor().cancel();
}

void EditTest::valueTheEditorCannotHoldTakesNoText_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("column");
    QTest::addColumn<std::string>("value");
    QTest::addColumn<QString>("reason");
    addRowsForEngines([](Engine e, const char *) {
        const bool pg = TestDatabase::isPostgres(e);
        engineRow(e, "BLOB") << 1 << std::string(pg ? "'\\x00ff'::bytea" : "x'00ff'")
                             << QString::fromUtf8(messages::kValueIsBlob);
        // The byte ff cannot occur in UTF-8. SQLite stores such a text without checking it, so the
        // case is listed for that engine alone.
        if (!pg)
            engineRow(e, "text not UTF-8") << 2 << std::string("CAST(x'61ff' AS TEXT)")
                                           << QString::fromUtf8(messages::kValueNotExactText);
    });
}

// The editor refuses a text for it, whoever asks; NULL still takes its place.
void EditTest::valueTheEditorCannotHoldTakesNoText()
{
    TEST_ENGINE();
    QFETCH(int, column);
    QFETCH(std::string, value);
    QFETCH(QString, reason);
    const bool pg = TestDatabase::isPostgres(engine);
    // Row 1 holds the value in the tested column and NULL in the other; row 2 is NULL in both.
    // This gives a cell to compare with in the same row and one in the same column.
    TestDatabase db(engine, std::string("CREATE TABLE 值表 (編號 INTEGER PRIMARY KEY, 資料 ") + (pg ? "bytea" : "BLOB") +
                                ", 文 TEXT);" + "INSERT INTO 值表 VALUES (1, " + (column == 1 ? value : "NULL") + ", " +
                                (column == 2 ? value : "NULL") + "), (2, NULL, NULL);");
    QuerySession s(db);
    s.run("Select * From 值表 Order By 編號");
    const int other = column == 1 ? 2 : 1;
    QVERIFY(!s.source.flags(s.source.index(0, column)).testFlag(Qt::ItemIsEditable));
    QVERIFY(s.source.flags(s.source.index(0, other)).testFlag(Qt::ItemIsEditable));
    QVERIFY(s.source.flags(s.source.index(1, column)).testFlag(Qt::ItemIsEditable)); // NULL: nothing to lose
    // The two reasons are separate: the refusal belongs to this one value, while the column itself
    // is writable and gives no read-only reason.
    QCOMPARE(s.editor().typingRefusal(0, column), reason);
    QCOMPARE(s.editor().readOnlyReason(0, column), QString());
    // Even the text the editor would show is refused, since typing it back could replace the bytes
    // with an approximation.
    QVERIFY(!s.type(0, column, s.source.index(0, column).data(Qt::EditRole).toString()));
    QVERIFY(!s.type(0, column, "x"));
    QVERIFY(!s.editor().isEditing());

    // Once the cell is set to NULL the value that could not be typed is out of the way, and the
    // cell becomes editable before the post.
    QVERIFY(s.editor().setNull(0, column));
    QVERIFY(s.source.flags(s.source.index(0, column)).testFlag(Qt::ItemIsEditable));
    s.editor().post();
    const std::string field = column == 1 ? "資料" : "文";
    QCOMPARE(db.scalar("SELECT count(*) FROM 值表 WHERE 編號 = 1 AND " + field + " IS NULL"), QString("1"));
}

// A long text read after the first rows is kept compressed, yet found in the
// database by its exact bytes.
void EditTest::longTextsLocateTheirRow()
{
    TEST_ENGINE();
    QFETCH(bool, remove);
    // SQLite has no repeat(). The hex of 3000 zero bytes is 6000 zeros, and replacing each pair 00
    // by 長文 gives the same 3000 copies.
    const std::string text = engine == Engine::Sqlite ? "replace(hex(zeroblob(3000)), '00', '長文')" : "repeat('長文', 3000)";
    TestDatabase db(engine, "CREATE TABLE 長表 (id INTEGER PRIMARY KEY, t TEXT);"
                            "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 300) "
                            "INSERT INTO 長表 SELECT i, i || ':' || " + text + " FROM s;");
    QuerySession s(db);
    s.run("Select * From 長表 Order By id");
    QVERIFY(s.source.readRest());
    QCOMPARE(s.source.rowCount(), 300);
    // The last of the 300 rows, which readRest() has brought in if the first batch did not reach
    // it.
    const int row = 299;
    const QString stored = "300:" + QString("長文").repeated(3000);
    QCOMPARE(s.cell(row, 1), stored);
    const QString typed = stored + "改";
    if (remove) {
        s.editor().deleteRecord(row);
    } else {
        QVERIFY(s.type(row, 1, typed));
        s.editor().post();
        QCOMPARE(s.cell(row, 1), typed);
    }
    // The neighbouring row has the same long tail and differs only in its number, so it must still
    // be there with its text whole.
    QCOMPARE(db.scalar("SELECT count(*) FROM 長表 WHERE t = '299:' || " + text), QString("1"));
    // The lengths agree because each of these characters is one UTF-16 unit: 4 for "300:", 6000
    // for the copies and 1 typed, so "1/6005". After the delete min() gives NULL, and the coalesce
    // makes it "0/0".
    QCOMPARE(db.scalar("SELECT count(*) || '/' || coalesce(min(length(t)), 0) FROM 長表 WHERE id = 300"),
             remove ? QString("0/0") : QString("1/%1").arg(typed.size()));
}

QTEST_GUILESS_MAIN(EditTest)
#include "EditTest.moc"
