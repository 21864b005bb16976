/*
 * Exercises the data layer from the bottom up: unique field names, cells packed into a RowStore,
 * then statements run against real engines and shown through an item model. The store tests append
 * values directly and compare what comes back. The query tests build a TestDatabase, run a
 * statement through a QuerySession, then fetch from its source and check the rows, in several
 * cases listening to the source's signals while the event loop turns. Environment variables, the
 * file size limit and the row at which reads are held belong to the whole process, so a test that
 * changes them has to put them back for the tests after it.
 */
#include "data/work/Connection.h"
#include "data/query/DataSource.h"
#include "data/DatabaseError.h"
#include "data/query/FieldNames.h"
#include "data/store/MemoryBudget.h"
#include "data/query/Query.h"
#include "data/query/Result.h"
#include "data/store/RowStore.h"
#include "tests/support/QuerySession.h"
#include "tests/support/SlowStatements.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <bit>
#include <csignal>
#include <cmath>
#include <limits>
#include <random>

#include <sys/resource.h>

using namespace data;

namespace {

// Characters drawn at random from a set of the given size, from start on.
QByteArray randomText(char32_t start, int setSize, int characters)
{
    // The fixed seed gives the same text on every run, so a failure can be repeated. Two calls
    // with equal arguments also return equal text.
    std::mt19937 random(7);
    std::u32string text;
    for (int i = 0; i < characters; ++i)
        text += char32_t(start + random() % unsigned(setSize));
    return QString::fromUcs4(text.data(), qsizetype(text.size())).toUtf8();
}

// Builds a script that creates the table and fills it with n rows in one statement, written so
// that both SQLite and PostgreSQL accept it. Row i holds i, 2i and a text with i in it: for i = 3
// that is 3, 6, '第3筆'. Tests rely on this to work out the expected cell from a row number alone.
// The table name goes in unquoted.
std::string rows(const std::string &table, int n)
{
    return "CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, v INTEGER, t TEXT);"
           "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " + std::to_string(n) + ") "
           "INSERT INTO " + table + " SELECT i, i * 2, '第' || i || '筆' FROM s;";
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot whose name ends in _data is no test
// itself: it fills the table for the slot of the same name, which then runs once per table row and
// picks up its columns with QFETCH. The slots with addEngineRows() as their body repeat a test per
// engine.
class DataTest : public QObject {
    Q_OBJECT
private slots:
    void uniqueNames_data();
    void uniqueNames();
    void rowStoreKeepsEveryType();
    void rowStoreKeepsRealsBitForBit_data();
    void rowStoreKeepsRealsBitForBit();
    void rowStoreReachesEveryColumn_data();
    void rowStoreReachesEveryColumn();
    void rowStoreKeepsLongValues_data();
    void rowStoreKeepsLongValues();
    void openReadsFieldsAndRows_data() { addEngineRows(); }
    void openReadsFieldsAndRows();
    void rejectedStatements_data();
    void rejectedStatements();
    void statementWithoutRowSetTakesEffect_data();
    void statementWithoutRowSetTakesEffect();
    void missingFileIsNotCreated();
    void columnOrigins_data() { addEngineRows(); }
    void columnOrigins();
    void postgresValuesReadAlikeInBinaryAndText_data();
    void postgresValuesReadAlikeInBinaryAndText();
    void largeResultIsReadAsNeeded_data() { addEngineRows(); }
    void largeResultIsReadAsNeeded();
    void failureMidwayKeepsTheRowsBefore_data() { addEngineRows(); }
    void failureMidwayKeepsTheRowsBefore();
    void fullDiskEndsTheReadWithTheRowsRead();
    void firstReadOfLongRowsIsAScreenful_data() { addEngineRows(); }
    void firstReadOfLongRowsIsAScreenful();
    void walReadDoesNotBlockWritersAndStaysStable();
    void rollbackJournalReadIsFinishedInSlices();
    void readToEndShowsRowsInPieces();
    void noMoreRowsOnlyWithTheLastOfThem();
    void lastRowsComeFirstFromTheSameSnapshot_data();
    void lastRowsComeFirstFromTheSameSnapshot();
    void cancelAfterTheLastRowsKeepsTheRowsInOrder();
};

void DataTest::uniqueNames_data()
{
    // The column types given here must match both the streamed values and the QFETCH in the test
    // exactly, since Qt Test checks them when the test runs.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("unique");
    QTest::newRow("distinct") << QStringList{"a", "b"} << QStringList{"a", "b"};
    QTest::newRow("repeat") << QStringList{"ID", "ID", "ID"} << QStringList{"ID", "ID_1", "ID_2"};
    // Names that differ in case alone count as the same, yet the renamed one keeps its own
    // spelling: "id" after "ID" becomes "id_1", not "ID_1".
    QTest::newRow("case") << QStringList{"ID", "id"} << QStringList{"ID", "id_1"};
    // Nameless columns are numbered among themselves, not by position: the second one stands third
    // in the list and still becomes COLUMN2.
    QTest::newRow("empty") << QStringList{"", "x", ""} << QStringList{"COLUMN1", "x", "COLUMN2"};
    // The second "a" would become "a_1", but that clashes with "A_1" when case is ignored, so the
    // counter moves on to 2.
    QTest::newRow("counter taken") << QStringList{"a", "A_1", "a"} << QStringList{"a", "A_1", "a_2"};
    QTest::newRow("chinese") << QStringList{"數量", "數量"} << QStringList{"數量", "數量_1"};
}

void DataTest::uniqueNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, unique);
    std::vector<std::string> raw;
    for (const QString &n : names)
        raw.push_back(n.toStdString());
    QCOMPARE(uniqueFieldNames(raw), unique);
}

