// What the grid gives beyond editing, in the real window: a block of cells
// copied, the result exported, rows sorted by a click on a title, NULL set and
// shown, a conflicting row read again, and the reasons for read-only cells.
#include "app/Application.h"
#include "data/query/DataSource.h"
#include "data/Messages.h"
#include "data/editing/RowEditor.h"
#include "tests/support/CsvReader.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestWindow.h"
#include "ui/grid/DBGrid.h"
#include "ui/grid/GridModel.h"
#include "ui/controls/Label.h"
#include "ui/controls/Memo.h"
#include "ui/MessageBoxes.h"
#include "ui/grid/RecordIndicator.h"
#include "ui/Unit1.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

using Engine = TestDatabase::Engine;
using RowState = data::RowEditor::RowState;
using Mark = RecordIndicator::Mark;

namespace {

// The sort by order number fixes the rows: 1001, 1002 and 1003 are rows 0, 1 and 2, and the tests
// address them so. Column 0 is the order number, 3 the quantity, 4 the note.
const QString kOrders = QStringLiteral("Select * From 訂單 Order By 訂單編號");

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

// The tests declare it after their database, so it is destroyed first, while the database is still
// there.
struct Window : TestWindow {
    using TestWindow::TestWindow;

    void clickTitle(int column)
    {
        QHeaderView *header = grid()->horizontalHeader();
        // Sections are asked for by model column, so a title is found wherever its column was
        // dragged. The middle keeps the click off the edges, where a press would start resizing: a
        // section at 200, 80 wide, is clicked at x = 240.
        const QPoint p(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, p);
    }
    bool isNull(int row, int column) const
    {
        // Asked by role, because the text can't tell: a cell set to NULL and a cleared one both
        // show as empty.
        return grid()->model()->index(row, column).data(data::DataSource::IsNullRole).toBool();
    }
    RowState state(int row) const
    {
        // The editor knows rows by their place in the source, which differs from the row shown
        // once the grid is sorted, so the row is translated first. Without an editor nothing can
        // be in editing, hence Browse.
        return source()->editor() ? source()->editor()->rowState(model()->sourceRow(row)) : RowState::Browse;
    }
    QStringList column(int c) const
    {
        // Texts from the top row down, so one comparison checks the order of the rows and their
        // values together.
        QStringList out;
        for (int r = 0; r < rows(); ++r)
            out << cell(r, c);
        return out;
    }
};

// Answers the save dialogs as they come up, in turn: a name typed into the
// dialog and Enter, or an empty name for Cancel.
class FileDialogAnswers : public QObject {
public:
    // The menu action returns only after its dialogs are closed, so the test can't answer them
    // itself. This must exist before the action is triggered; its timer then fires in the dialog's
    // own event loop. It keeps repeating, since a refused replacement brings the dialog up again.
    explicit FileDialogAnswers(QStringList names)
        : names_(std::move(names))
    {
        connect(&timer_, &QTimer::timeout, this, &FileDialogAnswers::poll);
        timer_.start(10);
    }
    // Dialogs answered so far, cancelled ones included: a name refused and then Cancel make 2.
    int shown = 0;

private:
    void poll()
    {
        // The active modal widget may also be the question about replacing a file. The cast then
        // gives null, and the box is left to the ModalWatcher.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        ++shown;
        // Names that have run out count as Cancel. With just "report" given and its replacement
        // refused, the second dialog finds an empty list and is rejected, which ends the export.
        const QString name = names_.isEmpty() ? QString() : names_.takeFirst();
        // This is the object name of the name field in Qt's own file dialog. Should it not be
        // found, the dialog is rejected, so the test fails rather than waiting for ever.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (name.isEmpty() || !edit) {
            dialog->reject();
            return;
        }
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
        if (dialog->isVisible()) // it took no file
            dialog->reject();
    }

    QStringList names_;
    QTimer timer_;
};

// Row i holds i, a name with a comma and a double quote, which CSV has to quote, and i % 7: row 8
// is 8, 品項,8號", 1. Row 7 is the first with the value 0, which the sort test relies on. The
// recursion starts from 1 without a condition, so even 0 asks for one row.
std::string bigTable(int rows)
{
    return "CREATE TABLE 大表 (編號 {autokey}, 名稱 TEXT, 值 INTEGER);"
           "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
           std::to_string(rows) +
           ") INSERT INTO 大表 (編號, 名稱, 值) SELECT i, '品項,' || i || '號\"', i % 7 FROM s;";
}

} // namespace

