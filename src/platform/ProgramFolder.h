#pragma once
#include <filesystem>

namespace zelvo::platform {

// The program ("system") folder: $ZELVO_PROGRAM_DIR when it is set and not empty
// (installations and tests), else the folder of the running executable. Never
// ends with a separator.
std::filesystem::path programFolder();

// The folder of the running executable.
std::filesystem::path executableFolder();

// The program's folder for files it makes again at will (downloads, pictures
// it sends): $XDG_CACHE_HOME/zelvo when that is an absolute path, else
// ~/.cache/zelvo, else zelvo in the temporary folder. Not created here.
std::filesystem::path cacheFolder();

} // namespace zelvo::platform
