// The value box of the grid's current cell in the real window: every kind
// of value read whole, saved to a file byte for byte, loaded from one and
// written back, and shown read-only where the cell takes no changes.
#include "app/Application.h"
#include "data/Messages.h"
#include "data/editing/RowEditor.h"
#include "data/query/DataSource.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/grid/DBGrid.h"
#include "ui/valuebox/HexView.h"
#include "ui/valuebox/ValueBox.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using Engine = TestDatabase::Engine;

namespace {

// The encoder writes through the buffer into bytes, so the buffer must be open for writing before
// save(). Width and height let a test tell one picture from another.
QByteArray png(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Lines of Chinese, more than a hundred thousand characters.
QByteArray longText()
{
    // Each line carries its own number, so a piece lost, doubled or moved on the way changes the
    // bytes. With 10 characters a line besides the digits, the text has 168,890 characters.
    QByteArray text;
    for (int i = 0; i < 12000; ++i)
        text += QStringLiteral("訂單第 %1 行﹐急件\n").arg(i).toUtf8();
    return text;
}

// Members out of order and a number written as typed: the layout keeps both.
const QByteArray kJson = QByteArrayLiteral("{\"b\": [1, 2.50], \"a\": \"訂單\"}");

// A file that cannot be opened gives a text of its own rather than empty bytes, so a failed
// comparison shows which of the two it was.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read)");
}

// A short write counts as a failure too. The file is closed as the function returns, so the box
// can read all of it afterwards.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes the bytes as an SQL expression in hex, so quotes, line breaks and NUL need no escaping.
// The byte 41 becomes '\x41'::bytea or x'41' for a BLOB; for text the same bytes are turned into a
// string by convert_from() or CAST.
std::string literal(bool pg, bool blob, const QByteArray &bytes)
{
    // Only a null QByteArray means NULL; an empty one that is not null would become an empty
    // value.
    if (bytes.isNull())
        return "NULL";
    const std::string hex = bytes.toHex().toStdString();
    if (blob)
        return pg ? "'\\x" + hex + "'::bytea" : "x'" + hex + "'";
    return pg ? "convert_from('\\x" + hex + "'::bytea, 'UTF8')" : "CAST(x'" + hex + "' AS TEXT)";
}

} // namespace

// A box is handled from inside: each test sets up a WhenModalShows before the key or menu entry
// that opens the box, and its callback reads or changes the box and closes it. What the database
// and the grid hold is checked after that.
class ValueBoxTest : public QObject {
    Q_OBJECT
private slots:
    void valueWhole_data();
    void valueWhole();
    void conflictKeepsTheChange_data() { addEngineRows(); }
    void conflictKeepsTheChange();
    void shiftEnterInTheCellEditor();
    void summarySaysWhatTheValueIs_data();
    void summarySaysWhatTheValueIs();
};

// Five kinds by four actions make 20 rows for each engine. The kind and action strings are
// compared literally in valueWhole(), so a new one needs a branch there.
void ValueBoxTest::valueWhole_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action"); // read, save, load, read-only
    const char *const kinds[] = {"long text", "JSON", "BLOB picture", "BLOB not a picture", "NULL"};
    const char *const actions[] = {"read", "save", "load", "read-only"};
    addRowsForEngines([&](Engine e, const char *name) {
        for (const char *kind : kinds)
            for (const char *action : actions)
                QTest::addRow("%s/%s, %s", name, kind, action) << e << QString::fromLatin1(kind) << QString::fromLatin1(action);
    });
}

