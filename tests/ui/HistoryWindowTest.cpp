/*
 * Drives the query window by key and mouse and checks how it records, recalls and reruns SQL. Each
 * test builds its own database and a Window that hands the form a history file, then acts on Memo1
 * and compares the editor text, the SQL last given to ADOQuery1 and the entries on disk. Writes to
 * the history are awaited through its signals, so a spy has to exist before the key that causes
 * the write.
 */
#include "data/history/History.h"
#include "data/history/HistoryFile.h"
#include "data/query/Query.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestWindow.h"
#include "ui/controls/Memo.h"
#include "ui/Unit1.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr QChar kCaret(0x2038); // ‸ marks the caret in a text; « and » a selection

// The window with a history of its own, by default in a folder that goes with it.
struct Window : TestWindow {
    // Declared before file and history because members are initialised in this order: the default
    // path is taken from folder, and history opens that path.
    QTemporaryDir folder;
    const QString file;
    // The form gets only a raw pointer to this. Members are destroyed before the base class, so
    // without the reset in the destructor the form would outlive the history it points to.
    std::unique_ptr<data::History> history;

    explicit Window(const TestDatabase &db, const QString &historyFile = {})
        : TestWindow(db),
          file(historyFile.isEmpty() ? folder.filePath("history.db") : historyFile),
          history(std::make_unique<data::History>(file))
    {
        // The history box shows the file name of this path in column 1.
        history->setDatabase(db.name());
        form->useHistory(history.get());
    }
    // As in the program: the window goes first, what it asks of the history
    // as it closes included.
    ~Window() { form.reset(); }
    QString path() const { return file; }

    void typeSql(const QString &sql)
    {
        form->Memo1->setFocus();
        // With everything selected, the typing replaces the old text instead of adding to it.
        form->Memo1->selectAll();
        typeInto(form->Memo1, sql);
    }
    // Run as the user would; waits until the history has the entry.
    void runSql(const QString &sql)
    {
        // Created before the key press, or a write that came at once would be missed. When the
        // wait fails, the macro returns from this helper only, and the calling test goes on.
        QSignalSpy written(history.get(), &data::History::written);
        typeSql(sql);
        QTest::keyClick(form->Memo1, Qt::Key_Return);
        QTRY_COMPARE(written.count(), 1);
    }
    void ctrl(Qt::Key key) { QTest::keyClick(form->Memo1, key, Qt::ControlModifier); }

    // Looked up afresh on each call, so null means that no such box exists. list() and column()
    // use the result unchecked and may be called only while the box is there.
    QDialog *box() const { return form->findChild<QDialog *>("HistoryBox"); }
    QTableView *list() const { return box()->findChild<QTableView *>("HistoryList"); }
    QStringList column(int column) const
    {
        QStringList out;
        const QAbstractItemModel *model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, column).data().toString();
        return out;
    }
};

// "ran:TEXT" and the like for each entry in the file, newest first.
QStringList stored(const QString &path)
{
    // Reads the file through an object of its own, so the result shows what has reached the disk
    // and not what the window's history holds in memory. The tests below expect 0 before a
    // statement that ran and 3 before a draft.
    data::HistoryFile file(path);
    QStringList out;
    for (const data::HistoryEntry &e : file.search(QString(), 1000, 1000))
        out << QString::number(int(e.outcome)) + QLatin1Char(':') + e.text;
    return out;
}

} // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT
private slots:
    void ctrlUpAndDownStepThroughTheHistory();
    void historyBoxFindsAndPutsWithoutRunning_data();
    void historyBoxFindsAndPutsWithoutRunning();
    void draftIsSavedWhileTypingAndOnClose();
    void ctrlShiftEnterRunsTheStatementAtTheCaret_data();
    void ctrlShiftEnterRunsTheStatementAtTheCaret();
    void ctrlShiftEnterIsGuardedAsWhatItRuns();
};

