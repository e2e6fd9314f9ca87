/*
 * Tests files and folders, takes path texts apart, lists folders and finds names that are free or
 * already present. Path texts may use either separator, and nativeText turns "\" into "/" before
 * the system sees them. splitPath is the base of the title, folder, listing and unique-name
 * functions. The only state kept between calls is the per-thread random generators behind
 * temporary names. File system errors show up as plain results such as false, 0 or an empty text.
 */
#include "Utility/FileUtility.h"

#include "Utility/StringUtility.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Bytes outside A to Z pass unchanged, so the locale has no say and UTF-8 sequences stay intact;
// accented letters still differ by case.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sizes must be compared first: std::equal walks b for the length of a and would read past a
// shorter b.
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// Name order as the navigator knows it from Windows listings: case does not
// count, and equal names in different case keep a stable byte order.
bool nameLess(const std::string& a, const std::string& b) {
    const auto lower = [](std::string s) {
        for (char& c : s)
            c = lowerAscii(c);
        return s;
    };
    const std::string la = lower(a);
    const std::string lb = lower(b);
    // "Plot" and "plot" are equal in lower case, so the raw bytes decide and "Plot" comes first.
    return la != lb ? la < lb : a < b;
}

// '*' any run, '?' any one byte; case does not count.
bool matchesWildcard(const char* pattern, const char* name) {
    // star is the last '*' seen, resume the place in the name where its run currently ends. Only
    // the last '*' ever needs retrying.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern != '\0' && lowerAscii(*pattern) == lowerAscii(*name))) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            // Mismatch after a '*': let its run swallow one more byte and try the rest again. For
            // "*ab" and "aab", 'b' fails against the second 'a', so matching restarts at that 'a'
            // and succeeds.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// stat follows links, so a link to a folder counts. The X_OK test asks for the right to enter the
// folder, not to list or write it.
bool isFolder(const char* nativePath) {
    struct stat status {};
    return ::stat(nativePath, &status) == 0 && S_ISDIR(status.st_mode) && ::access(nativePath, X_OK) == 0;
}

bool isReadableFile(const char* nativePath) {
    // Non-blocking, so that a named pipe does not wait for a writer.
    const int fd = ::open(nativePath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Asking the open descriptor describes the very file that was opened. Folders can be opened
    // read-only too, hence the test.
    struct stat status {};
    const bool ok = ::fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode);
    ::close(fd);
    return ok;
}

std::string nativeText(const std::string& path) {
    std::string text = path;
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Anything at all at the path, a dangling link included: a name that is taken.
bool somethingExists(const std::string& path) {
    std::string native = nativeText(path);
    // "name/" would hide a file called name.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    std::error_code error;
    return fs::exists(fs::symlink_status(fs::path(native), error));
}

enum class EntryKind { Files, Folders };

// Filters by name, then by kind, sorts, and only then shapes the texts. The order therefore
// follows the full names, and with withoutExtension "a.txt" and "a.zrg" both appear as "a". A
// folder that cannot be opened gives an empty list.
std::vector<std::string> listFolder(const std::string& pattern, bool namesOnly, bool withoutExtension,
                                    EntryKind kind) {
    std::string drive, folder, name, extension;
    splitPath(pattern, drive, folder, name, extension);
    std::string namePattern = name + extension;
    if (namePattern.empty())
        return {};
    // Taken literally, "*.*" would skip names without a dot.
    if (namePattern == "*.*")
        namePattern = "*";
    const std::string prefix = nativeText(drive + folder);

    std::vector<std::string> names;
    std::error_code error;
    // An empty prefix means the current folder; it is opened as "." but the results stay without a
    // prefix.
    fs::directory_iterator it(prefix.empty() ? fs::path(".") : fs::path(prefix), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string entryName = it->path().filename().string();
        if (!matchesWildcard(namePattern.c_str(), entryName.c_str()))
            continue;
        std::error_code typeError;
        // Links are followed. An entry whose type cannot be found out, such as a dangling link,
        // does not count as a folder and is listed with the files.
        const bool folderEntry = it->is_directory(typeError);
        if (folderEntry != (kind == EntryKind::Folders))
            continue;
        names.push_back(entryName);
    }
    std::sort(names.begin(), names.end(), nameLess);

    std::vector<std::string> result;
    result.reserve(names.size());
    for (const std::string& entryName : names) {
        std::string item = withoutExtension ? pathWithoutExtension(entryName) : entryName;
        result.push_back(namesOnly ? item : prefix + item);
    }
    return result;
}

// Gives 15 random bits in hex, "0" to "7FFF", so one to four digits. Each thread has its own
// generator and needs no lock.
std::string randomHex() {
    thread_local std::minstd_rand generator(std::random_device{}());
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(generator() & 0x7FFF));
    return text;
}

std::string randomTail() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::minstd_rand generator(std::random_device{}());
    std::string tail;
    for (int i = 0; i < 6; ++i)
        tail += letters[generator() % (sizeof letters - 1)];
    return tail;
}