// Stores one value, opens its box, does the row's action there and then compares the database with
// what it held before, or with the loaded file.
void ValueBoxTest::valueWhole()
{
    TEST_ENGINE();
    QFETCH(QString, kind);
    QFETCH(QString, action);
    const bool pg = TestDatabase::isPostgres(engine);
    const bool blob = kind.startsWith(QLatin1String("BLOB"));
    // Stays null for the kind "NULL", which literal() turns into an SQL NULL. The bytes that are
    // no picture start with a NUL, hence their explicit length of 5; with the 100 letters after
    // them they make 105.
    QByteArray value;
    if (kind == "long text")
        value = longText();
    else if (kind == "JSON")
        value = kJson;
    else if (kind == "BLOB picture")
        value = png(3, 2, qRgb(200, 30, 30));
    else if (kind == "BLOB not a picture")
        value = QByteArray("\x00\xff\x41\x0d\x0a", 5) + QByteArray(100, 'z');
    const std::string field = blob ? "資料" : "文";
    // Only the column under test is filled; the other one is NULL.
    TestDatabase db(engine, std::string("CREATE TABLE 值表 (編號 {autokey}, 資料 ") + (pg ? "bytea" : "BLOB") +
                                ", 文 TEXT);"
                                "INSERT INTO 值表 (編號, 資料, 文) VALUES (1, " +
                                literal(pg, true, blob ? value : QByteArray()) + ", " +
                                literal(pg, false, blob ? QByteArray() : value) + ");");
    // Reads the stored bytes as lower-case hex on both engines, to match QByteArray::toHex().
    // SQLite's hex() gives capitals, hence lower(). NULL comes back as the word, which no hex
    // string can equal.
    const std::string stored = pg ? "SELECT coalesce(encode(" + (blob ? field : "convert_to(" + field + ", 'UTF8')") +
                                        ", 'hex'), 'NULL') FROM 值表"
                                  : "SELECT CASE WHEN " + field + " IS NULL THEN 'NULL' ELSE lower(hex(" + field +
                                        ")) END FROM 值表";
    const QString before = db.scalar(stored);

    // An expression has no table column behind it: nothing can change.
    const bool readOnly = action == "read-only";
    // coalesce() of a column with itself leaves the value as it is, and the aliases keep the names
    // and order, so the column number below fits both queries.
    const QString sql = readOnly ? QStringLiteral("Select 編號, coalesce(資料, 資料) As 資料, coalesce(文, 文) As 文 From 值表")
                                 : QStringLiteral("Select * From 值表");
    TestWindow w(db);
    ModalWatcher boxes;
    w.run(sql);
    const int column = blob ? 1 : 2;
    w.click(0, column);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("值"));
    QByteArray loaded;
    if (action == "load") {
        // The new content differs from each stored value, so a load that wrote nothing cannot
        // pass. The text has a CR LF, which must reach the database although a QPlainTextEdit
        // gives its line breaks as a bare LF.
        loaded = blob ? png(5, 4, qRgb(10, 120, 10)) : QByteArray("新的內容\r\n第二行 ") + kJson;
        QVERIFY(writeFile(path, loaded));
    }
    const WhenModalShows shown(QStringLiteral("ValueBox"), [&](QWidget *widget) {
        auto *box = static_cast<ui::ValueBox *>(widget);
        // A failed QVERIFY or QCOMPARE returns from the callback at once; the guard still closes
        // the box, which would otherwise stay up and block the test. It presses no button but
        // calls accept() where 確定 is visible, so the read and save rows also prove that accepting
        // an unchanged value writes nothing.
        const auto done = qScopeGuard([box] { box->isVisible() && box->findChild<QPushButton *>("okButton")->isVisible()
                                                  ? box->accept()
                                                  : box->reject(); });
        auto *editor = box->findChild<QPlainTextEdit *>("valueText");
        auto *tabs = box->findChild<QTabWidget *>("bytesTabs");
        auto *save = box->findChild<QPushButton *>("saveButton");
        // findChild() goes by object name and gives null when a name has changed, so this comes
        // before the pointers are used.
        QVERIFY(editor && tabs && save);
        if (action == "read") {
            if (kind == "NULL") {
                // The editor is empty for NULL as it would be for an empty text; the summary tells
                // them apart.
                QCOMPARE(box->findChild<QLabel *>("valueSummary")->text(), QStringLiteral("NULL"));
                QCOMPARE(editor->toPlainText(), QString());
            } else if (!blob) {
                QCOMPARE(box->text().toUtf8(), value);
                // This holds because the long text and the JSON have no CR, which the editor would
                // not give back.
                QCOMPARE(editor->toPlainText().toUtf8(), value);
                auto *json = box->findChild<QPlainTextEdit *>("jsonView");
                // isVisibleTo() asks whether the view would show along with the box, whatever the
                // state of the box itself.
                QCOMPARE(json->isVisibleTo(box), kind == "JSON");
                if (kind == "JSON") {
                    const QString laidOut = json->toPlainText();
                    // kJson has no line break of its own, so the four or more counted here come
                    // from the layout.
                    QVERIFY2(laidOut.indexOf("\"b\"") < laidOut.indexOf("\"a\"") && laidOut.contains("2.50") &&
                                 laidOut.count('\n') >= 4,
                             qPrintable(laidOut));
                }
            } else {
                const bool picture = kind == "BLOB picture";
                QCOMPARE(tabs->count(), picture ? 2 : 1);
                QCOMPARE(tabs->tabText(0), picture ? QStringLiteral("圖片") : QStringLiteral("十六進位"));
                if (picture)
                    QCOMPARE(box->findChild<QLabel *>("picture")->pixmap().size(), QSize(3, 2));
                auto *hex = box->findChild<HexView *>("hexView");
                // Sixteen bytes a line, rounded up: the 105 bytes give 120 / 16 = 7 lines.
                QCOMPARE(hex->lineCount(), (value.size() + 15) / 16);
                if (!picture)
                    QVERIFY2(hex->line(0).startsWith("00000000  00 ff 41 0d 0a 7a"), qPrintable(hex->line(0)));
            }
        } else if (action == "save") {
            if (kind == "NULL") {
                QVERIFY(!save->isEnabled()); // there is nothing to write
                return;
            }
            // An empty string counts as success; anything else appears in the failure output.
            QCOMPARE(box->saveTo(path), QString());
            QCOMPARE(fileBytes(path), value);
        } else if (action == "load") {
            // This only brings the file into the box. The write follows when the guard calls
            // accept().
            QCOMPARE(box->loadFrom(path), QString());
        } else {
            QVERIFY(!box->findChild<QPushButton *>("okButton")->isVisibleTo(box));
            QVERIFY(!box->findChild<QPushButton *>("loadButton")->isEnabled());
            QVERIFY(editor->isReadOnly());
            auto *note = box->findChild<QLabel *>("valueNote");
            QVERIFY(note->isVisibleTo(box));
            // The note must be the reason the row editor gives for this very cell. Two empty texts
            // would be equal as well, so the check after it rules them out.
            QCOMPARE(note->text(), w.source()->editor()->readOnlyReason(0, column));
            QVERIFY(!note->text().isEmpty());
            if (kind != "NULL") { // a read-only box still saves
                QCOMPARE(box->saveTo(path), QString());
                QCOMPARE(fileBytes(path), value);
            }
        }
    });
    // The menu opens the box of a cell as Shift+Enter does.
    if (action == "read") {
        QAction *entry = w.menuAction(QStringLiteral("檢視/編輯值…"));
        QVERIFY(entry && entry->isEnabled());
        entry->trigger();
    } else {
        w.key(Qt::Key_Return, Qt::ShiftModifier);
    }
    // Read without waiting: the callback must have run by the time trigger() or key() returns.
    // Without this check a box that never opened would leave its checks unmade and unnoticed.
    QVERIFY(shown.shown());
    QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.texts().join('\n')));
    if (action == "load") {
        // Written at once, through the row editor, and the grid holds it.
        QTRY_VERIFY(!w.source()->editor()->isEditing());
        QCOMPARE(db.scalar(stored), QString::fromLatin1(loaded.toHex()));
        const QVariant now = w.source()->index(0, column).data(data::DataSource::BytesRole);
        QCOMPARE(now.toByteArray(), loaded);
    } else {
        // The row must not be left in edit after the box closes, even where it was accepted.
        QVERIFY(!w.source()->editor()->isEditing());
        QCOMPARE(db.scalar(stored), before);
    }
}

