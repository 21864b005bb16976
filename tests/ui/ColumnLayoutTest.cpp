/*
 * Drives the main window with mouse and key events and checks that the check list of columns and
 * the grid agree. A query fills the list, and ticking an entry changes only the list; Button2 then
 * rebuilds the grid's columns from it, while BitBtn1 swaps the selected entry with the first and
 * rebuilds as well. Once rebuilt, the layout is a custom one that outlives later queries, so list
 * and grid can differ until the next rebuild. The tests therefore compare them separately, through
 * entries() for the list and shown() and hidden() for the grid. Each test makes its own database
 * and window, so no layout carries over.
 */
#include "app/Application.h"
#include "data/query/Query.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestWindow.h"
#include "ui/controls/BitBtn.h"
#include "ui/controls/CheckListBox.h"
#include "ui/grid/DBGrid.h"
#include "ui/controls/Memo.h"
#include "ui/Unit1.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Engine = TestDatabase::Engine;

// Three short columns whose cells name their column (a1, b1, c1), and a table
// that shares only one of their names, in another case. Quoted: PostgreSQL
// would fold the names to lower case.
const char *const kScript = R"(
CREATE TABLE 三欄 ("A" TEXT, "B" TEXT, "C" TEXT);
INSERT INTO 三欄 VALUES ('a1', 'b1', 'c1'), ('a2', 'b2', 'c2');
CREATE TABLE 其他 ("X" TEXT, b TEXT);
INSERT INTO 其他 VALUES ('x1', 'B1');
)";

const QString kThree = QStringLiteral("Select \"A\", \"B\", \"C\" From 三欄");
const QString kOther = QStringLiteral("Select \"X\", b From 其他");

// Adds the gestures and readings these tests share. Positions are worked out from the widgets at
// the time of the call, so they stay right after columns or entries have moved.
struct Window : TestWindow {
    using TestWindow::TestWindow;
    CheckListBox *list() const { return form->CheckListBox1; }
    QHeaderView *header() const { return form->DBGrid1->horizontalHeader(); }

    void clickText(int entry)
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(list()->item(entry)).center());
    }
    // A click on the box toggles the tick and also selects the entry, so a test that needs another
    // selection must click a text afterwards.
    void clickBox(int entry)
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->checkBoxRect(entry).center());
    }
    // Depends on the list following Memo1 in the tab order. The focus is checked because QTest
    // sends keys straight to the widget it is given, whether or not that widget has the focus.
    void tabIntoList()
    {
        form->Memo1->setFocus();
        QTest::keyClick(form->Memo1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list());
    }
    // What the grid shows, left to right: "title:first cell" per column that
    // takes space.
    QStringList shown() const
    {
        QStringList out;
        for (int v = 0; v < header()->count(); ++v) {
            // v is the place on screen and c the model's column. Dragging a title changes only the
            // first, so without this mapping a moved column would still be reported in its old
            // place.
            const int c = header()->logicalIndex(v);
            if (grid()->isColumnHidden(c))
                continue;
            // With no rows the index is invalid and its data empty, which leaves just "A:". A
            // column that is not hidden but has no width gets a suffix, so it cannot match an
            // expected entry.
            out << title(c) + ":" + grid()->model()->index(0, c).data().toString()
                       + (grid()->columnWidth(c) > 0 ? "" : " (no width)");
        }
        return out;
    }
    // Lists the hidden columns by field name, in the model's order. columnDefinitions() is empty
    // in the default layout, so it is read only for a column that is really hidden. The suffix
    // makes a comparison fail if such a column still has a size in the header.
    QStringList hidden() const
    {
        QStringList out;
        for (int c = 0; c < header()->count(); ++c)
            if (grid()->isColumnHidden(c))
                out << grid()->columnDefinitions().at(c).fieldName + (header()->sectionSize(c) == 0 ? "" : " (takes space)");
        return out;
    }
    QString title(int column) const { return grid()->model()->headerData(column, Qt::Horizontal).toString(); }
    // Returns the model's column with exactly this title, not its place on screen, or -1 if there
    // is none.
    int columnOf(const QString &title) const
    {
        for (int c = 0; c < header()->count(); ++c)
            if (this->title(c) == title)
                return c;
        return -1;
    }
    // Drags the right border of a column's title by dx pixels.
    void dragBorder(int column, int dx)
    {
        QWidget *v = header()->viewport();
        const int y = header()->height() / 2;
        // The press lands on the last pixel of the section, where the header takes it as a resize.
        // With a column at 0 that is 80 wide and dx 40, the mouse goes from 79 over 99 to 119, and
        // the width becomes 120.
        const QPoint from(header()->sectionViewportPosition(column) + header()->sectionSize(column) - 1, y);
        QTest::mousePress(v, Qt::LeftButton, {}, from);
        QTest::mouseMove(v, from + QPoint(dx / 2, 0));
        QTest::mouseMove(v, from + QPoint(dx, 0));
        QTest::mouseRelease(v, Qt::LeftButton, {}, from + QPoint(dx, 0));
    }
    // Drags a column's title onto the left half of another's.
    void dragTitle(int column, int onto)
    {
        QWidget *v = header()->viewport();
        const int y = header()->height() / 2;
        const QPoint from(header()->sectionViewportPosition(column) + header()->sectionSize(column) / 2, y);
        const QPoint to(header()->sectionViewportPosition(onto) + 3, y);
        QTest::mousePress(v, Qt::LeftButton, {}, from);
        // The first step of 10 pixels towards the target gets the header to start a drag rather
        // than treat the press as a click. The drop 3 pixels inside the target then puts the title
        // before it: dragTitle(2, 0) turns A, B, C into C, A, B.
        QTest::mouseMove(v, from + QPoint(from.x() < to.x() ? 10 : -10, 0));
        QTest::mouseMove(v, to);
        QTest::mouseRelease(v, Qt::LeftButton, {}, to);
    }
};

} // namespace

