#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace zelvo::platform {

fs::path executableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return exe.parent_path();
    // No /proc: the working folder is the best remaining guess.
    fs::path cwd = fs::current_path(ec);
    return ec ? fs::path(".") : cwd;
}

fs::path programFolder() {
    if (const char* dir = std::getenv("ZELVO_PROGRAM_DIR"); dir != nullptr && *dir != '\0') {
        fs::path p(dir);
        // "a/b/" and "a/b" name the same folder; callers append file names.
        if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
        return p;
    }
    return executableFolder();
}

fs::path cacheFolder() {
    fs::path base;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/') {
        base = cache;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        base = fs::path(home) / ".cache";
    } else {
        std::error_code ec;
        base = fs::temp_directory_path(ec);
    }
    return base / "zelvo";
}

} // namespace zelvo::platform
