#pragma once
#include "data/store/LongValue.h"
#include "data/store/LongValueStaging.h"
#include "data/store/Value.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace data {

// A cell as stored: its bytes stay in the store, nothing is copied, unless
// the value was kept compressed: then owner holds the decompressed bytes, as
// long as the view lives.
struct CellView {
    ValueType type = ValueType::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view bytes;
    std::shared_ptr<const std::string> owner;

    Value toValue() const;
};

// Rows of a result packed as typed cells in large blocks: a type tag, then a
// varint (integers, lengths) or 8 raw bytes (reals), then text or blob bytes.
// A million rows cost their bytes plus one pointer each; nothing per cell.
// A row of more than kIndexStride columns starts with the offsets of every
// kIndexStride-th cell, so that reaching a column walks a few cells at most.
// Rows never move once written, so a changed row is written anew and its
// pointer swapped; the old bytes are simply left behind.
// A long text or blob is kept apart (LongValue), the row pointing at it. In
// a store that compresses what a cursor adds, those are stored on other
// threads while the reading goes on (LongValueStaging); reading such a store
// waits for them, and it is read by one thread until another adopts it.
class RowStore {
public:
    static constexpr std::size_t kIndexStride = 8;

    static constexpr std::size_t kSmallestBlockSize = 64 << 10;

    // Blocks start at firstBlockSize and double up to a largest size.
    explicit RowStore(std::size_t columnCount = 0, std::size_t firstBlockSize = kSmallestBlockSize);
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    std::size_t columnCount() const { return columnCount_; }
    std::size_t rowCount() const { return rows_.size(); }
    // Bytes taken so far: the blocks, less the unused end of the last one,
    // and the long values at their own length.
    std::size_t byteCount() const { return rowBytes() + longBytes_; }
    // The blocks' part alone: what the rows take, less the long values.
    std::size_t rowBytes() const { return blockBytes_ - blockSize_ + blockUsed_; }
    // The size of the block it would take next, and what is left of the last.
    std::size_t nextBlockSize() const { return nextBlockSize_; }
    std::size_t spareBytes() const { return blockSize_ - blockUsed_; }
    CellView cell(std::size_t row, std::size_t column) const;
    std::vector<Value> row(std::size_t row) const;

    // Building a row cell by cell, as a cursor reads it.
    void addNull();
    void addInteger(std::int64_t v);
    void addReal(double v);
    void addText(std::string_view utf8);
    void addBlob(std::string_view bytes);
    // Long values added so from now on are kept apart and compressed on
    // other threads; before, they stay in their rows as they are.
    void compressAddedLongValues() { compressAdded_ = true; }
    void finishRow(); // appends the cells added since the last finishRow

    void appendRow(const std::vector<Value> &values);
    void insertRow(std::size_t at, const std::vector<Value> &values);
    void replaceRow(std::size_t row, const std::vector<Value> &values);
    void removeRow(std::size_t row);
    // Appends the rows of another store, taking its blocks along: nothing is
    // copied but the row pointers. A store filled on another thread is handed
    // over so.
    // Waits until every long value is stored first.
    void adopt(RowStore &&batch);

    // Long values added by a cursor: sending those staged lets their storing
    // start without waiting; settling waits until all are stored, and throws
    // what storing one failed with.
    void flushLongValues();
    void settleLongValues() const;

private:
    // Called before each cell; rows with an index note where cells start.
    void beginCell()
    {
        if (indexBytes_ && cellsInRow_ % kIndexStride == 0)
            indexCell();
        ++cellsInRow_;
    }
    void indexCell();
    const std::uint8_t *cellStart(std::size_t row, std::size_t column) const;
    void addValue(const Value &v);
    void addBytes(ValueType type, std::string_view bytes);
    void addLong(ValueType type, std::string_view bytes, bool inBackground);
    // Room for n more bytes of the row being built.
    std::uint8_t *reserve(std::size_t n)
    {
        if (!blocks_.empty() && blockUsed_ + n <= blockSize_)
            return blocks_.back().get() + blockUsed_;
        return growBlock(n);
    }
    std::uint8_t *growBlock(std::size_t n);
    const std::uint8_t *commit(); // ends the row being built, gives where it starts

    std::size_t columnCount_;
    std::size_t indexBytes_;      // the offsets at the start of each row
    std::size_t cellsInRow_ = 0;  // cells added to the row being built
    struct FreeBlock {
        void operator()(std::uint8_t *p) const;
    };
    using Block = std::unique_ptr<std::uint8_t, FreeBlock>;
    static Block allocateBlock(std::size_t &size); // may round size up

    std::vector<Block> blocks_;
    std::size_t nextBlockSize_;
    std::size_t rowStart_ = 0;  // where the row being built starts in the last block
    std::size_t blockUsed_ = 0; // bytes written to the last block
    std::size_t blockSize_ = 0;
    std::size_t blockBytes_ = 0;
    // Grows without moving what it holds: a store the window shows takes a
    // batch of rows without copying all its row pointers to a larger array.
    std::deque<const std::uint8_t *> rows_;
    // Long values in slabs, so that a million of them are not a million
    // allocations; the last slab is filled next.
    LongValue &newLongValue();
    std::vector<std::unique_ptr<LongValue[]>> longValueSlabs_;
    std::size_t slabSize_ = 0;
    std::size_t slabLeft_ = 0;
    std::size_t longBytes_ = 0;
    bool compressAdded_ = false;
    // After the long values: waits for them before they go.
    mutable std::unique_ptr<LongValueStaging> staging_;
};

} // namespace data
