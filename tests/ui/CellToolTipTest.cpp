// A cell the grid cuts (a long text, a second line) shows the start of its
// value in a tooltip, in the cell's font; a cell shown whole shows none.
#include "app/Application.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestWindow.h"
#include "ui/grid/CellToolTip.h"
#include "ui/grid/DBGrid.h"

#include <QHelpEvent>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

class CellToolTipTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a cell value with the plain text its tooltip must show. An empty tip means
    // that no tooltip may appear, and the test then takes its early return.
    void cutCellsTellTheirStart_data();
    void cutCellsTellTheirStart();
};

void CellToolTipTest::cutCellsTellTheirStart_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("tip"); // its plain text; empty: no tooltip
    const QString longText = QString(1000, QChar(u'訂'));
    // The 1000 characters are cut to the first kToolTipCharacters and closed with one ellipsis
    // character, U+2026.
    QTest::newRow("long text") << longText << longText.left(int(kToolTipCharacters)) + QChar(0x2026);
    QTest::newRow("two short lines") << QStringLiteral("甲\n乙") << QStringLiteral("甲\n乙");
    QTest::newRow("short text") << QStringLiteral("急件") << QString();
    // A null QString, unlike an empty one, makes the test insert an SQL NULL.
    QTest::newRow("NULL") << QString() << QString();
}

void CellToolTipTest::cutCellsTellTheirStart()
{
    QFETCH(QString, value);
    QFETCH(QString, tip);
    // The value goes into the script between single quotes without escaping, so a new row must not
    // contain an apostrophe.
    const std::string literal = value.isNull() ? "NULL" : "'" + value.toStdString() + "'";
    TestDatabase db("CREATE TABLE 表 (編號 INTEGER PRIMARY KEY, 文 TEXT); INSERT INTO 表 VALUES (1, " + literal + ");");
    TestWindow w(db);
    w.run("Select * From 表");
    // QToolTip is shared by the whole application, so a tip left by the previous row would pass
    // for this one's. Hiding may take a moment, hence the wait.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    const QPoint at = w.at(0, 1);
    QHelpEvent help(QEvent::ToolTip, at, w.grid()->viewport()->mapToGlobal(at));
    // sendEvent delivers the event before it returns, without the delay of real hovering, so the
    // check for no tooltip can follow at once.
    QCoreApplication::sendEvent(w.grid()->viewport(), &help);
    if (tip.isEmpty()) {
        QVERIFY(!QToolTip::isVisible());
        return;
    }
    QTRY_VERIFY(QToolTip::isVisible());
    QTextDocument shown;
    // The tip is HTML, so a QTextDocument turns it back into plain text before the comparison.
    shown.setHtml(QToolTip::text());
    QCOMPARE(shown.toPlainText(), tip);
    QVERIFY2(QToolTip::text().contains(w.grid()->font().family()), qPrintable(QToolTip::text()));
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    CellToolTipTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CellToolTipTest.moc"
