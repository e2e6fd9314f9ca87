#pragma once
// The temporary world of a benchmark process: a settings store and a program
// folder of its own, never the user's.
#include <filesystem>

namespace zelvo::bench {

// The process's temporary folder, made on the first call (later calls give the
// same one). ZELVO_REGISTRY names "registry.db" in it and ZELVO_PROGRAM_DIR its
// folder "program". The folder is removed at exit, after the static objects made
// since the first call (the singletons a benchmark starts) are gone: call it
// before starting them.
const std::filesystem::path& benchFolder();

// Starts the Qt application a benchmark that paints needs, on the offscreen
// platform with a runtime folder inside benchFolder(): a QApplication when it
// makes widgets, else a QGuiApplication. Made once and never destroyed (at exit
// Qt's own statics may be gone before it).
void startOffscreenApplication(const char* name, bool widgets);

} // namespace zelvo::bench
