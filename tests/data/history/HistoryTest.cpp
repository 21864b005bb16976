// The editor's history: what it keeps across a restart, a kill -9 and two
// programs at once, its limits, and that no password reaches its file.
#include "data/history/History.h"
#include "data/history/HistoryFile.h"
#include "tests/support/SqliteScalar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <limits>
#include <memory>
#include <thread>

using namespace data;

namespace {

constexpr int kKills = 20;
constexpr int kMaxDelayMs = 40; // after the first acknowledgement

QString outcomeName(HistoryOutcome outcome)
{
    switch (outcome) {
    case HistoryOutcome::Ran:
        return QStringLiteral("ran");
    case HistoryOutcome::Failed:
        return QStringLiteral("failed");
    case HistoryOutcome::Cancelled:
        return QStringLiteral("cancelled");
    case HistoryOutcome::Draft:
        return QStringLiteral("draft");
    }
    return QStringLiteral("?");
}

// Every entry in the file, newest first, texts whole.
std::vector<HistoryEntry> stored(const QString &path)
{
    HistoryFile file(path);
    std::vector<HistoryEntry> all;
    for (const HistoryEntry &e : file.search(QString(), 1 << 30, 0))
        all.push_back(*file.entry(e.id));
    return all;
}

QStringList summary(const QString &path)
{
    QStringList out;
    for (const HistoryEntry &e : stored(path))
        out << outcomeName(e.outcome) + QLatin1Char(':') + e.text;
    return out;
}

// Once this answers, History's thread has done all that was asked before.
void settle(History &history)
{
    bool answered = false;
    QObject context;
    history.entry(0, &context, [&](const std::optional<HistoryEntry> &) { answered = true; });
    QVERIFY(QTest::qWaitFor([&] { return answered; }, 20000));
}

// A child writing the file (HistoryWriterChild.cpp); count 0: until it is killed.
struct Writer {
    QProcess process;
    QByteArray out;
    Writer(const QString &path, const QString &tag, int count = 0)
    {
        QStringList arguments{path, tag};
        if (count > 0)
            arguments << QString::number(count);
        process.start(QStringLiteral(HISTORY_CHILD), arguments);
    }
    // The lines it printed whole.
    QStringList lines()
    {
        out += process.readAllStandardOutput();
        QStringList all = QString::fromUtf8(out).split(QLatin1Char('\n'));
        all.removeLast(); // cut short, or empty
        return all;
    }
};

} // namespace

class HistoryTest : public QObject {
    Q_OBJECT
private slots:
    void entriesAndDraftsAcrossRestarts_data();
    void entriesAndDraftsAcrossRestarts();
    void entryKeepsWhatItWasGiven();
    void unopenableFileAnswersEveryRead();
    void limitsDropTheOldest_data();
    void limitsDropTheOldest();
    void fileIsPrivateAndHoldsNoPassword();
    void searchAndSteps();
    void newFileOpenedByManyAtOnce();
    // Last: under ThreadSanitizer a process that has started another through
    // QProcess may start no thread of its own after it.
    void killedWriterLosesNothing();
    void twoProgramsWriteAtOnce();
};

// Steps: "run:TEXT", "fail:TEXT", "draft:TEXT", "keep" (the draft stays
// whatever comes) and "restart" (the program ends and starts again); what
// the file holds after them, newest first.
void HistoryTest::entriesAndDraftsAcrossRestarts_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("statements") << QStringList{"run:a", "fail:b", "restart", "run:c"}
                                << QStringList{"ran:c", "failed:b", "ran:a"};
    QTest::newRow("a draft") << QStringList{"run:a", "draft:b"} << QStringList{"draft:b", "ran:a"};
    QTest::newRow("one draft a program") << QStringList{"draft:a", "draft:b"} << QStringList{"draft:b"};
    QTest::newRow("a draft after a restart") << QStringList{"draft:a", "restart", "draft:b"}
                                             << QStringList{"draft:b", "draft:a"};
    QTest::newRow("the text just run is no draft") << QStringList{"run:a", "draft:a"} << QStringList{"ran:a"};
    QTest::newRow("running the draft's text") << QStringList{"draft:a", "run:a"} << QStringList{"ran:a"};
    QTest::newRow("running another text") << QStringList{"draft:a", "run:b"} << QStringList{"ran:b", "draft:a"};
    QTest::newRow("the editor emptied") << QStringList{"draft:a", "draft:"} << QStringList{};
    QTest::newRow("a kept draft") << QStringList{"draft:a", "keep", "draft:b", "run:a"}
                                  << QStringList{"ran:a", "draft:b", "draft:a"};
    QTest::newRow("another program's draft stays")
        << QStringList{"draft:a", "restart", "run:a"} << QStringList{"ran:a", "draft:a"};
}

