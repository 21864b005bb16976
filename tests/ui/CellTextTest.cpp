// What a grid cell paints of its text: the first line, cut to what could show.
#include "ui/grid/CellText.h"

#include <QFontMetrics>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

// Holds three table-driven tests. Qt Test runs each _data slot first and then calls its partner
// once per row, so the columns fetched in a test must match the names and types added in its _data
// slot.
class CellTextTest : public QObject {
    Q_OBJECT
private slots:
    void shownPart_data();
    void shownPart();
    void elidedLine_data();
    void elidedLine();
    void drawPlainLine_data();
    void drawPlainLine();
};

namespace {

// The fonts a grid cell is painted in: the window's, where it is installed,
// and the platform's.
QList<QFont> cellFonts()
{
    QList<QFont> fonts{QGuiApplication::font()};
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK TC"))) {
        QFont font(QStringLiteral("Noto Sans CJK TC"));
        font.setPointSize(8);
        font.setHintingPreference(QFont::PreferFullHinting);
        fonts << font;
    }
    return fonts;
}

} // namespace

void CellTextTest::shownPart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    const QString longText = QString(u'急').repeated(5000);
    QTest::newRow("short") << QString("訂單 100001") << 80;
    QTest::newRow("empty") << QString() << 80;
    QTest::newRow("long, cut to the width") << longText << 320;
    QTest::newRow("long, a narrow cell") << longText << 10;
    QTest::newRow("long, the narrowest characters") << QString(5000, u' ') + "x" << 320;
    QTest::newRow("second line") << QString("第一行\r\n第二行") << 320;
    QTest::newRow("line feed") << QString("a\nb") << 320;
    QTest::newRow("ends in a line break") << QString("a\n") << 320;
    QTest::newRow("line separator") << QString("a") + QChar(QChar::LineSeparator) + "b" << 320;
    QTest::newRow("long first line, then more") << longText + "\n第二行" << 320;
    QTest::newRow("surrogate pairs") << QString("xx") + QString::fromUtf8("😀").repeated(200) << 320;
    QTest::newRow("surrogate pairs, the other side") << QString("x") + QString::fromUtf8("😀").repeated(200) << 320;
}

// A prefix of the first line, marked where more lines follow it whole; cut
// only where the line does not fit, and then no shorter than what a cell of
// that width shows of the line in a grid font, with no half of a surrogate
// pair at the end, and bounded by the width, not by the text.
void CellTextTest::shownPart()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    const QString shown = ::shownPart(text, width);
    qsizetype lineEnd = 0;
    while (lineEnd < text.size() && !QStringLiteral("\n\r\u2028\u2029").contains(text.at(lineEnd)))
        ++lineEnd;
    const QString firstLine = text.left(lineEnd);
    const bool moreLines = lineEnd < text.size();
    const bool marked = moreLines && shown == firstLine + QChar(0x2026);
    const QString part = marked ? firstLine : shown;
    QVERIFY2(firstLine.startsWith(part), qPrintable(shown));
    QCOMPARE(marked, moreLines && part == firstLine);
    // No character is narrower than a pixel.
    if (firstLine.size() > width)
        QVERIFY(part.size() < firstLine.size());
    if (part == firstLine)
        return;
    QVERIFY(!part.back().isHighSurrogate());
    for (const QFont &font : cellFonts()) {
        const QFontMetrics metrics(font);
        QVERIFY(metrics.horizontalAdvance(firstLine) > width);
        int partWidth = 0, lineWidth = 0;
        QCOMPARE(::elidedLine(metrics, part, width, Qt::ElideRight, &partWidth),
                 ::elidedLine(metrics, firstLine, width, Qt::ElideRight, &lineWidth));
    }
    QCOMPARE(::shownPart(firstLine + firstLine, width), part);
}

// A cut line fits its width and keeps as much of the text as fits.
void CellTextTest::elidedLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("whole");
    QTest::newRow("fits") << QString("100001") << 200 << int(Qt::ElideRight) << true;
    QTest::newRow("Chinese fits") << QString("請於上午送達") << 200 << int(Qt::ElideRight) << true;
    QTest::newRow("cut") << QString("請於上午送達貨到付款需開立發票急件分兩次出貨") << 60 << int(Qt::ElideRight) << false;
    QTest::newRow("Latin cut") << QString("a long remark about the order") << 50 << int(Qt::ElideRight) << false;
    // Two pixels cannot hold the ellipsis, so the result may be empty; the test accepts that and
    // stops before the checks on the ellipsis.
    QTest::newRow("no room for the ellipsis") << QString("請於上午送達") << 2 << int(Qt::ElideRight) << false;
    QTest::newRow("shaped script, cut") << QString("مرحبا بالعالم مرحبا بالعالم") << 40 << int(Qt::ElideRight) << false;
    QTest::newRow("eliding in the middle") << QString("請於上午送達貨到付款需開立發票") << 60 << int(Qt::ElideMiddle) << false;
    // With eliding off, the text comes back whole although it is wider than 60 pixels, which is
    // why whole rows skip the width check.
    QTest::newRow("no eliding") << QString("請於上午送達貨到付款需開立發票") << 60 << int(Qt::ElideNone) << true;
}

