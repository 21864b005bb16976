#include "data/work/DatabaseWork.h"

#include <QTimer>

#include <chrono>
#include <thread>

namespace data {

namespace {
// A read stops by itself between batches; the engine is stopped only when
// one batch takes longer, since a stopped statement cannot go on later.
constexpr int kReadStopGraceMs = 150;
// The engine's busy handler notes every wait; a note this recent means it still waits.
constexpr std::int64_t kLockNoteMs = 300;
constexpr std::int64_t kProbeEveryMs = 700;
} // namespace

// The lock probe's answer, shared with its thread, which is never waited
// for: a server slow to answer holds that thread, not the window's.
struct DatabaseWork::Probe {
    std::atomic<bool> running{false};
    std::atomic<bool> locked{false};
};

std::uint64_t DatabaseWork::nextId()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

DatabaseWork::DatabaseWork(WorkKind kind, std::function<void()> wake, std::function<void()> interrupt,
                           LockProbe probeLock)
    : kind_(kind), wake_(std::move(wake)), interrupt_(std::move(interrupt)), probeLock_(std::move(probeLock)),
      probe_(std::make_shared<Probe>())
{
    clock_.start();
}

bool DatabaseWork::waitingForLock()
{
    const std::int64_t noted = lockWaitAtMs_;
    if (noted >= 0 && elapsedMs() - noted < kLockNoteMs)
        return true;
    if (!probeLock_ || isDone())
        return false;
    if (!probe_->running && (probedAtMs_ < 0 || elapsedMs() - probedAtMs_ >= kProbeEveryMs)) {
        probedAtMs_ = elapsedMs();
        probe_->running = true;
        std::thread([probe = probe_, ask = probeLock_] {
            probe->locked = ask();
            probe->running = false;
        }).detach();
    }
    return probe_->locked;
}

void DatabaseWork::cancel()
{
    if (cancelled_)
        return;
    cancelledAtMs_ = elapsedMs();
    cancelled_ = true;
    if (kind_ != WorkKind::Rows) {
        interrupt();
        return;
    }
    QTimer::singleShot(kReadStopGraceMs, this, [this] { interrupt(); });
}

// Only while the job runs: a stray interrupt would stop the next statement.
void DatabaseWork::interrupt()
{
    std::lock_guard lock(mutex_);
    if (running_ && interrupt_)
        interrupt_();
}

bool DatabaseWork::waitFor(int ms)
{
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; });
}

bool DatabaseWork::isDone()
{
    std::lock_guard lock(mutex_);
    return done_;
}

std::exception_ptr DatabaseWork::failure()
{
    std::lock_guard lock(mutex_);
    return failure_;
}

void DatabaseWork::begin()
{
    std::lock_guard lock(mutex_);
    running_ = true;
}

void DatabaseWork::finish(std::exception_ptr failure)
{
    // Once it has ended the work may go at any moment: the wake-up is the
    // connection's, not the work's.
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        wake = wake_;
        running_ = false;
        failure_ = std::move(failure);
        done_ = true;
        ended_.notify_all();
    }
    wake();
}

} // namespace data