// The tests with an "engine" column run once per database engine. TEST_ENGINE() comes first in
// them because it supplies the engine variable that the database is made with. The test of columns
// out of sight has no data function and runs once, on the default engine.
class ColumnLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void layoutFollowsList_data();
    void layoutFollowsList();
    void hiddenColumnIsSkippedByKeys_data() { addEngineRows(); }
    void hiddenColumnIsSkippedByKeys();
    void customLayoutOutlivesQueries_data() { addEngineRows(); }
    void customLayoutOutlivesQueries();
    void rebuildRestoresOrderAndWidths_data() { addEngineRows(); }
    void rebuildRestoresOrderAndWidths();
    void moveWithoutSelectionFailsAndChangesNothing_data();
    void moveWithoutSelectionFailsAndChangesNothing();
    void programChangesRaiseNoClick_data() { addEngineRows(); }
    void programChangesRaiseNoClick();
    void userChangesSelection_data();
    void userChangesSelection();
    void sameSelectionRaisesNothingAndSpaceTicks_data() { addEngineRows(); }
    void sameSelectionRaisesNothingAndSpaceTicks();
    void columnsOutOfSightAreSizedWhenShown();
};

void ColumnLayoutTest::layoutFollowsList_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("untick");  // clicked on its check box, -1 for none
    QTest::addColumn<int>("select");  // clicked on its text afterwards, -1 for none
    QTest::addColumn<QString>("presses"); // R = Redisplay, M = Move to first
    // The list from top to bottom, "+" after a ticked entry and "-" after an unticked one.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    for (const Engine e : kEngines) {
        // B is entry 1. The click on its box selected it as well, so 1 is still the selected index
        // after the rebuild.
        engineRow(e, "redisplay with B unticked")
            << 1 << -1 << "R" << QStringList{"A+", "B-", "C+"} << 1 << QStringList{"A:a1", "C:c1"} << QStringList{"B"};
        engineRow(e, "redisplay all ticked")
            << -1 << -1 << "R" << QStringList{"A+", "B+", "C+"} << -1 << QStringList{"A:a1", "B:b1", "C:c1"}
            << QStringList{};
        // A swap of two places, not a shift; the tick travels with its name.
        engineRow(e, "move unticked C to first")
            << 2 << -1 << "M" << QStringList{"C-", "B+", "A+"} << 0 << QStringList{"B:b1", "A:a1"} << QStringList{"C"};
        // The first press swaps C and A and leaves the selection on C at 0. The second swaps entry
        // 0 with itself, so the result is the same as after one press.
        engineRow(e, "move twice") << 2 << -1 << "MM" << QStringList{"C-", "B+", "A+"} << 0
                                   << QStringList{"B:b1", "A:a1"} << QStringList{"C"};
        engineRow(e, "move the first") << -1 << 0 << "M" << QStringList{"A+", "B+", "C+"} << 0
                                       << QStringList{"A:a1", "B:b1", "C:c1"} << QStringList{};
        // The move already gives B, A, C. Redisplay then builds from the list in its new order, so
        // it must not bring back the order of the query's fields.
        engineRow(e, "move B then redisplay") << -1 << 1 << "MR" << QStringList{"B+", "A+", "C+"} << 0
                                              << QStringList{"B:b1", "A:a1", "C:c1"} << QStringList{};
    }
}

