// The real ZelvoC when its fix goes stale, is held back or does not come: what
// the navigator puts at the own ship is stored only at a current position, the
// alarm window stays open with the reason while a collision alarm cannot be
// worked, the autopilot is steered to the real next waypoint after an outage,
// and no sounding is stored off the ship. The instruments send on a serial
// line or the simulated port; what counts is what the X server shows, what the
// plotter logs and sends back on the line, and what it stored after the end.
#include "FedFix.h"
#include "PlotterProcess.h"
#include "ScreenWindows.h"
#include "ProgramStoreKeys.h"

#include "SerialLineInstruments.h"

#include "AISReceiver/AISTestSupport.h"
#include "ComPort/ComPortSettings.h"
#include "ComPort/NmeaChecksum.h"
#include "ComPort/PtyPair.h"
#include "DepthDB/DepthDBFixture.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Utility/StringUtility.h"
#include "Vessel/StaticMovingObjectSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
    // Its log says when a fix is taken.
    ASSERT_TRUE(zelvo::test::keepProgramLog());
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
// plotter says its position is no longer current (past the fix's age of 15 s), F5 and F9 (an event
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

    // The outage: nothing more is fed, until the plotter says its position is
    // no longer current (a sentence fed last may be taken a moment after the
    // plotter said it was).
    ASSERT_TRUE(waitUntil([&] { return !zelvo::test::ownPositionCurrent() || !plotter.isRunning(); },
                          StartLimit + 17s))
        << plotter.output();
    ASSERT_TRUE(plotter.isRunning()) << plotter.output();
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
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();

    const std::vector<FastPoint> points = storedPoints(map);
    ASSERT_EQ(points.size(), 1u) << "a mark stored without a current position";
    EXPECT_TRUE(points[0].attributes.eventMark);
    EXPECT_NEAR(points[0].getLat(), Latitude, 1e-5);
    EXPECT_NEAR(points[0].getLon(), Longitude, 1e-5);
}

} // namespace ownpositionprogramtest

namespace ownpositionprogramtest {

namespace {

using zelvo::test::degreesMinutes;

constexpr int LinePortNo = 3;

// Where the own ship is at a second of the instruments' clock: sailing north
// from 55.5 N 11.25 E at 30 kn, a 120th of a mile a second.
GeoPos shipAt(int second) { return GeoPos(Latitude + second / 7200.0, Longitude); }
GeoPos milesNorth(double miles) { return GeoPos(Latitude + miles / 60.0, Longitude); }

double metresBetween(const GeoPos& a, const GeoPos& b) {
    double course = 0.0, distance = 0.0;
    a.greatCircleCourseDistanceTo(b, course, distance);
    return distance * 1852.0;
}

// The own ship's instruments on a serial line, a round a second as real ones
// send: the GPS's RMC (stamped with the receiver's time, noon at the start)
// while it gives fixes, the echo sounder's depth, and an AIS ship 3 nm ahead
// coming south at 10 kn, on a collision course, every other second. What the
// plotter sends back on the line (the autopilot's APB) is kept.
class OwnShipLine {
public:
    enum Gps { Fixes, HeldBack, Silent };

    explicit OwnShipLine(porttest::PtyPair& line) : m_line(line), m_thread([this] { run(); }) {}
    ~OwnShipLine() {
        m_stop = true;
        m_thread.join();
    }
    OwnShipLine(const OwnShipLine&) = delete;
    OwnShipLine& operator=(const OwnShipLine&) = delete;

