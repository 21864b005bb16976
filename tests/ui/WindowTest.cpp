/*
 * Drives the main form with simulated keys, clicks and pastes, then checks what the window shows
 * and what the database holds. A typical test builds its own TestDatabase, opens a Window on its
 * name, types SQL, presses Enter and compares the grid, field list and labels. A ModalWatcher
 * gathers the message boxes, so it must exist before the step that raises one. In the
 * engine-driven tests TEST_ENGINE() comes first, because it supplies the engine the database is
 * built with. Changes are judged by asking the database itself, not the form.
 */
#include "app/Application.h"
#include "data/query/Query.h"
#include "data/work/Connection.h"
#include "data/query/DataSource.h"
#include "data/Messages.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/SilentServer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestWindow.h"
#include "ui/controls/BitBtn.h"
#include "ui/controls/CheckListBox.h"
#include "ui/grid/DBGrid.h"
#include "ui/controls/Label.h"
#include "ui/controls/Memo.h"
#include "ui/MessageBoxes.h"
#include "ui/Unit1.h"
#include "ui/WaitBox.h"

#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// Adds editor shortcuts to TestWindow and inherits its constructors. `w.` reaches these helpers,
// `w->` the controls of the form.
struct Window : TestWindow {
    using TestWindow::TestWindow;

    // Into the SQL editor, in place of its text.
    void typeSql(const QString &sql)
    {
        form->Memo1->setFocus();
        // With the old text selected, the first typed key replaces it; otherwise the new SQL would
        // be inserted into what is there.
        form->Memo1->selectAll();
        typeInto(form->Memo1, sql);
    }
    // Return without a modifier, which runs the query when sent to Memo1. With Ctrl held it breaks
    // the line instead.
    void enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }
};

} // namespace

// Qt Test calls the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same base name, which then runs once per row.
class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithDefaultQuerySelectedAndEnterRunsIt_data() { addEngineRows(); }
    void startsWithDefaultQuerySelectedAndEnterRunsIt();
    void designNamesPlacesAndTexts();
    void repeatedFieldNamesAreNumbered_data() { addEngineRows(); }
    void repeatedFieldNamesAreNumbered();
    void emptyEditorFocusesThenSays();
    void failingQueryEmptiesGridAndListKeepsText_data() { addEngineRows(); }
    void failingQueryEmptiesGridAndListKeepsText();
    void pastedNulIsRefusedAndKept_data() { addEngineRows(); }
    void pastedNulIsRefusedAndKept();
    void statementWithoutRowsReportsItsCount_data() { addEngineRows(); }
    void statementWithoutRowsReportsItsCount();
    void missingDatabaseReportsFirstThenFailsQueries();
    void readOnlyWindowRefusesChanges_data();
    void readOnlyWindowRefusesChanges();
    void unreachableServerReportsItsMessageWithoutPassword();
    void silentServerAtStartShowsTheWindowUnderTheWaitBox();
    void errorBoxFullStop_data();
    void errorBoxFullStop();
    void ctrlEnterBreaksLineAndQueryRunsAsOne_data() { addEngineRows(); }
    void ctrlEnterBreaksLineAndQueryRunsAsOne();
    void tabOrderCyclesSkippingDisabledButton();
    void escapingErrorReachesErrorBoxUnchanged();
    void closingAsksAboutTheUsersTransaction_data();
    void closingAsksAboutTheUsersTransaction();
};

