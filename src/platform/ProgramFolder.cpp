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

} // namespace zelvo::platform
