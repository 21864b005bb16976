/*
 * Fills SQLite files with pseudo-random rows for the benchmarks. Each maker takes the same path:
 * create opens the file and leaves a transaction open, prepare and step insert the rows, and
 * finish commits and closes, so all rows land in one transaction. The generators start from fixed
 * seeds, so repeated runs of one build draw the same values. SQLite errors caught by check become
 * exceptions, and makeOnce gives a file its final name only when its maker has returned.
 */
#include "bench/Generator.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace {

// Row and done count as success too, so that step can pass the result of sqlite3_step through the
// same test.
void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

const char32_t kRemarkChars[] = U"請於上午送達貨到付款需開立發票急件分兩次出貨禮盒包裝已確認庫存客戶自取訂單產品數量單價折扣備註";
// The 1 taken off is the literal's closing zero, which would otherwise be drawn as a character.
constexpr int kRemarkCharCount = int(sizeof kRemarkChars / sizeof kRemarkChars[0]) - 1;

// Handles only characters that take three bytes in UTF-8, U+0800 to U+FFFF, as all of kRemarkChars
// do. 訂, U+8A02, becomes E8 A8 82.
std::string utf8(char32_t c)
{
    std::string s;
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
    return s;
}

// The result is exactly three bytes a character, 60 for a remark of 20; makeLongTextFile relies on
// this to cut its windows.
std::string chineseText(std::mt19937 &random, int characters)
{
    std::string s;
    s.reserve(std::size_t(characters) * 3);
    for (int c = 0; c < characters; ++c)
        s += utf8(kRemarkChars[random() % kRemarkCharCount]);
    return s;
}

sqlite3 *create(const std::string &path, const char *schema)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db);
    // Has to come before BEGIN: SQLite can't switch to WAL inside a transaction.
    check(sqlite3_exec(db, "PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr), db);
    return db;
}

// Ends what create began and releases both handles. The statement goes first, because
// sqlite3_close refuses a connection that still has one. The checkpoint follows the commit and
// moves the WAL's content into the main file, so makeOnce can rename that file alone without
// losing rows.
void finish(sqlite3 *db, sqlite3_stmt *insert)
{
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

sqlite3_stmt *prepare(sqlite3 *db, const std::string &sql)
{
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db);
    return stmt;
}

void step(sqlite3 *db, sqlite3_stmt *stmt)
{
    check(sqlite3_step(stmt), db);
    // Reset makes the statement ready for the next row but keeps its bound values, so a caller
    // must bind every parameter that changes.
    sqlite3_reset(stmt);
}

constexpr int kCustomers = 500;
constexpr int kProducts = 200;
// Counts the key as well, so the loops from 1 add 199 columns to it.
constexpr int kWideColumns = 200;

} // namespace

void makeOrderFile(const std::string &path, long rows)
{
    sqlite3 *db = create(path, "CREATE TABLE 客戶 (客戶編號 INTEGER PRIMARY KEY, 客戶名稱 TEXT NOT NULL, 城市 TEXT);"
                               "CREATE TABLE 產品 (產品編號 INTEGER PRIMARY KEY, 品名 TEXT NOT NULL, 定價 REAL);"
                               "CREATE TABLE 訂單 (訂單編號 INTEGER PRIMARY KEY, 客戶編號 INTEGER NOT NULL, "
                               "產品編號 INTEGER NOT NULL, 訂購日期 TEXT NOT NULL, 數量 INTEGER NOT NULL, "
                               "單價 REAL NOT NULL, 折扣 REAL, 備註 TEXT);");
    std::mt19937 random(42);
    sqlite3_stmt *insert = prepare(db, "INSERT INTO 客戶 VALUES (?, ?, ?)");
    for (int i = 1; i <= kCustomers; ++i) {
        const std::string name = chineseText(random, 4), city = chineseText(random, 2);
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_text(insert, 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, city.c_str(), int(city.size()), SQLITE_TRANSIENT);
        step(db, insert);
    }
    sqlite3_finalize(insert);
    insert = prepare(db, "INSERT INTO 產品 VALUES (?, ?, ?)");
    for (int i = 1; i <= kProducts; ++i) {
        const std::string name = chineseText(random, 6);
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_text(insert, 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, double(50 + random() % 2000));
        step(db, insert);
    }
    sqlite3_finalize(insert);
    insert = prepare(db, "INSERT INTO 訂單 VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (long i = 1; i <= rows; ++i) {
        char date[16];
        // Days stop at 28, so that every month drawn has them: dates run from 2020-01-01 to
        // 2026-12-28.
        std::snprintf(date, sizeof date, "20%02d-%02d-%02d", int(20 + random() % 7), int(1 + random() % 12),
                      int(1 + random() % 28));
        const std::string remark = chineseText(random, 20);
        sqlite3_bind_int64(insert, 1, 100000 + i);
        sqlite3_bind_int(insert, 2, int(1 + random() % kCustomers));
        sqlite3_bind_int(insert, 3, int(1 + random() % kProducts));
        sqlite3_bind_text(insert, 4, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 5, int(1 + random() % 50));
        sqlite3_bind_double(insert, 6, double(50 + random() % 2000) + 0.5 * double(random() % 2));
        // About a third of the rows have no discount. The null is bound explicitly, or the
        // previous row's discount would stay. The others get 0, 0.05, 0.10 or 0.15.
        if (random() % 3 == 0)
            sqlite3_bind_null(insert, 7);
        else
            sqlite3_bind_double(insert, 7, 0.05 * double(random() % 4));
        sqlite3_bind_text(insert, 8, remark.c_str(), int(remark.size()), SQLITE_TRANSIENT);
        step(db, insert);
    }
    finish(db, insert);
}