void WindowTest::startsWithDefaultQuerySelectedAndEnterRunsIt()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    Window w(db.name());
    QCOMPARE(w->Memo1->text(), QString("Select * From 訂單"));
    // Selected and focused, the default query can be typed over or run at once.
    QCOMPARE(w->Memo1->textCursor().selectedText(), QString("Select * From 訂單"));
    QCOMPARE(QApplication::focusWidget(), w->Memo1);
    QCOMPARE(w->DBGrid1->model()->columnCount(), 1); // the blank column while closed
    QCOMPARE(w->DBGrid1->columnWidth(0), DBGrid::kBlankColumnWidth);

    w.enter(w->Memo1);
    QCOMPARE(w->Memo1->text(), QString("Select * From 訂單")); // Enter broke no line
    QCOMPARE(w.entries(), QStringList({"訂單編號+", "客戶編號+", "產品編號+", "數量+", "備註+"}));
    // No entry is selected after a query. escapingErrorReachesErrorBoxUnchanged relies on this -1.
    QCOMPARE(w->CheckListBox1->selectedIndex(), -1);
    QCOMPARE(w.rows(), 3);
    QCOMPARE(w.cell(0, 4), QString("急件"));
    QCOMPARE(w->Label4->caption(), QString("訂單"));

    // Activation again (coming back from another window) keeps what was typed.
    w.typeSql("Select 1");
    QWidget other;
    other.show();
    other.activateWindow();
    // Activation arrives through the event loop. Without this wait the form might never lose it,
    // and coming back would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QCOMPARE(w->Memo1->text(), QString("Select 1"));
}

void WindowTest::designNamesPlacesAndTexts()
{
    TestDatabase db;
    Window w(db.name());
    struct Expect { const char *name; QRect rect; };
    const Expect expected[] = {
        {"Label3", {8, 128, 129, 13}}, {"Label4", {152, 128, 73, 13}}, {"DBGrid1", {8, 152, 673, 185}},
        {"Memo1", {8, 24, 433, 97}},   {"CheckListBox1", {448, 24, 153, 97}}, {"Button1", {608, 24, 75, 25}},
        {"Button2", {608, 56, 75, 25}}, {"Memo2", {8, 344, 673, 105}}, {"BitBtn1", {608, 88, 75, 25}},
    };
    // The rectangles are given for 96 dpi. At 120 dpi the scale is 1.25, so DBGrid1 at 8, 152
    // sized 673 x 185 is expected at 10, 190 sized 841 x 231; each number is rounded on its own.
    const double scale = w->logicalDpiY() / 96.0;
    for (const Expect &e : expected) {
        auto *control = w->findChild<QWidget *>(e.name);
        QVERIFY2(control, e.name);
        const QRect r(qRound(e.rect.x() * scale), qRound(e.rect.y() * scale), qRound(e.rect.width() * scale),
                      qRound(e.rect.height() * scale));
        QCOMPARE(control->geometry(), r);
    }
    for (const char *name : {"ADOConnection1", "ADOQuery1", "DataSource1"})
        QVERIFY2(w->findChild<QObject *>(name), name);
    QCOMPARE(w->windowTitle(), QString("Form1"));
    QCOMPARE(w->Button1->text(), QString("查詢"));
    QCOMPARE(w->Button2->text(), QString("重新顯示"));
    QCOMPARE(w->BitBtn1->text(), QString("移至首筆"));
    QVERIFY(!w->BitBtn1->isEnabled());
    QCOMPARE(w->Label1->caption(), QString("欄位名﹕  "));
    QCOMPARE(w->Label2->caption(), QString("請輸入SQL查詢語法﹕  "));
    QCOMPARE(w->Label3->caption(), QString("目前開啟之資料表名﹕  "));
    // split keeps empty parts, so the blank second line counts: six breaks give the seven parts
    // checked next.
    const QStringList help = w->Memo2->text().split("\r\n");
    QCOMPARE(help.size(), 7);
    QCOMPARE(help[1], QString());
    QVERIFY(help[5].startsWith("      DBGrid"));
    QVERIFY(w->Memo2->isReadOnly());
    QVERIFY(w->Button1->isDefault());

    // A smaller window scrolls; the controls keep their places.
    const QRect grid = w->DBGrid1->geometry();
    // Far below the design size at 96 dpi, where the grid ends at 8 + 673 = 681 across and Memo2
    // at 344 + 105 = 449 down, so both scroll bars are needed.
    w->resize(300, 200);
    auto *scroll = w->findChild<QScrollArea *>();
    QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible() && scroll->verticalScrollBar()->isVisible());
    QCOMPARE(w->DBGrid1->geometry(), grid);
}

