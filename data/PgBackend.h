#pragma once
#include "data/Backend.h"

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

    PGconn *handle() const { return conn_; }

private:
    std::string conninfo_;
    PGconn *conn_ = nullptr;
    bool prepared_ = false; // our statement exists on this connection
};

// Whether a database name given to the program names a PostgreSQL server.
bool isPostgresConninfo(const std::string &database);

} // namespace data