void DataTest::rowStoreKeepsEveryType()
{
    RowStore store(5);
    // The blob's length is passed explicitly because a string literal alone would end at the NUL
    // in its middle. The text holds quote, semicolon and comment marks, which must come back as
    // plain characters.
    const std::vector<Value> a = {Value::fromInteger(std::numeric_limits<std::int64_t>::min()), Value::fromReal(0.1 + 0.2),
                                  Value::fromText("訂單 ' ; --"), Value::fromBlob(std::string("a\0b", 3)), Value::null()};
    // The last column is an integer here and null in the row above, so a type belongs to the cell
    // and not to the column. Empty text and empty blob stand side by side to show that they stay
    // distinct from null.
    const std::vector<Value> b = {Value::fromInteger(-1), Value::fromReal(-0.0), Value::fromText(""),
                                  Value::fromBlob(""), Value::fromInteger(std::numeric_limits<std::int64_t>::max())};
    store.appendRow(a);
    store.appendRow(b);
    QVERIFY(store.row(0) == a);
    QVERIFY(store.row(1) == b);
    QCOMPARE(store.cell(0, 1).real, 0.1 + 0.2);
    // Traces the edits by row: a, b becomes a, b, b after the insert, b, b, b after the replace,
    // and b, b after the removal.
    store.insertRow(1, b);
    store.replaceRow(0, b);
    store.removeRow(2);
    QCOMPARE(store.rowCount(), std::size_t(2));
    QVERIFY(store.row(0) == b && store.row(1) == b);
    QVERIFY(store.cell(5, 0).type == ValueType::Null); // out of range reads as nothing
}

void DataTest::rowStoreKeepsRealsBitForBit_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("compact"); // kept in fewer bytes than a double
    QTest::newRow("price") << 1712.5 << true;
    QTest::newRow("rate") << 0.05 << true;
    QTest::newRow("whole") << 142.0 << true;
    QTest::newRow("negative, two decimals") << -3.14 << true;
    // Two decimals are kept compactly and three are not: 0.125 takes the full width where 0.05
    // does not.
    QTest::newRow("three decimals") << 0.125 << false;
    QTest::newRow("zero") << 0.0 << true;
    // Equal to 0.0 in a comparison but with the sign bit set, so a compact form that dropped the
    // sign would pass an ordinary equality check.
    QTest::newRow("negative zero") << -0.0 << false;
    QTest::newRow("sum that is not 0.3") << 0.1 + 0.2 << false;
    QTest::newRow("past 2^48") << 0x1p50 << false;
    QTest::newRow("largest") << std::numeric_limits<double>::max() << false;
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << false;
    QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << false;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
}

void DataTest::rowStoreKeepsRealsBitForBit()
{
    QFETCH(double, value);
    QFETCH(bool, compact);
    RowStore store(2);
    // The text behind the real proves that the reader steps over the right number of bytes,
    // whichever width the real was stored in.
    store.appendRow({Value::fromReal(value), Value::fromText("after")});
    const CellView cell = store.cell(0, 0);
    QVERIFY(cell.type == ValueType::Real);
    // Compared as bits because == would fail for NaN, which is unequal to itself, and would accept
    // 0.0 in place of -0.0.
    QCOMPARE(std::bit_cast<std::uint64_t>(cell.real), std::bit_cast<std::uint64_t>(value));
    QCOMPARE(store.cell(0, 1).bytes, std::string_view("after"));
    // The bound is 1 + 8 + 7 = 16 bytes for the row. A compact real has to bring the row below
    // that, and any other real must leave it at 16 or more, so the check fails in both directions.
    QCOMPARE(store.byteCount() < 1 + sizeof(double) + 7, compact);
}

void DataTest::rowStoreReachesEveryColumn_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("textBytes");
    QTest::addColumn<int>("firstBlockKb");
    // The last column is in kilobytes and is shifted to bytes in the test: 64 gives 65536, and 8
    // << 10 gives 8 MB.
    QTest::newRow("one column") << 1 << 3 << 64;
    // One column fewer or more than the stride is where an index that marks every so many columns
    // would go wrong, so both the exact count and the one past it are tried.
    QTest::newRow("as many as the index stride") << int(RowStore::kIndexStride) << 3 << 64;
    QTest::newRow("one past the stride") << int(RowStore::kIndexStride) + 1 << 3 << 64;
    QTest::newRow("wide") << 200 << 5 << 64;
    // Rows of long texts cross block boundaries, moving while being built.
    QTest::newRow("wide, long texts") << 41 << 40000 << 64;
    // A long read's batch: the largest blocks from the start, readied ahead.
    QTest::newRow("wide, long texts, largest blocks") << 41 << 40000 << (8 << 10);
    // Asked for less than the block readied for the row before: rows of
    // 2.4 MB in all fill a block larger than asked for, or cross a 2 MB one.
    QTest::newRow("a block larger than asked for") << 41 << 4000 << (2 << 10);
}

