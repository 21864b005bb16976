#pragma once
#include <atomic>
#include <cstddef>

namespace data {

// How many bytes of a result's rows may stay in memory; blocks past it go
// to the spill file. Taken by the thread that fills the stores, as blocks
// are made.
class MemoryBudget {
public:
    explicit MemoryBudget(std::size_t bytes) : limit_(bytes) {}

    // What a laptop spares a result: ORDERQUERY_MEMORY_MB where given, else
    // kDefaultMegabytes or an eighth of the memory, whichever is less. Rows
    // past it come back from the page cache as fast as a screen needs them;
    // what is kept is the first screens and the blocks read back last.
    static constexpr std::size_t kDefaultMegabytes = 32;
    static std::size_t defaultBytes();

    // True, and counted, when size more bytes fit with room left for beside.
    bool take(std::size_t size, std::size_t beside = 0)
    {
        std::size_t used = used_.load(std::memory_order_relaxed);
        do {
            if (used + size + beside > limit_)
                return false;
        } while (!used_.compare_exchange_weak(used, used + size, std::memory_order_relaxed));
        return true;
    }
    // How many more bytes fit with room left for beside.
    std::size_t room(std::size_t beside = 0) const
    {
        const std::size_t taken = used() + beside;
        return taken < limit_ ? limit_ - taken : 0;
    }
    std::size_t used() const { return used_.load(std::memory_order_relaxed); }
    std::size_t limit() const { return limit_; }

private:
    const std::size_t limit_;
    std::atomic<std::size_t> used_{0};
};

} // namespace data