void HistoryWindowTest::ctrlUpAndDownStepThroughTheHistory()
{
    TestDatabase db;
    Window w(db);
    w.runSql("Select 1");
    w.runSql("Select 2");
    w.runSql("Select 2"); // the same text twice is one step
    w.typeSql("Select 3");

    const QStringList expected{"Select 2", "Select 1", "Select 1", "Select 2", "Select 3", "Select 3"};
    // Paired with expected by index. The third Up stays on the oldest entry, and the last Down
    // stays on the typed text.
    const Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down};
    for (int i = 0; i < expected.size(); ++i) {
        w.ctrl(keys[i]);
        QTRY_COMPARE(w->Memo1->text(), expected[i]);
    }
    // Nothing recalled was run.
    QCOMPARE(w->ADOQuery1->sqlText(), QString("Select 2\r\n"));

    // What was typed is kept as a draft; typing again starts from the newest.
    w.ctrl(Qt::Key_Up);
    QTRY_COMPARE(w->Memo1->text(), QString("Select 2"));
    typeInto(w->Memo1, " + 0");
    w.ctrl(Qt::Key_Up);
    // The draft is now the newest entry, so one Up from the edited text gives it and not Select 2.
    QTRY_COMPARE(w->Memo1->text(), QString("Select 3"));
    QCOMPARE(w->Memo1->textCursor().position(), int(QString("Select 3").size()));
}

void HistoryWindowTest::historyBoxFindsAndPutsWithoutRunning_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("Enter") << false;
    QTest::newRow("double click") << true;
}

void HistoryWindowTest::historyBoxFindsAndPutsWithoutRunning()
{
    QFETCH(bool, doubleClick);
    TestDatabase db;
    Window w(db);
    ModalWatcher boxes;
    w.runSql("Select * From 訂單 Where 備註 = '急件'");
    w.runSql("Select * From 沒有的表");
    w.runSql("Select 1");
    // The failed statement is in the history as well, since runSql waited for its entry. Its
    // message is the one box expected in the whole test.
    QTRY_COMPARE(boxes.texts(), QStringList{"SQL語法錯誤!"});

    w.ctrl(Qt::Key_R);
    QTRY_VERIFY(w.box() && w.box()->isVisible());
    QTRY_COMPARE(w.column(5), (QStringList{"Select 1", "Select * From 沒有的表", "Select * From 訂單 Where 備註 = '急件'"}));
    QCOMPARE(w.column(2), (QStringList{"已執行", "失敗", "已執行"}));
    QCOMPARE(w.column(1).first(), QFileInfo(db.name()).fileName());

    auto *search = w.box()->findChild<QLineEdit *>("HistorySearch");
    QCOMPARE(QApplication::focusWidget(), search);
    typeInto(search, "急件");
    QTRY_COMPARE(w.column(5), QStringList{"Select * From 訂單 Where 備註 = '急件'"});
    search->clear();
    // Lower case finds From in both longer statements, while Select 1 drops out.
    typeInto(search, "from");
    QTRY_COMPARE(w.column(5).size(), 2);
    QTest::keyClick(search, Qt::Key_Down); // the list's keys move through it
    // Row 1 is the older of the two matches, the 訂單 statement, because the newest comes first.
    QCOMPARE(w.list()->currentIndex().row(), 1);

    if (doubleClick) {
        const QRect cell = w.list()->visualRect(w.list()->currentIndex());
        // An item view takes its mouse events on the viewport, and visualRect gives viewport
        // coordinates.
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w.list()->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        QTest::keyClick(search, Qt::Key_Return);
    }
    QTRY_COMPARE(w->Memo1->text(), QString("Select * From 訂單 Where 備註 = '急件'"));
    QTRY_VERIFY(!w.box());
    QTRY_COMPARE(QApplication::focusWidget(), w->Memo1);
    QCOMPARE(w->ADOQuery1->sqlText(), QString("Select 1\r\n")); // put, not run
    QCOMPARE(boxes.texts().size(), 1);
}

void HistoryWindowTest::draftIsSavedWhileTypingAndOnClose()
{
    TestDatabase db;
    // Outlives both windows, so the second one opens the file the first one left.
    QTemporaryDir folder;
    const QString path = folder.filePath("history.db");
    auto w = std::make_unique<Window>(db, path);
    QSignalSpy drafts(w->history.get(), &data::History::draftWritten);
    w->typeSql("Select '急");
    // A few seconds after the typing, with the program still running: a
    // kill now loses nothing.
    QTRY_COMPARE_WITH_TIMEOUT(drafts.count(), 1, 20000);
    QCOMPARE(stored(path), QStringList{"3:Select '急"});

    // Run as it stands in the end, the text is no draft.
    typeInto((*w)->Memo1, "件'");
    QTest::keyClick((*w)->Memo1, Qt::Key_Return);
    // A single entry: the run has taken the place of the draft saved before it.
    QTRY_COMPARE(stored(path), QStringList{"0:Select '急件'"});

    typeInto((*w)->Memo1, " As a");
    (*w)->close();
    QTRY_COMPARE(stored(path), (QStringList{"3:Select '急件' As a", "0:Select '急件'"}));

    // The next start is as ever: the default query, selected.
    w.reset();
    Window next(db, path);
    QCOMPARE(next->Memo1->text(), QString("Select * From 訂單"));
    QCOMPARE(next->Memo1->textCursor().selectedText(), QString("Select * From 訂單"));
    QTest::keyClick(next->Memo1, Qt::Key_Up, Qt::ControlModifier);
    QTRY_COMPARE(next->Memo1->text(), QString("Select '急件' As a"));
}

