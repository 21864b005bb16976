// Opens each shape of result on generated SQLite files several ways — the
// engine alone, the engine with what spilling past the memory budget must
// write (the floor of spilling), Qt's SQL model, and our window — each in a
// child process of its own, in turn over several rounds, and prints medians,
// ratios and the goals. The huge shape (--huge-rows, 10,000,000) leaves out
// Qt's model; the export shape is our CSV export against `sqlite3 -csv`.
// With --pg, the plain shape on a PostgreSQL database: a plain libpq
// single-row loop against our window.
//
// Then a large SQL text of several shapes (--sql-mb, 0 for none) through the
// editor, the text rules and the Query button; --sql-only skips the rows.
//
// The options are in Options.h. --rows is the number of orders (1,000,000);
// the wide shape has a tenth of them, the long-text shape a twentieth. --dir
// keeps the generated files there and uses them again on the next run with
// the same --rows (for profiling a child: orderquery_bench --child ours
// DIR/orders-1000000.db "Select …"). --wait: the wait box's figures instead
// (WaitPaths.cpp).
#include "bench/FindPaths.h"
#include "bench/Generator.h"
#include "bench/GuardPaths.h"
#include "bench/Measure.h"
#include "bench/Options.h"
#include "bench/SqlText.h"
#include "bench/WaitPaths.h"

#include "data/store/MemoryBudget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The data a shape runs on; shapes with the same value share one database. No shape names
// SmallOrders, which serves the 10,000-row comparison and the SQL texts. Pg has no file: its entry
// in the map of files is the connection string.
enum class File { Orders, SmallOrders, HugeOrders, Wide, LongText, Pg };

// One query to measure. The id is what --shape selects and the key of the results, and main also
// compares it with fixed names to choose goals, so an id changed here must be changed there too.
struct Shape {
    const char *id;
    const char *label;
    File file;
    const char *sql;
};
// Run and reported in this order. The plain shape has to stay before the huge one, whose memory
// goal is measured against the peak already recorded for plain.
const Shape kShapes[] = {
    {"plain", "plain 訂單", File::Orders, "Select * From 訂單"},
    {"sort", "Order By 單價 Desc", File::Orders, "Select * From 訂單 Order By 單價 Desc"},
    {"join", "join of 訂單, 客戶, 產品", File::Orders,
     "Select 訂單.*, 客戶.客戶名稱, 客戶.城市, 產品.品名, 產品.定價 From 訂單"
     " Join 客戶 On 客戶.客戶編號 = 訂單.客戶編號 Join 產品 On 產品.產品編號 = 訂單.產品編號"},
    {"like", "Where 備註 Like '%急%'", File::Orders, "Select * From 訂單 Where 備註 Like '%急%'"},
    {"wide", "200 columns", File::Wide, "Select * From 寬表"},
    {"longtext", "10 KB Chinese text cells", File::LongText, "Select * From 長文"},
    {"huge", "plain 訂單, many rows", File::HugeOrders, "Select * From 訂單"},
    {"export", "CSV export of plain 訂單", File::Orders, "Select * From 訂單"},
    {"pg", "PostgreSQL plain 訂單", File::Pg, "Select * From 訂單"},
};

// One way of running a query. The id goes to the child after --child, where main picks the
// function to run by it, and it keys the measurements here.
struct Path {
    const char *id;
    const char *label;
};
const std::vector<Path> kFilePaths = {{"engine", "engine (sqlite3 C API)"},
                                      {"floor", "engine + past the budget written once (floor of spilling)"},
                                      {"floor-thread", "the floor of spilling on a reading thread"},
                                      {"qtmodel", "Qt's SQL model + QTableView"},
                                      {"ours", "ours (TForm1)"}};
// Picked by position: index 3, Qt's model, is left out. A change in the order of kFilePaths has to
// be followed here.
const std::vector<Path> kHugePaths = {kFilePaths[0], kFilePaths[1], kFilePaths[2], kFilePaths[4]};
const std::vector<Path> kExportPaths = {{"sqlite3-csv", "sqlite3 -csv -header"}, {"ours-export", "ours, 匯出 CSV after 查詢"}};
const std::vector<Path> kPgPaths = {{"pg-engine", "libpq single-row loop"},
                                    {"pg-floor", "libpq loop + past the budget written once (floor of spilling)"},
                                    {"ours", "ours (TForm1)"}};

