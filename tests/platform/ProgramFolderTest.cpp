#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace zelvo::platform;

namespace {
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : m_name(name) {
        if (const char* v = std::getenv(name)) m_old = v;
    }
    ~EnvGuard() {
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
        EXPECT_EQ(programFolder(), c.expected) << (c.value ? c.value : "(unset)");
    }
    EXPECT_EQ(executableFolder(), exeFolder);
}
