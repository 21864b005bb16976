/*
 * Each test builds its own database, opens a window on it, runs a query, acts on the grid, then
 * compares what the grid shows with what the database holds, so no state passes from one test to
 * the next. The rule under test is that a changed cell stays pending in the row editor until its
 * row is left by a move, a new query or closing the window. Leaving writes the row, and a failed
 * write keeps the user on it with the typed text. Data slots supply the cases, mostly once per
 * engine, as words such as "f2" or "click row 2", which the Window helper turns into keys and
 * clicks. Where message boxes matter, a ModalWatcher exists before the first action, because a
 * modal box holds up the call that raised it.
 */
#include "data/Messages.h"
// Editing rows in the result grid of the real window, driven by keys and
// clicks, read back from the database on either engine.
#include "app/Application.h"
#include "data/query/DataSource.h"
#include "data/query/Query.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/SlowStatements.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestWindow.h"
#include "ui/controls/CheckListBox.h"
#include "ui/grid/DBGrid.h"
#include "ui/controls/Label.h"
#include "ui/controls/Memo.h"
#include "ui/MessageBoxes.h"
#include "ui/grid/RecordIndicator.h"
#include "ui/Unit1.h"
#include "data/editing/RowEditor.h"

#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <functional>
#include <memory>

using Engine = TestDatabase::Engine;
using RowState = data::RowEditor::RowState;
using Mark = RecordIndicator::Mark;

namespace {

const char *const kUpdateLost = data::messages::kRowLostForUpdate;
// Sorted by key, so rows 0, 1 and 2 are orders 1001, 1002 and 1003. The tests address columns by
// number: 0 the key, 1 客戶編號, 2 產品編號, 3 數量, 4 備註. A change to the sort or to the table's column
// order shifts those numbers throughout.
const QString kOrders = QStringLiteral("Select * From 訂單 Order By 訂單編號");

// Calls back after each event of that type reaches the widget.
class EventWatcher : public QObject {
public:
    // The filter goes in last, once both members are set, since events may arrive from then on.
    // The target is not owned; Qt drops the filter when either object is destroyed.
    EventWatcher(QWidget *target, QEvent::Type type, std::function<void()> seen)
        : type_(type), seen_(std::move(seen))
    {
        target->installEventFilter(this);
    }
    // A filter sees the event ahead of the widget's own handler, so the callback reads the state
    // that is about to be painted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            seen_();
        // False lets the event go on to the widget; true would swallow it, and the grid would
        // never paint.
        return false;
    }

private:
    QEvent::Type type_;
    // The tests pass lambdas that capture locals by reference, so a watcher has to be declared
    // after those locals and is then destroyed before them.
    std::function<void()> seen_;
};

// Turns the words of the data rows into input and gives short access to the current row, its edit
// state and its indicator mark.
struct Window : TestWindow {
    using TestWindow::TestWindow;

    // Opens the cell editor on the current cell as the user would.
    void open(const QString &how)
    {
        // "typed" matches no branch: nothing is pressed here, and the first character the test
        // types afterwards opens the editor. "click" and "double click" aim at the current cell,
        // so the test must have made the wanted cell current beforehand.
        if (how == "enter")
            key(Qt::Key_Return);
        else if (how == "f2")
            key(Qt::Key_F2);
        else if (how == "click")
            click(currentRow(), grid()->currentIndex().column());
        else if (how == "double click")
            QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(grid()->currentIndex()).center());
    }
    // Leaves the current row the way a data row names it. In "click row 2" the prefix is 10
    // characters long, so mid(10) gives "2" and the click lands on row 2, column 0. QFAIL returns
    // from this function alone: an unknown word marks the test failed, but the caller runs on.
    void move(const QString &how)
    {
        if (how == "down")
            key(Qt::Key_Down);
        else if (how == "up")
            key(Qt::Key_Up);
        else if (how == "page down")
            key(Qt::Key_PageDown);
        else if (how == "ctrl+home")
            key(Qt::Key_Home, Qt::ControlModifier);
        else if (how == "ctrl+end")
            key(Qt::Key_End, Qt::ControlModifier);
        else if (how.startsWith("click row "))
            click(how.mid(10).toInt(), 0);
        else
            QFAIL(qPrintable("no such move: " + how));
    }
    // Gives -1 while the grid has no current cell.
    int currentRow() const { return grid()->currentIndex().row(); }
    // Looks at the current cell only; an editor left open on another cell would not count.
    bool editorOpen() const { return grid()->indexWidget(grid()->currentIndex()) != nullptr; }
    // A source without a row editor has nothing pending, so it reads as Browse instead of being
    // dereferenced.
    RowState state(int row) const { return source()->editor() ? source()->editor()->rowState(row) : RowState::Browse; }
    Mark mark(int row) const { return grid()->recordIndicator()->markOf(row); }
};

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data, calls that first, and
// runs the test once per row it added. The slots without such a partner run once and name SQLite
// themselves. Since Q_OBJECT stands in a .cpp file, the moc output has to be included at the end
// of it.
class GridEditTest : public QObject {
    Q_OBJECT
private slots:
    // A body of addEngineRows() alone means the test varies by nothing but the engine.
    void ctrlZUndoesTheLastWrite_data() { addEngineRows(); }
    void ctrlZUndoesTheLastWrite();
    void editedCellIsWrittenWhenTheRowIsLeft_data();
    void editedCellIsWrittenWhenTheRowIsLeft();
    void longValueIsWrittenWhole_data();
    void longValueIsWrittenWhole();
    void escapeCancelsTheCellThenTheRow_data() { addEngineRows(); }
    void escapeCancelsTheCellThenTheRow();
    void failedPostKeepsTheRowAndWritesNothing_data();
    void failedPostKeepsTheRowAndWritesNothing();
    void newRowIsWrittenAndShowsItsKey_data();
    void newRowIsWrittenAndShowsItsKey();
    void untouchedNewRowIsDropped_data();
    void untouchedNewRowIsDropped();
    void ctrlDeleteAsksFirst_data();
    void ctrlDeleteAsksFirst();
    void readOnlyColumnOpensNoEditor_data();
    void readOnlyColumnOpensNoEditor();
    void valueTakesTypingOnlyWhereTheEditorHoldsIt_data();
    void valueTakesTypingOnlyWhereTheEditorHoldsIt();
    void queryPostsThePendingEdit_data();
    void queryPostsThePendingEdit();
    void failedPostKeepsTheQueryOpen_data() { addEngineRows(); }
    void failedPostKeepsTheQueryOpen();
    void closingTheWindowPostsFirst_data();
    void closingTheWindowPostsFirst();
    void ctrlEndReachesTheLastRowOfTheWholeResult_data() { addEngineRows(); }
    void ctrlEndReachesTheLastRowOfTheWholeResult();
    void ctrlEndWaitsForTheArrivedRowsToBePlaced();
    void ctrlEndPaintsTheLastRowBeforeTheRest();
    void rowsReadForAnExportArePaintedSoon();
    void appendedRowGoesBelowTheWholeResult_data() { addEngineRows(); }
    void appendedRowGoesBelowTheWholeResult();
    void cellOfAnUnfinishedResultOpensAsAnother_data();
    void cellOfAnUnfinishedResultOpensAsAnother();
};

