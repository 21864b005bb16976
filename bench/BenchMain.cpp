// Opens "Select * From 訂單" on a large generated file three ways — the engine
// alone, Qt's SQL model, and our window — each in a child process of its own,
// in turn over several rounds, and prints medians, ratios and the goals.
// With --pg, the same table on a PostgreSQL database: a plain libpq
// single-row loop against our window.
//
// Then a large SQL text of several shapes (--sql-mb, 0 for none) through the
// editor, the text rules and the Query button; --sql-only skips the rows.
//
//   orderquery_bench [--rows N] [--rounds R] [--pg CONNINFO] [--sql-mb MB] [--sql-only 1]
//   orderquery_bench --wait …: the wait box's figures (WaitPaths.cpp)
#include "bench/Generator.h"
#include "bench/Measure.h"
#include "bench/SqlText.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Path {
    const char *id;
    const char *label;
};
const Path kFilePaths[] = {
    {"engine", "engine (sqlite3 C API)"}, {"qtmodel", "Qt's SQL model + QTableView"}, {"ours", "ours (TForm1)"}};
const Path kPgPaths[] = {{"pg-engine", "PostgreSQL: libpq single-row loop"}, {"pg-ours", "PostgreSQL: ours (TForm1)"}};

Measurement runChild(const char *self, const char *path, const QString &file)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--child"), QString::fromLatin1(path), file});
    child.waitForFinished(-1);
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines)
        if (line.startsWith("measurement"))
            return parse(line.toStdString());
    std::fprintf(stderr, "%s failed: %s\n", path, child.readAllStandardError().constData());
    return {};
}

struct Stat {
    double median = 0, min = 0, max = 0;
};

Stat stat(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

std::string cell(const Stat &s, int decimals = 0)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f [%.*f–%.*f]", decimals, s.median, decimals, s.min, decimals, s.max);
    return buf;
}

const char *verdict(bool ok) { return ok ? "met" : "NOT MET"; }

constexpr int kSqlTextPatienceMs = 120000;

SqlTextTimes runSqlTextChild(const char *self, const std::string &shape, const QString &database, std::size_t bytes)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--child-sqltext"), QString::fromStdString(shape),
                                               database, QString::number(bytes)});
    // A text that freezes the window is reported, not waited out.
    if (!child.waitForFinished(kSqlTextPatienceMs)) {
        child.kill();
        child.waitForFinished(-1);
        SqlTextTimes frozen;
        frozen.setMs = kSqlTextPatienceMs;
        frozen.box = "no answer within " + std::to_string(kSqlTextPatienceMs / 1000) + " s";
        return frozen;
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines)
        if (line.startsWith("sqltext"))
            return parseSqlText(line.toStdString());
    std::fprintf(stderr, "%s failed: %s\n", shape.c_str(), child.readAllStandardError().constData());
    return {};
}

// Each shape in a child process of its own, on each database given.
void benchSqlText(const char *self, const std::vector<std::pair<std::string, QString>> &databases, double megabytes)
{
    const auto bytes = std::size_t(megabytes * 1024 * 1024);
    std::printf("\nan SQL text of %g MB, ms\n\n", megabytes);
    std::printf("| database | text | set | paste | key | text() | colon parameters | table name | Query | outcome | "
                "set to answer ≤ 2000 ms |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto &[engine, database] : databases) {
        for (const SqlTextShape &shape : sqlTextShapes()) {
            const SqlTextTimes t = runSqlTextChild(self, shape.id, database, bytes);
            const double answer = t.setMs + t.textMs + t.colonMs + t.tableNameMs + t.runMs;
            const std::string outcome = t.opened ? "ran" : t.box.empty() ? "?" : t.box;
            const bool expected = t.opened == shape.runs;
            std::printf("| %s | %s | %.0f | %.0f | %.0f | %.1f | %.1f | %.1f | %.0f | %s%s | %s |\n", engine.c_str(),
                        shape.label, t.setMs, t.pasteMs, t.keyMs, t.textMs, t.colonMs, t.tableNameMs, t.runMs,
                        outcome.c_str(), expected ? "" : " (unexpected)", verdict(answer <= 2000 && t.pasteMs <= 2000));
            std::fflush(stdout);
        }
    }
}

} // namespace