void WindowTest::repeatedFieldNamesAreNumbered()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    Window w(db.name());
    // ID is quoted because PostgreSQL folds unquoted names to lower case. The second ID gets the
    // suffix _1, while 數量, met once, keeps its name.
    w.typeSql("Select \"ID\", \"ID\", 數量 From 計數");
    w.enter(w->Memo1);
    QCOMPARE(w.entries(), QStringList({"ID+", "ID_1+", "數量+"}));
}

void WindowTest::emptyEditorFocusesThenSays()
{
    TestDatabase db;
    Window w(db.name());
    w->Memo1->clear();
    // Moves the focus away first, so that finding it in Memo1 later is the work of the click.
    w->Button2->setFocus();
    ModalWatcher boxes;
    QWidget *focusWhenShown = nullptr;
    // Asks the form, not QApplication, for its focus widget: while the box is up, the
    // application's focus belongs to the box. This proves the focus moved before the message
    // appeared.
    boxes.onShown([&](QMessageBox *) { focusWhenShown = w->focusWidget(); });
    QTest::mouseClick(w->Button1, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList({"無SQL查詢語法!"}));
    QCOMPARE(boxes.seen[0].title, ui::applicationTitle());
    QCOMPARE(boxes.seen[0].icon, QMessageBox::NoIcon);
    QCOMPARE(focusWhenShown, w->Memo1);
    // The focus comes back with the window's activation, which may take some turns of the event
    // loop, hence the polling.
    QTRY_COMPARE(QApplication::focusWidget(), w->Memo1);
}

void WindowTest::failingQueryEmptiesGridAndListKeepsText()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    Window w(db.name());
    // A good query first, so that there are rows, entries and a table name for the failing one to
    // clear.
    w.enter(w->Memo1);
    QCOMPARE(w.rows(), 3);
    w.typeSql("Select * From 沒有這個表");
    ModalWatcher boxes;
    QString details; // the database's own words, behind the fixed text
    // Copied while the box is up; the box is not there to be asked afterwards.
    boxes.onShown([&](QMessageBox *box) { details = box->detailedText(); });
    w.enter(w->Memo1);
    QCOMPARE(boxes.texts(), QStringList({"SQL語法錯誤!"}));
    QVERIFY2(details.contains(QStringLiteral("沒有這個表")), qPrintable(details));
    QCOMPARE(w->Memo1->text(), QString("Select * From 沒有這個表"));
    QVERIFY(w.entries().isEmpty());
    QVERIFY(!w->ADOQuery1->isOpen());
    // No data rows, yet the grid shows a placeholder row, whose cell must be blank.
    QCOMPARE(w.rows(), 0);
    QVERIFY(w->DBGrid1->showsPlaceholderRow());
    QCOMPARE(w.cell(0, 0), QString());
    QCOMPARE(w->Label4->caption(), QString());
}

void WindowTest::pastedNulIsRefusedAndKept()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    Window w(db.name());
    // Cut off at the NUL, this would read "Update 計數 Set 數量 = 0" and zero the whole table. The sum
    // of 30 at the end shows that no such shortened statement ran.
    const QString text = QStringLiteral("Update 計數 Set 數量 = 0%1 Where 數量 < 0").arg(QChar(0));
    QApplication::clipboard()->setText(text);
    w->Memo1->setFocus();
    w->Memo1->selectAll();
    w->Memo1->paste();
    QCOMPARE(w->Memo1->text(), text);
    ModalWatcher boxes;
    w.enter(w->Memo1);
    QCOMPARE(boxes.texts(), QStringList({"SQL語法錯誤!"}));
    QCOMPARE(w->Memo1->text(), text);
    QCOMPARE(db.scalar("SELECT sum(數量) FROM 計數"), QString("30"));
}

