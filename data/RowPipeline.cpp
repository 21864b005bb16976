#include "data/RowPipeline.h"

#include <chrono>

namespace data {

namespace {

// How long a side spins before it sleeps: longer than the gap between two
// rows of a flowing result, far shorter than a wait for a slow server.
constexpr auto kSpin = std::chrono::microseconds(50);

void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until ready() holds or kSpin has passed; true if it held.
template <class Ready> bool spinUntil(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (unsigned i = 1;; ++i) {
        if (ready())
            return true;
        relax();
        if (i % 64 == 0 && std::chrono::steady_clock::now() > until)
            return false;
    }
}

} // namespace

RowPipeline::RowPipeline(Handler handle, Handler release)
    : handle_(std::move(handle)), release_(std::move(release)), thread_([this] { run(); })
{
}

RowPipeline::~RowPipeline()
{
    // A null item tells the pipeline's thread to end.
    const std::size_t end = pushed_.load(std::memory_order_relaxed);
    if (end - released_ == kSize) {
        waitForHandled(released_ + 1);
        releaseHandled();
    }
    items_[end % kSize] = nullptr;
    pushed_.store(end + 1, std::memory_order_seq_cst);
    if (handlerSleeps_.load(std::memory_order_seq_cst))
        pushed_.notify_one();
    thread_.join();
    releaseHandled();
}

void RowPipeline::push(void *item)
{
    releaseHandled();
    const std::size_t next = pushed_.load(std::memory_order_relaxed);
    if (next - released_ == kSize) {
        waitForHandled(released_ + 1);
        releaseHandled();
    }
    items_[next % kSize] = item;
    // seq_cst with the flag's load: either this side sees the handler
    // asleep and wakes it, or the handler sees the new item before it sleeps.
    pushed_.store(next + 1, std::memory_order_seq_cst);
    if (handlerSleeps_.load(std::memory_order_seq_cst))
        pushed_.notify_one();
}

void RowPipeline::drain()
{
    waitForHandled(pushed_.load(std::memory_order_relaxed));
    releaseHandled();
    if (failed_.load(std::memory_order_acquire))
        std::rethrow_exception(failure_);
}

void RowPipeline::releaseHandled()
{
    const std::size_t handled = handled_.load(std::memory_order_acquire);
    for (; released_ < handled; ++released_)
        if (void *item = items_[released_ % kSize])
            release_(item);
}

void RowPipeline::waitForHandled(std::size_t atLeast)
{
    if (spinUntil([&] { return handled_.load(std::memory_order_acquire) >= atLeast; }))
        return;
    producerSleeps_.store(true, std::memory_order_seq_cst);
    for (std::size_t h = handled_.load(std::memory_order_seq_cst); h < atLeast;
         h = handled_.load(std::memory_order_seq_cst))
        handled_.wait(h, std::memory_order_seq_cst);
    producerSleeps_.store(false, std::memory_order_relaxed);
}

void RowPipeline::run()
{
    std::size_t next = 0;
    for (;;) {
        std::size_t available = pushed_.load(std::memory_order_acquire);
        if (available == next &&
            !spinUntil([&] { return (available = pushed_.load(std::memory_order_acquire)) != next; })) {
            handlerSleeps_.store(true, std::memory_order_seq_cst);
            pushed_.wait(next, std::memory_order_seq_cst);
            handlerSleeps_.store(false, std::memory_order_relaxed);
            available = pushed_.load(std::memory_order_acquire);
        }
        for (; next < available; ++next) {
            void *item = items_[next % kSize];
            if (item && !failed_.load(std::memory_order_relaxed)) {
                try {
                    handle_(item);
                } catch (...) {
                    failure_ = std::current_exception();
                    failed_.store(true, std::memory_order_release);
                }
            }
            handled_.store(next + 1, std::memory_order_seq_cst);
            if (producerSleeps_.load(std::memory_order_seq_cst))
                handled_.notify_one();
            if (!item)
                return;
        }
    }
}

} // namespace data
