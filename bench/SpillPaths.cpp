// The floors of what spilling and exporting can take, timed as the other
// paths are: the engine loop with the bytes past the budget written once,
// and the sqlite3 shell's own CSV.
#include "bench/EngineLoop.h"

#include "data/store/MemoryBudget.h"
#include "data/store/SpillFile.h"

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Where ours spills, and as it does: a file without a name.
int spillFile()
{
    const std::string dir = data::SpillFile::folder();
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("no temporary file in " + dir);
    return fd;
}

void writeAll(int fd, const char *p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0)
            throw std::runtime_error("write failed");
        p += w;
        n -= std::size_t(w);
    }
}

} // namespace

// Each value's bytes (8 for a number) count against the budget; past it they
// are copied into a buffer of 2 MB, written whenever it fills. The engine's
// bytes are good only until its next step, so a copy or a write of each is
// the least there is.
Measurement runSpillFloor(const std::string &path, const std::string &sql)
{
    constexpr std::size_t kBuffer = 2 << 20;
    Measurement m;
    m.baseRssKb = rssKb("VmRSS");
    const std::size_t budget = data::MemoryBudget::defaultBytes();
    std::vector<char> buffer(kBuffer);
    QElapsedTimer clock;
    clock.start();
    const int fd = spillFile();
    std::size_t seen = 0, used = 0, written = 0;
    const auto put = [&](const void *p, std::size_t n) {
        seen += n;
        if (seen <= budget)
            return;
        if (used + n > kBuffer) {
            writeAll(fd, buffer.data(), used);
            written += used;
            used = 0;
        }
        if (n > kBuffer) {
            writeAll(fd, static_cast<const char *>(p), n);
            written += n;
            return;
        }
        std::memcpy(buffer.data() + used, p, n);
        used += n;
    };
    forEveryCell(path, sql, m, clock, [&put](sqlite3_stmt *stmt, int c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, c);
            put(&v, sizeof v);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(stmt, c);
            put(&v, sizeof v);
            break;
        }
        case SQLITE_TEXT: {
            const unsigned char *p = sqlite3_column_text(stmt, c);
            put(p, std::size_t(sqlite3_column_bytes(stmt, c)));
            break;
        }
        case SQLITE_BLOB: {
            const void *p = sqlite3_column_blob(stmt, c);
            put(p, std::size_t(sqlite3_column_bytes(stmt, c)));
            break;
        }
        default: break;
        }
    });
    writeAll(fd, buffer.data(), used);
    written += used;
    ::close(fd);
    m.wholeResultMs = double(clock.nsecsElapsed()) / 1e6;
    m.peakRssKb = rssKb("VmHWM");
    m.spilledMb = double(written) / (1 << 20);
    return m;
}

Measurement runSqliteCsv(const std::string &path, const std::string &sql, const std::string &out)
{
    Measurement m;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char *args[] = {"sqlite3", "-csv", "-header", path.c_str(), sql.c_str(), nullptr};
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sqlite3", &actions, nullptr, const_cast<char **>(args), environ) != 0)
        throw std::runtime_error("sqlite3 did not start (apt-get install sqlite3)");
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.wholeResultMs = double(clock.nsecsElapsed()) / 1e6;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("sqlite3 failed");
    m.peakRssKb = usage.ru_maxrss;
    ::unlink(out.c_str());
    return m;
}
