#pragma once
#include <string>

// Writes an SQLite file holding 訂單 with the given number of rows: plausible
// columns and a 20-character Traditional Chinese remark. WAL mode, as the
// sample database.
void makeOrderFile(const std::string &path, long rows);
