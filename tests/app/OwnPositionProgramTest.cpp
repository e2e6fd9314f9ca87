// The real ZelvoC when its fix goes stale: what the navigator puts at the own
// ship is stored only at a current position. The GPS reads fixes fed to the
// simulated port; what counts is what the X server shows (a box) and what the
// user map holds after the end.
#include "PlotterProcess.h"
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
using zelvo::test::nmeaSentence;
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

// The seconds of the day in the frame's title, which ends in the program's clock
// (hh:mm:ss); none before the title shows it.
std::optional<int> titleClock(const XDisplay& display) {
    const std::optional<XWindow> frame = display.findWindow("Zelvo+", true);
    if (!frame || frame->name.size() < 8) return std::nullopt;
    const std::string clock = frame->name.substr(frame->name.size() - 8);
    int hours = 0, minutes = 0, seconds = 0;
    if (std::sscanf(clock.c_str(), "%2d:%2d:%2d", &hours, &minutes, &seconds) != 3) return std::nullopt;
    return hours * 3600 + minutes * 60 + seconds;
}

// Waits until the program's clock has gone on by that many seconds.
bool programSecondsPass(const XDisplay& display, int seconds) {
    const std::optional<int> start = titleClock(display);
    if (!start) return false;
    return waitUntil(
        [&] {
            const std::optional<int> now = titleClock(display);
            return now && (*now - *start + 86400) % 86400 >= seconds;
        },
        StartLimit + std::chrono::seconds(seconds));
}

std::string degreesMinutes(double value, int width) {
    const int degrees = static_cast<int>(value);
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%06.3f", width, degrees, (value - degrees) * 60.0);
    return text;
}

std::string ggaSentence(double latitude, double longitude) {
    return nmeaSentence("GPGGA,120000.00," + degreesMinutes(latitude, 2) + ",N," + degreesMinutes(longitude, 3) +
                        ",E,1,08,0.9,10.0,M,40.0,M,,");
}

double registryDouble(const char* key, const char* name) {
    double value = NAN;
    readRegistryDouble(key, name, value);
    return value;
}

// Feeds the fix until the GPS has saved it: the own ship is there, on a fix
// just taken.
bool sailTo(Plotter& plotter, double latitude, double longitude) {
    const std::string fix = ggaSentence(latitude, longitude);
    return waitUntil(
               [&] {
                   feedPlotter(fix);
                   return (std::abs(registryDouble(PrimaryGpsKey, "lat") - latitude) < 1e-6 &&
                           std::abs(registryDouble(PrimaryGpsKey, "lon") - longitude) < 1e-6) ||
                          !plotter.isRunning();
               },
               StartLimit) &&
           plotter.isRunning();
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
    ASSERT_TRUE(programSecondsPass(display, 17)) << plotter.output();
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
