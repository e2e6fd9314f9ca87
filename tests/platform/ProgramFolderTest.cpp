/*
 * Tests how the program finds its own folder and its cache folder from environment variables, and
 * what it falls back on when they are unset, empty or unusable. Both tests walk a table, setting
 * the variables anew for each row and asking again, so the functions must read the environment at
 * each call. Guards put the old values back at the end.
 */
#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace zelvo::platform;

namespace {
// Restores one variable when it goes out of scope. The value is copied because a later setenv may
// invalidate what getenv returned, while only the pointer to the name is kept, so the name must
// outlive the guard.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : m_name(name) {
        if (const char* v = std::getenv(name)) m_old = v;
    }
    ~EnvGuard() {
        // An empty optional means the variable was unset, which is restored differently from one
        // set to an empty string.
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};
} // namespace

TEST(ProgramFolderTest, EnvironmentNamesTheFolderElseTheExecutablesFolder) {
    EnvGuard guard("ZELVO_PROGRAM_DIR");
    const fs::path exeFolder = fs::read_symlink("/proc/self/exe").parent_path();
    struct Case {
        const char* value;  // nullptr: unset
        fs::path expected;
    } cases[] = {
        {"/opt/zelvo", "/opt/zelvo"},
        {"/opt/zelvo/", "/opt/zelvo"},
        {"/", "/"},
        {"", exeFolder},
        {nullptr, exeFolder},
    };
    for (const Case& c : cases) {
        if (c.value) ::setenv("ZELVO_PROGRAM_DIR", c.value, 1);
        else ::unsetenv("ZELVO_PROGRAM_DIR");
        // Paths compare by their parts, so "/opt/zelvo/" would differ from "/opt/zelvo": the
        // trailing slash has to be dropped, except for the root itself.
        EXPECT_EQ(programFolder(), c.expected) << (c.value ? c.value : "(unset)");
    }
    EXPECT_EQ(executableFolder(), exeFolder);
}

TEST(ProgramFolderTest, CacheFolderFollowsTheCacheVariableElseHome) {
    EnvGuard cache("XDG_CACHE_HOME");
    EnvGuard home("HOME");
    struct Case {
        const char* cacheHome;  // nullptr: unset
        const char* homeValue;
        fs::path expected;
    } cases[] = {
        {"/var/cache/skipper", "/home/skipper", "/var/cache/skipper/zelvo"},
        // A relative cache variable is ignored, as the base directory rules say.
        {"relative/cache", "/home/skipper", "/home/skipper/.cache/zelvo"},
        {"", "/home/skipper", "/home/skipper/.cache/zelvo"},
        {nullptr, "/home/skipper", "/home/skipper/.cache/zelvo"},
        {nullptr, "", fs::temp_directory_path() / "zelvo"},
    };
    for (const Case& c : cases) {
        if (c.cacheHome) ::setenv("XDG_CACHE_HOME", c.cacheHome, 1);
        else ::unsetenv("XDG_CACHE_HOME");
        ::setenv("HOME", c.homeValue, 1);
        // With no cache variable and an empty HOME, the last row expects the folder below the
        // system's temporary directory.
        EXPECT_EQ(cacheFolder(), c.expected) << (c.cacheHome ? c.cacheHome : "(unset)") << " " << c.homeValue;
    }
}