    void gps(Gps mode) { m_gps = mode; }
    // The next rounds' fixes lie 2 nm east, then they are the ship's again.
    void holdBack(int rounds) { m_heldRounds = rounds; }
    // The second of the instruments' clock the last round was sent at.
    int second() const { return m_second; }
    // Where the fixes sent put the ship (the fixes held back 2 nm east too).
    std::vector<GeoPos> fixesSent() const {
        std::lock_guard lock(m_mutex);
        return m_fixes;
    }
    // The APB sentences the plotter sent back, in order.
    std::vector<std::string> apbs() const {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> found;
        for (std::size_t at = m_received.find("$GPAPB"); at != std::string::npos; at = m_received.find("$GPAPB", at + 1)) {
            const std::size_t end = m_received.find('\n', at);
            if (end == std::string::npos) break;
            found.push_back(m_received.substr(at, end - at));
        }
        return found;
    }

private:
    static std::string timeOfDay(int second) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d%02d%02d.00", 12 + second / 3600, second / 60 % 60, second % 60);
        return text;
    }
    static std::string aisReport(int second) {
        const GeoPos at = milesNorth(3.0).greatCircleDestination(180.0, 10.0 * second / 3600.0);
        return zelvo::test::positionReportSentence(zelvo::test::positionReportOf(219000001, at, 10.0, 180.0));
    }

    void run() {
        for (int second = 0; !m_stop; ++second) {
            std::string round;
            const bool held = m_gps == HeldBack || m_heldRounds > 0;
            if (m_heldRounds > 0) --m_heldRounds;
            if (m_gps != Silent) {
                const GeoPos fix = held ? shipAt(second).greatCircleDestination(90.0, 2.0) : shipAt(second);
                round += nmeaSentence("GPRMC," + timeOfDay(second) + ",A," + degreesMinutes(fix.getLat(), 2) + ",N," +
                                      degreesMinutes(fix.getLon(), 3) + ",E,30.0,0.0,141226,,");
                std::lock_guard lock(m_mutex);
                m_fixes.push_back(fix);
            }
            if (second % 2 == 0) round += aisReport(second);
            round += nmeaSentence("SDDBT,65.6,f,20.0,M,10.9,F");
            m_line.send(round);
            m_second = second;
            // The instruments' pace, not a wait for a result; meanwhile what
            // the plotter sends back is read.
            const auto next = std::chrono::steady_clock::now() + 1s;
            while (!m_stop && std::chrono::steady_clock::now() < next) {
                const std::string back = m_line.receive(100);
                std::lock_guard lock(m_mutex);
                m_received += back;
            }
        }
    }

    porttest::PtyPair& m_line;
    std::atomic<Gps> m_gps{Fixes};
    std::atomic<int> m_heldRounds{0};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_second{0};
    mutable std::mutex m_mutex;
    std::vector<GeoPos> m_fixes;
    std::string m_received;
    std::thread m_thread;
};

// The GPS (RMC), the AIS receiver, the echo sounder and the autopilot on the
// line; alarms raised at 0.5 nm within 15 minutes; the chart round the ship.
void prepareOwnShipLine(const porttest::PtyPair& line) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    ASSERT_TRUE(zelvo::test::writeInstrumentsOnSerialLine(LinePortNo, line.slaveName, false));
    ASSERT_TRUE(writeRegistryInt(EchoSounderKey, "com port no", LinePortNo));
    ASSERT_TRUE(writeRegistryInt(std::string(ProductRegistryKey) + "AutoPilot", "com port no", LinePortNo));
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "Ignore Alarms", false));
    ASSERT_TRUE(writeRegistryDouble(StaticMovingObjectSettingsRegistryKey, "cpa limit", 0.5));
    ASSERT_TRUE(writeRegistryInt(StaticMovingObjectSettingsRegistryKey, "tcpa limit", 900));
    ASSERT_TRUE(writeRegistryInt(MapViewKey, "MapViewType", 1));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lat", Latitude));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lon", Longitude));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map scale", 20000.0));
    // Its log says when its own position stops being current and comes back.
    ASSERT_TRUE(zelvo::test::keepProgramLog());
    // Soundings go into a depth file of the test's own.
    std::string program;
    ASSERT_TRUE(getSystemPath(program));
    ASSERT_TRUE(setDepthPath(program + "depths/"));
}

// The soundings in the depth file, read by this process once the plotter ended.
std::vector<DepthRecord> storedSoundings() {
    std::string folder;
    getDepthPath(folder);
    return depthtest::readDepthFile(std::filesystem::path(folder) / "depths.dat");
}

