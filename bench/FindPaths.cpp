// Find in the result against the engine: 1,000,000 rows of 訂單 whose last
// row alone holds the text, in its last column. The engine steps
// "Select 訂單編號 From 訂單 Where instr(訂單編號, ?1) Or … instr(備註, ?1)"
// to its end; our window has the whole result read and the first cell
// current, and F3 (the find box's text, without regard to case, as it opens)
// goes to the match. Interleaved rounds, medians, and the goal.
//   orderquery_bench --find [--rows N] [--rounds R] [--dir DIR]
#include "bench/FindPaths.h"

#include "bench/Generator.h"
#include "bench/Measure.h"

#include "app/Application.h"
#include "ui/Unit1.h"
#include "ui/controls/Memo.h"
#include "ui/grid/DBGrid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char *const kNeedle = "zqxj尋找";
constexpr double kGoal = 1.5;

void putNeedleInLastRow(const std::string &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string sql = std::string("Update 訂單 Set 備註 = '") + kNeedle +
                            "' Where 訂單編號 = (Select max(訂單編號) From 訂單)";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "needle: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
}

// The columns of 訂單, in the grid's order.
std::vector<std::string> columnsOf(const std::string &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "Select * From 訂單", -1, &statement, nullptr);
    std::vector<std::string> columns;
    for (int c = 0; c < sqlite3_column_count(statement); ++c)
        columns.emplace_back(sqlite3_column_name(statement, c));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return columns;
}

double engineMs(const std::string &path, const std::vector<std::string> &columns, long &matches)
{
    std::string sql = "Select 訂單編號 From 訂單 Where ";
    for (std::size_t c = 0; c < columns.size(); ++c)
        sql += (c ? " Or instr(" : "instr(") + columns[c] + ", ?1)";
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "engine: %s\n", sqlite3_errmsg(db));
    sqlite3_bind_text(statement, 1, kNeedle, -1, SQLITE_STATIC);
    matches = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        ++matches;
    sqlite3_finalize(statement);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

// F3 from the first cell until the last row is current; the whole result read before.
double oursMs(TForm1 &form, Application &app, bool &found)
{
    DBGrid *grid = form.DBGrid1;
    form.Memo1->setText(QStringLiteral("Select * From 訂單"));
    form.Button1Click();
    QAbstractItemModel *model = grid->model();
    while (model->canFetchMore({}))
        model->fetchMore({});
    app.processEvents();
    grid->setFocus();
    grid->setCurrentIndex(model->index(0, 0));
    grid->openFindBox();
    auto *text = form.findChild<QLineEdit *>(QStringLiteral("findText"));
    text->setText(QString::fromUtf8(kNeedle));
    app.processEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QElapsedTimer clock;
    clock.start();
    QApplication::sendEvent(grid, &press);
    while (grid->currentIndex().row() == 0 && clock.elapsed() < 60000)
        app.processEvents();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    found = grid->currentIndex().sibling(grid->currentIndex().row(), grid->model()->columnCount() - 1).data().toString() ==
            QString::fromUtf8(kNeedle);
    return ms;
}

} // namespace

int runFindBench(int, char **argv, const Options &options)
{
    const long rows = options.rows ? options.rows : 1000000;
    const int rounds = options.rounds ? options.rounds : 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    Application app(qtArgc, argv);
    QTemporaryDir temporary;
    const QDir dir(options.dir.empty() ? temporary.path() : QString::fromLocal8Bit(options.dir.c_str()));
    // A file of its own: the needle changes the last row.
    const QString file = dir.filePath(QStringLiteral("find-orders-%1.db").arg(rows));
    const std::string path = file.toStdString();
    makeOnce(path, "orders", rows, [rows](const std::string &part) {
        makeOrderFile(part, rows);
        putNeedleInLastRow(part);
    });
    const std::vector<std::string> columns = columnsOf(path);
    TForm1 form(file);
    form.show();
    app.processEvents();
    std::vector<double> engine, ours;
    long matches = 0;
    int found = 0;
    for (int round = 0; round < rounds; ++round) {
        engine.push_back(engineMs(path, columns, matches));
        bool wasFound = false;
        ours.push_back(oursMs(form, app, wasFound));
        found += wasFound;
        std::printf("round %d of %d done\n", round + 1, rounds);
        std::fflush(stdout);
    }
    const Stat e = stat(engine), o = stat(ours);
    const double ratio = e.median > 0 ? o.median / e.median : 0;
    const bool met = ratio <= kGoal && found == rounds && matches == 1;
    std::printf("\nfind in the result, to the last of %ld rows in %zu columns, %d rounds; ms, median [min–max]\n\n", rows,
                columns.size(), rounds);
    std::printf("| engine's instr scan | ours, F3 | found | goal: ours ≤ %.1f × engine | |\n", kGoal);
    std::printf("|---|---|---|---|---|\n");
    std::printf("| %.0f [%.0f–%.0f] | %.0f [%.0f–%.0f] | %d of %d | %.2f × | %s |\n", e.median, e.min, e.max, o.median,
                o.min, o.max, found, rounds, ratio, verdict(met));
    return met ? 0 : 1;
}
