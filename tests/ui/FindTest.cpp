// Find in the result (Ctrl+F, F3, Shift+F3) in the real window: the grid's
// rows in its order, the visible columns in theirs, the whole result read
// first, the current cell moved to each match and in sight.
#include "app/Application.h"
#include "data/query/DataSource.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestWindow.h"
#include "ui/controls/CheckListBox.h"
#include "ui/grid/DBGrid.h"
#include "ui/grid/FindBox.h"
#include "ui/grid/GridModel.h"

#include <QCheckBox>
#include <QPushButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using Engine = TestDatabase::Engine;

namespace {

// Must equal the row count written into kScript, as the test compares it with the rows the model
// has read.
constexpr int kRows = 5000;
constexpr int kRange = 300; // the views hold fewer rows than the result

// 名稱 item1 … item5000 but for a few; 數量 ten times the row's number.
const std::string kScript =
    "CREATE TABLE 尋找表 (編號 {autokey}, 名稱 TEXT, 備註 TEXT, 數量 INTEGER);"
    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 5000) "
    "INSERT INTO 尋找表 (編號, 名稱, 備註, 數量) SELECT i, 'item' || i, NULL, i * 10 FROM s;"
    "UPDATE 尋找表 SET 名稱 = 'Apple pie' WHERE 編號 = 3;"
    "UPDATE 尋找表 SET 名稱 = 'apple' WHERE 編號 = 10;"
    "UPDATE 尋找表 SET 備註 = '訂單急件' WHERE 編號 = 4000;";

struct Window : TestWindow {
    using TestWindow::TestWindow;
    // The current cell as "編號/column title", or "none".
    QString current() const
    {
        const QModelIndex index = grid()->currentIndex();
        if (!index.isValid())
            return QStringLiteral("none");
        return index.sibling(index.row(), 0).data().toString() + '/' +
               model()->headerData(index.column(), Qt::Horizontal).toString();
    }
    bool currentInSight() const
    {
        // Tests the centre of the cell, so a cell cut at the edge of the viewport still counts as
        // in sight.
        return grid()->viewport()->rect().contains(grid()->visualRect(grid()->currentIndex()).center());
    }
};

} // namespace

class FindTest : public QObject {
    Q_OBJECT
private slots:
    void find_data();
    void find();
};

void FindTest::find_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeCell");
    QTest::addColumn<bool>("sorted");       // by 數量, descending, before the find
    QTest::addColumn<bool>("hide");         // 備註 unticked and 重新顯示 pressed before
    // Each letter has its expected cell at the same position in "cells", so both must have the
    // same length.
    QTest::addColumn<QString>("keys");      // one letter a press: n F3, p Shift+F3
    QTest::addColumn<QStringList>("cells"); // the current cell after each press
    addRowsForEngines([](Engine e, const char *name) {
        // From record 1 the search meets "Apple pie" in 3, then "apple" in 10, and the third press
        // goes round the end back to 3.
        QTest::addRow("%s/without case", name)
            << e << "APPLE" << false << false << false << false << "nnn" << QStringList{"3/名稱", "10/名稱", "3/名稱"};
        // With case only record 10 matches, so the second press goes round the whole result and
        // ends on the same cell.
        QTest::addRow("%s/case", name) << e << "apple" << true << false << false << false << "nn"
                                       << QStringList{"10/名稱", "10/名稱"};
        // "Apple pie" contains the text but is not equal to it, so record 3 is passed over.
        QTest::addRow("%s/whole cell", name) << e << "apple" << false << true << false << false << "n" << QStringList{"10/名稱"};
        // 數量 is ten times the record's number, so 49990 belongs to record 4999.
        QTest::addRow("%s/a number, whole cell", name)
            << e << "49990" << false << true << false << false << "n" << QStringList{"4999/數量"};
        // The only match is in record 4000, far beyond the range of 300 rows. Being the only one,
        // it is also what the search backwards comes back to.
        QTest::addRow("%s/beyond the rows read and the row range", name)
            << e << "急件" << false << false << false << false << "np" << QStringList{"4000/備註", "4000/備註"};
        // Going back from record 1 passes the start and continues from the end, so 10 is met
        // before 3.
        QTest::addRow("%s/previous, round past the start", name)
            << e << "apple" << false << false << false << false << "pp" << QStringList{"10/名稱", "3/名稱"};
        // In descending order of 數量 record 10 stands above record 3, so the matches come in the
        // opposite order to the unsorted grid.
        QTest::addRow("%s/sorted grid", name)
            << e << "apple" << false << false << true << false << "nn" << QStringList{"10/名稱", "3/名稱"};
        QTest::addRow("%s/not found", name) << e << "沒有這個" << false << false << false << false << "n"
                                            << QStringList{"none"};
        QTest::addRow("%s/only in a hidden column", name) << e << "急件" << false << false << false << true << "n"
                                                          << QStringList{"none"};
    });
}

