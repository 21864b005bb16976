// The floors of what spilling and exporting can take, timed as the other
// paths are: the engine loop with the bytes past the budget written once,
// and the sqlite3 shell's own CSV.
#include "bench/EngineLoop.h"
#include "bench/PastBudgetFile.h"

#include "data/store/MemoryBudget.h"
#include "data/store/SpillFile.h"

#include <sqlite3.h>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

PastBudgetFile::PastBudgetFile()
    : budget_(data::MemoryBudget::defaultBytes()), buffer_(kBuffer)
{
    const std::string dir = data::SpillFile::folder();
    // O_TMPFILE takes a folder, not a file name. The file has no entry in it, so closing the
    // descriptor is all the cleaning up there is.
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0)
        throw std::runtime_error("no temporary file in " + dir);
}

PastBudgetFile::~PastBudgetFile() { ::close(fd_); }

// The value that crosses the budget goes out whole, not just its excess: with a budget of 100
// bytes, two values of 60 write nothing for the first and all 60 for the second.
void PastBudgetFile::put(const void *bytes, std::size_t n)
{
    seen_ += n;
    if (seen_ <= budget_)
        return;
    // The buffer is emptied before a value that does not fit, which keeps the bytes in order. With
    // 2,000,000 of its 2,097,152 bytes used, a value of 100,000 first sends those 2,000,000 to the
    // file and then starts the buffer afresh.
    if (used_ + n > kBuffer) {
        write(buffer_.data(), used_);
        used_ = 0;
    }
    // Larger than the whole buffer: written directly from the caller's bytes, after what was
    // buffered before it.
    if (n > kBuffer) {
        write(static_cast<const char *>(bytes), n);
        return;
    }
    std::memcpy(buffer_.data() + used_, bytes, n);
    used_ += n;
}

std::size_t PastBudgetFile::finish()
{
    write(buffer_.data(), used_);
    used_ = 0;
    return written_;
}

void PastBudgetFile::write(const char *p, std::size_t n)
{
    written_ += n;
    while (n > 0) {
        // The system may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t w = ::write(fd_, p, n);
        if (w <= 0)
            throw std::runtime_error("write failed");
        p += w;
        n -= std::size_t(w);
    }
}

// A number counts as its 8 bytes.
Measurement runSpillFloor(const std::string &path, const std::string &sql)
{
    Measurement m;
    m.baseRssKb = rssKb("VmRSS");
    PastBudgetFile file; // before the clock: the floor times the writes, not setting up their buffer
    QElapsedTimer clock;
    clock.start();
    forEveryCell(path, sql, m, clock, [&file](sqlite3_stmt *stmt, int c) {
        // The type is asked first, because SQLite leaves it undefined once a column has been
        // converted.
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, c);
            file.put(&v, sizeof v);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(stmt, c);
            file.put(&v, sizeof v);
            break;
        }
        case SQLITE_TEXT: {
            // The text is fetched before its length, so that the length is that of the UTF-8 form.
            const unsigned char *p = sqlite3_column_text(stmt, c);
            file.put(p, std::size_t(sqlite3_column_bytes(stmt, c)));
            break;
        }
        case SQLITE_BLOB: {
            const void *p = sqlite3_column_blob(stmt, c);
            file.put(p, std::size_t(sqlite3_column_bytes(stmt, c)));
            break;
        }
        // A NULL has no bytes to store.
        default: break;
        }
    });
    // The last, partly filled buffer is written before the clock is read, so its write is in the
    // time.
    const std::size_t written = file.finish();
    m.wholeResultMs = double(clock.nsecsElapsed()) / 1e6;
    m.peakRssKb = rssKb("VmHWM");
    m.spilledMb = double(written) / (1 << 20);
    return m;
}

Measurement runSpillFloorOnThread(const std::string &path, const std::string &sql)
{
    Measurement m;
    // An exception that left the thread's function would end the program, so it is carried over
    // and thrown again in the caller's thread. Both it and m are read after the join, when the
    // thread can no longer write them.
    std::exception_ptr failure;
    std::thread reader([&] {
        try {
            m = runSpillFloor(path, sql);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    reader.join();
    if (failure)
        std::rethrow_exception(failure);
    return m;
}

Measurement runSqliteCsv(const std::string &path, const std::string &sql, const std::string &out)
{
    Measurement m;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The shell's standard output is opened on the file in the child itself, so no rows pass
    // through this process and its own output stays as it was.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char *args[] = {"sqlite3", "-csv", "-header", path.c_str(), sql.c_str(), nullptr};
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sqlite3", &actions, nullptr, const_cast<char **>(args), environ) != 0)
        throw std::runtime_error("sqlite3 did not start (apt-get install sqlite3)");
    int status = 0;
    rusage usage{};
    // Unlike getrusage over all children, wait4 gives the usage of this one child, so an earlier,
    // larger child cannot raise the peak.
    wait4(pid, &status, 0, &usage);
    m.wholeResultMs = double(clock.nsecsElapsed()) / 1e6;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("sqlite3 failed");
    // Linux gives ru_maxrss in kilobytes, the unit of the field.
    m.peakRssKb = usage.ru_maxrss;
    ::unlink(out.c_str());
    return m;
}
