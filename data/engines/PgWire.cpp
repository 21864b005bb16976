#include "data/engines/PgWire.h"

#include "data/DatabaseError.h"
#include "data/work/DatabaseWork.h"
#include "data/Messages.h"

#include <libpq-fe.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace data {

namespace {
// How often a wait looks at the work.
constexpr int kPollMs = 20;
// After 取消: a server that takes no cancel request this soon, or whose
// statement does not end this long after it took one, is given up. Until
// the request goes out (a read stops by itself first), the longest wait.
constexpr std::int64_t kCancelAnswerMs = 500;
constexpr std::int64_t kEndAfterAnswerMs = 10000;
constexpr std::int64_t kUnsentCancelMs = 2000;

struct ConninfoOptionsDeleter {
    void operator()(PQconninfoOption *o) const { PQconninfoFree(o); }
};

// The connect_timeout the string gives, as libpq reads it (0 or less: no
// limit), else ours: libpq keeps it only when it connects by blocking, which
// a wait that looks at 取消 cannot do.
int connectTimeoutOf(const std::string &conninfo)
{
    std::unique_ptr<PQconninfoOption, ConninfoOptionsDeleter> options(PQconninfoParse(conninfo.c_str(), nullptr));
    for (PQconninfoOption *o = options.get(); o && o->keyword; ++o)
        if (std::string(o->keyword) == "connect_timeout" && o->val && *o->val) {
            const int seconds = std::atoi(o->val);
            return seconds <= 0 ? -1 : std::max(seconds, 2);
        }
    return PgWire::kConnectTimeoutS;
}

void ignoreNotice(void *, const char *) {}

} // namespace

void PgResultDeleter::operator()(PGresult *r) const { PQclear(r); }

PgWire::PgWire(std::function<DatabaseWork *()> work, std::function<CancelView()> cancelState)
    : work_(std::move(work)), cancelState_(std::move(cancelState))
{
}

PgWire::~PgWire() { close(); }

void PgWire::close()
{
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
}

void PgWire::connect(const std::string &conninfo)
{
    close();
    const int timeoutS = connectTimeoutOf(conninfo);
    // Our name in the server's list of sessions, where the string gives none.
    const std::string name = "orderquery " + std::to_string(::getpid()) + "." + std::to_string(session_ + 1);
    const char *keys[] = {"dbname", "fallback_application_name", "client_encoding", nullptr};
    const char *values[] = {conninfo.c_str(), name.c_str(), "UTF8", nullptr};
    conn_ = PQconnectStartParams(keys, values, 1);
    if (!conn_)
        throw DatabaseError(messages::kOutOfMemory);
    DatabaseWork *work = work_();
    QElapsedTimer clock;
    clock.start();
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (PQstatus(conn_) != CONNECTION_BAD && polling != PGRES_POLLING_OK && polling != PGRES_POLLING_FAILED) {
        pollfd p{PQsocket(conn_), short(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        int ready = 0;
        while (ready == 0) {
            if (work && work->isCancelled()) {
                close();
                throw DatabaseError(messages::kCancelled);
            }
            if (timeoutS > 0 && clock.elapsed() >= std::int64_t(timeoutS) * 1000) {
                close();
                throw DatabaseError(messages::connectTimedOut(timeoutS));
            }
            ready = ::poll(&p, 1, kPollMs);
            if (ready < 0 && errno != EINTR)
                break;
            if (ready < 0)
                ready = 0;
        }
        polling = PQconnectPoll(conn_);
    }
    if (PQstatus(conn_) != CONNECTION_OK)
        return; // the caller reads libpq's message, then closes
    PQsetnonblocking(conn_, 1);
    PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    ++session_;
}

[[noreturn]] void PgWire::giveUp()
{
    close();
    throw DatabaseError(messages::kServerSilent);
}

void PgWire::setDeadline(int ms)
{
    clock_.start();
    deadlineAtMs_ = ms;
}

void PgWire::waitFor(bool write)
{
    pollfd p{PQsocket(conn_), short(POLLIN | (write ? POLLOUT : 0)), 0};
    for (;;) {
        if (deadlineAtMs_ >= 0 && clock_.elapsed() >= deadlineAtMs_)
            giveUp();
        if (const DatabaseWork *work = work_(); work && work->isCancelled()) {
            const std::int64_t now = work->elapsedMs();
            const CancelView cancel = cancelState_();
            switch (cancel.state) {
            case CancelState::Failed: giveUp();
            case CancelState::Pending:
                if (now - cancel.sentAtMs >= kCancelAnswerMs)
                    giveUp();
                break;
            case CancelState::Answered:
                if (now - cancel.sentAtMs >= kEndAfterAnswerMs)
                    giveUp();
                break;
            case CancelState::None:
                if (now - work->cancelledAtMs() >= kUnsentCancelMs)
                    giveUp();
                break;
            }
        }
        const int ready = ::poll(&p, 1, kPollMs);
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return; // libpq tells what came, or what failed
    }
}

void PgWire::flush()
{
    while (conn_) {
        const int rc = PQflush(conn_);
        if (rc <= 0)
            return; // a failure shows in the next result
        waitFor(true);
        // The server may be sending while it will not read: take that in.
        if (!PQconsumeInput(conn_))
            return;
    }
}

PgResult PgWire::next()
{
    if (!conn_)
        return nullptr;
    flush();
    while (PQisBusy(conn_)) {
        waitFor(false);
        if (!PQconsumeInput(conn_))
            break;
    }
    return PgResult(PQgetResult(conn_));
}

PgResult PgWire::finish()
{
    PgResult kept;
    while (PgResult r = next()) {
        const ExecStatusType status = PQresultStatus(r.get());
        const bool keptFailed = kept && (PQresultStatus(kept.get()) == PGRES_FATAL_ERROR ||
                                         PQresultStatus(kept.get()) == PGRES_BAD_RESPONSE);
        if (!keptFailed)
            kept = std::move(r);
        // A copy in or out would wait for us: none of ours asks for one.
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH)
            break;
    }
    return kept;
}

PgResult PgWire::exec(const char *sqlText)
{
    if (!conn_ || !PQsendQuery(conn_, sqlText))
        return nullptr;
    return finish();
}

PgResult PgWire::execParams(const char *sqlText, int count, const char *const *values, int resultFormat)
{
    if (!conn_ || !PQsendQueryParams(conn_, sqlText, count, nullptr, values, nullptr, nullptr, resultFormat))
        return nullptr;
    return finish();
}

} // namespace data