// The order of the steps matters: the box is clicked before the text, so the text decides the
// selection, and both come before the buttons, which work from the list as it then is.
void ColumnLayoutTest::layoutFollowsList()
{
    TEST_ENGINE();
    QFETCH(int, untick);
    QFETCH(int, select);
    QFETCH(QString, presses);
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);

    TestDatabase db(engine, kScript);
    Window w(db.name());
    w.run(kThree);
    const QStringList before = w.shown();
    QCOMPARE(before, QStringList({"A:a1", "B:b1", "C:c1"}));
    if (untick >= 0)
        w.clickBox(untick);
    if (select >= 0)
        w.clickText(select);
    QCOMPARE(w.shown(), before); // a tick alone changes nothing in the grid
    // Any letter but R presses BitBtn1. The cast gives both branches of the conditional a common
    // type.
    for (const QChar press : presses)
        QTest::mouseClick(press == 'R' ? static_cast<QWidget *>(w->Button2) : w->BitBtn1, Qt::LeftButton);

    QCOMPARE(w.entries(), entries);
    QCOMPARE(w.list()->selectedIndex(), selected);
    QCOMPARE(w.shown(), shown);
    QCOMPARE(w.hidden(), hidden);
    // A hidden column keeps its definition, so the count follows the entries and not the visible
    // columns.
    QCOMPARE(w.grid()->columnDefinitions().size(), entries.size());
}

void ColumnLayoutTest::hiddenColumnIsSkippedByKeys()
{
    TEST_ENGINE();
    TestDatabase db(engine, kScript);
    Window w(db.name());
    w.run(kThree);
    w.clickBox(1);
    QTest::mouseClick(w->Button2, Qt::LeftButton);
    QCOMPARE(w.hidden(), QStringList({"B"}));
    // With B hidden, C must begin where A ends: its left edge equals the width of A, the grid
    // being unscrolled.
    QCOMPARE(w.grid()->columnViewportPosition(2), w.grid()->columnWidth(0));

    w.grid()->setFocus();
    // The starting cell is set explicitly, so that the keys have a known column to leave: Right
    // goes from 0 to 2, Left back to 0, and End to 2, the last visible column.
    w.grid()->setCurrentIndex(w.grid()->model()->index(0, 0));
    QTest::keyClick(w.grid(), Qt::Key_Right);
    QCOMPARE(w.grid()->currentIndex().column(), 2);
    QTest::keyClick(w.grid(), Qt::Key_Left);
    QCOMPARE(w.grid()->currentIndex().column(), 0);
    QTest::keyClick(w.grid(), Qt::Key_End);
    QCOMPARE(w.grid()->currentIndex().column(), 2);
}

