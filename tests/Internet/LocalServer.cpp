/*
 * Starts a Python server script as a child process, learns its port from the first line it prints,
 * and stops it again in the destructor. The two free functions help tests find a port without a
 * server and wait for a connection count in a status file.
 */
#include "LocalServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zelvo::test {

LocalServer::LocalServer(const std::string& script, const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    const std::string path = std::string(ZELVO_TEST_SERVERS) + "/" + script;
    std::vector<std::string> args = {"/usr/bin/python3", path};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of args, which must not change from here on. They are
    // gathered before the fork because allocating memory in the child could deadlock.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0) {
        // The server ends with the test process, also when that ends without its
        // destructors (a crash, a bound it passed): left running, it would hold
        // the test's standard error open, and the test runner waits for that.
        // Only system calls between fork and exec: the test may run threads.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent ended before prctl took effect, no signal would ever come; a changed
        // parent id reveals that.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    // The parent gives up its write end, so a server that dies early shows as end of file at once
    // instead of after the full wait.
    const bool spawned = m_pid > 0;
    ::close(pipeEnds[1]);
    if (!spawned) {
        ::close(pipeEnds[0]);
        throw std::runtime_error("could not start " + path);
    }

    std::string line;
    pollfd waitFor{pipeEnds[0], POLLIN, 0};
    // The line may arrive in pieces, so reading goes on to the line break. The 20 s bound applies
    // to each wait, not to their sum.
    while (line.find('\n') == std::string::npos) {
        if (::poll(&waitFor, 1, 20000) <= 0) break;
        char buffer[64];
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    m_port = std::atoi(line.c_str());
    // No line or no number gives 0. The destructor does not run when a constructor throws, so the
    // child is killed and reaped here.
    if (m_port <= 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        throw std::runtime_error("server " + script + " did not report its port");
    }
}

LocalServer::~LocalServer() {
    // Passed to kill, 0 or a negative number would signal a whole group of processes.
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    // Gives the server 50 * 20 ms = 1 s to end by itself before it is killed.
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) return;
        ::usleep(20000);
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &status, 0);
}

int unusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one. Closing the socket leaves nobody listening there,
    // so connections are refused.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

int openConnectionsOnceItIs(const std::filesystem::path& statusFile, int wanted) {
    int open = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(statusFile);
        if (in >> open && open == wanted) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After 5 s the last count read is returned, so a failing check can show it; -1 means the file
    // never existed.
    return open;
}

} // namespace zelvo::test
