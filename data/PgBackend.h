#pragma once
#include "data/Backend.h"

#include <map>
#include <utility>

typedef struct pg_conn PGconn;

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

    std::vector<std::string> primaryKey(const std::string &schema, const std::string &table) override;
    std::string placeholder(int n) const override;
    Affinity affinity(const ColumnInfo &column) const override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    WriteOutcome executeWrite(const std::string &statement, const std::vector<Value> &parameters) override;

    PGconn *handle() const { return conn_; }

private:
    void run(const char *sqlText);
    std::vector<ColumnInfo> prepare(const std::string &commandText, std::vector<ValueType> &types);
    bool broken() const;
    void noteTransaction();

    std::string conninfo_;
    PGconn *conn_ = nullptr;
    bool prepared_ = false; // our statement exists on this connection
    // Keys of the tables a result read, taken from the catalog before its
    // rows stream in: the connection is busy until they have all arrived.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> keys_;
    bool savepoint_ = false; // writing inside a transaction the user opened
    // A transaction was open as our last command began: a connection that
    // breaks takes it along, and the reconnect reports that.
    bool transactionOpen_ = false;
};

// Whether a database name given to the program names a PostgreSQL server.
bool isPostgresConninfo(const std::string &database);

} // namespace data
