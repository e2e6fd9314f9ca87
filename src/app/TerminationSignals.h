#pragma once
// SIGTERM and SIGINT as an ordinary event of the GUI thread: the signal handler
// only writes a byte to a pipe; the event loop reads it and calls the handler,
// which closes the program the ordinary way (settings written).
#include <functional>

class QSocketNotifier;

class TerminationSignals {
public:
    // Installs the signal handlers; `onSignal` runs on the GUI thread, once per
    // signal received.
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    // Restores the default actions.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void drain();

    std::function<void(int)> m_onSignal;
    int m_fds[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};