// The export runs on the same file as the plain shape, so it is told apart by its id and not by
// its file.
const std::vector<Path> &pathsOf(const Shape &s)
{
    return s.file == File::Pg             ? kPgPaths
           : s.file == File::HugeOrders   ? kHugePaths
           : std::strcmp(s.id, "export") == 0 ? kExportPaths
                                          : kFilePaths;
}

// Takes one figure out of each round's measurement and sums them up; the field function may also
// convert units or combine several figures.
template <typename F> Stat series(const std::vector<Measurement> &ms, F field)
{
    std::vector<double> v;
    for (const Measurement &m : ms)
        v.push_back(field(m));
    return stat(v);
}

// The median with its range: 12.34 between 11 and 14 at one decimal gives "12.3 [11.0–14.0]".
std::string cell(const Stat &s, int decimals = 0)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f [%.*f–%.*f]", decimals, s.median, decimals, s.min, decimals, s.max);
    return buf;
}

// A target and its outcome. `met` is decided on the full value while the table prints two
// decimals, so a ratio of 1.204 shows as 1.20 and still misses a limit of 1.2.
struct Goal {
    std::string shape, text;
    double measured;
    bool met;
    const char *unit;
};

// Gives 0 when there is nothing positive to divide by, so no infinity or NaN reaches the tables.
double ratio(double a, double b) { return b > 0 ? a / b : 0; }

constexpr int kSqlTextPatienceMs = 120000;

// Runs one text in a child and reads its figures from the output line that starts with "sqltext".
// A child that ends without such a line has its error output shown and gives default figures.
SqlTextTimes runSqlTextChild(const char *self, const std::string &shape, const QString &database, std::size_t bytes)
{
    // A text that freezes the window is reported, not waited out.
    const ChildRun run = runSelf(self, {QStringLiteral("--child-sqltext"), QString::fromStdString(shape), database,
                                        QString::number(bytes)},
                                 kSqlTextPatienceMs);
    // The whole patience is entered as the time to set the text, so the sum of the answer is at
    // least 120000 ms and misses its 2000 ms goal; the box text says why.
    if (!run.finished) {
        SqlTextTimes frozen;
        frozen.setMs = kSqlTextPatienceMs;
        frozen.box = "no answer within " + std::to_string(kSqlTextPatienceMs / 1000) + " s";
        return frozen;
    }
    const std::string line = lineStartingWith(run.out, "sqltext");
    if (!line.empty())
        return parseSqlText(line);
    std::fprintf(stderr, "%s failed: %s\n", shape.c_str(), run.err.constData());
    return {};
}

// Each shape in a child process of its own, on each database given.
void benchSqlText(const char *self, const std::vector<std::pair<std::string, QString>> &databases, double megabytes)
{
    // Fractions are allowed: 0.5 MB becomes 524288 bytes.
    const auto bytes = std::size_t(megabytes * 1024 * 1024);
    std::printf("\nan SQL text of %g MB, ms\n\n", megabytes);
    std::printf("| database | text | set | paste | key | text() | colon parameters | table name | Query | outcome | "
                "set to answer ≤ 2000 ms |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto &[engine, database] : databases) {
        for (const SqlTextShape &shape : sqlTextShapes()) {
            const SqlTextTimes t = runSqlTextChild(self, shape.id, database, bytes);
            // The steps from setting the text to the answer. Paste and key are left out, since
            // they are other ways to change the text; the paste is held to the same 2000 ms on its
            // own.
            const double answer = t.setMs + t.textMs + t.colonMs + t.tableNameMs + t.runMs;
            const std::string outcome = t.opened ? "ran" : t.box.empty() ? "?" : t.box;
            // Some shapes are meant to be refused, so a text that does not open can be the right
            // outcome; only a difference from `runs` is marked.
            const bool expected = t.opened == shape.runs;
            std::printf("| %s | %s | %.0f | %.0f | %.0f | %.1f | %.1f | %.1f | %.0f | %s%s | %s |\n", engine.c_str(),
                        shape.label, t.setMs, t.pasteMs, t.keyMs, t.textMs, t.colonMs, t.tableNameMs, t.runMs,
                        outcome.c_str(), expected ? "" : " (unexpected)", verdict(answer <= 2000 && t.pasteMs <= 2000));
            // Shows each row as soon as it is measured, also when the output goes to a file or a
            // pipe.
            std::fflush(stdout);
        }
    }
}

} // namespace

