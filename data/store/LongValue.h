#pragma once
#include "data/store/PieceAllocator.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace data {

// A text or blob long enough to be kept apart from its row: compressed when
// that makes it markedly shorter, else as it is. Stored once, then only read.
class LongValue {
public:
    // Shorter values stay in their rows; longer ones are worth compressing.
    static constexpr std::size_t kLeastBytes = 4096;
    // Longer ones stay in their rows too: compressing them would hold several
    // copies at once.
    static constexpr std::size_t kMostBytes = 16 << 20;
    static bool isLong(std::size_t size) { return size >= kLeastBytes && size <= kMostBytes; }

    LongValue() = default;
    ~LongValue();
    LongValue(const LongValue &) = delete;
    LongValue &operator=(const LongValue &) = delete;

    // Keeps the shorter of the compressed and the plain form; a text is
    // compressed in UTF-16 when that is shorter. On any thread.
    void store(std::string_view bytes, bool isText);

    std::size_t size() const { return size_; }
    std::size_t storedSize() const { return storedSize_; }
    bool isCompressed() const { return form_ != Form::Plain; }
    // The value's bytes: the stored ones, or a decompressed copy that owner
    // then holds. Throws std::runtime_error if the stored bytes do not
    // decompress to the value's length.
    std::string_view bytes(std::shared_ptr<const std::string> &owner) const;

private:
    enum class Form : unsigned char { Plain, Compressed, Utf16 };
    pieces::Block *block_ = nullptr;
    const char *stored_ = nullptr;
    std::size_t storedSize_ = 0;
    std::size_t size_ = 0;
    Form form_ = Form::Plain;
};

} // namespace data
