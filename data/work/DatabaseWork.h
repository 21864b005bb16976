#pragma once
#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace data {

// What the window waits for, as the wait box tells it.
enum class WorkKind { Connect, Statement, Rows, Write };

// One piece of work on the database: a job that runs on the connection's
// worker thread while the window's thread waits for it (Connection::run).
//
// Which thread calls what:
// - the window's thread makes it, cancels it, asks how it goes (the wait
//   box), takes what the job hands over (deliverProgress) and waits for its
//   end, woken by woke();
// - the worker (the job, and the engine under it through Backend::work())
//   notes its rows, its lock waits and what its statement is, looks at
//   whether it was cancelled, and wakes the window's thread when there is
//   something to take or the job has ended.
// The two sides meet in atomics and, for the job's end and what it threw,
// under the mutex; a wake-up carries nothing of its own.
class DatabaseWork : public QObject {
    Q_OBJECT
public:
    // Asks whether the work waits for another connection's lock; runs on a
    // thread of its own and may outlive the work, so it holds what it needs.
    using LockProbe = std::function<bool()>;

    DatabaseWork(WorkKind kind, std::function<void()> wake, std::function<void()> interrupt, LockProbe probeLock);

    // Either thread.
    WorkKind kind() const { return kind_; }
    std::uint64_t id() const { return id_; }
    std::int64_t elapsedMs() const { return clock_.elapsed(); }
    bool isCancelled() const { return cancelled_; }

    // Window's thread.
    std::int64_t rowsSoFar() const { return rows_; }
    bool noRowSet() const { return noRowSet_; }
    bool cancelEndsUserTransaction() const { return cancelEndsUserTransaction_; }
    // Waiting for a lock that another connection holds. Where only asking
    // the server tells, that is done on a thread of its own, never blocking
    // the caller: this gives what the last answer said.
    bool waitingForLock();
    // Stops the work: a statement at once; a read after the rows in hand, or
    // by the engine's own means when it does not stop soon by itself.
    void cancel();
    // Blocks up to ms; true once the job has ended.
    bool waitFor(int ms);
    bool isDone();
    std::exception_ptr failure();
    // What the window's thread does with what the job hands over (rows).
    void setProgress(std::function<void()> progress) { progress_ = std::move(progress); }
    void deliverProgress()
    {
        if (progress_)
            progress_();
    }
    // Called by the connection as the worker's wake-up arrives.
    void announceWake() { emit woke(); }

    // Worker's thread.
    std::int64_t cancelledAtMs() const { return cancelledAtMs_; }
    void setRows(std::int64_t rows) { rows_ = rows; }
    void addRows(std::int64_t rows) { rows_ += rows; }
    void noteLockWait() { lockWaitAtMs_ = clock_.elapsed(); }
    void noteNoRowSet() { noRowSet_ = true; }
    // Stopping this work makes the engine undo the whole transaction the
    // user opened (SQLite, for a write in it): the user is asked first.
    void noteCancelEndsUserTransaction() { cancelEndsUserTransaction_ = true; }
    // Something to take (rows handed over), or the job's end.
    void wake() { wake_(); }
    void begin();
    void finish(std::exception_ptr failure);

signals:
    // On the window's thread: the worker woke it.
    void woke();

private:
    struct Probe;
    void interrupt();
    static std::uint64_t nextId();

    const WorkKind kind_;
    const std::uint64_t id_ = nextId();
    QElapsedTimer clock_; // started before the worker starts, then only read
    std::function<void()> wake_;
    std::function<void()> interrupt_;
    LockProbe probeLock_;
    std::function<void()> progress_;

    std::atomic<bool> cancelled_{false};
    std::atomic<std::int64_t> cancelledAtMs_{-1};
    std::atomic<std::int64_t> rows_{0};
    std::atomic<std::int64_t> lockWaitAtMs_{-1};
    std::atomic<bool> noRowSet_{false};
    std::atomic<bool> cancelEndsUserTransaction_{false};

    std::shared_ptr<Probe> probe_;
    std::int64_t probedAtMs_ = -1;

    std::mutex mutex_;
    std::condition_variable ended_;
    bool running_ = false;
    bool done_ = false;
    std::exception_ptr failure_;
};

// How the connection's caller waits for work: the window shows its wait
// box; without one, a plain event loop. On the window's thread.
class WorkWaiter {
public:
    virtual ~WorkWaiter() = default;
    // Returns when the work has ended, having delivered what it handed over.
    virtual void wait(DatabaseWork &work) = 0;
};

} // namespace data
