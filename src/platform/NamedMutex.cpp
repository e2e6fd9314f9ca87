/*
 * Turns a name into a lock file in a per-user folder and holds an exclusive flock on it. The
 * constructor opens the file and tries the lock once; later tries and releases reuse that
 * descriptor until the destructor closes it. The file stays on disk, so only the lock marks a
 * holder.
 */
#include "platform/NamedMutex.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zelvo::platform {
namespace {
// A predictable name in the shared /tmp must not let another user plant a
// symbolic link or hold the lock for us: use a folder only this user owns.
fs::path privateTmpFolder(std::string& error) {
    const fs::path dir = "/tmp/zelvo-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + dir.string() + ": " + std::strerror(errno);
        return {};
    }
    struct stat st{};
    // An existing folder passed mkdir, so it is checked here. lstat sees a symbolic link itself,
    // and mode 0750 fails because 0750 & 0077 is 0050.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 0077) != 0) {
        error = dir.string() + " is not a private folder of this user";
        return {};
    }
    return dir;
}
} // namespace

fs::path NamedMutex::runtimeFolder() {
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir != nullptr && *dir != '\0') return dir;
    std::string error;
    return privateTmpFolder(error);
}

NamedMutex::NamedMutex(const std::string& name) {
    std::string fileName = name;
    for (char& c : fileName)
        if (c == '/' || c == '\0') c = '_';
    fs::path folder;
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir != nullptr && *dir != '\0') folder = dir;
    else folder = privateTmpFolder(m_error);
    // m_fd stays -1, so every later tryAcquire() returns false.
    if (folder.empty()) return;
    m_path = folder / (fileName + ".lock");
    // Without O_CLOEXEC, an exec'd child would inherit the descriptor and could keep the lock
    // held.
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = "cannot open " + m_path.string() + ": " + std::strerror(errno);
        return;
    }
    tryAcquire();
    // Set only here: a later successful tryAcquire() does not clear it.
    m_alreadyExisted = !m_owned;
}

NamedMutex::~NamedMutex() {
    release();
    if (m_fd >= 0) ::close(m_fd);
}

bool NamedMutex::tryAcquire() {
    if (m_owned) return true;
    if (m_fd < 0) return false;
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    m_owned = rc == 0;
    return m_owned;
}

void NamedMutex::release() {
    if (!m_owned) return;
    ::flock(m_fd, LOCK_UN);
    m_owned = false;
}

} // namespace zelvo::platform