// makeTempFilePath puts the name directly behind the result, hence the added "/". For a bare
// "plot.zrg" folderOf is empty, and the search goes on with TMP, then TEMP.
std::string temporaryFolderFor(const std::string& path) {
    const std::string folder = folderOf(path);
    if (!folder.empty() && directoryExists(folder))
        return nativeText(folder);
    for (const char* variable : {"TMP", "TEMP"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0' && directoryExists(value))
            return appendChar(trimRightChar(nativeText(value), '/'), '/');
    }
    std::error_code error;
    const fs::path system = fs::temp_directory_path(error);
    return error ? std::string("/tmp/") : appendChar(trimRightChar(system.string(), '/'), '/');
}

} // namespace

fs::path toNativePath(const std::string& path) {
    return fs::path(nativeText(path));
}

bool directoryExists(const char* path) {
    return path != nullptr && directoryExists(std::string(path));
}

bool directoryExists(const std::string& path) {
    return !path.empty() && isFolder(nativeText(path).c_str());
}

// A path object is used as it stands: "\" is not converted here, as it is for texts.
bool directoryExists(const fs::path& path) {
    return !path.empty() && isFolder(path.c_str());
}

bool fileExists(const char* path) {
    return path != nullptr && fileExists(std::string(path));
}

bool fileExists(const std::string& path) {
    return !path.empty() && isReadableFile(nativeText(path).c_str());
}

bool fileExists(const fs::path& path) {
    return !path.empty() && isReadableFile(path.c_str());
}

std::uint32_t getFileSize(const char* path) {
    return path == nullptr ? 0 : getFileSize(std::string(path));
}

std::uint32_t getFileSize(const std::string& path) {
    return getFileSize(toNativePath(path));
}

// Sizes wrap at 4 GiB: 5368709120 bytes (5 GiB) give 1073741824. A result of 0 can mean an empty
// file, a failed stat or an exact multiple of 4 GiB.
std::uint32_t getFileSize(const fs::path& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(status.st_size) & 0xFFFFFFFFu);
}

std::string appendChar(const std::string& text, char c) {
    std::string result = text;
    result += c;
    return result;
}

// The outputs must be four strings other than path, as drive is cleared while path is still to be
// read. "C:\data\plot.v1.zrg" gives "C:", "\data\", "plot.v1" and ".zrg"; joined again in that
// order, the parts give the path back.
void splitPath(const std::string& path, std::string& drive, std::string& folder, std::string& name,
               std::string& extension) {
    std::size_t start = 0;
    drive.clear();
    if (path.size() >= 2 && path[1] == ':'
        && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        drive = path.substr(0, 2);
        start = 2;
    }
    std::size_t nameStart = start;
    for (std::size_t i = start; i < path.size(); ++i) {
        if (isSeparator(path[i]))
            nameStart = i + 1;
    }
    folder = path.substr(start, nameStart - start);
    // The dot is looked for in the file name alone, so "/run.1/plot" has no extension. A leading
    // dot counts: ".INF" is all extension, with an empty name.
    const std::string fileName = path.substr(nameStart);
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) {
        name = fileName;
        extension.clear();
    } else {
        name = fileName.substr(0, dot);
        extension = fileName.substr(dot);
    }
}

std::string fileTitleOf(const std::string& path) {
    std::string drive, folder, name, extension;
    splitPath(path, drive, folder, name, extension);
    return name;
}

std::string pathWithoutExtension(const std::string& path) {
    std::string drive, folder, name, extension;
    splitPath(path, drive, folder, name, extension);
    return drive + folder + name;
}

std::string fileNameOf(const std::string& path) {
    std::string drive, folder, name, extension;
    splitPath(path, drive, folder, name, extension);
    return name + extension;
}

std::string folderOf(const std::string& path) {
    std::string drive, folder, name, extension;
    splitPath(path, drive, folder, name, extension);
    return drive + folder;
}