// Qt Test runs the private slots in turn, and a slot ending in _data supplies the rows for its
// namesake. Every test makes its own database and window, so they share no records. The clipboard
// and the tool tip belong to the whole process, and tests that could be misled by a leftover clear
// them first.
class GridToolsTest : public QObject {
    Q_OBJECT
private slots:
    void copiesTheSelectedBlock_data();
    void copiesTheSelectedBlock();
    void selectionStaysInTheRowBeingEdited();
    void contextMenuOffersItsEntries();
    void exportWritesTheWholeResult();
    void exportFailureLeavesNoFile();
    void exportAsksBeforeReplacingAFile_data();
    void exportAsksBeforeReplacingAFile();
    void copyAndExportKeepEveryValue_data() { addEngineRows(); }
    void copyAndExportKeepEveryValue();
    void titleClicksSort_data() { addEngineRows(); }
    void titleClicksSort();
    void sortComparesByType();
    void sortEndsWithANewLayoutOrQuery();
    void dragOfATitleDoesNotSort();
    void editingASortedGridWritesItsRows_data() { addEngineRows(); }
    void editingASortedGridWritesItsRows();
    void nullIsSetAndStored_data();
    void nullIsSetAndStored();
    void readOnlyCellSaysWhy_data();
    void readOnlyCellSaysWhy();
    void rowDeletedElsewhereIsMarkedGone_data() { addEngineRows(); }
    void rowDeletedElsewhereIsMarkedGone();
    void tableNameShowsWholeWhenCut();
    void fixedTextsStayUnderTheTranslation();
};

void GridToolsTest::copiesTheSelectedBlock_data()
{
    // Picks the branch of the test that makes the selection. "ctrl+a" has none of its own and
    // falls to the last else.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("titles");
    // Tabs part the cells and line feeds the rows, with none after the last row. A NULL note is an
    // empty cell, so row 1002 ends in a tab. A text holding quotes is put in quotes with its own
    // doubled: 他說"好" becomes "他說""好""".
    QTest::addColumn<QString>("tsv");
    QTest::newRow("current cell") << "cell" << false << "急件";
    QTest::newRow("shift+arrows") << "shift+arrows" << false << "1\t5\t急件\n2\t10\t";
    QTest::newRow("shift+click") << "shift+click" << false << "5\t急件\n10\t\n3\t\"他說\"\"好\"\"\"";
    QTest::newRow("drag") << "drag" << false << "1002\t2\n1003\t1";
    QTest::newRow("record indicator") << "indicator" << false << "1002\t2\t2\t10\t";
    QTest::newRow("ctrl+a with titles") << "ctrl+a" << true
                                        << "訂單編號\t客戶編號\t產品編號\t數量\t備註\n1001\t1\t1\t5\t急件\n"
                                           "1002\t2\t2\t10\t\n1003\t1\t2\t3\t\"他說\"\"好\"\"\"";
    // The copy follows the columns as they are seen: column 4 dragged to the front and column 1
    // hidden leave 4, 0, 2, 3.
    QTest::newRow("hidden and moved columns") << "hidden+moved" << true
                                              << "備註\t訂單編號\t產品編號\t數量\n急件\t1001\t1\t5\n\t1002\t2\t10\n"
                                                 "\"他說\"\"好\"\"\"\t1003\t2\t3";
}

