#pragma once
// The C-Map component doubles installed on a 1280 x 1024 screen whose
// resolution value and vendor folder are in the settings store; the one
// environment is emptied again when the world ends, so that every test starts
// the components afresh.
#include "Cmntmax/CMapEnvironment.h"
#include "EngineDoubles/FakeCMapComponents.h"
#include "KernalSettings/KernalSettings.h"
#include "platform/ScreenMetrics.h"
#include "platform/SettingsStore.h"
#include "support/FreshState.h"
#include "support/TestEnv.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cmaptest {

inline constexpr char kCMapKey[] = "SOFTWARE\\C-Map";
inline constexpr char kEnumKey[] = "SOFTWARE\\C-Map\\CM93v3\\Enum";
inline constexpr char kDpmName[] = "DPM (1280x1024)";

inline const bool freshSettings = zelvo::test::resetBeforeEachTest([] { KernalSettings::destroyInstance(); });

// The vendor folder with its measuring tool (a runnable file that is never run:
// the tests put their own runner in its place).
inline std::string makeVendorFolder() {
    const std::filesystem::path folder = zelvo::test::freshDir("cmap");
    std::filesystem::create_directories(folder / "System");
    const std::filesystem::path tool = folder / "System" / "Ruler.exe";
    std::ofstream(tool) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    return folder.string() + "/";
}

inline void storeDpm(const std::string& text) {
    zelvo::platform::SettingsStore::instance().writeString(kCMapKey, kDpmName, text);
}

struct CMapWorld {
    fake::FakeCMapComponents components;
    cmap::ScopedComponents installed{components};
    zelvo::platform::ScopedScreenPixelsOverride screen{1280, 1024};
    std::string vendorFolder = makeVendorFolder();
    // Each run of the measuring tool: the program it was given.
    std::vector<std::string> toolRuns;

    explicit CMapWorld(bool withResolution = true) {
        zelvo::platform::SettingsStore::instance().writeString(kEnumKey, "KeyPath", vendorFolder);
        if (withResolution) storeDpm("3779.5");
        CMapEnvironment::instance().release();
        CMapEnvironment::instance().setToolRunner([this](const std::string& program, const std::vector<std::string>&) {
            toolRuns.push_back(program);
            return 0;
        });
    }
    ~CMapWorld() {
        CMapEnvironment::instance().release();
        CMapEnvironment::instance().setToolRunner([](const std::string&, const std::vector<std::string>&) { return -1; });
    }
    CMapWorld(const CMapWorld&) = delete;
    CMapWorld& operator=(const CMapWorld&) = delete;

    // A chart object of the doubles, found by the chart database.
    std::shared_ptr<fake::FakeChartObject> addChartObject(int n, int classCode) {
        auto object = std::make_shared<fake::FakeChartObject>();
        object->objectId = fake::objectGuid(n);
        object->code = classCode;
        components.chartObjects.push_back(object);
        return object;
    }
};

} // namespace cmaptest
