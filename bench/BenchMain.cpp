// Opens "Select * From 訂單" on a large generated file three ways — the engine
// alone, Qt's SQL model, and our window — each in a child process of its own,
// in turn over several rounds, and prints medians, ratios and the goals.
// With --pg, the same table on a PostgreSQL database: a plain libpq
// single-row loop against our window.
//
//   orderquery_bench [--rows N] [--rounds R] [--pg CONNINFO]
//   orderquery_bench --wait …: the wait box's figures (WaitPaths.cpp)
#include "bench/Generator.h"
#include "bench/Measure.h"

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

    long rows = 1000000;
    int rounds = 5;
    std::string pg;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0)
            rows = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--pg") == 0)
            pg = argv[++i];
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.db"));
    const QString small = dir.filePath(QStringLiteral("small.db"));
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
    return 0;
}