void GridToolsTest::copiesTheSelectedBlock()
{
    QFETCH(QString, how);
    QFETCH(bool, titles);
    QFETCH(QString, tsv);
    TestDatabase db;
    // Changed before the query runs, so that the grid reads the note with its quotes.
    db.exec("UPDATE 訂單 SET 備註 = '他說\"好\"' WHERE 訂單編號 = 1003");
    Window w(db);
    ModalWatcher boxes;
    w.run(kOrders);
    // Text left by the row before must not pass for this one's copy.
    QApplication::clipboard()->clear();
    if (how == "cell") {
        w.click(0, 4);
    } else if (how == "shift+arrows") {
        w.click(0, 2);
        w.key(Qt::Key_Right, Qt::ShiftModifier);
        w.key(Qt::Key_Right, Qt::ShiftModifier);
        w.key(Qt::Key_Down, Qt::ShiftModifier);
    } else if (how == "shift+click") {
        w.click(0, 3);
        w.click(2, 4, Qt::ShiftModifier);
    } else if (how == "drag") {
        QTest::mousePress(w.grid()->viewport(), Qt::LeftButton, {}, w.at(1, 0));
        // A move event names no button of its own; the left button among those held is what makes
        // it a drag for the view. The block then spans rows 1 to 2 and columns 0 to 1.
        QMouseEvent move(QEvent::MouseMove, w.at(2, 1), w.grid()->viewport()->mapToGlobal(w.at(2, 1)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.grid()->viewport(), &move);
        QTest::mouseRelease(w.grid()->viewport(), Qt::LeftButton, {}, w.at(2, 1));
    } else if (how == "indicator") {
        RecordIndicator *indicator = w.grid()->recordIndicator();
        // A click on a row's section in the indicator takes the whole row, so all five cells of
        // 1002 are expected.
        QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                          QPoint(indicator->width() / 2, indicator->sectionViewportPosition(1) + indicator->sectionSize(1) / 2));
    } else if (how == "hidden+moved") {
        w.grid()->setColumnHidden(1, true);
        w.grid()->horizontalHeader()->moveSection(4, 0); // as a drag of its title does
        w.click(0, 0);
        w.key(Qt::Key_A, Qt::ControlModifier);
    } else {
        w.click(0, 0);
        w.key(Qt::Key_A, Qt::ControlModifier);
    }
    // Shift added to Ctrl+C puts the column titles above the cells.
    w.key(Qt::Key_C, titles ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);

    const QMimeData *copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->text(), tsv);
    QVERIFY(copied->hasHtml());
    QVERIFY(copied->html().contains(titles ? "<th>" : "<td>"));
    QVERIFY(boxes.seen.isEmpty());
}

// While a row is being edited the block stays in it, so that nothing moves
// the current cell off the row unposted.
void GridToolsTest::selectionStaysInTheRowBeingEdited()
{
    TestDatabase db;
    Window w(db);
    ModalWatcher boxes;
    w.run(kOrders);
    w.click(0, 3);
    w.type("42");
    // Return takes 42 into the row but does not post it. The row is still being edited when Ctrl+A
    // comes, which is the case under test.
    w.key(Qt::Key_Return);
    w.key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w.grid()->selectionModel()->selectedIndexes(), QModelIndexList{w.grid()->currentIndex()});
    w.key(Qt::Key_Down, Qt::ShiftModifier); // posts the row first, then the block grows
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001"), QString("42"));
    // The quantities of 1001 and 1002: once the row is posted, the block may leave it.
    QCOMPARE(w.grid()->selectionModel()->selectedIndexes().size(), 2);
    QVERIFY(boxes.seen.isEmpty());
}

void GridToolsTest::contextMenuOffersItsEntries()
{
    TestDatabase db;
    Window w(db);
    // The order number is selected too, because without the key no column of the table could be
    // changed, and the note's entry for NULL would be disabled as well.
    w.run("Select 訂單編號, 數量 * 2, 備註 From 訂單 Order By 訂單編號");
    for (const char *caption : {"複製", "複製含欄位名", "匯出 CSV…"}) {
        QVERIFY2(w.menuAction(text(caption)), caption);
        QVERIFY(w.menuAction(text(caption))->isEnabled());
    }
    w.click(0, 1); // an expression
    QVERIFY(!w.menuAction(text("設為 NULL"))->isEnabled());
    w.click(0, 2);
    QVERIFY(w.menuAction(text("設為 NULL"))->isEnabled());
    // With nothing selected but the current cell, the copy is that cell's title and its value.
    w.menuAction(text("複製含欄位名"))->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString("備註\n急件"));
}

void GridToolsTest::exportWritesTheWholeResult()
{
    const int total = 100000;
    TestDatabase db(bigTable(total));
    Window w(db);
    ModalWatcher boxes;
    w.run("Select * From 大表 Order By 編號");
    QVERIFY(w.source()->canFetchMore()); // the rest is read for the export
    // The value column goes to the front, so the file must follow the order seen and not the
    // query's.
    w.grid()->horizontalHeader()->moveSection(2, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("結果.csv");
    QCOMPARE(w.grid()->exportCsv(path), QString());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark, and its lines end in CR LF.
    QByteArray expected = "\xEF\xBB\xBF" + QString("值,編號,名稱\r\n").toUtf8();
    // The second arg() fills both places marked %2. For i = 8 the line is 1,8,"品項,8號""": the name
    // is quoted for its comma and its own quote doubled.
    for (int i = 1; i <= total; ++i)
        expected += QString("%1,%2,\"品項,%2號\"\"\"\r\n").arg(i % 7).arg(i).toUtf8();
    const QByteArray written = file.readAll();
    // Sizes first, so that a difference in length is reported as two numbers; the contents of
    // 100000 rows are then compared as a plain yes or no.
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written == expected);
    // The export read the remaining rows through the grid's own source, so the grid now has them
    // too.
    QCOMPARE(w.rows(), total);
    QVERIFY(boxes.seen.isEmpty());
}

