// Cells as other programs read them: tab-separated and HTML for the
// clipboard, CSV for a file.
#include "data/store/RowStore.h"
#include "data/export/CsvFile.h"
#include "data/export/TableText.h"
#include "data/export/ValueText.h"
#include "tests/support/CsvReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

using data::tabletext::Rows;
using data::CellView;
using data::ValueType;

namespace {

CellView cellOf(ValueType type, double real, const char *bytes = "", std::size_t size = 0)
{
    CellView cell;
    cell.type = type;
    cell.real = real;
    cell.integer = std::int64_t(real);
    cell.bytes = std::string_view(bytes, size ? size : std::strlen(bytes));
    return cell;
}

} // namespace

class TableTextTest : public QObject {
    Q_OBJECT
private slots:
    void quoting_data();
    void quoting();
    void csvFileStartsWithAByteOrderMark();
    void htmlEscapesAndMarksTitles();
    void valuesReadBackFromTheCsv_data();
    void valuesReadBackFromTheCsv();
    void textHoldsExactlyWhenItComesBackWhole_data();
    void textHoldsExactlyWhenItComesBackWhole();
    void streamedCsvIsTheWholeTextsBytes();
    void streamedClipboardTextIsTheWholeTexts_data() { quoting_data(); }
    void streamedClipboardTextIsTheWholeTexts();
};

void TableTextTest::quoting_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("tsv");
    QTest::addColumn<QString>("csv");
    QTest::newRow("plain cells") << Rows{{"1001", "急件"}, {"1002", ""}} << "1001\t急件\n1002\t"
                                 << "1001,急件\r\n1002,\r\n";
    QTest::newRow("one cell") << Rows{{"5"}} << "5" << "5\r\n";
    QTest::newRow("tab") << Rows{{"a\tb", "c"}} << "\"a\tb\"\tc" << "a\tb,c\r\n";
    QTest::newRow("comma") << Rows{{"a,b"}} << "a,b" << "\"a,b\"\r\n";
    QTest::newRow("quotes doubled") << Rows{{"他說\"好\""}} << "\"他說\"\"好\"\"\"" << "\"他說\"\"好\"\"\"\r\n";
    QTest::newRow("line feed") << Rows{{"上\n下", "x"}} << "\"上\n下\"\tx" << "\"上\n下\",x\r\n";
    QTest::newRow("carriage return") << Rows{{"a\r\nb"}} << "\"a\r\nb\"" << "\"a\r\nb\"\r\n";
    QTest::newRow("empty cells keep their places") << Rows{{"", "", ""}} << "\t\t" << ",,\r\n";
    QTest::newRow("no rows") << Rows{} << "" << "";
    QTest::newRow("spaces stay") << Rows{{" a "}} << " a " << " a \r\n";
}

void TableTextTest::quoting()
{
    QFETCH(Rows, rows);
    QFETCH(QString, tsv);
    QFETCH(QString, csv);
    QCOMPARE(data::tabletext::tabSeparated(rows), tsv);
    QCOMPARE(data::tabletext::commaSeparated(rows), csv);
}

// Built cell by cell, with titles or without, the texts of the whole rows.
void TableTextTest::streamedClipboardTextIsTheWholeTexts()
{
    QFETCH(Rows, rows);
    Rows withRowsOfNoCells = rows;
    withRowsOfNoCells.insert(0, QStringList());
    withRowsOfNoCells << QStringList{"<a>", "b\r\nc"} << QStringList();
    for (const Rows &block : {rows, withRowsOfNoCells}) {
        for (const bool titles : {false, true}) {
            data::tabletext::ClipboardText text(titles);
            for (const QStringList &row : block) {
                for (const QString &cell : row)
                    text.addCell(cell);
                text.endRow();
            }
            QCOMPARE(text.tabSeparated(), data::tabletext::tabSeparated(block));
            QCOMPARE(text.html(), data::tabletext::htmlTable(block, titles));
        }
    }
}

void TableTextTest::csvFileStartsWithAByteOrderMark()
{
    const QByteArray bytes = data::tabletext::csvFileBytes({{"客戶"}, {"王"}});
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF") + QString("客戶\r\n王\r\n").toUtf8());
}

void TableTextTest::htmlEscapesAndMarksTitles()
{
    const QString html = data::tabletext::htmlTable({{"名稱", "a<b"}, {"x & y", "上\n下"}}, true);
    QVERIFY(html.contains("<table><tr><th>名稱</th><th>a&lt;b</th></tr><tr><td>x &amp; y</td><td>上<br>下</td></tr></table>"));
    QVERIFY(html.contains("charset=\"utf-8\""));
    QVERIFY(!data::tabletext::htmlTable({{"a"}}, false).contains("<th>"));
}

void TableTextTest::valuesReadBackFromTheCsv_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("real");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const auto real = [](const char *name, double value, const char *text) {
        QTest::newRow(name) << int(ValueType::Real) << value << QByteArray() << QString(text);
    };
    real("REAL, whole", 708.0, "708.0");
    real("REAL, fraction", 0.1, "0.1");
    real("REAL, shortest of 0.1 + 0.2", 0.1 + 0.2, "0.30000000000000004");
    real("REAL, twelve digits", 123456789012.0, "123456789012.0");
    real("REAL, large", 1e20, "1e+20");
    real("REAL, small", 1e-7, "1e-07");
    real("REAL, negative zero", -0.0, "-0.0");
    QTest::newRow("INTEGER") << int(ValueType::Integer) << 708.0 << QByteArray() << "708";
    QTest::newRow("BLOB") << int(ValueType::Blob) << 0.0 << QByteArray("\x00\xff\x10" "A,", 5) << "\\x00ff10412c";
    QTest::newRow("empty BLOB") << int(ValueType::Blob) << 0.0 << QByteArray("") << "\\x";
    // First in the file, after the file's own byte-order mark.
    QTest::newRow("text with a leading U+FEFF") << int(ValueType::Text) << 0.0 << QByteArray("\xEF\xBB\xBF開頭")
                                                << QString(QChar(0xFEFF)) + "開頭";
}

