#pragma once
#include "tests/support/TestDatabase.h"

#include <QString>

// Statements that keep an engine busy for seconds, for tests of waiting.

// Runs for seconds, giving one row at the end.
inline QString slowCount(TestDatabase::Engine engine)
{
    return engine == TestDatabase::Engine::Sqlite
               ? "With Recursive c(i) As (Select 1 Union All Select i + 1 From c Where i < 300000000) Select count(*) From c"
               : "Select pg_sleep(8)";
}

inline QString slowUpdate(TestDatabase::Engine engine)
{
    return engine == TestDatabase::Engine::Sqlite
               ? "Update 訂單 Set 數量 = 數量 + (With Recursive c(i) As (Select 1 Union All Select i + 1 From c Where i < 300000000) Select count(*) From c)"
               : "Update 訂單 Set 數量 = 數量 + (Select count(*) From pg_sleep(8))";
}
