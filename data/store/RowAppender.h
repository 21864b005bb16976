#pragma once
#include "data/store/CellEncoding.h"
#include "data/store/RowStore.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace data {

// Rows added to a store cell by cell, as its add* calls add them and byte
// for byte the same, for a cursor's millions: where the next cell goes stays
// here, in registers, and the store hears of it only as a block fills and as
// a row is finished. A row left unfinished is the store's as its add* would
// leave it. Rows with an index of their cells go through the store's calls.
// Its calls are inlined into the cursor's loop, or the place would be in
// memory again.
class RowAppender {
public:
    explicit RowAppender(RowStore &store) : store_(store), indexed_(store.indexBytes_ != 0) { take(store.room()); }
    RowAppender(const RowAppender &) = delete;
    RowAppender &operator=(const RowAppender &) = delete;

    [[gnu::always_inline]] void addNull()
    {
        if (indexed_)
            return through([&] { store_.addNull(); });
        cells::putNull(room(1));
    }
    [[gnu::always_inline]] void addInteger(std::int64_t v)
    {
        if (indexed_)
            return through([&] { store_.addInteger(v); });
        cells::putInteger(v, room(cells::kMostNumberBytes));
    }
    [[gnu::always_inline]] void addReal(double v)
    {
        if (indexed_)
            return through([&] { store_.addReal(v); });
        cells::putReal(v, room(cells::kMostNumberBytes));
    }
    [[gnu::always_inline]] void addText(std::string_view utf8) { addBytes(ValueType::Text, utf8); }
    [[gnu::always_inline]] void addBlob(std::string_view bytes) { addBytes(ValueType::Blob, bytes); }
    void finishRow() { take(store_.finishRowAt(used())); }

private:
    [[gnu::always_inline]] void addBytes(ValueType type, std::string_view bytes)
    {
        if (indexed_)
            return through([&] { type == ValueType::Text ? store_.addText(bytes) : store_.addBlob(bytes); });
        cells::putBytes(type, bytes, room(cells::kMostNumberBytes + bytes.size()));
    }
    // The place for a cell of at most n bytes; the cell moves it past itself.
    [[gnu::always_inline]] std::uint8_t *&room(std::size_t n)
    {
        if (std::size_t(end_ - next_) < n) [[unlikely]]
            take(store_.growTo(used(), n));
        return next_;
    }
    template <class Add> void through(Add add)
    {
        store_.head_->used = used();
        add();
        take(store_.room());
    }
    std::size_t used() const { return std::size_t(next_ - memory_); }
    void take(RowStore::Room room)
    {
        memory_ = room.memory;
        next_ = room.memory + room.used;
        end_ = room.memory + room.size;
    }

    RowStore &store_;
    const bool indexed_;
    std::uint8_t *memory_ = nullptr;
    std::uint8_t *next_ = nullptr;
    std::uint8_t *end_ = nullptr;
};

} // namespace data
