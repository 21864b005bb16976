#pragma once
#include <functional>

class QObject;

// SIGTERM, SIGINT and SIGHUP (kill, Ctrl+C in a terminal, the end of a
// session) call react on the event loop's thread, through a pipe the signal
// handler writes to, instead of ending the process where it stands.
void reactToTerminationSignals(QObject *context, std::function<void()> react);
