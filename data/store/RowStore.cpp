/*
 * Keeps rows as packed bytes in blocks, writes them cell by cell and finds them again by number. A
 * row grows from the head's rowStart through the add methods and counts only once commit moves
 * rowStart past it. Rows from finishRow are found through runs_ and groupOffsets_, those from
 * insertRow and replaceRow through extras_; pieces_ and ends_ map the order seen outside onto
 * both, so edits leave stored rows alone. Blocks past the budget go to the file one at a time and
 * are read back whole or by group. Reading changes these caches even in const methods, so threads
 * sharing a store need a lock.
 */
#include "data/store/RowStore.h"

#include "data/store/BlockSupply.h"
#include "data/store/CellEncoding.h"
#include "data/store/MemoryBudget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <cstring>
#include <stdexcept>

namespace data {

using namespace cells;

namespace {

// Blocks grow from small ones, so a result of a few rows costs little, to
// large ones for a million rows.
constexpr std::size_t kLargestBlockSize = BlockSupply::kMostSize;

// Seven bits a byte, lowest first, the top bit saying that more follow: 0xAC 0x02 gives 44 + (2 <<
// 7) = 300. Nothing checks for an end, so p must stand at a whole number.
std::uint64_t getVarint(const std::uint8_t *&p)
{
    std::uint64_t v = 0;
    int shift = 0;
    while (*p & 0x80) {
        v |= std::uint64_t(*p++ & 0x7f) << shift;
        shift += 7;
    }
    v |= std::uint64_t(*p++) << shift;
    return v;
}

void skipCell(const std::uint8_t *&p)
{
    // kHundredths is a tag of the stored form and no ValueType, so it is tested before the cast.
    if (*p == kHundredths) {
        ++p;
        while (*p++ & 0x80) {
        }
        return;
    }
    switch (static_cast<ValueType>(*p++)) {
    case ValueType::Null:
        break;
    case ValueType::Integer:
        while (*p++ & 0x80) {
        }
        break;
    case ValueType::Real:
        p += sizeof(double);
        break;
    case ValueType::Text:
    case ValueType::Blob: {
        const auto n = static_cast<std::size_t>(getVarint(p));
        p += n;
        break;
    }
    }
}

// Text and blobs are not copied: bytes points into the block, so the view holds only while that
// memory stays.
CellView readCell(const std::uint8_t *&p)
{
    CellView c;
    if (*p == kHundredths) {
        ++p;
        c.type = ValueType::Real;
        c.real = double(unzigzag(getVarint(p))) / kHundred;
        return c;
    }
    c.type = static_cast<ValueType>(*p++);
    switch (c.type) {
    case ValueType::Null:
        break;
    case ValueType::Integer:
        c.integer = unzigzag(getVarint(p));
        break;
    case ValueType::Real:
        std::memcpy(&c.real, p, sizeof c.real);
        p += sizeof c.real;
        break;
    case ValueType::Text:
    case ValueType::Blob: {
        const auto n = static_cast<std::size_t>(getVarint(p));
        c.bytes = std::string_view(reinterpret_cast<const char *>(p), n);
        p += n;
        break;
    }
    }
    return c;
}

} // namespace

Value CellView::toValue() const
{
    switch (type) {
    case ValueType::Null: return Value::null();
    case ValueType::Integer: return Value::fromInteger(integer);
    case ValueType::Real: return Value::fromReal(real);
    case ValueType::Text: return Value::fromText(std::string(bytes));
    case ValueType::Blob: return Value::fromBlob(std::string(bytes));
    }
    return Value::null();
}

// indexBytes_ has room for an offset for each kIndexStride-th cell after the first. Were the
// stride 16, 40 columns would have two, for cells 16 and 32, and 32 columns one: the - 1 keeps out
// a slot past the end.
RowStore::RowStore(std::size_t columnCount, std::size_t firstBlockSize)
    : columnCount_(columnCount),
      indexBytes_(columnCount > kIndexStride ? (columnCount - 1) / kIndexStride * sizeof(Offset) : 0),
      nextBlockSize_(std::min(firstBlockSize, kLargestBlockSize))
{
}

RowStore::~RowStore()
{
    // A write under way uses a block's memory, so it must end before the blocks are freed.
    try {
        finishWrite();
    } catch (const SpillError &) {
        // Its rows go with the store.
    }
}

// Counts the whole size of a block, filled or not, until finishWrite gives up its memory. Copies
// in loaded_ are left out.
std::size_t RowStore::residentBytes() const
{
    std::size_t n = 0;
    for (const Block &b : blocks_)
        n += b.memory ? b.size : 0;
    return n;
}

std::size_t RowStore::spilledBytes() const
{
    std::size_t n = 0;
    for (const Block &b : blocks_)
        n += b.memory ? 0 : b.used;
    return n;
}

// Past a row: its cells, from the last offset of its index where it has one.
const std::uint8_t *RowStore::skipRow(const std::uint8_t *p) const
{
    std::size_t cells = columnCount_;
    if (indexBytes_) {
        Offset last;
        std::memcpy(&last, p + indexBytes_ - sizeof last, sizeof last);
        // With 40 cells and a stride of 16, two offsets cover 32 cells and the last 8 are skipped
        // one by one.
        cells -= indexBytes_ / sizeof(Offset) * kIndexStride;
        p += last;
    }
    for (std::size_t i = 0; i < cells; ++i)
        skipCell(p);
    return p;
}

// Jumps to the nearest indexed cell at or before column and skips on from there. With a stride of
// 16, column 35 is slot 2: the second offset leads to cell 32, then three cells are skipped.
const std::uint8_t *RowStore::cellStart(const std::uint8_t *start, std::size_t column) const
{
    const std::uint8_t *p = start + indexBytes_;
    const std::size_t slot = column / kIndexStride;
    if (slot > 0 && indexBytes_) {
        Offset offset;
        std::memcpy(&offset, start + (slot - 1) * sizeof offset, sizeof offset);
        p = start + offset;
        column -= slot * kIndexStride;
    }
    for (std::size_t i = 0; i < column; ++i)
        skipCell(p);
    return p;
}

// A block's bytes: in memory, or read back from the file into one of the
// few blocks kept so, which the cells read from it hold on to.
std::pair<const std::uint8_t *, std::shared_ptr<const void>> RowStore::blockBytes(std::size_t index) const
{
    const Block &block = blocks_[index];
    // No owner: the bytes are the store's, and views of them end once finishWrite hands this
    // memory on.
    if (block.memory)
        return {block.memory.get(), nullptr};
    for (std::size_t i = loaded_.size(); i-- > 0;) {
        if (loaded_[i].block != index)
            continue;
        // loaded_ runs from least to most recently used: a hit moves to the back, and a full list
        // loses its front.
        if (i + 1 != loaded_.size())
            std::rotate(loaded_.begin() + std::ptrdiff_t(i), loaded_.begin() + std::ptrdiff_t(i) + 1, loaded_.end());
        return {loaded_.back().bytes.get(), loaded_.back().bytes};
    }
    auto bytes = std::make_shared_for_overwrite<std::uint8_t[]>(block.used);
    file_->read(block.fileOffset, bytes.get(), block.used);
    if (loaded_.size() >= kBlocksReadBack)
        loaded_.erase(loaded_.begin());
    loaded_.push_back({index, bytes});
    return {bytes.get(), bytes};
}

RowStore::RowAt RowStore::rowAt(std::size_t row) const
{
    std::size_t p = 0;
    // ends_[p] is the row just past piece p. With ends 100 and 150, row 100 is the first row of
    // the second piece.
    if (pieces_.size() > 1)
        p = std::size_t(std::upper_bound(ends_.begin(), ends_.end(), row) - ends_.begin());
    const Piece &piece = pieces_[p];
    const std::size_t at = piece.first + row - (p ? ends_[p - 1] : 0);
    if (piece.kind == Kind::Unread)
        return {nullptr, nullptr};
    if (piece.kind == Kind::Extra) {
        const RowRef ref = extras_[at];
        auto [bytes, owner] = blockBytes(ref.block);
        return {bytes + ref.offset, std::move(owner)};
    }
    // The last run starting at or before the row. A run whose first row outgrew its block has no
    // rows and shares firstRow with the next, which is the one wanted.
    const auto run = std::upper_bound(runs_.begin(), runs_.end(), at,
                                      [](std::size_t r, const Run &x) { return r < x.firstRow; }) - 1;
    const std::size_t local = at - run->firstRow;
    const bool inOrder = at == lastRowRead_ || at == lastRowRead_ + 1;
    lastRowRead_ = at;
    const std::size_t group = run->groupStart + local / kGroupRows;
    if (group == loadedGroup_.group || (!inOrder && !blocks_[run->block].memory && !isLoaded(run->block)))
        return groupRowAt(run, local);
    auto [bytes, owner] = blockBytes(run->block);
    // Only a group's first row has an offset; the others are walked to. With groups of 16, row 37
    // of a run is 5 rows into its third group.
    const std::uint8_t *start = bytes + groupOffsets_[group];
    for (std::size_t k = local % kGroupRows; k > 0; --k)
        start = skipRow(start);
    return {start, std::move(owner)};
}

bool RowStore::isLoaded(std::size_t block) const
{
    return std::any_of(loaded_.begin(), loaded_.end(), [block](const Loaded &l) { return l.block == block; });
}

// A row out of order in a block in the file: its group alone is read back,
// a few hundred bytes, not the megabytes of the block (a sorted grid reads
// its rows all over the file). The group ends where the next begins, or
// with the block, whose rows are one run's.
RowStore::RowAt RowStore::groupRowAt(std::vector<Run>::const_iterator run, std::size_t local) const
{
    const std::size_t group = run->groupStart + local / kGroupRows;
    if (group != loadedGroup_.group) {
        const Block &block = blocks_[run->block];
        // Groups are numbered across all runs, so the next one may lie in another block. If this
        // run has groups 10 to 13, group 13 ends at block.used and not at groupOffsets_[14].
        const std::size_t groupsEnd = run + 1 == runs_.end() ? groupOffsets_.size() : (run + 1)->groupStart;
        const std::size_t begin = groupOffsets_[group];
        const std::size_t end = group + 1 < groupsEnd ? groupOffsets_[group + 1] : block.used;
        auto bytes = std::make_shared_for_overwrite<std::uint8_t[]>(end - begin);
        file_->read(block.fileOffset + begin, bytes.get(), end - begin);
        loadedGroup_ = {group, std::move(bytes)};
    }
    const std::uint8_t *start = loadedGroup_.bytes.get();
    for (std::size_t k = local % kGroupRows; k > 0; --k)
        start = skipRow(start);
    return {start, loadedGroup_.bytes};
}

// A row or column out of range and a row not read yet both give a default CellView. The owner
// keeps bytes read back alive after they leave loaded_.
CellView RowStore::cell(std::size_t row, std::size_t column) const
{
    if (row >= rowCount() || column >= columnCount_)
        return {};
    RowAt at = rowAt(row);
    if (!at.start)
        return {};
    const std::uint8_t *p = cellStart(at.start, column);
    CellView c = readCell(p);
    c.owner = std::move(at.owner);
    return c;
}

// An empty vector means no such row; columnCount_ default values mean a row not read yet.
std::vector<Value> RowStore::row(std::size_t row) const
{
    std::vector<Value> values;
    if (row >= rowCount())
        return values;
    const RowAt at = rowAt(row);
    values.reserve(columnCount_);
    if (!at.start) {
        values.resize(columnCount_);
        return values;
    }
    const std::uint8_t *p = at.start + indexBytes_;
    for (std::size_t i = 0; i < columnCount_; ++i)
        values.push_back(readCell(p).toValue());
    return values;
}

void RowStore::cells(std::size_t row, std::vector<CellView> &out) const
{
    out.clear();
    if (row >= rowCount())
        return;
    RowAt at = rowAt(row);
    if (!at.start) {
        out.resize(columnCount_);
        return;
    }
    const std::uint8_t *p = at.start + indexBytes_;
    out.reserve(columnCount_);
    for (std::size_t i = 0; i < columnCount_; ++i) {
        out.push_back(readCell(p));
        out.back().owner = at.owner;
    }
}

namespace {
// Large blocks in whole units of the supply's, so that it can serve them.
std::size_t rounded(std::size_t size)
{
    constexpr std::size_t unit = BlockSupply::kLeastSize;
    // Were the unit 4, 5 would become 8 and 3 stay 3. It also gives aligned_alloc a multiple of
    // its alignment.
    return size >= unit ? (size + unit - 1) / unit * unit : size;
}

// Large blocks come ready from the supply where it has one. Plain pages,
// not huge ones: in a virtual machine that hands freed memory back to its
// host, a fresh huge page cost 2 ms a megabyte to clear after a pause of a
// few seconds, small pages 0.3 ms.
SpillFile::Spare allocateBlock(std::size_t &size, std::size_t most)
{
    void *p = nullptr;
    size = rounded(size);
    if (size >= BlockSupply::kLeastSize) {
        if (!(p = BlockSupply::take(size, most)))
            p = std::aligned_alloc(BlockSupply::kLeastSize, size);
    } else {
        p = std::malloc(size);
    }
    if (!p)
        throw std::bad_alloc();
    return SpillFile::Spare(static_cast<std::uint8_t *>(p));
}
} // namespace

// Within the budget, a block of its own; past it, a smaller one (what is
// read back for a screen is a block), the one written out last where it is
// large enough: its pages are in place.
RowStore::Memory RowStore::newMemory(std::size_t &size, std::size_t least, bool &resident)
{
    resident = true;
    // Blocks of the extra head, and those of a store without a budget, stay in memory uncounted,
    // so the supply's block may be of any size.
    if (!budget_ || head_ != &base_)
        return allocateBlock(size, std::numeric_limits<std::size_t>::max());
    if (const std::size_t want = rounded(size); budget_->take(want, kMemoryBeside)) {
        // A ready block larger than asked is taken only where the budget has room for it.
        Memory memory = allocateBlock(size, want + budget_->room(kMemoryBeside));
        budget_->take(size - want);
        return memory;
    }
    if (!spilling_) {
        spilling_ = true;
        BlockSupply::release();
    }
    resident = false;
    // Shrinks the block, but not below what the row needs. If kSpilledBlockSize were 1 MB, a wish
    // for 8 MB would become 1 MB, or 3 MB where least is 3 MB.
    size = std::max(std::min(size, kSpilledBlockSize), least);
    if (Memory spare = file_->takeSpare(size))
        return spare;
    void *p = std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return Memory(static_cast<std::uint8_t *>(p));
}

// The block keeps its memory, and its rows are read from there, until finishWrite. writing_ holds
// one index, so an earlier write must be finished before this is called.
void RowStore::writeOut(std::size_t index)
{
    Block &block = blocks_[index];
    block.fileOffset = file_->startAppend(block.memory.get(), block.used);
    writing_ = index;
}

// A block the file did not take stays in memory, past the budget.
void RowStore::finishWrite()
{
    if (writing_ == SIZE_MAX)
        return;
    Block &block = blocks_[writing_];
    // Cleared first, so that after a failure the next call does not finish the same write again.
    writing_ = SIZE_MAX;
    try {
        file_->finishAppend();
    } catch (...) {
        block.resident = true;
        throw;
    }
    file_->keepSpare(std::move(block.memory), block.size);
}

// Cells are written straight into the current block; a row that does not
// fit moves, with what it has so far, to a new block. The block left behind
// is finished, and goes to the file where it is past the budget.
std::uint8_t *RowStore::growBlock(std::size_t n)
{
    Head &h = *head_;
    // The unfinished row's bytes: with used 900 and rowStart 700, 200 bytes move along.
    const std::size_t partial = h.memory ? h.used - h.rowStart : 0;
    std::size_t size = std::max(nextBlockSize_, partial + n);
    // The block written out last becomes the next one where it is large enough.
    finishWrite();
    bool resident = true;
    Memory memory = newMemory(size, partial + n, resident);
    nextBlockSize_ = std::min(nextBlockSize_ * 2, kLargestBlockSize);
    if (partial)
        std::memcpy(memory.get(), h.memory + h.rowStart, partial);
    const bool hadBlock = h.memory != nullptr;
    const std::size_t finished = h.block;
    // Cuts the moved row off the old block, so the file gets finished rows only.
    if (hadBlock)
        blocks_[finished].used = h.rowStart;
    blocks_.push_back({std::move(memory), size, 0, 0, resident});
    h.block = blocks_.size() - 1;
    h.memory = blocks_.back().memory.get();
    h.size = size;
    h.used = partial;
    h.rowStart = 0;
    // The moved row is the new run's first, as baseRows_ has not counted it yet. Extra rows are
    // found by RowRef and need no run.
    if (head_ == &base_)
        runs_.push_back({baseRows_, h.block, groupOffsets_.size()});
    // Comes last, when the head already points to the new block: if the write fails to start, both
    // blocks are still in memory and readable.
    if (hadBlock && !blocks_[finished].resident) {
        try {
            writeOut(finished);
        } catch (...) {
            blocks_[finished].resident = true; // kept here, past the budget
            throw;
        }
    }
    return h.memory + h.used;
}

// Blocks made before this call are marked resident, so they are neither counted nor written out. A
// budget needs a file with it: newMemory uses file_ unchecked once the budget is spent.
void RowStore::spillPast(std::shared_ptr<MemoryBudget> budget, std::shared_ptr<SpillFile> file)
{
    budget_ = std::move(budget);
    file_ = std::move(file);
}

// Drops rows left unfinished, closes the base block and waits for its write. The emptied head
// makes the next row added start a new block and a new run.
void RowStore::seal()
{
    cellsInRow_ = 0;
    extra_.used = extra_.rowStart;
    if (!base_.memory) {
        finishWrite();
        return;
    }
    const std::size_t index = base_.block;
    Block &block = blocks_[index];
    block.used = base_.rowStart;
    base_ = Head{};
    try {
        finishWrite();
        if (!block.resident)
            writeOut(index);
        finishWrite();
    } catch (...) {
        blocks_[index].resident = true;
        throw;
    }
}

// A row's first cell makes room for its offsets; every kIndexStride-th cell
// puts its own there. Offsets count from the row's start, so they hold when
// the row moves to a new block.
void RowStore::indexCell()
{
    if (cellsInRow_ == 0) {
        reserve(indexBytes_);
        head_->used += indexBytes_;
        return;
    }
    // A cell past the last column has no slot: with 32 columns and a stride of 16, cell 32 would
    // put its offset over the start of cell 0.
    if (cellsInRow_ >= columnCount_)
        return;
    Head &h = *head_;
    const std::size_t offset = h.used - h.rowStart;
    if (offset > std::numeric_limits<Offset>::max())
        throw std::length_error("RowStore: a row over 4 GB");
    const Offset o = Offset(offset);
    std::memcpy(h.memory + h.rowStart + (cellsInRow_ / kIndexStride - 1) * sizeof o, &o, sizeof o);
}

void RowStore::addNull()
{
    // Goes before reserve, as a row's first cell may have to leave room for the index ahead of it.
    beginCell();
    std::uint8_t *const start = reserve(1);
    std::uint8_t *p = start;
    cells::putNull(p);
    head_->used += std::size_t(p - start);
}

void RowStore::addInteger(std::int64_t v)
{
    beginCell();
    // Reserves the most a number can take; used then grows only by the bytes p has moved past.
    std::uint8_t *const start = reserve(cells::kMostNumberBytes);
    std::uint8_t *p = start;
    cells::putInteger(v, p);
    head_->used += std::size_t(p - start);
}

void RowStore::addReal(double v)
{
    beginCell();
    std::uint8_t *const start = reserve(cells::kMostNumberBytes);
    std::uint8_t *p = start;
    cells::putReal(v, p);
    head_->used += std::size_t(p - start);
}

void RowStore::addBytes(ValueType type, std::string_view bytes)
{
    beginCell();
    std::uint8_t *const start = reserve(cells::kMostNumberBytes + bytes.size());
    std::uint8_t *p = start;
    cells::putBytes(type, bytes, p);
    head_->used += std::size_t(p - start);
}

void RowStore::addText(std::string_view utf8) { addBytes(ValueType::Text, utf8); }

void RowStore::addBlob(std::string_view bytes) { addBytes(ValueType::Blob, bytes); }

void RowStore::addValue(const Value &v)
{
    switch (v.type) {
    case ValueType::Null: addNull(); break;
    case ValueType::Integer: addInteger(v.integer); break;
    case ValueType::Real: addReal(v.real); break;
    case ValueType::Text:
    case ValueType::Blob: addBytes(v.type, v.bytes); break;
    }
}

// Ends the row by moving rowStart up to used; until then, setting used back to rowStart drops it.
// The ref holds a block number, not an address, so it stays right as blocks are added.
RowStore::RowRef RowStore::commit()
{
    if (!head_->memory)
        reserve(0);
    Head &h = *head_;
    const RowRef ref{std::uint32_t(h.block), Offset(h.rowStart)};
    byteCount_ += h.used - h.rowStart;
    h.rowStart = h.used;
    cellsInRow_ = 0;
    return ref;
}

RowStore::Room RowStore::room() const
{
    const Head &h = *head_;
    return {h.memory, h.used, h.size};
}

// The caller's count must be stored first: growBlock moves the bytes from rowStart to used, and a
// stale count would leave cells behind. The room returned replaces the caller's pointers, which
// may be into the old block.
RowStore::Room RowStore::growTo(std::size_t used, std::size_t n)
{
    head_->used = used;
    reserve(n);
    return room();
}

RowStore::Room RowStore::finishRowAt(std::size_t used)
{
    head_->used = used;
    finishRow();
    return room();
}

void RowStore::finishRow()
{
    const RowRef ref = commit();
    // Groups count from the start of each run. With kGroupRows at 16, rows 0, 16 and 32 of a run
    // note their offsets, and a new block starts a new group.
    if ((baseRows_ - runs_.back().firstRow) % kGroupRows == 0)
        groupOffsets_.push_back(ref.offset);
    appendPiece({baseRows_++, 1, Kind::Read});
}

// Pieces of the row order: splitting one makes a piece start at the row;
// neighbours that follow on from each other are one piece.
std::size_t RowStore::splitAt(std::size_t row)
{
    const std::size_t p = std::size_t(std::upper_bound(ends_.begin(), ends_.end(), row) - ends_.begin());
    if (p == pieces_.size())
        return p;
    const std::size_t start = p ? ends_[p - 1] : 0;
    if (start == row)
        return p;
    Piece &piece = pieces_[p];
    const std::size_t k = row - start;
    // Splitting {first 0, count 100} at row 30 leaves {0, 30} and {30, 70}. Unread pieces have no
    // stored rows, so their first stays 0.
    const Piece rest{piece.kind == Kind::Unread ? 0 : piece.first + k, piece.count - k, piece.kind};
    piece.count = k;
    pieces_.insert(pieces_.begin() + std::ptrdiff_t(p) + 1, rest);
    ends_.insert(ends_.begin() + std::ptrdiff_t(p), row);
    return p + 1;
}

void RowStore::appendPiece(Piece piece)
{
    if (piece.count == 0)
        return;
    if (!pieces_.empty()) {
        Piece &last = pieces_.back();
        // A piece of 5 rows from stored row 10 takes in row 15 but not row 16. Rows added in order
        // thus stay one piece.
        if (last.kind == piece.kind && piece.kind != Kind::Unread && last.first + last.count == piece.first) {
            last.count += piece.count;
            ends_.back() += piece.count;
            return;
        }
    }
    pieces_.push_back(piece);
    ends_.push_back(rowCount() + piece.count);
}

void RowStore::insertPiece(std::size_t at, Piece piece)
{
    if (at == rowCount()) {
        appendPiece(piece);
        return;
    }
    const std::size_t p = splitAt(at);
    pieces_.insert(pieces_.begin() + std::ptrdiff_t(p), piece);
    ends_.insert(ends_.begin() + std::ptrdiff_t(p), at);
    // The new end begins as at and moves up with those after it: ends 30, 100 with one row put in
    // at 30 become 30, 31, 101.
    for (std::size_t i = p; i < ends_.size(); ++i)
        ends_[i] += piece.count;
}

// Writes through the second head, so the base block and its runs are left alone. cellsInRow_
// serves both heads, so a row half added to the base would lose its count here.
RowStore::RowRef RowStore::writeExtra(const std::vector<Value> &values)
{
    head_ = &extra_;
    try {
        for (const Value &v : values)
            addValue(v);
    } catch (...) {
        extra_.used = extra_.rowStart;
        cellsInRow_ = 0;
        head_ = &base_;
        throw;
    }
    const RowRef ref = commit();
    head_ = &base_;
    return ref;
}

void RowStore::appendRow(const std::vector<Value> &values) { insertRow(rowCount(), values); }

void RowStore::insertRow(std::size_t at, const std::vector<Value> &values)
{
    // With 50 unread rows from row 100 on, a row may go in at 100, ahead of them, but 101 to 150
    // are refused.
    if (at > rowCount() || values.size() != columnCount_ || (unread_ && at > unreadFrom() && at <= unreadFrom() + unread_))
        throw std::out_of_range("RowStore::insertRow");
    extras_.push_back(writeExtra(values));
    insertPiece(at, {extras_.size() - 1, 1, Kind::Extra});
}

void RowStore::replaceRow(std::size_t row, const std::vector<Value> &values)
{
    if (row >= rowCount() || values.size() != columnCount_ || isUnread(row))
        throw std::out_of_range("RowStore::replaceRow");
    // Written before the old row is taken out, so a failure here leaves the row order as it was.
    const RowRef ref = writeExtra(values);
    removeRow(row);
    extras_.push_back(ref);
    insertPiece(row, {extras_.size() - 1, 1, Kind::Extra});
}

// Only the row order changes; the bytes stay in their block. Removing row 30 of {first 0, count
// 100} gives {0, 30} and {31, 69}, with ends 30 and 99.
void RowStore::removeRow(std::size_t row)
{
    if (row >= rowCount() || isUnread(row))
        throw std::out_of_range("RowStore::removeRow");
    const std::size_t p = splitAt(row);
    Piece &piece = pieces_[p];
    if (piece.count == 1) {
        pieces_.erase(pieces_.begin() + std::ptrdiff_t(p));
        ends_.erase(ends_.begin() + std::ptrdiff_t(p));
    } else {
        ++piece.first;
        --piece.count;
    }
    for (std::size_t i = p; i < ends_.size(); ++i)
        --ends_[i];
}

// Moves the batch's blocks in behind this store's and returns its pieces renumbered; the caller
// gives them their place in the row order. Sealing first ensures that no write still uses the
// blocks moved.
std::vector<RowStore::Piece> RowStore::takeRowsOf(RowStore &batch)
{
    if (batch.columnCount_ != columnCount_)
        throw std::out_of_range("RowStore::adopt");
    batch.seal();
    // Rows a cursor adds here later start a run of their own after these.
    if (base_.memory)
        blocks_[base_.block].used = base_.rowStart;
    base_ = Head{};
    std::vector<Piece> pieces;
    if (batch.rowCount() == 0)
        return pieces;
    // Taken before anything is appended: with 3 blocks and 1000 rows here, the batch's run from
    // row 0 in block 0 becomes one from row 1000 in block 3.
    const std::size_t blockShift = blocks_.size(), rowShift = baseRows_, groupShift = groupOffsets_.size(),
                      extraShift = extras_.size();
    for (Block &block : batch.blocks_)
        blocks_.push_back(std::move(block));
    for (const Run &run : batch.runs_)
        runs_.push_back({run.firstRow + rowShift, run.block + blockShift, run.groupStart + groupShift});
    groupOffsets_.insert(groupOffsets_.end(), batch.groupOffsets_.begin(), batch.groupOffsets_.end());
    for (const RowRef &ref : batch.extras_)
        extras_.push_back({std::uint32_t(ref.block + blockShift), ref.offset});
    for (const Piece &piece : batch.pieces_)
        if (piece.kind != Kind::Unread)
            pieces.push_back({piece.first + (piece.kind == Kind::Extra ? extraShift : rowShift), piece.count, piece.kind});
    baseRows_ += batch.baseRows_;
    byteCount_ += batch.byteCount_;
    nextBlockSize_ = std::max(nextBlockSize_, batch.nextBlockSize_);
    // Moved blocks keep their offsets in the batch's file, so a store that already has a file must
    // share it with the batch.
    if (!file_)
        file_ = batch.file_;
    batch.blocks_.clear();
    batch.runs_.clear();
    batch.groupOffsets_.clear();
    batch.extras_.clear();
    batch.pieces_.clear();
    batch.ends_.clear();
    // The blocks it pointed into are this store's now, so the batch must not write on there.
    batch.extra_ = Head{};
    batch.baseRows_ = batch.byteCount_ = batch.unread_ = 0;
    return pieces;
}

std::size_t RowStore::unreadPiece() const
{
    for (std::size_t p = 0; p < pieces_.size(); ++p)
        if (pieces_[p].kind == Kind::Unread)
            return p;
    return pieces_.size();
}

std::size_t RowStore::unreadFrom() const
{
    const std::size_t p = unreadPiece();
    return p == 0 || p == pieces_.size() ? (p == 0 ? 0 : rowCount()) : ends_[p - 1];
}

void RowStore::countEnds()
{
    ends_.resize(pieces_.size());
    std::size_t end = 0;
    for (std::size_t p = 0; p < pieces_.size(); ++p)
        ends_[p] = end += pieces_[p].count;
}

// Takes the place of the first unread rows, so that rows behind them keep their numbers: 300 rows
// put into 1000 unread ones leave 700. Without unread rows the batch goes to the end.
void RowStore::adopt(RowStore &&batch)
{
    std::vector<Piece> pieces = takeRowsOf(batch);
    if (!unread_) {
        for (const Piece &piece : pieces)
            appendPiece(piece);
        return;
    }
    // Into the rows not read yet, from their first on.
    std::size_t at = unreadPiece(), rows = 0;
    for (const Piece &piece : pieces) {
        Piece &before = pieces_[at - (at > 0)];
        // Joining leaves at in place and inserting moves it on, so it points to the unread piece
        // either way.
        if (at > 0 && before.kind == piece.kind && before.first + before.count == piece.first)
            before.count += piece.count;
        else
            pieces_.insert(pieces_.begin() + std::ptrdiff_t(at++), piece);
        rows += piece.count;
    }
    Piece &unread = pieces_[at];
    unread.count -= std::min(unread.count, rows);
    unread_ = unread.count;
    if (!unread_)
        pieces_.erase(pieces_.begin() + std::ptrdiff_t(at));
    // The loop changed pieces_ alone, so ends_ must be counted anew before a row is looked up.
    countEnds();
}

// With 100 rows here, 900 unread and 20 in last, those 20 become rows 1000 to 1019. unread_ and
// unreadPiece follow a single piece, so no unread rows may be left when this adds some.
void RowStore::adoptLast(RowStore &&last, std::size_t unread)
{
    std::vector<Piece> pieces = takeRowsOf(last);
    if (unread) {
        appendPiece({0, unread, Kind::Unread});
        unread_ = unread;
    }
    for (const Piece &piece : pieces)
        appendPiece(piece);
}

void RowStore::dropUnread()
{
    if (!unread_)
        return;
    const std::size_t p = unreadPiece();
    // Cuts the row order off here, so pieces after the unread rows leave it too.
    pieces_.resize(p);
    ends_.resize(p);
    unread_ = 0;
}

} // namespace data
