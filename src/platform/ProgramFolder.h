#pragma once
#include <filesystem>

namespace zelvo::platform {

// The program ("system") folder: $ZELVO_PROGRAM_DIR when it is set and not empty
// (installations and tests), else the folder of the running executable. Never
// ends with a separator.
std::filesystem::path programFolder();

// The folder of the running executable.
std::filesystem::path executableFolder();

} // namespace zelvo::platform
