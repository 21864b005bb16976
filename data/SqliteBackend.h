/*
 * Puts the Backend interface on top of a single SQLite connection, whose raw handle doubles as the
 * open flag: the object counts as open exactly while that pointer is not null.
 */
#pragma once
#include "data/Backend.h"

#include <mutex>

// A forward declaration is enough for the pointer member and keeps sqlite3.h out of the files that
// include this header.
struct sqlite3;

namespace data {

class SqliteBackend : public Backend {
public:
    explicit SqliteBackend(std::string path);
    ~SqliteBackend() override;

    void open() override;
    void close() override;
    bool isOpen() const override { return db_ != nullptr; }
    std::string commandText(std::string_view sqlText) const override;
    Execution execute(const std::string &commandText) override;

    std::string placeholder(int n) const override;
    std::string sameValue(const std::string &column, const ColumnInfo &info, const Value &value, bool key,
                          const Bind &bind) const override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    bool userTransactionOpen() const override;
    void endUserTransaction(bool commit) override;
    WriteOutcome executeWrite(const std::string &statement, const std::vector<Value> &parameters) override;
    void interrupt() override;

private:
    void requireOpen() const;
    void run(const char *sqlText);
    // Static, with the object passed as a void pointer: the shape SQLite takes for a busy handler.
    static int waitForLock(void *self, int count);

    std::string path_;
    sqlite3 *db_ = nullptr;
    std::mutex interruptMutex_; // db_ as another thread may interrupt it
    bool walMode_ = false;
    bool savepoint_ = false; // writing inside a transaction the user opened
};

} // namespace data
