// The engine alone: step every row and read every cell by its type.
#include "bench/EngineLoop.h"

// Returns the timings of one full read. The clock starts before the file is opened, so opening and
// preparing count in both times.
Measurement runEngine(const std::string &path, const std::string &sql)
{
    Measurement m;
    m.baseRssKb = rssKb("VmRSS");
    QElapsedTimer clock;
    clock.start();
    // Being volatile, sink keeps each addition as a real memory access, although nothing reads the
    // total.
    volatile long long sink = 0;
    forEveryCell(path, sql, m, clock, [&sink](sqlite3_stmt *stmt, int c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: sink = sink + sqlite3_column_int64(stmt, c); break;
        case SQLITE_FLOAT: sink = sink + (long long)sqlite3_column_double(stmt, c); break;
        // A text of 60 bytes adds 61.
        case SQLITE_TEXT: sink = sink + (long long)(sqlite3_column_text(stmt, c) != nullptr) + sqlite3_column_bytes(stmt, c); break;
        case SQLITE_BLOB: sink = sink + sqlite3_column_bytes(stmt, c); break;
        default: break;
        }
    });
    m.wholeResultMs = double(clock.nsecsElapsed()) / 1e6;
    m.peakRssKb = rssKb("VmHWM");
    return m;
}
