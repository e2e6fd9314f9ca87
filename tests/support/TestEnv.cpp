#include "support/TestEnv.h"

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace zelvo::test {
namespace {
fs::path g_root;
// A death-test child is started again with its parent's environment: it shares the
// parent's world and leaves the clean-up to the parent.
bool g_inheritedRoot = false;
std::atomic<int> g_counter{0};

void setEnv(const char* name, const fs::path& value) { ::setenv(name, value.c_str(), 1); }

// The folders of the world that programs write to.
constexpr const char* WorldFolders[] = {"program", "home", "config", "run"};

// The data files that a program finds in its folder when it is installed.
void copyProgramData(const fs::path& program) {
    const char* data = std::getenv("ZELVO_DATA");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data ? data : ZELVO_SOURCE_DATA_DIR, ec))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), program / entry.path().filename(), ec);
}
} // namespace

void setUpProcessEnvironment() {
    if (const char* inherited = std::getenv("ZELVO_TEST_ROOT"); inherited && fs::is_directory(inherited)) {
        g_root = inherited;
        g_inheritedRoot = true;
        std::setlocale(LC_ALL, "");
        std::setlocale(LC_NUMERIC, "C");
        return;
    }
    const fs::path base = fs::temp_directory_path();
    std::string templ = (base / "zelvo-test-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    g_root = templ;

    const fs::path program = g_root / "program";
    for (const char* sub : WorldFolders) fs::create_directories(g_root / sub);
    fs::permissions(g_root / "run", fs::perms::owner_all, fs::perm_options::replace);
    copyProgramData(program);

    setEnv("ZELVO_TEST_ROOT", g_root);
    setEnv("ZELVO_REGISTRY", g_root / "registry.db");
    setEnv("ZELVO_PROGRAM_DIR", program);
    setEnv("HOME", g_root / "home");
    setEnv("XDG_CONFIG_HOME", g_root / "config");
    setEnv("XDG_RUNTIME_DIR", g_root / "run");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Folders that default to the current directory land inside the temporary world,
    // never in the tree the test was started from.
    fs::current_path(program);
    // The program keeps the C numeric locale whatever the user's locale is.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}

void tearDownProcessEnvironment() {
    if (g_root.empty() || g_inheritedRoot || std::getenv("ZELVO_KEEP_TEST_DIR")) return;
    std::error_code ec;
    fs::remove_all(g_root, ec);
}

void renewProcessFolders() {
    for (const char* sub : WorldFolders)
        for (const auto& entry : fs::directory_iterator(g_root / sub)) fs::remove_all(entry.path());
    copyProgramData(g_root / "program");
}

const fs::path& tempRoot() { return g_root; }

fs::path programDir() { return g_root / "program"; }

fs::path freshDir(const std::string& stem) {
    fs::path dir = g_root / (stem + "-" + std::to_string(++g_counter));
    fs::create_directories(dir);
    return dir;
}

fs::path fixture(const std::string& name) {
    const char* dir = std::getenv("ZELVO_FIXTURES");
    return fs::path(dir ? dir : ZELVO_SOURCE_FIXTURES_DIR) / name;
}

} // namespace zelvo::test
