#include "support/BenchEnv.h"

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
    std::error_code ignored;
    if (!folder().empty()) std::filesystem::remove_all(folder(), ignored);
}

} // namespace

const std::filesystem::path& benchFolder() {
    if (folder().empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder() = pattern;
        std::filesystem::create_directories(folder() / "program");
        ::setenv("ZELVO_REGISTRY", (folder() / "registry.db").c_str(), 1);
        ::setenv("ZELVO_PROGRAM_DIR", (folder() / "program").c_str(), 1);
        std::atexit(removeFolder);
    }
    return folder();
}

} // namespace zelvo::bench