void GridToolsTest::exportFailureLeavesNoFile()
{
    TestDatabase db;
    Window w(db);
    w.run(kOrders);
    QTemporaryDir dir;
    // The folder in this path does not exist, so the file can't be created. exportCsv() returns
    // the reason as text, and an empty string when it succeeds.
    const QString path = dir.filePath("沒有這個資料夾/結果.csv");
    const QString failure = w.grid()->exportCsv(path);
    QVERIFY2(failure.startsWith(text("無法寫入檔案 ") + path), qPrintable(failure));
    QVERIFY(!QFile::exists(path));
    // Neither a partly written file nor the folder itself may be left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void GridToolsTest::exportAsksBeforeReplacingAFile_data()
{
    QTest::addColumn<QStringList>("typed"); // into the dialog, each time it comes up
    QTest::addColumn<int>("answer");        // to the question, if it comes
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("written"); // the files the export wrote
    const int keep = int(QMessageBox::No), replace = int(QMessageBox::Yes);
    // The dialog adds ".csv" to report, which names the file there.
    QTest::newRow("no suffix typed, kept") << QStringList{"report"} << keep << 1 << QStringList();
    QTest::newRow("no suffix typed, replaced") << QStringList{"report"} << replace << 1 << QStringList{"report.csv"};
    QTest::newRow("suffix typed, kept") << QStringList{"report.csv"} << keep << 1 << QStringList();
    // The refused "report" costs the one question. "other" names no existing file and is written
    // without another.
    QTest::newRow("kept, then another name") << QStringList{"report", "other"} << keep << 1
                                             << QStringList{"other.csv"};
    // No question comes up here, so the answer in this row is never used.
    QTest::newRow("new name") << QStringList{"new"} << replace << 0 << QStringList{"new.csv"};
}

void GridToolsTest::exportAsksBeforeReplacingAFile()
{
    QFETCH(QStringList, typed);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(QStringList, written);
    TestDatabase db;
    Window w(db);
    w.run(kOrders);
    QTemporaryDir dir;
    const QString existing = dir.filePath("report.csv");
    {
        // The inner block closes the file, so its bytes are on disk before the export meets it.
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me\r\n");
    }
    // Whole paths are typed, so the result doesn't depend on the folder the dialog opens in.
    QStringList paths;
    for (const QString &name : typed)
        paths << dir.filePath(name);
    ModalWatcher boxes;
    boxes.answerWith(QMessageBox::StandardButton(answer));
    FileDialogAnswers dialogs(paths);
    w.menuAction(text("匯出 CSV…"))->trigger();

    // The list holds as many copies of the text as questions are expected, none for 0. The text
    // names report.csv even where "report" was typed: the suffix has to be added before the check
    // for an existing file.
    QCOMPARE(boxes.texts(), QStringList(questions, QString::fromStdString(
                                                       data::messages::replaceFileQuestion(existing.toStdString()))));
    if (!boxes.seen.isEmpty())
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Warning);
    // Kept: back in the dialog, for another name or Cancel.
    QCOMPARE(dialogs.shown, answer == int(QMessageBox::No) && questions ? 2 : 1);
    for (const QString &name : written) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(readCsv(file.readAll()).size() == 4); // the titles and three orders
    }
    // Whatever else was written, a file whose replacement was refused must keep its old bytes.
    if (!written.contains("report.csv")) {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me\r\n"));
    }
    // A replaced report.csv would stand here twice, hence the removal of duplicates. The sort
    // matches the directory listing, which comes by name. A leftover temporary file would show up
    // as a difference.
    QStringList files = QStringList{"report.csv"} + written;
    files.removeDuplicates();
    files.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files);
}

