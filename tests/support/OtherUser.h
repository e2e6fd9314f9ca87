#pragma once
// A part of a test run as another user of the machine would run it: in a child
// process without the super-user's rights, and under another user's ids where
// one is given. For what depends on a file's owner and permissions, which the
// super-user's rights would override.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include <grp.h>
#include <linux/capability.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelvo::test {

// The unprivileged user every Linux system has.
inline constexpr uid_t NobodyId = 65534;

// Runs the body in a child process that has no capabilities, under the user
// and group id given (which needs the super-user), and gives the body's value
// as the child's exit code; 100 when the child could not take that identity,
// -1 when it did not end by itself.
inline int runUnprivileged(const std::function<int()>& body, std::optional<uid_t> user = std::nullopt) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (user) {
            const gid_t group = static_cast<gid_t>(*user);
            if (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 ||
                ::setresuid(*user, *user, *user) != 0)
                ::_exit(100);
        }
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[2]{};
        if (::syscall(SYS_capset, &header, none) != 0) ::_exit(100);
        const int result = body();
        std::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A folder every user may write into, where each may remove only their own
// files (as /tmp), outside the test's own folders (which only their owner may
// enter); removed with the object.
class SharedFolder {
public:
    SharedFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "zelvo-shared-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = name;
        ::chmod(m_path.c_str(), 01777);
    }
    ~SharedFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace zelvo::test