// Crosses the ways to open an editor with the ways to leave a row. The result has three rows, so
// Page Down and Ctrl+End from row 0 both end on row 2, and Ctrl+Home from row 2 ends on row 0.
void GridEditTest::editedCellIsWrittenWhenTheRowIsLeft_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("open"); // how the editor opens; "typed": by the first character
    // False sends the leaving key while the editor is still open, so one key must close the cell,
    // write the row and move.
    QTest::addColumn<bool>("enter");   // Enter closes the editor before the move
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("to");
    addRowsForEngines([](Engine e, const char *name) {
        QTest::addRow("%s/typed, Down from the open editor", name) << e << "typed" << false << 0 << "down" << 1;
        QTest::addRow("%s/typed, Enter, Up", name) << e << "typed" << true << 1 << "up" << 0;
        QTest::addRow("%s/Enter, click on another row", name) << e << "enter" << true << 0 << "click row 2" << 2;
        QTest::addRow("%s/F2, Page Down", name) << e << "f2" << true << 0 << "page down" << 2;
        QTest::addRow("%s/click on the current cell, Ctrl+Home", name) << e << "click" << true << 2 << "ctrl+home" << 0;
        QTest::addRow("%s/F2, Ctrl+End from the open editor", name) << e << "f2" << false << 0 << "ctrl+end" << 2;
    });
}

void GridEditTest::editedCellIsWrittenWhenTheRowIsLeft()
{
    TEST_ENGINE();
    QFETCH(QString, open);
    QFETCH(bool, enter);
    QFETCH(int, from);
    QFETCH(QString, move);
    QFETCH(int, to);
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    w.run(kOrders);
    // The key is read from the grid, so the checks follow whichever row the case starts on: from 0
    // gives 1001, from 1 gives 1002.
    const QString key = w.cell(from, 0);
    const std::string stored = "SELECT 數量 FROM 訂單 WHERE 訂單編號 = " + key.toStdString();
    const QString before = db.scalar(stored);

    // The first click only makes the cell current. The "click" case needs this, as it is the
    // second click, on a cell already current, that opens the editor.
    w.click(from, 3);
    QVERIFY(!w.editorOpen());
    w.open(open);
    w.type("42"); // the editor opens over the cell's text, all selected
    QVERIFY(w.editorOpen());
    QCOMPARE(w.state(from), RowState::Edit);
    QCOMPARE(w.mark(from), Mark::Edit);
    if (enter) {
        w.key(Qt::Key_Return);
        QVERIFY(!w.editorOpen());
        // Focus has to be back on the grid, or the move that follows would go to another widget.
        QCOMPARE(QApplication::focusWidget(), w.grid());
        QCOMPARE(w.cell(from, 3), QString("42"));
    }
    QCOMPARE(db.scalar(stored), before); // written when the row is left, not before

    w.move(move);
    // Leaving the row is what writes it, so the same statement that still gave the old value now
    // gives 42.
    QCOMPARE(db.scalar(stored), QString("42"));
    QCOMPARE(w.cell(from, 3), QString("42"));
    QCOMPARE(w.state(from), RowState::Browse);
    QCOMPARE(w.currentRow(), to);
    // The click cases go to column 0, as move() clicks there; the keys keep the column that was
    // edited.
    QCOMPARE(w.grid()->currentIndex().column(), move.startsWith("click") ? 0 : 3);
    QCOMPARE(w.mark(to), Mark::Current);
    // The selection has to follow the current cell and hold nothing else, with no trace of the row
    // just left.
    QCOMPARE(w.grid()->selectionModel()->selectedIndexes(), QModelIndexList{w.grid()->currentIndex()});
    // Moving to or within the last row must not have appended a new one.
    QCOMPARE(w.rows(), 3);
    QVERIFY(boxes.seen.isEmpty());
}

void GridEditTest::longValueIsWrittenWhole_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("stored");
    // The two ways in put different strain on the editor: a paste hands it the whole length at
    // once, while the "!" tests that a long text loaded from the cell comes back uncut.
    QTest::addColumn<QString>("pasted"); // over the whole text; empty: "!" typed at its end
    QTest::addColumn<QString>("written");
    // Longer than a line edit keeps by default (32,767), and its end differs from its start.
    const QString long40k = QStringLiteral("一二三四五六七八九十").repeated(4000);
    // 4,999 times ten digits plus two characters makes 49,992. A cut at 32,767 would lose the
    // ending, which the comparison then shows.
    const QString long50k = QStringLiteral("0123456789").repeated(4999) + QStringLiteral("尾端");
    const QString lines = QStringLiteral("第一行\n第二行");
    addRowsForEngines([&](Engine e, const char *name) {
        QTest::addRow("%s/40,000 characters, one typed at the end", name) << e << long40k << QString() << long40k + "!";
        QTest::addRow("%s/50,000 characters pasted", name) << e << QStringLiteral("短") << long50k << long50k;
        QTest::addRow("%s/line break kept", name) << e << lines << QString() << lines + "!";
        // A bare LF and a CR LF are separate cases, because an editor that normalises line ends
        // would pass one and change the other.
        QTest::addRow("%s/CR LF kept", name) << e << QStringLiteral("第一行\r\n第二行") << QString()
                                             << QStringLiteral("第一行\r\n第二行!");
    });
}

void GridEditTest::longValueIsWrittenWhole()
{
    TEST_ENGINE();
    QFETCH(QString, stored);
    QFETCH(QString, pasted);
    QFETCH(QString, written);
    // The text is put into the statement unescaped, so a stored value must hold no single quote.
    // The second row gives Down a place to go: on the last row it would append a new record
    // instead.
    TestDatabase db(engine, "CREATE TABLE 長文 (編號 {autokey}, 文 TEXT);"
                            "INSERT INTO 長文 (編號, 文) VALUES (1, '" + stored.toStdString() + "'), (2, '二');");
    Window w(db);
    ModalWatcher boxes;
    w.run("Select * From 長文 Order By 編號");
    // Makes sure the long value arrived in full, so that a later mismatch points to the edit and
    // not to the read.
    QCOMPARE(w.cell(0, 1), stored);
    w.click(0, 1);
    w.key(Qt::Key_F2);
    if (pasted.isEmpty()) {
        // F2 selects the whole text. End drops the selection, so the "!" goes behind the text;
        // without it the "!" would replace everything.
        w.key(Qt::Key_End);
        w.type("!");
    } else {
        // The selection F2 made is kept here, so the paste replaces the old text.
        QApplication::clipboard()->setText(pasted);
        w.key(Qt::Key_V, Qt::ControlModifier);
    }
    w.key(Qt::Key_Return);
    // Compared twice, in the grid once the cell closes and in the database once the row is left,
    // to tell a cut made by the editor from one made by the write.
    QCOMPARE(w.cell(0, 1), written);
    w.key(Qt::Key_Down);
    QVERIFY(boxes.seen.isEmpty());
    QCOMPARE(db.scalar("SELECT 文 FROM 長文 WHERE 編號 = 1"), written);
}