void ColumnLayoutTest::customLayoutOutlivesQueries()
{
    TEST_ENGINE();
    TestDatabase db(engine, kScript);
    Window w(db.name());
    w.run(kThree);
    // Redisplay makes the layout a custom one. Without this press the next query would bring its
    // own default columns and the dragged width would not be kept.
    QTest::mouseClick(w->Button2, Qt::LeftButton);
    w.dragBorder(2, 40);
    const int draggedC = w.grid()->columnWidth(2);

    // The columns re-bind by name, ignoring case; X has no column.
    w.run(kOther);
    // The list follows the new query while the grid keeps its three columns. B finds the field b
    // and shows B1; A and C find no field and stay as titled, blank columns.
    QCOMPARE(w.entries(), QStringList({"X+", "b+"}));
    QCOMPARE(w.shown(), QStringList({"A:", "b:B1", "C:"}));
    // A has neither a field nor a width set by the user, so it falls back to the blank width,
    // while C keeps the width it was dragged to.
    QCOMPARE(w.grid()->columnWidth(0), DBGrid::kBlankColumnWidth);
    QCOMPARE(w.grid()->columnWidth(2), draggedC);

    // Closed: the titled columns over one empty row.
    ModalWatcher boxes;
    w.run("Select * From 沒有這個表");
    QCOMPARE(boxes.texts(), QStringList({"SQL語法錯誤!"}));
    QCOMPARE(w.shown(), QStringList({"A:", "B:", "C:"}));
    // The empty row seen in the grid is a placeholder and not a record, so the model still counts
    // 0 rows.
    QCOMPARE(w.grid()->model()->rowCount(), 0);
    QVERIFY(w.grid()->showsPlaceholderRow());

    // An empty field list gives the default layout back: one blank column.
    QTest::mouseClick(w->Button2, Qt::LeftButton);
    // The failed query emptied the list, so this rebuild makes no definitions at all. That ends
    // the custom layout, and the next query shows its own fields X and b again.
    QVERIFY(w.grid()->columnDefinitions().isEmpty());
    QCOMPARE(w.shown(), QStringList({":"}));
    QCOMPARE(w.grid()->columnWidth(0), DBGrid::kBlankColumnWidth);
    w.run(kOther);
    QCOMPARE(w.shown(), QStringList({"X:x1", "b:B1"}));
}

void ColumnLayoutTest::rebuildRestoresOrderAndWidths()
{
    TEST_ENGINE();
    TestDatabase db(engine, kScript);
    Window w(db.name());
    w.run(kThree);
    // The layout must be custom before the drags, since it is the custom layout that carries order
    // and width over to the next query.
    QTest::mouseClick(w->Button2, Qt::LeftButton);
    const int defaultA = w.grid()->columnWidth(0);
    w.dragBorder(0, 50);
    QCOMPARE(w.grid()->columnWidth(0), defaultA + 50);
    w.dragTitle(2, 0);
    QCOMPARE(w.shown(), QStringList({"C:c1", "A:a1", "B:b1"}));

    // The custom layout keeps the user's order and width across a query ...
    w.run(kThree);
    QCOMPARE(w.shown(), QStringList({"C:c1", "A:a1", "B:b1"}));
    // A stands second on screen by now, so its column is looked up by title instead of assuming an
    // index.
    QCOMPARE(w.grid()->columnWidth(w.columnOf("A")), defaultA + 50);
    QCOMPARE(w.entries(), QStringList({"A+", "B+", "C+"})); // the list knows nothing of it

    // ... until the next rebuild, which follows the list with default widths
    // and stays on the current record.
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {},
                      w.grid()->visualRect(w.grid()->model()->index(1, w.columnOf("B"))).center());
    QTest::mouseClick(w->Button2, Qt::LeftButton);
    QCOMPARE(w.shown(), QStringList({"A:a1", "B:b1", "C:c1"}));
    // After the rebuild the columns are again numbered in list order, so A is column 0, and the 50
    // dragged pixels are gone.
    QCOMPARE(w.grid()->columnWidth(0), defaultA);
    // The click before the rebuild made the second record current. Row 1 here shows that
    // rebuilding the columns did not send the grid back to the first record.
    QCOMPARE(w.grid()->currentIndex().row(), 1);
}

