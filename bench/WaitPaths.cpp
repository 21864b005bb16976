// Long work in the window: how soon it is idle again after 取消 (a slow
// statement on each engine, and Ctrl+End on a large result), and the
// longest pause of its event loop while Ctrl+End reads a large result.
//
//   orderquery_bench --wait [--rows N] [--rounds R] [--pg CONNINFO]
// --rows: the large result's rows, 10,000,000.
#include "bench/WaitPaths.h"

#include "bench/Generator.h"
#include "bench/Measure.h"

#include "app/Application.h"
#include "ui/grid/DBGrid.h"
#include "ui/controls/Memo.h"
#include "ui/Unit1.h"
#include "ui/WaitBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The count has no row to give until the recursion has made its 1,000,000,000 rows, so the
// statement is still at work when the wait box comes up. It reads no table.
const char *const kSlowSqlite =
    "With Recursive c(i) As (Select 1 Union All Select i + 1 From c Where i < 1000000000) Select count(*) From c";
const char *const kSlowPg = "Select pg_sleep(30)";

// Runs one cancel in a child and takes the time from its output: "cancel 12.345" loses its first 7
// characters and gives 12.345. Without such a line the result is -1.
double cancelMs(const char *self, const QString &database, const char *sql, bool toEnd)
{
    const ChildRun run = runSelf(self, {QStringLiteral("--wait-child"), toEnd ? QStringLiteral("end") : QStringLiteral("statement"),
                                        database, QString::fromUtf8(sql)});
    if (run.exitCode != 0)
        std::fprintf(stderr, "%s\n", run.err.constData());
    const std::string line = lineStartingWith(run.out, "cancel ");
    return line.empty() ? -1 : QByteArray::fromStdString(line).mid(7).toDouble();
}

} // namespace

// Prints the ms from the press until the window's event loop runs again.
int waitChild(char **argv, const QString &database, const QString &sql, bool toEnd)
{
    // Qt is shown the program's name alone, so it does not look at this mode's own arguments.
    int qtArgc = 1;
    Application app(qtArgc, argv);
    TForm1 form(database);
    form.show();
    app.processEvents();
    form.Memo1->setText(sql);
    // For Ctrl+End the query is run before the watch starts, so that a wait box of its own would
    // not be the one cancelled.
    if (toEnd) {
        form.Button1Click();
        form.DBGrid1->setFocus();
    }
    // Stays invalid until the cancel button is pressed, which is how the code further down knows
    // whether a box was seen.
    QElapsedTimer sincePress;
    QTimer watch;
    // The key press or click below returns when the work is over, so this timer can catch the box
    // only through events handled during that work.
    QObject::connect(&watch, &QTimer::timeout, &form, [&] {
        auto *box = form.findChild<ui::WaitBox *>(QStringLiteral("waitBox"));
        if (!box || !box->isVisible())
            return;
        // Stopped first, so that events handled during the click cannot press the button a second
        // time. The clock starts before the click, so the click's own work counts.
        watch.stop();
        sincePress.start();
        box->cancelButton()->click();
    });
    watch.start(10);
    if (toEnd) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(form.DBGrid1, &press);
    } else {
        form.Button1Click();
    }
    if (!sincePress.isValid()) {
        std::fprintf(stderr, "the work ended before the wait box showed\n");
        return 1;
    }
    double idleMs = -1;
    // The work's call has returned, but the window counts as idle only when its event loop handles
    // something again. A timer of 0 ms fires at that point, and -1 means it has not yet.
    QTimer::singleShot(0, &form, [&] { idleMs = double(sincePress.nsecsElapsed()) / 1e6; });
    while (idleMs < 0)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("cancel %.3f\n", idleMs);
    return 0;
}

