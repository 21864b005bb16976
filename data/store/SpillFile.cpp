/*
 * Appends blocks to an unnamed temporary file through one background thread and reads them back by
 * offset. startAppend opens the file and starts the thread on first use, then hands over a single
 * write slot that finishAppend waits on and clears, so the two calls alternate. The slot and the
 * stop flag are shared under the mutex, while the end offset and the spare block belong to the
 * appending side alone.
 */
#include "data/store/SpillFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace data {

namespace {
std::string reasonOf(int error) { return std::strerror(error); }
} // namespace

SpillFile::~SpillFile()
{
    // The thread exists only once something was appended. A write still pending is carried out
    // before it stops, so the descriptor is closed after the join.
    if (writer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        writer_.join();
    }
    if (fd_ >= 0)
        ::close(fd_);
}

std::string SpillFile::folder()
{
    // Absolute paths only, as the XDG rules have it.
    const auto given = [](const char *name) -> std::string {
        const char *v = std::getenv(name);
        return v && v[0] == '/' ? v : "";
    };
    std::string dir = given("XDG_CACHE_HOME");
    if (dir.empty() && !given("HOME").empty() && ::access((given("HOME") + "/.cache").c_str(), W_OK) == 0)
        dir = given("HOME") + "/.cache";
    if (dir.empty())
        dir = given("TMPDIR");
    return dir.empty() ? "/tmp" : dir;
}

void SpillFile::open()
{
    const std::string dir = folder();
#ifdef O_TMPFILE
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
    if (fd_ < 0) {
        // A file system without unnamed files: one with a name, unlinked at once.
        std::string path = dir + "/orderquery-rows-XXXXXX";
        fd_ = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd_ >= 0)
            ::unlink(path.c_str());
    }
    if (fd_ < 0) {
        // Copied first, since building the message may change errno.
        const int error = errno;
        throw SpillError(error, dir + ": " + reasonOf(error));
    }
}

int SpillFile::writeAll(const char *bytes, std::size_t size, std::uint64_t offset) const
{
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd_, bytes + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes no bytes counts as a full disk; looping on it would never end.
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += std::size_t(n);
    }
    return 0;
}

std::uint64_t SpillFile::startAppend(const void *bytes, std::size_t size)
{
    if (fd_ < 0)
        open();
    if (!writer_.joinable())
        writer_ = std::thread([this] { writeOnThread(); });
    const std::uint64_t at = end_;
    {
        std::lock_guard lock(mutex_);
        write_ = {static_cast<const char *>(bytes), size, at, false, 0};
    }
    changed_.notify_all();
    end_ += size;
    return at;
}

void SpillFile::finishAppend()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return write_.done; });
    // No bytes means no write was started since the last call, so there is nothing to report.
    if (!write_.bytes)
        return;
    const Write finished = write_;
    write_ = {};
    if (finished.error) {
        // With blocks of 100 and 50 bytes, a failure of the second sets the end back from 150 to
        // 100, and the next append overwrites whatever part got there.
        end_ = finished.offset; // the next write goes where this one failed
        throw SpillError(finished.error, reasonOf(finished.error));
    }
}

void SpillFile::writeOnThread()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !write_.done || stopping_; });
        if (write_.done)
            return;
        const Write w = write_;
        // Unlocked during the write, so that finishAppend can take the mutex and wait.
        lock.unlock();
        const int error = writeAll(w.bytes, w.size, w.offset);
        lock.lock();
        write_.error = error;
        write_.done = true;
        changed_.notify_all();
    }
}

void SpillFile::read(std::uint64_t offset, void *to, std::size_t size) const
{
    auto *p = static_cast<char *>(to);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pread(fd_, p + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Reaching the end of the file before size bytes are read is an error too, given as EIO.
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            throw SpillError(error, reasonOf(error));
        }
        done += std::size_t(n);
    }
}

void SpillFile::FreeBlock::operator()(std::uint8_t *p) const { std::free(p); }

SpillFile::Spare SpillFile::takeSpare(std::size_t &size)
{
    if (!spare_ || spareSize_ < size)
        return nullptr;
    size = spareSize_;
    spareSize_ = 0;
    return std::move(spare_);
}

void SpillFile::keepSpare(Spare block, std::size_t size)
{
    // The larger block stays; the one passed in is freed on return.
    if (spare_ && spareSize_ >= size)
        return;
    spare_ = std::move(block);
    spareSize_ = size;
}

} // namespace data
