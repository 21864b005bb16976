#include "bench/Generator.h"

#include <sqlite3.h>

#include <random>
#include <stdexcept>

namespace {

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

const char32_t kRemarkChars[] = U"請於上午送達貨到付款需開立發票急件分兩次出貨禮盒包裝已確認庫存客戶自取訂單產品數量單價折扣備註";

std::string utf8(char32_t c)
{
    std::string s;
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
    return s;
}

} // namespace

void makeOrderFile(const std::string &path, long rows)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db);
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode = WAL;"
                       "CREATE TABLE 訂單 (訂單編號 INTEGER PRIMARY KEY, 客戶編號 INTEGER NOT NULL, "
                       "產品編號 INTEGER NOT NULL, 訂購日期 TEXT NOT NULL, 數量 INTEGER NOT NULL, "
                       "單價 REAL NOT NULL, 折扣 REAL, 備註 TEXT);"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO 訂單 VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr), db);
    std::mt19937 random(42);
    const int remarkChars = int(sizeof kRemarkChars / sizeof kRemarkChars[0]) - 1;
    for (long i = 1; i <= rows; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "20%02d-%02d-%02d", int(20 + random() % 7), int(1 + random() % 12),
                      int(1 + random() % 28));
        std::string remark;
        for (int c = 0; c < 20; ++c)
            remark += utf8(kRemarkChars[random() % remarkChars]);
        sqlite3_bind_int64(insert, 1, 100000 + i);
        sqlite3_bind_int(insert, 2, int(1 + random() % 500));
        sqlite3_bind_int(insert, 3, int(1 + random() % 200));
        sqlite3_bind_text(insert, 4, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 5, int(1 + random() % 50));
        sqlite3_bind_double(insert, 6, double(50 + random() % 2000) + 0.5 * double(random() % 2));
        if (random() % 3 == 0)
            sqlite3_bind_null(insert, 7);
        else
            sqlite3_bind_double(insert, 7, 0.05 * double(random() % 4));
        sqlite3_bind_text(insert, 8, remark.c_str(), int(remark.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}
