#pragma once
#include "data/store/SpillFile.h"
#include "data/store/Value.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace data {

class MemoryBudget;

// A cell as stored: its bytes stay in the store, nothing is copied. A cell
// of a row read back from the spill file holds those bytes in owner, as long
// as the view lives.
struct CellView {
    ValueType type = ValueType::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view bytes;
    std::shared_ptr<const void> owner;

    Value toValue() const;
};

// Rows of a result packed as typed cells in large blocks: a type tag, then a
// varint (integers, lengths) or 8 raw bytes (reals), then text or blob bytes.
// A row of more than kIndexStride columns starts with the offsets of every
// kIndexStride-th cell, so that reaching a column walks a few cells at most.
// Rows never move once written, so a changed row is written anew and its
// place taken by it; the old bytes are simply left behind.
//
// Rows as a cursor adds them (finishRow) cost their bytes and one offset
// every kGroupRows rows: ten million rows keep 10 MB of index, not 80.
// Rows written by edits are kept apart, a piece of the row order each.
//
// A store given a budget (spillPast) writes its finished blocks past it to
// the spill file, one going out beside the thread that fills it while that
// fills the next; whichever thread then owns the sealed store reads them
// back, a few blocks kept at a time.
class RowStore {
public:
    static constexpr std::size_t kIndexStride = 8;
    static constexpr std::size_t kGroupRows = 4;
    static constexpr std::size_t kSmallestBlockSize = 64 << 10;
    // Blocks read back from the spill file and kept for the next reads.
    static constexpr std::size_t kBlocksReadBack = 4;
    // Blocks past the budget are this large, unless a row needs more.
    static constexpr std::size_t kSpilledBlockSize = 2 << 20;
    // What a budget leaves beside the blocks it keeps: those read back, and
    // the two the writer fills and writes out.
    static constexpr std::size_t kMemoryBeside = (kBlocksReadBack + 2) * kSpilledBlockSize;

    // Blocks start at firstBlockSize and double up to a largest size.
    explicit RowStore(std::size_t columnCount = 0, std::size_t firstBlockSize = kSmallestBlockSize);
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    std::size_t columnCount() const { return columnCount_; }
    std::size_t rowCount() const { return ends_.empty() ? 0 : ends_.back(); }
    // Bytes of the rows written so far, in memory or in the file.
    std::size_t byteCount() const { return byteCount_; }
    // Of the blocks: those in memory, and those in the spill file.
    std::size_t residentBytes() const;
    std::size_t spilledBytes() const;
    // The size of the block it would take next, and what is left of the one being filled.
    std::size_t nextBlockSize() const { return nextBlockSize_; }
    std::size_t spareBytes() const { return base_.memory ? base_.size - base_.used : 0; }
    // Throws SpillError when a row cannot be read back from the file.
    CellView cell(std::size_t row, std::size_t column) const;
    std::vector<Value> row(std::size_t row) const;
    // Every cell of a row in one walk, for reading millions of them.
    void cells(std::size_t row, std::vector<CellView> &out) const;

    // Building a row cell by cell, as a cursor reads it.
    void addNull();
    void addInteger(std::int64_t v);
    void addReal(double v);
    void addText(std::string_view utf8);
    void addBlob(std::string_view bytes);
    void addValue(const Value &v); // by its type, as one of the above
    void finishRow(); // appends the cells added since the last finishRow
    // The same, many rows faster: RowAppender.

    // From now on the blocks of rows added by finishRow past the budget go
    // to the file once full; adding a cell then may throw SpillError, the
    // rows finished before kept.
    void spillPast(std::shared_ptr<MemoryBudget> budget, std::shared_ptr<SpillFile> file);
    // Ends the block being filled, written out too if past the budget: by
    // the thread that fills the store, before another takes it. A row left
    // half-built is dropped. Throws SpillError, the block then kept in memory.
    void seal();

    void appendRow(const std::vector<Value> &values);
    void insertRow(std::size_t at, const std::vector<Value> &values);
    void replaceRow(std::size_t row, const std::vector<Value> &values);
    void removeRow(std::size_t row);
    // Appends the rows of another store, sealed, taking its blocks along:
    // nothing is copied but their places. A store filled on another thread
    // is handed over so. Rows not read yet take them in, from their first on.
    void adopt(RowStore &&batch);

    // A result's last rows read ahead of the rest: they come after as many
    // rows not read yet, which the batches adopted next fill. Those rows
    // count, and their cells are NULL until read.
    void adoptLast(RowStore &&last, std::size_t unread);
    std::size_t unreadRows() const { return unread_; }
    std::size_t unreadFrom() const; // the first of them
    bool isUnread(std::size_t row) const { return unread_ && row >= unreadFrom() && row < unreadFrom() + unread_; }
    // The rows not read yet go, and the last rows after them.
    void dropUnread();

private:
    friend class RowAppender;
    // Where the cells of the row being built go, for RowAppender.
    struct Room {
        std::uint8_t *memory = nullptr; // none yet
        std::size_t used = 0;
        std::size_t size = 0;
    };
    Room room() const;
    Room growTo(std::size_t used, std::size_t n); // room for n bytes after used
    Room finishRowAt(std::size_t used);

