/*
 * Carries signals to the event loop over a socket pair: the handler writes the signal's number as
 * one byte, and a notifier on the other end wakes drain, which passes each byte to the callback.
 * The write end lives in one global, so one object at a time can serve the signals.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The write end for the handler: the one state a signal handler may touch.
volatile sig_atomic_t g_writeFd = -1;

void onTerminationSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a pending request: losing this byte loses nothing.
    if (g_writeFd >= 0 && ::write(g_writeFd, &byte, 1) < 0) {
    }
    errno = saved;
}

constexpr int kSignals[] = {SIGTERM, SIGINT};
} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
    // Without the pair no handler is installed, and the signals keep the actions they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_fds) != 0) return;
    g_writeFd = m_fds[0];
    m_notifier = new QSocketNotifier(m_fds[1], QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { drain(); });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // The handlers go first, so that no later signal writes to a descriptor already closed.
    for (int signal : kSignals) std::signal(signal, SIG_DFL);
    g_writeFd = -1;
    delete m_notifier;
    for (int fd : m_fds)
        if (fd >= 0) ::close(fd);
}

void TerminationSignals::drain() {
    unsigned char byte = 0;
    // The socket does not block, so the read fails once it is empty and ends the loop.
    while (::read(m_fds[1], &byte, 1) == 1)
        if (m_onSignal) m_onSignal(byte);
}
