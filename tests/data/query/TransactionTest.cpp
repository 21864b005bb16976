// The user's own transaction (BEGIN from the editor) through failures and
// 取消 of grid writes and of their statements: it goes on with their earlier
// work, or where the engine itself ends it, that is said; never dropped
// without a word, never left stuck.
#include "data/DatabaseError.h"
#include "data/work/DatabaseWork.h"
#include "tests/support/CancelWhen.h"
#include "tests/support/QuerySession.h"
#include "tests/support/SlowStatements.h"

#include <QTest>

#include <optional>

using namespace data;
using Engine = TestDatabase::Engine;

namespace {

// Opens a transaction, changes one order in it, then makes a grid write or a statement fail or be
// cancelled, and checks what became of the transaction. Each row pairs a Variant, which picks the
// engine and SQLite's journal mode, with an index into kCases, which holds the setup, the failing
// action and the outcome expected. The order of steps matters: the earlier change comes before the
// failure, and the COMMIT after it, so the value read back at the end tells whether that change
// survived.
enum class Variant { SqliteWal, SqliteJournal, Postgres, PgBouncer };

// Both SQLite variants give the same engine; what sets them apart is the WAL flag passed when the
// database is made.
Engine engineOf(Variant v)
{
    switch (v) {
    case Variant::Postgres: return Engine::Postgres;
    case Variant::PgBouncer: return Engine::PgBouncer;
    default: return Engine::Sqlite;
    }
}

enum class Action { GridWrite, Statement };

struct Case {
    const char *name;
    // Does two jobs: it leaves the case out for PostgreSQL and PgBouncer, and it adds ON CONFLICT
    // ROLLBACK to the UNIQUE column of 標記.
    bool sqliteOnly;
    const char *sqliteSetup;
    const char *pgSetup;
    Action action;
    // Null means the engine's slowUpdate() is run instead. Only this field is tested for null, so
    // pgSql must be null along with it.
    const char *sqliteSql; // the statement, or for a grid write the text typed into 名 of 標記's second row
    const char *pgSql;
    bool cancelled;        // 取消 once the engine is at the slow part
    bool endsOnSqlite;     // SQLite itself undoes the whole transaction
};

// A format string for asprintf: the single %s takes the conflict clause or nothing, so any other
// percent sign added here would have to be doubled.
const char *const kMarks = "CREATE TABLE 標記 (編號 INTEGER PRIMARY KEY, 名 TEXT UNIQUE%s);"
                           "INSERT INTO 標記 VALUES (1, 'a'), (2, 'b');";

// Typing "a" into the second row clashes with the first row's "a", while "c" is free, so there
// only the trigger gets in the way. A plain UNIQUE failure in SQLite undoes just the statement; ON
// CONFLICT ROLLBACK, RAISE(ROLLBACK) and an interrupted write undo the whole transaction. The
// run-time errors are an absolute value too large for 64 bits and a division by zero.
const Case kCases[] = {
    {"unique on conflict rollback", true, "", "", Action::GridWrite, "a", "a", false, true},
    {"unique violated", false, "", "", Action::GridWrite, "a", "a", false, false},
    {"trigger rolls back", false,
     "CREATE TRIGGER 否決 BEFORE UPDATE ON 標記 BEGIN SELECT RAISE(ROLLBACK, '不准修改'); END;",
     "CREATE FUNCTION 否決() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION '不准修改'; END$$;"
     "CREATE TRIGGER 否決 BEFORE UPDATE ON 標記 FOR EACH ROW EXECUTE FUNCTION 否決();",
     Action::GridWrite, "c", "c", false, true},
    {"cancelled slow write", false,
     "CREATE TRIGGER 慢 AFTER UPDATE ON 標記 BEGIN UPDATE 標記 SET 名 = 名 WHERE 編號 = (WITH RECURSIVE "
     "c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1000000000) SELECT count(*) FROM c); END;",
     "CREATE FUNCTION 慢() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN PERFORM pg_sleep(60); RETURN NEW; END$$;"
     "CREATE TRIGGER 慢 AFTER UPDATE ON 標記 FOR EACH ROW EXECUTE FUNCTION 慢();",
     Action::GridWrite, "c", "c", true, true},
    {"run-time error", false, "", "", Action::Statement, "Select abs(-9223372036854775807 - 1) From 標記",
     "Select 編號 / (編號 - 編號) From 標記", false, false},
    {"cancelled statement", false, "", "", Action::Statement, nullptr, nullptr, true, true},
};

} // namespace

// Lets Variant be a column of the test table. The macro specialises a Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Variant)

class TransactionTest : public QObject {
    Q_OBJECT
private slots:
    void failureInsideTheUsersTransaction_data();
    void failureInsideTheUsersTransaction();
};

