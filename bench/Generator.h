#pragma once
#include <string>

// SQLite files for the benchmark's shapes. WAL mode, as the sample database.

// 訂單 with the given number of rows (plausible columns and a 20-character
// Traditional Chinese remark), and the 客戶 and 產品 tables its rows refer to.
void makeOrderFile(const std::string &path, long rows);

// 寬表: 200 columns of integers, reals and short texts.
void makeWideFile(const std::string &path, long rows);

// 長文: a key and a text of about 10 KB of Chinese characters a row.
void makeLongTextFile(const std::string &path, long rows);
