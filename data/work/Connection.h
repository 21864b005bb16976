#pragma once
#include "data/engines/Backend.h"
#include "data/work/DatabaseWork.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace data {

class ThreadWake;

// The one database connection of the program's life. Statements run on a
// worker thread of its own, one piece of work at a time, while the caller
// waits through the waiter.
//
// Which thread touches the engine: the worker, while a job runs; the
// window's thread, between jobs (opening and closing results, asking the
// backend about the user's transaction). Two calls come from other threads
// while a job runs, and the backend makes them safe: interrupt(), from the
// window's thread as the user cancels, and the lock probe, from a thread of
// its own.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(std::unique_ptr<Backend> backend, QObject *parent = nullptr);
    ~Connection() override;

    // Window's thread, as everything here but ensureOpen().
    void open(); // throws DatabaseError; CancelledError when the user stopped it
    bool connected() const { return backend_->isOpen(); }
    // Within work on the worker: tries again to connect when an earlier
    // attempt failed, or the connection was given up.
    void ensureOpen();
    Backend &backend() { return *backend_; }

    // Runs job on the worker and returns when it has ended, rethrowing what
    // it threw; a job the user cancelled fails with CancelledError. progress
    // runs on this thread as the job hands something over, and once at the
    // end. Throws BusyError, running nothing, while other work is in progress.
    void run(WorkKind kind, const std::function<void()> &job, const std::function<void()> &progress = {});
    bool busy() const { return work_ != nullptr; }
    DatabaseWork *currentWork() const { return work_; }
    void setWaiter(WorkWaiter *waiter) { waiter_ = waiter; }

signals:
    // After work has ended, in a turn of the event loop of its own: what
    // waited for the connection to be free may go now (it may be busy again
    // by then, and then idle follows again).
    void idle();

private:
    void workerLoop();
    void startWorker();
    // Rethrows what the finished work threw, a cancel as CancelledError.
    static void settle(DatabaseWork &work, WorkKind kind);

    std::unique_ptr<Backend> backend_;
    WorkWaiter *waiter_ = nullptr;
    DatabaseWork *work_ = nullptr;

    // The worker wakes the window's thread: the work in progress hears of it.
    ThreadWake *wake_;

    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::function<void()> job_; // handed to the worker
    DatabaseWork *jobWork_ = nullptr;
    bool quit_ = false;
    std::thread worker_;
};

} // namespace data
