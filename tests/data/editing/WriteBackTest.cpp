// What a grid write leaves in the grid: the row as the database stored it,
// read again by its key in the write's own transaction, so that the next
// write of the row is judged against what is really there; a write the
// database refused said to be refused, not overtaken by another user.
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "tests/support/QuerySession.h"

#include <QTest>

using namespace data;
using Engine = TestDatabase::Engine;

namespace {

enum class Outcome { Written, Refused, NotFoundAgain };
enum class Action { Update, Insert, Delete };

struct Case {
    const char *name;
    const char *sqliteSetup; // null: the case is PostgreSQL's alone
    const char *pgSetup;
    Action action;
    int column;        // 1 實 (a float column), 2 文 (text)
    const char *typed;
    Outcome outcome;
    const char *shown; // the typed cell afterwards
    const char *text;  // 文 afterwards, in the grid and in the database
};

const char *const kUpper =
    "CREATE FUNCTION 大寫() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN UPDATE 值表 SET 文 = upper(文) "
    "WHERE 編號 = NEW.編號; RETURN NULL; END$$;";

const Case kCases[] = {
    {"integer typed into a float column", "", "", Action::Update, 1, "200", Outcome::Written, "200", "a"},
    {"integer typed into a new row's float column", "", "", Action::Insert, 1, "200", Outcome::Written, "200", "a"},
    {"trigger changes the text after the update",
     "CREATE TRIGGER 大寫 AFTER UPDATE OF 實 ON 值表 BEGIN UPDATE 值表 SET 文 = upper(文) WHERE 編號 = NEW.編號; END;",
     "CREATE TRIGGER 大寫 AFTER UPDATE OF 實 ON 值表 FOR EACH ROW WHEN (pg_trigger_depth() = 0) EXECUTE FUNCTION 大寫();",
     Action::Update, 1, "7", Outcome::Written, "7", "A"},
    {"trigger changes the text after the insert",
     "CREATE TRIGGER 大寫 AFTER INSERT ON 值表 BEGIN UPDATE 值表 SET 文 = upper(文) WHERE 編號 = NEW.編號; END;",
     "CREATE TRIGGER 大寫 AFTER INSERT ON 值表 FOR EACH ROW EXECUTE FUNCTION 大寫();", Action::Insert, 2, "abc",
     Outcome::Written, "ABC", "ABC"},
    {"trigger moves the key",
     "CREATE TRIGGER 搬 AFTER UPDATE OF 文 ON 值表 BEGIN UPDATE 值表 SET 編號 = 編號 + 100 WHERE 編號 = NEW.編號; END;",
     "CREATE FUNCTION 搬() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN UPDATE 值表 SET 編號 = 編號 + 100 "
     "WHERE 編號 = NEW.編號; RETURN NULL; END$$;"
     "CREATE TRIGGER 搬 AFTER UPDATE OF 文 ON 值表 FOR EACH ROW WHEN (pg_trigger_depth() = 0) EXECUTE FUNCTION 搬();",
     Action::Update, 2, "b", Outcome::NotFoundAgain, "b", "b"},
    {"trigger skips the update", "CREATE TRIGGER 略 BEFORE UPDATE ON 值表 BEGIN SELECT RAISE(IGNORE); END;",
     "CREATE FUNCTION 略() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$;"
     "CREATE TRIGGER 略 BEFORE UPDATE ON 值表 FOR EACH ROW EXECUTE FUNCTION 略();",
     Action::Update, 2, "b", Outcome::Refused, "b", "a"},
    {"rule does nothing instead of the update", nullptr, "CREATE RULE 不更新 AS ON UPDATE TO 值表 DO INSTEAD NOTHING;",
     Action::Update, 2, "b", Outcome::Refused, "b", "a"},
    {"trigger skips the delete", "CREATE TRIGGER 略 BEFORE DELETE ON 值表 BEGIN SELECT RAISE(IGNORE); END;",
     "CREATE FUNCTION 略() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$;"
     "CREATE TRIGGER 略 BEFORE DELETE ON 值表 FOR EACH ROW EXECUTE FUNCTION 略();",
     Action::Delete, 0, nullptr, Outcome::Refused, nullptr, "a"},
};

} // namespace

