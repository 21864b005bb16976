// The window while long work runs on the database: the wait box, a window
// that paints and takes no input, and what 取消 leaves, on either engine.
#include "app/Application.h"
#include "data/work/Connection.h"
#include "data/query/DataSource.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/query/Query.h"
#include "data/editing/RowEditor.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/SlowStatements.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestWindow.h"
#include "ui/controls/CheckListBox.h"
#include "ui/grid/DBGrid.h"
#include "ui/grid/GridModel.h"
#include "ui/controls/Label.h"
#include "ui/controls/Memo.h"
#include "ui/MessageBoxes.h"
#include "ui/Unit1.h"
#include "ui/WaitBox.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using Engine = TestDatabase::Engine;

namespace {

// What the box showed while the work ran, seen from inside the wait.
struct WhileWaiting {
    bool shown = false;
    bool busyCursor = false;
    QString title, text;
    qint64 workMs = -1; // how long the work had run as the text was read
    int paints = 0;
};

// Notes the box that is up, resizes the window, types and clicks at it;
// then, once the box says what until looks for, reads its text.
void noteTheBox(TForm1 *form, ui::WaitBox *box, WhileWaiting &seen, const std::function<bool(ui::WaitBox *)> &until)
{
    seen.shown = true;
    seen.title = box->windowTitle();
    seen.busyCursor =
        QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
    {
        const PaintCounter counter(form->DBGrid1->viewport());
        form->resize(form->width() + 40, form->height() + 30);
        (void)QTest::qWaitFor([&] { return counter.paints() > 0; }); // the test checks
        seen.paints = counter.paints();
    }
    typeInto(form->Memo1, QStringLiteral("zz"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    if (until)
        (void)QTest::qWaitFor([&] { return until(box); }); // the test checks
    seen.text = box->text();
    if (const data::DatabaseWork *work = form->ADOConnection1->currentWork())
        seen.workMs = work->elapsedMs();
}

// Once the box is up: notes it, then does what the user does with the box.
struct AtBox : WhenWaitBoxShows {
    AtBox(TForm1 *form, WhileWaiting &seen, std::function<void(ui::WaitBox *)> act,
          std::function<bool(ui::WaitBox *)> until = {})
        : WhenWaitBoxShows([form] { return waitBoxOf(form); },
                           [form, &seen, act, until](ui::WaitBox *box) {
                               noteTheBox(form, box, seen, until);
                               act(box);
                           })
    {
    }
};

void pressCancel(ui::WaitBox *box) { QTest::mouseClick(box->cancelButton(), Qt::LeftButton); }
void pressEscape(ui::WaitBox *box) { QTest::keyClick(box, Qt::Key_Escape); }
// The window system hands a key to the window the focus stayed in.
void pressEscapeInWindow(ui::WaitBox *box)
{
    QTest::keyClick(box->parentWidget()->window()->windowHandle(), Qt::Key_Escape);
}

} // namespace

class WaitBoxTest : public QObject {
    Q_OBJECT
private slots:
    void cancelledStatement_data();
    void cancelledStatement();
    void cancelledGridWriteWaitingForALock_data() { addEngineRows(); }
    void cancelledGridWriteWaitingForALock();
    void cancelledReadToEndKeepsItsRows_data() { addEngineRows(); }
    void cancelledReadToEndKeepsItsRows();
    void cancelAfterTheLastRowsLeavesTheRowsInOrder();
    void cancelThatEndsTheUsersTransactionAsksFirst();
    void closingCancelsFirst_data() { addEngineRows(); }
    void closingCancelsFirst();
};

void WaitBoxTest::cancelledStatement_data()
{
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<bool>("update");
    QTest::addColumn<int>("press"); // 0 取消, 1 Esc in the box, 2 Esc in the window
    addRowsForEngines([](Engine engine, const char *) {
        engineRow(engine, "select, 取消") << false << 0;
        engineRow(engine, "select, Esc") << false << 1;
        engineRow(engine, "select, Esc in the window") << false << 2;
        engineRow(engine, "update, 取消") << true << 0;
    });
}

void WaitBoxTest::cancelledStatement()
{
    TEST_ENGINE();
    QFETCH(bool, update);
    QFETCH(int, press);
    TestDatabase db(engine);
    const QString before = db.scalar("SELECT sum(數量) FROM 訂單");
    TestWindow w(db.name());
    w.run("Select * From 訂單");
    QVERIFY(w->ADOQuery1->isOpen());
    ModalWatcher boxes;
    WhileWaiting seen;
    AtBox atBox(w.form.get(), seen, press == 2 ? pressEscapeInWindow : press == 1 ? pressEscape : pressCancel);
    const QString sql = update ? slowUpdate(engine) : slowCount(engine);
    w.run(sql);

    QVERIFY(seen.shown);
    QVERIFY(seen.busyCursor);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(seen.title, ui::applicationTitle());
    QVERIFY2(seen.text.startsWith(QStringLiteral("正在執行SQL指令")), qPrintable(seen.text));
    // The whole seconds the work had run, at most.
    const QRegularExpressionMatch seconds = QRegularExpression(QStringLiteral("已經過 (\\d+) 秒")).match(seen.text);
    QVERIFY2(seconds.hasMatch(), qPrintable(seen.text));
    QVERIFY2(seconds.captured(1).toInt() * 1000 <= seen.workMs, qPrintable(seen.text + " " + QString::number(seen.workMs)));
    QVERIFY(seen.paints > 0);
    QVERIFY(!waitBoxOf(w.form.get())->isVisible());
    // The query stays closed as after a failed one, the editor as it was.
    QVERIFY(!w->ADOQuery1->isOpen());
    QCOMPARE(w->Memo1->text(), sql);
    QCOMPARE(w->CheckListBox1->entryCount(), 0);
    QCOMPARE(w->Label4->caption(), QString());
    QCOMPARE(boxes.texts(), update ? QStringList{QStringLiteral("SQL指令已取消﹐資料庫沒有任何變更")} : QStringList{});
    QCOMPARE(db.scalar("SELECT sum(數量) FROM 訂單"), before);
    // The next query runs on the same connection.
    w.run("Select * From 訂單");
    QVERIFY(w->ADOQuery1->isOpen());
    QVERIFY(w->CheckListBox1->entryCount() > 0);
}

void WaitBoxTest::cancelledGridWriteWaitingForALock()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    TestWindow w(db.name());
    w.run("Select * From 訂單 Order By 訂單編號");
    const QString stored = db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001");
    QVERIFY(w->DataSource1->setData(w->DataSource1->index(0, 3), QStringLiteral("77")));
    OtherUser other(db);
    lockOrder1001(other, engine);
    ModalWatcher boxes;
    WhileWaiting seen;
    const QString waitingForTheLock = QStringLiteral("另一位資料庫使用者正鎖住這些資料");
    AtBox atBox(w.form.get(), seen, pressCancel, [&](ui::WaitBox *box) { return box->text().startsWith(waitingForTheLock); });
    QVERIFY(!w->DBGrid1->postEditing());
    other.exec("COMMIT");

    QVERIFY(seen.shown);
    QVERIFY2(seen.text.startsWith(waitingForTheLock), qPrintable(seen.text));
    QCOMPARE(boxes.seen.size(), 1); // as after a failed write
    QCOMPARE(w->DataSource1->editor()->rowState(0), data::RowEditor::RowState::Edit);
    QCOMPARE(w->DataSource1->index(0, 3).data(Qt::EditRole).toString(), QString("77"));
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001"), stored);
    QVERIFY(w->DBGrid1->postEditing());
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001"), QString("77"));
}

void WaitBoxTest::cancelledReadToEndKeepsItsRows()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    TestWindow w(db.name());
    w.run(endlessRows(engine));
    QVERIFY(w->ADOQuery1->isOpen());
    // The rows read, not the grid's row range of them: half a second may read millions.
    QAbstractItemModel *rows = w->DataSource1;
    ModalWatcher boxes;
    int read = 0;
    for (int round = 0; round < 2; ++round) {
        WhileWaiting seen;
        AtBox atBox(w.form.get(), seen, pressCancel);
        w->DBGrid1->setFocus();
        QTest::keyClick(w->DBGrid1, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(seen.shown);
        QVERIFY2(seen.text.startsWith(QStringLiteral("正在讀取資料…已讀取 ")), qPrintable(seen.text));
        // The rows read so far stay; the next Ctrl+End goes on from there.
        QVERIFY(w->ADOQuery1->isOpen());
        QVERIFY(rows->rowCount() > read);
        read = rows->rowCount();
        QCOMPARE(rows->index(read - 1, 0).data(Qt::EditRole).toString(), QString::number(read));
        QCOMPARE(static_cast<GridModel *>(w->DBGrid1->model())->allRows(), read); // the grid reaches them
        QVERIFY(rows->canFetchMore({}));
    }
    QCOMPARE(w->CheckListBox1->entryCount(), 1);
    QCOMPARE(boxes.seen.size(), 0);
}

// Ctrl+End on SQLite shows the last rows first; 取消 while the middle is
// read (held half way) leaves the rows read in order, the last rows gone
// with the rest, and the grid on the last row read, in the column it was
// in. Ctrl+End then reads all.
void WaitBoxTest::cancelAfterTheLastRowsLeavesTheRowsInOrder()
{
    constexpr int kRows = 150000;
    TestDatabase db(Engine::Sqlite, "CREATE TABLE 大表 (編號 INTEGER PRIMARY KEY, 值 INTEGER);"
                                    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 150000) "
                                    "INSERT INTO 大表 SELECT i, i FROM s;");
    TestWindow w(db.name());
    auto *grid = static_cast<GridModel *>(w->DBGrid1->model());
    grid->setRangeRows(10000); // the last rows come in a range of their own
    ModalWatcher boxes;
    holdReadsAtRow(kRows / 2);
    w.run("Select *, 等候(編號) As 候 From 大表");
    QAbstractItemModel *rows = w->DataSource1;
    // Every row in, filled and out again, by Qt's rules.
    QAbstractItemModelTester sourceRules(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester gridRules(grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    bool lastRowsRead = false, lastRowsFirst = false;
    connect(w->DataSource1, &data::DataSource::lastRowsRead, this, [&] {
        lastRowsRead = true;
        lastRowsFirst = rows->rowCount() == kRows;
    });
    int rowsAtDrop = -1, currentAtDrop = -1, columnAtDrop = -1;
    connect(w->DataSource1, &data::DataSource::lastRowsDropped, this, [&] {
        rowsAtDrop = rows->rowCount();
        currentAtDrop = grid->rangeStart() + w->DBGrid1->currentIndex().row();
        columnAtDrop = w->DBGrid1->currentIndex().column();
    });
    WhileWaiting seen;
    AtBox atBox(w.form.get(), seen, [&](ui::WaitBox *box) {
        // The box may come before the last rows on a loaded machine.
        static_cast<void>(QTest::qWaitFor([&] { return lastRowsRead; }, 120000));
        pressCancel(box);
        holdReadsAtRow(0); // the engine meets the cancel once the row goes on
    });
    w->DBGrid1->setFocus();
    w->DBGrid1->setCurrentIndex(grid->index(0, 1));
    const int before = rows->rowCount();
    QTest::keyClick(w->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    holdReadsAtRow(0);
    QVERIFY(seen.shown);
    QVERIFY2(lastRowsFirst, qPrintable(QString("%1 rows before Ctrl+End, last rows %2").arg(before).arg(lastRowsRead ? "read" : "not read")));
    const int kept = rows->rowCount();
    QVERIFY2(kept >= kRows / 2 - 1 && kept < kRows - 2048, qPrintable(QString::number(kept)));
    for (int row = 0; row < kept; row += 997)
        QCOMPARE(rows->index(row, 1).data(Qt::EditRole).toString(), QString::number(row + 1));
    QCOMPARE(rows->index(kept - 1, 1).data(Qt::EditRole).toString(), QString::number(kept));
    QCOMPARE(grid->allRows(), kept);
    // The last row read then (the view may read a screen more as it goes there).
    QVERIFY2(currentAtDrop >= kRows / 2 - 2 && currentAtDrop < rowsAtDrop && rowsAtDrop <= kept,
             qPrintable(QString("%1 of %2").arg(currentAtDrop).arg(rowsAtDrop)));
    QCOMPARE(columnAtDrop, 1);
    QVERIFY(w->DBGrid1->currentIndex().isValid());
    QVERIFY(rows->canFetchMore({}));

    QTest::keyClick(w->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(grid->rangeStart() + w->DBGrid1->currentIndex().row(), kRows - 1);
    QCOMPARE(rows->rowCount(), kRows);
    for (int row = 0; row < kRows; row += 997)
        QCOMPARE(rows->index(row, 1).data(Qt::EditRole).toString(), QString::number(row + 1));
    QCOMPARE(boxes.seen.size(), 0);
}

// SQLite undoes the whole transaction when it stops a write in it: 取消 asks
// first, and 繼續等候 leaves the work running.
void WaitBoxTest::cancelThatEndsTheUsersTransactionAsksFirst()
{
    TestDatabase db(Engine::Sqlite);
    TestWindow w(db.name());
    ModalWatcher boxes;
    int questions = 0;
    boxes.onShown([&](QMessageBox *box) {
        const bool question = box->objectName() == QStringLiteral("CancelEndsTransactionBox");
        questions += question;
        boxes.answerWith(!question ? QMessageBox::NoButton : questions == 1 ? QMessageBox::No : QMessageBox::Yes);
    });
    w.run("Begin");
    w.run("Update 訂單 Set 數量 = 99 Where 訂單編號 = 1003");
    bool ranOn = false;
    WhileWaiting seen;
    AtBox atBox(w.form.get(), seen, [&](ui::WaitBox *box) {
        pressCancel(box);
        const data::DatabaseWork *work = w->ADOConnection1->currentWork();
        ranOn = work && !work->isCancelled();
        pressCancel(box);
    });
    w.run(slowUpdate(Engine::Sqlite));
    QVERIFY(seen.shown);
    QCOMPARE(questions, 2);
    QVERIFY(ranOn);
    QCOMPARE(boxes.texts().mid(boxes.texts().size() - 2),
             (QStringList{"SQL指令已取消", QString::fromUtf8(data::messages::kUserTransactionEnded)}));
    QVERIFY(!w->ADOConnection1->backend().userTransactionOpen());
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1003"), QString("3"));
}

void WaitBoxTest::closingCancelsFirst()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    TestWindow w(db.name());
    WhileWaiting seen;
    AtBox atBox(w.form.get(), seen, [&](ui::WaitBox *) { w->close(); });
    w.run(slowCount(engine));
    QVERIFY(seen.shown);
    QVERIFY(!w->ADOQuery1->isOpen());
    QTRY_VERIFY(!w->isVisible());
    // The database is closed cleanly: SQLite's last connection folds its
    // write-ahead log back and removes it.
    w.form.reset();
    if (engine == Engine::Sqlite) {
        QVERIFY(!QFile::exists(db.name() + "-wal"));
        QVERIFY(!QFile::exists(db.name() + "-shm"));
    }
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    WaitBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WaitBoxTest.moc"
