#pragma once
// One FTP connection for the settings dialog's trial upload: log in, store a
// file under a name, delete a file. Each call waits for its answer.
#include <filesystem>
#include <string>

class FtpTestSession {
public:
    // server: host name, optionally followed by ":port".
    FtpTestSession(std::string server, std::string userName, std::string password);
    ~FtpTestSession();
    FtpTestSession(const FtpTestSession&) = delete;
    FtpTestSession& operator=(const FtpTestSession&) = delete;

    // Connects and logs in; false with the reason in error.
    bool open(std::string& error);
    // Stores the local file under the remote name (binary); false with the reason.
    bool put(const std::filesystem::path& local, const std::string& remoteName, std::string& error);
    // Deletes the remote file; false with the reason.
    bool remove(const std::string& remoteName, std::string& error);

private:
    bool perform(void* handle, std::string& error);
    void* prepare(const std::string& path);

    std::string m_server;
    std::string m_userName;
    std::string m_password;
    void* m_curl = nullptr;
};