void CellTextTest::elidedLine()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, mode);
    QFETCH(bool, whole);
    const QFontMetrics metrics(QGuiApplication::font());
    int shownWidth = -1;
    const QString line = ::elidedLine(metrics, text, width, Qt::TextElideMode(mode), &shownWidth);
    QCOMPARE(line == text, whole);
    // Summed advances leave out kerning: a pixel at most in a short line.
    QVERIFY2(qAbs(shownWidth - metrics.horizontalAdvance(line)) <= 1, qPrintable(QString::number(shownWidth)));
    if (whole)
        return;
    // Reached by cut lines alone, in any elide mode.
    QVERIFY(shownWidth <= width);
    // The checks below assume that the ellipsis stands at the end, so they hold for right eliding
    // and a line that is not empty.
    if (mode != Qt::ElideRight || line.isEmpty())
        return;
    QVERIFY(line.endsWith(QChar(0x2026)));
    // Without its ellipsis the line must be a plain prefix of the text; its length then tells
    // which character was the first left out.
    const QString kept = line.chopped(1);
    QVERIFY(text.startsWith(kept));
    // One character more would not have fitted.
    QVERIFY(metrics.horizontalAdvance(text.left(kept.size() + 1) + QChar(0x2026)) > width);
}

// Drawn as glyphs, a line looks as drawn as text, to the pixel; what it does
// not draw is left to the text path.
void CellTextTest::drawPlainLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("Chinese") << QString("請於上午送達貨到付款") << false << true;
    // Refused because of the direction alone: Chinese text with the same kind of brackets is drawn
    // when the direction is left to right.
    QTest::newRow("right to left") << QString("（一）請於上午送達") << true << false;
    QTest::newRow("number") << QString("1032.5") << false << true;
    QTest::newRow("date") << QString("2020-07-14") << false << true;
    QTest::newRow("Chinese with digits and punctuation") << QString("急件，分 2 次出貨（一）。") << false << true;
    QTest::newRow("cut, with its ellipsis") << QString("請於上午…") << false << true;
    QTest::newRow("Latin letters are shaped") << QString("Select 訂單") << false << false;
    QTest::newRow("NULL") << QString::fromUtf16(kNullText) << false << false;
    QTest::newRow("shaped script") << QString("مرحبا") << false << false;
    QTest::newRow("beyond 16 bits") << QString::fromUtf8("𠀀") << false << false;
    QTest::newRow("a character the font lacks") << QString::fromUtf8("ꀀ") << false << false;
}

void CellTextTest::drawPlainLine()
{
    QFETCH(QString, line);
    QFETCH(bool, rightToLeft);
    QFETCH(bool, drawn);
    // The pixel comparison depends on this very font; with a substitute, the row for a lacking
    // character could turn out differently.
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK TC")))
        QSKIP("the window's Chinese font is not installed");
    QFont font(QStringLiteral("Noto Sans CJK TC"));
    font.setPointSize(8);
    font.setHintingPreference(QFont::PreferFullHinting);
    // Paints the line on a fresh white image by either path, so that both results differ by
    // nothing but the path taken.
    const auto draw = [&](bool asGlyphs) {
        QImage image(300, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const QPointF baseline(3, 28);
        const bool glyphs = asGlyphs && ::drawPlainLine(&painter, baseline, line);
        // Tests asGlyphs, not the result: a line the glyph path refuses must leave the image
        // white, which the last check relies on.
        if (!asGlyphs)
            painter.drawText(baseline, line);
        return std::make_pair(glyphs, image);
    };
    const auto [glyphs, image] = draw(true);
    QCOMPARE(glyphs, drawn);
    // A drawn line must match the text path in every pixel; a refused one must have left no trace.
    if (drawn)
        QCOMPARE(image, draw(false).second);
    else
        QVERIFY(image.allGray() && image.pixel(3, 20) == qRgb(255, 255, 255)); // nothing drawn
}

QTEST_MAIN(CellTextTest)
#include "CellTextTest.moc"
