#pragma once
// What the update tests of both programs share: a signing key made for the test,
// a temporary folder served by python3's http.server on 127.0.0.1 and laid out
// as the update server, ZIP archives made by Python's zipfile, and snapshots of
// folders to prove that a refused update changed nothing.
#include "../Internet/LocalServer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zelvo::test {

class TestSigningKey {
public:
    TestSigningKey();
    // Signs the request path, a line feed and the data, as the publisher does.
    std::string sign(const std::string& requestPath, const std::string& data) const;
    std::string publicKeyHex() const;
    // Writes update-keys.pub in the folder with this key alone.
    void installAsTrustedKey(const std::filesystem::path& programFolder) const;

private:
    std::string m_public;
    std::string m_secret;
};

class UpdateServerRoot {
public:
    UpdateServerRoot();
    const std::filesystem::path& root() const { return m_root; }
    // The "update server" setting that reaches it.
    std::string settingValue() const { return "http://" + m_server->address(); }
    // Writes the file that a request path reaches (empty path steps are dropped,
    // as the server drops them).
    void put(const std::string& requestPath, const std::string& data);
    // The file and its signature beside it.
    void putSigned(const std::string& requestPath, const std::string& data, const TestSigningKey& key);
    void remove(const std::string& requestPath);

private:
    std::filesystem::path m_root;
    std::unique_ptr<LocalServer> m_server;
};

// The installed type that writeVersionToRegistry() records, as the server's folder name.
std::string installedTypeFolderName();

// The bytes of a ZIP archive made by lines of Python such as
// "add('dir/name.txt', b'data')"; add(name, data, system=0, attr=0x20).
std::string makeZipArchive(const std::string& addLines);

// A build on the server: builds.txt of the type folder lists 1, 2 and the build
// (with a line end after it), the build folder holds the archives and their
// signed file list, in the order given.
struct PublishedArchive {
    std::string name;
    std::string bytes;
};
void publishBuild(UpdateServerRoot& server, const TestSigningKey& key, int version, int release, int build,
                  const std::vector<PublishedArchive>& archives);
// The file list's request path of that build.
std::string fileListRequestOf(int version, int release, int build);

// Every file, folder and link below the folder with its contents, the log
// excepted (the program's own diagnostic output).
std::map<std::string, std::string> snapshotFolder(const std::filesystem::path& folder);

void writeFileText(const std::filesystem::path& file, const std::string& text);

// Standard error goes to the file while this lives; a process started meanwhile
// (the updater, detached) keeps writing there: its boxes, offscreen.
class StandardErrorToFile {
public:
    explicit StandardErrorToFile(const std::filesystem::path& file);
    ~StandardErrorToFile();
    StandardErrorToFile(const StandardErrorToFile&) = delete;
    StandardErrorToFile& operator=(const StandardErrorToFile&) = delete;

private:
    int m_saved;
};

// Polls until the condition holds; false when the time is up first.
bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(60));

// Sets the settings a run of either program reads: "SystemPath" (the program
// folder), the installed version text, and the update server.
void setUpdateSettings(const std::filesystem::path& programFolder, const std::string& serverSetting);

} // namespace zelvo::test
