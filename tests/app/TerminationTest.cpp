// kill, Ctrl+C, the end of a session: the program ends as its window closes,
// but asks nothing and shows nothing.
#include "app/TerminationSignals.h"
#include "data/editing/RowEditor.h"
#include "data/query/DataSource.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestWindow.h"
#include "ui/grid/DBGrid.h"
#include "ui/controls/Memo.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <csignal>

class TerminationTest : public QObject {
    Q_OBJECT
private slots:
    void signalEndsTheWorkAsClosingWould_data();
    void signalEndsTheWorkAsClosingWould();
};

void TerminationTest::signalEndsTheWorkAsClosingWould_data()
{
    QTest::addColumn<bool>("begin");        // a transaction of the user's first
    QTest::addColumn<bool>("cityUpdate");   // a statement in it (or on its own)
    QTest::addColumn<QString>("typed");     // a row left in editing, its name typed
    QTest::addColumn<bool>("othersChange"); // another user changed that name after the read
    QTest::addColumn<QString>("name");      // 公司名稱 of 客戶 1 afterwards
    QTest::addColumn<QString>("city");      // 城市 of 客戶 3 afterwards

    QTest::newRow("pending edit is written") << false << false << "新名" << false << "新名" << "桃園市";
    QTest::newRow("pending edit the database refuses is dropped")
        << false << false << "新名" << true << "他人的" << "桃園市";
    QTest::newRow("open transaction is rolled back") << true << true << QString() << false << "大同貿易" << "桃園市";
    QTest::newRow("pending edit goes with the transaction")
        << true << true << "新名" << false << "大同貿易" << "桃園市";
    QTest::newRow("statement outside a transaction stays") << false << true << QString() << false << "大同貿易" << "高雄市";
}

void TerminationTest::signalEndsTheWorkAsClosingWould()
{
    QFETCH(bool, begin);
    QFETCH(bool, cityUpdate);
    QFETCH(QString, typed);
    QFETCH(bool, othersChange);
    QFETCH(QString, name);
    QFETCH(QString, city);

    const TestDatabase db;
    const QString path = db.name();
    ModalWatcher boxes;
    TestWindow w(path);
    if (begin)
        w.run(QStringLiteral("BEGIN"));
    if (cityUpdate)
        w.run(QStringLiteral("Update 客戶 Set 城市 = '高雄市' Where 客戶編號 = 3"));
    if (!typed.isEmpty()) {
        w.run(QStringLiteral("Select * From 客戶 Order By 客戶編號"));
        DBGrid *grid = w->DBGrid1;
        QTRY_VERIFY(grid->model()->rowCount() == 3);
        if (othersChange)
            db.exec("UPDATE 客戶 SET 公司名稱 = '他人的' WHERE 客戶編號 = 1");
        // Back to the window after the boxes, as a click on it would.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        const QModelIndex cell = grid->model()->index(0, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        // Each key to the focus: the first opens the cell editor.
        for (const QChar c : typed) {
            QTRY_VERIFY(QApplication::focusWidget());
            typeInto(QApplication::focusWidget(), QString(c));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w->DataSource1->editor()->isEditing());
    }
    const qsizetype boxesBefore = boxes.seen.size();

    bool reacted = false;
    reactToTerminationSignals(w.form.get(), [&] {
        reacted = true;
        w->endWithoutQuestions();
    });
    // Bounds a run that never ends; not a measure of anything.
    QTimer stuck;
    stuck.setSingleShot(true);
    connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(60000);
    std::raise(SIGTERM);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(reacted);
    QCOMPARE(boxes.seen.size(), boxesBefore);

    // As main() does once the loop has ended.
    w.form.reset();
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));
    QCOMPARE(db.scalar("SELECT 公司名稱 FROM 客戶 WHERE 客戶編號 = 1"), name);
    QCOMPARE(db.scalar("SELECT 城市 FROM 客戶 WHERE 客戶編號 = 3"), city);
}

QTEST_MAIN(TerminationTest)
#include "TerminationTest.moc"
