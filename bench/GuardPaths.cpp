// A statement that changes every row of 訂單, Update 訂單 Set 數量 = 數量 + 0,
// through the engine alone (sqlite3_exec, PQexec) and through the program's
// query, whose guard counts the statement's effect and asks; the question is
// answered 保留 at once, so the box's own wait is left out. Interleaved rounds.
//   orderquery_bench --guard [--rows N] [--rounds R] [--pg CONNINFO] [--dir DIR]
#include "bench/GuardPaths.h"

#include "bench/Generator.h"
#include "bench/Measure.h"
#include "data/DatabaseError.h"
#include "data/query/Query.h"
#include "data/work/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <vector>

// Declared outside the unnamed namespace, inside which it would name a different function, local
// to this file.
void makePgOrderTable(const std::string &conninfo, long rows);

namespace {

// Adding 0 touches every row but leaves the values as they were, so each round starts from the
// same quantities.
const char *const kStatement = "Update 訂單 Set 數量 = 數量 + 0";

// Connecting and closing stay outside the measured time. With no transaction opened here, the
// statement commits by itself, and that commit is measured. A failure is printed, and the time is
// still returned.
double engineMs(const std::string &database, bool pg)
{
    QElapsedTimer clock;
    if (pg) {
        PGconn *conn = PQconnectdb(database.c_str());
        clock.start();
        PGresult *r = PQexec(conn, kStatement);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "engine: %s", PQresultErrorMessage(r));
        PQclear(r);
        PQfinish(conn);
        return ms;
    }
    sqlite3 *db = nullptr;
    sqlite3_open(database.c_str(), &db);
    clock.start();
    if (sqlite3_exec(db, kStatement, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "engine: %s\n", sqlite3_errmsg(db));
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

// The statement as the Query button runs it, the guard's question answered at once.
double oursMs(const std::string &database, bool &asked)
{
    data::Connection connection(data::makeBackend(database));
    connection.open();
    data::Query query(&connection);
    query.setConfirmSweep([&](const std::vector<data::Sweep> &) {
        asked = true;
        return true;
    });
    query.addSql(QString::fromUtf8(kStatement));
    QElapsedTimer clock;
    clock.start();
    try {
        query.open();
    } catch (const data::NoRowSetError &) {
    } catch (const data::DatabaseError &e) {
        std::fprintf(stderr, "ours: %s\n", e.what());
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int runGuardBench(int argc, char **argv, const Options &options)
{
    // A 0 in the options means not given and selects the default.
    const long rows = options.rows ? options.rows : 1000000;
    const int rounds = options.rounds ? options.rounds : 5;
    QCoreApplication app(argc, argv);
    // Without a directory option the file lives here and goes when the function returns; in a
    // given directory it stays, and makeOnce reuses it in later runs.
    QTemporaryDir temporary;
    const QDir dir(options.dir.empty() ? temporary.path() : QString::fromLocal8Bit(options.dir.c_str()));
    const QString file = dir.filePath(QStringLiteral("orders-%1.db").arg(rows));
    makeOnce(file.toStdString(), "orders", rows, [rows](const std::string &part) { makeOrderFile(part, rows); });
    // The name is also the switch: the loop below compares it with "PostgreSQL" to choose the
    // engine's client library.
    std::vector<std::pair<const char *, std::string>> databases = {{"SQLite", file.toStdString()}};
    if (!options.pg.empty()) {
        std::printf("generating 訂單 on PostgreSQL, %ld rows …\n", rows);
        std::fflush(stdout);
        makePgOrderTable(options.pg, rows);
        databases.emplace_back("PostgreSQL", options.pg);
    }
    std::printf("\nthe guard of %s on %ld rows, %d rounds; ms, median [min–max]\n\n", kStatement, rows, rounds);
    std::printf("| database | engine alone | ours with the guard | asked | goal: ours ≤ 1.1 × engine | |\n");
    std::printf("|---|---|---|---|---|---|\n");
    bool allMet = true;
    for (const auto &[name, database] : databases) {
        const bool pg = std::string(name) == "PostgreSQL";
        std::vector<double> engine, ours;
        int asked = 0;
        for (int round = 0; round < rounds; ++round) {
            // Both sides run in each round, so a slow spell of the machine tends to touch both
            // medians.
            engine.push_back(engineMs(database, pg));
            bool wasAsked = false;
            ours.push_back(oursMs(database, wasAsked));
            asked += wasAsked;
        }
        const Stat e = stat(engine), o = stat(ours);
        // Medians of 200 ms and 215 ms give 1.075, within the goal; 230 ms would give 1.15 and
        // miss it.
        const double ratio = e.median > 0 ? o.median / e.median : 0;
        // A fast round in which the guard never asked proves nothing about its cost, so the
        // question must have come in every round. One database that misses makes the exit code 1.
        allMet = allMet && ratio <= 1.1 && asked == rounds;
        std::printf("| %s | %.0f [%.0f–%.0f] | %.0f [%.0f–%.0f] | %d of %d | %.2f × | %s |\n", name, e.median, e.min,
                    e.max, o.median, o.min, o.max, asked, rounds, ratio, verdict(ratio <= 1.1 && asked == rounds));
        std::fflush(stdout);
    }
    return allMet ? 0 : 1;
}