// Rows built cell by cell, as a cursor does, and by the editor's whole rows.
void DataTest::rowStoreReachesEveryColumn()
{
    QFETCH(int, columns);
    QFETCH(int, textBytes);
    QFETCH(int, firstBlockKb);
    // The expected content is a pure function of row and column, so nothing has to be remembered
    // while building. The type moves along by one per row: row 0 starts integer, real, text, null,
    // and row 1 starts real, text, null, integer. Row 0, column 4 is the integer -4, and row 0,
    // column 5 is the real 0.625.
    const auto value = [&](int row, int column) {
        switch ((row + column) % 4) {
        case 0: return Value::fromInteger(std::int64_t(row) * 1000003 - column);
        case 1: return Value::fromReal(row + column / 8.0);
        // The filler byte 0xE6 opens a multi-byte UTF-8 sequence that never completes, so the text
        // is invalid UTF-8 and must come back byte for byte all the same.
        case 2: return Value::fromText(std::to_string(row) + ":" + std::to_string(column) + std::string(std::size_t(textBytes), '\xe6'));
        default: return Value::null();
        }
    };
    RowStore store{std::size_t(columns), std::size_t(firstBlockKb) << 10};
    constexpr int kRows = 60;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Cells are added strictly from left to right, one call per column, and finishRow()
            // closes the row. The value function makes no blobs, so the default branch meets nulls
            // alone.
            const Value v = value(r, c);
            switch (v.type) {
            case ValueType::Integer: store.addInteger(v.integer); break;
            case ValueType::Real: store.addReal(v.real); break;
            case ValueType::Text: store.addText(v.bytes); break;
            default: store.addNull(); break;
            }
        }
        store.finishRow();
    }
    std::vector<Value> replaced;
    for (int c = 0; c < columns; ++c)
        replaced.push_back(value(kRows, c));
    // Row 1 gets the values meant for row 60. Since 60 and 1 differ modulo 4, each column changes
    // its type: column 0 goes from the real 1.0 to the integer 60000180. The rows around it must
    // not move or change.
    store.replaceRow(1, replaced);
    for (int r = 0; r < kRows; ++r) {
        std::vector<Value> expected;
        for (int c = 0; c < columns; ++c) {
            // Row 1 is expected to hold what was computed for row kRows. Cells are read singly
            // first and then as a whole row, so both ways of finding a column are covered.
            expected.push_back(value(r == 1 ? kRows : r, c));
            QVERIFY2(store.cell(std::size_t(r), std::size_t(c)).toValue() == expected.back(),
                     qPrintable(QString("row %1, column %2").arg(r).arg(c)));
        }
        QVERIFY(store.row(std::size_t(r)) == expected);
    }
}

void DataTest::rowStoreKeepsLongValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isText");
    // A fixed seed again, so the noise is the same on every run. Random bytes leave a compressor
    // nothing to gain, which covers values that cannot be made smaller.
    std::mt19937 random(3);
    QByteArray noise(20000, '\0');
    for (char &c : noise)
        c = char(random());
    QTest::newRow("short text") << QByteArray("訂單 ' ; --") << true;
    // Each of the 3413 characters takes three bytes in UTF-8, 10239 bytes in all.
    QTest::newRow("Chinese text") << randomText(0x4E00, 3000, 3413) << true;
    QTest::newRow("Latin text") << QByteArray("Select * From 訂單 ").repeated(400) << true;
    // The second part lies above U+FFFF, so its characters take four bytes in UTF-8 and a
    // surrogate pair in UTF-16: 2000 * 3 + 500 * 4 = 8000 bytes.
    QTest::newRow("characters beyond 16 bits") << randomText(0x4E00, 3000, 2000) + randomText(0x1F600, 64, 500) << true;
    // The first four bytes form no valid UTF-8 and the rest does, so the value turns valid only
    // after its start. Converting it to characters and back would lose those bytes.
    QTest::newRow("text that is not UTF-8") << (QByteArray("\xff\xfe\xe9\x95") + randomText(0x4E00, 16, 3000)) << true;
    QTest::newRow("incompressible text") << noise << true;
    QTest::newRow("incompressible blob") << noise << false;
    QTest::newRow("blob of zeros") << QByteArray(10000, '\0') << false;
    // 1048577 repeats of 16 bytes make 16777232, just 16 bytes more than 16 MB.
    QTest::newRow("longer than the largest block") << QByteArray("0123456789abcdef").repeated((16 << 20) / 16 + 1) << false;
}

// As a cursor adds them past the memory budget, handed to the store that
// shows them, read back from the spill file and edited there.
void DataTest::rowStoreKeepsLongValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isText);
    const std::string value = bytes.toStdString();
    const auto valueOf = [&](const std::string &v) { return isText ? Value::fromText(v) : Value::fromBlob(v); };
    std::vector<std::vector<Value>> expected;
    RowStore batch(3);
    // A budget of zero bytes means that any row is already past it, so spilling is exercised
    // without filling memory.
    batch.spillPast(std::make_shared<MemoryBudget>(0), std::make_shared<SpillFile>());
    // Values of several blocks; of the longest only a few.
    const int rowCount = value.size() > (8 << 20) ? 3 : 40;
    for (int r = 0; r < rowCount; ++r) {
        // The row number at the end makes the long values differ, so a read that lands on a
        // neighbouring row's value is noticed.
        const std::string v = value + std::to_string(r);
        expected.push_back({Value::fromInteger(r), valueOf(v), Value::fromText("短")});
        batch.addInteger(r);
        isText ? batch.addText(v) : batch.addBlob(v);
        batch.addText("短");
        batch.finishRow();
    }
    // Closes the batch before it is handed over. After the adopt below, batch has been moved from
    // and is not used again, and no byte of the rows is left in memory.
    batch.seal();
    RowStore shown(3);
    shown.adopt(std::move(batch));
    QCOMPARE(shown.rowCount(), expected.size());
    QCOMPARE(shown.residentBytes(), std::size_t(0));
    // A view keeps its bytes while other cells are read.
    const CellView first = shown.cell(0, 1);
    // Runs from the last row to the first, against the order of writing. The test and the
    // decrement share one expression because r is unsigned: it goes from 1 to 0 for the last pass
    // and the loop then ends.
    for (std::size_t r = expected.size(); r-- > 0;)
        QVERIFY(shown.cell(r, 1).toValue() == expected[r][1]);
    QVERIFY(first.toValue() == expected[0][1]);
    // Changes one value of a row that lives in the spill file. The row must exist, which is why
    // the longest values still get three rows. Afterwards the edited row and the untouched ones
    // are read again.
    expected[2][1] = valueOf(value + "改");
    shown.replaceRow(2, expected[2]);
    for (std::size_t r = 0; r < expected.size(); ++r) {
        QVERIFY2(shown.row(r) == expected[r], qPrintable(QString("row %1").arg(r)));
        QVERIFY(shown.cell(r, 1).type == (isText ? ValueType::Text : ValueType::Blob));
    }
}