// 確定 writes as the grid does: a row another program changed meanwhile is
// reported and not overwritten, the change stays, and Esc shows the row as
// the database holds it.
void ValueBoxTest::conflictKeepsTheChange()
{
    TEST_ENGINE();
    TestDatabase db(engine, "CREATE TABLE 值表 (編號 {autokey}, 文 TEXT); INSERT INTO 值表 (編號, 文) VALUES (1, '舊'), (2, '乙');");
    TestWindow w(db);
    ModalWatcher boxes;
    w.run("Select * From 值表 Order By 編號");
    w.click(0, 1);
    // The grid has read the row already and still holds 舊, so the write from the box meets a row
    // that is no longer as it was read.
    db.exec("UPDATE 值表 SET 文 = '別人的' WHERE 編號 = 1");
    const WhenModalShows shown(QStringLiteral("ValueBox"), [](QWidget *widget) {
        widget->findChild<QPlainTextEdit *>("valueText")->setPlainText(QStringLiteral("我的\n第二行"));
        static_cast<ui::ValueBox *>(widget)->accept();
    });
    w.key(Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(shown.shown());
    QTRY_COMPARE(boxes.texts(), QStringList{ui::errorBoxText(data::messages::kRowLostForUpdate)});
    QCOMPARE(db.scalar("SELECT 文 FROM 值表 WHERE 編號 = 1"), QStringLiteral("別人的"));
    // The refused write leaves the row in edit with the typed text, line break included, so the
    // user loses nothing.
    QVERIFY(w.source()->editor()->isEditing());
    QCOMPARE(w.source()->index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("我的\n第二行"));
    w.key(Qt::Key_Escape);
    QTRY_VERIFY(!w.source()->editor()->isEditing());
    QCOMPARE(w.cell(0, 1), QStringLiteral("別人的"));
    // Still the one box from the refused write: Esc gave up the change without another message.
    QCOMPARE(boxes.seen.size(), 1);
}

// Shift+Enter in the cell editor takes what was typed into the box.
void ValueBoxTest::shiftEnterInTheCellEditor()
{
    TestDatabase db("CREATE TABLE 值表 (編號 INTEGER PRIMARY KEY, 文 TEXT); INSERT INTO 值表 VALUES (1, '舊'), (2, '乙');");
    TestWindow w(db);
    ModalWatcher boxes;
    w.run("Select * From 值表");
    w.click(0, 1);
    w.key(Qt::Key_F2);
    // Puts the cursor behind 舊, so the typed character is added to it and the editor holds 舊的, not
    // yet written.
    w.key(Qt::Key_End);
    w.type(QStringLiteral("的"));
    // Compared only after the box has closed: a failing QCOMPARE inside the callback would return
    // before accept() and leave the box open.
    QString shownText;
    const WhenModalShows shown(QStringLiteral("ValueBox"), [&](QWidget *widget) {
        auto *box = static_cast<ui::ValueBox *>(widget);
        shownText = box->text();
        box->findChild<QPlainTextEdit *>("valueText")->setPlainText(QStringLiteral("舊的\n新的"));
        box->accept();
    });
    w.key(Qt::Key_Return, Qt::ShiftModifier);
    QTRY_VERIFY(shown.shown());
    QCOMPARE(shownText, QStringLiteral("舊的"));
    QTRY_VERIFY(!w.source()->editor()->isEditing());
    QCOMPARE(db.scalar("SELECT 文 FROM 值表 WHERE 編號 = 1"), QStringLiteral("舊的\n新的"));
    QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.texts().join('\n')));
}

