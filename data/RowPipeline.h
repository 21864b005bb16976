#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <thread>

namespace data {

// Hands rows from the thread that reads them to a thread of its own that
// stores them, so that reading the next row overlaps storing this one.
// Rows arrive faster than a wake-up through the system costs (a row every
// one or two microseconds), so the two sides meet through a ring and spin
// a little before they sleep.
//
// One producer thread calls push and drain; handle runs on the pipeline's
// thread, release on the producer's, once for every item pushed, after it
// was handled: the memory an item holds goes back where it came from.
class RowPipeline {
public:
    using Handler = std::function<void(void *item)>;
    RowPipeline(Handler handle, Handler release);
    ~RowPipeline();
    RowPipeline(const RowPipeline &) = delete;
    RowPipeline &operator=(const RowPipeline &) = delete;

    // Blocks while the ring is full. item is never null.
    void push(void *item);
    // Returns once every item pushed has been handled, rethrowing the first
    // exception a handler threw. After one, items are released unhandled.
    void drain();
    bool failed() const { return failed_.load(std::memory_order_acquire); }

private:
    void run();
    void releaseHandled();
    void waitForHandled(std::size_t atLeast);

    static constexpr std::size_t kSize = 1024;
    Handler handle_;
    Handler release_;
    std::array<void *, kSize> items_{};
    // Counts since the start: pushed by the producer, handled by the
    // pipeline's thread, released by the producer.
    alignas(64) std::atomic<std::size_t> pushed_{0};
    alignas(64) std::atomic<std::size_t> handled_{0};
    std::size_t released_ = 0;
    std::atomic<bool> handlerSleeps_{false};
    std::atomic<bool> producerSleeps_{false};
    std::atomic<bool> failed_{false};
    std::exception_ptr failure_; // set before failed_
    std::thread thread_;
};

} // namespace data