void GridEditTest::escapeCancelsTheCellThenTheRow()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    w.run(kOrders);
    w.click(0, 3);
    w.type("42");
    w.key(Qt::Key_Return);
    // Right stays within the row, so the pending 42 remains unwritten while a second cell is
    // opened.
    w.key(Qt::Key_Right);
    w.type("x");
    QVERIFY(w.editorOpen());

    w.key(Qt::Key_Escape); // the cell
    QVERIFY(!w.editorOpen());
    QCOMPARE(w.cell(0, 4), QString("急件"));
    // The first Escape drops just the open cell: 備註 is 急件 again, while the 42 entered before it
    // stays and the row is still in Edit.
    QCOMPARE(w.cell(0, 3), QString("42"));
    QCOMPARE(w.state(0), RowState::Edit);

    w.key(Qt::Key_Escape); // the row
    QCOMPARE(w.state(0), RowState::Browse);
    QCOMPARE(w.mark(0), Mark::Current);
    QCOMPARE(w.cell(0, 3), QString("5"));
    // Cancelling the row leaves the current cell where it was, in column 4.
    QCOMPARE(w.grid()->currentIndex(), w.grid()->model()->index(0, 4));

    w.key(Qt::Key_Down);
    QCOMPARE(w.currentRow(), 1);
    // Both fields in one comparison: quantity 5 followed by 急件 gives "5急件", so neither the 42 nor
    // the x reached the database when the row was left.
    QCOMPARE(db.scalar("SELECT 數量 || 備註 FROM 訂單 WHERE 訂單編號 = 1001"), QString("5急件"));
    QVERIFY(boxes.seen.isEmpty());
}

// Three reasons for a write to fail, each with a different way of leaving the row: a value of the
// wrong type, a row changed in the meantime, and a value the database refuses.
void GridEditTest::failedPostKeepsTheRowAndWritesNothing_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::string>("other"); // what another program does meanwhile
    QTest::addColumn<QString>("move");
    // The part form serves texts whose wording is the engine's own; there the test asks just for
    // the value or column name it must contain.
    QTest::addColumn<QString>("message"); // the error box's text, or "~part" for a part of it
    QTest::addColumn<std::string>("check");
    QTest::addColumn<QString>("stored");
    addRowsForEngines([](Engine e, const char *name) {
        QTest::addRow("%s/word in a number column", name)
            << e << 3 << "abc" << std::string() << "down" << "~'abc'"
            << std::string("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001") << "5";
        // The other program turns 5 into 50 while 9 is being typed. Afterwards 50 must be stored:
        // the 9 must not overwrite it, and the old 5 must not come back.
        QTest::addRow("%s/row changed by another program", name)
            << e << 3 << "9" << std::string("UPDATE 訂單 SET 數量 = 50 WHERE 訂單編號 = 1001") << "click row 2"
            << ui::errorBoxText(kUpdateLost) << std::string("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001") << "50";
        // Typing nothing after the cell is cleared leaves 客戶編號 empty, which the database rejects;
        // the stored 1 has to survive.
        QTest::addRow("%s/refused by the database", name)
            << e << 1 << "" << std::string() << "ctrl+end" << "~客戶編號"
            << std::string("SELECT 客戶編號 FROM 訂單 WHERE 訂單編號 = 1001") << "1";
    });
}

void GridEditTest::failedPostKeepsTheRowAndWritesNothing()
{
    TEST_ENGINE();
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(std::string, other);
    QFETCH(QString, move);
    QFETCH(QString, message);
    QFETCH(std::string, check);
    QFETCH(QString, stored);
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    w.run(kOrders);
    w.click(0, column);
    w.key(Qt::Key_F2);
    // Clears the text F2 selected. For the case that types nothing, this is what changes the cell;
    // without it the old value would stay and there would be nothing to write.
    w.key(Qt::Key_Backspace);
    w.type(typed);
    w.key(Qt::Key_Return);
    // Runs after the cell was changed and before the row is left, which makes it a conflict
    // between what the grid read and what is stored now.
    if (!other.empty())
        db.exec(other);

    w.move(move);
    // Exactly one box: the refused move must neither pass in silence nor report twice.
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
    if (message.startsWith('~'))
        QVERIFY2(boxes.seen[0].text.contains(message.mid(1)), qPrintable(boxes.seen[0].text));
    else
        QCOMPARE(boxes.seen[0].text, message);
    QCOMPARE(db.scalar(check), stored);
    // The move is refused as a whole: current cell, selection, edit state, mark and typed text are
    // all as before it, so the user can correct the value.
    QCOMPARE(w.currentRow(), 0);
    QCOMPARE(w.grid()->currentIndex().column(), column);
    QCOMPARE(w.grid()->selectionModel()->selectedIndexes(), QModelIndexList{w.grid()->currentIndex()});
    QCOMPARE(w.state(0), RowState::Edit);
    QCOMPARE(w.mark(0), Mark::Edit);
    QCOMPARE(w.cell(0, column), typed);
    QCOMPARE(w.rows(), 3);
    // Focus comes back from the closed box by way of the event loop, hence the waiting form of the
    // comparison.
    QTRY_COMPARE(QApplication::focusWidget(), w.grid());

    w.key(Qt::Key_Escape); // the row as the database holds it now, also after a conflict
    QCOMPARE(w.state(0), RowState::Browse);
    // In the conflict case this is 50, the other program's value, although the grid had read 5.
    QCOMPARE(w.cell(0, column), stored);
    w.key(Qt::Key_Down);
    QCOMPARE(w.currentRow(), 1);
    // Still the one box from before: once the row is cancelled, leaving it writes nothing and so
    // cannot fail again.
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(db.scalar(check), stored);
}

// Each way to start a new row, with the place it should take. Insert on row 1 puts it at 1 and
// pushes the old row down; Down or Tab from the end of the last row, 2, puts it at 3.
void GridEditTest::newRowIsWrittenAndShowsItsKey_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("row"); // where the current cell starts
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("newRow");
    // How the new row is left, and so written. Up suits a row with another above it; in the empty
    // result the new row is 0, so Down is used.
    QTest::addColumn<int>("leave");
    addRowsForEngines([](Engine e, const char *name) {
        QTest::addRow("%s/Insert at the current row", name) << e << kOrders << 1 << 1 << int(Qt::Key_Insert) << 1
                                                            << int(Qt::Key_Up);
        QTest::addRow("%s/Down on the last row", name) << e << kOrders << 2 << 1 << int(Qt::Key_Down) << 3
                                                       << int(Qt::Key_Up);
        QTest::addRow("%s/Tab past the last cell", name) << e << kOrders << 2 << 4 << int(Qt::Key_Tab) << 3
                                                         << int(Qt::Key_Up);
        // Down on a changed new last row writes it and appends another.
        QTest::addRow("%s/Insert into an empty result", name)
            << e << "Select * From 訂單 Where 訂單編號 < 0" << 0 << 1 << int(Qt::Key_Insert) << 0 << int(Qt::Key_Down);
    });
}

