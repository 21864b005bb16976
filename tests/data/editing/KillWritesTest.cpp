// kill -9 at random moments while a child writes through the grid's write
// path: the file stays whole and every write it acknowledged is there.
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>

namespace {
constexpr int kKills = 15;
constexpr int kMaxDelayMs = 40; // after the first acknowledgement
} // namespace

class KillWritesTest : public QObject {
    Q_OBJECT
private slots:
    void killedWriterLosesNothing_data();
    void killedWriterLosesNothing();
};

void KillWritesTest::killedWriterLosesNothing_data()
{
    QTest::addColumn<bool>("wal");
    QTest::newRow("wal") << true;
    QTest::newRow("rollback journal") << false;
}

void KillWritesTest::killedWriterLosesNothing()
{
    QFETCH(bool, wal);
    TestDatabase db("CREATE TABLE 紀錄 (編號 INTEGER PRIMARY KEY, 內容 TEXT NOT NULL); INSERT INTO 紀錄 VALUES (1, '0-0');",
                    wal);
    QCOMPARE(db.scalar("PRAGMA journal_mode"), QString(wal ? "wal" : "delete"));
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    QStringList acknowledged;
    for (int run = 1; run <= kKills; ++run) {
        const QString where = QString("seed %1, run %2").arg(seed).arg(run);
        QProcess child;
        child.start(WRITE_CHILD, {db.name(), QString::number(run)});
        // Writing is under way once the first round is acknowledged.
        QByteArray out;
        while (!out.contains('\n') && child.waitForReadyRead(10000))
            out += child.readAllStandardOutput();
        QVERIFY2(out.startsWith("ack "), qPrintable(where + ": " + child.readAllStandardError()));
        QThread::msleep(random.bounded(kMaxDelayMs));
        child.kill();
        QVERIFY(child.waitForFinished());
        const QByteArray errors = child.readAllStandardError();
        QVERIFY2(errors.isEmpty(), qPrintable(where + ": " + errors));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        out += child.readAllStandardOutput();

        QStringList lines = QString::fromUtf8(out).split('\n');
        lines.removeLast(); // cut short or empty: not acknowledged
        for (const QString &line : lines)
            acknowledged << line.mid(4);
        QCOMPARE(db.scalar("PRAGMA integrity_check"), QString("ok"));
        const QStringList stored = db.scalar("SELECT group_concat(內容, ' ') FROM 紀錄 WHERE 編號 > 1").split(' ');
        const QSet<QString> present(stored.begin(), stored.end());
        for (const QString &text : acknowledged)
            QVERIFY2(present.contains(text), qPrintable(where + ": lost " + text));
        // The first row holds the last acknowledged round, or the one the kill cut short.
        const int last = lines.size();
        const QString first = db.scalar("SELECT 內容 FROM 紀錄 WHERE 編號 = 1");
        QVERIFY2(first == QString("%1-%2").arg(run).arg(last) || first == QString("%1-%2").arg(run).arg(last + 1),
                 qPrintable(where + ": first row " + first + " after " + QString::number(last) + " rounds"));
    }
}

QTEST_GUILESS_MAIN(KillWritesTest)
#include "KillWritesTest.moc"
