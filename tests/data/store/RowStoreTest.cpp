// The result store on its own: every kind of value comes back exactly as it
// went in, whether its row stays in memory or goes to the spill file, and
// rows keep their places as others change.
#include "data/store/MemoryBudget.h"
#include "data/store/RowStore.h"
#include "data/store/RowAppender.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>

using namespace data;

Q_DECLARE_METATYPE(Value)

namespace {

std::string repeated(std::string_view piece, std::size_t bytes)
{
    std::string s;
    while (s.size() < bytes)
        s += piece;
    s.resize(bytes);
    return s;
}

std::string noise(std::size_t bytes)
{
    std::mt19937 random(7);
    std::string s(bytes, '\0');
    for (char &c : s)
        c = char(random());
    return s;
}

// Into a store, or a RowAppender of one.
template <class Sink> void add(Sink &store, const Value &v)
{
    switch (v.type) {
    case ValueType::Null: store.addNull(); break;
    case ValueType::Integer: store.addInteger(v.integer); break;
    case ValueType::Real: store.addReal(v.real); break;
    case ValueType::Text: store.addText(v.bytes); break;
    case ValueType::Blob: store.addBlob(v.bytes); break;
    }
}

// The same bits for reals: 0.0 and -0.0, and NaN, are told apart.
bool same(const Value &a, const Value &b)
{
    if (a.type != b.type)
        return false;
    if (a.type == ValueType::Real)
        return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
    return a == b;
}

} // namespace

class RowStoreTest : public QObject {
    Q_OBJECT
private slots:
    void valueComesBackExactly_data();
    void valueComesBackExactly();
    void wideRowsReachEveryColumn();
    void rowsKeepTheirPlaces();
    void editsKeepOrderOverSpilledBatches();
    void rowsComeBackInAnyOrderFromTheFile();
    void readiedBlocksCountWholeAgainstTheBudget();
    void appenderWritesWhatTheStoreWrites_data();
    void appenderWritesWhatTheStoreWrites();
};

void RowStoreTest::valueComesBackExactly_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<bool>("spilled"); // added as a cursor adds past the memory budget
    const std::string chinese = "訂單備註";
    const std::pair<const char *, Value> values[] = {
        {"null", Value::null()},
        {"integer", Value::fromInteger(42)},
        {"smallest integer", Value::fromInteger(std::numeric_limits<std::int64_t>::min())},
        {"largest integer", Value::fromInteger(std::numeric_limits<std::int64_t>::max())},
        {"real", Value::fromReal(0.1 + 0.2)},
        {"negative zero", Value::fromReal(-0.0)},
        {"infinity", Value::fromReal(std::numeric_limits<double>::infinity())},
        {"empty text", Value::fromText("")},
        {"empty blob", Value::fromBlob("")},
        {"text with NUL", Value::fromText(std::string("a\0b", 3))},
        {"chinese", Value::fromText(chinese)},
        {"text of a few KB", Value::fromText(repeated(chinese, 4095))},
        {"long chinese text", Value::fromText(repeated(chinese, 10239))},
        {"long ascii text", Value::fromText(repeated("abc ", 100000))},
        {"long incompressible blob", Value::fromBlob(noise(50000))},
        {"text longer than the largest block", Value::fromText(repeated("x", (16 << 20) + 1))},
    };
    for (const auto &[name, value] : values) {
        QTest::addRow("%s", name) << value << false;
        QTest::addRow("%s, spilled", name) << value << true;
    }
}

void RowStoreTest::valueComesBackExactly()
{
    QFETCH(Value, value);
    QFETCH(bool, spilled);
    RowStore batch(2);
    if (spilled)
        batch.spillPast(std::make_shared<MemoryBudget>(0), std::make_shared<SpillFile>());
    add(batch, value);
    batch.addInteger(7); // the cell after it starts where it should
    batch.finishRow();
    batch.seal();
    QCOMPARE(batch.residentBytes() == 0, spilled);
    // As the window's thread takes a batch the worker filled.
    RowStore store(2);
    store.adopt(std::move(batch));
    QCOMPARE(store.rowCount(), std::size_t(1));
    QVERIFY(same(store.cell(0, 0).toValue(), value));
    QCOMPARE(store.cell(0, 1).toValue(), Value::fromInteger(7));
}

void RowStoreTest::wideRowsReachEveryColumn()
{
    const std::size_t columns = 3 * RowStore::kIndexStride + 5;
    RowStore store(columns);
    for (int row = 0; row < 3; ++row) {
        for (std::size_t c = 0; c < columns; ++c) {
            if (c % 3 == 0)
                store.addText(std::to_string(row) + ":" + std::to_string(c));
            else if (c % 3 == 1)
                store.addInteger(std::int64_t(row * 1000 + c));
            else
                store.addNull();
        }
        store.finishRow();
    }
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t c = 0; c < columns; ++c) {
            const Value v = store.cell(row, c).toValue();
            if (c % 3 == 0)
                QCOMPARE(v, Value::fromText(std::to_string(row) + ":" + std::to_string(c)));
            else if (c % 3 == 1)
                QCOMPARE(v, Value::fromInteger(std::int64_t(row * 1000 + c)));
            else
                QVERIFY(v.isNull());
        }
}