// Columns cycle through an integer, a real and a short text.
void makeWideFile(const std::string &path, long rows)
{
    std::string schema = "CREATE TABLE 寬表 (編號 INTEGER PRIMARY KEY";
    std::string insertSql = "INSERT INTO 寬表 VALUES (?";
    for (int c = 1; c < kWideColumns; ++c) {
        // Column 1 is REAL, 2 TEXT, 3 INTEGER, and so on. The binding loop below repeats this test
        // and must change with it.
        const char *type = c % 3 == 0 ? " INTEGER" : c % 3 == 1 ? " REAL" : " TEXT";
        schema += ", 欄" + std::to_string(c) + type;
        insertSql += ", ?";
    }
    sqlite3 *db = create(path, (schema + ");").c_str());
    sqlite3_stmt *insert = prepare(db, insertSql + ")");
    std::mt19937 random(7);
    for (long i = 1; i <= rows; ++i) {
        sqlite3_bind_int64(insert, 1, i);
        for (int c = 1; c < kWideColumns; ++c) {
            if (c % 3 == 0) {
                // Parameters count from 1 and the first is the key, so column c is parameter c +
                // 1.
                sqlite3_bind_int(insert, c + 1, int(random() % 100000));
            } else if (c % 3 == 1) {
                sqlite3_bind_double(insert, c + 1, double(random() % 100000) / 100.0);
            } else {
                const std::string text = chineseText(random, 2 + int(random() % 4));
                sqlite3_bind_text(insert, c + 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        step(db, insert);
    }
    finish(db, insert);
}

// Each row's text is a 10 KB window at a random place of one long random
// text: the rows differ without drawing 170 million random characters.
void makeLongTextFile(const std::string &path, long rows)
{
    constexpr int kCharacters = 3413; // 10 KB of UTF-8
    sqlite3 *db = create(path, "CREATE TABLE 長文 (編號 INTEGER PRIMARY KEY, 內容 TEXT);");
    sqlite3_stmt *insert = prepare(db, "INSERT INTO 長文 VALUES (?, ?)");
    std::mt19937 random(11);
    const std::string pool = chineseText(random, 1 << 20);
    // The number of starting places that leave room for a full window: 1,048,576 - 3,413 =
    // 1,045,163.
    const std::size_t places = pool.size() / 3 - kCharacters;
    for (long i = 1; i <= rows; ++i) {
        // Multiplying by 3 starts the window on a character's first byte, never inside one.
        const std::size_t at = std::size_t(random() % places) * 3;
        sqlite3_bind_int64(insert, 1, i);
        // SQLite may read the pool in place without a copy, as it stays unchanged and outlives the
        // statement.
        sqlite3_bind_text(insert, 2, pool.data() + at, kCharacters * 3, SQLITE_STATIC);
        step(db, insert);
    }
    finish(db, insert);
}

// An existing file is accepted by its name alone, without a look at its rows, so callers put the
// row count in the name.
void makeOnce(const std::string &path, const char *what, long rows,
              const std::function<void(const std::string &)> &make)
{
    if (std::filesystem::exists(path))
        return;
    std::printf("generating %s, %ld rows …\n", what, rows);
    std::fflush(stdout);
    const std::string part = path + ".part";
    // A part left by a stopped run already has its tables, and CREATE TABLE would fail on it.
    std::filesystem::remove(part);
    make(part);
    std::filesystem::rename(part, path);
}
