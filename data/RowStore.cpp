/*
 * Packs rows of typed values into large byte blocks and decodes them on request. The add methods
 * append encoded cells to pending_, finishRow moves them into a block as one row, and rows_ keeps
 * a pointer to each row's first byte. Inserting, replacing and removing change only these
 * pointers: bytes already in a block are not rewritten, and the space of a removed row is not used
 * again.
 */
#include "data/RowStore.h"

#include <cstring>
#include <stdexcept>

namespace data {

namespace {

constexpr std::size_t kBlockSize = 1 << 20;

void putVarint(std::vector<std::uint8_t> &out, std::uint64_t v)
{
    // Seven bits go into each byte, lowest group first, and a set top bit says that more follow:
    // 300 becomes 0xAC 0x02.
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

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
// Undoes the mapping 0, -1, 1, -2 to 0, 1, 2, 3. For 3, the shift gives 1 and the low bit gives a
// mask of all ones, so the result is -2.
std::int64_t unzigzag(std::uint64_t v) { return std::int64_t(v >> 1) ^ -std::int64_t(v & 1); }

// Decodes one cell and leaves p at the start of the next. Text and blob views point into the block
// itself, so nothing is copied. There is no end check: callers read at most columnCount_ cells
// from a row's start.
CellView readCell(const std::uint8_t *&p)
{
    CellView c;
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

RowStore::RowStore(std::size_t columnCount)
    : columnCount_(columnCount)
{
}

CellView RowStore::cell(std::size_t row, std::size_t column) const
{
    // A position outside the store gives a default cell, where the editing methods throw.
    if (row >= rows_.size() || column >= columnCount_)
        return {};
    const std::uint8_t *p = rows_[row];
    // Cells vary in length and a row keeps no offsets, so the cells before this one are decoded
    // just to step over them. Reading a whole row is cheaper through row(), which walks it once.
    for (std::size_t i = 0; i < column; ++i)
        readCell(p);
    return readCell(p);
}

std::vector<Value> RowStore::row(std::size_t row) const
{
    std::vector<Value> values;
    if (row >= rows_.size())
        return values;
    values.reserve(columnCount_);
    const std::uint8_t *p = rows_[row];
    for (std::size_t i = 0; i < columnCount_; ++i)
        values.push_back(readCell(p).toValue());
    return values;
}

void RowStore::addNull() { pending_.push_back(std::uint8_t(ValueType::Null)); }

void RowStore::addInteger(std::int64_t v)
{
    pending_.push_back(std::uint8_t(ValueType::Integer));
    putVarint(pending_, zigzag(v));
}

void RowStore::addReal(double v)
{
    pending_.push_back(std::uint8_t(ValueType::Real));
    std::uint8_t raw[sizeof v];
    // Copied byte by byte because a cell can start at an address not aligned for a double;
    // readCell copies it back the same way.
    std::memcpy(raw, &v, sizeof v);
    pending_.insert(pending_.end(), raw, raw + sizeof v);
}

void RowStore::addText(std::string_view utf8)
{
    pending_.push_back(std::uint8_t(ValueType::Text));
    putVarint(pending_, utf8.size());
    pending_.insert(pending_.end(), utf8.begin(), utf8.end());
}

void RowStore::addBlob(std::string_view bytes)
{
    pending_.push_back(std::uint8_t(ValueType::Blob));
    putVarint(pending_, bytes.size());
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

void RowStore::addValue(const Value &v)
{
    switch (v.type) {
    case ValueType::Null: addNull(); break;
    case ValueType::Integer: addInteger(v.integer); break;
    case ValueType::Real: addReal(v.real); break;
    case ValueType::Text: addText(v.bytes); break;
    case ValueType::Blob: addBlob(v.bytes); break;
    }
}

const std::uint8_t *RowStore::commit()
{
    const std::size_t n = pending_.size();
    // A row lies in one block, so one that doesn't fit starts a new block and leaves the rest of
    // the old one empty. A row larger than kBlockSize gets a block of exactly its own size.
    // Growing blocks_ moves the owning pointers but not the arrays, so the pointers in rows_ stay
    // valid.
    if (blocks_.empty() || blockUsed_ + n > blockSize_) {
        blockSize_ = n > kBlockSize ? n : kBlockSize;
        blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(blockSize_));
        blockBytes_ += blockSize_;
        blockUsed_ = 0;
    }
    std::uint8_t *at = blocks_.back().get() + blockUsed_;
    std::memcpy(at, pending_.data(), n);
    blockUsed_ += n;
    pending_.clear();
    return at;
}

void RowStore::finishRow() { rows_.push_back(commit()); }

void RowStore::appendRow(const std::vector<Value> &values) { insertRow(rows_.size(), values); }

void RowStore::insertRow(std::size_t at, const std::vector<Value> &values)
{
    if (at > rows_.size() || values.size() != columnCount_)
        throw std::out_of_range("RowStore::insertRow");
    // Cells left from an unfinished row would otherwise be stored in front of this row's.
    pending_.clear();
    for (const Value &v : values)
        addValue(v);
    rows_.insert(rows_.begin() + std::ptrdiff_t(at), commit());
}

void RowStore::replaceRow(std::size_t row, const std::vector<Value> &values)
{
    if (row >= rows_.size() || values.size() != columnCount_)
        throw std::out_of_range("RowStore::replaceRow");
    pending_.clear();
    for (const Value &v : values)
        addValue(v);
    // The new cells go to a new place, so a view taken from the old row still reads the old bytes.
    rows_[row] = commit();
}

void RowStore::removeRow(std::size_t row)
{
    if (row >= rows_.size())
        throw std::out_of_range("RowStore::removeRow");
    rows_.erase(rows_.begin() + std::ptrdiff_t(row));
}

std::size_t RowStore::bytesUsed() const
{
    // Counts whole blocks, filled or not, and the capacity of the pointer list; pending_ is left
    // out.
    return blockBytes_ + rows_.capacity() * sizeof(rows_[0]);
}

} // namespace data
