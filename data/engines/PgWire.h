#pragma once
#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace data {

class DatabaseWork;

struct PgResultDeleter {
    void operator()(PGresult *r) const;
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// One libpq connection, used by the thread that runs the database work. No
// wait for the server blocks past the user's 取消: every wait is a poll that
// looks at the work, so that a server which stops answering is given up
// (the connection closed, DatabaseError thrown) instead of waited for
// without end. What a wait needs to know of the cancel request comes from
// cancelState.
class PgWire {
public:
    // How the cancel request of the work in progress went.
    enum class CancelState { None, Pending, Answered, Failed };
    struct CancelView {
        CancelState state = CancelState::None;
        std::int64_t sentAtMs = -1; // on the work's clock
    };

    PgWire(std::function<DatabaseWork *()> work, std::function<CancelView()> cancelState);
    ~PgWire();
    PgWire(const PgWire &) = delete;
    PgWire &operator=(const PgWire &) = delete;

    // Connects, in non-blocking mode, within the string's connect_timeout
    // (kConnectTimeoutS when it gives none). Throws DatabaseError with
    // libpq's message; 取消 stops the attempt at once.
    void connect(const std::string &conninfo);
    void close();
    PGconn *get() const { return conn_; }
    // Connections made so far: a cursor of an earlier one is gone with it.
    std::uint64_t session() const { return session_; }

    // Sends what the send calls queued, waiting as the server reads.
    void flush();
    // The next result of the command in progress, waiting for it as above;
    // null at the end of a command's results.
    PgResult next();
    // Waits from now on give up after ms, cancelled or not; -1 for no limit.
    void setDeadline(int ms);
    // Every result of the command in progress; the last, or the first error.
    PgResult finish();
    // One command of ours, as PQexec / PQexecParams would run it.
    PgResult exec(const char *sqlText);
    PgResult execParams(const char *sqlText, int count, const char *const *values, int resultFormat = 0);

    static constexpr int kConnectTimeoutS = 15;

private:
    void waitFor(bool write);
    [[noreturn]] void giveUp();

    std::function<DatabaseWork *()> work_;
    std::function<CancelView()> cancelState_;
    PGconn *conn_ = nullptr;
    std::uint64_t session_ = 0;
    std::int64_t deadlineAtMs_ = -1; // on clock_
    QElapsedTimer clock_;
};

} // namespace data
