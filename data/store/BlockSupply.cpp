#include "data/store/BlockSupply.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace data {

namespace {
constexpr std::size_t kPage = 4096;

// Aligned as the store's own large blocks.
void *allocate(std::size_t size)
{
    void *p = std::aligned_alloc(BlockSupply::kLeastSize, size);
    if (!p)
        throw std::bad_alloc();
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

namespace {
std::atomic<BlockSupply *> running{nullptr};
} // namespace

void *BlockSupply::take(std::size_t &size, std::size_t most)
{
    if (size < kLeastSize || size > kMostSize || most < size)
        return nullptr;
    static BlockSupply supply;
    running = &supply;
    return supply.next(size, most);
}

void BlockSupply::release()
{
    BlockSupply *supply = running.load();
    if (!supply)
        return;
    void *block = nullptr;
    {
        std::lock_guard lock(supply->mutex_);
        block = supply->ready_;
        supply->ready_ = nullptr;
        supply->readySize_ = 0;
        supply->wantedSize_ = 0;
    }
    std::free(block);
}

void *BlockSupply::next(std::size_t &size, std::size_t most)
{
    void *block = nullptr;
    void *unfit = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (ready_ && readySize_ >= size && readySize_ <= most) {
            block = ready_;
            size = readySize_;
        } else {
            unfit = ready_;
        }
        ready_ = nullptr; // taken, or given back for one of another size
        readySize_ = 0;
        if (size >= kReadiedSize)
            wantedSize_ = size;
        if (wantedSize_ && !thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    wanted_.notify_one();
    std::free(unfit);
    return block;
}

void BlockSupply::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wanted_.wait(lock, [this] { return quit_ || (!ready_ && wantedSize_); });
        if (quit_)
            return;
        const std::size_t size = wantedSize_;
        lock.unlock();
        void *block = nullptr;
        try {
            block = allocate(size);
            touch(block, size);
        } catch (const std::bad_alloc &) {
            // Out of memory: the stores ask for themselves, and fail there.
        }
        lock.lock();
        if (!block)
            return;
        ready_ = block;
        readySize_ = size;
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