// Copies and exports write each value so that it reads back as itself: a
// blob's bytes in hex, a text's leading U+FEFF, a REAL with its point. The
// grid itself shows a blob as (BLOB) and a whole REAL without its point.
void GridToolsTest::copyAndExportKeepEveryValue()
{
    TEST_ENGINE();
    const bool pg = TestDatabase::isPostgres(engine);
    // Each engine has its own way to write the same three bytes, 00 ff 41. The first two would not
    // survive being handled as UTF-8 text.
    TestDatabase db(engine, std::string("CREATE TABLE 值表 (編號 INTEGER PRIMARY KEY, 資料 ") + (pg ? "bytea" : "BLOB") +
                                ", 文 TEXT, 實 {real});" + "INSERT INTO 值表 VALUES (1, " +
                                (pg ? "'\\x00ff41'::bytea" : "x'00ff41'") + ", '\xEF\xBB\xBF開頭', 708.0);");
    Window w(db);
    ModalWatcher boxes;
    w.run("Select * From 值表");
    const QString bom(QChar(0xFEFF));
    QCOMPARE(w.column(1), QStringList{"(BLOB)"});
    QCOMPARE(w.column(2), QStringList{bom + "開頭"});
    QCOMPARE(w.column(3), QStringList{"708"});

    const QStringList values{"1", "\\x00ff41", bom + "開頭", "708.0"};
    w.click(0, 1); // not the current cell: a click there would open its editor
    w.key(Qt::Key_A, Qt::ControlModifier);
    w.key(Qt::Key_C, Qt::ControlModifier);
    // One row without titles is one line, so splitting at the tabs gives exactly its cells.
    QCOMPARE(QApplication::clipboard()->text().split('\t'), values);

    QTemporaryDir dir;
    const QString path = dir.filePath("值.csv");
    QCOMPARE(w.grid()->exportCsv(path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first title compares equal without the file's own byte order mark, while the U+FEFF
    // inside the value has to stay.
    QCOMPARE(readCsv(file.readAll()), (QList<QStringList>{{"編號", "資料", "文", "實"}, values}));
    QVERIFY(boxes.seen.isEmpty());
}

void GridToolsTest::titleClicksSort()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    w.run(kOrders);
    w.click(1, 4); // 1002 stays the current record through every sort
    const QHeaderView *header = w.grid()->horizontalHeader();
    // The quantities are 5, 10 and 3 for 1001, 1002 and 1003. Sorted as numbers 3 comes before 10;
    // as text it would come after. The third click on the same title ends the sort, written here
    // as -1, and the query's order is back.
    const QList<QPair<QStringList, int>> clicks = {
        {{"1003", "1001", "1002"}, int(Qt::AscendingOrder)},
        {{"1002", "1001", "1003"}, int(Qt::DescendingOrder)},
        {{"1001", "1002", "1003"}, -1},
    };
    for (const auto &[keys, order] : clicks) {
        w.clickTitle(3);
        QCOMPARE(w.column(0), keys);
        QCOMPARE(header->isSortIndicatorShown(), order >= 0);
        if (order >= 0) {
            QCOMPARE(header->sortIndicatorSection(), 3);
            QCOMPARE(int(header->sortIndicatorOrder()), order);
        }
        // The record moves through rows 2, 0 and 1 as the order changes, and the current cell and
        // its mark must move with it.
        QCOMPARE(w.cell(w.grid()->currentIndex().row(), 0), QString("1002"));
        QCOMPARE(w.grid()->recordIndicator()->markOf(w.grid()->currentIndex().row()), Mark::Current);
    }
    w.clickTitle(4); // NULL first, text by the locale
    QCOMPARE(w.column(0).first(), QString("1002"));
    QVERIFY(w.isNull(0, 4));
    QVERIFY(boxes.seen.isEmpty());
}

// SQLite keeps each value's own type: NULL, then numbers by value, then text,
// then blobs.
void GridToolsTest::sortComparesByType()
{
    // The value column is declared without a type, so SQLite stores every value as it was given
    // instead of converting it.
    TestDatabase db("CREATE TABLE 混合 (編號 INTEGER PRIMARY KEY, 值);"
                    "INSERT INTO 混合 VALUES (1, 10), (2, 'b'), (3, NULL), (4, 9), (5, 2.5), (6, 'a10'), (7, 'a9'),"
                    " (8, x'00'), (9, -3);");
    Window w(db);
    w.run("Select * From 混合 Order By 編號");
    w.clickTitle(1);
    // NULL, then -3, 2.5, 9, 10, then a10, a9, b, then the blob. Texts compare character by
    // character, so a10 comes before a9. Descending is the exact reverse, with NULL last.
    QCOMPARE(w.column(0), QStringList({"3", "9", "5", "4", "1", "6", "7", "2", "8"}));
    w.clickTitle(1);
    QCOMPARE(w.column(0), QStringList({"8", "2", "7", "6", "1", "4", "5", "9", "3"}));
}

void GridToolsTest::sortEndsWithANewLayoutOrQuery()
{
    TestDatabase db(bigTable(5000));
    Window w(db);
    w.run("Select * From 大表 Order By 編號");
    QVERIFY(w.source()->canFetchMore());
    w.clickTitle(2);
    QCOMPARE(w.rows(), 5000); // the sort read the whole result
    QCOMPARE(w.cell(0, 2), QString("0"));
    // Rows 7, 14, 21 and so on all hold 0. Equal values keep the query's order, so 7 comes first.
    QCOMPARE(w.cell(0, 0), QString("7"));
    w.click(0, 1);
    QTest::mouseClick(w->Button2, Qt::LeftButton); // Redisplay rebuilds the columns
    QVERIFY(!w.grid()->horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(w.column(0).mid(0, 3), QStringList({"1", "2", "3"}));
    QCOMPARE(w.cell(w.grid()->currentIndex().row(), 0), QString("7")); // the record stays current

    // Sorted once more, so that the new query has a sort to end.
    w.clickTitle(2);
    QCOMPARE(w.cell(0, 0), QString("7"));
    w.run("Select * From 大表 Order By 編號");
    QVERIFY(!w.grid()->horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(w.cell(0, 0), QString("1"));
}

void GridToolsTest::dragOfATitleDoesNotSort()
{
    TestDatabase db;
    Window w(db);
    w.run(kOrders);
    QHeaderView *header = w.grid()->horizontalHeader();
    const int y = header->height() / 2;
    const QPoint from(header->sectionViewportPosition(3) + header->sectionSize(3) / 2, y);
    // Five pixels into the first section, so that the dragged title is dropped in front of it.
    const QPoint to(header->sectionViewportPosition(0) + 5, y);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    // The header gets the drag as a row of small moves with the button held, as from a mouse. The
    // last may stop up to 9 pixels short of the target; the release is on it.
    for (int x = from.x(); x >= to.x(); x -= 10) {
        QMouseEvent move(QEvent::MouseMove, QPoint(x, y), header->viewport()->mapToGlobal(QPoint(x, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &move);
    }
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(header->visualIndex(3), 0); // moved
    QVERIFY(!header->isSortIndicatorShown());
    // Column 0 is still the order number, as moving a title changes only where the column is seen.
    // The rows must not have been reordered.
    QCOMPARE(w.column(0), QStringList({"1001", "1002", "1003"}));
}

// Rows keep their identity in a sorted grid: each write goes to the row the
// user sees, and a new row stays where it was put.
void GridToolsTest::editingASortedGridWritesItsRows()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    // For the question before the deletion further down. Up to there no box may have come up.
    boxes.answerWith(QMessageBox::Ok);
    w.run(kOrders);
    w.clickTitle(3);
    w.clickTitle(3); // 1002, 1001, 1003
    w.click(0, 3);
    w.type("42");
    w.key(Qt::Key_Down);
    QCOMPARE(db.scalar("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1002"), QString("42"));
    QCOMPARE(w.column(0), QStringList({"1002", "1001", "1003"}));
    QCOMPARE(w.column(3), QStringList({"42", "5", "3"}));

    w.click(2, 1);
    w.key(Qt::Key_Insert); // above 1003
    QCOMPARE(w.grid()->currentIndex().row(), 2);
    QCOMPARE(w.state(2), RowState::Insert);
    // The new row starts in the column that was clicked: customer 3, product 1, quantity 7. The
    // move up then posts it.
    w.type("3");
    w.key(Qt::Key_Tab);
    w.type("1");
    w.key(Qt::Key_Tab);
    w.type("7");
    w.key(Qt::Key_Up);
    QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.texts().join('\n')));
    // The engine gives the new order its number, so the row is found by leaving out the three
    // known ones.
    QCOMPARE(db.scalar("SELECT 客戶編號 || '-' || 數量 FROM 訂單 WHERE 訂單編號 NOT IN (1001, 1002, 1003)"), QString("3-7"));
    // 7 stays between 5 and 3, out of descending order: a posted row is not sorted in again.
    QCOMPARE(w.column(3), QStringList({"42", "5", "7", "3"}));
    QCOMPARE(w.cell(2, 1), QString("3"));

    w.click(1, 0);
    // Row 1 shows 1001 here, while in the query's order it would be 1002. A deletion by the
    // unsorted row would hit the wrong order.
    w.key(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單 WHERE 訂單編號 = 1001"), QString("0"));
    QCOMPARE(db.scalar("SELECT count(*) FROM 訂單"), QString("3"));
    QCOMPARE(w.column(3), QStringList({"42", "7", "3"}));

    w.source()->editor()->appendRecord(); // below all, as in the query's order
    QCOMPARE(w.rows(), 4);
    QCOMPARE(w.state(3), RowState::Insert);
}

void GridToolsTest::nullIsSetAndStored_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("how");
    QTest::addColumn<std::string>("check");
    QTest::addColumn<QString>("stored");
    addRowsForEngines([](Engine e, const char *name) {
        // Joining NULL to the brackets gives NULL, which coalesce turns into the word, while an
        // empty text gives []. So the check tells the two apart.
        const std::string note = "SELECT coalesce('[' || 備註 || ']', 'NULL') FROM 訂單 WHERE 訂單編號 = 1001";
        QTest::addRow("%s/Shift+Delete on a text", name) << e << kOrders << 4 << "key" << note << "NULL";
        QTest::addRow("%s/menu on a text", name) << e << kOrders << 4 << "menu" << note << "NULL";
        QTest::addRow("%s/cleared text", name) << e << kOrders << 4 << "clear" << note << "[]";
        // An empty text is no number, so a cleared number is stored as NULL, where a cleared text
        // stays an empty text. The quoted "ID" keeps its capitals on PostgreSQL, which folds
        // unquoted names to lower case.
        QTest::addRow("%s/cleared number", name)
            << e << "Select * From 計數 Order By 1" << 1 << "clear"
            << std::string("SELECT coalesce(CAST(數量 AS TEXT), 'NULL') FROM 計數 WHERE \"ID\" = 1") << "NULL";
        QTest::addRow("%s/column that takes no NULL", name)
            << e << kOrders << 3 << "key" << std::string("SELECT 數量 FROM 訂單 WHERE 訂單編號 = 1001") << "5";
    });
}

void GridToolsTest::nullIsSetAndStored()
{
    TEST_ENGINE();
    QFETCH(QString, sql);
    QFETCH(int, column);
    QFETCH(QString, how);
    QFETCH(std::string, check);
    QFETCH(QString, stored);
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    w.run(sql);
    QVERIFY(!w.isNull(0, column));
    w.click(0, column);
    // A tip left by an earlier row must not be taken for this one's.
    QToolTip::hideText();
    if (how == "key") {
        w.key(Qt::Key_Delete, Qt::ShiftModifier);
    } else if (how == "menu") {
        w.menuAction(text("設為 NULL"))->trigger();
    } else {
        w.key(Qt::Key_F2);
        w.key(Qt::Key_End);
        // Eight presses from the end clear any value of up to eight characters; further ones do
        // nothing in an empty field.
        for (int i = 0; i < 8; ++i)
            w.key(Qt::Key_Backspace);
        w.key(Qt::Key_Return);
    }
    // "5" stands only in the row for the column that refuses NULL, where the old quantity stays.
    // That key press must not even start editing.
    const bool takesNull = stored != "5";
    QCOMPARE(w.state(0), takesNull ? RowState::Edit : RowState::Browse);
    // A cleared number is not NULL yet: until the row is posted the cell holds an empty text.
    // After the move down it reads as NULL, as the check below expects.
    QCOMPARE(w.isNull(0, column), stored == "NULL" && how != "clear");
    if (takesNull)
        QCOMPARE(w.cell(0, column), QString());
    else
        QTRY_COMPARE(QToolTip::text(), QString::fromStdString(data::messages::fieldTakesNoNull("數量")));
    w.key(Qt::Key_Down);
    QCOMPARE(db.scalar(check), stored);
    QCOMPARE(w.isNull(0, column), stored == "NULL");
    QVERIFY(boxes.seen.isEmpty());
}

void GridToolsTest::readOnlyCellSaysWhy_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("reason");
    addRowsForEngines([](Engine e, const char *name) {
        QTest::addRow("%s/engine's key", name) << e << kOrders << 0 << text(data::messages::kColumnAutoIncrement);
        QTest::addRow("%s/expression", name) << e << "Select 訂單編號, 數量 * 2 From 訂單 Order By 訂單編號" << 1
                                             << text(data::messages::kColumnComputed);
        // Without the order number among the columns a row can't be identified for writing, so
        // even a plain column of the table is read-only.
        QTest::addRow("%s/no key in the result", name)
            << e << "Select 數量 From 訂單 Order By 數量" << 0
            << QString::fromStdString(data::messages::columnWithoutKey("訂單"));
        QTest::addRow("%s/compound select", name) << e << "Select 數量 From 訂單 Union Select 數量 From 計數" << 0
                                                  << text(data::messages::kCompoundResult);
    });
}

void GridToolsTest::readOnlyCellSaysWhy()
{
    TEST_ENGINE();
    QFETCH(QString, sql);
    QFETCH(int, column);
    QFETCH(QString, reason);
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    w.run(sql);
    w.click(0, column);
    QToolTip::hideText();
    // Typing would normally open the cell's editor with this character. Here it must bring up the
    // reason and leave the row out of editing.
    w.type("7");
    QTRY_COMPARE(QToolTip::text(), reason);
    QVERIFY(!w.source()->editor()->isEditing());
    QVERIFY(boxes.seen.isEmpty());
}

void GridToolsTest::rowDeletedElsewhereIsMarkedGone()
{
    TEST_ENGINE();
    TestDatabase db(engine);
    Window w(db);
    ModalWatcher boxes;
    boxes.answerWith(QMessageBox::Ok);
    w.run(kOrders);
    w.click(0, 3);
    w.type("9");
    w.key(Qt::Key_Return);
    // The row goes while its change is still unposted in the grid. Posting it with the move down
    // then finds nothing to update.
    db.exec("DELETE FROM 訂單 WHERE 訂單編號 = 1001");
    w.key(Qt::Key_Down);
    QCOMPARE(boxes.texts(), QStringList{ui::errorBoxText(text(data::messages::kRowLostForUpdate))});

    w.key(Qt::Key_Escape);
    QCOMPARE(w.state(0), RowState::Browse);
    QCOMPARE(w.grid()->recordIndicator()->markOf(0), Mark::Gone);
    // Escape gives up the typed 9, and the cell shows the value once read, though the database no
    // longer has the row.
    QCOMPARE(w.cell(0, 3), QString("5"));
    QToolTip::hideText();
    w.type("1");
    QTRY_COMPARE(QToolTip::text(), text(data::messages::kRowGone));
    QVERIFY(!w.source()->editor()->isEditing());

    w.key(Qt::Key_Delete, Qt::ControlModifier); // only off the grid: it is gone already
    // The message about the lost row and now the question. A third box would mean that deleting a
    // row already gone was reported as an error.
    QCOMPARE(boxes.texts().size(), 2);
    QCOMPARE(boxes.texts().last(), QString("Delete record?"));
    QCOMPARE(w.column(0), QStringList({"1002", "1003"}));
    QCOMPARE(w.grid()->recordIndicator()->markOf(0), Mark::Current);
}

void GridToolsTest::tableNameShowsWholeWhenCut()
{
    TestDatabase db("CREATE TABLE 一個名字非常非常非常長的資料表 (編號 INTEGER PRIMARY KEY);"
                    "CREATE TABLE 短 (編號 INTEGER PRIMARY KEY);");
    Window w(db);
    w.run("Select * From 一個名字非常非常非常長的資料表");
    QCOMPARE(w->Label4->caption(), text("一個名字非常非常非常長的資料表"));
    QCOMPARE(w->Label4->toolTip(), text("一個名字非常非常非常長的資料表"));
    w.run("Select * From 短");
    // The tip of the long name must go when a name that fits replaces it.
    QCOMPARE(w->Label4->toolTip(), QString());
}

// Qt's own texts come translated; the texts that the window fixes do not.
void GridToolsTest::fixedTextsStayUnderTheTranslation()
{
    // Were Qt's texts not translated in this run, the fixed ones would be English anyway and the
    // checks below would prove nothing.
    QVERIFY(QCoreApplication::translate("QLineEdit", "&Copy") != QString("&Copy"));
    TestDatabase db;
    Window w(db);
    ModalWatcher boxes;
    QStringList buttons, detailButtons;
    // The buttons are collected while a box is up, as it is gone when run() returns. The button
    // for the details has the action role, which keeps it apart from the OK buttons.
    boxes.onShown([&](QMessageBox *box) {
        for (QAbstractButton *button : box->buttons())
            (box->buttonRole(button) == QMessageBox::ActionRole ? detailButtons : buttons) << button->text();
    });
    w.run("");
    w.run("Select nothing From 沒有");
    QCOMPARE(boxes.texts(), QStringList({text("無SQL查詢語法!"), text("SQL語法錯誤!")}));
    QCOMPARE(buttons, QStringList({"OK", "OK"}));
    // The database's message behind the second, its button in Qt's own words.
    QCOMPARE(detailButtons.size(), 1);
    QVERIFY2(!detailButtons[0].contains(QStringLiteral("Details")), qPrintable(detailButtons[0]));
}

int main(int argc, char **argv)
{
    // The program's own Application and not a plain QApplication: the test of the translation
    // checks for Qt's translated texts before it makes a window, so they have to be in place from
    // here.
    Application app(argc, argv);
    GridToolsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GridToolsTest.moc"