void DataTest::openReadsFieldsAndRows()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    QuerySession s(db);
    // The spy has to exist before run(), or a signal raised while opening would go uncounted.
    QSignalSpy opened(&s.query, &Query::afterOpen);
    s.run("Select * From 訂單\r\nWhere 數量 > 1");
    QCOMPARE(opened.count(), 1);
    // The text comes back with its CRLF line break intact and one more at the end, as lines kept
    // in a list and joined would give.
    QCOMPARE(s.query.sqlText(), QString("Select * From 訂單\r\nWhere 數量 > 1\r\n"));
    QCOMPARE(s.query.fieldCount(), 5);
    QCOMPARE(s.query.fieldName(0), QString("訂單編號"));
    QCOMPARE(s.source.rowCount(), 3);
    QCOMPARE(s.source.index(0, 4).data(Qt::EditRole).toString(), QString("急件"));
    // An empty cell may arrive as a null variant or as an empty string, and either is accepted.
    QVERIFY(s.source.index(1, 4).data(Qt::EditRole).isNull() || s.source.index(1, 4).data(Qt::EditRole).toString().isEmpty());
    QSignalSpy closed(&s.query, &Query::afterClose);
    s.query.close();
    s.query.close();
    QCOMPARE(closed.count(), 1); // closing a closed query raises nothing
    QCOMPARE(s.source.rowCount(), 0);
}

void DataTest::postgresValuesReadAlikeInBinaryAndText_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<QString>("value");
    const auto row = [](const char *name, const char *value) {
        engineRow(TestDatabase::Engine::Postgres, name) << QString::fromUtf8(value);
    };
    // The parentheses matter: in PostgreSQL the cast binds tighter than the minus sign, so without
    // them 32768 would be cast first, which is out of range for int2.
    row("smallint", "(-32768)::int2");
    row("integer", "(-2147483648)::int4");
    row("bigint low", "(-9223372036854775808)::int8");
    row("bigint high", "9223372036854775807::int8");
    row("oid", "4294967295::oid");
    row("double", "0.1::float8 + 0.2::float8");
    row("negative zero", "'-0'::float8");
    row("subnormal", "'4.9e-324'::float8");
    row("infinity", "'-Infinity'::float8");
    row("text", "'一二三 abc'::text");
    row("empty text", "''::text");
    row("varchar", "'甲乙'::varchar(10)");
    row("padded char", "'ab'::char(5)");
    row("name", "'名稱'::name");
    // The doubled backslash is for C++. The server sees \x00ff10, its hex notation for three
    // bytes, of which the first is NUL.
    row("bytes", "'\\x00ff10'::bytea");
    row("no bytes", "''::bytea");
    row("null", "NULL::int4");
}

// A result whose columns all have plain types comes in binary; one column of
// another type (numeric here) brings the whole result in text. Both give the
// same value of the same type.
void DataTest::postgresValuesReadAlikeInBinaryAndText()
{
    TEST_ENGINE();
    QFETCH(QString, value);
    TestDatabase db(engine);
    QuerySession s(db);
    // Returns an owned Value and not a view of the cell, because the second statement replaces the
    // result the first value was read from.
    const auto read = [&](const QString &sql) {
        s.run(sql);
        return s.query.result()->rows().cell(0, 0).toValue();
    };
    const Value binary = read("Select " + value);
    // The numeric column is there just to switch the transfer to text. The value under test stays
    // in column 0 both times.
    const Value text = read("Select " + value + ", 0::numeric");
    // All four parts are compared whatever the type is, so parts a type does not use must match as
    // well. The real is compared as bits to tell -0 from 0.
    QCOMPARE(int(binary.type), int(text.type));
    QCOMPARE(binary.integer, text.integer);
    QCOMPARE(std::bit_cast<std::uint64_t>(binary.real), std::bit_cast<std::uint64_t>(text.real));
    QCOMPARE(QByteArray::fromStdString(binary.bytes), QByteArray::fromStdString(text.bytes));
    if (value.contains("char(5)"))
        QCOMPARE(QByteArray::fromStdString(binary.bytes), QByteArray("ab   "));
}

void DataTest::rejectedStatements_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<QString>("text");
    // The engine's name goes in front of the tag, so the same case has a distinct tag for each
    // engine.
    for (auto engine : kEngines) {
        const auto row = [&](const char *name, const char *text) {
            QTest::addRow("%s/%s", TestDatabase::engineName(engine), name) << engine << QString(text);
        };
        row("syntax", "Selec * From 訂單");
        row("no table", "Select * From 沒有");
        row("colon parameter", "Select * From 訂單 Where 數量 = :n");
        row("question mark", "Select * From 訂單 Where 數量 = ?");
        row("numbered parameter", "Select * From 訂單 Where 數量 = $1");
        row("blanks", " \r\n ");
        // If the first half ran before the second was noticed, the sum checked at the end of the
        // test would be 0 instead of 30.
        row("two statements", "Update 計數 Set 數量 = 0; Select 1");
        // Cut at the NUL, the first would update every row.
        QTest::addRow("%s/NUL", TestDatabase::engineName(engine))
            << engine << QStringLiteral("Update 計數 Set 數量 = 0%1 Where 數量 < 0").arg(QChar(0));
        // Here nothing follows the NUL, so a length check against the text cut there is all that
        // could tell the two apart.
        QTest::addRow("%s/NUL at the end", TestDatabase::engineName(engine))
            << engine << QStringLiteral("Update 計數 Set 數量 = 0%1").arg(QChar(0));
    }
}