void GridEditTest::newRowIsWrittenAndShowsItsKey()
{
    TEST_ENGINE();
    QFETCH(QString, sql);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(int, newRow);
    QFETCH(int, leave);
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    w.run(sql);
    // Three or zero, depending on the query; the count has to grow by one before anything is
    // typed.
    const int rows = w.source()->rowCount();
    w.click(row, column);
    w.key(Qt::Key(key));
    QCOMPARE(w.source()->rowCount(), rows + 1);
    QCOMPARE(w.currentRow(), newRow);
    QCOMPARE(w.state(newRow), RowState::Insert);
    QCOMPARE(w.mark(newRow), Mark::Insert);
    // The key stays empty while the row is new, since the engine assigns it on writing.
    QCOMPARE(w.cell(newRow, 0), QString());

    // Typing starts in column 1 and each Tab closes a cell and moves one to the right, so 3, 1 and
    // 4 land in columns 1, 2 and 3. That gives the "3/1/4" compared below.
    w.click(newRow, 1);
    w.type("3");
    w.key(Qt::Key_Tab);
    w.type("1");
    w.key(Qt::Key_Tab);
    w.type("4");
    // Three filled cells later the table still holds its three orders: moving between cells of a
    // row writes nothing.
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("3"));
    w.key(Qt::Key(leave));

    QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.texts().join('\n')));
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("4"));
    // The largest key is taken to be the new row's, as the engine's keys rise from the 1003
    // already there.
    const QString newKey = db.scalar("SELECT max(訂單編號) FROM 訂單");
    QCOMPARE(w.cell(newRow, 0), newKey); // the engine's key, in the row where it was put
    QCOMPARE(w.cell(newRow, 3), QString("4"));
    QCOMPARE(db.scalar("SELECT 客戶編號 || '/' || 產品編號 || '/' || 數量 FROM 訂單 WHERE 訂單編號 = " +
                       newKey.toStdString()),
             QString("3/1/4"));
    // Asks about the written row by its number, since in the empty result the current row is by
    // then the next new one.
    QCOMPARE(w.state(newRow), RowState::Browse);
}

// A new row nobody typed into must vanish without a box, however it is left. With it at row 1 the
// grid shows 1001, the new row, 1002, 1003, so "click row 3" hits 1003, which then moves up to row
// 2.
void GridEditTest::untouchedNewRowIsDropped_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("currentKey"); // the order the current row shows afterwards
    addRowsForEngines([](Engine e, const char *name) {
        QTest::addRow("%s/Up", name) << e << "up" << "1001";
        QTest::addRow("%s/click on a row below", name) << e << "click row 3" << "1003";
        // Escape and a change of focus do not move the current cell, so 1002 slides back into row
        // 1 and becomes the current order.
        QTest::addRow("%s/Esc", name) << e << "esc" << "1002";
        QTest::addRow("%s/focus to the SQL editor", name) << e << "focus" << "1002";
        QTest::addRow("%s/Insert again", name) << e << "insert" << "";
    });
}

void GridEditTest::untouchedNewRowIsDropped()
{
    TEST_ENGINE();
    QFETCH(QString, leave);
    QFETCH(QString, currentKey);
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    w.run(kOrders);
    w.click(1, 1);
    w.key(Qt::Key_Insert);
    QCOMPARE(w.rows(), 4);
    // These three ways of leaving are not moves between rows, so they are handled here; the rest
    // go to move(), which fails on a word it does not know.
    if (leave == "esc")
        w.key(Qt::Key_Escape);
    else if (leave == "focus")
        QTest::mouseClick(w->Memo1, Qt::LeftButton);
    else if (leave == "insert")
        w.key(Qt::Key_Insert);
    else
        w.move(leave);

    QVERIFY(boxes.seen.isEmpty());
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("3"));
    if (leave == "insert") { // the one new row left is the second one
        QCOMPARE(w.rows(), 4);
        QCOMPARE(w.state(1), RowState::Insert);
        QCOMPARE(w.currentRow(), 1);
        return;
    }
    QCOMPARE(w.rows(), 3);
    // The row editor itself must be idle too; three rows in the grid alone would not prove that
    // the pending insert is gone.
    QVERIFY(!w.source()->editor()->isEditing());
    const QStringList keys{w.cell(0, 0), w.cell(1, 0), w.cell(2, 0)};
    QCOMPARE(keys, QStringList({"1001", "1002", "1003"}));
    // Compared by key, not by row number, because rows below the dropped one have shifted up.
    QCOMPARE(w.cell(w.currentRow(), 0), currentKey);
    QCOMPARE(w.mark(w.currentRow()), Mark::Current);
}

// Starts on row 1 in each case. After a delete, 1003 moves up into the place of 1002 and becomes
// current; after Cancel or a refusal the current row is unchanged.
void GridEditTest::ctrlDeleteAsksFirst_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("box"); // its text, or "~part" for an error box holding that part
    QTest::addColumn<QString>("orders"); // left in the database
    QTest::addColumn<QStringList>("shown"); // the first column of the grid afterwards
    QTest::addColumn<QString>("currentKey");
    addRowsForEngines([](Engine e, const char *name) {
        QTest::addRow("%s/OK deletes", name) << e << kOrders << int(QMessageBox::Ok) << "Delete record?"
                                             << "2" << QStringList{"1001", "1003"} << "1003";
        QTest::addRow("%s/Cancel keeps", name) << e << kOrders << int(QMessageBox::Cancel)
                                               << "Delete record?" << "3"
                                               << QStringList{"1001", "1002", "1003"} << "1002";
        // The grouped query has one row per customer and no key to find a single order by, so the
        // delete is refused. Its first column holds the customers 1 and 2, hence the current key
        // "2".
        QTest::addRow("%s/no table to delete from", name)
            << e << "Select 客戶編號, count(*) From 訂單 Group By 客戶編號 Order By 客戶編號" << int(QMessageBox::Ok)
            << "~" + QString::fromUtf8(data::messages::kNoDeleteNoKey) << "3" << QStringList{"1", "2"}
            << "2";
    });
}

