#pragma once
#include <functional>
#include <string>

// SQLite files for the benchmark's shapes. WAL mode, as the sample database.

// 訂單 with the given number of rows (plausible columns and a 20-character
// Traditional Chinese remark), and the 客戶 and 產品 tables its rows refer to.
void makeOrderFile(const std::string &path, long rows);

// 寬表: 200 columns of integers, reals and short texts.
void makeWideFile(const std::string &path, long rows);

// 長文: a key and a text of about 10 KB of Chinese characters a row.
void makeLongTextFile(const std::string &path, long rows);

// The file of that path, made by `make` (given a path) the first time:
// under another name first, so a run stopped half way leaves no file that
// a later run would take for whole. Says so on stdout while it makes one.
void makeOnce(const std::string &path, const char *what, long rows,
              const std::function<void(const std::string &)> &make);
