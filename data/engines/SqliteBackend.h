#pragma once
#include "data/engines/Backend.h"

#include <mutex>

struct sqlite3;

namespace data {

class SqliteBackend : public Backend {
public:
    struct UnfinishedReads;
    class Guard;

    explicit SqliteBackend(std::string path);
    ~SqliteBackend() override;

    void open() override;
    void close() override;
    bool isOpen() const override { return db_ != nullptr; }
    std::string commandText(std::string_view sqlText) const override;
    Execution execute(const std::string &commandText) override;
    void endGuarded(bool keep) override;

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
    bool writesBesideUnfinishedRead() const override;

private:
    void requireOpen() const;
    sqlite3 *openFile(bool &wal);
    sqlite3 *writeDb();
    void run(sqlite3 *db, const char *sqlText);
    static int waitForLock(void *self, int count);

    std::string path_;
    sqlite3 *db_ = nullptr;
    sqlite3 *side_ = nullptr;    // for writes beside an unfinished read
    sqlite3 *writing_ = nullptr; // the connection of the write transaction in progress
    std::mutex interruptMutex_;  // db_ and side_ as another thread may interrupt them
    bool walMode_ = false;
    bool savepoint_ = false; // writing inside a transaction the user opened
    std::unique_ptr<UnfinishedReads> unfinished_;
    std::unique_ptr<Guard> guarded_; // a statement of the user's waiting to be kept or undone
};

} // namespace data