void GridEditTest::ctrlDeleteAsksFirst()
{
    TEST_ENGINE();
    QFETCH(QString, sql);
    QFETCH(int, answer);
    QFETCH(QString, box);
    QFETCH(QString, orders);
    QFETCH(QStringList, shown);
    QFETCH(QString, currentKey);
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher watcher;
    // Set before the key is pressed: the box runs inside that key press, which returns only after
    // it is answered.
    watcher.answerWith(QMessageBox::StandardButton(answer));
    QMessageBox::StandardButtons buttons;
    QStringList buttonTexts; // fixed, whatever Qt's translations say
    // The buttons are noted while the box is up, since it may be gone once the key press returns.
    // Within the lambda, box is the message box and hides the fetched text of the same name.
    watcher.onShown([&](QMessageBox *box) {
        buttons = box->standardButtons();
        for (QAbstractButton *button : box->buttons())
            buttonTexts << button->text();
    });
    w.run(sql);
    w.click(1, 0);
    w.key(Qt::Key_Delete, Qt::ControlModifier);

    QCOMPARE(watcher.seen.size(), 1);
    if (box.startsWith('~')) { // refused without asking
        QVERIFY2(watcher.seen[0].text.contains(box.mid(1)), qPrintable(watcher.seen[0].text));
        QCOMPARE(watcher.seen[0].icon, QMessageBox::Critical);
    } else {
        QCOMPARE(watcher.seen[0].text, box);
        QCOMPARE(watcher.seen[0].title, QString("Confirm"));
        QCOMPARE(buttons, QMessageBox::Ok | QMessageBox::Cancel);
        // Sorted, so that the check does not depend on the order in which the box lists its
        // buttons.
        buttonTexts.sort();
        QCOMPARE(buttonTexts, (QStringList{"Cancel", "OK"}));
    }
    // The database is counted apart from the grid: after Cancel or a refusal a row missing from
    // either one would be wrong.
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), orders);
    QStringList keys;
    for (int r = 0; r < w.rows(); ++r)
        keys << w.cell(r, 0);
    QCOMPARE(keys, shown);
    QCOMPARE(w.cell(w.currentRow(), 0), currentKey);
    QCOMPARE(w.mark(w.currentRow()), Mark::Current);
}

// Cells that take no input, for two different reasons: a key the engine assigns, and an expression
// such as 數量 * 2 that has no column to write to. The last case is the counter-check, a plain
// column opened by the same click.
void GridEditTest::readOnlyColumnOpensNoEditor_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("open");
    QTest::addColumn<bool>("opens");
    addRowsForEngines([](Engine e, const char *name) {
        const QString expression = "Select 訂單編號, 數量 * 2 From 訂單 Order By 訂單編號";
        QTest::addRow("%s/engine's key, typed", name) << e << kOrders << 0 << "typed" << false;
        QTest::addRow("%s/engine's key, F2", name) << e << kOrders << 0 << "f2" << false;
        QTest::addRow("%s/expression, Enter", name) << e << expression << 1 << "enter" << false;
        QTest::addRow("%s/expression, click on the current cell", name) << e << expression << 1 << "click" << false;
        QTest::addRow("%s/plain column, click on the current cell", name) << e << kOrders << 4 << "click" << true;
    });
}

void GridEditTest::readOnlyColumnOpensNoEditor()
{
    TEST_ENGINE();
    QFETCH(QString, sql);
    QFETCH(int, column);
    QFETCH(QString, open);
    QFETCH(bool, opens);
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    w.run(sql);
    const QString before = w.cell(0, column);
    w.click(0, column);
    w.open(open);
    // With an editor open the 7 goes into it. Without one it reaches the grid, where an item view
    // would by default search for a row beginning with it.
    w.type("7");
    QCOMPARE(w.editorOpen(), opens);
    QCOMPARE(w.currentRow(), 0); // typing never jumps to another row
    if (!opens) {
        QCOMPARE(w.cell(0, column), before);
        // No editor on screen is not enough: the row must not have been put into Edit either, or
        // leaving it would try to write.
        QVERIFY(!w.source()->editor()->isEditing());
    }
    QVERIFY(boxes.seen.isEmpty());
}

void GridEditTest::valueTakesTypingOnlyWhereTheEditorHoldsIt_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("column"); // 1: BLOB (bytea), 2: TEXT
    QTest::addColumn<std::string>("value"); // as SQL, for the engine
    QTest::addColumn<QString>("how");       // "typed", "f2", "enter": how the editor is opened; "null": Shift+Delete
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // hex of the bytes stored afterwards, or NULL
    QTest::addColumn<QString>("reason"); // the tooltip of F2 and Enter; empty: the editor opens
    QTest::addColumn<bool>("opensBox"); // typing opens the value box instead, which is cancelled
    const QString blob = QString::fromUtf8(data::messages::kValueIsBlob);
    const QString notUtf8 = QString::fromUtf8(data::messages::kValueNotExactText);
    addRowsForEngines([&](Engine e, const char *name) {
        const bool pg = TestDatabase::isPostgres(e);
        // The same three bytes, 00 ff 41, in each engine's own notation, so both engines share the
        // expected hex text.
        const std::string bytes = pg ? "'\\x00ff41'::bytea" : "x'00ff41'";
        QTest::addRow("%s/BLOB, typed", name) << e << 1 << bytes << "typed" << "7" << "00ff41" << blob << true;
        QTest::addRow("%s/BLOB, F2", name) << e << 1 << bytes << "f2" << "7" << "00ff41" << blob << true;
        QTest::addRow("%s/BLOB, Enter", name) << e << 1 << bytes << "enter" << "7" << "00ff41" << blob << true;
        // Shift+Delete needs no editor, so it can set NULL even where the bytes cannot be shown as
        // text.
        QTest::addRow("%s/BLOB, Shift+Delete", name) << e << 1 << bytes << "null" << "" << "NULL" << "" << false;
        // A NULL holds no bytes that typing could destroy, so the editor opens even in a BLOB
        // column; "ab" is stored as 61 62.
        QTest::addRow("%s/NULL in a BLOB column, typed", name) << e << 1 << std::string("NULL") << "typed" << "ab"
                                                               << "6162" << "" << false;
        // QString::fromUtf8 would take it for a byte-order mark and drop it.
        QTest::addRow("%s/text with a leading U+FEFF, F2", name)
            << e << 2 << std::string("'\xEF\xBB\xBF頭'") << "f2" << "!" << "efbbbfe9a0ad21" << "" << false;
        if (pg)
            return; // PostgreSQL's text is UTF-8 and holds no NUL
        // The byte ff never occurs in UTF-8, so 61 ff 62 cannot pass through text and come back
        // the same. The value must stay as stored.
        QTest::addRow("%s/text not UTF-8, typed", name)
            << e << 2 << std::string("CAST(x'61ff62' AS TEXT)") << "typed" << "7" << "61ff62" << notUtf8 << true;
        QTest::addRow("%s/text not UTF-8, F2", name)
            << e << 2 << std::string("CAST(x'61ff62' AS TEXT)") << "f2" << "7" << "61ff62" << notUtf8 << true;
        // A NUL is valid UTF-8, so this value can be edited: 61 00 62 with "!" (21) behind it
        // becomes 61 00 62 21. Text handling that stops at the NUL would lose the 62.
        QTest::addRow("%s/text holding NUL, F2", name)
            << e << 2 << std::string("CAST(x'610062' AS TEXT)") << "f2" << "!" << "61006221" << "" << false;
    });
}