void ColumnLayoutTest::moveWithoutSelectionFailsAndChangesNothing_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("refilled");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("shown");
    for (const Engine e : kEngines) {
        // The list and the grid differ on purpose: the refilled list has every entry ticked, while
        // the custom layout still hides B.
        engineRow(e, "after a new query") << true << QStringList{"A+", "B+", "C+"} << QStringList{"A:a1", "C:c1"};
        engineRow(e, "empty list") << false << QStringList{} << QStringList{":"};
    }
}

// Both rows bring the window to the same state by different ways: BitBtn1 enabled with no entry
// selected. Pressing it must then report the index -1 and leave the list and the grid as they
// were.
void ColumnLayoutTest::moveWithoutSelectionFailsAndChangesNothing()
{
    TEST_ENGINE();
    QFETCH(bool, refilled);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, shown);

    TestDatabase db(engine, kScript);
    Window w(db.name());
    if (refilled) {
        // A custom layout, then the same query again: the list is refilled,
        // no entry is selected, and the button stays enabled.
        w.run(kThree);
        // The click on the box also selects B, which is what enables BitBtn1. The second query
        // drops the selection but not the enabled state.
        w.clickBox(1);
        QTest::mouseClick(w->Button2, Qt::LeftButton);
        w.run(kThree);
    } else {
        w.run(kThree);
        // Selecting an entry enables the button, which starts disabled. The failing query then
        // empties the list and leaves nothing selected.
        w.clickText(0);
        // This watcher lives only in this branch, so the message of the failed query is not
        // counted among the boxes checked below.
        ModalWatcher failing;
        w.run("Select * From 沒有這個表");
    }
    QVERIFY(w->BitBtn1->isEnabled());
    QCOMPARE(w.list()->selectedIndex(), -1);
    // Taken from the grid because the two cases differ: B is hidden after the refill, and nothing
    // is hidden with the empty list.
    const QStringList hiddenBefore = w.hidden();

    ModalWatcher boxes;
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList({"List index out of bounds (-1)"}));
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
    QCOMPARE(w.entries(), entries);
    QCOMPARE(w.list()->selectedIndex(), -1);
    QCOMPARE(w.shown(), shown);
    QCOMPARE(w.hidden(), hiddenBefore);
    QVERIFY(w->BitBtn1->isEnabled());

    if (refilled) { // and the window goes on working
        w.clickText(2);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        // C and A swap places. The move rebuilds from the refilled list, where B is ticked, so B
        // becomes visible again too.
        QCOMPARE(w.entries(), QStringList({"C+", "B+", "A+"}));
        QCOMPARE(w.shown(), QStringList({"C:c1", "B:b1", "A:a1"}));
    }
}

void ColumnLayoutTest::programChangesRaiseNoClick()
{
    TEST_ENGINE();
    TestDatabase db(engine, kScript);
    Window w(db.name());
    // The spy is connected before the first query, so signals raised while the list is being
    // filled would be counted as well.
    QSignalSpy clicks(w.list(), &CheckListBox::entryClicked);

    w.run(kThree); // clears, adds and ticks
    QCOMPARE(w.list()->selectedIndex(), -1);
    w.tabIntoList(); // the focus alone selects nothing
    QCOMPARE(w.list()->selectedIndex(), -1);
    w.list()->setSelectedIndex(2);
    w.list()->exchange(2, 0);
    // Entry 0 is selected before BitBtn1Click is called below, because a move without a selection
    // ends in an error box. Here it swaps entry 0 with itself.
    w.list()->setSelectedIndex(0);
    w.list()->setChecked(1, false);
    w.list()->addEntry("D");
    w->BitBtn1Click();
    w.list()->setSelectedIndex(-1);
    w.list()->clearEntries();

    QCOMPARE(clicks.count(), 0);
    // Entries were selected by the program in between, yet the button stays disabled: it takes a
    // selection by the user to enable it.
    QVERIFY(!w->BitBtn1->isEnabled());

    w.run(kThree);
    const double scale = w->logicalDpiY() / 96.0;
    // An entry is 13 pixels high at 96 DPI and grows with the screen: at 144 DPI the scale is 1.5,
    // and 19.5 rounds to 20.
    QCOMPARE(w.list()->visualItemRect(w.list()->item(0)).height(), qRound(13 * scale));
}

