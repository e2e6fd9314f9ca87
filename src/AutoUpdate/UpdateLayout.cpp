/*
 * Builds the request paths of the update server, checks the server address from the settings and
 * prepares the folders that downloads go to. readUpdateServer passes the stored text through
 * parseUpdateServer, whose result carries no trailing slash because the folder paths begin with
 * one. Functions that can fail leave the reason in error, except parseUpdateServer, which only
 * returns false.
 */
#include "AutoUpdate/UpdateLayout.h"

#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "platform/ProgramFolder.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

// An archive total of 1 MiB gives 600 + 1024 = 1624 seconds.
double archiveDownloadSeconds(std::uint64_t totalBytes) { return 600.0 + static_cast<double>(totalBytes) / 1024.0; }

std::string updateVersionFolder(int version, int release) {
    return "/autoupdatev" + std::to_string(version) + "r" + std::to_string(release) + "/";
}

std::string updateTypeFolder(int version, int release, const std::string& type) {
    return updateVersionFolder(version, release) + type + "/";
}

namespace {
// The cast matters: isalnum is undefined for the negative values that a plain char can have.
bool isHostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; }
bool isPathChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '~' || c == '/';
}
} // namespace

bool parseUpdateServer(const std::string& text, std::string& server) {
    std::string rest = text;
    static const std::string scheme = "http://";
    if (rest.size() >= scheme.size()) {
        std::string head = rest.substr(0, scheme.size());
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (head == scheme) rest.erase(0, scheme.size());
    }
    const std::size_t slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? std::string() : rest.substr(slash);
    while (!path.empty() && path.back() == '/') path.pop_back();

    const std::size_t colon = authority.find(':');
    const std::string host = authority.substr(0, colon);
    const std::string port = colon == std::string::npos ? std::string() : authority.substr(colon + 1);
    if (host.empty()) return false;
    for (char c : host)
        if (!isHostChar(c)) return false;
    if (colon != std::string::npos) {
        // At most five digits keep atoi within range, so 99999 is still read correctly and then
        // refused by the test below.
        if (port.empty() || port.size() > 5) return false;
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        const int number = std::atoi(port.c_str());
        if (number < 1 || number > 65535) return false;
    }
    for (char c : path)
        if (!isPathChar(c)) return false;
    // The path is empty or begins with "/" and has lost its trailing slashes, so these four tests
    // find a "." or ".." part at any position.
    if (path.find("/./") != std::string::npos || path.find("/../") != std::string::npos ||
        path.ends_with("/..") || path.ends_with("/."))
        return false;
    server = authority + path;
    return true;
}

bool readUpdateServer(std::string& server, std::string& error) {
    std::string text;
    if (!readRegistryString(ProductRegistryKey, UpdateServerValueName, text)) {
        error = std::string("no update server is set (settings value \"") + UpdateServerValueName + "\")";
        return false;
    }
    if (!parseUpdateServer(text, server)) {
        error = std::string("the update server \"") + text + "\" is not an http:// address";
        return false;
    }
    return true;
}

fs::path updateWorkFolder(const std::string& name) { return zelvo::platform::cacheFolder() / name; }

bool makeEmptyPrivateFolder(const fs::path& folder, std::string& error) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ec) {
        error = "cannot empty " + folder.string() + ": " + ec.message();
        return false;
    }
    // The error code is not looked at here: if the parent is missing, mkdir fails and gives the
    // reason.
    fs::create_directories(folder.parent_path(), ec);
    // mkdir fails when something already stands at the path, unlike create_directories. Success
    // therefore means that this call made the folder, with its private mode from the first moment.
    if (::mkdir(folder.c_str(), 0700) != 0) {
        error = "cannot create " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
