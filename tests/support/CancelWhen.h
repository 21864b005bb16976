#pragma once
#include "data/work/Connection.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

// Once the condition holds for the connection's work, cancels it (or does
// act to it instead). A condition that never comes is given up after
// kGiveUpMs and act done all the same: the test fails on what it finds, not
// by hanging.
struct CancelWhen {
    using Act = std::function<void(data::DatabaseWork &)>;
    static constexpr int kGiveUpMs = 10000;
    static void cancel(data::DatabaseWork &work) { work.cancel(); }

    bool reached = false;   // the condition held before it was given up
    QElapsedTimer sinceAct; // valid once act was done
    QTimer watch;
    QElapsedTimer clock;

    CancelWhen(data::Connection &connection, std::function<bool(data::DatabaseWork &)> when, Act act = cancel)
    {
        clock.start();
        QObject::connect(&watch, &QTimer::timeout, &connection, [this, &connection, when, act] {
            data::DatabaseWork *work = connection.currentWork();
            if (!work)
                return;
            reached = when(*work);
            if (!reached && clock.elapsed() < kGiveUpMs)
                return;
            watch.stop();
            sinceAct.start();
            act(*work);
        });
        watch.start(10);
    }
};