void ColumnLayoutTest::userChangesSelection_data()
{
    // input: "text N" / "box N" clicks entry N; "key K" presses K with the
    // focus in the list; "type T" types T there.
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("entries");
    const QStringList all{"Alpha+", "beta+", "備註+"};
    for (const Engine e : kEngines) {
        engineRow(e, "click text") << "text 1" << 1 << all;
        // One click does both: it unticks beta and selects it.
        engineRow(e, "click check box") << "box 1" << 1 << QStringList{"Alpha+", "beta-", "備註+"};
        engineRow(e, "Home") << "key Home" << 0 << all;
        engineRow(e, "End") << "key End" << 2 << all;
        // Nothing is selected at first, yet Down lands on 1, so the arrow keys count from entry 0
        // even without a selection.
        engineRow(e, "Down") << "key Down" << 1 << all;
        engineRow(e, "Right, as Down") << "key Right" << 1 << all;
        // The three entries fit on one page, so PageDown goes to the last.
        engineRow(e, "PageDown") << "key PageDown" << 2 << all;
        // The letter B finds beta by its beginning, without regard to case.
        engineRow(e, "type, other case") << "type B" << 1 << all;
        engineRow(e, "type Chinese") << "type 備" << 2 << all;
    }
}

void ColumnLayoutTest::userChangesSelection()
{
    TEST_ENGINE();
    QFETCH(QString, input);
    QFETCH(int, selected);
    QFETCH(QStringList, entries);

    TestDatabase db(engine, kScript);
    Window w(db.name());
    // The aliases give the entries the names to type at, in mixed case and in Chinese. "Alpha" is
    // quoted because PostgreSQL would fold it to lower case.
    w.run("Select \"A\" AS \"Alpha\", \"B\" AS beta, \"C\" AS 備註 From 三欄");
    QVERIFY(!w->BitBtn1->isEnabled());
    QSignalSpy clicks(w.list(), &CheckListBox::entryClicked);

    const QString how = input.section(' ', 0, 0);
    const QString what = input.section(' ', 1);
    if (how == "text") {
        w.clickText(what.toInt());
    } else if (how == "box") {
        w.clickBox(what.toInt());
    } else {
        // Only the key inputs need the focus brought in first. Tabbing there selects nothing, so
        // the one signal counted below comes from the key itself.
        w.tabIntoList();
        if (how == "key") {
            const QMap<QString, Qt::Key> keys{
                {"Home", Qt::Key_Home}, {"End", Qt::Key_End}, {"Down", Qt::Key_Down}, {"Right", Qt::Key_Right},
                {"PageDown", Qt::Key_PageDown}};
            QTest::keyClick(w.list(), keys.value(what));
        } else {
            // A character such as 備 has no key code, so the event carries it as text with an
            // unknown key.
            QTest::sendKeyEvent(QTest::Click, w.list(), Qt::Key_unknown, what, Qt::NoModifier);
        }
    }

    QCOMPARE(w.list()->selectedIndex(), selected);
    QCOMPARE(w.entries(), entries);
    // Exactly one signal per input, also for the click on a box, which changes both the tick and
    // the selection.
    QCOMPARE(clicks.count(), 1);
    QVERIFY(w->BitBtn1->isEnabled());

    // Nothing disables the button again, not even a new query.
    w.run(kThree);
    QVERIFY(w->BitBtn1->isEnabled());
}