void DataTest::rejectedStatements()
{
    TEST_ENGINE();
    QFETCH(QString, text);
    TestDatabase db(engine);
    QuerySession s(db);
    // Passes for DatabaseError or a type derived from it. Any other exception, or none, fails the
    // row.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, s.run(text));
    QVERIFY(!s.query.isOpen());
    QCOMPARE(db.scalar("SELECT sum(數量) FROM 計數"), QString("30")); // nothing ran
}

void DataTest::statementWithoutRowSetTakesEffect_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("affected");
    for (auto engine : kEngines) {
        const char *name = TestDatabase::engineName(engine);
        QTest::addRow("%s/update", name) << engine << "Update 計數 Set 數量 = 數量 + 1" << qint64(2);
        QTest::addRow("%s/create", name) << engine << "Create Table 新表 (x INTEGER)" << qint64(0);
    }
}

void DataTest::statementWithoutRowSetTakesEffect()
{
    TEST_ENGINE();
    QFETCH(QString, text);
    QFETCH(qint64, affected);
    TestDatabase db(engine);
    db.exec("CREATE TABLE 舊表 (x INTEGER); INSERT INTO 舊表 VALUES (1), (2), (3);");
    QuerySession s(db);
    // run() reports a statement without rows by throwing NoRowSetError, which carries the count.
    // The -1 stands for no exception and can match no expected count. Other errors are not caught
    // here and fail the test.
    const auto affectedBy = [&](const QString &statement) -> qint64 {
        try {
            s.run(statement);
        } catch (const NoRowSetError &e) {
            return e.rowsAffected();
        }
        return -1;
    };
    // SQLite's change counter keeps its value until the next insert, update or delete, so a CREATE
    // that read it would report 3 here. Three also differs from the 2 and 0 expected next, so a
    // stale count cannot pass unnoticed.
    QCOMPARE(affectedBy("Delete From 舊表"), qint64(3)); // must not leak into a later CREATE
    QCOMPARE(affectedBy(text), affected);
    QVERIFY(!s.query.isOpen());
    // The update adds 1 to two rows, which takes the sum from 30 to 32. For the CREATE, being able
    // to count the new table proves that it exists.
    if (affected)
        QCOMPARE(db.scalar("SELECT sum(數量) FROM 計數"), QString("32"));
    else
        QCOMPARE(db.scalar("SELECT count(*) FROM 新表"), QString("0"));
}

void DataTest::missingFileIsNotCreated()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ORDER.db");
    // SQLite's plain open call creates a missing file, so a mistyped path would look like an empty
    // database. The test demands the error, a connection that stays unconnected, and a folder
    // without the file.
    Connection connection(makeBackend(path.toStdString()));
    try {
        connection.open();
        QFAIL("opened");
    } catch (const DatabaseError &e) {
        QVERIFY2(QString(e.what()).contains("unable to open"), e.what());
    }
    QVERIFY(!connection.connected());
    QVERIFY(!QFile::exists(path));
}

void DataTest::columnOrigins()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    QuerySession s(db);
    // Mixes the cases that matter for editing: a key, a plain column, an expression and a column
    // from a joined table whose key is not selected.
    s.run("Select o.訂單編號, o.數量, o.數量 * 2, c.公司名稱 From 訂單 o Join 客戶 c On c.客戶編號 = o.客戶編號");
    const auto &columns = s.query.result()->columns();
    QCOMPARE(columns.size(), std::size_t(4));
    QVERIFY(columns[0].autoIncrement);
    const auto &keys = s.query.result()->writability().tables();
    QCOMPARE(keys.size(), std::size_t(1)); // 客戶's key is not in the result
    QCOMPARE(keys[0].keyColumns, std::vector<std::string>{"訂單編號"});
    QCOMPARE(QString::fromStdString(columns[1].originTable), QString("訂單"));
    QVERIFY(columns[1].hasOrigin() && !columns[1].autoIncrement);
    // An expression belongs to no table column, even though 數量 is all it is computed from.
    QVERIFY(!columns[2].hasOrigin());
    QCOMPARE(QString::fromStdString(columns[3].originTable), QString("客戶"));
}

void DataTest::largeResultIsReadAsNeeded()
{
    TEST_ENGINE();
    TestDatabase db(engine, rows("大表", 10000));
    QuerySession s(db);
    s.run("Select * From 大表");
    // Fails if the whole table was read on opening, in which case the fetch loop below would have
    // nothing to test.
    QVERIFY(s.source.rowCount() < 10000);
    QVERIFY(s.source.canFetchMore());
    while (s.source.canFetchMore())
        s.source.fetchMore();
    QCOMPARE(s.source.rowCount(), 10000);
    QCOMPARE(s.source.index(9999, 2).data(Qt::EditRole).toString(), QString("第10000筆"));
}