void WindowTest::statementWithoutRowsReportsItsCount()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    Window w(db.name());
    // One row of two: no whole-table change to ask about.
    w.typeSql("Update 計數 Set 數量 = 數量 + 1 Where \"ID\" = 2");
    ModalWatcher boxes;
    w.enter(w->Memo1);
    QCOMPARE(boxes.texts(), QStringList({"SQL指令已執行﹐影響 1 筆資料"}));
    // The rows hold 10 and 20, so one changed row gives 31; a change to both would give 32.
    QCOMPARE(db.scalar("SELECT sum(數量) FROM 計數"), QString("31"));
    QVERIFY(w.entries().isEmpty());
    QVERIFY(!w->ADOQuery1->isOpen());
}

// --read-only: a statement that would change data is refused in words of
// our own, and the grid's cells take no typing.
void WindowTest::readOnlyWindowRefusesChanges_data() { addEngineRows(); }

void WindowTest::readOnlyWindowRefusesChanges()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    // Built directly rather than through Window, to pass the read-only flag; the test therefore
    // shows the form and waits for it itself.
    TForm1 form(db.name(), true);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ModalWatcher boxes;
    form.Memo1->setText(QStringLiteral("Delete From 訂單"));
    form.Button1Click();
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().startsWith(QString::fromUtf8(data::messages::kReadOnlyRefused)),
             qPrintable(boxes.texts().first()));
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("3"));
    form.Memo1->setText(QStringLiteral("Select * From 訂單"));
    form.Button1Click();
    QCOMPARE(form.DataSource1->rowCount(), 3);
    // Columns count from 0, so 3 is 數量, a plain value cell that must refuse editing.
    QVERIFY(!form.DataSource1->flags(form.DataSource1->index(0, 3)).testFlag(Qt::ItemIsEditable));
}

void WindowTest::missingDatabaseReportsFirstThenFailsQueries()
{
    QTemporaryDir dir;
    ModalWatcher boxes;
    QString details;
    boxes.onShown([&details](QMessageBox *box) { details = box->detailedText(); });
    // The box is raised inside this constructor, so the watcher and its callback have to be in
    // place before it.
    TForm1 form(dir.filePath("ORDER.db"));
    QCOMPARE(boxes.seen.size(), 1); // shown while the window was built, before it shows
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
    // Our words, naming the file; the engine's behind them.
    QCOMPARE(boxes.seen[0].text, "資料庫檔案不存在﹕" + dir.filePath("ORDER.db"));
    QVERIFY2(details.startsWith("unable to open database file"), qPrintable(details));
    // Drops the callback, so the box of the failing query below does not overwrite details.
    boxes.onShown({});
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.Memo1, Qt::Key_Return);
    QCOMPARE(boxes.texts().last(), QString("SQL語法錯誤!"));
    // SQLite by default creates a missing file when it opens one. Neither the start nor the failed
    // query may leave an empty database behind.
    QVERIFY(!QFile::exists(dir.filePath("ORDER.db")));
}

void WindowTest::unreachableServerReportsItsMessageWithoutPassword()
{
    REQUIRE_ENGINE(TestDatabase::Engine::Postgres);
    // The password is a marker: no message box text or child widget title may contain its
    // beginning.
    const QString conninfo = QString::fromLocal8Bit(qgetenv("ORDERQUERY_TEST_PG")) +
                             " dbname=沒有這個資料庫 password=sekrit-42";
    ModalWatcher boxes;
    TForm1 form(conninfo);
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
    QVERIFY2(boxes.seen[0].text.contains("does not exist"), qPrintable(boxes.seen[0].text));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.Memo1, Qt::Key_Return);
    QCOMPARE(boxes.texts().last(), QString("SQL語法錯誤!"));
    for (const QString &text : boxes.texts())
        QVERIFY(!text.contains("sekrit"));
    for (QWidget *w : form.findChildren<QWidget *>())
        QVERIFY(!w->windowTitle().contains("sekrit"));
}