int runWaitBench(int argc, char **argv, const Options &options)
{
    const long rows = options.rows ? options.rows : 10000000;
    const int rounds = options.rounds ? options.rounds : 5;
    const std::string &pg = options.pg;
    // No window is opened in this process; each figure comes from a child started afresh.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.db"));
    const QString big = dir.filePath(QStringLiteral("big.db"));
    const QString tenThousand = dir.filePath(QStringLiteral("ten-thousand.db"));
    std::printf("generating %ld rows …\n", rows);
    // Shows the line before the long generating begins, even when the output goes to a file or a
    // pipe.
    std::fflush(stdout);
    // A small file will do here, as the slow statement makes its own rows.
    makeOrderFile(small.toStdString(), 1000);
    makeOrderFile(big.toStdString(), rows);
    makeOrderFile(tenThousand.toStdString(), 10000);

    std::vector<double> sqliteCancel, pgCancel, endCancel, gaps, whole, first, firstSmall;
    // Only a first screen that painted its rows counts.
    const auto measure = [&](const QString &file) -> std::optional<Measurement> {
        const Measurement m = measureChild(argv[0], "ours", file, QStringLiteral("Select * From 訂單"));
        return m.inked ? std::optional(m) : std::nullopt;
    };
    for (int round = 1; round <= rounds; ++round) {
        sqliteCancel.push_back(cancelMs(argv[0], small, kSlowSqlite, false));
        if (!pg.empty())
            pgCancel.push_back(cancelMs(argv[0], QString::fromStdString(pg), kSlowPg, false));
        endCancel.push_back(cancelMs(argv[0], big, "Select * From 訂單", true));
        // A child without a usable measurement adds nothing, which leaves these lists shorter than
        // the number of rounds; the check after the loop relies on that.
        if (const std::optional<Measurement> m = measure(big)) {
            gaps.push_back(m->maxGapMs);
            whole.push_back(m->wholeResultMs);
            first.push_back(m->firstScreenMs);
        }
        if (const std::optional<Measurement> m = measure(tenThousand))
            firstSmall.push_back(m->firstScreenMs);
        std::printf("round %d of %d done\n", round, rounds);
        std::fflush(stdout);
    }
    // One missing measurement voids the run: 4 entries after 5 rounds end it here, before a table
    // is printed. The lists whole and first grow together with gaps, so its size speaks for all
    // three.
    if (gaps.size() != std::size_t(rounds) || firstSmall.size() != std::size_t(rounds)) {
        std::printf("a Ctrl+End child gave no measurement, or painted no cells: this run is void\n");
        return 1;
    }
    // Without a PostgreSQL connection pgCancel is empty and p is all zeros; its row below then
    // says it was not measured.
    const Stat s = stat(sqliteCancel), p = stat(pgCancel), e = stat(endCancel), g = stat(gaps), w = stat(whole),
               f = stat(first), f0 = stat(firstSmall);
    std::printf("\n%d rounds; median (max)\n\n| goal | measured | |\n|---|---|---|\n", rounds);
    // The slowest round decides, not the median: a median of 60 ms with a maximum of 120 ms is not
    // met.
    std::printf("| 取消 to idle, SQLite statement ≤ 100 ms | %.1f (%.1f) ms | %s |\n", s.median, s.max, verdict(s.max <= 100));
    if (!pg.empty())
        std::printf("| 取消 to idle, PostgreSQL statement ≤ 100 ms | %.1f (%.1f) ms | %s |\n", p.median, p.max,
                    verdict(p.max <= 100));
    else
        std::printf("| 取消 to idle, PostgreSQL statement ≤ 100 ms | not measured (--pg) | |\n");
    std::printf("| 取消 to idle, Ctrl+End on %ld rows ≤ 100 ms | %.1f (%.1f) ms | %s |\n", rows, e.median, e.max,
                verdict(e.max <= 100));
    std::printf("| longest event-loop pause, Ctrl+End on %ld rows ≤ 20 ms | %.1f (%.1f) ms | %s |\n", rows, g.median,
                g.max, verdict(g.max <= 20));
    // Here the medians are compared, unlike the goals above: 30 ms on the large file against 25 ms
    // at 10,000 rows gives 1.20, within 1.25. The test keeps a zero median from being divided by.
    const double grows = f0.median > 0 ? f.median / f0.median : 0;
    std::printf("| first screen at %ld rows ≤ 1.25 × at 10,000 (%.1f / %.1f ms) | %.2f × | %s |\n", rows, f.median,
                f0.median, grows, verdict(grows <= 1.25));
    std::printf("\nwhole result of %ld rows through Ctrl+End: %.0f (%.0f) ms\n", rows, w.median, w.max);
    return 0;
}
