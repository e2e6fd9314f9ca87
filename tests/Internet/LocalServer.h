#pragma once
// A server process for the tests, on 127.0.0.1: started from a script of
// tests/Internet/servers, stopped when the object goes.
#include <filesystem>
#include <string>
#include <vector>

namespace zelvo::test {

class LocalServer {
public:
    // Runs /usr/bin/python3 <script> <arguments...> and waits until it reports
    // the port it listens on.
    LocalServer(const std::string& script, const std::vector<std::string>& arguments);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return m_port; }
    // "127.0.0.1:<port>", the form the transfer classes take.
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    int m_pid = -1;
    int m_port = 0;
};

// A port on 127.0.0.1 that nothing listens on.
int unusedPort();

// The count of open connections the FTP test server keeps in `statusFile`, once
// it shows `wanted` (5 s at most); else the last count read (-1: none).
int openConnectionsOnceItIs(const std::filesystem::path& statusFile, int wanted);

} // namespace zelvo::test
