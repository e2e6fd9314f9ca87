#pragma once
// A small file system of its own (tmpfs) for a test that needs a full disk:
// mounted at a fresh folder, unmounted with the object. Mounting needs the
// right to mount (root, or a namespace that grants it); where it is missing,
// ok() is false and the test is skipped, saying why.
#include "support/TestEnv.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace zelvo::test {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes) : m_folder(freshDir("small-disk")) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, options.c_str()) == 0) m_mounted = true;
        else m_error = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return m_mounted; }
    const std::string& error() const { return m_error; }
    const std::filesystem::path& folder() const { return m_folder; }

    // Writes a filler file until the disk takes no more.
    void fill() {
        const std::filesystem::path filler = m_folder / ".filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const std::vector<char> block(64 * 1024, 'f');
        for (std::size_t size = block.size(); size > 0;) {
            if (::write(fd, block.data(), size) < 0) size /= 2;
        }
        ::close(fd);
    }
    // Gives that much room back, of what fill() took.
    void shrinkFillerBy(std::uintmax_t bytes) {
        const std::filesystem::path filler = m_folder / ".filler";
        std::error_code ignored;
        const std::uintmax_t size = std::filesystem::file_size(filler, ignored);
        std::filesystem::resize_file(filler, size > bytes ? size - bytes : 0, ignored);
    }
    // Gives the room back.
    void empty() { std::filesystem::remove(m_folder / ".filler"); }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    std::string m_error;
};

} // namespace zelvo::test
