/*
 * Cuts small pieces one after another from a block the calling thread keeps, and counts the pieces
 * so that whichever thread releases the last one frees the block. The count starts at one for the
 * filling thread, which lets go when it moves to a fresh block or ends.
 */
#include "data/store/PieceAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace data::pieces {

namespace {
constexpr std::size_t kBlockBytes = 1 << 20;
constexpr std::size_t kAlignment = alignof(std::max_align_t);
} // namespace

struct Block {
    std::atomic<std::size_t> pieces{1}; // and one for the thread filling it
    std::size_t size = 0;
    std::size_t used = 0;
    static constexpr std::size_t headerBytes() { return (sizeof(Block) + kAlignment - 1) / kAlignment * kAlignment; }
    char *bytes() { return reinterpret_cast<char *>(this) + headerBytes(); }
};

namespace {

Block *newBlock(std::size_t size)
{
    void *p = std::malloc(Block::headerBytes() + size);
    if (!p)
        throw std::bad_alloc();
    Block *block = new (p) Block;
    block->size = size;
    return block;
}

// The block a thread cuts its pieces from, given up when the thread ends.
struct Current {
    Block *block = nullptr;
    Current() = default;
    Current(const Current &) = delete;
    Current &operator=(const Current &) = delete;
    ~Current()
    {
        if (block)
            release(block);
    }
};

} // namespace

Piece allocate(std::size_t size)
{
    if (size > kBlockBytes / 4) {
        // A piece this large gets a block of its own.
        Block *own = newBlock(size);
        // The starting count of one stands for the piece itself, so a single release frees the
        // block.
        return {own, own->bytes()};
    }
    thread_local Current current;
    Block *&block = current.block;
    if (!block || block->size - block->used < size) {
        // Made before the old block is let go, so a bad_alloc leaves current as it was.
        Block *fresh = newBlock(kBlockBytes);
        if (block)
            release(block);
        block = fresh;
    }
    char *bytes = block->bytes() + block->used;
    // Rounding may pass the end; the cap keeps size - used from wrapping.
    block->used = std::min(block->size, block->used + (size + kAlignment - 1) / kAlignment * kAlignment);
    block->pieces.fetch_add(1, std::memory_order_relaxed);
    return {block, bytes};
}

void release(Block *block) noexcept
{
    // acq_rel makes what other threads did with their pieces happen before the free.
    if (block->pieces.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Block();
        std::free(block);
    }
}

} // namespace data::pieces
