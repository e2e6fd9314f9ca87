// The real ZelvoC when its fix goes stale: what the navigator puts at the own
// ship is stored only at a current position. The GPS reads fixes fed to the
// simulated port; what counts is what the X server shows (a box) and what the
// user map holds after the end.
#include "FedFix.h"
#include "PlotterProcess.h"
#include "ScreenWindows.h"
#include "ProgramStoreKeys.h"

#include "ComPort/ComPortSettings.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The program tests are built as one unit.
namespace ownpositionprogramtest {

using namespace zelvo::test::storekeys;
using namespace std::chrono_literals;
using zelvo::test::Desktop;
using zelvo::test::feedPlotter;
using zelvo::test::keepScreenshot;
using zelvo::test::ggaSentence;
using zelvo::test::nmeaSentence;
using zelvo::test::programSecondsPass;
using zelvo::test::Plotter;
using zelvo::test::waitUntil;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;

namespace {

constexpr auto StartLimit = 60s;
constexpr auto EndLimit = 30s;
constexpr double Latitude = 55.5, Longitude = 11.25;

// A user map made active and shown; its name.
std::string prepareActiveMap() {
    FastPlotDB::initialize();
    const std::string map = FastPlotDB::createNewMap("Watch", 0);
    const bool active = !map.empty() && FastPlotDB::setActiveMap(map) && FastPlotDB::setShowMaps({map});
    FastPlotDB::release();
    return active ? map : std::string();
}

// The primary GPS reads what is fed to the simulated port.
void prepareFedGps() {
    ComPortSettings settings;
    settings.setPortNo(ComPortSettings::SimulatedPortNo);
    ASSERT_TRUE(settings.writeToRegistry(comPortRegistryKey(ComPortSettings::SimulatedPortNo)));
    ASSERT_TRUE(writeRegistryString(ComPortsRegistryKey, "Open Comm Ports",
                                    std::to_string(ComPortSettings::SimulatedPortNo)));
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "com port no", ComPortSettings::SimulatedPortNo));
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "pos type", 2));
    // Kept from the last run somewhere else: the GPS's saving of the fix shows
    // the fix was taken.
    ASSERT_TRUE(writeRegistryDouble(PrimaryGpsKey, "lat", Latitude + 0.1));
    ASSERT_TRUE(writeRegistryDouble(PrimaryGpsKey, "lon", Longitude));
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
}


// Feeds the fix until the GPS has saved it: the own ship is there, on a fix
// just taken.
bool sailTo(Plotter& plotter, double latitude, double longitude) {
    return zelvo::test::sailTo(plotter, latitude, longitude, {}, StartLimit);
}

// The points of the map, read by this process once the plotter has ended.
std::vector<FastPoint> storedPoints(const std::string& map) {
    FastPlotDB::initialize();
    std::vector<FastPoint> points;
    for (std::int32_t id = 0; id < 16; ++id)
        if (std::unique_ptr<FastPoint> point = FastPlotDB::getFastPoint(map, id)) points.push_back(*point);
    FastPlotDB::release();
    return points;
}

} // namespace

// A fix, and F5 puts an event mark at it. Then the GPS falls silent: once the
// program's clock has gone on past the fix's age of 15 s, F5 and F9 (an event
// mark and a manual depth) each bring a box that says there is no current
// position, and no depth is asked for. After the end the map holds the one mark put at the
// fix, and nothing at the place the ship left.
TEST(OwnPositionProgramTest, MarksWithoutACurrentFixStoreNothingAndABoxSaysWhy) {
    const std::string map = prepareActiveMap();
    ASSERT_FALSE(map.empty());
    ASSERT_NO_FATAL_FAILURE(prepareFedGps());
    XDisplay display(1280, 1024, Desktop::WindowManager);
    Plotter plotter(&display);
    const std::optional<XWindow> frame = display.waitForWindow("Zelvo+", StartLimit, true);
    ASSERT_TRUE(frame) << plotter.output();
    ASSERT_TRUE(sailTo(plotter, Latitude, Longitude)) << plotter.output();
    ASSERT_TRUE(display.typeKeys(*frame, {"F5"}));

    // The outage: nothing more is fed.
    ASSERT_TRUE(programSecondsPass(display, 17, StartLimit + 17s)) << plotter.output();
    for (const char* key : {"F5", "F9"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(display.typeKeys(*frame, {key}));
        const std::optional<XWindow> box = display.waitForWindow("Error", StartLimit);
        keepScreenshot(display.screenshot(), std::string("OwnPosition-no-fix-") + key);
        ASSERT_TRUE(box) << "no box says why nothing is stored\n" << plotter.output();
        EXPECT_FALSE(display.findWindow("Manual depth", true)) << "a depth asked that cannot be stored";
        ASSERT_TRUE(display.typeKeys(*box, {"Return"}));
        ASSERT_TRUE(waitUntil([&] { return !display.findWindow("Error"); }, StartLimit));
    }
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(EndLimit), 0) << plotter.output();

    const std::vector<FastPoint> points = storedPoints(map);
    ASSERT_EQ(points.size(), 1u) << "a mark stored without a current position";
    EXPECT_TRUE(points[0].attributes.eventMark);
    EXPECT_NEAR(points[0].getLat(), Latitude, 1e-5);
    EXPECT_NEAR(points[0].getLon(), Longitude, 1e-5);
}

} // namespace ownpositionprogramtest
