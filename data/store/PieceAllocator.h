#pragma once
#include <cstddef>

namespace data {

// Room for many pieces of bytes that live about as long as each other (the
// stored forms of a result's long values), cut in turn from blocks of a
// megabyte that each thread has of its own. A block is freed once its last
// piece is. malloc's heaps of other threads grow a page at a time, each time
// with a call that holds up every other thread's page faults; a block is
// one such call.
namespace pieces {

struct Block;

struct Piece {
    Block *block = nullptr;
    char *bytes = nullptr;
};

// On any thread; throws std::bad_alloc.
Piece allocate(std::size_t size);
void release(Block *block) noexcept;

} // namespace pieces
} // namespace data