// The connection is made behind the wait box: a host that never answers
// leaves the window up, and 取消 ends the attempt.
void WindowTest::silentServerAtStartShowsTheWindowUnderTheWaitBox()
{
    SilentServer host;
    ModalWatcher boxes;
    bool windowShown = false;
    QString waitText;
    // The variable form cannot be used yet, since its constructor is still running while the wait
    // box is up. The window is found by type among the top-level widgets instead.
    const auto find = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TForm1 *>(w))
                return waitBoxOf(w);
        // The cast gives both returns the same pointer type; a bare nullptr would break the
        // deduction of the lambda's return type.
        return static_cast<ui::WaitBox *>(nullptr);
    };
    WhenWaitBoxShows atBox(find, [&](ui::WaitBox *box) {
        // Recorded here and checked after the constructor: a failing QVERIFY in a lambda would
        // leave just the lambda, not the test.
        windowShown = box->parentWidget()->isVisible();
        waitText = box->text();
        QTest::mouseClick(box->cancelButton(), Qt::LeftButton);
    });
    // The 60 second timeout is long enough that the click on the cancel button, not the timeout,
    // ends the attempt.
    TForm1 form(host.conninfo("dbname=x user=y connect_timeout=60"));
    QVERIFY(windowShown);
    QVERIFY2(waitText.contains(QStringLiteral("正在連線到資料庫")), qPrintable(waitText));
    QCOMPARE(boxes.texts(), QStringList{ui::errorBoxText(QString::fromUtf8(data::messages::kConnectCancelled))});
    QVERIFY(!form.ADOConnection1->connected());
}

void WindowTest::errorBoxFullStop_data()
{
    // Each row pairs a raw message with the text expected in the box. A full stop is added after a
    // letter or digit, Chinese characters included; after punctuation or a blank, and for an empty
    // message, nothing is added.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "no such table: x" << "no such table: x.";
    QTest::newRow("digit") << "code 5" << "code 5.";
    QTest::newRow("chinese") << "錯誤" << "錯誤.";
    QTest::newRow("parenthesis") << "List index out of bounds (-1)" << "List index out of bounds (-1)";
    QTest::newRow("exclamation") << "Stop!" << "Stop!";
    QTest::newRow("blank") << "trailing " << "trailing ";
    QTest::newRow("comma") << "a," << "a,";
    QTest::newRow("hyphen") << "a-" << "a-";
    QTest::newRow("full stop") << "done." << "done.";
    // Both rules at once: each tab becomes one space, and the final x gets its full stop.
    QTest::newRow("tabs as spaces") << "ERROR:\tsyntax error\tat x" << "ERROR: syntax error at x.";
    QTest::newRow("empty") << "" << "";
}

void WindowTest::errorBoxFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ui::errorBoxText(message), shown);
}

