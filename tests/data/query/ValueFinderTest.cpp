// What find in the result matches in a stored cell: a text anywhere in a
// value or as the whole of it, with or without case, a number as its exact
// text; NULL, blobs and the empty text never.
#include "data/query/ValueFinder.h"
#include "data/store/RowStore.h"
#include "data/store/Value.h"

#include <QTest>

// Checks ValueFinder against single cells built by hand, with no store or database behind them.
// Each row of matches_data gives a search text, the two options, a value and the answer expected;
// matches() builds the finder and a CellView from them and compares. Text values are also put to
// matchesText(), which must give the same answer.
Q_DECLARE_METATYPE(data::Value)

class ValueFinderTest : public QObject {
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
};

void ValueFinderTest::matches_data()
{
    using data::Value;
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeCell");
    QTest::addColumn<Value>("value");
    QTest::addColumn<bool>("match");
    const auto text = [](const char *utf8) { return Value::fromText(utf8); };
    QTest::newRow("ASCII, without case") << "APPLE" << false << false << text("an Apple pie") << true;
    QTest::newRow("ASCII, case") << "APPLE" << true << false << text("an Apple pie") << false;
    QTest::newRow("whole cell, part") << "apple" << false << true << text("Apple pie") << false;
    QTest::newRow("whole cell, whole") << "apple PIE" << false << true << text("Apple pie") << true;
    QTest::newRow("Chinese") << "急件" << false << false << text("訂單急件") << true;
    QTest::newRow("Chinese, whole cell") << "急件" << false << true << text("訂單急件") << false;
    QTest::newRow("beyond ASCII, without case") << "ÄPFEL" << false << false << text("grüne äpfel") << true;
    QTest::newRow("beyond ASCII, case") << "ÄPFEL" << true << false << text("grüne äpfel") << false;
    // A search text of plain ASCII must still be found after a letter that takes more than one
    // byte in UTF-8.
    QTest::newRow("ASCII text in a cell beyond ASCII") << "PFEL" << false << false << text("äpfel") << true;
    // The capital Σ has two small forms, and the cell ends in the final one, ς. Lowering letters
    // one by one would give σ and miss it, so the match needs case folding.
    QTest::newRow("Greek, without case") << "ΟΔΟΣ" << false << true << text("οδος") << true;
    // The byte 0xFF never occurs in UTF-8. The literal is split because "\xffb" would be read as
    // one longer hex escape.
    QTest::newRow("not UTF-8, a byte search") << "b" << true << false << text("a\xff" "b") << true;
    QTest::newRow("not UTF-8, without case") << "B" << false << false << text("a\xff" "b") << true;
    QTest::newRow("integer, part") << "12" << false << false << Value::fromInteger(3120) << true;
    QTest::newRow("integer, whole cell") << "312" << false << true << Value::fromInteger(3120) << false;
    QTest::newRow("negative integer") << "-5" << false << true << Value::fromInteger(-5) << true;
    // A whole real keeps its ".0" in the text searched, so "708" alone would be only a part of
    // this cell.
    QTest::newRow("real as copied") << "708.0" << false << true << Value::fromReal(708.0) << true;
    QTest::newRow("real, part") << "0.2" << false << false << Value::fromReal(10.25) << true;
    QTest::newRow("real, exponent without case") << "E+20" << false << false << Value::fromReal(1e20) << true;
    QTest::newRow("a word in a number") << "abc" << false << false << Value::fromInteger(123) << false;
    QTest::newRow("NULL") << "NULL" << false << false << Value::null() << false;
    // The blob holds the very byte searched for, so it is the type that rules it out, not the
    // content.
    QTest::newRow("blob") << "A" << false << false << Value::fromBlob("A") << false;
    QTest::newRow("empty text") << "" << false << false << text("") << false;
}

void ValueFinderTest::matches()
{
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, wholeCell);
    QFETCH(data::Value, value);
    QFETCH(bool, match);
    const data::ValueFinder finder(text, caseSensitive, wholeCell);
    const data::CellView cell{value.type, value.integer, value.real, value.bytes, {}};
    QCOMPARE(finder.matches(cell), match);
    // matchesText() gets bytes without their type, so it is asked only about text; the blob row's
    // "A" would look like a text there.
    if (value.type == data::ValueType::Text)
        QCOMPARE(finder.matchesText(value.bytes), match);
}

QTEST_GUILESS_MAIN(ValueFinderTest)
#include "ValueFinderTest.moc"
