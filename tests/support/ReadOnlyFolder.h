#pragma once
// A folder made read-only where it lies, as a memory card is that the system
// remounted read-only after an error: the folder is bound onto itself and the
// binding made read-only, which holds for root too (file modes do not). Needs
// the right to mount; where it is missing, ok() is false and the test is
// skipped, saying why. The binding goes with the object.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>

namespace zelvo::test {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {
        if (::mount(m_folder.c_str(), m_folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            m_error = std::string("the folder cannot be bound here: ") + std::strerror(errno);
            return;
        }
        m_bound = true;
        if (!makeReadOnly()) {
            m_error = std::string("the binding cannot be made read-only here: ") + std::strerror(errno);
            ::umount2(m_folder.c_str(), MNT_DETACH);
            m_bound = false;
        }
    }
    ~ReadOnlyFolder() {
        if (m_bound) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool ok() const { return m_bound; }
    const std::string& error() const { return m_error; }

    bool makeReadOnly() { return remount(MS_RDONLY); }
    // As a card put back after the fault: the folder can be written again.
    bool makeWritable() { return remount(0); }

private:
    bool remount(unsigned long flags) {
        return ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | flags, nullptr) == 0;
    }

    std::filesystem::path m_folder;
    bool m_bound = false;
    std::string m_error;
};

} // namespace zelvo::test