// The kind comes from the type of the value and not from its look: '12' is a text though it is all
// digits. The count is of the characters shown, so 2.5 has three.
void ValueBoxTest::summarySaysWhatTheValueIs_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("summary");
    QTest::newRow("integer") << "Select 1200 As 值" << "整數﹐4 個字元";
    QTest::newRow("real") << "Select 2.5 As 值" << "實數﹐3 個字元";
    QTest::newRow("text of digits") << "Select '12' As 值" << "文字﹐2 個字元";
}

void ValueBoxTest::summarySaysWhatTheValueIs()
{
    QFETCH(QString, sql);
    QFETCH(QString, summary);
    TestDatabase db("CREATE TABLE 空 (a);");
    TestWindow w(db);
    ModalWatcher boxes;
    w.run(sql);
    w.click(0, 0);
    QString shownSummary;
    const WhenModalShows shown(QStringLiteral("ValueBox"), [&](QWidget *widget) {
        shownSummary = widget->findChild<QLabel *>("valueSummary")->text();
        // Closes the box without accepting, as only the summary matters here.
        static_cast<ui::ValueBox *>(widget)->reject();
    });
    w.key(Qt::Key_Return, Qt::ShiftModifier);
    QTRY_VERIFY(shown.shown());
    QCOMPARE(shownSummary, summary);
}

// Written out because QTEST_MAIN would create a plain QApplication, while these tests run under
// Application. It must exist before a test makes its first widget.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    ValueBoxTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "ValueBoxTest.moc"