// The same executable is the parent and its children. The child modes come first because their
// arguments are positional and are not meant for parseOptions; each does one measurement, or one
// wait, and returns.
int main(int argc, char **argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "--wait-child") == 0)
        return waitChild(argv, QString::fromLocal8Bit(argv[3]), QString::fromUtf8(argv[4]),
                         std::strcmp(argv[2], "end") == 0);
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0) {
        const std::string path = argv[2], file = argv[3], sql = argv[4];
        // Qt is told of the program name alone, so the path, file and SQL that follow in argv are
        // not taken for its options.
        int qtArgc = 1;
        // The process id keeps the CSV files of different children apart; only the two export
        // paths are given the name.
        const std::string csv = QDir::temp().filePath(QStringLiteral("orderquery-bench-%1.csv")
                                                          .arg(QCoreApplication::applicationPid())).toStdString();
        // The ids are those of the Path tables. "ours" has no test of its own: it is the last
        // branch, which any id not listed above it also reaches.
        Measurement m = path == "engine"        ? runEngine(file, sql)
                        : path == "floor"       ? runSpillFloor(file, sql)
                        : path == "floor-thread" ? runSpillFloorOnThread(file, sql)
                        : path == "qtmodel"     ? runQtModel(file, sql, qtArgc, argv)
                        : path == "pg-engine"   ? runPgEngine(file, sql)
                        : path == "pg-floor"    ? runPgSpillFloor(file, sql)
                        : path == "sqlite3-csv" ? runSqliteCsv(file, sql, csv)
                        : path == "ours-export" ? runOurs(file, sql, qtArgc, argv, csv)
                                                : runOurs(file, sql, qtArgc, argv);
        std::printf("%s\n", format(m).c_str());
        return 0;
    }
    if (argc >= 5 && std::strcmp(argv[1], "--child-sqltext") == 0) {
        int qtArgc = 1;
        // The child's arguments are shape, database and size, while runSqlText takes the database
        // first.
        const SqlTextTimes t = runSqlText(argv[3], argv[2], std::size_t(std::atoll(argv[4])), qtArgc, argv);
        std::printf("%s\n", format(t).c_str());
        return 0;
    }

    Options options;
    if (!parseOptions(argc, argv, options))
        return 2;
    // These three modes replace the whole run, and the first one set wins. They get the options as
    // parsed, before the defaults below are filled in.
    if (options.wait)
        return runWaitBench(argc, argv, options);
    if (options.guard)
        return runGuardBench(argc, argv, options);
    if (options.find)
        return runFindBench(argc, argv, options);
    // A zero means that the option was not given, here and for the rounds and the huge shape's
    // rows.
    const long rows = options.rows ? options.rows : 1000000;
    const int rounds = options.rounds ? options.rounds : 5;
    const std::string &pg = options.pg, &only = options.shape, &keep = options.dir;
    const double sqlMegabytes = options.sqlMegabytes;
    const bool sqlOnly = options.sqlOnly;
    std::vector<const Shape *> shapes;
    // The PostgreSQL shape needs --pg even when it is asked for by name; without it the list stays
    // empty and the message below explains.
    for (const Shape &s : kShapes)
        if ((only.empty() || only == s.id) && (s.file != File::Pg || !pg.empty()))
            shapes.push_back(&s);
    if (shapes.empty()) {
        std::fprintf(stderr, "no such shape: %s (plain, sort, join, like, wide, longtext, huge, export; pg with --pg)\n", only.c_str());
        return 2;
    }
    auto needs = [&](File f) {
        return std::any_of(shapes.begin(), shapes.end(), [f](const Shape *s) { return s->file == f; });
    };

    // The windows are opened in the children, so the parent does without a GUI application.
    QCoreApplication app(argc, argv);
    // Removed with its contents when main returns, so the generated files last only when --dir
    // names another folder.
    QTemporaryDir temporary;
    const QDir dir(keep.empty() ? temporary.path() : QString::fromLocal8Bit(keep.c_str()));
    std::map<File, QString> files;
    // Records the path for a data set and has the file made. The row count is part of the name, as
    // in orders-10000.db and orders-1000000.db, so the sizes can lie side by side in one folder.
    // The maker writes to the path that makeOnce hands it.
    auto make = [&](File f, const char *name, long n, void (*maker)(const std::string &, long)) {
        files[f] = dir.filePath(QString::fromLatin1(name) + QStringLiteral("-%1.db").arg(n));
        makeOnce(files[f].toStdString(), name, n, [maker, n](const std::string &part) { maker(part, n); });
    };
    // The SQL text runs against the 10,000 orders.
    auto sqlDatabases = [&] {
        make(File::SmallOrders, "orders", 10000, makeOrderFile);
        std::vector<std::pair<std::string, QString>> databases = {{"SQLite", files[File::SmallOrders]}};
        if (!pg.empty())
            databases.emplace_back("PostgreSQL", QString::fromStdString(pg));
        return databases;
    };
    // Only the 10,000-row data sets are needed here, so this returns before the large files are
    // generated.
    if (sqlOnly) {
        if (!pg.empty())
            makePgOrderTable(pg, 10000);
        benchSqlText(argv[0], sqlDatabases(), sqlMegabytes);
        return 0;
    }
    // A million orders give 100,000 wide rows and 50,000 long texts. With fewer than 10 or 20
    // orders the division gives 0, which is raised to 1 so that the table is not empty.
    const long wideRows = std::max(1L, rows / 10), longRows = std::max(1L, rows / 20);
    const long hugeRows = options.hugeRows ? options.hugeRows : 10000000;
    if (needs(File::Orders))
        make(File::Orders, "orders", rows, makeOrderFile);
    if (needs(File::HugeOrders))
        make(File::HugeOrders, "orders", hugeRows, makeOrderFile);
    // Needed only to compare the plain shape's first screen at two sizes.
    if (needs(File::Orders) && (only.empty() || only == "plain"))
        make(File::SmallOrders, "orders", 10000, makeOrderFile);
    if (needs(File::Wide))
        make(File::Wide, "wide", wideRows, makeWideFile);
    if (needs(File::LongText))
        make(File::LongText, "longtext", longRows, makeLongTextFile);
    if (needs(File::Pg)) {
        std::printf("generating 訂單 on PostgreSQL, %ld rows …\n", rows);
        std::fflush(stdout);
        makePgOrderTable(pg, rows);
        files[File::Pg] = QString::fromStdString(pg);
    }

    // results[shape][path]
    std::map<std::string, std::map<std::string, std::vector<Measurement>>> results;
    // The plain query on the 10,000-row file, by path.
    std::map<std::string, std::vector<Measurement>> small;
    // The rounds are the outer loop, so a machine that slows down or warms up over the run affects
    // all paths and not just the one measured at that time.
    for (int round = 1; round <= rounds; ++round) {
        for (const Shape *s : shapes) {
            if (s->file == File::Pg) {
                for (const Path &path : kPgPaths)
                    results[s->id][path.id].push_back(measureChild(argv[0], path.id, files[File::Pg], QString::fromUtf8(s->sql)));
                continue;
            }
            for (const Path &path : pathsOf(*s)) {
                const QString sql = QString::fromUtf8(s->sql);
                results[s->id][path.id].push_back(measureChild(argv[0], path.id, files[s->file], sql));
                if (std::strcmp(s->id, "plain") == 0 && files.count(File::SmallOrders))
                    small[path.id].push_back(measureChild(argv[0], path.id, files[File::SmallOrders], sql));
            }
        }
        std::printf("round %d of %d done\n", round, rounds);
        std::fflush(stdout);
    }

    // The shift by 20 turns bytes into MB.
    std::printf("\n%d rounds, %d cores; median [min–max]; memory budget of the result store %zu MB\n", rounds,
                QThread::idealThreadCount(), data::MemoryBudget::defaultBytes() >> 20);
    std::vector<Goal> goals;
    // Cleared by a single round whose cells were not painted; it then voids the report and sets
    // the exit status.
    bool allInked = true;
    std::map<std::string, Stat> peakOfShape; // ours
    for (const Shape *s : shapes) {
        const bool isPg = s->file == File::Pg;
        const std::string shape = s->id;
        const bool exporting = shape == "export";
        auto &byPath = results[s->id];
        const std::string ourPath = exporting ? "ours-export" : "ours";
        // Taken from the first round, since each round runs the same query on the same data.
        const long shapeRows = byPath[ourPath].empty() ? 0 : byPath[ourPath].front().rows;
        std::printf("\n### %s: %s (%ld rows)\n\n", s->label, s->sql, shapeRows);
        if (exporting) {
            std::printf("| path | export ms | peak RSS MB | peak RSS over the RSS before the export, MB |\n|---|---|---|---|\n");
            std::map<std::string, Stat> time, peak, over;
            for (const Path &path : pathsOf(*s)) {
                const auto &ms = byPath[path.id];
                time[path.id] = series(ms, [](const Measurement &m) { return m.wholeResultMs; });
                peak[path.id] = series(ms, [](const Measurement &m) { return m.peakRssKb / 1024.0; });
                // A base of 0 means that none was recorded and counts as no growth. The table
                // shows this figure for our export only.
                over[path.id] = series(ms, [](const Measurement &m) { return m.baseRssKb ? (m.peakRssKb - m.baseRssKb) / 1024.0 : 0.0; });
                std::printf("| %s | %s | %s | %s |\n", path.label, cell(time[path.id]).c_str(), cell(peak[path.id]).c_str(),
                            path.id == ourPath ? cell(over[path.id]).c_str() : "–");
            }
            const double t = ratio(time[ourPath].median, time["sqlite3-csv"].median);
            goals.push_back({shape, "CSV export of the result ≤ 1.2 × sqlite3 -csv", t, t <= 1.2, "×"});
            // Judged by the worst round, not the median: one round over 64 MB misses the goal.
            goals.push_back({shape, "peak RSS during the export ≤ 64 MB over the RSS before it", over[ourPath].max,
                             over[ourPath].max <= 64, "MB"});
            continue;
        }
        std::printf("| path | first screen ms | Ctrl+End to last row painted ms | whole result ms | peak RSS MB | RSS after MB | bytes per row | cells painted |\n");
        std::printf("|---|---|---|---|---|---|---|---|\n");
        std::map<std::string, Stat> first, whole, peak, end, spilled;
        for (const Path &path : pathsOf(*s)) {
            const auto &ms = byPath[path.id];
            first[path.id] = series(ms, [](const Measurement &m) { return m.firstScreenMs; });
            whole[path.id] = series(ms, [](const Measurement &m) { return m.wholeResultMs; });
            peak[path.id] = series(ms, [](const Measurement &m) { return m.peakRssKb / 1024.0; });
            end[path.id] = series(ms, [](const Measurement &m) { return m.endMs; });
            spilled[path.id] = series(ms, [](const Measurement &m) { return m.spilledMb; });
            const Stat after = series(ms, [](const Measurement &m) { return m.afterRssKb / 1024.0; });
            // Memory grown over the base, spread over the rows: a peak of 300,000 KB over a base
            // of 100,000 KB with 1,000,000 rows is 204.8 bytes per row. An empty result gives 0
            // instead of a division by zero.
            const Stat perRow = series(ms, [](const Measurement &m) {
                return m.rows ? double(m.peakRssKb - m.baseRssKb) * 1024.0 / double(m.rows) : 0.0;
            });
            // The engine loops keep nothing and paint nothing.
            const std::string id = path.id;
            // These paths get a dash for bytes per row and painted cells, and are left out of the
            // painted check, which they could not pass.
            const bool keeps = id != "engine" && id != "floor" && id != "floor-thread" && id != "pg-engine" &&
                               id != "pg-floor";
            const bool window = path.id == std::string("ours");
            int inked = 0;
            for (const Measurement &m : ms)
                inked += m.inked;
            // With 4 of 5 rounds painted the check fails: a screen without its cells would look
            // faster than it is.
            if (keeps && inked < int(ms.size()))
                allInked = false;
            const std::string painted = keeps ? std::to_string(inked) + " of " + std::to_string(ms.size()) : "–";
            std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", path.label, cell(first[path.id], 1).c_str(),
                        window ? cell(end[path.id]).c_str() : "–", cell(whole[path.id]).c_str(),
                        cell(peak[path.id]).c_str(), window ? cell(after).c_str() : "–",
                        keeps ? cell(perRow).c_str() : "–", painted.c_str());
        }
        // Remembered beyond this shape, for the huge shape's comparison with plain.
        peakOfShape[shape] = peak["ours"];
        const Stat gap = series(byPath["ours"], [](const Measurement &m) { return m.maxGapMs; });
        std::printf("\nlongest event-loop pause while reading the rest (ours): %s ms\n", cell(gap, 1).c_str());
        const std::string floor = isPg ? "pg-floor" : "floor";
        std::printf("past the budget the floor wrote %.0f MB\n", spilled[floor].median);
        if (shape == "plain" && !small["ours"].empty())
            for (const Path &path : kFilePaths)
                std::printf("- first screen with 10,000 rows, %s: %s ms\n", path.label,
                            cell(series(small[path.id], [](const Measurement &m) { return m.firstScreenMs; }), 1).c_str());

        // A result that fits the budget against the engine; past it, against
        // the engine with the bytes past the budget written once.
        const bool past = spilled[floor].median > 0;
        // PostgreSQL has no path with Qt's model, so its goals compare with the libpq loops alone
        // and the rest of the body is skipped.
        if (isPg) {
            const double w = ratio(whole["ours"].median, whole[past ? "pg-floor" : "pg-engine"].median);
            const double f = ratio(first["ours"].median, first["pg-engine"].median);
            goals.push_back({shape, past ? "whole result ≤ 1.1 × the floor of spilling" : "whole result ≤ 1.1 × libpq loop",
                             w, w <= 1.1, "×"});
            goals.push_back({shape, "first screen ≤ 1.2 × libpq's first 100 rows", f, f <= 1.2, "×"});
            continue;
        }
        const bool sorted = shape == "sort", huge = shape == "huge";
        // The huge shape has no run of Qt's model to compare with. A sorted query is held to the
        // engine's first row instead, because without a fitting index that row comes only after
        // the whole sort, for every path alike.
        if (!huge) {
            const double f = sorted ? ratio(first["ours"].median, first["engine"].median)
                                    : ratio(first["ours"].median, first["qtmodel"].median);
            goals.push_back({shape, sorted ? "first screen ≤ 1.05 × engine's first row" : "first screen ≤ 0.5 × Qt's model",
                             f, f <= (sorted ? 1.05 : 0.5), "×"});
        }
        const double w = ratio(whole["ours"].median, whole[past ? "floor" : "engine"].median);
        goals.push_back({shape, past ? "whole result ≤ 1.1 × the floor of spilling" : "whole result ≤ 1.1 × engine", w,
                         w <= 1.1, "×"});
        // For information only; no goal is set on it.
        if (past)
            std::printf("whole result against the floor on a reading thread: %.2f ×\n",
                        ratio(whole["ours"].median, whole["floor-thread"].median));
        // The jump to the end is compared with reading everything: if the engine needs 2000 ms,
        // the last row must be painted within 500 ms, or within 200 ms for the huge shape.
        if (shape == "plain" || huge) {
            const double limit = huge ? 0.1 : 0.25;
            const double e = ratio(end["ours"].median, whole["engine"].median);
            char text[96];
            std::snprintf(text, sizeof text, "Ctrl+End, last row painted ≤ %.2g × engine's whole read", limit);
            goals.push_back({shape, text, e, e <= limit, "×"});
        }
        if (huge) {
            // When only the huge shape was run there is no plain peak, and the goal is left out.
            // The test uses count because operator[] would insert an empty entry.
            if (peakOfShape.count("plain")) {
                const double grows = ratio(peak["ours"].median, peakOfShape["plain"].median);
                char text[96];
                std::snprintf(text, sizeof text, "peak RSS at %ld rows ≤ 1.3 × at the plain shape's", shapeRows);
                goals.push_back({shape, text, grows, grows <= 1.3, "×"});
            }
        } else {
            // The long-text shape has a looser limit, 0.8 in place of 0.5.
            const bool longText = shape == "longtext";
            const double mem = ratio(peak["ours"].median, peak["qtmodel"].median);
            goals.push_back({shape, longText ? "peak memory ≤ 0.8 × Qt's model" : "peak memory ≤ 0.5 × Qt's model", mem,
                             mem <= (longText ? 0.8 : 0.5), "×"});
        }
        if (shape == "plain" && !small["ours"].empty()) {
            const Stat firstSmall = series(small["ours"], [](const Measurement &m) { return m.firstScreenMs; });
            const double grows = ratio(first["ours"].median, firstSmall.median);
            goals.push_back({shape, "first screen ≤ 1.25 × at 10,000 rows", grows, grows <= 1.25, "×"});
            // Uses the longest pause of all rounds, so a single one over 20 ms misses the goal.
            goals.push_back({shape, "no event-loop pause over 20 ms", gap.max, gap.max <= 20, "ms"});
        }
    }

    std::printf("\n| shape | goal | measured | |\n|---|---|---|---|\n");
    for (const Goal &g : goals)
        std::printf("| %s | %s | %.2f %s | %s |\n", g.shape.c_str(), g.text.c_str(), g.measured, g.unit,
                    verdict(g.met));
    if (!allInked)
        std::printf("\nWARNING: a first screen was measured without its cells painted; the figures above are void.\n");
    // Runs after the goals are printed, so its tables add nothing to them.
    if (sqlMegabytes > 0)
        benchSqlText(argv[0], sqlDatabases(), sqlMegabytes);
    // The status tells whether the figures count, not whether the goals were met: a missed goal
    // still ends with 0.
    return allInked ? 0 : 1;
}
