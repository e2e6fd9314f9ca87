#pragma once
// The CM93 engine double installed with three existing folders and a palette
// file, for the viewer, library and window tests.
#include "EngineDoubles/FakeCm93Engine.h"
#include "support/TestEnv.h"

#include <fstream>
#include <string>

namespace zelvo::test {

struct Cm93Folders {
    std::string system = freshDir("system").string() + "/";
    std::string maps = freshDir("maps").string() + "/";
    std::string attr = freshDir("attr").string() + "/";

    // Writes the palette file of the system folder.
    void writePalette(const std::string& text) const { std::ofstream(system + "ECPALETT.INI") << text; }
};

// Colours 0..21: colour n is (n, 2n, 3n) by day, (n, 0, 0) at dark day,
// (0, n, 0) by night, (0, 0, n) at dark night.
inline std::string simplePalette() {
    std::string text = "[ECPALETTE]\n";
    for (int n = 0; n <= 21; ++n)
        text += std::to_string(n) + "=" + std::to_string(n) + "," + std::to_string(2 * n) + "," +
                std::to_string(3 * n) + "|" + std::to_string(n) + ",0,0|0," + std::to_string(n) + ",0|0,0," +
                std::to_string(n) + "\n";
    return text;
}

struct Cm93World {
    fake::FakeCm93Engine engine;
    cm93::ScopedEngine installed{engine};
    Cm93Folders folders;
    Cm93World() { folders.writePalette(simplePalette()); }
};

} // namespace zelvo::test