// Tries random names in the chosen folder until one can be created. The file stays on disk, closed
// and empty; renaming or removing it is up to the caller.
std::string makeTempFilePath(const std::string& path) {
    const std::string folder = temporaryFolderFor(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + "~" + randomHex() + "_x~" + randomTail();
        // Created exclusively, so no other process can slip a file or a link in
        // between choosing the name and the caller opening it.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Only a name already in use is worth another try; a missing right or a full disk would
        // not be cured by a new name.
        if (errno != EEXIST)
            break;
    }
    return {};
}

// The number goes before the extension: with "/a/plot.zrg" and "/a/plot-1.zrg" taken, the result
// is "/a/plot-2.zrg". Nothing is created, so the name is free only as of the check.
std::string makeUniqueFilePath(const std::string& path) {
    if (!somethingExists(path))
        return path;
    std::string drive, folder, name, extension;
    splitPath(path, drive, folder, name, extension);
    for (int n = 1;; ++n) {
        const std::string candidate = drive + folder + name + "-" + std::to_string(n) + extension;
        if (!somethingExists(candidate))
            return candidate;
    }
}

std::uintmax_t importRoom(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    return error ? std::numeric_limits<std::uintmax_t>::max() : space.available / 2;
}

// somethingExists drops the closing separator, so a plain file of that name also counts as taken.
// "D:\plots" becomes "D:\plots\", or "D:\plots-1\" when that is taken.
std::string makeUniqueFolderPath(const std::string& path) {
    if (path.empty())
        return path;
    std::string copy = path;
    if (!isSeparator(copy.back())) {
        // Keep the path's own style: a Windows-style stored path gets "\".
        const bool windowsStyle = copy.find('\\') != std::string::npos && copy.find('/') == std::string::npos;
        copy += windowsStyle ? '\\' : '/';
    }
    if (!somethingExists(copy))
        return copy;
    // The numbered variants end with the separator the path ends with.
    const char separator = copy.back();
    const std::string base = copy.substr(0, copy.size() - 1);
    for (int n = 1;; ++n) {
        const std::string candidate = base + "-" + std::to_string(n) + separator;
        if (!somethingExists(candidate))
            return candidate;
    }
}

// Works level by level, since mkdir makes a single folder and needs its parent to exist. On
// failure the levels already made are left in place.
bool createFolderPath(const std::string& path) {
    if (directoryExists(path))
        return true;
    std::vector<std::string> pieces;
    splitString(nativeText(path), '/', pieces);
    std::string level;
    for (const std::string& piece : pieces) {
        level = appendChar(level + piece, '/');
        if (!directoryExists(level) && ::mkdir(level.c_str(), 0777) != 0)
            return false;
    }
    return true;
}

std::vector<std::string> listFolderFiles(const std::string& pattern, bool namesOnly, bool withoutExtension) {
    return listFolder(pattern, namesOnly, withoutExtension, EntryKind::Files);
}

std::vector<std::string> listFolderFolders(const std::string& pattern, bool namesOnly, bool withoutExtension) {
    return listFolder(pattern, namesOnly, withoutExtension, EntryKind::Folders);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return isSeparator(folder.back()) ? folder + name : folder + "/" + name;
}

namespace {

// The path itself when it exists, else the first (in sorted order) regular file
// in the path's folder whose name the test accepts; empty when there is none.
std::string findFileMatching(const std::string& path, const std::function<bool(const std::string&)>& nameMatches) {
    if (path.empty())
        return {};
    if (fileExists(path))
        return nativeText(path);
    const std::string folder = nativeText(folderOf(path));
    std::vector<std::string> matches;
    std::error_code error;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string entryName = it->path().filename().string();
        std::error_code typeError;
        if (nameMatches(entryName) && it->is_regular_file(typeError))
            matches.push_back(entryName);
    }
    if (matches.empty())
        return {};
    // Directory order is unspecified, so sorting makes the choice repeatable. This is plain byte
    // order, not nameLess: "x.ZRG" comes before "x.zrg".
    std::sort(matches.begin(), matches.end());
    return folder + matches.front();
}

} // namespace

std::string findFileIgnoringExtensionCase(const std::string& path) {
    std::string drive, folder, title, extension;
    splitPath(path, drive, folder, title, extension);
    return findFileMatching(path, [&](const std::string& name) {
        // The size test must come first: it ensures the name is no shorter than the title, as
        // substr would otherwise throw. The title has to match byte for byte.
        return name.size() == title.size() + extension.size() && name.compare(0, title.size(), title) == 0 &&
               equalIgnoringCase(name.substr(title.size()), extension);
    });
}

std::string findFileIgnoringCase(const std::string& path) {
    const std::string wanted = fileNameOf(path);
    return findFileMatching(path, [&](const std::string& name) { return equalIgnoringCase(name, wanted); });
}