void HistoryTest::entriesAndDraftsAcrossRestarts()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, stored);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.db"));
    auto history = std::make_unique<History>(path);
    for (const QString &step : steps) {
        const QString text = step.section(QLatin1Char(':'), 1);
        if (step == QLatin1String("restart"))
            history = std::make_unique<History>(path);
        else if (step == QLatin1String("keep"))
            history->keepDraft();
        else if (step.startsWith(QLatin1String("draft:")))
            history->saveDraft(text);
        else
            history->record(text, step.startsWith(QLatin1String("run:")) ? HistoryOutcome::Ran : HistoryOutcome::Failed,
                            5, 0);
    }
    history.reset(); // waits for every write
    QCOMPARE(summary(path), stored);
}

// The text whole (long, Chinese, a NUL, CR LF), when, where, how long, how many rows.
void HistoryTest::entryKeepsWhatItWasGiven()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.db"));
    const QString text = QStringLiteral("Select * From 訂單 Where 備註 = '%1'\r\n").arg(QString(3000000, QChar(0x6025))) +
                         QChar(0) + QStringLiteral(" -- 完");
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    {
        History history(path);
        history.setDatabase(dir.filePath(QStringLiteral("ORDER.db")));
        const qint64 read = history.record(text, HistoryOutcome::Ran, 42, 64);
        history.record(QStringLiteral("Delete From 訂單"), HistoryOutcome::Cancelled, 7, -1);
        history.setRows(read, 1000);
    }
    const std::vector<HistoryEntry> all = stored(path);
    QCOMPARE(all.size(), std::size_t(2));
    QCOMPARE(all[1].text, text);
    QCOMPARE(all[1].outcome, HistoryOutcome::Ran);
    QCOMPARE(all[1].durationMs, qint64(42));
    QCOMPARE(all[1].rows, qint64(1000));
    QCOMPARE(all[1].database, dir.filePath(QStringLiteral("ORDER.db")));
    QVERIFY(all[1].atMs >= before && all[1].atMs <= QDateTime::currentMSecsSinceEpoch());
    QCOMPARE(all[0].outcome, HistoryOutcome::Cancelled);
    QCOMPARE(all[0].rows, qint64(-1));
    QVERIFY(all[0].id > all[1].id);
}

