#pragma once
// A part of a test run as another user of the machine would run it: in a child
// process without the super-user's rights, and under another user's ids where
// one is given. For what depends on a file's owner and permissions, which the
// super-user's rights would override.
#include <cerrno>
#include <cstdio>
#include <cstring>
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
// enter), that user nobody can reach; removed with the object. It lies in the
// temporary folder when user nobody can reach that, else in /tmp or /var/tmp:
// a TMPDIR inside a folder of the super-user's own keeps every other user out.
// Telling needs the super-user, as making another user's files does. None
// (path() empty, why() says why) when no such folder could be made.
class SharedFolder {
public:
    SharedFolder() {
        std::error_code noTemp;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(noTemp);
        std::string tried;
        for (const std::filesystem::path& root :
             {temp, std::filesystem::path("/tmp"), std::filesystem::path("/var/tmp")}) {
            if (root.empty()) continue;
            std::string name = (root / "zelvo-shared-XXXXXX").string();
            std::string why;
            if (::mkdtemp(name.data()) == nullptr) {
                why = std::strerror(errno);
            } else {
                ::chmod(name.c_str(), 01777);
                const int reached = runUnprivileged(
                    [&] { return ::access(name.c_str(), W_OK | X_OK) == 0 ? 0 : 1; }, NobodyId);
                if (reached == 0) {
                    m_path = name;
                    return;
                }
                ::rmdir(name.c_str());
                why = reached == 100 ? "user nobody's ids cannot be taken to try" : "user nobody cannot reach it";
            }
            tried += (tried.empty() ? "" : "; ") + root.string() + ": " + why;
        }
        m_why = "no folder every user can reach (" + tried + ")";
    }
    ~SharedFolder() {
        if (m_path.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;
    bool ok() const { return !m_path.empty(); }
    const std::filesystem::path& path() const { return m_path; }
    const std::string& why() const { return m_why; }

private:
    std::filesystem::path m_path;
    std::string m_why;
};

} // namespace zelvo::test