    using Memory = SpillFile::Spare;
    using Offset = std::uint32_t;
    struct Block {
        Memory memory; // null once in the file
        std::size_t size = 0;
        std::size_t used = 0; // once finished: the bytes of its rows
        std::uint64_t fileOffset = 0;
        bool resident = true; // within the budget, or no budget at all
    };
    // Where rows are written: those a cursor adds, and those of edits.
    struct Head {
        std::size_t block = 0;
        std::uint8_t *memory = nullptr; // none yet, or sealed
        std::size_t size = 0;
        std::size_t used = 0;
        std::size_t rowStart = 0;
    };
    struct RowRef {
        std::uint32_t block;
        Offset offset;
    };
    // Rows a cursor added, from firstRow on, lie in one block; the offset of
    // every kGroupRows-th of them is in groupOffsets_ from groupStart on.
    struct Run {
        std::size_t firstRow;
        std::size_t block;
        std::size_t groupStart;
    };
    // The row order: runs of rows a cursor added (their numbers in that
    // order), of rows written by edits (their places in extras_), or of rows
    // not read yet.
    enum class Kind : std::uint8_t { Read, Extra, Unread };
    struct Piece {
        std::size_t first;
        std::size_t count;
        Kind kind;
    };
    struct Loaded {
        std::size_t block;
        std::shared_ptr<std::uint8_t[]> bytes;
    };
    struct RowAt {
        const std::uint8_t *start;
        std::shared_ptr<const void> owner;
    };

    // Called before each cell; rows with an index note where cells start.
    void beginCell()
    {
        if (indexBytes_ && cellsInRow_ % kIndexStride == 0)
            indexCell();
        ++cellsInRow_;
    }
    void indexCell();
    const std::uint8_t *skipRow(const std::uint8_t *p) const;
    const std::uint8_t *cellStart(const std::uint8_t *row, std::size_t column) const;
    RowAt rowAt(std::size_t row) const;
    std::pair<const std::uint8_t *, std::shared_ptr<const void>> blockBytes(std::size_t block) const;
    bool isLoaded(std::size_t block) const;
    RowAt groupRowAt(std::vector<Run>::const_iterator run, std::size_t local) const;
    void addBytes(ValueType type, std::string_view bytes);
    // Room for n more bytes of the row being built.
    std::uint8_t *reserve(std::size_t n)
    {
        Head &h = *head_;
        if (h.memory && h.used + n <= h.size)
            return h.memory + h.used;
        return growBlock(n);
    }
    std::uint8_t *growBlock(std::size_t n);
    Memory newMemory(std::size_t &size, std::size_t least, bool &resident);
    void writeOut(std::size_t block); // starts it, after the one before has ended: finishWrite ends it
    void finishWrite();
    RowRef commit(); // ends the row being built, gives where it starts
    RowRef writeExtra(const std::vector<Value> &values);

    std::size_t splitAt(std::size_t row);
    void insertPiece(std::size_t at, Piece piece);
    void appendPiece(Piece piece);
    std::vector<Piece> takeRowsOf(RowStore &batch); // its blocks, and its pieces as ours
    std::size_t unreadPiece() const;
    void countEnds();

    std::size_t columnCount_;
    std::size_t indexBytes_;     // the offsets at the start of each row
    std::size_t cellsInRow_ = 0; // cells added to the row being built
    std::size_t nextBlockSize_;
    std::size_t byteCount_ = 0;
    std::vector<Block> blocks_;
    Head base_, extra_;
    Head *head_ = &base_;
    std::size_t baseRows_ = 0;
    std::vector<Run> runs_;
    // Grows without moving what it holds: a store the window shows takes a
    // batch of rows without copying its index to a larger array.
    std::deque<Offset> groupOffsets_;
    std::vector<RowRef> extras_;
    std::vector<Piece> pieces_;
    std::vector<std::size_t> ends_; // the row after each piece
    std::size_t unread_ = 0;
    std::shared_ptr<MemoryBudget> budget_;
    bool spilling_ = false; // past the budget
    std::shared_ptr<SpillFile> file_;
    // The block on its way to the file, its memory kept until it is there.
    std::size_t writing_ = SIZE_MAX;
    mutable std::vector<Loaded> loaded_; // the last read at the back
    // Rows read out of order (a sorted grid) come back a group at a time:
    // the last such group, and the row read last.
    struct LoadedGroup {
        std::size_t group = SIZE_MAX;
        std::shared_ptr<std::uint8_t[]> bytes;
    };
    mutable LoadedGroup loadedGroup_;
    mutable std::size_t lastRowRead_ = SIZE_MAX;
};

} // namespace data
