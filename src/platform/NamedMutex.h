#pragma once
// A named, process-wide mutex: an exclusive lock on <runtime folder>/<name>.lock.
// The lock goes with the process, so a crashed holder never leaves it stuck.
#include <filesystem>
#include <string>

namespace zelvo::platform {

class NamedMutex {
public:
    // Tries once to take the lock. Characters that cannot be in a file name
    // ('/' and NUL) are replaced by '_'.
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // True when this object holds the lock.
    bool owned() const { return m_owned; }
    // True when another process (or another NamedMutex of this process) holds it.
    bool alreadyExisted() const { return m_alreadyExisted; }
    // Tries again to take the lock (for waiting until a holder has ended).
    bool tryAcquire();
    // Gives the lock up; the object can take it again with tryAcquire().
    void release();

    const std::filesystem::path& lockFile() const { return m_path; }
    // Why the lock file could not be opened (empty when it could).
    const std::string& error() const { return m_error; }

    // $XDG_RUNTIME_DIR when it is set, else a private per-user folder below /tmp.
    static std::filesystem::path runtimeFolder();

private:
    std::filesystem::path m_path;
    int m_fd = -1;
    bool m_owned = false;
    bool m_alreadyExisted = false;
    std::string m_error;
};

} // namespace zelvo::platform
