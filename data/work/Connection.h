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

// The one database connection of the program's life. Statements run on a
// worker thread of its own, one piece of work at a time, while the caller's
// thread waits through the waiter; the caller's thread never touches the
// engine while work runs.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(std::unique_ptr<Backend> backend, QObject *parent = nullptr);
    ~Connection() override;

    void open(); // throws DatabaseError; CancelledError when the user stopped it
    bool connected() const { return backend_->isOpen(); }
    // Within work on the worker: tries again to connect when an earlier
    // attempt failed, or the connection was given up.
    void ensureOpen();
    Backend &backend() { return *backend_; }

    // Runs job on the worker and returns when it has finished, rethrowing
    // what it threw; a job the user cancelled fails with CancelledError.
    // progress runs on this thread now and then meanwhile, and once at the end.
    // Throws BusyError, running nothing, while other work is in progress.
    void run(WorkKind kind, const std::function<void()> &job, const std::function<void()> &progress = {});
    bool busy() const { return work_ != nullptr; }
    DatabaseWork *currentWork() const { return work_; }
    void setWaiter(WorkWaiter *waiter) { waiter_ = waiter; }

private:
    void workerLoop();
    // Rethrows what the finished work threw, a cancel as CancelledError.
    static void settle(DatabaseWork &work, WorkKind kind);

    std::unique_ptr<Backend> backend_;
    WorkWaiter *waiter_ = nullptr;
    DatabaseWork *work_ = nullptr;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> job_; // handed to the worker
    DatabaseWork *jobWork_ = nullptr;
    bool quit_ = false;
    std::thread worker_;
};

} // namespace data
