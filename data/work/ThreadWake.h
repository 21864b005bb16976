#pragma once
#include <QObject>

class QSocketNotifier;

namespace data {

// Wakes the thread this lives on from another thread, through an eventfd: a
// syscall, with no data of ours crossing Qt's event queue, whose locks
// ThreadSanitizer cannot see in an uninstrumented Qt. What the two sides
// share goes under a mutex of theirs; a wake-up carries nothing.
class ThreadWake : public QObject {
    Q_OBJECT
public:
    explicit ThreadWake(QObject *parent = nullptr);
    ~ThreadWake() override;

    // Any thread, as long as this lives. Wake-ups not yet taken come as one.
    void wake() const;

signals:
    void woke();

private:
    void take();

    int fd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace data
