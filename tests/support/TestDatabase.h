#pragma once
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

// A throwaway database: an SQLite file in its own temporary folder, or a new
// database on the test PostgreSQL server (ORDERQUERY_TEST_PG, which make test
// starts), reached directly or through pgbouncer in transaction pooling
// (ORDERQUERY_TEST_PGBOUNCER). Scripts may write {autokey} for an engine-assigned integer key and
// {real} for a double-precision column; both read the same on either engine.
class TestDatabase {
public:
    enum class Engine { Sqlite, Postgres, PgBouncer };
    static bool isPostgres(Engine engine) { return engine != Engine::Sqlite; }

    // Runs the script on a new database; the default is a small order database.
    explicit TestDatabase(const std::string &script = orderScript(), bool wal = true);
    TestDatabase(Engine engine, const std::string &script = orderScript());
    ~TestDatabase();

    Engine engine() const { return engine_; }
    // What to give the program: a file path or a connection string.
    QString name() const { return name_; }
    // Runs SQL on a connection of its own, as another program would.
    void exec(const std::string &sql) const;
    // The first column of the first row of a query, as text ("NULL" for null).
    QString scalar(const std::string &sql) const;

    static std::string orderScript();
    // 大表: 5,000 rows, 編號 and 值 both 1 to 5,000, more than a first read brings.
    static std::string bigTableScript();
    // False when no test server was started for this run.
    static bool available(Engine engine);
    // Under CI (CI=true), where every engine's server must be there.
    static bool serversRequired();
    static const char *engineName(Engine engine)
    {
        return engine == Engine::Sqlite ? "sqlite" : engine == Engine::Postgres ? "postgres" : "pgbouncer";
    }

private:
    std::string dialect(const std::string &script) const;

    Engine engine_;
    QTemporaryDir dir_;
    QString name_;
    std::string pgDatabase_;
};

// A connection of its own kept open, as another user's: to hold a lock.
class OtherUser {
public:
    explicit OtherUser(const TestDatabase &db);
    ~OtherUser();
    void exec(const std::string &sql);

private:
    struct Session;
    std::unique_ptr<Session> session_;
};

class QTestData;

inline constexpr TestDatabase::Engine kEngines[] = {TestDatabase::Engine::Sqlite, TestDatabase::Engine::Postgres,
                                                   TestDatabase::Engine::PgBouncer};

// Adds the engines as rows of a Qt Test data table: a column "engine".
void addEngineRows();
// Each engine twice, beside a bool column flag: the rows "engine/ifFalse"
// with false and "engine/ifTrue" with true.
void addEngineRows(const char *flag, const char *ifFalse, const char *ifTrue);
// A row of an engine x case table, its name "engine/case", the engine first.
QTestData &engineRow(TestDatabase::Engine engine, const char *name);
// Calls rows for each engine with its name, to add that engine's rows.
void addRowsForEngines(const std::function<void(TestDatabase::Engine, const char *)> &rows);
// Without the engine's test server the row is skipped; under CI it fails,
// so that a run that lost its servers does not pass for one that tested them.
#define REQUIRE_ENGINE(engine)                                                         \
    do {                                                                               \
        if (!TestDatabase::available(engine)) {                                        \
            if (TestDatabase::serversRequired())                                       \
                QFAIL("no PostgreSQL test server or pooler, which CI must start");     \
            QSKIP("no PostgreSQL test server or pooler (make test starts them)");      \
        }                                                                              \
    } while (false)
#define TEST_ENGINE()                                                                  \
    QFETCH(TestDatabase::Engine, engine);                                              \
    REQUIRE_ENGINE(engine)

Q_DECLARE_METATYPE(TestDatabase::Engine)
