#pragma once
#include "data/engines/Backend.h"
#include "data/engines/PgWire.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <utility>

typedef struct pg_conn PGconn;
typedef struct pg_cancel PGcancel;

namespace data {

// A PostgreSQL server through libpq. The connection string is a URI
// (postgresql://…) or a keyword string (host=… dbname=…); libpq's own means
// (.pgpass, PGPASSWORD, service files, sslmode) apply. The string itself is
// never put into a message: it may hold a password.
//
// Nothing of ours lives in the session beyond one transaction, so that a
// pooler in transaction pooling (pgbouncer) may hand each transaction to
// another server connection: statements are unnamed and described and run
// in one pipeline, and what a result needs of the session's settings is set
// for its own transaction. Inside a transaction the user opened, each of
// their statements runs under a savepoint of its own, so that an error or
// 取消 undoes that statement only and their transaction goes on.
class PgBackend : public Backend {
public:
    // A table as a statement's guard compares it before and after.
    struct TableState;

    explicit PgBackend(std::string conninfo);
    ~PgBackend() override;

    void open() override;
    void close() override;
    bool isOpen() const override;
    std::string commandText(std::string_view sqlText) const override;
    Execution execute(const std::string &commandText) override;
    void endGuarded(bool keep) override;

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
    std::function<bool()> lockProbe() override;

private:
    friend class PgCursor;
    struct CancelRequest;
    struct Description;
    struct LockWatch;
    using TableStates = std::map<std::string, TableState>; // by the table's OID
    // A statement of the user's that ran in its guard and waits to be kept or undone.
    struct GuardedStatement {
        std::string text;
        std::string tag;
        bool ownTransaction = false; // the guard is a transaction of ours, not a savepoint in the user's
        bool redo = false;           // undone already to see what it removed: kept by running it again
    };

    Execution runWithoutRows(const std::string &commandText);
    std::vector<PgResult> pipelineResults(int commands);
    static TableStates tableStatesOf(const PGresult *r);
    std::vector<std::int64_t> rowCounts(const std::vector<const TableState *> &tables);
    std::vector<Sweep> sweepsOf(const TableStates &before, const TableStates &after, bool &redo);
    void runAgain(const std::string &commandText);
    void keepGuard(const GuardedStatement &statement);
    void undoGuard(bool ownTransaction);

    void run(const char *sqlText);
    Description describe(const std::string &commandText);
    void abortPipeline();
    void endPipeline();
    // After a statement of the user's: keeps or undoes its savepoint.
    void endStatementGuard(const std::string &commandTag);
    bool broken() const;
    void noteTransaction();
    PgWire::CancelView cancelView();
    void awaitCancelAnswer(int ms);

    std::string conninfo_;
    PgWire wire_;
    bool savepoint_ = false; // writing inside a transaction the user opened
    bool guarded_ = false;   // the user's statement runs under our savepoint
    std::optional<GuardedStatement> pendingGuard_;
    // A transaction was open as our last command began: a connection that
    // breaks takes it along, and the reconnect reports that.
    bool transactionOpen_ = false;
    // For stopping and watching our session from another thread: its cancel
    // handle, the last cancel request, and what tells our server session
    // apart to a second connection that asks the server whether it waits for
    // another's lock: its process id, or behind a pooler (which shows its
    // own ids) our session's name.
    std::mutex watchMutex_;
    std::shared_ptr<PGcancel> cancel_;
    std::shared_ptr<CancelRequest> lastCancel_;
    int backendPid_ = 0;
    std::string sessionName_;
    std::shared_ptr<LockWatch> lockWatch_;
};

// Whether a database name given to the program names a PostgreSQL server.
bool isPostgresConninfo(const std::string &database);

} // namespace data