// The line editor holds any UTF-8 text exactly, a NUL and line breaks too;
// a value it cannot hold is not typed over, so that nothing of it is lost:
// typing opens the value box instead.
void GridEditTest::valueTakesTypingOnlyWhereTheEditorHoldsIt()
{
    TEST_ENGINE();
    QFETCH(int, column);
    QFETCH(std::string, value);
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, reason);
    QFETCH(bool, opensBox);
    const bool pg = TestDatabase::isPostgres(engine);
    // The value goes into the column under test and NULL into the other. The second row is there
    // so that Down leaves the first without appending a record.
    TestDatabase db(engine, std::string("CREATE TABLE 值表 (編號 {autokey}, 資料 ") + (pg ? "bytea" : "BLOB") +
                                ", 文 TEXT);"
                                "INSERT INTO 值表 (編號, 資料, 文) VALUES (1, " +
                                (column == 1 ? value : "NULL") + ", " + (column == 2 ? value : "NULL") +
                                "), (2, NULL, NULL);");
    const std::string field = column == 1 ? "資料" : "文";
    // PostgreSQL's encode() takes bytea, so a text column is first turned into its UTF-8 bytes; a
    // bytea column goes in as it is.
    const std::string bytes = pg ? (column == 1 ? field : "convert_to(" + field + ", 'UTF8')") : field;
    // Both statements give lower-case hex, or the word NULL. SQLite's hex() returns an empty
    // string for NULL and upper-case digits otherwise, hence the CASE and lower().
    const std::string check = pg ? "SELECT coalesce(encode(" + bytes + ", 'hex'), 'NULL') FROM 值表 WHERE 編號 = 1"
                                 : "SELECT CASE WHEN " + field + " IS NULL THEN 'NULL' ELSE lower(hex(" + field +
                                       ")) END FROM 值表 WHERE 編號 = 1";
    Window w(db);
    ModalWatcher boxes;
    w.run("Select * From 值表 Order By 編號");
    const QString shown = w.cell(0, column);
    w.click(0, column);
    // Clears any tooltip still up, so that the one compared later comes from this attempt to open
    // the editor.
    QToolTip::hideText();
    if (how == "null") {
        w.key(Qt::Key_Delete, Qt::ShiftModifier);
        // The NULL is pending at this point; it reaches the database when Down leaves the row.
        QVERIFY(w.source()->editor()->isTypedNull(0, column));
    } else {
        w.open(how);
        // F2 and Enter explain a refusal with a tooltip. The typed cases are left out because
        // nothing has been typed yet.
        if (!reason.isEmpty() && how != "typed")
            QTRY_COMPARE(QToolTip::text(), reason);
        // F2 and Enter select the whole text, so End is needed for the "!" to be added behind it.
        // A cell opened by typing has no editor yet.
        if (how != "typed" && w.editorOpen())
            w.key(Qt::Key_End);
        QToolTip::hideText();
        // Has to exist before the typing: the value box is modal, so type() returns only after
        // this callback has cancelled it.
        const WhenModalShows box(QStringLiteral("ValueBox"), [](QWidget *b) { static_cast<QDialog *>(b)->reject(); });
        w.type(typed);
        QCOMPARE(box.shown(), opensBox);
    }
    if (!reason.isEmpty()) {
        if (!opensBox)
            QTRY_COMPARE(QToolTip::text(), reason);
        QVERIFY(!w.editorOpen());
        // Cancelling the value box leaves no pending edit, and the cell shows the same text as
        // before.
        QVERIFY(!w.source()->editor()->isEditing());
        QCOMPARE(w.cell(0, column), shown);
    } else if (how != "null") {
        QVERIFY(w.editorOpen());
        w.key(Qt::Key_Return);
    }
    w.key(Qt::Key_Down);
    QCOMPARE(w.currentRow(), 1);
    QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.texts().join('\n')));
    QCOMPARE(db.scalar(check), stored);
}

// Two ways to start a query, each paired with a different state of the cell: already closed by
// Enter, or still open with 42 in it.
void GridEditTest::queryPostsThePendingEdit_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("editorOpen");
    QTest::addColumn<bool>("button"); // the Query button, else Enter in the SQL editor
    addRowsForEngines([](Engine e, const char *name) {
        QTest::addRow("%s/editor closed, Enter in the SQL editor", name) << e << false << false;
        QTest::addRow("%s/editor open, Query button", name) << e << true << true;
    });
}

void GridEditTest::queryPostsThePendingEdit()
{
    TEST_ENGINE();
    QFETCH(bool, editorOpen);
    QFETCH(bool, button);
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    w.run(kOrders);
    w.click(1, 3);
    w.type("42");
    if (!editorOpen)
        w.key(Qt::Key_Return);
    if (button) {
        QTest::mouseClick(w->Button1, Qt::LeftButton);
    } else {
        // The click gives the SQL editor the focus; leaving the grid this way is part of what the
        // pending row has to come through.
        QTest::mouseClick(w->Memo1, Qt::LeftButton);
        QTest::keyClick(w->Memo1, Qt::Key_Return);
    }
    QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.texts().join('\n')));
    // The write has to come before the query runs again, or the new result would replace the row
    // and its 42 would be lost.
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1002"), QString("42"));
    QVERIFY(w->ADOQuery1->isOpen());
    QCOMPARE(w.cell(1, 3), QString("42")); // read anew
    QVERIFY(!w.source()->editor()->isEditing());
}

void GridEditTest::failedPostKeepsTheQueryOpen()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    w.run(kOrders);
    // Leaves a trace that a fresh run of the query wipes out. While the entry is still unchecked,
    // the query has not run again; once the last entry reads "備註+", it has.
    w->CheckListBox1->setChecked(4, false);
    const QStringList entries = w.entries();
    w.click(1, 3);
    w.type("abc");
    w.key(Qt::Key_Return);

    QTest::mouseClick(w->Memo1, Qt::LeftButton);
    QTest::keyClick(w->Memo1, Qt::Key_Return);
    QCOMPARE(boxes.seen.size(), 1);
    QVERIFY2(boxes.seen[0].text.contains("'abc'"), qPrintable(boxes.seen[0].text));
    // The failed write must stop the new query before the old result is closed, so entries,
    // caption, rows and typed text are all compared with the state before.
    QVERIFY(w->ADOQuery1->isOpen());
    QCOMPARE(w.entries(), entries);
    QCOMPARE(w->Label4->caption(), QString("訂單"));
    QCOMPARE(w.rows(), 3);
    QCOMPARE(w.cell(1, 3), QString("abc"));
    QCOMPARE(w.state(1), RowState::Edit);
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1002"), QString("10"));

    // The click put the focus in the SQL editor; without this, Escape would go there and not
    // cancel the row.
    w->DBGrid1->setFocus();
    w.key(Qt::Key_Escape);
    QCOMPARE(w.cell(1, 3), QString("10"));
    QTest::mouseClick(w->Memo1, Qt::LeftButton);
    QTest::keyClick(w->Memo1, Qt::Key_Return);
    // Still the single box of the first attempt: with the row cancelled nothing is left to write,
    // and the query may run.
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(w.entries().last(), QString("備註+")); // the query ran again
}

void GridEditTest::closingTheWindowPostsFirst_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("closes");
    addRowsForEngines([](Engine e, const char *name) {
        QTest::addRow("%s/write succeeds", name) << e << "42" << true;
        QTest::addRow("%s/write fails", name) << e << "abc" << false;
    });
}

