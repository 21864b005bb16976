#include "data/BlockSupply.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace data {

namespace {
constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = 2 << 20;

// Aligned for huge pages, where the system has them, as the stores' own.
void *allocate(std::size_t size)
{
    void *p = std::aligned_alloc(kHugePage, size);
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(p, size, MADV_HUGEPAGE);
#endif
    return p;
}

// Every page present, as if written. Page by page: the system's own way
// (MADV_POPULATE_WRITE) holds the process's memory map for the whole block,
// and the window's thread, growing its heap meanwhile, waited for it.
void touch(void *block, std::size_t size)
{
    auto *p = static_cast<volatile unsigned char *>(block);
    for (std::size_t i = 0; i < size; i += kPage)
        p[i] = 0;
}
} // namespace

void *BlockSupply::take()
{
    static BlockSupply supply;
    return supply.next();
}

void *BlockSupply::next()
{
    std::lock_guard lock(mutex_);
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    void *block = ready_;
    ready_ = nullptr;
    wanted_.notify_one();
    return block;
}

void BlockSupply::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wanted_.wait(lock, [this] { return quit_ || !ready_; });
        if (quit_)
            return;
        lock.unlock();
        void *block = nullptr;
        try {
            block = allocate(kBlockSize);
            touch(block, kBlockSize);
        } catch (const std::bad_alloc &) {
            // Out of memory: the stores ask for themselves, and fail there.
        }
        lock.lock();
        if (!block)
            return;
        ready_ = block;
    }
}

BlockSupply::~BlockSupply()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wanted_.notify_one();
    if (thread_.joinable())
        thread_.join();
    std::free(ready_);
}

} // namespace data