// kill -9 at random moments while a child writes: the file stays whole, and
// every statement and the last draft it acknowledged are there.
void HistoryTest::killedWriterLosesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.db"));
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    QStringList acknowledged;
    for (int run = 1; run <= kKills; ++run) {
        const QString where = QStringLiteral("seed %1, run %2").arg(seed).arg(run);
        Writer child(path, QStringLiteral("run%1").arg(run));
        QVERIFY(QTest::qWaitFor([&] { return !child.lines().isEmpty() || child.process.state() == QProcess::NotRunning; },
                                20000));
        QVERIFY2(child.lines().value(0).startsWith(QLatin1String("ack ")),
                 qPrintable(where + ": " + child.process.readAllStandardError()));
        QThread::msleep(random.bounded(kMaxDelayMs));
        child.process.kill();
        QVERIFY(child.process.waitForFinished());
        QCOMPARE(child.process.exitStatus(), QProcess::CrashExit);
        const QByteArray errors = child.process.readAllStandardError();
        QVERIFY2(errors.isEmpty(), qPrintable(where + ": " + errors));

        QString lastDraft;
        for (const QString &line : child.lines()) {
            if (line.startsWith(QLatin1String("ack ")))
                acknowledged << line.mid(4);
            else
                lastDraft = line.mid(6);
        }
        QCOMPARE(sqliteScalar(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
        QSet<QString> present;
        QString draft; // this run's
        for (const HistoryEntry &e : stored(path)) {
            present << e.text.section(QLatin1Char(' '), 0, 0);
            if (e.outcome == HistoryOutcome::Draft && e.text.startsWith(QStringLiteral("draft run%1-").arg(run)))
                draft = e.text;
        }
        for (const QString &text : acknowledged)
            QVERIFY2(present.contains(text), qPrintable(where + ": lost " + text));
        // The last draft acknowledged, or one the kill cut short of its acknowledgement.
        if (!lastDraft.isEmpty())
            QVERIFY2(draft.section(QLatin1Char('-'), 1).toInt() >= lastDraft.section(QLatin1Char('-'), 1).toInt(),
                     qPrintable(where + ": draft " + draft + " after " + lastDraft));
    }
}

// A file that cannot be opened: every read is answered all the same, with
// nothing found, once failed() has said why.
void HistoryTest::unopenableFileAnswersEveryRead()
{
    QTemporaryDir dir;
    History history(dir.path()); // a folder
    QSignalSpy failed(&history, &History::failed);
    QObject context;
    int answered = 0;
    history.search(QString(), 10, 10, &context, [&](std::vector<HistoryEntry> found) { answered += found.empty(); });
    history.step(std::numeric_limits<qint64>::max(), true, QString(), &context,
                 [&](const std::optional<HistoryEntry> &found) { answered += !found; });
    history.entry(1, &context, [&](const std::optional<HistoryEntry> &found) { answered += !found; });
    QTRY_COMPARE(answered, 3);
    QCOMPARE(failed.count(), 3);
    QVERIFY(!failed.first().first().toString().isEmpty());
}

void HistoryTest::twoProgramsWriteAtOnce()
{
    constexpr int kEach = 150;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.db"));
    Writer a(path, QStringLiteral("a"), kEach), b(path, QStringLiteral("b"), kEach);
    for (Writer *w : {&a, &b}) {
        QVERIFY(w->process.waitForFinished(60000));
        const QByteArray said = w->process.readAllStandardError();
        QVERIFY2(w->process.exitCode() == 0, said.constData());
        QCOMPARE(said, QByteArray());
    }
    QCOMPARE(sqliteScalar(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
    QSet<QString> present;
    for (const HistoryEntry &e : stored(path))
        if (e.outcome != HistoryOutcome::Draft)
            present << e.text.section(QLatin1Char(' '), 0, 0);
    QCOMPARE(present.size(), 2 * kEach);
    for (int n = 1; n <= kEach; ++n)
        QVERIFY(present.contains(QStringLiteral("a-%1").arg(n)) && present.contains(QStringLiteral("b-%1").arg(n)));
}

// Each first opening of a file switches it to WAL; two at once must both
// open it, however their steps interleave.
void HistoryTest::newFileOpenedByManyAtOnce()
{
    constexpr int kRounds = 200, kOpeners = 3;
    QTemporaryDir dir;
    for (int round = 0; round < kRounds; ++round) {
        const QString path = dir.filePath(QStringLiteral("history%1.db").arg(round));
        std::atomic<int> ready = 0;
        std::vector<std::string> failures(kOpeners);
        std::vector<std::thread> openers;
        for (int i = 0; i < kOpeners; ++i)
            openers.emplace_back([&, i] {
                for (++ready; ready < kOpeners;) {
                }
                try {
                    HistoryFile file(path);
                } catch (const std::exception &e) {
                    failures[i] = e.what();
                }
            });
        for (std::thread &t : openers)
            t.join();
        for (const std::string &failure : failures)
            QVERIFY2(failure.empty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(failure.c_str())));
    }
}

// Statements of `size` characters (ASCII: one byte each) are written one
// after another; the newest `kept` stay, whole.
void HistoryTest::limitsDropTheOldest_data()
{
    QTest::addColumn<qint64>("entryLimit");
    QTest::addColumn<qint64>("byteLimit");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("kept");
    const HistoryLimits defaults;
    QTest::newRow("10,000 entries") << defaults.entries << defaults.bytes << 10030 << 10 << 10000;
    QTest::newRow("100 MB") << defaults.entries << defaults.bytes << 30 << 4000000 << 26;
    QTest::newRow("fewer entries") << qint64(5) << defaults.bytes << 8 << 10 << 5;
    QTest::newRow("fewer bytes") << defaults.entries << qint64(10000) << 40 << 1000 << 9;
    QTest::newRow("one text over the limit") << defaults.entries << qint64(10000) << 3 << 50000 << 1;
}

void HistoryTest::limitsDropTheOldest()
{
    QFETCH(qint64, entryLimit);
    QFETCH(qint64, byteLimit);
    QFETCH(int, written);
    QFETCH(int, size);
    QFETCH(int, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.db"));
    {
        History history(path, HistoryLimits{entryLimit, byteLimit});
        for (int n = 1; n <= written; ++n)
            history.record(QStringLiteral("%1 ").arg(n, 8) + QString(size - 9, QLatin1Char('x')), HistoryOutcome::Ran,
                           1, 1);
    }
    const std::vector<HistoryEntry> all = stored(path);
    QCOMPARE(int(all.size()), kept);
    for (int i = 0; i < kept; ++i) {
        QCOMPARE(all[std::size_t(i)].text.left(8).trimmed().toInt(), written - i);
        QCOMPARE(all[std::size_t(i)].text.size(), size);
    }
    // Pages freed go back: the file is not much larger than what it keeps.
    const qint64 keptBytes = qint64(kept) * (size + 100);
    QVERIFY2(QFileInfo(path).size() < keptBytes + keptBytes / 4 + (256 << 10), qPrintable(QString::number(QFileInfo(path).size())));
}

// SQL can hold secrets: the file and its log are the user's alone, and the
// database is named without its password.
void HistoryTest::fileIsPrivateAndHoldsNoPassword()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/orderquery/history.db"));
    const QFile::Permissions mine = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    {
        History history(path);
        history.setDatabase(QStringLiteral("postgresql://u:QQ7ZZ9@db.example/orders?password=QQ7ZZ9"));
        history.record(QStringLiteral("Select 1"), HistoryOutcome::Ran, 1, 1);
        history.saveDraft(QStringLiteral("Select 2"));
        settle(history);
        QCOMPARE(QFile::permissions(path), mine);
        QCOMPARE(QFile::permissions(path + QStringLiteral("-wal")), mine);
        QByteArray bytes;
        for (const QString &file : {path, path + QStringLiteral("-wal")}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes += f.readAll();
        }
        QVERIFY(!bytes.contains("QQ7ZZ9"));
        QVERIFY(bytes.contains("postgresql://u@db.example/orders"));
    }
    for (const HistoryEntry &e : stored(path))
        QCOMPARE(e.database, QStringLiteral("postgresql://u@db.example/orders"));
    // A file made by others' means is made private again.
    QFile::setPermissions(path, mine | QFile::ReadGroup | QFile::ReadOther);
    {
        History history(path);
        history.record(QStringLiteral("Select 3"), HistoryOutcome::Ran, 1, 1);
    }
    QCOMPARE(QFile::permissions(path), mine);
}

// Recall's reads: a search for a part of the text (Chinese, ASCII in either
// case, LIKE's own characters as themselves), and steps that pass over a
// text the same as the one shown.
void HistoryTest::searchAndSteps()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.db"));
    {
        History history(path);
        for (const char *text : {"Select * From 訂單", "Select 100% From x", "select a_b From 客戶", "Select 1",
                                 "Select 1", "Update 訂單 Set 數量 = 1"})
            history.record(QString::fromUtf8(text), HistoryOutcome::Ran, 1, 1);
    }
    HistoryFile file(path);
    const auto texts = [&](const QString &substring) {
        QStringList out;
        for (const HistoryEntry &e : file.search(substring, 100, 8))
            out << e.text;
        return out;
    };
    QCOMPARE(texts(QStringLiteral("訂單")), QStringList({"Update 訂", "Select *"}));
    QCOMPARE(texts(QStringLiteral("FROM 客")), QStringList({"select a"}));
    QCOMPARE(texts(QStringLiteral("%")), QStringList({"Select 1"}));
    QCOMPARE(texts(QStringLiteral("a_b")), QStringList({"select a"}));
    QCOMPARE(texts(QStringLiteral("沒有")), QStringList());
    QCOMPARE(file.search(QString(), 2, 100).size(), std::size_t(2));

    QStringList stepped;
    QString shown = QStringLiteral("typed");
    qint64 from = std::numeric_limits<qint64>::max();
    while (const std::optional<HistoryEntry> e = file.step(from, true, shown)) {
        stepped << e->text;
        from = e->id;
        shown = e->text;
    }
    QCOMPARE(stepped, QStringList({"Update 訂單 Set 數量 = 1", "Select 1", "select a_b From 客戶", "Select 100% From x",
                                   "Select * From 訂單"}));
    const std::optional<HistoryEntry> newer = file.step(from, false, shown);
    QVERIFY(newer);
    QCOMPARE(newer->text, QStringLiteral("Select 100% From x"));
}

QTEST_GUILESS_MAIN(HistoryTest)
#include "HistoryTest.moc"
