#include "data/work/DatabaseWork.h"

#include <QTimer>

#include <chrono>

namespace data {

namespace {
// A read stops by itself between batches; the engine is stopped only when
// one batch takes longer, since a stopped statement cannot go on later.
constexpr int kReadStopGraceMs = 150;
// The engine's busy handler notes every wait; a note this recent means it still waits.
constexpr std::int64_t kLockNoteMs = 300;
constexpr std::int64_t kProbeEveryMs = 700;
} // namespace

DatabaseWork::DatabaseWork(WorkKind kind, std::function<void()> interrupt, std::function<bool()> probeLock)
    : kind_(kind), interrupt_(std::move(interrupt)), probeLock_(std::move(probeLock))
{
    control_.clock.start();
}

DatabaseWork::~DatabaseWork()
{
    if (prober_.joinable())
        prober_.join();
}

bool DatabaseWork::waitingForLock()
{
    const std::int64_t noted = control_.lockWaitAtMs;
    if (noted >= 0 && elapsedMs() - noted < kLockNoteMs)
        return true;
    if (!probeLock_ || isDone())
        return false;
    if (!probing_ && (probedAtMs_ < 0 || elapsedMs() - probedAtMs_ >= kProbeEveryMs)) {
        if (prober_.joinable())
            prober_.join();
        probedAtMs_ = elapsedMs();
        probing_ = true;
        prober_ = std::thread([this] {
            probedLocked_ = probeLock_();
            probing_ = false;
        });
    }
    return probedLocked_;
}

void DatabaseWork::cancel()
{
    if (control_.cancelled)
        return;
    control_.cancelledAtMs = control_.clock.elapsed();
    control_.cancelled = true;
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
    return doneChanged_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; });
}

bool DatabaseWork::isDone()
{
    std::lock_guard lock(mutex_);
    return done_;
}

void DatabaseWork::begin()
{
    std::lock_guard lock(mutex_);
    running_ = true;
}

void DatabaseWork::finish(std::exception_ptr failure)
{
    std::lock_guard lock(mutex_);
    running_ = false;
    failure_ = std::move(failure);
    done_ = true;
    doneChanged_.notify_all();
}

} // namespace data
