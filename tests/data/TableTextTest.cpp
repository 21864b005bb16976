// Cells as other programs read them: tab-separated and HTML for the
// clipboard, CSV for a file.
#include "data/TableText.h"

#include <QTest>

using data::tabletext::Rows;

class TableTextTest : public QObject {
    Q_OBJECT
private slots:
    void quoting_data();
    void quoting();
    void csvFileStartsWithAByteOrderMark();
    void htmlEscapesAndMarksTitles();
};

// The same cells are expected in both forms. Tab-separated rows have a line feed between them and
// none after the last; CSV rows each end with CR LF, the last included.
void TableTextTest::quoting_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("tsv");
    QTest::addColumn<QString>("csv");
    QTest::newRow("plain cells") << Rows{{"1001", "急件"}, {"1002", ""}} << "1001\t急件\n1002\t"
                                 << "1001,急件\r\n1002,\r\n";
    QTest::newRow("one cell") << Rows{{"5"}} << "5" << "5\r\n";
    // Quotes depend on the separator of the form: a tab needs them in tab-separated text but not
    // in CSV, and the comma below is the reverse.
    QTest::newRow("tab") << Rows{{"a\tb", "c"}} << "\"a\tb\"\tc" << "a\tb,c\r\n";
    QTest::newRow("comma") << Rows{{"a,b"}} << "a,b" << "\"a,b\"\r\n";
    QTest::newRow("quotes doubled") << Rows{{"他說\"好\""}} << "\"他說\"\"好\"\"\"" << "\"他說\"\"好\"\"\"\r\n";
    QTest::newRow("line feed") << Rows{{"上\n下", "x"}} << "\"上\n下\"\tx" << "\"上\n下\",x\r\n";
    QTest::newRow("carriage return") << Rows{{"a\r\nb"}} << "\"a\r\nb\"" << "\"a\r\nb\"\r\n";
    // Three cells give two separators, so a reader still finds three columns.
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

void TableTextTest::csvFileStartsWithAByteOrderMark()
{
    const QByteArray bytes = data::tabletext::csvFileBytes({{"客戶"}, {"王"}});
    // Compared as bytes, because the UTF-8 mark EF BB BF in front is part of what is tested.
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF") + QString("客戶\r\n王\r\n").toUtf8());
}

void TableTextTest::htmlEscapesAndMarksTitles()
{
    const QString html = data::tabletext::htmlTable({{"名稱", "a<b"}, {"x & y", "上\n下"}}, true);
    // The line feed inside a cell becomes a br element; left as it is, HTML would show it as a
    // space.
    QVERIFY(html.contains("<table><tr><th>名稱</th><th>a&lt;b</th></tr><tr><td>x &amp; y</td><td>上<br>下</td></tr></table>"));
    QVERIFY(html.contains("charset=\"utf-8\""));
    QVERIFY(!data::tabletext::htmlTable({{"a"}}, false).contains("<th>"));
}

QTEST_APPLESS_MAIN(TableTextTest)

#include "TableTextTest.moc"
