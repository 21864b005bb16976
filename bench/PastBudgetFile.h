#pragma once
#include <cstddef>
#include <vector>

// What a floor of spilling writes: each value's bytes count against the
// store's memory budget; past it they are copied into a buffer of 2 MB,
// written to a file without a name, where ours spills, whenever it fills.
// An engine's bytes are good only until its next step, so a copy or a
// write of each is the least there is.
class PastBudgetFile {
public:
    PastBudgetFile();
    ~PastBudgetFile();
    PastBudgetFile(const PastBudgetFile &) = delete;
    PastBudgetFile &operator=(const PastBudgetFile &) = delete;

    void put(const void *bytes, std::size_t n);
    // Writes what is left; the bytes written in all.
    std::size_t finish();

private:
    void write(const char *p, std::size_t n);

    int fd_;
    std::size_t budget_;
    static constexpr std::size_t kBuffer = 2 << 20;
    std::vector<char> buffer_;
    std::size_t seen_ = 0, used_ = 0, written_ = 0;
};
