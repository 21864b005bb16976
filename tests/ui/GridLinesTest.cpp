// The grid's lines at a fractional scale factor (150 %): each as thick as
// the others, where a line of one device-independent pixel falls on one
// device pixel or two as it lies.
#include "tests/support/ModalWatcher.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestWindow.h"
#include "ui/grid/DBGrid.h"

#include <QApplication>
#include <QImage>
#include <QtMath>
#include <QTest>

namespace {

// The lengths of the runs of `line` colour along a row or a column of pixels.
QList<int> runs(const QImage &image, bool alongColumn, int at, QRgb line)
{
    QList<int> lengths;
    int run = 0;
    const int n = alongColumn ? image.height() : image.width();
    for (int i = 0; i < n; ++i) {
        const QRgb pixel = alongColumn ? image.pixel(at, i) : image.pixel(i, at);
        if (pixel == line) {
            ++run;
        } else if (run) {
            lengths << run;
            run = 0;
        }
    }
    return lengths;
}

} // namespace

class GridLinesTest : public QObject {
    Q_OBJECT
private slots:
    void linesAreEvenAtAFractionalScale();
};

void GridLinesTest::linesAreEvenAtAFractionalScale()
{
    QCOMPARE(qApp->devicePixelRatio(), 1.5);
    const TestDatabase db;
    ModalWatcher boxes;
    TestWindow w(db.name());
    w.run(QStringLiteral("Select * From 訂單 Order By 訂單編號"));
    DBGrid *grid = w->DBGrid1;
    QTRY_COMPARE(grid->model()->rowCount(), 3);

    const QImage image = grid->viewport()->grab().toImage();
    QCOMPARE(image.devicePixelRatio(), 1.5);
    const QRgb line = image.pixel(0, qFloor((grid->rowHeight(0) - 1) * 1.5));
    QVERIFY(line != image.pixel(0, 0));
    // Down the middle of the first column: a line below each row; along the
    // middle of the first row: one right of each column.
    const QList<int> below = runs(image, true, qRound(grid->columnWidth(0) / 2 * 1.5), line);
    const QList<int> right = runs(image, false, qRound(grid->rowHeight(0) / 2 * 1.5), line);
    QCOMPARE(below.size(), 3);
    QCOMPARE(right.size(), grid->model()->columnCount());
    for (const QList<int> &lengths : {below, right})
        for (const int length : lengths)
            QCOMPARE(length, 2);
}

int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication app(argc, argv);
    GridLinesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GridLinesTest.moc"
