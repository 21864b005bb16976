// A statement that changes data is judged by what it did, in its own
// transaction (or a savepoint in the user's), never by its text: one that
// reached every row of a table, or removed a table or a column that held
// data, is kept only when the user says so, and undone leaves the database
// and the user's transaction as they were.
#include "data/DatabaseError.h"
#include "tests/support/QuerySession.h"

#include <QTest>

#include <optional>

using namespace data;
using Engine = TestDatabase::Engine;

namespace {

const char *const kTables = R"(
CREATE TABLE 單筆 (編號 INTEGER PRIMARY KEY, 值 INTEGER);
INSERT INTO 單筆 VALUES (1, 1);
CREATE TABLE 有資料 (編號 INTEGER PRIMARY KEY, 值 TEXT);
INSERT INTO 有資料 VALUES (1, 'a'), (2, 'b');
CREATE TABLE 空表 (編號 INTEGER PRIMARY KEY);
CREATE TABLE 日誌 (編號 INTEGER PRIMARY KEY, 內容 TEXT);
INSERT INTO 日誌 VALUES (1, '一'), (2, '二'), (3, '三');
CREATE TABLE 觸發 (編號 INTEGER PRIMARY KEY);
INSERT INTO 觸發 VALUES (1), (2), (3);
)";
// A trigger that empties 日誌 when one row of 觸發 goes.
const char *const kSqliteTrigger = "CREATE TRIGGER 清 AFTER DELETE ON 觸發 BEGIN DELETE FROM 日誌; END;";
const char *const kPgTrigger =
    "CREATE FUNCTION 清() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN DELETE FROM 日誌; RETURN OLD; END$$;"
    "CREATE TRIGGER 清 AFTER DELETE ON 觸發 FOR EACH ROW EXECUTE FUNCTION 清();";

struct Case {
    const char *name;
    const char *sql;
    std::optional<Sweep::Kind> sweep; // none: kept without a question
    const char *table;
    std::int64_t rows;
    const char *check;  // a query of what the statement changes
    const char *before; // its answer before the statement (and after 復原)
    const char *kept;   // its answer once kept
    bool inUserTransaction = false;
    bool pgOnly = false;
};

const Case kCases[] = {
    {"delete from", "Delete From 訂單", Sweep::Kind::DeletedEveryRow, "訂單", 3, "SELECT count(*) FROM 訂單", "3", "0"},
    {"where 1 = 1", "Delete From 訂單 Where 1 = 1", Sweep::Kind::DeletedEveryRow, "訂單", 3, "SELECT count(*) FROM 訂單",
     "3", "0"},
    {"where commented out", "Delete From 訂單 -- Where 訂單編號 = 1001", Sweep::Kind::DeletedEveryRow, "訂單", 3,
     "SELECT count(*) FROM 訂單", "3", "0"},
    {"update to itself", "Update 訂單 Set 數量 = 數量", Sweep::Kind::ChangedEveryRow, "訂單", 3,
     "SELECT sum(數量) FROM 訂單", "18", "18"},
    {"where in quotes", "Update 訂單 Set 數量 = 1 Where 'Where' = 'Where'", Sweep::Kind::ChangedEveryRow, "訂單", 3,
     "SELECT sum(數量) FROM 訂單", "18", "3"},
    {"where true for every row", "Delete From 訂單 Where 訂單編號 In (Select 訂單編號 From 訂單)",
     Sweep::Kind::DeletedEveryRow, "訂單", 3, "SELECT count(*) FROM 訂單", "3", "0"},
    {"one row", "Delete From 訂單 Where 訂單編號 = 1001", std::nullopt, "", 0, "SELECT count(*) FROM 訂單", "3", "2"},
    {"inside the user's transaction", "Update 訂單 Set 數量 = 0", Sweep::Kind::ChangedEveryRow, "訂單", 3,
     "SELECT sum(數量) FROM 訂單", "18", "0", true},
    {"one-row table", "Delete From 單筆", std::nullopt, "", 0, "SELECT count(*) FROM 單筆", "1", "0"},
    {"drop a table with rows", "Drop Table 有資料", Sweep::Kind::DroppedTable, "有資料", 2,
     "SELECT count(*) FROM 有資料", "2", ""},
    {"drop an empty table", "Drop Table 空表", std::nullopt, "", 0, "SELECT count(*) FROM 空表", "0", ""},
    {"drop a column that held data", "Alter Table 有資料 Drop Column 值", Sweep::Kind::DroppedColumns, "有資料", 2,
     "SELECT count(*) FROM 有資料 WHERE 值 IS NOT NULL", "2", ""},
    {"a trigger empties another table", "Delete From 觸發 Where 編號 = 1", Sweep::Kind::DeletedEveryRow, "日誌", 3,
     "SELECT (SELECT count(*) FROM 日誌) || '/' || (SELECT count(*) FROM 觸發)", "3/3", "0/2"},
    {"truncate", "Truncate 日誌", Sweep::Kind::EmptiedTable, "日誌", 3, "SELECT count(*) FROM 日誌", "3", "0", false,
     true},
};

} // namespace