// An error in the middle of the rows: those read before it are all there,
// in order, and no more.
void DataTest::failureMidwayKeepsTheRowsBefore()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    QuerySession s(db);
    const bool pg = TestDatabase::isPostgres(engine);
    // Both statements break at i = 30000. PostgreSQL divides by 30000 - 30000, and SQLite takes
    // abs() of the smallest 64-bit integer, which has no positive counterpart. That number is
    // written as a subtraction because 9223372036854775808 does not fit an integer literal. Rows 1
    // to 29999 come before the error.
    s.run(pg ? "Select i, 1 / (30000 - i) As q From generate_series(1, 50000) As i"
             : "With Recursive c(i) As (Select 1 Union All Select i + 1 From c Where i < 50000) "
               "Select i, Case When i = 30000 Then abs(-9223372036854775807 - 1) Else 0 End As q From c");
    QString failure;
    connect(&s.source, &DataSource::readFailed, this, [&](const QString &message) { failure = message; });
    // The limit of 100 rounds ends the loop if neither an error nor the end of the rows is ever
    // reported, so the test fails instead of hanging.
    for (int i = 0; i < 100 && failure.isEmpty() && s.source.canFetchMore(); ++i)
        s.source.fetchMore();
    QVERIFY2(failure.contains(pg ? "division by zero" : "integer overflow"), qPrintable(failure));
    QCOMPARE(s.source.rowCount(), 29999);
    for (int row = 0; row < 29999; row += 1013)
        QCOMPARE(s.cell(row, 0), QString::number(row + 1));
    // Steps of 1013 end at row 29377, so the last row before the error is checked by itself.
    QCOMPARE(s.cell(29998, 0), QString("29999"));
}

