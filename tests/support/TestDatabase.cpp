/*
 * Creates an SQLite file in a temporary folder and runs SQL on it for tests. Each exec or scalar
 * call opens a connection of its own and closes it on return, so calls share only what is stored
 * in the file. SQL errors reported on opening, executing or preparing are thrown as
 * std::runtime_error.
 */
#include "tests/support/TestDatabase.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

struct Db {
    sqlite3 *handle = nullptr;
    explicit Db(const QString &path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &handle) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(handle));
        // Waits up to two seconds for a lock held by another connection before reporting it busy.
        sqlite3_busy_timeout(handle, 2000);
    }
    ~Db() { sqlite3_close(handle); }
};

} // namespace

TestDatabase::TestDatabase(const std::string &script, bool wal)
{
    path_ = dir_.filePath(QStringLiteral("test.db"));
    // The journal mode is set before the script creates anything; WAL is recorded in the file and
    // so holds for later connections.
    exec(std::string(wal ? "PRAGMA journal_mode = WAL;" : "PRAGMA journal_mode = DELETE;") + script);
}

void TestDatabase::exec(const std::string &sql) const
{
    Db db(path_);
    char *error = nullptr;
    if (sqlite3_exec(db.handle, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied first, because sqlite3_free releases the text.
        const std::string message = error ? error : "error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

QString TestDatabase::scalar(const std::string &sql) const
{
    Db db(path_);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db.handle, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.handle));
    QString value;
    // Without a row the value stays empty, which sets it apart from the "NULL" of a null column.
    if (sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_type(stmt, 0) == SQLITE_NULL
                    ? QStringLiteral("NULL")
                    : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    // Must come before db closes: sqlite3_close refuses while a statement is still open.
    sqlite3_finalize(stmt);
    return value;
}

std::string TestDatabase::orderScript()
{
    return R"(
CREATE TABLE 客戶 (客戶編號 INTEGER PRIMARY KEY, 公司名稱 TEXT NOT NULL, 城市 TEXT);
CREATE TABLE 產品 (產品編號 INTEGER PRIMARY KEY, 產品名稱 TEXT NOT NULL, 單價 REAL NOT NULL);
CREATE TABLE 訂單 (訂單編號 INTEGER PRIMARY KEY, 客戶編號 INTEGER NOT NULL REFERENCES 客戶,
                   產品編號 INTEGER NOT NULL REFERENCES 產品, 數量 INTEGER NOT NULL, 備註 TEXT);
INSERT INTO 客戶 VALUES (1, '大同貿易', '台北市'), (2, '永豐食品', NULL), (3, '宏達文具', '桃園市');
INSERT INTO 產品 VALUES (1, '烏龍茶葉', 680.0), (2, '鳳梨酥', 360.0);
INSERT INTO 訂單 VALUES (1001, 1, 1, 5, '急件'), (1002, 2, 2, 10, NULL), (1003, 1, 2, 3, '貨到付款');
CREATE TABLE 計數 (ID INTEGER PRIMARY KEY, 數量 INTEGER);
INSERT INTO 計數 VALUES (1, 10), (2, 20);
)";
}
