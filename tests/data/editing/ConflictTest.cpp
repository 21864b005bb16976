/*
 * Runs each engine variant against each column kind as one data row, and plays a list of scenarios
 * inside it: refill the table with one row, read it in a session, type or delete, let a second
 * connection interfere, then post. The data row carries only an index, so the test has to pick the
 * same kind table from the variant as the row builder did. Results are judged in the database by
 * exact value, not by what the grid shows. The scenarios of a data row share one database, hence a
 * refill before each and a cancel after it.
 */
#include "data/DatabaseError.h"
#include "tests/support/QuerySession.h"

#include <QTest>

#include <string>
#include <vector>

using namespace data;

// Optimistic writes against another connection's changes, for column kinds
// whose own equality is looser than "the same value": each kind is a table
// t (k key, v value, w text) and each scenario checks what the database holds
// afterwards and whether a conflict was reported.
namespace {

enum class Variant { SqliteWal, SqliteJournal, Postgres, PostgresRoundedFloats, PgBouncer };

// Apart from name and typed, the strings are pasted into SQL as they stand: text brings its own
// quotes, and an expression such as 0.1 + 0.2 is allowed.
struct Kind {
    const char *name;
    const char *keyType;
    const char *valueType;
    const char *k0; // SQL literals
    const char *k1; // "equal" to k0 under the key's own equality, or null
    const char *v0;
    const char *v1; // another writer's value, "equal" to v0 where the kind is about that
    const char *typed; // what the user types into v; null: sets it to NULL, as for a value that takes no typing
    const char *typedStored; // the literal the typed text is stored as
};

// 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992, so a comparison through
// doubles would miss that change. 0.1 + 0.2 is stored as 0.30000000000000004 and merely shows as
// 0.3. An empty type gives a column without affinity, where 1 stays an integer and 1.0 a real.
const Kind kSqliteKinds[] = {
    {"nocase", "INTEGER", "TEXT COLLATE NOCASE", "1", nullptr, "'abc'", "'ABC'", "x", "'x'"},
    {"rtrim", "INTEGER", "TEXT COLLATE RTRIM", "1", nullptr, "'a'", "'a  '", "x", "'x'"},
    {"untyped 1 made 1.0", "INTEGER", "", "1", nullptr, "1", "1.0", "7", "7"},
    {"real shown rounded", "INTEGER", "REAL", "1", nullptr, "0.1 + 0.2", "0.3", "7", "7.0"},
    {"trailing spaces", "INTEGER", "TEXT", "1", nullptr, "'a'", "'a '", "x", "'x'"},
    {"null against empty", "INTEGER", "TEXT", "1", nullptr, "NULL", "''", "x", "'x'"},
    {"empty against null", "INTEGER", "TEXT", "1", nullptr, "''", "NULL", "x", "'x'"},
    {"integer beyond 2^53", "INTEGER", "INTEGER", "1", nullptr, "9007199254740993", "9007199254740992",
     "9007199254740995", "9007199254740995"},
    {"blob", "INTEGER", "BLOB", "1", nullptr, "x'00'", "x'0000'", nullptr, "NULL"},
    {"date as text", "INTEGER", "DATE", "1", nullptr, "'2024-01-02'", "'2024-01-02 00:00'", "2024-02-03",
     "'2024-02-03'"},
    {"nocase key", "TEXT COLLATE NOCASE", "TEXT", "'abc'", "'ABC'", "'p'", "'q'", "x", "'x'"},
    {"real key", "REAL", "TEXT", "0.1 + 0.2", "0.3", "'p'", "'q'", "x", "'x'"},
    {"untyped key", "", "TEXT", "1", "1.0", "'p'", "'q'", "x", "'x'"},
};

// citext, the ci collation, interval and numeric call the two values equal although their text
// differs. json and point have no = operator at all, so a plain comparison in a WHERE clause would
// fail there instead of finding the row.
const Kind kPostgresKinds[] = {
    {"citext", "integer", "citext", "1", nullptr, "'abc'", "'ABC'", "x", "'x'"},
    {"nondeterministic collation", "integer", "text COLLATE ci", "1", nullptr, "'abc'", "'ABC'", "x", "'x'"},
    {"interval", "integer", "interval", "1", nullptr, "'1 day'", "'24 hours'", "2 days", "'2 days'"},
    {"json", "integer", "json", "1", nullptr, "'{\"a\":1}'", "'{\"a\": 1}'", "[2]", "'[2]'"},
    {"point", "integer", "point", "1", nullptr, "'(1,2)'", "'(1,3)'", "(5,5)", "'(5,5)'"},
    {"numeric scale", "integer", "numeric", "1", nullptr, "1.0", "1.00", "7", "7"},
    {"double shown rounded", "integer", "double precision", "1", nullptr, "0.1::float8 + 0.2::float8", "0.3", "7",
     "7"},
    {"real", "integer", "real", "1", nullptr, "0.1", "0.10000001", "7", "7"},
    {"trailing spaces", "integer", "varchar", "1", nullptr, "'a'", "'a '", "x", "'x'"},
    {"null against empty", "integer", "text", "1", nullptr, "NULL", "''", "x", "'x'"},
    {"empty against null", "integer", "text", "1", nullptr, "''", "NULL", "x", "'x'"},
    {"empty bytes against null", "integer", "bytea", "1", nullptr, "''", "NULL", nullptr, "NULL"},
    {"empty json against null", "integer", "jsonb", "1", nullptr, "'\"\"'", "NULL", "[2]", "'[2]'"},
    {"bigint beyond 2^53", "integer", "bigint", "1", nullptr, "9007199254740993", "9007199254740992",
     "9007199254740995", "9007199254740995"},
    {"bytea", "integer", "bytea", "1", nullptr, "'\\x00'", "'\\x0000'", nullptr, "NULL"},
    {"date", "integer", "date", "1", nullptr, "'2024-01-02'", "'2024-01-03'", "2024-02-03", "'2024-02-03'"},
    {"citext key", "citext", "text", "'abc'", "'ABC'", "'p'", "'q'", "x", "'x'"},
    {"interval key", "interval", "text", "'1 day'", "'24 hours'", "'p'", "'q'", "x", "'x'"},
    {"numeric key", "numeric", "text", "1.0", "1.00", "'p'", "'q'", "x", "'x'"},
    {"double key", "double precision", "text", "0.1::float8 + 0.2::float8", "0.3", "'p'", "'q'", "x", "'x'"},
};

// writes() branches on the two deleting values alone; the other scenarios differ through the SQL
// in Case::other.
enum class Scenario { Nobody, SameColumn, OtherColumn, Deleted, KeyChanged, UserDeletes, UserDeletesUnchanged };

// k and v are SQL literals for holds(), while w is bare text that rowIs quotes. With rowGone set,
// the three are not looked at.
struct Expected {
    bool conflict;
    const char *k;
    const char *v;
    const char *w;
    bool rowGone;
};

bool isPostgres(Variant v) { return v != Variant::SqliteWal && v != Variant::SqliteJournal; }

// A condition that the column holds exactly the literal's value.
std::string holds(Variant variant, const std::string &column, const char *literal, const char *type)
{
    // PostgreSQL's format('%s', NULL) gives an empty string, so without this branch NULL and ''
    // would pass for the same value.
    if (std::string(literal) == "NULL")
        return column + " IS NULL";
    const std::string value = std::string("(") + literal + ")";
    // COLLATE BINARY overrides the column's NOCASE or RTRIM, and typeof() separates 1 from 1.0,
    // which IS alone takes as equal. That is why 7 typed into a REAL column is listed as stored
    // 7.0.
    if (!isPostgres(variant))
        return "(" + column + " IS " + value + " COLLATE BINARY AND typeof(" + column + ") = typeof(" + value + "))";
    // CAST takes a bare type name, so "text COLLATE ci" is cut to "text"; a type without a
    // collation passes whole.
    std::string castType = type;
    castType = castType.substr(0, castType.find(" COLLATE"));
    // Comparing the output text under "C" works for types without an = operator and tells '1 day'
    // from '24 hours'.
    return "format('%s', " + column + ") COLLATE \"C\" = format('%s', CAST(" + value + " AS " + castType + "))";
}

} // namespace

