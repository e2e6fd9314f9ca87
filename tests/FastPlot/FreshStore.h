#pragma once
// The user-map store started again on a new empty base folder with no map open,
// for every test that works on the store.
#include "FastPlot/FastPlotDB.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "support/TestEnv.h"

#include <filesystem>

namespace fastplot_test {

// Points the store at a new empty base folder and starts it again; the folder.
inline std::filesystem::path restartStore() {
    FastPlotDB::release();
    const std::filesystem::path base = zelvo::test::freshDir("plot") / "Plot";
    setFastPlotPath(base.string() + "/");
    for (const char* value : {"active user map", "active arpa user map", "open user maps"})
        writeRegistryString(ProductRegistryKey, value, "");
    FastPlotDB::getInstance();
    return base;
}

} // namespace fastplot_test