void FindTest::find()
{
    TEST_ENGINE();
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, wholeCell);
    QFETCH(bool, sorted);
    QFETCH(bool, hide);
    QFETCH(QString, keys);
    QFETCH(QStringList, cells);
    TestDatabase db(engine, kScript);
    Window w(db);
    ModalWatcher boxes;
    // Set before the query, so that the result is already shown through the small range when the
    // search begins.
    w.model()->setRangeRows(kRange);
    w.run("Select * From 尋找表 Order By 編號");
    // Makes sure that part of the result is still unread, since otherwise the row count at the end
    // would not show that the search read it.
    QVERIFY(w.source()->canFetchMore());
    if (hide) {
        // Entry 2 is 備註. Unticking it changes only the list, and the press on Button2 is what
        // hides the column in the grid.
        w->CheckListBox1->setChecked(2, false);
        QTest::mouseClick(w->Button2, Qt::LeftButton);
        QVERIFY(w.grid()->isColumnHidden(2));
    }
    if (sorted) {
        QHeaderView *header = w.grid()->horizontalHeader();
        const int column = 3;
        const QPoint p(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        // The first click sorts ascending and the second descending. The start cell checked below,
        // record 5000, confirms the direction.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, p);
        QVERIFY(w.model()->isSorted());
    }
    w.grid()->setFocus();
    // The search goes on from the current cell, so each row starts from the first cell of the grid
    // as it is now sorted.
    QTest::keyClick(w.grid(), Qt::Key_Home, Qt::ControlModifier);
    const QString start = sorted ? QStringLiteral("5000/編號") : QStringLiteral("1/編號");
    QTRY_COMPARE(w.current(), start);

    QTest::keyClick(w.grid(), Qt::Key_F, Qt::ControlModifier);
    auto *box = w.grid()->window()->findChild<FindBox *>("FindBox");
    QVERIFY(box && box->isVisible());
    box->findChild<QLineEdit *>("findText")->setText(text);
    box->findChild<QCheckBox *>("caseSensitive")->setChecked(caseSensitive);
    box->findChild<QCheckBox *>("wholeCell")->setChecked(wholeCell);
    auto *status = box->findChild<QLabel *>("findStatus");
    for (int i = 0; i < keys.size(); ++i) {
        // Kept to tell a match that moves the current cell from one that comes back to it.
        const QString before = w.current();
        QTest::keyClick(w.grid(), Qt::Key_F3, keys[i] == 'p' ? Qt::ShiftModifier : Qt::NoModifier);
        if (cells[i] == "none") {
            // The answer is known only after the whole result has been read, so the message is
            // waited for. The current cell must then still be the starting one.
            QTRY_COMPARE(status->text(), QStringLiteral("找不到 「%1」").arg(text));
            QCOMPARE(w.current(), start);
            continue;
        }
        // A match in the same cell leaves it current; any other moves it there.
        if (cells[i] != before)
            QTRY_COMPARE(w.current(), cells[i]);
        else
            QTRY_COMPARE(w.model()->allRows(), kRows);
        QCOMPARE(w.current(), cells[i]);
        QVERIFY(w.currentInSight());
        // A match leaves the status empty, so a message here would mean that the search had
        // reported something else.
        QCOMPARE(status->text(), QString());
    }
    // A text not found is reported in the find box's status, and no message box may open during
    // any of the searches.
    QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.texts().join('\n')));
    QCOMPARE(w.model()->allRows(), kRows); // the whole result was searched
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    FindTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FindTest.moc"