class WriteBackTest : public QObject {
    Q_OBJECT
private slots:
    void rowHoldsWhatTheDatabaseStored_data();
    void rowHoldsWhatTheDatabaseStored();
};

void WriteBackTest::rowHoldsWhatTheDatabaseStored_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("index");
    addRowsForEngines([](Engine engine, const char *) {
        for (int i = 0; i < int(std::size(kCases)); ++i)
            if (engine != Engine::Sqlite || kCases[i].sqliteSetup)
                engineRow(engine, kCases[i].name) << i;
    });
}

void WriteBackTest::rowHoldsWhatTheDatabaseStored()
{
    TEST_ENGINE();
    QFETCH(int, index);
    const Case &c = kCases[index];
    const bool pg = TestDatabase::isPostgres(engine);
    TestDatabase db(engine, std::string("CREATE TABLE 值表 (編號 {autokey}, 實 {real}, 文 TEXT);"
                                        "INSERT INTO 值表 (編號, 實, 文) VALUES (1, 1.5, 'a');") +
                                (pg ? kUpper : "") + (pg ? c.pgSetup : c.sqliteSetup));
    QuerySession s(db);
    s.run("Select 編號, 實, 文 From 值表");
    int row = 0;
    if (c.action == Action::Insert) {
        s.editor().appendRecord();
        row = 1;
        if (c.column != 2)
            QVERIFY(s.type(row, 2, "a"));
    }
    QString failure;
    bool conflict = false;
    try {
        if (c.action == Action::Delete) {
            s.editor().deleteRecord(row);
        } else {
            QVERIFY(s.type(row, c.column, c.typed));
            s.editor().post();
        }
    } catch (const RowChangedError &e) {
        conflict = true;
        failure = QString::fromUtf8(e.what());
    } catch (const DatabaseError &e) {
        failure = QString::fromUtf8(e.what());
    }
    QVERIFY2(!conflict, qPrintable(failure));
    const std::string key = s.cell(row, 0).toStdString();
    const auto stored = [&](const char *column, const std::string &at) {
        return db.scalar(std::string("SELECT ") + column + " FROM 值表 WHERE 編號 = " + at);
    };
    if (c.outcome == Outcome::Refused) {
        QCOMPARE(failure, QString::fromUtf8(c.action == Action::Delete ? messages::kDeleteRefused
                                                                       : messages::kUpdateRefused));
        QCOMPARE(stored("文", key), QString(c.text));
        return;
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(s.cell(row, c.column), QString(c.shown));
    if (c.outcome == Outcome::NotFoundAgain) {
        QVERIFY(s.editor().isGone(row));
        QCOMPARE(s.editor().readOnlyReason(row, 2), QString::fromUtf8(messages::kRowNotFoundAfterWrite));
        QCOMPARE(stored("文", key + " + 100"), QString(c.text));
        return;
    }
    QCOMPARE(s.cell(row, 2), QString(c.text));
    QCOMPARE(stored("文", key), QString(c.text));
    if (c.column == 1)
        QCOMPARE(int(s.query.result()->rows().cell(std::size_t(row), 1).type), int(ValueType::Real));
    // What the grid holds is what the database holds: writing the row again
    // meets no conflict, and neither does deleting it.
    QVERIFY(s.type(row, 1, "8"));
    s.editor().post();
    s.editor().deleteRecord(row);
    QCOMPARE(db.scalar("SELECT count(*) FROM 值表 WHERE 編號 = " + key), QString("0"));
}

QTEST_GUILESS_MAIN(WriteBackTest)
#include "WriteBackTest.moc"