Q_DECLARE_METATYPE(Variant)

class ConflictTest : public QObject {
    Q_OBJECT
private slots:
    void writes_data();
    void writes();
};

void ConflictTest::writes_data()
{
    QTest::addColumn<Variant>("variant");
    QTest::addColumn<int>("kind");
    const std::pair<Variant, const char *> variants[] = {{Variant::SqliteWal, "sqlite wal"},
                                                         {Variant::SqliteJournal, "sqlite journal"},
                                                         {Variant::Postgres, "postgres"},
                                                         {Variant::PostgresRoundedFloats, "postgres efd0"},
                                                         {Variant::PgBouncer, "pgbouncer"}};
    for (const auto &[variant, variantName] : variants) {
        const bool pg = isPostgres(variant);
        const int count = pg ? int(std::size(kPostgresKinds)) : int(std::size(kSqliteKinds));
        for (int k = 0; k < count; ++k) {
            const Kind &kind = pg ? kPostgresKinds[k] : kSqliteKinds[k];
            QTest::newRow((std::string(variantName) + "/" + kind.name).c_str()) << variant << k;
        }
    }
}

void ConflictTest::writes()
{
    QFETCH(Variant, variant);
    QFETCH(int, kind);
    const bool pg = isPostgres(variant);
    // The SQLite variants get Postgres here too, but each use of engine below is guarded by pg.
    const auto engine = variant == Variant::PgBouncer ? TestDatabase::Engine::PgBouncer : TestDatabase::Engine::Postgres;
    if (pg)
        REQUIRE_ENGINE(engine);
    const Kind &K = pg ? kPostgresKinds[kind] : kSqliteKinds[kind];

    std::string setup = std::string("CREATE TABLE t (k ") + K.keyType + " PRIMARY KEY, v " + K.valueType + ", w TEXT);";
    // These must exist before the table that uses them. Level 2 strength ignores case, and
    // deterministic = false lets = follow it, so 'abc' = 'ABC' in a ci column.
    if (pg)
        setup = "CREATE EXTENSION IF NOT EXISTS citext;"
                "CREATE COLLATION ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false);" +
                setup;
    std::unique_ptr<TestDatabase> db;
    if (pg)
        db = std::make_unique<TestDatabase>(engine, setup);
    else
        db = std::make_unique<TestDatabase>(setup, variant == Variant::SqliteWal);
    // A database setting reaches only sessions started later, so it comes before the first
    // QuerySession. At 0 a double prints 15 digits, and 0.1 + 0.2 reads back as 0.3.
    if (variant == Variant::PostgresRoundedFloats)
        db->exec("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET extra_float_digits = 0', current_database()); END $$");

    const auto reset = [&] {
        db->exec(std::string("DELETE FROM t; INSERT INTO t VALUES (") + K.k0 + ", " + K.v0 + ", 'w')");
    };
    const auto rowIs = [&](const Expected &e) {
        const std::string all = db->scalar("SELECT count(*) FROM t").toStdString();
        if (e.rowGone)
            return all == "0";
        const std::string match = "SELECT count(*) FROM t WHERE " + holds(variant, "k", e.k, K.keyType) + " AND " +
                                  holds(variant, "v", e.v, K.valueType) + " AND w = '" + e.w + "'";
        // The raised setting prints enough digits to tell neighbouring floats apart; with the
        // rounded variant's 0, holds() would accept 0.3 for 0.1 + 0.2.
        return all == "1" && db->scalar((pg ? "SET extra_float_digits = 3; " : "") + match) == "1";
    };

    struct Case {
        Scenario scenario;
        const char *name;
        std::string other; // what another connection does after the user read the row
        Expected expected;
    };
    // Another writer's v is a conflict even where the type calls it equal: with citext, 'ABC'
    // written over 'abc' must survive the user's 'x'. A change to w does not stop an update of v,
    // and both changes stay.
    std::vector<Case> cases = {
        {Scenario::Nobody, "nobody else", "", {false, K.k0, K.typedStored, "w", false}},
        {Scenario::SameColumn, "other changed v", std::string("UPDATE t SET v = ") + K.v1,
         {true, K.k0, K.v1, "w", false}},
        {Scenario::OtherColumn, "other changed w", "UPDATE t SET w = 'o'", {false, K.k0, K.typedStored, "o", false}},
        {Scenario::Deleted, "other deleted", "DELETE FROM t", {true, K.k0, K.v0, "w", true}},
        {Scenario::UserDeletes, "user deletes, other changed v", std::string("UPDATE t SET v = ") + K.v1,
         {true, K.k0, K.v1, "w", false}},
        {Scenario::UserDeletesUnchanged, "user deletes", "", {false, K.k0, K.v0, "w", true}},
    };
    // With a NOCASE key, k = 'abc' still finds the row after it became 'ABC'. The post has to
    // notice the new spelling and leave the row alone.
    if (K.k1)
        cases.push_back({Scenario::KeyChanged, "other changed the key", std::string("UPDATE t SET k = ") + K.k1,
                         {true, K.k1, K.v0, "w", false}});

    for (const Case &c : cases) {
        reset();
        QuerySession s(*db);
        s.run("Select * From t");
        QCOMPARE(s.source.rowCount(), 1);
        const bool deleting = c.scenario == Scenario::UserDeletes || c.scenario == Scenario::UserDeletesUnchanged;
        if (!deleting && K.typed) {
            QVERIFY2(s.type(0, 1, K.typed), c.name);
        } else if (!deleting) {
            // Such a value refuses text, which leaves setNull() as the way to change it.
            QVERIFY2(!s.type(0, 1, "x"), c.name);
            QVERIFY2(s.editor().setNull(0, 1), c.name);
        }
        // Has to run between the user's read and the post; any earlier and the session would
        // simply read the new value.
        if (!c.other.empty())
            db->exec(c.other);
        bool conflict = false;
        // Errors other than RowChangedError are kept apart and reported with the scenario's name,
        // so that a type or syntax error cannot pass for a conflict.
        QString failure;
        try {
            if (deleting)
                s.editor().deleteRecord(0);
            else
                s.editor().post();
        } catch (const RowChangedError &) {
            conflict = true;
        } catch (const DatabaseError &e) {
            failure = QString::fromUtf8(e.what());
        }
        QVERIFY2(failure.isEmpty(), qPrintable(QString(c.name) + ": " + failure));
        QVERIFY2(conflict == c.expected.conflict, c.name);
        QVERIFY2(rowIs(c.expected), c.name);
        if (conflict && !deleting)
            QVERIFY2(s.editor().isEditing(), c.name); // the typed change is kept for another try
        // After a conflict the row is still being edited, and this drops the change before the
        // session goes away.
        s.editor().cancel();
    }
}

QTEST_GUILESS_MAIN(ConflictTest)
#include "ConflictTest.moc"