void GridEditTest::closingTheWindowPostsFirst()
{
    TEST_ENGINE();
    QFETCH(QString, typed);
    QFETCH(bool, closes);
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    w.run(kOrders);
    w.click(0, 3);
    w.type(typed);
    w.key(Qt::Key_Return);

    // close() returns false when the window refuses. It may refuse only if the write failed, as
    // closing then would throw the typed text away.
    QCOMPARE(w->close(), closes);
    QCOMPARE(w->isVisible(), !closes);
    QCOMPARE(boxes.seen.size(), closes ? 0 : 1);
    const std::string stored = "SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001";
    // 42 when the write succeeded, otherwise the 5 that was there before.
    QCOMPARE(db.scalar(stored), closes ? typed : QString("5"));
    if (closes)
        return;
    QCOMPARE(w.state(0), RowState::Edit);
    QCOMPARE(w.cell(0, 3), typed);
    w->DBGrid1->setFocus();
    w.key(Qt::Key_Escape);
    // Once the row is cancelled nothing is pending, so the same window closes, and the stored 5 is
    // untouched.
    QVERIFY(w->close());
    QCOMPARE(db.scalar(stored), QString("5"));
}

// The table has 5,000 rows, more than the grid reads at first, so "last row" can mean the last one
// read or the last one of the result. The test tells the two apart.
void GridEditTest::ctrlEndReachesTheLastRowOfTheWholeResult()
{
    TEST_ENGINE();
    TestDatabase db(engine, TestDatabase::bigTableScript());
    Window w(db);
    ModalWatcher boxes;
    w.run("Select * From 大表 Order By 編號");
    const int loaded = w.rows();
    // The precondition of the whole test: if everything were read at once, the steps below would
    // prove nothing.
    QVERIFY(loaded < 5000);

    // Down on the last row read so far reads on; it appends nothing.
    w.grid()->setFocus();
    w.grid()->setCurrentIndex(w.grid()->model()->index(loaded - 1, 1));
    w.key(Qt::Key_Down);
    // The first row not read before. With 100 rows loaded, for instance, Down on row 99 has to
    // land on row 100, and that row must come from the query and not be a new record.
    QCOMPARE(w.currentRow(), loaded);
    QVERIFY(!w.source()->editor()->isEditing());

    w.key(Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(w.currentRow(), 4999);
    // Reaching row 4,999 must have exhausted the result, with exactly 5,000 rows and no new one
    // behind them.
    QVERIFY(!w.grid()->model()->canFetchMore({}));
    QCOMPARE(w.rows(), 5000);
    QCOMPARE(w.grid()->currentIndex().column(), 1);
    QCOMPARE(w.cell(4999, 1), QString("5000"));
    QVERIFY(w.grid()->viewport()->rect().intersects(w.grid()->visualRect(w.grid()->currentIndex())));

    // A write keeps the grid's place.
    w.type("7");
    // Taken after typing, which may itself scroll. The click on the row above then writes 7 to the
    // last row, and the scroll bar must stay at this value.
    const int scrolled = w.grid()->verticalScrollBar()->value();
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {},
                      w.grid()->visualRect(w.grid()->model()->index(4998, 1)).center());
    QCOMPARE(db.scalar("SELECT 值 FROM 大表 WHERE 編號 = 5000"), QString("7"));
    QCOMPARE(w.grid()->verticalScrollBar()->value(), scrolled);
    QCOMPARE(w.currentRow(), 4998);
    QCOMPARE(w.rows(), 5000);

    w.key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(w.currentRow(), 0);
    QCOMPARE(w.grid()->currentIndex().column(), 1);
    QVERIFY(boxes.seen.isEmpty());
}

// Rows read after a new last row would arrive below it: the rest comes first.
// The last row is then current, in sight and painted, and the grid paints as
// ever. A row the user appends shows at once.
void GridEditTest::ctrlEndWaitsForTheArrivedRowsToBePlaced()
{
    TestDatabase db(Engine::Sqlite, TestDatabase::bigTableScript());
    Window w(db);
    w.run("Select * From 大表 Order By 編號");
    bool lastRowPainted = false;
    // Overwrites the flag at each paint, so in the end it tells whether the latest paint had the
    // last row current.
    EventWatcher paints(w.grid()->viewport(), QEvent::Paint, [&] { lastRowPainted = w.currentRow() == 4999; });
    w.grid()->setFocus();
    w.key(Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(w.currentRow(), 4999);
    QTRY_VERIFY(lastRowPainted);
    // Painting must be switched on again for both the cells and the indicator, or the window would
    // stay frozen after the jump.
    QVERIFY(w.grid()->viewport()->updatesEnabled());
    QVERIFY(w.grid()->recordIndicator()->updatesEnabled());
    QVERIFY(w.grid()->viewport()->rect().intersects(w.grid()->visualRect(w.grid()->currentIndex())));
    QCOMPARE(w.grid()->verticalScrollBar()->value(), w.grid()->verticalScrollBar()->maximum());
    QCOMPARE(w.mark(4999), Mark::Current);

    // With everything read, Down on the last row does append: the new record is row 5,000, the
    // 5,001st.
    w.key(Qt::Key_Down);
    QCOMPARE(w.rows(), 5001);
    QCOMPARE(w.currentRow(), 5000);
    QCOMPARE(w.state(5000), RowState::Insert);
    QVERIFY(w.grid()->viewport()->rect().intersects(w.grid()->visualRect(w.grid()->currentIndex())));
}

// On SQLite the last rows come ahead of the rest: the last row is current
// and painted, the scroll bar spanning every row, while the middle is still
// to be read (held half way); then the middle fills in, in order.
void GridEditTest::ctrlEndPaintsTheLastRowBeforeTheRest()
{
    // The SQL below repeats this number as a literal; the two must be changed together.
    constexpr int kRows = 150000;
    TestDatabase db(Engine::Sqlite, "CREATE TABLE 大表 (編號 INTEGER PRIMARY KEY, 值 INTEGER);"
                                    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 150000) "
                                    "INSERT INTO 大表 SELECT i, i FROM s;");
    Window w(db);
    ModalWatcher boxes;
    // Set before the query starts, so that reading cannot get past row 75,000 ahead of the key
    // press.
    holdReadsAtRow(kRows / 2);
    w.run("Select *, 等候(編號) As 候 From 大表");
    QVERIFY(w.rows() < kRows / 2);
    bool paintedEarly = false;
    QString lastCell, middleCell = "?";
    int barMaximum = -1;
    EventWatcher paints(w.grid()->viewport(), QEvent::Paint, [&] {
        // Waits for the first paint with the last row current and all 150,000 rows counted, and
        // skips later ones, so the values noted belong to that moment.
        if (paintedEarly || w.currentRow() != kRows - 1 || w.source()->rowCount() != kRows)
            return;
        paintedEarly = true;
        lastCell = w.cell(kRows - 1, 1);
        // Row 75,010 lies just beyond the held point, so it is not read yet and has to be empty at
        // this paint.
        middleCell = w.cell(kRows / 2 + 10, 1);
        barMaximum = w.grid()->verticalScrollBar()->maximum();
        // Lets the reading of the middle go on, now that the early state has been noted.
        holdReadsAtRow(0);
    });
    w.grid()->setFocus();
    w.grid()->setCurrentIndex(w.grid()->model()->index(0, 1));
    w.key(Qt::Key_End, Qt::ControlModifier);
    // Released again here in case that paint never came: the wait below could otherwise not
    // finish, and the test would hang at the hold instead of failing.
    holdReadsAtRow(0);
    QTRY_VERIFY(w.source()->isFullyRead());
    QVERIFY(paintedEarly);
    QCOMPARE(lastCell, QString::number(kRows));
    QCOMPARE(middleCell, QString());
    QCOMPARE(w.currentRow(), kRows - 1);
    QCOMPARE(w.grid()->currentIndex().column(), 1);
    QCOMPARE(w.rows(), kRows);
    // Unchanged once the middle is read: the bar already spanned all the rows at the early paint,
    // so filling them in does not make it jump.
    QCOMPARE(w.grid()->verticalScrollBar()->maximum(), barMaximum);
    // Samples 151 rows across the result. Values are the row number plus one, so row 997 must hold
    // 998; a block placed wrongly or left empty shows up.
    for (int row = 0; row < kRows; row += 997)
        QCOMPARE(w.cell(row, 1), QString::number(row + 1));
    QVERIFY(boxes.seen.isEmpty());
}

