#pragma once
#include <cstddef>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace data {

// Writing the spill file failed: the disk is full, or the system refused.
class SpillError : public std::runtime_error {
public:
    SpillError(int error, const std::string &what) : std::runtime_error(what), error_(error) {}
    int error() const { return error_; }

private:
    int error_;
};

// The file a result store puts its rows in past its memory budget. It has
// no name from the start (O_TMPFILE, or unlinked as soon as made), so that
// nothing is left behind after a crash; it lies in $XDG_CACHE_HOME (by
// default ~/.cache), else $TMPDIR, else /tmp.
//
// One thread writes it, the one that fills the stores (the writes, and the
// spare block it writes from), each write going on beside it on a thread of
// the file's own while it fills the next block; any thread reads what it
// has been told was written, through the page cache. The hand-over of where
// a block lies is the caller's, as that of the block itself.
class SpillFile {
public:
    SpillFile() = default;
    ~SpillFile();
    SpillFile(const SpillFile &) = delete;
    SpillFile &operator=(const SpillFile &) = delete;

    // Starts writing the bytes at the end, opening the file first, and gives
    // where they will lie; one write is on its way at a time, so the one
    // before must have been finished. The bytes must stay as they are until
    // finishAppend, which waits for them and throws the write's SpillError,
    // nothing then counted as written.
    std::uint64_t startAppend(const void *bytes, std::size_t size);
    void finishAppend();
    // Reads bytes written before; throws SpillError.
    void read(std::uint64_t offset, void *to, std::size_t size) const;

    // A block of memory written out and free again, kept for the next block
    // that will be written out too: its pages are there already.
    struct FreeBlock {
        void operator()(std::uint8_t *p) const;
    };
    using Spare = std::unique_ptr<std::uint8_t, FreeBlock>;
    // One of at least size bytes, size set to its own; or null.
    Spare takeSpare(std::size_t &size);
    void keepSpare(Spare block, std::size_t size);

    // Where the file goes: the first of the folders above that is given.
    static std::string folder();

private:
    void open();
    int writeAll(const char *bytes, std::size_t size, std::uint64_t offset) const; // 0, or errno
    void writeOnThread();

    int fd_ = -1;
    std::uint64_t end_ = 0;
    // The write on its way; the writer's thread, started by the first.
    struct Write {
        const char *bytes = nullptr;
        std::size_t size = 0;
        std::uint64_t offset = 0;
        bool done = true;
        int error = 0;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    Write write_;
    bool stopping_ = false;
    std::thread writer_;
    Spare spare_;
    std::size_t spareSize_ = 0;
};

} // namespace data
