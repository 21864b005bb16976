// A result larger than the grid's row range, in the real window: the keys, the
// whole result's scroll bar, editing, copying and sorting reach every row,
// and the current row and the row being edited are never lost on the way.
// The range is made small so that a few thousand rows overflow it.
#include "app/Application.h"
#include "data/query/DataSource.h"
#include "data/editing/RowEditor.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestWindow.h"
#include "ui/grid/DBGrid.h"
#include "ui/grid/GridModel.h"
#include "ui/grid/RecordIndicator.h"
#include "ui/Unit1.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using Engine = TestDatabase::Engine;
using RowState = data::RowEditor::RowState;

namespace {

constexpr int kRows = 5000;
constexpr int kRange = 300;
const QString kQuery = QStringLiteral("Select * From 大表 Order By 編號");

struct Window : TestWindow {
    explicit Window(const TestDatabase &db)
        : TestWindow(db)
    {
        model()->setRangeRows(kRange);
        run(kQuery);
        grid()->setFocus();
        // Every move of the range, every row in and out, by Qt's rules.
        tester = std::make_unique<QAbstractItemModelTester>(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    // A query run again: the tester, made after the views, would see them fetch during the reset.
    void runAgain()
    {
        tester.reset();
        run(kQuery);
        grid()->setFocus();
    }
    std::unique_ptr<QAbstractItemModelTester> tester;
    QScrollBar *wholeBar() const { return grid()->findChild<QScrollBar *>("wholeResultBar"); }
    // Rows of the whole result.
    int current() const { return model()->rangeStart() + grid()->currentIndex().row(); }
    int top() const { return model()->rangeStart() + grid()->rowAt(0); }
    QString valueAt(int row) const { return model()->anyRowData(row, 1, Qt::DisplayRole).toString(); }
    QString currentValue() const { return grid()->currentIndex().data().toString(); }
    bool currentInSight() const
    {
        return grid()->viewport()->rect().intersects(grid()->visualRect(grid()->currentIndex()));
    }
    bool barFollows() const
    {
        return wholeBar()->value() == model()->rangeStart() + grid()->verticalScrollBar()->value();
    }
    // Whatever the grid reads ahead as it lays out is read: it has painted,
    // and no rows came meanwhile.
    void settle()
    {
        for (int rows = -1; rows != model()->allRows();) {
            rows = model()->allRows();
            QVERIFY(paintedAgain(grid()->viewport()));
        }
    }
    void readAll()
    {
        key(Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(current(), kRows - 1, 60000);
    }
    // In the value column, which takes changes.
    void editCurrent(const QString &typed)
    {
        if (grid()->currentIndex().column() != 1)
            key(Qt::Key_Right);
        key(Qt::Key_F2);
        key(Qt::Key_Backspace);
        for (const QChar c : typed)
            typeInto(QApplication::focusWidget(), QString(c));
        key(Qt::Key_Return);
    }
};

} // namespace

class GridRowRangeTest : public QObject {
    Q_OBJECT
private slots:
    void keysReachEveryRow_data();
    void keysReachEveryRow();
    void wholeBarShowsEveryRow();
    void farJumpPostsTheEditOrStays_data();
    void farJumpPostsTheEditOrStays();
    void copyAndExportTakeRowsBeyondTheRange();
    void wholeSelectionOnlyWhenItHolds_data();
    void wholeSelectionOnlyWhenItHolds();
    void rowAppendedToAFullRangeAfterRowsReadMeanwhile();
    void sortKeepsTheCurrentRecord();
    void rowAppendedBelowTheWholeResult();
};

// Each key from a start, then the current row and its cell: always the row
// itself, in sight, in a range no larger than it was made.
void GridRowRangeTest::keysReachEveryRow_data()
{
    QTest::addColumn<QString>("from"); // "end" after Ctrl+End, else the top
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("reached"); // whole row, or -1: further than the range's first reach
    QTest::newRow("ctrl+end") << "top" << int(Qt::Key_End) << true << 1 << kRows - 1;
    QTest::newRow("ctrl+home") << "end" << int(Qt::Key_Home) << true << 1 << 0;
    QTest::newRow("down past the range") << "top" << int(Qt::Key_Down) << false << kRange + 20 << kRange + 20;
    QTest::newRow("up past the range") << "end" << int(Qt::Key_Up) << false << kRange + 20 << kRows - 1 - kRange - 20;
    QTest::newRow("page down") << "top" << int(Qt::Key_PageDown) << false << 60 << -1;
    QTest::newRow("tab along the rows") << "top" << int(Qt::Key_Tab) << false << 2 * kRange + 10 << kRange + 5;
}

void GridRowRangeTest::keysReachEveryRow()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(int, presses);
    QFETCH(int, reached);
    TestDatabase db(Engine::Sqlite, TestDatabase::bigTableScript());
    Window w(db);
    ModalWatcher boxes;
    w.readAll();
    QCOMPARE(w.model()->allRows(), kRows);
    if (from == "top")
        w.key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(w.current(), from == "top" ? 0 : kRows - 1);
    for (int i = 0; i < presses; ++i)
        w.key(Qt::Key(key), ctrl ? Qt::ControlModifier : Qt::NoModifier);
    if (reached >= 0)
        QCOMPARE(w.current(), reached);
    else
        QVERIFY2(w.current() > kRange, qPrintable(QString::number(w.current())));
    QCOMPARE(w.currentValue(), QString::number(w.current() + 1));
    QVERIFY(w.currentInSight());
    QVERIFY(w.model()->rowCount() <= kRange);
    // The rows' marks moved with the range.
    const RecordIndicator *marks = w.grid()->recordIndicator();
    QCOMPARE(marks->count(), w.model()->rowCount());
    QCOMPARE(marks->markOf(w.grid()->currentIndex().row()), RecordIndicator::Mark::Current);
    QVERIFY(w.wholeBar()->isVisible());
    QVERIFY(w.barFollows());
    QVERIFY(!w.source()->editor()->isEditing()); // nothing appended on the way
    QVERIFY(boxes.seen.isEmpty());
}

// The bar spans the whole result; dragged anywhere it shows those rows. The
// current row stays where the range still holds it, else goes along.
void GridRowRangeTest::wholeBarShowsEveryRow()
{
    TestDatabase db(Engine::Sqlite, TestDatabase::bigTableScript());
    Window w(db);
    w.readAll();
    QScrollBar *bar = w.wholeBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(bar->maximum(), kRows - bar->pageStep());
    QCOMPARE(bar->geometry(), QRect(w.grid()->verticalScrollBar()->mapTo(w.grid(), QPoint()),
                                    w.grid()->verticalScrollBar()->size()));

    bar->setValue(kRows - kRange / 2); // near: the current row stays
    QCOMPARE(w.top(), kRows - kRange / 2);
    QCOMPARE(w.valueAt(w.top()), QString::number(kRows - kRange / 2 + 1));
    QCOMPARE(w.current(), kRows - 1);

    for (const int row : {2500, 10, 3999}) {
        bar->setValue(row);
        QCOMPARE(w.top(), row);
        QCOMPARE(w.grid()->indexAt(QPoint(1, 1)).data().toString(), QString::number(row + 1));
        QCOMPARE(w.current(), row);
        QVERIFY(w.currentInSight());
        QCOMPARE(bar->value(), row);
    }
    // The wheel over the cells scrolls on across the range's edge.
    const int before = w.top();
    for (int i = 0; i < 80; ++i) {
        QWheelEvent wheel(QPointF(20, 20), w.grid()->viewport()->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.grid()->viewport(), &wheel);
    }
    QVERIFY(w.top() > before + kRange / 2);
    QCOMPARE(w.grid()->indexAt(QPoint(1, 1)).data().toString(), QString::number(w.top() + 1));
    QCOMPARE(bar->value(), w.top());
}

// A jump beyond the range's reach leaves the row being edited: it is
// posted first, and when that fails the grid stays, the row still in editing.
void GridRowRangeTest::farJumpPostsTheEditOrStays_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("posts");
    QTest::newRow("written") << "77" << true;
    QTest::newRow("refused") << "abc" << false;
}

void GridRowRangeTest::farJumpPostsTheEditOrStays()
{
    QFETCH(QString, typed);
    QFETCH(bool, posts);
    TestDatabase db(Engine::Sqlite, TestDatabase::bigTableScript());
    Window w(db);
    ModalWatcher boxes;
    w.readAll();
    w.editCurrent(typed);
    QVERIFY(w.source()->editor()->isEditing());
    const int start = w.model()->rangeStart();

    w.wholeBar()->setValue(1000);
    QCOMPARE(db.scalar("SELECT 值 FROM 大表 WHERE 編號 = 5000"), posts ? QString("77") : QString("5000"));
    QCOMPARE(boxes.seen.size(), posts ? 0 : 1);
    if (posts) {
        QCOMPARE(w.current(), 1000);
        QCOMPARE(w.top(), 1000);
        QVERIFY(!w.source()->editor()->isEditing());
        return;
    }
    QCOMPARE(w.model()->rangeStart(), start);
    QCOMPARE(w.current(), kRows - 1);
    QVERIFY(w.currentInSight());
    QVERIFY(w.barFollows());
    QCOMPARE(w.source()->editor()->rowState(kRows - 1), RowState::Edit);
    QCOMPARE(w.currentValue(), typed);
}

void GridRowRangeTest::copyAndExportTakeRowsBeyondTheRange()
{
    TestDatabase db(Engine::Sqlite, TestDatabase::bigTableScript());
    Window w(db);
    w.readAll();
    w.key(Qt::Key_Home, Qt::ControlModifier);
    w.key(Qt::Key_Right);
    for (int i = 0; i < 200; ++i)
        w.key(Qt::Key_Down);
    // A block grown across the range's edge keeps its first rows.
    const int start = w.model()->rangeStart();
    for (int i = 0; i < 220; ++i)
        w.key(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(w.current(), 420);
    QVERIFY(w.model()->rangeStart() > start);
    w.key(Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 221);
    QCOMPARE(lines.first(), QString("201"));
    QCOMPARE(lines.last(), QString("421"));

    w.key(Qt::Key_A, Qt::ControlModifier);
    w.wholeBar()->setValue(2000); // the whole selection goes along
    QVERIFY(w.grid()->selectionModel()->isSelected(w.grid()->indexAt(QPoint(1, 1))));
    w.key(Qt::Key_C, Qt::ControlModifier);
    const QStringList all = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(all.size(), kRows);
    QCOMPARE(all.first(), QString("1\t1"));
    QCOMPARE(all.last(), QString("5000\t5000"));

    QTemporaryDir dir;
    QCOMPARE(w.grid()->exportCsv(dir.filePath("out.csv")), QString());
    QFile csv(dir.filePath("out.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = csv.readAll().trimmed().split('\n');
    QCOMPARE(rows.size(), kRows + 1);
    QCOMPARE(rows.last().trimmed(), QByteArray("5000,5000"));
}

// Ctrl+A stands for every row only while it holds: not when the row being
// edited kept the selection, nor after a new result.
void GridRowRangeTest::wholeSelectionOnlyWhenItHolds_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("copied");
    QTest::newRow("while a row is edited") << "edit" << "7";
    QTest::newRow("then the query again") << "query" << "1";
}

void GridRowRangeTest::wholeSelectionOnlyWhenItHolds()
{
    QFETCH(QString, then);
    QFETCH(QString, copied);
    TestDatabase db(Engine::Sqlite, TestDatabase::bigTableScript());
    Window w(db);
    w.readAll();
    if (then == "edit")
        w.editCurrent("7");
    w.key(Qt::Key_A, Qt::ControlModifier);
    if (then == "query")
        w.runAgain(); // its first cell is current
    QApplication::clipboard()->clear();
    w.key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts), QStringList{copied});
}

// Rows read but not yet shown come before a row appended to a full range:
// the new row is current and in sight all the same, not left beyond it.
void GridRowRangeTest::rowAppendedToAFullRangeAfterRowsReadMeanwhile()
{
    TestDatabase db(Engine::Sqlite, TestDatabase::bigTableScript());
    Window w(db);
    w.model()->setRangeRows(50);
    w.runAgain();
    QVERIFY(w.model()->showsPart());
    // The rows read ahead after the query are shown first.
    w.settle();
    QVERIFY(w.source()->canFetchMore());
    // Read to the end, not yet shown: the range goes to the last row shown.
    w.source()->readRestSoon();
    w.wholeBar()->setValue(w.wholeBar()->maximum());
    w.grid()->setCurrentIndex(w.model()->index(w.model()->rowCount() - 1, 1));
    w.key(Qt::Key_Down);
    QCOMPARE(w.source()->editor()->rowState(kRows), RowState::Insert);
    QCOMPARE(w.current(), kRows);
    QVERIFY(w.currentInSight());
    QVERIFY(w.model()->rowCount() <= 51);
}

// Sorted the other way round, the current record sorts out of the range:
// it stays current, and the range goes with it.
void GridRowRangeTest::sortKeepsTheCurrentRecord()
{
    TestDatabase db(Engine::Sqlite, TestDatabase::bigTableScript());
    Window w(db);
    w.readAll();
    w.key(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 5; ++i)
        w.key(Qt::Key_Down);
    QCOMPARE(w.currentValue(), QString("6"));
    QHeaderView *titles = w.grid()->horizontalHeader();
    const QPoint title(titles->sectionViewportPosition(1) + titles->sectionSize(1) / 2, titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(w.model()->sortOrder(), Qt::DescendingOrder);
    QCOMPARE(w.currentValue(), QString("6"));
    QCOMPARE(w.current(), kRows - 6);
    QVERIFY(w.currentInSight());
    w.key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(w.currentValue(), QString("5000"));
    QCOMPARE(w.valueAt(kRows - 1), QString("1"));
}

// Down on the result's last row appends one, shown at once; rows of the
// range that were deleted are made up from beyond it.
void GridRowRangeTest::rowAppendedBelowTheWholeResult()
{
    TestDatabase db(Engine::Sqlite, TestDatabase::bigTableScript());
    Window w(db);
    w.readAll();
    w.key(Qt::Key_Down);
    QCOMPARE(w.current(), kRows);
    QCOMPARE(w.source()->editor()->rowState(kRows), RowState::Insert);
    QCOMPARE(w.model()->rowCount(), kRange + 1);
    QVERIFY(w.currentInSight());
    w.key(Qt::Key_Escape);
    QCOMPARE(w.model()->allRows(), kRows);
    QCOMPARE(w.current(), kRows - 1);
    QCOMPARE(w.currentValue(), QString("5000"));
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    GridRowRangeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GridRowRangeTest.moc"