// Nothing waits for them, and none follow: the grid shows them.
void GridEditTest::rowsReadForAnExportArePaintedSoon()
{
    TestDatabase db(Engine::Sqlite, TestDatabase::bigTableScript());
    Window w(db);
    w.run("Select * From 大表 Order By 編號");
    QTemporaryDir dir;
    // An empty text means the export reported no error. It needs the whole result, so afterwards
    // the grid holds all 5,000 rows.
    QCOMPARE(w.grid()->exportCsv(dir.filePath("out.csv")), QString());
    QCOMPARE(w.rows(), 5000);
    QVERIFY(w.grid()->viewport()->updatesEnabled());
    // The scroll range is worked out when the view is laid out, which may happen later in the
    // event loop, so it is waited for.
    QTRY_VERIFY(w.grid()->verticalScrollBar()->maximum() > 0);
}

void GridEditTest::appendedRowGoesBelowTheWholeResult()
{
    TEST_ENGINE();
    TestDatabase db(engine, TestDatabase::bigTableScript());
    Window w(db);
    w.run("Select * From 大表 Order By 編號");
    QVERIFY(w.source()->canFetchMore());
    // Called on the row editor directly, without the grid, so the reading of the remaining rows
    // cannot come from a key handler.
    w.source()->editor()->appendRecord();
    // The rest had to be read before the append: the record of key 5000 is then at row 4,999 and
    // the new one right below it, at 5,000.
    QVERIFY(!w.source()->canFetchMore());
    QCOMPARE(w.source()->rowCount(), 5001);
    QCOMPARE(w.state(5000), RowState::Insert);
    QCOMPARE(w.cell(4999, 1), QString("5000"));
}

// The ways to open a cell, tried while rows are still unread. A plain column must open by each of
// them, and the engine's key must still refuse.
void GridEditTest::cellOfAnUnfinishedResultOpensAsAnother_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("open");
    QTest::addColumn<bool>("opens");
    addRowsForEngines([](Engine e, const char *name) {
        QTest::addRow("%s/plain column, typed", name) << e << 1 << "typed" << true;
        QTest::addRow("%s/plain column, F2", name) << e << 1 << "f2" << true;
        QTest::addRow("%s/plain column, Enter", name) << e << 1 << "enter" << true;
        QTest::addRow("%s/plain column, click on the current cell", name) << e << 1 << "click" << true;
        QTest::addRow("%s/plain column, double click", name) << e << 1 << "double click" << true;
        QTest::addRow("%s/engine's key, typed", name) << e << 0 << "typed" << false;
    });
}

// Which cells take changes may be known only once the last row is read:
// the grid finds out before it answers, whichever way the editor is opened.
void GridEditTest::cellOfAnUnfinishedResultOpensAsAnother()
{
    TEST_ENGINE();
    QFETCH(int, column);
    QFETCH(QString, open);
    QFETCH(bool, opens);
    TestDatabase db(engine, TestDatabase::bigTableScript());
    Window w(db);
    ModalWatcher boxes;
    w.run("Select * From 大表 Order By 編號");
    // Has to hold before the cell is touched, or the case would be the same as with a finished
    // result.
    QVERIFY(w.source()->canFetchMore());
    w.click(0, column);
    QToolTip::hideText();
    w.open(open);
    w.type("7");
    QCOMPARE(w.editorOpen(), opens);
    QCOMPARE(w.currentRow(), 0);
    // The edit must also reach the database, not just open: Enter closes the cell and Down writes
    // the row.
    if (opens) {
        w.key(Qt::Key_Return);
        w.key(Qt::Key_Down);
        QCOMPARE(db.scalar("SELECT 值 FROM 大表 WHERE 編號 = 1"), QString("7"));
    } else {
        // The refusal must give the right reason, the key the engine assigns, and not merely that
        // the result is unfinished.
        QTRY_COMPARE(QToolTip::text(), QString::fromUtf8(data::messages::kColumnAutoIncrement));
        QVERIFY(!w.source()->editor()->isEditing());
    }
    QVERIFY(boxes.seen.isEmpty());
}

// Ctrl+Z in the grid undoes the last write; in the cell editor it is the
// editor's own undo of typing. The menu offers it only when there is one.
void GridEditTest::ctrlZUndoesTheLastWrite()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    w.run(kOrders);
    // Looks the entry up anew at each call, so it reflects the present state; a missing entry
    // counts the same as a disabled one.
    const auto undoAction = [&] {
        QAction *undo = w.menuAction(QStringLiteral("復原上次的變更"));
        return undo && undo->isEnabled();
    };
    QVERIFY(!undoAction());
    w.click(0, 3);
    w.open("f2");
    w.type("42");
    w.key(Qt::Key_Z, Qt::ControlModifier); // the editor's own: the typing goes
    // After 42, undo and 7 the stored value must be 7. Had Ctrl+Z not reached the editor's own
    // undo, it would be 427.
    w.type("7");
    w.key(Qt::Key_Return);
    w.move("down");
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001"), QString("7"));
    QVERIFY(undoAction());
    // The cell is closed now, so the same keys go to the grid and take back the write: 7 becomes 5
    // in the database and in the cell.
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001"), QString("5"));
    QCOMPARE(w.cell(0, 3), QString("5"));
    // One write was made and has been undone, so the entry must be disabled again.
    QVERIFY(!undoAction());
    QVERIFY(boxes.seen.isEmpty());
}

int main(int argc, char **argv)
{
    // The application object has to exist before the first window is created, and it outlives the
    // tests, which run inside qExec(). The result of qExec() becomes the exit code, so it is 0
    // only when no test failed.
    Application app(argc, argv);
    GridEditTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GridEditTest.moc"
