/*
 * Creates temporary files with unique names and moves them into place, so that a target changes in
 * one step. A whole write runs from replaceFileAtomically() through AtomicFileWriter to
 * TempFile::commitTo(), which syncs the data, sets the mode, closes the stream and then renames or
 * hard-links the file. The sync has to come before the new name, or a power cut could leave the
 * target with incomplete contents. m_owned tells whether the object must still unlink its file,
 * m_stream whether it is open, and discard() settles both.
 */
#include "platform/TempFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zelvo::platform {
namespace {
void setError(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
}

std::string errnoText(const std::string& what, const fs::path& path, int err) {
    return what + " " + path.string() + ": " + std::strerror(err);
}

// The umask without changing it (reading it with umask() would briefly change it
// for every thread of the process).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Linux prints the mask in octal, as in "Umask:", a tab and "0022"; strtoul() skips the
        // tab, and base 8 gives 022.
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 022;
}

// Puts the file in place under the target name only when no such file exists.
bool linkNew(const fs::path& from, const fs::path& to, std::string* error) {
    // link() fails with EEXIST when the name is taken, so test and creation are one step.
    // Afterwards both names refer to the same file until commitTo() unlinks the temporary one.
    if (::link(from.c_str(), to.c_str()) == 0) {
        syncFolder(to.parent_path());
        return true;
    }
    const int err = errno;
    if (err == EEXIST) {
        setError(error, "the file " + to.string() + " already exists");
        return false;
    }
    // These three codes are taken to mean that hard links do not work here and lead to the
    // fallback; any other error is final.
    if (err != EPERM && err != EOPNOTSUPP && err != ENOSYS) {
        setError(error, errnoText("cannot create", to, err));
        return false;
    }
    // A file system without hard links: test, then rename.
    struct stat st{};
    // lstat() does not follow links, so even a dangling symbolic link counts as an existing file.
    if (::lstat(to.c_str(), &st) == 0) {
        setError(error, "the file " + to.string() + " already exists");
        return false;
    }
    return renameDurably(from, to, error);
}

} // namespace

