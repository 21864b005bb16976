#include "tests/support/SlowStatements.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::mutex begunMutex;
// What SQLite began running, in turn, blanks around left out: the query
// ends its text in a line break.
std::vector<QString> begun;

int noteBegun(unsigned, void *, void *, void *text)
{
    const QString statement = QString::fromUtf8(static_cast<const char *>(text)).trimmed();
    std::lock_guard lock(begunMutex);
    begun.push_back(statement);
    return 0;
}

int traceConnection(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, noteBegun, nullptr);
    return SQLITE_OK;
}

// Before main, so that every connection the process opens reports, the
// program's own among them.
[[maybe_unused]] const int traced = sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceConnection));

std::size_t begunSoFar()
{
    std::lock_guard lock(begunMutex);
    return begun.size();
}

std::atomic<sqlite3_int64> heldRow{0};

void holdAtRow(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const sqlite3_int64 i = sqlite3_value_int64(arguments[0]);
    // A test releases it; the bound only ends a test that failed before
    // doing so, and is far above what a loaded sanitizer build needs.
    for (int waited = 0; i == heldRow && waited < 120000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sqlite3_result_int64(context, i);
}

int addHoldFunction(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    return sqlite3_create_function(db, "等候", 1, SQLITE_UTF8, nullptr, holdAtRow, nullptr, nullptr);
}

[[maybe_unused]] const int holding = sqlite3_auto_extension(reinterpret_cast<void (*)()>(addHoldFunction));

} // namespace

void holdReadsAtRow(int row)
{
    heldRow = row;
}

SlowPartWatch::SlowPartWatch(const TestDatabase &db, const QString &sqliteText)
    : db_(db), sqliteText_(sqliteText.trimmed()), from_(begunSoFar())
{
}

bool SlowPartWatch::reached() const
{
    if (TestDatabase::isPostgres(db_.engine()))
        return db_.scalar("SELECT count(*) FROM pg_stat_activity"
                          " WHERE datname = current_database() AND wait_event = 'PgSleep'") != "0";
    std::lock_guard lock(begunMutex);
    for (std::size_t i = from_; i < begun.size(); ++i)
        if (begun[i] == sqliteText_)
            return true;
    return false;
}