int runWaitBench(int argc, char **argv); // WaitPaths.cpp

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strncmp(argv[1], "--wait", 6) == 0)
        return runWaitBench(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
        const std::string path = argv[2], file = argv[3];
        int qtArgc = 1;
        Measurement m = path == "engine"      ? runEngine(file)
                        : path == "qtmodel"   ? runQtModel(file, qtArgc, argv)
                        : path == "pg-engine" ? runPgEngine(file)
                                              : runOurs(file, qtArgc, argv);
        std::printf("%s\n", format(m).c_str());
        return 0;
    }
    if (argc >= 5 && std::strcmp(argv[1], "--child-sqltext") == 0) {
        int qtArgc = 1;
        const SqlTextTimes t = runSqlText(argv[3], argv[2], std::size_t(std::atoll(argv[4])), qtArgc, argv);
        std::printf("%s\n", format(t).c_str());
        return 0;
    }

    long rows = 1000000;
    int rounds = 5;
    std::string pg;
    double sqlMegabytes = 5;
    bool sqlOnly = false;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0)
            rows = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--pg") == 0)
            pg = argv[++i];
        else if (std::strcmp(argv[i], "--sql-mb") == 0)
            sqlMegabytes = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--sql-only") == 0)
            sqlOnly = std::atoi(argv[++i]) != 0;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.db"));
    const QString small = dir.filePath(QStringLiteral("small.db"));
    std::vector<std::pair<std::string, QString>> sqlDatabases = {{"SQLite", small}};
    if (!pg.empty())
        sqlDatabases.emplace_back("PostgreSQL", QString::fromStdString(pg));
    if (sqlOnly) {
        makeOrderFile(small.toStdString(), 10000);
        if (!pg.empty())
            makePgOrderTable(pg, 10000);
        benchSqlText(argv[0], sqlDatabases, sqlMegabytes);
        return 0;
    }
    std::printf("generating %ld rows and 10000 rows …\n", rows);
    std::fflush(stdout);
    makeOrderFile(big.toStdString(), rows);
    makeOrderFile(small.toStdString(), 10000);
    if (!pg.empty())
        makePgOrderTable(pg, rows);

    std::map<std::string, std::vector<Measurement>> results, smallResults;
    for (int round = 1; round <= rounds; ++round) {
        for (const Path &path : kFilePaths) {
            results[path.id].push_back(runChild(argv[0], path.id, big));
            smallResults[path.id].push_back(runChild(argv[0], path.id, small));
        }
        if (!pg.empty())
            for (const Path &path : kPgPaths)
                results[path.id].push_back(runChild(argv[0], path.id, QString::fromStdString(pg)));
        std::printf("round %d of %d done\n", round, rounds);
        std::fflush(stdout);
    }

    auto series = [](const std::vector<Measurement> &ms, auto field) {
        std::vector<double> v;
        for (const Measurement &m : ms)
            v.push_back(field(m));
        return stat(v);
    };
    std::map<std::string, Stat> first, whole, peak, perRow, firstSmall;
    std::vector<Path> paths(std::begin(kFilePaths), std::end(kFilePaths));
    if (!pg.empty())
        paths.insert(paths.end(), std::begin(kPgPaths), std::end(kPgPaths));
    for (const Path &p : paths) {
        const char *path = p.id;
        const auto &ms = results[path];
        first[path] = series(ms, [](const Measurement &m) { return m.firstScreenMs; });
        whole[path] = series(ms, [](const Measurement &m) { return m.wholeResultMs; });
        peak[path] = series(ms, [](const Measurement &m) { return m.peakRssKb / 1024.0; });
        perRow[path] = series(ms, [](const Measurement &m) {
            return m.rows ? double(m.peakRssKb - m.baseRssKb) * 1024.0 / double(m.rows) : 0.0;
        });
        firstSmall[path] = series(smallResults[path], [](const Measurement &m) { return m.firstScreenMs; });
    }
    const Stat gap = series(results["ours"], [](const Measurement &m) { return m.maxGapMs; });

    std::printf("\n%ld rows of 訂單, %d rounds, %d cores; median [min–max]\n\n", rows, rounds,
                QThread::idealThreadCount());
    std::printf("| path | first screen ms | first screen ms, 10,000 rows | whole result ms | peak RSS MB | bytes per row |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Path &path : paths) {
        const char *p = path.id;
        const std::string small10k = smallResults[p].empty() ? "–" : cell(firstSmall[p], 1);
        // The engine loops keep nothing, so their bytes per row mean nothing.
        const bool keeps = std::strstr(p, "engine") == nullptr;
        std::printf("| %s | %s | %s | %s | %s | %s |\n", path.label, cell(first[p], 1).c_str(), small10k.c_str(),
                    cell(whole[p]).c_str(), cell(peak[p]).c_str(), keeps ? cell(perRow[p]).c_str() : "–");
    }
    const double wholeVsEngine = whole["ours"].median / whole["engine"].median;
    const double wholeVsQt = whole["ours"].median / whole["qtmodel"].median;
    const double firstVsQt = first["ours"].median / first["qtmodel"].median;
    const double firstVsSmall = first["ours"].median / firstSmall["ours"].median;
    const double memVsQt = peak["ours"].median / peak["qtmodel"].median;
    std::printf("\nlongest event-loop pause while reading the rest (ours): %s ms\n\n", cell(gap, 1).c_str());
    std::printf("| goal | measured | |\n|---|---|---|\n");
    std::printf("| first screen, %ld rows ≤ 1.25 × 10,000 rows | %.2f × | %s |\n", rows, firstVsSmall,
                verdict(firstVsSmall <= 1.25));
    std::printf("| first screen ≤ Qt's model | %.2f × | %s |\n", firstVsQt, verdict(firstVsQt <= 1.0));
    std::printf("| whole result ≤ 2 × engine | %.2f × | %s |\n", wholeVsEngine, verdict(wholeVsEngine <= 2.0));
    std::printf("| whole result ≤ 0.6 × Qt's model | %.2f × | %s |\n", wholeVsQt, verdict(wholeVsQt <= 0.6));
    std::printf("| peak memory ≤ 0.5 × Qt's model | %.2f × | %s |\n", memVsQt, verdict(memVsQt <= 0.5));
    std::printf("| no event-loop pause over 50 ms | %.1f ms | %s |\n", gap.max, verdict(gap.max <= 50));
    if (!pg.empty())
        std::printf("\nPostgreSQL: whole result ours / libpq loop %.2f ×, first screen %.1f ms against %.1f ms\n",
                    whole["pg-ours"].median / whole["pg-engine"].median, first["pg-ours"].median,
                    first["pg-engine"].median);
    if (sqlMegabytes > 0)
        benchSqlText(argv[0], sqlDatabases, sqlMegabytes);
    return 0;
}