bool syncFolder(const fs::path& folder) {
    // A bare file name has an empty parent_path(), which means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool syncFileData(int fd) {
    int result = 0;
    do result = ::fdatasync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool syncFileSystem(int fd) {
    int result = 0;
    do result = ::syncfs(fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool syncFileData(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = syncFileData(fd);
    ::close(fd);
    return synced;
}

TempFile::TempFile(const fs::path& folder, std::string_view prefix, std::string_view suffix) {
    std::string templ = (folder / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
    // Fills in the six X inside templ itself; the suffix length tells it where they end, 4
    // characters before the end for ".tmp".
    const int fd = ::mkostemps(templ.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create a temporary file in " + folder.string());
    m_path = templ;
    m_owned = true;
    m_stream = ::fdopen(fd, "w+b");
    if (m_stream == nullptr) {
        // The destructor does not run when a constructor throws, so the file is removed here, with
        // errno saved before the cleanup can change it.
        const int err = errno;
        ::close(fd);
        discard();
        throw std::system_error(err, std::generic_category(), "cannot open " + templ);
    }
}

TempFile::~TempFile() { discard(); }

TempFile::TempFile(TempFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_stream(other.m_stream), m_owned(other.m_owned) {
    // The file now belongs to this object alone; otherwise the other destructor would close the
    // stream and unlink the file.
    other.m_stream = nullptr;
    other.m_owned = false;
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) {
        discard();
        m_path = std::move(other.m_path);
        m_stream = other.m_stream;
        m_owned = other.m_owned;
        other.m_stream = nullptr;
        other.m_owned = false;
    }
    return *this;
}

// Resets both members, so the destructor finds nothing left to do after a failed commitTo().
void TempFile::discard() noexcept {
    if (m_stream != nullptr) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (m_owned) {
        ::unlink(m_path.c_str());
        m_owned = false;
    }
}

bool TempFile::write(std::string_view data) {
    if (m_stream == nullptr) return false;
    return std::fwrite(data.data(), 1, data.size(), m_stream) == data.size();
}

bool TempFile::sync() {
    if (m_stream == nullptr) return false;
    // fsync() sees only what the kernel has, so the stdio buffer must be flushed first.
    if (std::fflush(m_stream) != 0 || std::ferror(m_stream)) return false;
    return ::fsync(::fileno(m_stream)) == 0;
}

bool TempFile::close() {
    if (m_stream == nullptr) return true;
    // An earlier write error stays set in the stream and is picked up here, before fclose()
    // releases the stream even if it fails.
    const bool ok = std::fflush(m_stream) == 0 && !std::ferror(m_stream);
    const bool closed = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    return ok && closed;
}

fs::path TempFile::keep() {
    close();
    m_owned = false;
    return m_path;
}

bool TempFile::commitTo(const fs::path& target, std::string* error, bool replaceExisting) {
    // Ownership is gone after keep(), a move, or an earlier commit, whether it succeeded or
    // failed.
    if (!m_owned) {
        setError(error, "the temporary file is no longer there");
        return false;
    }
    if (m_stream != nullptr) {
        if (!sync()) {
            setError(error, errnoText("cannot write", m_path, errno));
            discard();
            return false;
        }
        struct stat st{};
        // mkostemps() made the file 0600. An existing target passes on its mode; a new one under
        // umask 022 gets 0666 & ~022 = 0644.
        const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~currentUmask());
        ::fchmod(::fileno(m_stream), mode);
        if (!close()) {
            setError(error, errnoText("cannot write", m_path, errno));
            discard();
            return false;
        }
    } else {
        // Written and closed by the caller: still make the data durable.
        if (!syncFileData(m_path)) {
            setError(error, errnoText("cannot write", m_path, errno));
            discard();
            return false;
        }
    }
    const bool moved = replaceExisting ? renameDurably(m_path, target, error) : linkNew(m_path, target, error);
    if (!moved) {
        discard();
        return false;
    }
    // After a hard link the temporary name still exists; after the fallback rename it is already
    // gone and this does nothing.
    if (!replaceExisting) ::unlink(m_path.c_str());
    m_owned = false;
    return true;
}

namespace {
bool isTempLetters(std::string_view letters) {
    if (letters.size() != 6) return false;
    for (const char c : letters)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}
} // namespace

bool isTempFileName(std::string_view name, std::string_view prefix, std::string_view suffix) {
    // The exact length keeps the substr() calls in range and prefix and suffix from overlapping.
    if (name.size() != prefix.size() + 6 + suffix.size()) return false;
    if (name.substr(0, prefix.size()) != prefix || name.substr(name.size() - suffix.size()) != suffix) return false;
    return isTempLetters(name.substr(prefix.size(), 6));
}

std::string atomicWriteTarget(std::string_view name) {
    constexpr std::string_view suffix = ".tmp";
    // "." + target + "." + six letters + ".tmp", the target not empty.
    if (name.size() < 1 + 1 + 1 + 6 + suffix.size() || name.front() != '.') return {};
    if (name.substr(name.size() - suffix.size()) != suffix) return {};
    // For ".a.cfg.Ab12Cd.tmp", 17 characters, lettersAt is 17 - 4 - 6 = 7, the dot before it is at
    // 6, and the 5 characters from 1 give "a.cfg".
    const std::size_t lettersAt = name.size() - suffix.size() - 6;
    if (name[lettersAt - 1] != '.' || !isTempLetters(name.substr(lettersAt, 6))) return {};
    return std::string(name.substr(1, lettersAt - 2));
}

std::size_t removeTempFiles(const fs::path& folder, const std::function<bool(const std::string&)>& isStale) {
    std::size_t removed = 0;
    std::error_code ec;
    // Errors land in ec instead of being thrown; a folder that cannot be opened gives 0.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code statusError;
        if (!it->is_regular_file(statusError) || statusError || !isStale(name)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool renameDurably(const fs::path& from, const fs::path& to, std::string* error) {
    // rename() works only within one file system, hence temporary files beside their target.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        setError(error, errnoText("cannot replace", to, errno));
        return false;
    }
    syncFolder(to.parent_path());
    return true;
}

// m_temp is built from m_target, which must therefore stay declared first. The target "conf/a.cfg"
// gives "conf/.a.cfg.XXXXXX.tmp", the form atomicWriteTarget() reads back.
AtomicFileWriter::AtomicFileWriter(fs::path target)
    : m_target(std::move(target)),
      m_temp(m_target.parent_path().empty() ? fs::path(".") : m_target.parent_path(),
             "." + m_target.filename().string() + ".", ".tmp") {}

bool AtomicFileWriter::commit(std::string* error) { return m_temp.commitTo(m_target, error); }

bool replaceFileAtomically(const fs::path& target, std::string_view contents, std::string* error) {
    try {
        // The constructor's exception becomes a false return below; on every early exit the
        // writer's destructor removes the temporary file.
        AtomicFileWriter writer(target);
        if (!writer.write(contents)) {
            setError(error, errnoText("cannot write", writer.tempPath(), errno));
            return false;
        }
        return writer.commit(error);
    } catch (const std::system_error& e) {
        setError(error, e.what());
        return false;
    }
}

} // namespace zelvo::platform
