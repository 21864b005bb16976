#pragma once
#include "bench/Measure.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

// The engine's loop the floors are made of: every row of the query stepped,
// cell(stmt, column) for each of its cells, the first row's time and the
// rows counted in m. The file is opened as ours is, without a mutex around
// every column read.
template <typename Cell>
void forEveryCell(const std::string &path, const std::string &sql, Measurement &m, const QElapsedTimer &clock, Cell cell)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (m.rows == 0)
            m.firstScreenMs = double(clock.nsecsElapsed()) / 1e6;
        for (int c = 0; c < columns; ++c)
            cell(stmt, c);
        ++m.rows;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
