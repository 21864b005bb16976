#include "data/work/Connection.h"

#include "data/DatabaseError.h"
#include "data/work/ThreadWake.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace data {

namespace {

// Without a window: an event loop that ends as the work does, so that
// timers (and a test's cancel) run meanwhile.
class PlainWaiter : public WorkWaiter {
public:
    void wait(DatabaseWork &work) override
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (work.waitFor(5) || !app || QThread::currentThread() != app->thread())
            return;
        QEventLoop loop;
        QObject::connect(&work, &DatabaseWork::woke, &loop, [&] {
            work.deliverProgress();
            if (work.isDone())
                loop.quit();
        });
        if (!work.isDone())
            loop.exec();
    }
};

PlainWaiter plainWaiter;

} // namespace

Connection::Connection(std::unique_ptr<Backend> backend, QObject *parent)
    : QObject(parent), backend_(std::move(backend)), wake_(new ThreadWake(this))
{
    connect(wake_, &ThreadWake::woke, this, [this] {
        if (work_)
            work_->announceWake();
    });
}

Connection::~Connection()
{
    // The worker is idle between pieces of work, waiting for the next.
    if (worker_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        jobReady_.notify_all();
        worker_.join();
    }
}

// On the worker, as any work: a server that is slow to answer, or never
// answers, is waited for in the wait box, where 取消 stops the attempt.
void Connection::open()
{
    run(WorkKind::Connect, [this] { backend_->open(); });
}

void Connection::ensureOpen()
{
    if (!connected())
        backend_->open();
}

void Connection::startWorker()
{
    if (!worker_.joinable())
        worker_ = std::thread([this] { workerLoop(); });
}

void Connection::workerLoop()
{
    for (;;) {
        std::function<void()> job;
        DatabaseWork *work = nullptr;
        {
            std::unique_lock lock(mutex_);
            jobReady_.wait(lock, [this] { return quit_ || job_; });
            if (quit_)
                return;
            job = std::move(job_);
            job_ = nullptr;
            work = jobWork_;
        }
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        // Nothing of the job stays with the worker once the waiter takes over.
        job = nullptr;
        work->finish(std::move(failure));
    }
}

void Connection::run(WorkKind kind, const std::function<void()> &job, const std::function<void()> &progress)
{
    if (work_)
        throw BusyError();
    // Whether the engine ends the user's transaction with a failure is seen
    // afterwards; the connection is idle on both sides of the work.
    const bool userTransaction = backend_->isOpen() && backend_->userTransactionOpen();
    const ThreadWake *wake = wake_;
    DatabaseWork work(kind, [wake] { wake->wake(); }, [this] { backend_->interrupt(); }, backend_->lockProbe());
    work.setProgress(progress);
    work_ = &work;
    backend_->setWork(&work);
    work.begin();
    {
        std::lock_guard lock(mutex_);
        job_ = job;
        jobWork_ = &work;
        startWorker();
    }
    jobReady_.notify_all();
    (waiter_ ? waiter_ : &plainWaiter)->wait(work);
    while (!work.waitFor(1000)) {
    }
    work.deliverProgress();
    backend_->setWork(nullptr);
    work_ = nullptr;
    QMetaObject::invokeMethod(this, &Connection::idle, Qt::QueuedConnection);
    try {
        settle(work, kind);
    } catch (const NoRowSetError &) {
        throw; // it ran: a COMMIT or ROLLBACK of the user's ends the transaction as asked
    } catch (const DatabaseError &e) {
        // A connection that went took the transaction along; opening it
        // again says so.
        if (userTransaction && backend_->isOpen() && !backend_->userTransactionOpen())
            throw TransactionEndedError(e.what(), work.isCancelled(), work.noRowSet());
        throw;
    }
}

void Connection::settle(DatabaseWork &work, WorkKind kind)
{
    if (std::exception_ptr failure = work.failure()) {
        if (!work.isCancelled())
            std::rethrow_exception(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const NoRowSetError &) {
            throw; // it ran to the end: it has taken effect
        } catch (const CancelledError &) {
            throw;
        } catch (const DatabaseError &) {
            throw CancelledError(work.noRowSet());
        }
    }
    // A statement that finished as the user cancelled is dropped all the same.
    if (work.isCancelled() && kind == WorkKind::Statement)
        throw CancelledError(work.noRowSet());
}

} // namespace data