void RowStoreTest::rowsKeepTheirPlaces()
{
    RowStore store(2);
    for (int i = 0; i < 5; ++i)
        store.appendRow({Value::fromInteger(i), Value::fromText(repeated("r" + std::to_string(i), 5000))});
    store.insertRow(2, {Value::fromInteger(100), Value::null()});
    store.replaceRow(4, {Value::fromInteger(300), Value::fromBlob("b")});
    store.removeRow(0);
    // 1, 100, 2, 300 (was 3), 4
    const std::int64_t keys[] = {1, 100, 2, 300, 4};
    QCOMPARE(store.rowCount(), std::size_t(5));
    for (std::size_t row = 0; row < 5; ++row)
        QCOMPARE(store.cell(row, 0).toValue(), Value::fromInteger(keys[row]));
    QCOMPARE(store.cell(0, 1).toValue(), Value::fromText(repeated("r1", 5000)));
    QVERIFY(store.cell(1, 1).toValue().isNull());
    QCOMPARE(store.cell(3, 1).toValue(), Value::fromBlob("b"));
    QCOMPARE(store.row(4), (std::vector<Value>{Value::fromInteger(4), Value::fromText(repeated("r4", 5000))}));
}

// Batches as the worker fills them, some blocks within the budget and the
// rest in the file, taken into one store; then inserts, replacements and
// removals anywhere, checked against a plain list of the same rows.
void RowStoreTest::editsKeepOrderOverSpilledBatches()
{
    auto budget = std::make_shared<MemoryBudget>(RowStore::kMemoryBeside + (1 << 20));
    auto file = std::make_shared<SpillFile>();
    RowStore store(3);
    std::vector<std::vector<Value>> model;
    std::mt19937 random(11);
    for (int b = 0, key = 0; b < 5; ++b) {
        RowStore batch(3, 256 << 10);
        batch.spillPast(budget, file);
        const int rows = 3001 + b * 7; // runs that do not end on a group's edge
        for (int r = 0; r < rows; ++r, ++key) {
            const std::string text = repeated("列" + std::to_string(key), std::size_t(random() % 300));
            batch.addInteger(key);
            batch.addText(text);
            key % 5 ? batch.addReal(key / 4.0) : batch.addNull();
            batch.finishRow();
            model.push_back({Value::fromInteger(key), Value::fromText(text),
                             key % 5 ? Value::fromReal(key / 4.0) : Value::null()});
        }
        batch.seal();
        store.adopt(std::move(batch));
    }
    QVERIFY(store.residentBytes() > 0);
    QVERIFY(store.spilledBytes() > store.residentBytes());
    for (int i = 0; i < 300; ++i) {
        const std::size_t at = random() % (model.size() + 1);
        const std::vector<Value> row{Value::fromInteger(-i), Value::fromText("新" + std::to_string(i)), Value::null()};
        switch (random() % 3) {
        case 0:
            store.insertRow(at, row);
            model.insert(model.begin() + std::ptrdiff_t(at), row);
            break;
        case 1:
            if (at < model.size()) {
                store.replaceRow(at, row);
                model[at] = row;
            }
            break;
        default:
            if (at < model.size()) {
                store.removeRow(at);
                model.erase(model.begin() + std::ptrdiff_t(at));
            }
        }
    }
    QCOMPARE(store.rowCount(), model.size());
    for (std::size_t r = 0; r < model.size(); ++r)
        QVERIFY2(store.row(r) == model[r], qPrintable(QString("row %1").arg(r)));
    // Backwards too: each block read back again as it is met.
    for (std::size_t r = model.size(); r-- > 0;)
        QVERIFY2(store.cell(r, 1).toValue() == model[r][1], qPrintable(QString("row %1").arg(r)));
    // All over the place, as a sorted grid reads them, each cell of a row in turn.
    std::vector<std::size_t> order(model.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::shuffle(order.begin(), order.end(), random);
    for (const std::size_t r : order)
        for (std::size_t c = 0; c < 3; ++c)
            QVERIFY2(store.cell(r, c).toValue() == model[r][c], qPrintable(QString("row %1").arg(r)));
}

// A sorted grid reads rows all over the file, far more blocks than are kept
// read back: each row comes back whole, every cell of it in turn, and rows
// in order after the jumps as well.
void RowStoreTest::rowsComeBackInAnyOrderFromTheFile()
{
    const auto textOf = [](std::size_t key) { return repeated("第" + std::to_string(key) + "列", 200 + key % 100); };
    RowStore batch(3);
    batch.spillPast(std::make_shared<MemoryBudget>(0), std::make_shared<SpillFile>());
    constexpr std::size_t kRows = 80000;
    for (std::size_t key = 0; key < kRows; ++key) {
        batch.addInteger(std::int64_t(key));
        batch.addText(textOf(key));
        key % 7 ? batch.addReal(double(key) / 8) : batch.addNull();
        batch.finishRow();
    }
    batch.seal();
    RowStore store(3);
    store.adopt(std::move(batch));
    QVERIFY(store.spilledBytes() > 2 * RowStore::kBlocksReadBack * RowStore::kSpilledBlockSize);
    std::vector<std::size_t> order(kRows);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::mt19937 random(5);
    std::shuffle(order.begin(), order.end(), random);
    order.resize(kRows / 4);
    for (std::size_t r = 0; r < 100; ++r)
        order.push_back(kRows / 2 + r);
    for (const std::size_t key : order) {
        QCOMPARE(store.cell(key, 0).toValue(), Value::fromInteger(std::int64_t(key)));
        QCOMPARE(store.cell(key, 1).toValue(), Value::fromText(textOf(key)));
        QCOMPARE(store.cell(key, 2).toValue(), key % 7 ? Value::fromReal(double(key) / 8) : Value::null());
    }
}

QTEST_APPLESS_MAIN(RowStoreTest)
// A batch that starts smaller than the last may be handed the larger block
// readied for it: the budget counts that block whole.
void RowStoreTest::readiedBlocksCountWholeAgainstTheBudget()
{
    auto budget = std::make_shared<MemoryBudget>(RowStore::kMemoryBeside + (64 << 20));
    auto file = std::make_shared<SpillFile>();
    RowStore store(1);
    const std::string text(1 << 20, 'x');
    constexpr std::size_t kMB = 1 << 20;
    for (const std::size_t first : {8 * kMB, 4 * kMB, 8 * kMB, 2 * kMB}) {
        RowStore batch(1, first);
        batch.spillPast(budget, file);
        for (int r = 0; r < 3; ++r) {
            batch.addText(text);
            batch.finishRow();
        }
        batch.seal();
        store.adopt(std::move(batch));
        QTest::qWait(50); // the next block is readied meanwhile
    }
    QCOMPARE(store.spilledBytes(), std::size_t(0));
    QCOMPARE(store.residentBytes(), budget->used());
}

// Cursors add their rows through a RowAppender: the same bytes as the store's
// own calls, in narrow rows and in rows with an index, in memory and spilled,
// rows moving to new blocks as they fill.
void RowStoreTest::appenderWritesWhatTheStoreWrites_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("spilled");
    for (const int columns : {3, int(3 * RowStore::kIndexStride + 5)})
        for (const bool spilled : {false, true})
            QTest::addRow("%d columns%s", columns, spilled ? ", spilled" : "") << columns << spilled;
}