// Past a budget of a megabyte the rows go to the spill file, which has no
// name in its folder; once the file may grow no more (a file size limit,
// as a full disk) the read ends there with our message, the rows read kept.
void DataTest::fullDiskEndsTheReadWithTheRowsRead()
{
    QTemporaryDir cache;
    // Both variables are set before the database and session are made. The budget is cleared once
    // the statement has run, the cache folder after the read has ended.
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    qputenv("ORDERQUERY_MEMORY_MB", "1");
    TestDatabase db;
    QuerySession s(db);
    // Must agree with the 20000 written in the statement below.
    constexpr int kRows = 20000;
    s.run("With Recursive c(i) As (Select 1 Union All Select i + 1 From c Where i < 20000) "
          "Select i, printf('%01000d', i) As t From c");
    qunsetenv("ORDERQUERY_MEMORY_MB");
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // The limit is 3 MB, and with the budget of 1 MB there is room for about 4 MB of the 20 MB
    // that 20000 rows of 1000 characters need. That is why the row count must end up between 2000
    // and 20000.
    small.rlim_cur = 3 << 20;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails, not the program
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString failure;
    connect(&s.source, &DataSource::readFailed, this, [&](const QString &message) { failure = message; });
    const bool whole = s.source.readRest();
    // The limit and the signal handler are restored before the checks, because a failing QVERIFY
    // returns from the function at once and would leave both in force for the later tests.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    qunsetenv("XDG_CACHE_HOME");
    QVERIFY(whole); // as after any failure: nothing more is read
    QVERIFY2(failure.contains(QString::fromUtf8(messages::kDiskFull)), qPrintable(failure));
    QVERIFY(!s.source.canFetchMore());
    const int kept = s.source.rowCount();
    QVERIFY2(kept > 2000 && kept < kRows, qPrintable(QString::number(kept)));
    for (int row : {0, 1, kept / 2, kept - 1}) {
        QCOMPARE(s.cell(row, 0), QString::number(row + 1));
        QCOMPARE(s.source.index(row, 1).data(Qt::EditRole).toString(), QString::number(row + 1).rightJustified(1000, '0'));
    }
    // Hidden entries are listed too, so even a temporary file under a dotted name would show up.
    QCOMPARE(QDir(cache.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
}

void DataTest::firstReadOfLongRowsIsAScreenful()
{
    TEST_ENGINE();
    const std::string text(2000, 'x');
    TestDatabase db(engine, "CREATE TABLE 長表 (id INTEGER PRIMARY KEY, t TEXT);"
                            "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 1000) "
                            "INSERT INTO 長表 SELECT i, '" + text + "' FROM s;");
    QuerySession s(db);
    // Has to be set before run(), which already makes the first read.
    s.query.setFirstScreenRows(40);
    s.run("Select * From 長表");
    QCOMPARE(s.source.rowCount(), 40);
    QCOMPARE(s.cell(39, 1).size(), 2000);
    // Short rows come more than a screenful at once.
    s.run("Select id From 長表");
    QVERIFY2(s.source.rowCount() > 40, qPrintable(QString::number(s.source.rowCount())));
    while (s.source.canFetchMore())
        s.source.fetchMore();
    QCOMPARE(s.source.rowCount(), 1000);
}

void DataTest::walReadDoesNotBlockWritersAndStaysStable()
{
    TestDatabase db(rows("大表", 10000), true);
    QuerySession s(db);
    s.run("Select * From 大表");
    // The read must still be open at this point, or the update below would come after it and the
    // test would prove nothing.
    QVERIFY(s.source.canFetchMore());
    db.exec("UPDATE 大表 SET t = 'changed'"); // another program writes meanwhile
    while (s.source.canFetchMore())
        s.source.fetchMore();
    // The last row is the one to look at: it was still unread when the update was made. With a
    // write-ahead log a reader goes on seeing the state it began with, so the old text is expected
    // and not 'changed'.
    QCOMPARE(s.source.index(9999, 2).data(Qt::EditRole).toString(), QString("第10000筆"));
}

void DataTest::rollbackJournalReadIsFinishedInSlices()
{
    TestDatabase db(rows("大表", 50000), false);
    QuerySession s(db);
    // Watches from before the statement runs. Nothing below calls fetchMore(), so the rest of the
    // rows must arrive on their own while wait() turns the event loop, within ten seconds.
    QSignalSpy done(&s.source, &DataSource::fullyRead);
    s.run("Select * From 大表");
    QVERIFY(s.source.rowCount() < 50000);
    QVERIFY(done.wait(10000));
    QCOMPARE(s.source.rowCount(), 50000);
    // With a rollback journal a writer cannot commit while a reader holds its shared lock, so this
    // update goes through only if finishing the read released it.
    db.exec("UPDATE 大表 SET v = 0 WHERE id = 1"); // the read lock is gone
}

// A view takes new rows one by one: however fast they come, they reach it a
// bounded number at a time, in order, every one before the read is done; a
// view asking for more meanwhile is told there is nothing to fetch. Tens of
// megabytes: the batches go on in the largest blocks, rows cut at none.
void DataTest::readToEndShowsRowsInPieces()
{
    TestDatabase db;
    QuerySession s(db);
    s.run("With Recursive c(i) As (Select 1 Union All Select i + 1 From c Where i < 400000) "
          "Select i, printf('%060d', i) As t From c");
    // Starts from the rows the first read brought, as the connections are made after run(). From
    // here each insertion has to begin exactly where the one before ended.
    int shown = s.source.rowCount(), largest = 0;
    bool inOrder = true, fetchable = false;
    connect(&s.source, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int first, int last) {
        inOrder = inOrder && first == shown;
        shown = last + 1;
        largest = std::max(largest, last - first + 1);
        // Asked from inside the insertion, the moment a view would ask. One positive answer is
        // enough to fail the test.
        fetchable = fetchable || s.source.canFetchMore();
    });
    int rowsWhenDone = -1;
    // Records the count at the moment of the signal. Reading it after the wait would also accept
    // rows that came in late.
    connect(&s.source, &DataSource::fullyRead, this, [&] { rowsWhenDone = s.source.rowCount(); });
    s.source.readRestSoon();
    QTRY_COMPARE(rowsWhenDone, 400000);
    QVERIFY(inOrder);
    QCOMPARE(shown, 400000);
    // At most 65536 rows may be inserted at one time.
    QVERIFY2(largest <= 1 << 16, qPrintable(QString::number(largest)));
    QVERIFY(!fetchable);
    for (int row = 0; row < 400000; row += 997)
        QCOMPARE(s.cell(row, 1), QString::number(row + 1).rightJustified(60, '0'));
    QCOMPARE(s.cell(399999, 0), QString("400000"));
    QCOMPARE(s.cell(399999, 1), QString("400000").rightJustified(60, '0'));
}

// A result says that nothing is left to read only once the window's thread
// holds every row: said while the last rows were still on their way, a find
// searched the rows there were, and found nothing beyond them.
void DataTest::noMoreRowsOnlyWithTheLastOfThem()
{
    TestDatabase db;
    QuerySession s(db);
    // Must agree with the 300000 in the statement.
    constexpr std::size_t kRows = 300000;
    s.run("With Recursive c(i) As (Select 1 Union All Select i + 1 From c Where i < 300000) Select i From c");
    Result *result = s.query.result();
    QVERIFY(result && result->canFetchMore());
    bool early = false, first = true;
    // The callback runs as rows arrive. Its first call holds up this thread for as much as a
    // second, giving the worker time to reach the end with rows still undelivered. If
    // canFetchMore() turns false then while fewer than 300000 rows are here, early is set and
    // stays set.
    result->read(Result::kAllRows, [&] {
        // The first rows here, the worker reads on to the end meanwhile.
        const bool wait = std::exchange(first, false);
        QElapsedTimer waited;
        waited.start();
        while (wait && result->canFetchMore() && !waited.hasExpired(1000))
            QThread::msleep(5);
        early = early || (!result->canFetchMore() && result->rows().rowCount() < kRows);
    });
    QVERIFY(!early);
    QVERIFY(!result->canFetchMore());
    QCOMPARE(result->rows().rowCount(), kRows);
}

void DataTest::lastRowsComeFirstFromTheSameSnapshot_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("lastFirst");
    QTest::addColumn<QByteArray>("budgetMb"); // empty: the default
    // The queries of all cases yield the same 150000 rows in order of id, so one set of checks
    // serves them all. The placeholder comes last, which keeps id, v and t in columns 0 to 2.
    const auto row = [](TestDatabase::Engine engine, const char *name, const char *query, bool lastFirst,
                        const char *budgetMb = "") {
        engineRow(engine, name) << QString::fromUtf8(query) << lastFirst << QByteArray(budgetMb);
    };
    using E = TestDatabase::Engine;
    row(E::Sqlite, "whole table", "Select *, %1 From 大表", true);
    row(E::Sqlite, "past a budget of a megabyte", "Select *, %1 From 大表", true, "1");
    // Anything put behind this text on the same line would become part of the comment, and the
    // semicolon in it ends no statement.
    row(E::Sqlite, "ending in a comment", "Select *, %1 From 大表 -- 全部;", true);
    // The condition holds for every row, since v is twice the id, and the limit in the next case
    // equals the row count. Neither changes the rows, yet both expect the plain order: the form of
    // the statement decides.
    row(E::Sqlite, "filtered", "Select *, %1 From 大表 Where v > 0", false);
    row(E::Sqlite, "limited", "Select *, %1 From 大表 Limit 150000", false);
    row(E::Sqlite, "ordered", "Select *, %1 From 大表 Order By id", false);
    row(E::Sqlite, "ordered otherwise", "Select *, %1 From 大表 Order By v Limit -1 Offset 0", false);
    row(E::Sqlite, "a view", "Select *, %1 From 檢視", false);
    row(E::Sqlite, "no rowid", "Select *, %1 From 無列號", false);
    row(E::Postgres, "whole table", "Select *, %1 From 大表", false);
}

