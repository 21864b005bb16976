#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace data {

// Large blocks for row stores with their memory already in place. The system
// gives a new page only on its first touch and clears it first, work that
// falls on whoever touches it: in a virtual machine a read of wide rows spent
// a fifth of its time so. A thread of its own readies the next block while a
// store fills the one before; the block waits there until taken.
class BlockSupply {
public:
    static constexpr std::size_t kBlockSize = 8 << 20;

    // A ready block of kBlockSize bytes, freed with std::free, or null when
    // none is ready yet (the caller allocates one itself). Either way the
    // next one is readied.
    static void *take();

    BlockSupply(const BlockSupply &) = delete;
    BlockSupply &operator=(const BlockSupply &) = delete;
    ~BlockSupply();

private:
    BlockSupply() = default;
    void *next();
    void run();

    std::mutex mutex_;
    std::condition_variable wanted_;
    std::thread thread_;
    void *ready_ = nullptr;
    bool quit_ = false;
};

} // namespace data
