#include "data/store/RowStore.h"

#include "data/store/BlockSupply.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <cstring>
#include <stdexcept>

#include <sys/mman.h>

namespace data {

namespace {

// Blocks grow from small ones, so a result of a few rows costs little, to
// large ones for a million rows.
constexpr std::size_t kLargestBlockSize = BlockSupply::kMostSize;
constexpr std::size_t kMaxVarint = 10;
// The supply readies blocks of whole huge pages, as the store allocates its own.
[[maybe_unused]] constexpr std::size_t kHugePage = BlockSupply::kLeastSize;
constexpr std::size_t kSmallestSlab = 16;
constexpr std::size_t kLargestSlab = 4096;

// A long value's cell: its own tag, then the address of the LongValue.
constexpr std::uint8_t kLongText = 0x10 | std::uint8_t(ValueType::Text);
constexpr std::uint8_t kLongBlob = 0x10 | std::uint8_t(ValueType::Blob);
constexpr std::uint8_t kLongFlag = 0x10;
// A real that is a whole number of hundredths is kept as its own tag and
// then that number as a varint: prices and rates take 2 to 4 bytes, not 9.
// Hundredths only: one try, not one for each count of decimals, whose
// varying branch cost the reader more than the bytes it saved.
constexpr std::uint8_t kHundredths = 0x20;
constexpr double kHundred = 100;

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

// Zigzag keeps small negative integers short too.
std::uint64_t zigzag(std::int64_t v) { return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63); }
std::int64_t unzigzag(std::uint64_t v) { return std::int64_t(v >> 1) ^ -std::int64_t(v & 1); }

void skipCell(const std::uint8_t *&p)
{
    if (*p & kLongFlag) {
        p += 1 + sizeof(const LongValue *);
        return;
    }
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

using Offset = std::uint32_t;

// Free functions, not members: in position-independent code the compiler
// inlines these only when nothing can interpose them.
void putTag(ValueType type, std::uint8_t *&p) { *p++ = std::uint8_t(type); }

void putVarint(std::uint64_t v, std::uint8_t *&p)
{
    while (v >= 0x80) {
        *p++ = static_cast<std::uint8_t>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<std::uint8_t>(v);
}

CellView readCell(const std::uint8_t *&p)
{
    CellView c;
    if (*p & kLongFlag) {
        c.type = static_cast<ValueType>(*p++ & ~kLongFlag);
        const LongValue *value;
        std::memcpy(&value, p, sizeof value);
        p += sizeof value;
        c.bytes = value->bytes(c.owner);
        return c;
    }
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

RowStore::RowStore(std::size_t columnCount, std::size_t firstBlockSize)
    : columnCount_(columnCount),
      indexBytes_(columnCount > kIndexStride ? (columnCount - 1) / kIndexStride * sizeof(Offset) : 0),
      nextBlockSize_(std::min(firstBlockSize, kLargestBlockSize))
{
}

const std::uint8_t *RowStore::cellStart(std::size_t row, std::size_t column) const
{
    const std::uint8_t *const start = rows_[row];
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

CellView RowStore::cell(std::size_t row, std::size_t column) const
{
    if (row >= rows_.size() || column >= columnCount_)
        return {};
    if (staging_)
        settleLongValues();
    const std::uint8_t *p = cellStart(row, column);
    return readCell(p);
}

std::vector<Value> RowStore::row(std::size_t row) const
{
    std::vector<Value> values;
    if (row >= rows_.size())
        return values;
    if (staging_)
        settleLongValues();
    values.reserve(columnCount_);
    const std::uint8_t *p = rows_[row] + indexBytes_;
    for (std::size_t i = 0; i < columnCount_; ++i)
        values.push_back(readCell(p).toValue());
    return values;
}

void RowStore::FreeBlock::operator()(std::uint8_t *p) const { std::free(p); }

// Large blocks are whole huge pages where the system offers them: filling
// hundreds of megabytes of long texts then takes a page fault per 2 MB, not
// per 4 KB.
RowStore::Block RowStore::allocateBlock(std::size_t &size)
{
    void *p = nullptr;
#ifdef MADV_HUGEPAGE
    if (size >= kHugePage) {
        size = (size + kHugePage - 1) / kHugePage * kHugePage;
        if ((p = BlockSupply::take(size)))
            return Block(static_cast<std::uint8_t *>(p));
        p = std::aligned_alloc(kHugePage, size);
        if (p)
            madvise(p, size, MADV_HUGEPAGE);
    } else
#endif
        p = std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return Block(static_cast<std::uint8_t *>(p));
}

// Cells are written straight into the current block; a row that does not
// fit moves, with what it has so far, to a new block.
std::uint8_t *RowStore::growBlock(std::size_t n)
{
    const std::size_t partial = blockUsed_ - rowStart_;
    std::size_t size = std::max(nextBlockSize_, partial + n);
    nextBlockSize_ = std::min(nextBlockSize_ * 2, kLargestBlockSize);
    Block block = allocateBlock(size);
    if (partial)
        std::memcpy(block.get(), blocks_.back().get() + rowStart_, partial);
    blocks_.push_back(std::move(block));
    blockBytes_ += size;
    blockSize_ = size;
    rowStart_ = 0;
    blockUsed_ = partial;
    return blocks_.back().get() + blockUsed_;
}

// A row's first cell makes room for its offsets; every kIndexStride-th cell
// puts its own there. Offsets count from the row's start, so they hold when
// the row moves to a new block.
void RowStore::indexCell()
{
    if (cellsInRow_ == 0) {
        reserve(indexBytes_);
        blockUsed_ += indexBytes_;
        return;
    }
    if (cellsInRow_ >= columnCount_)
        return;
    const std::size_t offset = blockUsed_ - rowStart_;
    if (offset > std::numeric_limits<Offset>::max())
        throw std::length_error("RowStore: a row over 4 GB");
    const Offset o = Offset(offset);
    std::memcpy(blocks_.back().get() + rowStart_ + (cellsInRow_ / kIndexStride - 1) * sizeof o, &o, sizeof o);
}

void RowStore::addNull()
{
    beginCell();
    std::uint8_t *p = reserve(1);
    putTag(ValueType::Null, p);
    blockUsed_ += 1;
}

void RowStore::addInteger(std::int64_t v)
{
    beginCell();
    std::uint8_t *const start = reserve(1 + kMaxVarint);
    std::uint8_t *p = start;
    putTag(ValueType::Integer, p);
    putVarint(zigzag(v), p);
    blockUsed_ += std::size_t(p - start);
}

namespace {
// One division is correctly rounded, so m / 100 gives back v exactly when
// the check passes; -0.0 and values past 2^48 stay as they are.
bool asHundredths(double v, std::int64_t &m)
{
    const double scaled = v * kHundred;
    if (!(std::fabs(scaled) < 0x1p48))
        return false;
    m = std::int64_t(scaled);
    return double(m) == scaled && double(m) / kHundred == v && !(m == 0 && std::signbit(v));
}
} // namespace

void RowStore::addReal(double v)
{
    beginCell();
    std::int64_t m;
    if (asHundredths(v, m)) {
        std::uint8_t *const start = reserve(1 + kMaxVarint);
        std::uint8_t *p = start;
        *p++ = kHundredths;
        putVarint(zigzag(m), p);
        blockUsed_ += std::size_t(p - start);
        return;
    }
    std::uint8_t *p = reserve(1 + sizeof v);
    putTag(ValueType::Real, p);
    std::memcpy(p, &v, sizeof v);
    blockUsed_ += 1 + sizeof v;
}

void RowStore::addBytes(ValueType type, std::string_view bytes)
{
    beginCell();
    std::uint8_t *const start = reserve(1 + kMaxVarint + bytes.size());
    std::uint8_t *p = start;
    putTag(type, p);
    putVarint(bytes.size(), p);
    if (!bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    blockUsed_ += std::size_t(p - start) + bytes.size();
}

void RowStore::addLong(ValueType type, std::string_view bytes, bool inBackground)
{
    beginCell();
    std::uint8_t *p = reserve(1 + sizeof(const LongValue *));
    LongValue &value = newLongValue();
    if (inBackground) {
        if (!staging_)
            staging_ = std::make_unique<LongValueStaging>();
        staging_->add(value, bytes, type == ValueType::Text);
    } else {
        value.store(bytes, type == ValueType::Text);
    }
    longBytes_ += bytes.size();
    *p++ = type == ValueType::Text ? kLongText : kLongBlob;
    const LongValue *address = &value;
    std::memcpy(p, &address, sizeof address);
    blockUsed_ += 1 + sizeof address;
}

LongValue &RowStore::newLongValue()
{
    if (slabLeft_ == 0) {
        slabSize_ = std::clamp(slabSize_ * 2, kSmallestSlab, kLargestSlab);
        longValueSlabs_.push_back(std::make_unique<LongValue[]>(slabSize_));
        slabLeft_ = slabSize_;
    }
    return longValueSlabs_.back()[slabSize_ - slabLeft_--];
}

// A cursor's long values are stored while it reads on.
void RowStore::addText(std::string_view utf8)
{
    if (compressAdded_ && LongValue::isLong(utf8.size()))
        addLong(ValueType::Text, utf8, true);
    else
        addBytes(ValueType::Text, utf8);
}

void RowStore::addBlob(std::string_view bytes)
{
    if (compressAdded_ && LongValue::isLong(bytes.size()))
        addLong(ValueType::Blob, bytes, true);
    else
        addBytes(ValueType::Blob, bytes);
}

void RowStore::flushLongValues()
{
    if (staging_)
        staging_->send();
}

void RowStore::settleLongValues() const
{
    if (!staging_)
        return;
    staging_->wait();
    staging_.reset();
}

void RowStore::addValue(const Value &v)
{
    switch (v.type) {
    case ValueType::Null: addNull(); break;
    case ValueType::Integer: addInteger(v.integer); break;
    case ValueType::Real: addReal(v.real); break;
    case ValueType::Text:
    case ValueType::Blob:
        if (LongValue::isLong(v.bytes.size()))
            addLong(v.type, v.bytes, false);
        else
            addBytes(v.type, v.bytes);
        break;
    }
}

const std::uint8_t *RowStore::commit()
{
    if (blocks_.empty())
        reserve(0);
    const std::uint8_t *row = blocks_.back().get() + rowStart_;
    rowStart_ = blockUsed_;
    cellsInRow_ = 0;
    return row;
}

void RowStore::finishRow() { rows_.push_back(commit()); }

void RowStore::appendRow(const std::vector<Value> &values) { insertRow(rows_.size(), values); }

void RowStore::insertRow(std::size_t at, const std::vector<Value> &values)
{
    if (at > rows_.size() || values.size() != columnCount_)
        throw std::out_of_range("RowStore::insertRow");
    for (const Value &v : values)
        addValue(v);
    rows_.insert(rows_.begin() + std::ptrdiff_t(at), commit());
}

void RowStore::replaceRow(std::size_t row, const std::vector<Value> &values)
{
    if (row >= rows_.size() || values.size() != columnCount_)
        throw std::out_of_range("RowStore::replaceRow");
    for (const Value &v : values)
        addValue(v);
    rows_[row] = commit();
}

void RowStore::removeRow(std::size_t row)
{
    if (row >= rows_.size())
        throw std::out_of_range("RowStore::removeRow");
    rows_.erase(rows_.begin() + std::ptrdiff_t(row));
}

void RowStore::adopt(RowStore &&batch)
{
    if (batch.columnCount_ != columnCount_)
        throw std::out_of_range("RowStore::adopt");
    batch.settleLongValues();
    if (batch.rows_.empty())
        return;
    // The batch's last block becomes the one written next; what is left of
    // ours stays unused.
    for (Block &block : batch.blocks_)
        blocks_.push_back(std::move(block));
    blockBytes_ += batch.blockBytes_;
    blockSize_ = batch.blockSize_;
    blockUsed_ = batch.blockUsed_;
    rowStart_ = batch.blockUsed_; // a row left half-built in the batch is dropped
    nextBlockSize_ = std::max(nextBlockSize_, batch.nextBlockSize_);
    rows_.insert(rows_.end(), batch.rows_.begin(), batch.rows_.end());
    if (!batch.longValueSlabs_.empty()) {
        for (auto &slab : batch.longValueSlabs_)
            longValueSlabs_.push_back(std::move(slab));
        slabSize_ = batch.slabSize_;
        slabLeft_ = batch.slabLeft_;
    }
    longBytes_ += batch.longBytes_;
    batch.longValueSlabs_.clear();
    batch.slabSize_ = batch.slabLeft_ = 0;
    batch.longBytes_ = 0;
    batch.blocks_.clear();
    batch.rows_.clear();
    batch.blockBytes_ = batch.blockSize_ = batch.blockUsed_ = batch.rowStart_ = 0;
}

} // namespace data
