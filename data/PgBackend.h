#pragma once
#include "data/Backend.h"

#include <map>
#include <mutex>
#include <utility>

typedef struct pg_conn PGconn;
typedef struct pg_cancel PGcancel;
typedef struct pg_result PGresult;

namespace data {

// A PostgreSQL server through libpq. The connection string is a URI
// (postgresql://…) or a keyword string (host=… dbname=…); libpq's own means
// (.pgpass, PGPASSWORD, service files, sslmode) apply. The string itself is
// never put into a message: it may hold a password.
class PgBackend : public Backend {
public:
    explicit PgBackend(std::string conninfo);
    ~PgBackend() override;

    void open() override;
    void close() override;
    bool isOpen() const override;
    std::string commandText(std::string_view sqlText) const override;
    Execution execute(const std::string &commandText) override;

    std::string placeholder(int n) const override;
    Affinity affinity(const ColumnInfo &column) const override;
    std::string sameValue(const std::string &column, const ColumnInfo &info, const Value &value, bool key,
                          const Bind &bind) const override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    bool userTransactionOpen() const override;
    void endUserTransaction(bool commit) override;
    WriteOutcome executeWrite(const std::string &statement, const std::vector<Value> &parameters) override;
    void interrupt() override;
    bool lockedByOthers() override;

private:
    void run(const char *sqlText);
    void configureSession();
    PGresult *prepare(const std::string &commandText);
    bool broken() const;
    void noteTransaction();

    std::string conninfo_;
    PGconn *conn_ = nullptr;
    bool prepared_ = false; // our statement exists on this connection
    std::uint64_t session_ = 0; // connections made so far
    bool savepoint_ = false; // writing inside a transaction the user opened
    // A transaction was open as our last command began: a connection that
    // breaks takes it along, and the reconnect reports that.
    bool transactionOpen_ = false;
    // For stopping and watching our session from another thread: its cancel
    // handle and process id, and a second connection that asks the server
    // whether our session waits for another's lock.
    std::mutex watchMutex_;
    PGcancel *cancel_ = nullptr;
    int backendPid_ = 0;
    std::mutex monitorMutex_;
    PGconn *monitor_ = nullptr;
};

// Whether a database name given to the program names a PostgreSQL server.
bool isPostgresConninfo(const std::string &database);

} // namespace data
