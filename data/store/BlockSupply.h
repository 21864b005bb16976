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
//
// A steady read asks for blocks of one or two sizes (what its batches fill
// between hand-overs), so the block readied is as large as the last request
// of at least kReadiedSize, and serves any request up to its size that the
// caller has room for (take's most). Slower reads, asking for less, get no
// block ahead and hold no memory for one.
class BlockSupply {
public:
    static constexpr std::size_t kLeastSize = 2 << 20;   // the least block readied
    static constexpr std::size_t kReadiedSize = 4 << 20; // the least readied ahead
    static constexpr std::size_t kMostSize = 8 << 20;

    // A ready block of size to most bytes, size set to its own, freed with
    // std::free; or null when none is ready in that range (the caller
    // allocates one itself). size is a multiple of kLeastSize.
    static void *take(std::size_t &size, std::size_t most);
    // No block ahead any more, until the next take: a store past its memory
    // budget asks for none.
    static void release();

    BlockSupply(const BlockSupply &) = delete;
    BlockSupply &operator=(const BlockSupply &) = delete;
    ~BlockSupply();

private:
    BlockSupply() = default;
    void *next(std::size_t &size, std::size_t most);
    void run();

    std::mutex mutex_;
    std::condition_variable wanted_;
    std::thread thread_;
    void *ready_ = nullptr;
    std::size_t readySize_ = 0;
    std::size_t wantedSize_ = 0; // 0: none wanted yet
    bool quit_ = false;
};

} // namespace data