class SweepGuardTest : public QObject {
    Q_OBJECT
private slots:
    void judgedByEffect_data();
    void judgedByEffect();
    void statementsOutsideTransactionsRunAsTyped_data() { addEngineRows(); }
    void statementsOutsideTransactionsRunAsTyped();
};

void SweepGuardTest::judgedByEffect_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("keep");
    addRowsForEngines([](Engine engine, const char *engineName) {
        for (int i = 0; i < int(std::size(kCases)); ++i) {
            if (kCases[i].pgOnly && engine == Engine::Sqlite)
                continue;
            QTest::addRow("%s/%s/保留", engineName, kCases[i].name) << engine << i << true;
            if (kCases[i].sweep)
                QTest::addRow("%s/%s/復原", engineName, kCases[i].name) << engine << i << false;
        }
    });
}

void SweepGuardTest::judgedByEffect()
{
    TEST_ENGINE();
    QFETCH(int, index);
    QFETCH(bool, keep);
    const Case &c = kCases[index];
    const bool pg = TestDatabase::isPostgres(engine);
    TestDatabase db(engine, TestDatabase::orderScript() + kTables + (pg ? kPgTrigger : kSqliteTrigger));
    QuerySession s(db);
    std::vector<Sweep> asked;
    s.query.setConfirmSweep([&](const std::vector<Sweep> &sweeps) {
        asked = sweeps;
        return keep;
    });
    const auto statement = [&](const QString &sql) {
        try {
            s.run(sql);
        } catch (const NoRowSetError &) {
        }
    };
    if (c.inUserTransaction) {
        statement("BEGIN");
        statement("Update 客戶 Set 城市 = '高雄市' Where 客戶編號 = 2"); // the user's earlier work
    }
    QCOMPARE(db.scalar(c.check), QString(c.before));

    bool kept = false, undone = false;
    try {
        s.run(c.sql);
    } catch (const NoRowSetError &) {
        kept = true;
    } catch (const StatementUndoneError &) {
        undone = true;
    }
    QCOMPARE(asked.empty(), !c.sweep);
    if (c.sweep) {
        QCOMPARE(asked.size(), std::size_t(1));
        QCOMPARE(int(asked.front().kind), int(*c.sweep));
        QCOMPARE(QString::fromStdString(asked.front().table), QString(c.table));
        QCOMPARE(asked.front().rows, c.rows);
    }
    const bool expectKept = keep || !c.sweep;
    QCOMPARE(kept, expectKept);
    QCOMPARE(undone, !expectKept);

    if (c.inUserTransaction) {
        // The user's transaction goes on with their earlier work, whatever the answer.
        QVERIFY(s.connection.backend().userTransactionOpen());
        QCOMPARE(db.scalar(c.check), QString(c.before)); // nothing committed yet
        statement("COMMIT");
        QCOMPARE(db.scalar("SELECT 城市 FROM 客戶 WHERE 客戶編號 = 2"), QString("高雄市"));
    }
    QVERIFY(!s.connection.backend().userTransactionOpen());
    // What another connection sees: the statement's effect, or none of it.
    QString now;
    try {
        now = db.scalar(c.check);
    } catch (const std::exception &) {
        now = QString(); // the table or column is gone
    }
    QCOMPARE(now, QString(expectKept ? c.kept : c.before));
}

// VACUUM (both engines), PostgreSQL's CREATE INDEX CONCURRENTLY: the engine
// runs them outside any transaction, so the guard does not reach them.
void SweepGuardTest::statementsOutsideTransactionsRunAsTyped()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    QuerySession s(db);
    bool asked = false;
    s.query.setConfirmSweep([&](const std::vector<Sweep> &) { return asked = true; });
    QVERIFY_THROWS_EXCEPTION(NoRowSetError, s.run("Vacuum"));
    if (TestDatabase::isPostgres(engine)) {
        QVERIFY_THROWS_EXCEPTION(NoRowSetError, s.run("Create Index Concurrently 訂單_數量 On 訂單 (數量)"));
        QCOMPARE(db.scalar("SELECT count(*) FROM pg_indexes WHERE indexname = '訂單_數量'"), QString("1"));
    }
    QVERIFY(!asked);
    QVERIFY(!s.connection.backend().userTransactionOpen());
}

QTEST_GUILESS_MAIN(SweepGuardTest)
#include "SweepGuardTest.moc"
