#pragma once
#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace data {

// What the window waits for, as the wait box tells it.
enum class WorkKind { Connect, Statement, Rows, Write };

// Shared by the worker running a piece of work and the thread waiting for
// it: written on one side, read on the other, so atomic.
struct WorkControl {
    std::atomic<bool> cancelled{false};
    std::atomic<std::int64_t> cancelledAtMs{-1};  // on the work's clock
    const std::uint64_t id = nextId();            // tells one piece of work from the next
    std::atomic<std::int64_t> rows{0};            // rows read so far
    std::atomic<std::int64_t> lockWaitAtMs{-1};   // last time the engine waited for a lock, on the work's clock
    std::atomic<bool> noRowSet{false};            // the statement changes data and gives no rows
    // Stopping this work makes the engine undo the whole transaction the
    // user opened (SQLite, for a write in it): the user is asked first.
    std::atomic<bool> cancelEndsUserTransaction{false};
    QElapsedTimer clock;                          // started before the worker starts, then only read
    void noteLockWait() { lockWaitAtMs = clock.elapsed(); }

private:
    static std::uint64_t nextId()
    {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }
};

// One piece of database work, run on the connection's worker thread while
// the window's thread waits for it. Lives on the waiting thread. The two
// meet only through its mutex and atomics, never through Qt's event queue,
// which ThreadSanitizer could not follow: the waiter polls.
class DatabaseWork : public QObject {
    Q_OBJECT
public:
    DatabaseWork(WorkKind kind, std::function<void()> interrupt, std::function<bool()> probeLock);
    ~DatabaseWork() override;

    WorkKind kind() const { return kind_; }
    WorkControl &control() { return control_; }
    std::int64_t elapsedMs() const { return control_.clock.elapsed(); }
    std::int64_t rowsSoFar() const { return control_.rows; }
    // Waiting for a lock that another connection holds. Where only asking
    // the server tells, that is done on a thread of its own, never blocking
    // the caller: this gives what the last answer said.
    bool waitingForLock();

    // Stops the work: a statement at once; a read after the rows in hand, or
    // by the engine's own means when it does not stop soon by itself.
    void cancel();
    bool isCancelled() const { return control_.cancelled; }
    // Blocks up to ms; true once the work has finished.
    bool waitFor(int ms);
    bool isDone();

    // What the waiting thread does with what the worker hands over (rows);
    // the waiter calls it as it polls.
    void setProgress(std::function<void()> progress) { progress_ = std::move(progress); }
    void deliverProgress()
    {
        if (progress_)
            progress_();
    }

    // Worker side.
    void begin();
    void finish(std::exception_ptr failure);
    std::exception_ptr failure() const { return failure_; }

private:
    void interrupt();

    WorkKind kind_;
    WorkControl control_;
    std::function<void()> interrupt_;
    std::function<bool()> probeLock_;
    std::function<void()> progress_;
    std::int64_t probedAtMs_ = -1;
    std::thread prober_;
    std::atomic<bool> probing_{false};
    std::atomic<bool> probedLocked_{false};
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    bool running_ = false;
    bool done_ = false;
    std::exception_ptr failure_;
};

// How the connection's caller waits for work: the window shows its wait
// box; without one, a plain event loop.
class WorkWaiter {
public:
    // How often a waiter looks at the work it waits for.
    static constexpr int kPollMs = 5;
    virtual ~WorkWaiter() = default;
    // Returns when work has finished, having delivered its progress.
    virtual void wait(DatabaseWork &work) = 0;
};

} // namespace data