// A value copied or exported reads back as the same value: a REAL as a REAL,
// bit for bit; a blob's bytes from its hex; a text's bytes.
void TableTextTest::valuesReadBackFromTheCsv()
{
    QFETCH(int, type);
    QFETCH(double, real);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const CellView cell = cellOf(ValueType(type), real, bytes.constData(), std::size_t(bytes.size()));
    const Rows read = readCsv(data::tabletext::csvFileBytes({{data::exactText(cell), "尾"}}));
    QCOMPARE(read, Rows({{text, "尾"}}));
    const QByteArray back = read[0][0].toUtf8();
    switch (ValueType(type)) {
    case ValueType::Real: {
        double parsed = 0;
        const auto [end, ec] = std::from_chars(back.constData(), back.constData() + back.size(), parsed);
        QCOMPARE(ec, std::errc());
        QCOMPARE(end, back.constData() + back.size());
        QCOMPARE(std::bit_cast<std::uint64_t>(parsed), std::bit_cast<std::uint64_t>(real));
        QVERIFY(back.contains('.') || back.contains('e')); // a REAL to SQLite and PostgreSQL
        break;
    }
    case ValueType::Blob:
        QVERIFY(back.startsWith("\\x"));
        QCOMPARE(QByteArray::fromHex(back.mid(2)), bytes);
        break;
    case ValueType::Text: QCOMPARE(back, bytes); break;
    default: break;
    }
}

void TableTextTest::textHoldsExactlyWhenItComesBackWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("holds");
    QTest::newRow("Chinese") << QByteArray("訂單") << true;
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << true;
    QTest::newRow("line breaks") << QByteArray("a\nb\r\nc\rd") << true;
    QTest::newRow("leading U+FEFF") << QByteArray("\xEF\xBB\xBF" "a") << true;
    QTest::newRow("noncharacter U+FFFF") << QByteArray("\xEF\xBF\xBF") << true;
    QTest::newRow("stray byte") << QByteArray("a\xFF" "b") << false;
    QTest::newRow("cut off at the end") << QByteArray("a\xE8\xA8") << false;
    QTest::newRow("overlong NUL") << QByteArray("\xC0\x80") << false;
    QTest::newRow("surrogate half") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
}

// The text the grid shows and edits gives the stored bytes back exactly when
// the cell says it holds them, and only then.
void TableTextTest::textHoldsExactlyWhenItComesBackWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, holds);
    const CellView cell = cellOf(ValueType::Text, 0, bytes.constData(), std::size_t(bytes.size()));
    QCOMPARE(data::textHoldsExactly(cell), holds);
    QCOMPARE(data::textFromUtf8(cell.bytes).toUtf8() == bytes, holds);
    QCOMPARE(data::exactText(cell).toUtf8() == bytes, holds);
}

// The export written row by row from stored cells gives the bytes of the
// whole text made of each cell's exact text, awkward values among them.
void TableTextTest::streamedCsvIsTheWholeTextsBytes()
{
    const auto text = [](const char *bytes, std::size_t size = 0) { return cellOf(ValueType::Text, 0, bytes, size); };
    const CellView cells[] = {
        cellOf(ValueType::Null, 0),
        cellOf(ValueType::Integer, 0),
        cellOf(ValueType::Integer, -9007199254740991.0),
        cellOf(ValueType::Real, 708.0),
        cellOf(ValueType::Real, 0.1 + 0.2),
        cellOf(ValueType::Real, -0.0),
        cellOf(ValueType::Real, 1e21),
        cellOf(ValueType::Real, 5e-324),
        cellOf(ValueType::Real, std::numeric_limits<double>::infinity()),
        cellOf(ValueType::Real, -std::numeric_limits<double>::infinity()),
        cellOf(ValueType::Real, std::nan("")),
        text("", 0),
        text("訂單,急件"),
        text("他說\"好\""),
        text("\""),
        text("上\n下"),
        text("a\r\nb"),
        text("\r"),
        text(" 前後有空白 "),
        text("\xEF\xBB\xBF開頭"),
        text("a\0b", 3),
        text("\xff\xfe不是,UTF-8"),
        text("切斷\xe9\x95"),
        text("\xED\xA0\x80"),
        cellOf(ValueType::Blob, 0, "\0\xff\",\r\n", 6),
        cellOf(ValueType::Blob, 0, "", 0),
    };
    const QStringList typed = {"打的,字", "引號\"", "", "換\n行"};
    Rows rows = {{"欄,一", "欄\"二\""}};
    QTemporaryDir dir;
    const QString path = dir.filePath("串流.csv");
    data::CsvFile csv(path);
    csv.addText(rows[0][0]);
    csv.addText(rows[0][1]);
    csv.endRow();
    for (const CellView &cell : cells) {
        rows.append({data::exactText(cell), typed[rows.size() % typed.size()]});
        csv.addCell(cell);
        csv.addText(rows.back()[1]);
        csv.endRow();
    }
    QCOMPARE(csv.finish(), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), data::tabletext::csvFileBytes(rows));
}

QTEST_APPLESS_MAIN(TableTextTest)

#include "TableTextTest.moc"
