// Qt's own save dialog of 匯出 CSV… (no desktop's here) in the program's
// language, whatever the user's locale: titles, a folder's type, sizes and
// dates, in columns wide enough for them.
#include "tests/support/ModalWatcher.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestWindow.h"
#include "ui/grid/DBGrid.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

class ExportDialogTest : public QObject {
    Q_OBJECT
private slots:
    void dialogIsChineseThroughout();
};

void ExportDialogTest::dialogIsChineseThroughout()
{
    // The user's locale English: the dialog stays Chinese.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("子資料夾")));
    QFile file(folder.filePath(QStringLiteral("舊的.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 2048 bytes are 2 times 1024, which the dialog must show as "2.0 kB".
    file.write(QByteArray(2048, 'x'));
    file.close();
    // The time is set through a second, read-only opening, so that writing and closing the
    // contents cannot replace it with the current time. 23:05 is chosen to show the afternoon
    // form, 下午 11:05.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 28), QTime(23, 5)), QFileDevice::FileModificationTime));
    file.close();

    const TestDatabase db;
    TestWindow w(db.name());
    w.run(QStringLiteral("Select * From 客戶"));

    QStringList titles;
    QMap<QString, QStringList> rows; // name: size, type, date
    QStringList cut;
    // exportCsvAsked() does not return while the modal dialog is open, so a timer running in the
    // dialog's own event loop has to do the reading.
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The details view is found by the object name it has in Qt's own dialog. Until it exists
        // and the dialog is visible, the timer simply tries again.
        auto *details = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
        if (!details || !dialog->isVisible())
            return;
        // The first pass that finds the dialog only switches folder and view. The contents are
        // read on a later pass.
        if (dialog->directory() != QDir(folder.path())) {
            dialog->setDirectory(folder.path());
            dialog->setViewMode(QFileDialog::Detail);
            return;
        }
        const QAbstractItemModel *model = details->model();
        const QModelIndex root = details->rootIndex();
        // The folder's contents arrive in the background. Reading waits for both entries and for
        // the date of the first, or the texts could be incomplete.
        if (model->rowCount(root) < 2 || model->index(0, 3, root).data().toString().isEmpty())
            return;
        const QFontMetrics metrics(details->font());
        for (int column = 0; column < 4; ++column)
            titles << model->headerData(column, Qt::Horizontal).toString();
        for (int row = 0; row < model->rowCount(root); ++row) {
            QStringList texts;
            for (int column = 1; column < 4; ++column) {
                texts << model->index(row, column, root).data().toString();
                // A text wider than its column would be shown cut, so it is collected and reported
                // after the dialog has closed.
                if (metrics.horizontalAdvance(texts.last()) > details->header()->sectionSize(column))
                    cut << texts.last();
            }
            rows.insert(model->index(row, 0, root).data().toString(), texts);
        }
        // Stopping the timer first keeps a further pass from adding the titles twice. Rejecting
        // the dialog then lets exportCsvAsked() return without a file chosen.
        poll.stop();
        dialog->reject();
    });
    poll.start(10);
    w->DBGrid1->exportCsvAsked();
    // The default locale is shared by the process and is put back before the checks, because a
    // failing QCOMPARE leaves the function at once.
    QLocale::setDefault(QLocale::system());

    QCOMPARE(titles, QStringList({"名稱", "大小", "類型", "修改日期"}));
    // The name is the key of the map, so the texts begin with the size at 0, and the type is at 1.
    QCOMPARE(rows.value(QStringLiteral("子資料夾")).value(1), QStringLiteral("資料夾"));
    const QStringList old = rows.value(QStringLiteral("舊的.csv"));
    QCOMPARE(old.value(0), QStringLiteral("2.0 kB"));
    QCOMPARE(old.value(1), QStringLiteral("CSV 檔案"));
    QCOMPARE(old.value(2), QStringLiteral("2026/12/28 下午 11:05"));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'|')));
}

QTEST_MAIN(ExportDialogTest)
#include "ExportDialogTest.moc"
