/*
 * Turns a write to an eventfd into a woke() signal through Qt's socket notifier.
 */
#include "data/work/ThreadWake.h"

#include <QSocketNotifier>

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace data {

ThreadWake::ThreadWake(QObject *parent)
    : QObject(parent), fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &ThreadWake::take);
    }
}

ThreadWake::~ThreadWake()
{
    // The notifier must go before its descriptor is closed; left to QObject's child cleanup, it
    // would outlive the close.
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

void ThreadWake::wake() const
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

void ThreadWake::take()
{
    std::uint64_t count = 0;
    // Reading sets the counter back to zero; otherwise the descriptor would stay readable and the
    // notifier would fire again.
    [[maybe_unused]] const ssize_t read = ::read(fd_, &count, sizeof count);
    emit woke();
}

} // namespace data