// Every sounding stored lies within 10 m of a fix the ship was at, none at a
// place the GPS gave that the ship was not at.
void expectEverySoundingAtTheShip(const std::vector<DepthRecord>& soundings, const std::vector<GeoPos>& truth) {
    for (const DepthRecord& sounding : soundings) {
        double nearest = 1e9;
        for (const GeoPos& at : truth)
            nearest = std::min(nearest, metresBetween(GeoPos(sounding.latitude, sounding.longitude), at));
        EXPECT_LT(nearest, 10.0) << "a sounding stored " << nearest << " m off the ship";
    }
}

// The plotter's log holds the text.
bool logged(const std::string& text) { return zelvo::test::programLog().find(text) != std::string::npos; }

} // namespace

// An AIS ship on a collision course: its alarm comes with the first fix, in
// place of the position alarm; then three seconds of fixes 2 nm east, which
// the position filter holds back, and the fixes again. The alarm window stays
// open throughout: the collision entry that cannot be worked without a
// position gives way to the position alarm, which gives way to it again when
// the fixes are back. No sounding is stored at the place the held-back fixes
// gave.
TEST(OwnPositionProgramTest, TheAlarmWindowStaysOpenThroughAFixHeldBackAndNoSoundingIsStoredThere) {
    porttest::PtyPair line;
    ASSERT_TRUE(line.ok());
    ASSERT_NO_FATAL_FAILURE(prepareOwnShipLine(line));
    XDisplay display(1280, 1024, Desktop::WindowManager);
    Plotter plotter(&display);
    ASSERT_TRUE(display.waitForWindow("Zelvo+", StartLimit, true)) << plotter.output();
    // Before the first fix the position alarm opens the alarm window; at the
    // first fix it gives way to the collision alarm the fix lets the program
    // work. From here on the alarm window is looked for at every poll.
    ASSERT_TRUE(display.waitForWindow("ALARM", StartLimit)) << "no position alarm before the first fix\n"
                                                             << plotter.output();
    OwnShipLine instruments(line);
    int missed = 0;
    const auto alarmShownUntil = [&](const std::function<bool()>& done) {
        return waitUntil(
            [&] {
                if (!display.findWindow("ALARM")) ++missed;
                return done() || !plotter.isRunning();
            },
            StartLimit);
    };
    ASSERT_TRUE(alarmShownUntil([&] { return zelvo::test::ownPositionCurrent(); })) << plotter.output();
    // The collision alarm stands on its own while the filter fills with the
    // fixes along the ship's way; then three fixes off, fewer than it takes to
    // pull the filter over.
    const int fixFrom = instruments.second();
    ASSERT_TRUE(alarmShownUntil([&] { return instruments.second() >= fixFrom + 10; }));
    instruments.holdBack(3);
    ASSERT_TRUE(alarmShownUntil([&] { return logged("no current own position: fix held back"); }))
        << plotter.output();
    keepScreenshot(display.screenshot(), "OwnPosition-held-back");
    ASSERT_TRUE(alarmShownUntil([&] { return zelvo::test::ownPositionCurrent(); })) << plotter.output();
    EXPECT_EQ(missed, 0) << "the alarm window closed while an alarm could not be worked";
    EXPECT_TRUE(logged("fix held back, it jumped 2.0 nm")) << plotter.output();
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();

    std::vector<GeoPos> truth;
    for (int second = 0; second <= instruments.second(); ++second) truth.push_back(shipAt(second));
    const std::vector<DepthRecord> soundings = storedSoundings();
    EXPECT_FALSE(soundings.empty()) << "no sounding stored at the fixes";
    expectEverySoundingAtTheShip(soundings, truth);
}