void ColumnLayoutTest::sameSelectionRaisesNothingAndSpaceTicks()
{
    TEST_ENGINE();
    TestDatabase db(engine, kScript);
    Window w(db.name());
    w.run(kThree);
    QSignalSpy clicks(w.list(), &CheckListBox::entryClicked);

    w.tabIntoList();
    QTest::keyClick(w.list(), Qt::Key_Space); // nothing selected: nothing to tick
    QCOMPARE(w.entries(), QStringList({"A+", "B+", "C+"}));
    QCOMPARE(clicks.count(), 0);

    w.clickText(1);
    // The entry is already selected, so this click raises no second signal.
    w.clickText(1);
    QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      w.list()->visualItemRect(w.list()->item(1)).center());
    QCOMPARE(w.list()->selectedIndex(), 1); // a single list cannot lose its selection
    QCOMPARE(clicks.count(), 1);

    // Space toggles the tick of the selected entry B. The selection does not change, so the count
    // stays at 1.
    QTest::keyClick(w.list(), Qt::Key_Space);
    QCOMPARE(w.entries(), QStringList({"A+", "B-", "C+"}));
    QCOMPARE(clicks.count(), 1);

    QTest::keyClick(w.list(), Qt::Key_Up);
    QTest::keyClick(w.list(), Qt::Key_Up); // already at the top
    // The first Up goes from 1 to 0 and raises the second signal; the other has nowhere to go and
    // raises none.
    QCOMPARE(w.list()->selectedIndex(), 0);
    QCOMPARE(clicks.count(), 2);

    // Pressing within a list and dragging to another entry changes it too.
    QWidget *v = w.list()->viewport();
    QTest::mousePress(v, Qt::LeftButton, {}, w.list()->visualItemRect(w.list()->item(0)).center());
    QTest::mouseMove(v, w.list()->visualItemRect(w.list()->item(2)).center());
    QTest::mouseRelease(v, Qt::LeftButton, {}, w.list()->visualItemRect(w.list()->item(2)).center());
    QCOMPARE(w.list()->selectedIndex(), 2);
    // The press falls on entry 0, which is already selected and raises nothing. Only the move to
    // entry 2 adds a signal, and the release adds no other.
    QCOMPARE(clicks.count(), 3);
}

// Columns beyond the right edge are measured once they come into sight:
// alike columns end up alike, wherever they stood when the result came.
void ColumnLayoutTest::columnsOutOfSightAreSizedWhenShown()
{
    std::string create = "CREATE TABLE 寬 (", insert = "INSERT INTO 寬 VALUES (";
    // Forty columns, c10 to c49, with the same text in their single row. Counting from 10 keeps
    // the titles equally long, so differing widths cannot be put down to the names.
    for (int c = 10; c < 50; ++c) {
        create += std::string(c > 10 ? ", " : "") + "c" + std::to_string(c) + " TEXT";
        insert += std::string(c > 10 ? ", " : "") + "'WWWWWWWWWWWWWWWWWWWW'";
    }
    TestDatabase db(create + ");\n" + insert + ");\n");
    Window w(db.name());
    w.run("Select * From 寬");
    const int width = w.grid()->columnWidth(0);
    // The width must exceed that of the title with some margin. This shows that the cell's text
    // was measured, without which the comparisons below would prove little.
    QVERIFY(width > w.header()->fontMetrics().horizontalAdvance("c10") + 8);
    w.grid()->setFocus();
    for (int c = 1; c < w.header()->count(); ++c) {
        // Each press moves one column to the right and brings it into sight. Its width is compared
        // at once, so the measuring must be done by the time the key has been handled.
        QTest::keyClick(w.grid(), Qt::Key_Right);
        const QModelIndex current = w.grid()->currentIndex();
        QCOMPARE(current.column(), c);
        QCOMPARE(w.grid()->columnWidth(c), width);
        const QRect r = w.grid()->visualRect(current);
        // The whole cell must lie inside the viewport, which also fails if the column grew after
        // the grid had scrolled to it. The message gives its place and width for that case.
        QVERIFY2(w.grid()->viewport()->rect().contains(r), qPrintable(QString("column %1 at %2+%3 of %4").arg(c).arg(r.x()).arg(r.width()).arg(w.grid()->viewport()->width())));
    }
}

int main(int argc, char **argv)
{
    // A main of its own runs the tests under the program's Application class. The result of qExec
    // becomes the exit code, which is 0 only if no test failed.
    Application app(argc, argv);
    ColumnLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ColumnLayoutTest.moc"

