/*
 * Checks the button's hand glyph and how BitBtn draws it, by comparing pixels. The first tests
 * take the glyph strip alone: its two pictures, their exact colours and the background made
 * transparent. The later ones grab a button of fixed size into an image and look for marker
 * colours or dark columns, to tell which picture was drawn, whether pressing moves it and where
 * picture and caption lie.
 */
#include "ui/controls/BitBtn.h"
#include "ui/controls/HandGlyph.h"

#include <QFont>
#include <QSet>
#include <QtTest>

namespace {

const QRgb kOlive = qRgb(128, 128, 0);
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kDarkGrey = qRgb(128, 128, 128);
const QRgb kWhite = qRgb(255, 255, 255);

QSet<QRgb> coloursIn(const QImage &image, const QRect &area)
{
    QSet<QRgb> colours;
    // QRect's bottom() and right() are the last row and column inside the area, hence <=. The
    // alpha is forced to 255 so that the values compare equal to the qRgb() constants.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y) | 0xff000000);
    return colours;
}

QImage render(bool enabled, bool down)
{
    BitBtn button(QStringLiteral("移至首筆"));
    button.setFont(QFont(QStringLiteral("Noto Sans CJK TC"), 8));
    button.setGlyph(handGlyph());
    button.resize(75, 25);
    button.setEnabled(enabled);
    button.setDown(down);
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class BitBtnTest : public QObject
{
    Q_OBJECT

private slots:
    void glyphIsTwoSixteenColourPictures()
    {
        const QImage glyph = handGlyph();
        QCOMPARE(glyph.size(), QSize(32, 16));
        QCOMPARE(glyph.format(), QImage::Format_Indexed8);
        QVERIFY(glyph.colorCount() <= 16);
        // The bottom-left pixel of each 16-pixel half is olive, the colour that has to turn
        // transparent when the picture is cut out.
        QCOMPARE(glyph.pixel(0, 15), kOlive);
        QCOMPARE(glyph.pixel(16, 15), kOlive);

        const QSet<QRgb> enabled = coloursIn(glyph, QRect(0, 0, 16, 16));
        // Compared as whole sets, so a stray colour fails as much as a missing one. Yellow is in
        // the enabled picture only, which lets rendersPictureByState tell the two apart.
        QCOMPARE(enabled, (QSet<QRgb>{kOlive, qRgb(0, 0, 0), kYellow, kWhite,
                                      qRgb(0, 255, 255)}));
        const QSet<QRgb> disabled = coloursIn(glyph, QRect(16, 0, 16, 16));
        QCOMPARE(disabled, (QSet<QRgb>{kOlive, kDarkGrey, kWhite}));
    }

    void pictureMakesBackgroundTransparent()
    {
        const QImage glyph = handGlyph();
        for (int index : {0, 1}) {
            const QImage picture = glyphPicture(glyph, index).toImage();
            QCOMPARE(picture.size(), QSize(16, 16));
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    // Column x of picture index lies at index * 16 + x in the strip: column 3 of
                    // the second picture is 19. The comparison works both ways, so olive must be
                    // transparent and nothing else may be.
                    const bool background = glyph.pixel(index * 16 + x, y) == kOlive;
                    QCOMPARE(qAlpha(picture.pixel(x, y)) == 0, background);
                }
        }
        // The strip is 32 pixels wide, so a third picture would start past its end; the result
        // must be null.
        QVERIFY(glyphPicture(glyph, 2).isNull());
    }

    void rendersPictureByState_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("yellow");
        QTest::newRow("up") << true << false << true;
        QTest::newRow("pressed") << true << true << true;
        QTest::newRow("disabled") << false << false << false;
    }

    void rendersPictureByState()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, down);
        QFETCH(bool, yellow);
        const QImage shot = render(enabled, down);
        const QSet<QRgb> colours = coloursIn(shot, shot.rect());
        QCOMPARE(colours.contains(kYellow), yellow);
        // Olive anywhere in the shot would mean that the glyph's background was painted.
        QVERIFY(!colours.contains(kOlive));
    }

    void pressingShiftsContentsDownRight()
    {
        // The picture's first column of yellow moves by exactly one pixel each way.
        auto firstYellow = [](const QImage &image) {
            // Goes column by column, so it finds the topmost yellow pixel of the leftmost yellow
            // column, the same spot of the hand in both shots. Without any yellow it gives (-1,
            // -1), which the check on up.x() catches.
            for (int x = 0; x < image.width(); ++x)
                for (int y = 0; y < image.height(); ++y)
                    if ((image.pixel(x, y) | 0xff000000) == kYellow)
                        return QPoint(x, y);
            return QPoint(-1, -1);
        };
        const QPoint up = firstYellow(render(true, false));
        QVERIFY(up.x() >= 0);
        QCOMPARE(firstYellow(render(true, true)), up + QPoint(1, 1));
    }

    void pictureAndCaptionAreCentredTogether()
    {
        BitBtn button(QStringLiteral("移至首筆"));
        button.setFont(QFont(QStringLiteral("Noto Sans CJK TC"), 8));
        button.setGlyph(handGlyph());
        button.resize(75, 25);
        const QImage shot = button.grab().toImage();

        const int textWidth = button.fontMetrics().size(Qt::TextShowMnemonic, button.text()).width();
        // Picture, gap and caption are centred as one block. If gap and caption came to 36 pixels,
        // the block would be 52 wide and left (75 - 52) / 2 = 11, the odd pixel falling to the
        // right.
        const int left = (75 - (16 + BitBtn::kSpacing + textWidth)) / 2;
        QList<int> inkColumns;
        // Collects each column holding a dark pixel once, from left to right, so first() and
        // last() are the outermost. Black has a grey value of 0 and counts; the hand's yellow,
        // 215, does not. The top and bottom three rows are left out, since a dark line along
        // either edge would mark every column.
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 3; y < shot.height() - 3; ++y)
                if (qGray(shot.pixel(x, y)) < 96) {
                    inkColumns << x;
                    break;
                }
        QVERIFY(!inkColumns.isEmpty());
        // The hand's outline touches the picture's left edge; its last column is empty.
        QCOMPARE(inkColumns.first(), left);
        for (int x : inkColumns) {
            const bool inPicture = x < left + 15;
            const bool inCaption = x >= left + 16 + BitBtn::kSpacing
                                   && x < left + 16 + BitBtn::kSpacing + textWidth;
            QVERIFY2(inPicture || inCaption, qPrintable(QString::number(x)));
        }
        // The loop would also pass with the picture alone; this makes sure that some ink belongs
        // to the caption.
        QVERIFY(inkColumns.last() >= left + 16 + BitBtn::kSpacing);
    }
};

QTEST_MAIN(BitBtnTest)
#include "BitBtnTest.moc"