void TransactionTest::failureInsideTheUsersTransaction_data()
{
    QTest::addColumn<Variant>("variant");
    QTest::addColumn<int>("index");
    const std::pair<Variant, const char *> variants[] = {{Variant::SqliteWal, "sqlite wal"},
                                                         {Variant::SqliteJournal, "sqlite journal"},
                                                         {Variant::Postgres, "postgres"},
                                                         {Variant::PgBouncer, "pgbouncer"}};
    // With 6 cases, one of them for SQLite only, this gives 6 rows for each SQLite variant and 5
    // for each of the others, 22 in all.
    for (const auto &[variant, name] : variants)
        for (int i = 0; i < int(std::size(kCases)); ++i)
            if (!kCases[i].sqliteOnly || engineOf(variant) == Engine::Sqlite)
                QTest::addRow("%s/%s", name, kCases[i].name) << variant << i;
}

void TransactionTest::failureInsideTheUsersTransaction()
{
    QFETCH(Variant, variant);
    QFETCH(int, index);
    const Case &c = kCases[index];
    const Engine engine = engineOf(variant);
    REQUIRE_ENGINE(engine);
    const bool sqlite = engine == Engine::Sqlite;
    const std::string marks = QString::asprintf(kMarks, sqlite && c.sqliteOnly ? " ON CONFLICT ROLLBACK" : "").toStdString();
    const std::string script = TestDatabase::orderScript() + marks + (sqlite ? c.sqliteSetup : c.pgSetup);
    const auto db = sqlite ? std::make_unique<TestDatabase>(script, variant == Variant::SqliteWal)
                           : std::make_unique<TestDatabase>(engine, script);
    QuerySession s(*db);
    const auto statement = [&](const QString &sql) {
        try {
            s.run(sql);
        } catch (const NoRowSetError &) {
        }
    };
    statement("BEGIN");
    // The earlier work to watch: 訂單 1003 goes from 3 to 99, and the last checks read it back.
    statement("Update 訂單 Set 數量 = 99 Where 訂單編號 = 1003");

    // 取消 as the wait box gives it, noting whether the box would first ask.
    const SlowPartWatch slow(*db, c.action == Action::GridWrite ? QStringLiteral("-- TRIGGER 慢") : slowUpdate(engine));
    bool wouldAsk = false;
    std::optional<CancelWhen> cancel;
    if (c.cancelled)
        cancel.emplace(
            s.connection, [&](DatabaseWork &) { return slow.reached(); },
            [&](DatabaseWork &work) {
                // Asked before cancel(), while the transaction is still open, so that it is a
                // forecast to hold against what then happens.
                wouldAsk = work.cancelEndsUserTransaction();
                work.cancel();
            });
    bool ended = false;
    QString failure;
    try {
        if (c.action == Action::GridWrite) {
            s.run("Select * From 標記 Order By 編號");
            QVERIFY(s.type(1, 1, QString::fromUtf8(sqlite ? c.sqliteSql : c.pgSql)));
            try {
                // Typing only has to be accepted; the failure is expected here. The edit is given
                // up before the error goes on, and the bare throw keeps its type, so the handlers
                // below can still tell TransactionEndedError from the rest.
                s.editor().post();
            } catch (...) {
                s.editor().cancel();
                throw;
            }
        } else {
            s.run(c.sqliteSql ? QString::fromUtf8(sqlite ? c.sqliteSql : c.pgSql) : slowUpdate(engine));
        }
    } catch (const TransactionEndedError &e) {
        ended = true;
        failure = QString::fromUtf8(e.what());
    } catch (const DatabaseError &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (cancel)
        cancel->watch.stop();
    QVERIFY2(!failure.isEmpty(), "the write or statement failed");
    const bool ends = sqlite && c.endsOnSqlite;
    // Holds both ways: an ending that is not reported fails, and so does one reported where the
    // transaction should go on.
    QVERIFY2(ended == ends, qPrintable(failure));
    if (ends)
        QVERIFY2(failure.contains(QString::fromUtf8(messages::kUserTransactionEnded)), qPrintable(failure));
    if (c.cancelled) {
        // Without this, a write that failed for another reason before its slow part would pass as
        // cancelled.
        QVERIFY(cancel->reached);
        QCOMPARE(wouldAsk, ends);
    }
    QCOMPARE(s.connection.backend().userTransactionOpen(), !ends);

    // The connection goes on: the user's COMMIT keeps their earlier work
    // where the transaction went on.
    s.query.close();
    if (!ends)
        statement("COMMIT");
    QVERIFY(!s.connection.backend().userTransactionOpen());
    // PostgreSQL turns the COMMIT of a failed transaction into a rollback, so 99 shows that the
    // transaction was still usable, not merely open. Where SQLite ended it, the order is back at
    // 3.
    QCOMPARE(db->scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1003"), ends ? QString("3") : QString("99"));
    QCOMPARE(db->scalar("SELECT 名 FROM 標記 WHERE 編號 = 2"), QString("b"));
    s.run("Select * From 訂單");
    QCOMPARE(s.source.rowCount(), 3);
}

QTEST_GUILESS_MAIN(TransactionTest)
#include "TransactionTest.moc"
