#include "data/store/LongValue.h"

#define ZSTD_STATIC_LINKING_ONLY // the literals' compression at fast levels
#include <zstd.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace data {

namespace {

// Values are compressed while the rows are read, on a few threads that must
// keep up with the engine: the fast level for bytes as they are; for text in
// UTF-16 a faster one still, whose Huffman-coded characters make most of the
// saving (matches add next to nothing there).
constexpr int kLevel = 1;
constexpr int kUtf16Level = -10;
// Compression that saves less than this part of the value is not worth a
// decompression on every read.
constexpr std::size_t kLeastSavingShift = 4; // 1/16
// Scratch space kept between values; more is given back after a large one.
constexpr std::size_t kKeptScratch = 1 << 20;

ZSTD_CCtx *compressContext(int level, bool compressLiterals)
{
    ZSTD_CCtx *cctx = ZSTD_createCCtx();
    if (!cctx)
        throw std::bad_alloc();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 0); // the value knows its size
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 0);
    if (compressLiterals)
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_literalCompressionMode, ZSTD_ps_enable);
    return cctx;
}

struct CompressContext {
    ZSTD_CCtx *bytes = compressContext(kLevel, false);
    ZSTD_CCtx *utf16Text = compressContext(kUtf16Level, true);
    std::vector<char> scratch;
    std::vector<char16_t> utf16;
    CompressContext() = default;
    ~CompressContext()
    {
        ZSTD_freeCCtx(bytes);
        ZSTD_freeCCtx(utf16Text);
    }
    CompressContext(const CompressContext &) = delete;
    CompressContext &operator=(const CompressContext &) = delete;
};

struct DecompressContext {
    ZSTD_DCtx *dctx = ZSTD_createDCtx();
    std::vector<char16_t> utf16;
    DecompressContext()
    {
        if (!dctx)
            throw std::bad_alloc();
    }
    ~DecompressContext() { ZSTD_freeDCtx(dctx); }
    DecompressContext(const DecompressContext &) = delete;
    DecompressContext &operator=(const DecompressContext &) = delete;
};

template <typename T>
void giveBackIfLarge(std::vector<T> &v)
{
    if (v.size() * sizeof(T) > kKeptScratch)
        std::vector<T>().swap(v);
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Strict UTF-8 to UTF-16: false for anything that would not come back byte
// for byte (overlong forms, surrogates, beyond U+10FFFF, cut sequences).
bool toUtf16(std::string_view in, std::vector<char16_t> &out)
{
    out.resize(in.size());
    const auto *p = reinterpret_cast<const unsigned char *>(in.data());
    const auto *const end = p + in.size();
    char16_t *o = out.data();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            *o++ = char16_t(c);
            ++p;
        } else if (c < 0xC2) {
            return false;
        } else if (c < 0xE0) {
            if (end - p < 2 || !continuation(p[1]))
                return false;
            *o++ = char16_t((c & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else if (c < 0xF0) {
            if (end - p < 3 || !continuation(p[1]) || !continuation(p[2]))
                return false;
            const unsigned u = (c & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3F);
            if (u < 0x800 || (u >= 0xD800 && u < 0xE000))
                return false;
            *o++ = char16_t(u);
            p += 3;
        } else if (c < 0xF5) {
            if (end - p < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
                return false;
            const unsigned u = (c & 0x07) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3F);
            if (u < 0x10000 || u > 0x10FFFF)
                return false;
            *o++ = char16_t(0xD800 + ((u - 0x10000) >> 10));
            *o++ = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
            p += 4;
        } else {
            return false;
        }
    }
    out.resize(std::size_t(o - out.data()));
    return true;
}

// Back to UTF-8 into exactly the value's length; false if it does not fill it.
bool toUtf8(const char16_t *p, std::size_t units, std::string &out)
{
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    const auto *const oEnd = o + out.size();
    const char16_t *const end = p + units;
    while (p < end) {
        unsigned u = *p++;
        if (u < 0x80) {
            if (oEnd - o < 1)
                return false;
            *o++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            if (oEnd - o < 2)
                return false;
            *o++ = static_cast<unsigned char>(0xC0 | u >> 6);
            *o++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else if (u >= 0xD800 && u < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000) {
            if (oEnd - o < 4)
                return false;
            u = 0x10000 + ((u - 0xD800) << 10) + (*p++ - 0xDC00u);
            *o++ = static_cast<unsigned char>(0xF0 | u >> 18);
            *o++ = static_cast<unsigned char>(0x80 | (u >> 12 & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (u >> 6 & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            if (oEnd - o < 3)
                return false;
            *o++ = static_cast<unsigned char>(0xE0 | u >> 12);
            *o++ = static_cast<unsigned char>(0x80 | (u >> 6 & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
    }
    return o == oEnd;
}

} // namespace

LongValue::~LongValue()
{
    if (block_)
        pieces::release(block_);
}

void LongValue::store(std::string_view bytes, bool isText)
{
    thread_local CompressContext context;
    // Text of scripts that take three bytes a character in UTF-8 takes two
    // in UTF-16: fewer bytes to compress, and they compress better.
    std::string_view input = bytes;
    bool utf16 = false;
    if (isText && toUtf16(bytes, context.utf16) && context.utf16.size() * 2 < bytes.size()) {
        input = std::string_view(reinterpret_cast<const char *>(context.utf16.data()), context.utf16.size() * 2);
        utf16 = true;
    }
    // Compressed only if it fits the room that makes it worth it.
    const std::size_t room = bytes.size() - (bytes.size() >> kLeastSavingShift);
    std::vector<char> &scratch = context.scratch;
    if (scratch.size() < room)
        scratch.resize(room);
    const std::size_t n =
        ZSTD_compress2(utf16 ? context.utf16Text : context.bytes, scratch.data(), room, input.data(), input.size());
    const Form form = ZSTD_isError(n) ? Form::Plain : utf16 ? Form::Utf16 : Form::Compressed;
    const std::size_t storedSize = form == Form::Plain ? bytes.size() : n;
    const pieces::Piece piece = pieces::allocate(storedSize);
    std::memcpy(piece.bytes, form == Form::Plain ? bytes.data() : scratch.data(), storedSize);
    if (block_)
        pieces::release(block_);
    block_ = piece.block;
    stored_ = piece.bytes;
    storedSize_ = storedSize;
    size_ = bytes.size();
    form_ = form;
    giveBackIfLarge(scratch);
    giveBackIfLarge(context.utf16);
}

std::string_view LongValue::bytes(std::shared_ptr<const std::string> &owner) const
{
    if (form_ == Form::Plain)
        return {stored_, storedSize_};
    thread_local DecompressContext context;
    auto value = std::make_shared<std::string>(size_, '\0');
    bool whole = false;
    if (form_ == Form::Compressed) {
        const std::size_t n = ZSTD_decompressDCtx(context.dctx, value->data(), size_, stored_, storedSize_);
        whole = !ZSTD_isError(n) && n == size_;
    } else {
        // No more UTF-16 units than UTF-8 bytes.
        context.utf16.resize(size_);
        const std::size_t n = ZSTD_decompressDCtx(context.dctx, context.utf16.data(), size_ * 2, stored_, storedSize_);
        whole = !ZSTD_isError(n) && n % 2 == 0 && toUtf8(context.utf16.data(), n / 2, *value);
        giveBackIfLarge(context.utf16);
    }
    if (!whole)
        throw std::runtime_error("LongValue: stored bytes do not decompress");
    owner = std::move(value);
    return *owner;
}

} // namespace data
