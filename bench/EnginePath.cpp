// The engine alone: step every row and read every cell by its type.
#include "bench/Measure.h"

#include <sqlite3.h>

#include <stdexcept>

Measurement runEngine(const std::string &path, const std::string &sql)
{
    Measurement m;
    // Taken before the database is opened, so the peak less this value is what the run added.
    m.baseRssKb = rssKb("VmRSS");
    QElapsedTimer clock;
    clock.start();
    sqlite3 *db = nullptr;
    // Opened as ours is, without a mutex around every column read.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const int columns = sqlite3_column_count(stmt);
    // volatile keeps the compiler from dropping sums that nothing reads, so the cell reads stay
    // part of the measured work.
    volatile long long sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // The count is still 0 at the first row, so the time is taken once, before that row's
        // cells are read.
        if (m.rows == 0)
            m.firstScreenMs = double(clock.nsecsElapsed()) / 1e6;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: sink = sink + sqlite3_column_int64(stmt, c); break;
            case SQLITE_FLOAT: sink = sink + (long long)sqlite3_column_double(stmt, c); break;
            case SQLITE_TEXT: sink = sink + (long long)(sqlite3_column_text(stmt, c) != nullptr) + sqlite3_column_bytes(stmt, c); break;
            case SQLITE_BLOB: sink = sink + sqlite3_column_bytes(stmt, c); break;
            default: break;
            }
        }
        ++m.rows;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // Closing the statement and the database counts in the whole time.
    m.wholeResultMs = double(clock.nsecsElapsed()) / 1e6;
    // VmHWM is the highest resident size of the process so far, which is why each run needs a
    // process of its own.
    m.peakRssKb = rssKb("VmHWM");
    return m;
}