void WindowTest::ctrlEnterBreaksLineAndQueryRunsAsOne()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    Window w(db.name());
    w.typeSql("Select *");
    // Three modified Returns, but the text expected below has a single break: Ctrl adds it, Shift
    // and Alt leave the text alone.
    QTest::keyClick(w->Memo1, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(w->Memo1, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(w->Memo1, Qt::Key_Return, Qt::AltModifier);
    typeInto(w->Memo1, "From 訂單");
    QCOMPARE(w->Memo1->text(), QString("Select *\r\nFrom 訂單"));
    w.enter(w->Memo1);
    // In the query each line ends with a break, the last one too, unlike in the editor's text.
    QCOMPARE(w->ADOQuery1->sqlText(), QString("Select *\r\nFrom 訂單\r\n"));
    QCOMPARE(w.rows(), 3);
    QCOMPARE(w->Label4->caption(), QString("訂單"));
}

void WindowTest::tabOrderCyclesSkippingDisabledButton()
{
    TestDatabase db;
    Window w(db.name());
    // Starts from Memo1, focused when the window opens, and ends there, so the loop makes one full
    // round. BitBtn1 follows Memo2 but is disabled and must be passed over.
    const QList<QWidget *> forward = {w->CheckListBox1, w->Button1, w->Button2, w->Memo2, w->DBGrid1, w->Memo1};
    for (QWidget *next : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        // A focused push button takes over as default. On Button2, Button1 loses the mark; on a
        // control that is no push button, Button1 has it again.
        QCOMPARE(w->Button1->isDefault(), !qobject_cast<QPushButton *>(next) || next == w->Button1);
    }
    QTest::keyClick(w->Memo1, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w->DBGrid1);
    w->BitBtn1->setEnabled(true);
    w->Memo2->setFocus();
    QTest::keyClick(w->Memo2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->BitBtn1);
    QTest::keyClick(w->BitBtn1, Qt::Key_Escape); // does nothing
    QCOMPARE(QApplication::focusWidget(), w->BitBtn1);
}

void WindowTest::escapingErrorReachesErrorBoxUnchanged()
{
    TestDatabase db;
    Window w(db.name());
    w.enter(w->Memo1);
    // A disabled button ignores clicks, so it is enabled by hand while the selected index is still
    // -1.
    w->BitBtn1->setEnabled(true);
    ModalWatcher boxes;
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton); // no entry selected
    QCOMPARE(boxes.texts(), QStringList({"List index out of bounds (-1)"}));
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
    QCOMPARE(w.entries().first(), QString("訂單編號+")); // nothing changed
}


void WindowTest::closingAsksAboutTheUsersTransaction_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<bool>("commit");
    // Two rows per engine. engineRow fills the first column, so the streamed value lands in
    // "commit".
    for (const TestDatabase::Engine e : kEngines) {
        engineRow(e, "commit") << true;
        engineRow(e, "roll back") << false;
    }
}

void WindowTest::closingAsksAboutTheUsersTransaction()
{
    TEST_ENGINE();
    QFETCH(bool, commit);
    TestDatabase db(engine);
    Window w(db.name());
    ModalWatcher boxes;
    w.run("Begin");
    w.run("Update 計數 Set 數量 = 0 Where \"ID\" = 2");
    w.run("Select * From 計數");
    // Begin and Update return no rows and raise a box each; the Select shows its rows without one.
    QCOMPARE(boxes.texts().size(), 2);

    // Going back keeps the window and the transaction as they were.
    boxes.answerWith(QMessageBox::Cancel);
    QVERIFY(!w->close());
    QCOMPARE(boxes.seen.size(), 3);
    QCOMPARE(boxes.seen.last().title, ui::applicationTitle());
    QVERIFY(boxes.seen.last().text.contains("COMMIT"));
    QVERIFY(w->ADOQuery1->isOpen());
    // The sum of 30 alone could also mean a rollback. That the change was still pending is proved
    // by the commit rows, which end at 10.
    QCOMPARE(db.scalar("SELECT sum(數量) FROM 計數"), QString("30"));

    boxes.answerWith(commit ? QMessageBox::Yes : QMessageBox::No);
    QVERIFY(w->close());
    QCOMPARE(boxes.seen.size(), 4);
    // Row 2 held 20: committing its change to 0 leaves 30 - 20 = 10, rolling back leaves 30.
    QCOMPARE(db.scalar("SELECT sum(數量) FROM 計數"), QString(commit ? "10" : "30"));
}

int main(int argc, char **argv)
{
    // Must exist before any widget is made and outlive the tests, so it is built ahead of qExec,
    // whose result becomes the exit code: nonzero when a test fails.
    Application app(argc, argv);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowTest.moc"