void RowStoreTest::appenderWritesWhatTheStoreWrites()
{
    QFETCH(int, columns);
    QFETCH(bool, spilled);
    const std::vector<Value> values{Value::null(),
                                    Value::fromInteger(std::numeric_limits<std::int64_t>::min()),
                                    Value::fromInteger(std::numeric_limits<std::int64_t>::max()),
                                    Value::fromInteger(-3),
                                    Value::fromReal(0.1 + 0.2),
                                    Value::fromReal(-0.0),
                                    Value::fromReal(1234.5),
                                    Value::fromReal(std::numeric_limits<double>::quiet_NaN()),
                                    Value::fromText(""),
                                    Value::fromText("訂單備註"),
                                    Value::fromText(repeated("長文", 70000)), // past the first block
                                    Value::fromBlob(noise(3000)),
                                    Value::fromBlob("")};
    const auto columnCount = std::size_t(columns);
    RowStore byCalls(columnCount), byAppender(columnCount);
    if (spilled)
        for (RowStore *store : {&byCalls, &byAppender})
            store->spillPast(std::make_shared<MemoryBudget>(0), std::make_shared<SpillFile>());
    const std::size_t rows = 120;
    {
        RowAppender appender(byAppender);
        for (std::size_t r = 0; r < rows; ++r) {
            for (std::size_t c = 0; c < columnCount; ++c) {
                const Value &v = values[(r * 7 + c) % values.size()];
                add(byCalls, v);
                add(appender, v);
            }
            byCalls.finishRow();
            appender.finishRow();
        }
    }
    byCalls.seal();
    byAppender.seal();
    QCOMPARE(byAppender.rowCount(), rows);
    QCOMPARE(byAppender.byteCount(), byCalls.byteCount());
    QCOMPARE(byAppender.residentBytes() == 0, spilled);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columnCount; ++c)
            QVERIFY2(same(byAppender.cell(r, c).toValue(), byCalls.cell(r, c).toValue()),
                     qPrintable(QString("row %1, column %2").arg(r).arg(c)));
}

#include "RowStoreTest.moc"