void HistoryWindowTest::ctrlShiftEnterRunsTheStatementAtTheCaret_data()
{
    QTest::addColumn<QString>("text"); // ‸ the caret, «…» a selection
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("firstCell");
    QTest::newRow("the second") << "Select 1 As a;\r\nSelect 2 As b‸;\r\nSelect 3" << "Select 2 As b" << "2";
    // A caret right behind the semicolon still belongs to the statement it ends.
    QTest::newRow("after its ;") << "Select 1 As a;‸ Select 2" << "Select 1 As a" << "1";
    QTest::newRow("a selection") << "«Select 1 + 1» As a; Select 2" << "Select 1 + 1" << "2";
    // The count of 3 also shows that the Delete was not run first.
    QTest::newRow("not the Delete before it")
        << "Delete From 訂單;\r\nSelect Count(*) From 訂單‸" << "Select Count(*) From 訂單" << "3";
}

void HistoryWindowTest::ctrlShiftEnterRunsTheStatementAtTheCaret()
{
    QFETCH(QString, text);
    QFETCH(QString, run);
    QFETCH(QString, firstCell);
    TestDatabase db;
    Window w(db);
    ModalWatcher boxes;
    // A marker that is absent gives -1, and from decides below which kind of row this is. The
    // indexes are taken before the markers are removed.
    const qsizetype from = text.indexOf(QChar(0xAB)), to = text.indexOf(QChar(0xBB));
    const qsizetype caret = text.indexOf(kCaret);
    text.remove(QChar(0xAB)).remove(QChar(0xBB)).remove(kCaret);
    w->Memo1->setFocus();
    w->Memo1->setText(text);
    QTextCursor cursor = w->Memo1->textCursor();
    // The editor's positions count a line break once.
    const auto position = [&](qsizetype at) { return int(at - text.left(at).count(QLatin1String("\r\n"))); };
    if (from >= 0) {
        cursor.setPosition(position(from));
        // Removing « moved the end one place to the left: » stood at 13, and the selection of
        // Select 1 + 1 ends at 12.
        cursor.setPosition(position(to - 1), QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(position(caret));
    }
    w->Memo1->setTextCursor(cursor);

    QSignalSpy written(w.history.get(), &data::History::written);
    QTest::keyClick(w->Memo1, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->ADOQuery1->sqlText(), run + QLatin1String("\r\n"));
    QCOMPARE(w->Memo1->text(), text);
    QTRY_COMPARE(w.cell(0, 0), firstCell);
    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(db.scalar("Select Count(*) From 訂單"), QString("3"));
    QTRY_COMPARE(written.count(), 1);
    // Cuts off the outcome before the first colon and keeps later colons of the statement:
    // 0:Select 2 As b gives Select 2 As b.
    QCOMPARE(stored(w.path()).first().section(QLatin1Char(':'), 1), run);
}

// The guard judges the statement run, not the text around it.
void HistoryWindowTest::ctrlShiftEnterIsGuardedAsWhatItRuns()
{
    TestDatabase db;
    Window w(db);
    ModalWatcher boxes; // 復原, the default
    w->Memo1->setFocus();
    w->Memo1->setText("Select * From 訂單;\r\nDelete From 訂單");
    w->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(w->Memo1, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    // Two boxes in this order: the question with the row count, then the notice that the change
    // was undone.
    QTRY_COMPARE(boxes.texts(), (QStringList{"這個指令刪除了資料表 訂單 的全部 3 筆資料。\n要保留這個變更嗎﹖",
                                             "SQL指令已復原﹐資料庫沒有任何變更"}));
    QCOMPARE(w->ADOQuery1->sqlText(), QString("Delete From 訂單\r\n"));
    QCOMPARE(db.scalar("Select Count(*) From 訂單"), QString("3"));
}

QTEST_MAIN(HistoryWindowTest)
#include "HistoryWindowTest.moc"
