// What a grid cell paints of its text: the first line, cut to what could show.
#include "ui/CellText.h"

#include <QTest>

class CellTextTest : public QObject {
    Q_OBJECT
private slots:
    void shownPart_data();
    void shownPart();
};

void CellTextTest::shownPart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");
    const QString longText = QString(u'急').repeated(5000);
    QTest::newRow("short") << QString("訂單 100001") << 80 << QString("訂單 100001");
    QTest::newRow("empty") << QString() << 80 << QString();
    QTest::newRow("long, cut to the width") << longText << 320 << longText.left(161);
    QTest::newRow("long, a narrow cell keeps a few") << longText << 10 << longText.left(64);
    QTest::newRow("second line") << QString("第一行\r\n第二行") << 320 << QString("第一行…");
    QTest::newRow("line feed") << QString("a\nb") << 320 << QString("a…");
    QTest::newRow("ends in a line break") << QString("a\n") << 320 << QString("a…");
    // 161 characters would end inside the pair.
    const QString pairs = QString("xx") + QString::fromUtf8("😀").repeated(200);
    QTest::newRow("no half surrogate pair") << pairs << 320 << pairs.left(160);
}

void CellTextTest::shownPart()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, shown);
    QCOMPARE(::shownPart(text, width), shown);
}

QTEST_APPLESS_MAIN(CellTextTest)
#include "CellTextTest.moc"