// A route with waypoints every tenth of a mile north, arrival circles of 0.03
// nm, steered by the autopilot on the line. The GPS falls silent while the
// ship sails on through four of the circles; at the first fix after the outage
// the autopilot is steered on to the real next waypoint, dead ahead, never back
// to one the ship passed.
TEST(OwnPositionProgramTest, AfterAnOutageThroughThreeArrivalCirclesTheAutopilotIsSteeredToTheRealNextWaypoint) {
    porttest::PtyPair line;
    ASSERT_TRUE(line.ok());
    ASSERT_NO_FATAL_FAILURE(prepareOwnShipLine(line));
    // Waypoint 1 half a mile astern; 2..8 at 0.3, 0.4 .. 0.9 nm north: the real
    // next one after the outage is 6.
    FastPlotDB::initialize();
    FastLine route;
    route.setLineType(LINE_TYPE_ROUTE);
    route.appendPoint(milesNorth(-0.5));
    for (int tenth = 3; tenth <= 9; ++tenth) route.appendPoint(milesNorth(tenth / 10.0));
    const bool added = FastPlotDB::addFastLine(FastPlotDB::routeMapName, route);
    FastPlotDB::release();
    ASSERT_TRUE(added);
    const std::string routes = std::string(ProductRegistryKey) + "Route Manager";
    ASSERT_TRUE(writeRegistryDword(routes + "\\Route Details", "active route", static_cast<DWORD>(route.getId())));
    ASSERT_TRUE(writeRegistryInt(routes, "auto pilot source", 1));
    ASSERT_TRUE(writeRegistryDouble(routes, "wp alarm dist", 0.03));

    XDisplay display(1280, 1024, Desktop::WindowManager);
    Plotter plotter(&display);
    ASSERT_TRUE(display.waitForWindow("Zelvo+", StartLimit, true)) << plotter.output();
    OwnShipLine instruments(line);
    ASSERT_TRUE(waitUntil([&] { return zelvo::test::ownPositionCurrent() || !plotter.isRunning(); }, StartLimit))
        << plotter.output();
    const int silentFrom = instruments.second();
    ASSERT_LT(silentFrom, 36) << "the ship reached the first waypoint before its first fix";
    instruments.gps(OwnShipLine::Silent);
    ASSERT_TRUE(waitUntil([&] { return logged("no current own position: no fix lately") || !plotter.isRunning(); },
                          StartLimit))
        << plotter.output();
    // Through the circles at 0.3 .. 0.6 nm (the last left at 0.63 nm), short
    // of the one at 0.7 nm (entered at 0.67 nm).
    ASSERT_TRUE(waitUntil([&] { return instruments.second() >= 78; }, StartLimit + 80s));
    const std::size_t apbsBefore = instruments.apbs().size();
    instruments.gps(OwnShipLine::Fixes);
    ASSERT_TRUE(waitUntil([&] { return zelvo::test::ownPositionCurrent() || !plotter.isRunning(); }, StartLimit))
        << plotter.output();
    // The first valid APB after the fix came back.
    std::optional<std::string> first;
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> apbs = instruments.apbs();
            for (std::size_t i = apbsBefore; i < apbs.size() && !first; ++i)
                if (apbs[i].rfind("$GPAPB,A,A,", 0) == 0) first = apbs[i];
            return first.has_value() || !plotter.isRunning();
        },
        StartLimit))
        << plotter.output();
    std::vector<std::string> fields;
    splitString(*first, ',', fields);
    ASSERT_GE(fields.size(), 12u) << *first;
    EXPECT_EQ(fields[10], "6") << "steered to waypoint " << fields[10] << ": " << *first;
    EXPECT_EQ(fields[11], "000") << *first;
    // While the position was not current every APB said void.
    const std::vector<std::string> apbs = instruments.apbs();
    EXPECT_GT(apbsBefore, 0u);
    EXPECT_TRUE(std::any_of(apbs.begin(), apbs.begin() + static_cast<long>(apbsBefore),
                            [](const std::string& apb) { return apb.rfind("$GPAPB,V,V,", 0) == 0; }));
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
    std::vector<GeoPos> truth;
    for (int second = 0; second <= instruments.second(); ++second) truth.push_back(shipAt(second));
    expectEverySoundingAtTheShip(storedSoundings(), truth);
}

} // namespace ownpositionprogramtest
