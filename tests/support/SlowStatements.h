#pragma once
#include "tests/support/TestDatabase.h"

#include <QString>

#include <cstddef>

// Statements that keep an engine busy, for tests of waiting. Left alone each
// runs a minute at the least: a test cancels it as soon as it has what it
// needs, and a cancel that waited for the statement to run out shows.
inline constexpr int kSlowStatementMs = 60000;

// Runs on and on, giving one row at the end.
inline QString slowCount(TestDatabase::Engine engine)
{
    return engine == TestDatabase::Engine::Sqlite
               ? "With Recursive c(i) As (Select 1 Union All Select i + 1 From c Where i < 1000000000) Select count(*) From c"
               : "Select pg_sleep(60)";
}

inline QString slowUpdate(TestDatabase::Engine engine)
{
    return engine == TestDatabase::Engine::Sqlite
               ? "Update 訂單 Set 數量 = 數量 + (With Recursive c(i) As (Select 1 Union All Select i + 1 From c Where i < 1000000000) Select count(*) From c)"
               : "Update 訂單 Set 數量 = 數量 + (Select count(*) From pg_sleep(60))";
}

// Rows without end, quickly.
inline QString endlessRows(TestDatabase::Engine engine)
{
    return engine == TestDatabase::Engine::Sqlite
               ? "With Recursive c(i) As (Select 1 Union All Select i + 1 From c Where i < 1000000000) Select i From c"
               : "Select generate_series(1, 1000000000) As i";
}

// SQLite's 等候(i), on every connection the process opens: it gives i, and
// a read reaching the row i == row waits there (ten seconds at most) until
// holdReadsAtRow(0) lets it go on. Rows read ahead of that one are then
// seen before the rest.
void holdReadsAtRow(int row);

// Another user's lock that a write to order 1001 waits for: on SQLite the
// whole database's, on PostgreSQL the row's. It holds until other commits.
inline void lockOrder1001(OtherUser &other, TestDatabase::Engine engine)
{
    if (engine == TestDatabase::Engine::Sqlite) {
        other.exec("BEGIN IMMEDIATE");
    } else {
        other.exec("BEGIN");
        other.exec("SELECT * FROM 訂單 WHERE 訂單編號 = 1001 FOR UPDATE");
    }
}

// Whether the engine has reached the slow part of work on the database, as
// seen from outside the program: a PostgreSQL session of the database sleeps
// in pg_sleep; SQLite has begun, since the watch was made, a statement or a
// trigger with the given text (a trigger's reads "-- TRIGGER name"). From
// then on a cancel meets the engine at work, not before it starts.
class SlowPartWatch {
public:
    SlowPartWatch(const TestDatabase &db, const QString &sqliteText);
    bool reached() const;

private:
    const TestDatabase &db_;
    QString sqliteText_;
    std::size_t from_;
};