// Where the engine tells the last rows at once they come first, from the
// snapshot the rest is read in: another program's writes meanwhile reach
// none of the rows. Every row ends up there, in order, wherever they came from.
void DataTest::lastRowsComeFirstFromTheSameSnapshot()
{
    TEST_ENGINE();
    QFETCH(QString, query);
    QFETCH(bool, lastFirst);
    QFETCH(QByteArray, budgetMb);
    const bool pg = TestDatabase::isPostgres(engine);
    constexpr int kRows = 150000;
    TestDatabase db(engine, rows("大表", kRows) + "CREATE VIEW 檢視 AS SELECT * FROM 大表;" +
                                (pg ? "" : "CREATE TABLE 無列號 (id INTEGER PRIMARY KEY, v, t) WITHOUT ROWID;"
                                           "INSERT INTO 無列號 SELECT * FROM 大表;"));
    // Holds the reading in the middle of the table until the last rows have been seen, so their
    // early arrival does not depend on timing. Where they are not expected first, nothing would
    // release the hold, hence the 0.
    holdReadsAtRow(lastFirst ? kRows / 2 : 0);
    QuerySession s(db);
    if (!budgetMb.isEmpty())
        qputenv("ORDERQUERY_MEMORY_MB", budgetMb);
    s.run(query.arg(pg ? "id + 0" : "等候(id)"));
    qunsetenv("ORDERQUERY_MEMORY_MB");
    // Stays -1 if the signal never comes, which is the expected outcome when lastFirst is false.
    int rowsAtLast = -1;
    QVariant lastAtLast, middleAtLast;
    // Starts as true so that the handler has to find the middle row locked for the check to pass.
    bool middleEditable = true;
    connect(&s.source, &DataSource::lastRowsRead, this, [&] {
        // The model already counts all 150000 rows here, though those in the middle have not been
        // read: they give an invalid value and cannot be edited.
        rowsAtLast = s.source.rowCount();
        lastAtLast = s.source.index(kRows - 1, 2).data(Qt::EditRole);
        middleAtLast = s.source.index(kRows / 2, 2).data(Qt::EditRole);
        middleEditable = s.source.flags(s.source.index(kRows / 2, 2)) & Qt::ItemIsEditable;
        if (!pg)
            db.exec("DELETE FROM 大表 WHERE id > 100; UPDATE 大表 SET t = '改過'");
        // Lets the held read go on, after the other program's writes are in place. Released
        // earlier, the middle might be read before there was any change to be kept out.
        holdReadsAtRow(0);
    });
    bool done = false;
    connect(&s.source, &DataSource::fullyRead, this, [&] { done = true; });
    s.source.readRestSoon(true);
    QTRY_VERIFY(done);
    QCOMPARE(rowsAtLast >= 0, lastFirst);
    if (lastFirst) {
        QCOMPARE(rowsAtLast, kRows);
        QCOMPARE(lastAtLast.toString(), QString("第%1筆").arg(kRows));
        QVERIFY(!middleAtLast.isValid());
        QVERIFY(!middleEditable);
    }
    QCOMPARE(s.source.rowCount(), kRows);
    // The rows with an id above 100 were deleted and the others rewritten during the read, so the
    // original text in all the sampled rows shows that one snapshot served both ends.
    for (int row = 0; row < kRows; row += 997)
        QCOMPARE(s.source.index(row, 2).data(Qt::EditRole).toString(), QString("第%1筆").arg(row + 1));
    QCOMPARE(s.cell(kRows - 1, 0), QString::number(kRows));
    // The same cell that was locked while its row was missing must be editable now.
    QVERIFY(s.source.flags(s.source.index(kRows / 2, 2)) & Qt::ItemIsEditable);
    if (!budgetMb.isEmpty())
        QVERIFY(s.query.result()->rows().spilledBytes() > 0);
}

// 取消 while the middle is read: the rows read in order stay, those read
// ahead go, and the next read to the end brings every row.
void DataTest::cancelAfterTheLastRowsKeepsTheRowsInOrder()
{
    constexpr int kRows = 150000;
    TestDatabase db(rows("大表", kRows));
    // Half way is row 75000. The hold makes sure the cancel meets a read that has its last rows
    // but not its middle.
    holdReadsAtRow(kRows / 2);
    QuerySession s(db);
    s.run("Select *, 等候(id) From 大表");
    bool lastRead = false;
    connect(&s.source, &DataSource::lastRowsRead, this, [&] {
        lastRead = true;
        // Cancels before the hold is lifted. In the other order the read could run on to the end
        // first, leaving nothing to cancel.
        s.connection.currentWork()->cancel();
        holdReadsAtRow(0);
    });
    QSignalSpy removed(&s.source, &QAbstractItemModel::rowsRemoved);
    s.source.readRestSoon(true);
    QTRY_VERIFY(!s.connection.busy());
    QVERIFY(lastRead);
    QVERIFY(s.source.canFetchMore());
    const int kept = s.source.rowCount();
    QVERIFY2(kept < kRows, qPrintable(QString::number(kept)));
    // The rows read ahead sit together at the end, so they go in a single removal and the rows
    // before them keep their numbers.
    QCOMPARE(removed.size(), 1);
    for (int row = 0; row < kept; row += 997)
        QCOMPARE(s.cell(row, 0), QString::number(row + 1));
    // Reads on from the rows kept. The count and the samples below would show a row that was
    // skipped or read twice at the seam.
    QVERIFY(s.source.readRest());
    QCOMPARE(s.source.rowCount(), kRows);
    for (int row = 0; row < kRows; row += 997)
        QCOMPARE(s.cell(row, 0), QString::number(row + 1));
}

// Starts a QCoreApplication without a GUI, which is enough for the event loop that the waits and
// queued signals need. The moc file is included because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(DataTest)
#include "DataTest.moc"
