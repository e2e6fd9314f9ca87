/*
 * Gives a benchmark process one temporary folder, made on first use and removed at exit, and
 * starts an offscreen Qt application with its runtime directory inside it.
 */
#include "support/BenchEnv.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace zelvo::bench {

namespace {

std::filesystem::path& folder() {
    static std::filesystem::path path;
    return path;
}

void removeFolder() {
    // With an error code a failed removal doesn't throw, which during exit would end in
    // std::terminate.
    std::error_code ignored;
    if (!folder().empty()) std::filesystem::remove_all(folder(), ignored);
}

} // namespace

const std::filesystem::path& benchFolder() {
    if (folder().empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-bench-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so pattern then holds the real path.
        if (!::mkdtemp(pattern.data())) std::abort();
        folder() = pattern;
        std::filesystem::create_directories(folder() / "program");
        ::setenv("ZELVO_REGISTRY", (folder() / "registry.db").c_str(), 1);
        ::setenv("ZELVO_PROGRAM_DIR", (folder() / "program").c_str(), 1);
        // Registered after folder()'s static is constructed, so it runs before that path is
        // destroyed.
        std::atexit(removeFolder);
    }
    return folder();
}

void startOffscreenApplication(const char* name, bool widgets) {
    if (QCoreApplication::instance() != nullptr) return;
    const std::filesystem::path& root = benchFolder();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::filesystem::create_directories(root / "run");
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    // Qt keeps references to argc and argv, so they must outlive this call.
    static int argc = 1;
    static std::string program;
    program = name;
    static char* argv[] = {program.data(), nullptr};
    if (widgets) new QApplication(argc, argv);
    else new QGuiApplication(argc, argv);
}

} // namespace zelvo::bench
