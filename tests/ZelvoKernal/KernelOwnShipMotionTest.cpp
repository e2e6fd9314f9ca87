// How the own ship moves and which way it points, as the kernel takes it from the
// sentences on its ports: ships moored around it at the berth, dead reckoning on
// a course typed in by hand, a GPS that drops the course, and a start with the
// heading the gyro kept from the last run.
#include "KernelTestSupport.h"

#include "../AISReceiver/AISTestSupport.h"
#include "../RouteManager/RouteTestSupport.h"
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "ComPort/NmeaChecksum.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "KernalSettings/KernalSettings.h"
#include "PortDialogs/CommPortAssignDlg.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "RouteManager/RouteManager.h"
#include "SetupDialogs/NavigationSetupDialogs.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "platform/Clock.h"
#include "platform/dialogs/DialogTesting.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

// Named: the kernel tests are compiled in units of several files.
namespace ownshipmotiontest {

using namespace kerneltest;
using zelvo::platform::ScopedClockOverride;

namespace {

// The berth: 55 N, 10.5939 E ("5500.000,N,01035.634,E").
constexpr double BerthLat = 55.0;
constexpr double BerthLon = 10.5939;
const std::string BerthFix = "5500.000,N,01035.634,E";

std::string productKey(const std::string& name) { return ProductRegistryKey + name; }

// The GPS of the position type, the gyro and the AIS receiver all read the
// simulated port (number 0), which the test fills; the GPS starts at the berth.
void instrumentsOnTheSimulatedPort(int gpsPosType) {
    for (const char* instrument : {"Primary GPS", "Gyro", "ARPA"})
        writeRegistryInt(productKey(instrument), "com port no", 0);
    writeRegistryInt(productKey("Primary GPS"), "pos type", gpsPosType);
    writeRegistryDouble(productKey("Primary GPS"), "lat", BerthLat);
    writeRegistryDouble(productKey("Primary GPS"), "lon", BerthLon);
    writeRegistryString(CommPortAssignDlg::OpenCommPortsKey, CommPortAssignDlg::OpenCommPortsValue, "0");
}

// Every fix taken as it comes, every target kept, collision alarms on for
// targets within 0.5 nm in the next 10 minutes.
void collisionWatch() {
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setPositionFilterDistance(1);
    settings->setArpaTargetMaxDistInfinite(true);
    settings->setArpaTargetAutoTrack(false);
    settings->setIgnoreAlarms(false);
    StaticMovingObjectSettings::getInstance()->setCpaLimit(0.5);
    StaticMovingObjectSettings::getInstance()->setTcpaLimit(600);
}

std::string sentence(const std::string& text) { return text + nmeaSentenceEnding(text); }

std::string rmc(const std::string& position, const std::string& speed, const std::string& course) {
    return sentence("$GPRMC,120000,A," + position + "," + speed + "," + course + ",230394,,");
}

std::string hdt(double heading) { return sentence("$HEHDT," + std::to_string(heading) + ",T"); }

// A class A report as the receiver's VDM sentence.
std::string vdm(const zelvo::test::PositionReport& report) { return zelvo::test::positionReportSentence(report); }

// Nautical miles north and east of the berth.
GeoPos offBerth(double north, double east) {
    return GeoPos(BerthLat + north / 60.0, BerthLon + east / (60.0 * std::cos(BerthLat * std::numbers::pi / 180.0)));
}

// The text goes to the simulated port; then a second passes and the kernel
// steps: the port reads (at most once a second) and the half-second block runs.
void feedAndStep(ZelvoKernal& k, ScopedClockOverride& clock, const std::string& text) {
    if (!text.empty()) {
        ASSERT_TRUE(k.simulateReceivedCommString(text));
    }
    clock.advance(1000);
    k.singleStep();
}

std::vector<int> collisionAlarms() {
    std::vector<int> ids;
    for (const AlarmEntry& alarm : KernalSettings::getInstance()->getAlarms())
        if (alarm.kind == AlarmKindCollision) ids.push_back(alarm.id);
    return ids;
}

} // namespace

// --- at the berth --------------------------------------------------------------------------

namespace {

// What the own ship's GPS says second after second while the ship lies at the
// berth: speed and course fields of its RMC, taken in turn.
struct BerthCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> speedAndCourse;
};

void PrintTo(const BerthCase& c, std::ostream* os) { *os << c.name; }

const BerthCase berthCases[] = {
    {"RmcAtRestWithoutACourse", {{"0.0", ""}}},
    {"RmcAtRestWithItsLastCourse", {{"0.0", "123.4"}}},
    {"GpsWanderingBetweenRestAndAFifthOfAKnot", {{"0.2", "123.4"}, {"0.0", ""}, {"0.2", "301.0"}, {"0.0", ""}}},
};

class BerthTest : public KernelTest, public testing::WithParamInterface<BerthCase> {};

} // namespace

// Twenty class A ships moored around the own ship (navigational status 5, speed
// 0.0, course 360 "not available" or a real one), eighteen within the CPA limit,
// the nearest 0.06 nm off. While the GPS says the own ship is at rest nobody moves
// relative to anybody: each ship stays at its range with no time to a closest
// approach and no collision alarm, second after second for half a minute. A GPS
// that wanders says 0.2 kn now and then: ships near the beam of that course are
// then closest within seconds, as the rule has it, but every second it says 0.0
// the harbour is quiet again.
TEST_P(BerthTest, ShipsMooredAroundTheOwnShipRaiseNoCollisionAlarm) {
    ScopedClockOverride clock(100000);
    instrumentsOnTheSimulatedPort(GPS::PosTypeRMC);
    ZelvoKernal& k = start();
    collisionWatch();

    std::string reports;
    std::vector<int> moored;
    for (int i = 0; i < 20; ++i) {
        const double range = i < 18 ? 0.06 + 0.022 * i : 0.6 + 0.2 * (i - 18);
        const double bearing = i * 18.0 * std::numbers::pi / 180.0;
        const GeoPos at = offBerth(range * std::cos(bearing), range * std::sin(bearing));
        zelvo::test::PositionReport report;
        report.mmsi = 219000100 + i;
        report.navigationalStatus = 5;
        report.lat = at.getLat();
        report.lon = at.getLon();
        report.speedTenths = 0;
        report.courseTenths = i % 2 == 0 ? 3600 : (i * 370) % 3600;
        reports += vdm(report);
        moored.push_back(report.mmsi);
    }
    const std::vector<std::pair<const char*, const char*>>& gps = GetParam().speedAndCourse;
    for (int second = 0; second < 30; ++second) {
        const auto& [speed, course] = gps[second % gps.size()];
        feedAndStep(k, clock, rmc(BerthFix, speed, course) + (second % 10 == 0 ? reports : std::string()));
        for (const int mmsi : moored) ASSERT_NE(k.findArpaTarget(mmsi), nullptr) << mmsi;
        if (std::string(speed) != "0.0") continue;
        for (const int mmsi : moored) {
            const ArpaTarget* ship = k.findArpaTarget(mmsi);
            EXPECT_FALSE(ship->collisionAlarm) << mmsi << " at " << second << " s";
            EXPECT_FALSE(ship->isTCPAValid()) << mmsi << " at " << second << " s";
        }
        EXPECT_EQ(collisionAlarms(), std::vector<int>{}) << "at " << second << " s";
    }
    // The ships lie where they were reported, the nearest well inside the limit.
    EXPECT_NEAR(k.findArpaTarget(219000100)->getRange(), 0.06, 1e-3);
    EXPECT_NEAR(std::fabs(k.findArpaTarget(219000100)->getCPA()), 0.06, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, BerthTest, testing::ValuesIn(berthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- dead reckoning ------------------------------------------------------------------------

// Dead reckoning from the berth with course 045 and 10 kn typed in by hand and no
// GPS sentence; a ship 1.5 nm ahead steering 225 at 5 kn. For a minute and more the typed course
// and speed are how the own ship moves: the approach closes at 15 kn, the
// collision alarm stays, and the ship points and sails on 045.
TEST_F(KernelTest, DeadReckoningTakesTheTypedCourseAndSpeedAsTheOwnShipsMotion) {
    ScopedClockOverride clock(100000);
    instrumentsOnTheSimulatedPort(GPS::PosTypeDeadReckoning);
    ZelvoKernal& k = start();
    collisionWatch();
    zelvo::platform::ScriptedDialogs script;
    script.push(CourseSpeedInputDialog::IDD, [](zelvo::platform::Dialog& d) {
        d.setItemText(CourseSpeedInputDialog::IDC_COURSE, "45");
        d.setItemText(CourseSpeedInputDialog::IDC_SPEED, "10");
        d.sendCommand(IDOK, zelvo::platform::Notify::Clicked);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_GPS_MANUELCOURSESPEED"));
    ASSERT_EQ(script.runs().size(), 1u);
    // The navigator puts the ship at the berth: the position the GPS kept from
    // the last run says nothing of where the ship is now.
    k.setActiveGPSPosition(GeoPos(BerthLat, BerthLon));

    const GeoPos ahead = GeoPos(BerthLat, BerthLon).greatCircleDestination(45.0, 1.5);
    zelvo::test::PositionReport report;
    report.mmsi = 219000001;
    report.lat = ahead.getLat();
    report.lon = ahead.getLon();
    report.speedTenths = 50;
    report.courseTenths = 2250;
    feedAndStep(k, clock, vdm(report));
    const ArpaTarget* ship = k.findArpaTarget(219000001);
    ASSERT_NE(ship, nullptr);

    // Seconds since the ship was reported.
    for (int seconds = 1; seconds <= 75; ++seconds) {
        feedAndStep(k, clock, "");
        const Motion own = k.getVessel()->getMotion();
        ASSERT_TRUE(own.known) << seconds << " s";
        EXPECT_DOUBLE_EQ(own.course, 45.0) << seconds << " s";
        EXPECT_DOUBLE_EQ(own.speed, 10.0) << seconds << " s";
        EXPECT_DOUBLE_EQ(k.getVessel()->getHeadingOrCourse(), 45.0) << seconds << " s";
        // Closing at 15 kn from 1.5 nm; the own position the step measures from
        // is up to a second old.
        ASSERT_TRUE(ship->isTCPAValid()) << seconds << " s";
        EXPECT_NEAR(ship->getTCPA() * 3600.0, 1.5 * 3600.0 / 15.0 - seconds, 2.0) << seconds << " s";
        EXPECT_NEAR(ship->getCPA(), 0.0, 0.005) << seconds << " s";
        EXPECT_TRUE(ship->collisionAlarm) << seconds << " s";
    }
    EXPECT_EQ(collisionAlarms(), std::vector<int>{219000001});
    // The own ship dead-reckoned 76 s at 10 kn along 045.
    double course = 0.0, distance = 0.0;
    GeoPos(BerthLat, BerthLon).greatCircleCourseDistanceTo(k.getVessel()->getOwnPosition().lastKnown(), course, distance);
    EXPECT_NEAR(course, 45.0, 0.1);
    EXPECT_NEAR(distance, 10.0 * 76.0 / 3600.0, 10.0 * 1.0 / 3600.0);
}

// --- which way the own ship points ---------------------------------------------------------

namespace {

// An active route from the berth to the south-east.
void routeToTheSouthEast() {
    route_test::startFresh();
    std::vector<std::pair<double, double>> waypoints;
    for (const double miles : {0.5, 2.0, 4.0}) {
        const GeoPos p = GeoPos(BerthLat, BerthLon).greatCircleDestination(135.0, miles);
        waypoints.emplace_back(p.getLat(), p.getLon());
    }
    RouteManager::getInstance()->setActiveRoute(route_test::addRoute(waypoints));
}

} // namespace

// No gyro input, the heading it kept from the last run 300; RMC brings 135 at 6
// kn, then only a speed. The ship keeps pointing and sailing its route on 135 for
// as long as no other direction comes, Route > Restart finds the leg ahead, and
// the course that is gone steers neither the own motion nor the approaches.
TEST_F(KernelTest, ACourseThatDropsOutLeavesTheShipPointingWhereItWent) {
    ScopedClockOverride clock(100000);
    instrumentsOnTheSimulatedPort(GPS::PosTypeRMC);
    writeRegistryDouble(productKey("Gyro"), "heading", 300.0);
    routeToTheSouthEast();
    ZelvoKernal& k = start();
    collisionWatch();
    Vessel* vessel = k.getVessel();
    for (int second = 0; second < 25; ++second) feedAndStep(k, clock, rmc(BerthFix, "6.0", "135.0"));
    ASSERT_DOUBLE_EQ(vessel->getHeadingOrCourse(), 135.0);
    ASSERT_TRUE(vessel->getMotion().known);

    for (int second = 0; second < 40; ++second) {
        feedAndStep(k, clock, rmc(BerthFix, "6.0", ""));
        EXPECT_DOUBLE_EQ(vessel->getHeadingOrCourse(), 135.0) << second << " s after the course went";
        EXPECT_FALSE(vessel->getMotion().known) << second << " s after the course went";
    }
    ASSERT_TRUE(k.doCommandByString("cmd_RESTART_ROUTESAILING"));
    feedAndStep(k, clock, rmc(BerthFix, "6.0", ""));
    const RouteNavigationState& state = RouteManager::getInstance()->getNavigationState();
    EXPECT_EQ(state.nextWp, 0) << "no leg ahead";
    EXPECT_TRUE(state.xteValid);
    EXPECT_NEAR(state.bearingToNextWp, 135.0, 0.1);

    // A gyro that starts giving a heading turns the ship to it, and the ship
    // keeps the last one when the gyro falls silent too.
    feedAndStep(k, clock, hdt(140.0));
    EXPECT_DOUBLE_EQ(vessel->getHeadingOrCourse(), 140.0);
    for (int second = 0; second < 30; ++second) feedAndStep(k, clock, rmc(BerthFix, "6.0", ""));
    EXPECT_FALSE(k.getGyro()->hasCurrentHeading());
    EXPECT_DOUBLE_EQ(vessel->getHeadingOrCourse(), 140.0);
}

// The gyro hands the heading it kept from the last run (300) to the own ship at
// the start, but it gives none in this run: from the first RMC on the ship points
// where RMC says it goes, 135, never 300.
TEST_F(KernelTest, AStartWithAKeptHeadingPointsWhereTheGpsSaysAtOnce) {
    ScopedClockOverride clock(100000);
    instrumentsOnTheSimulatedPort(GPS::PosTypeRMC);
    writeRegistryDouble(productKey("Gyro"), "heading", 300.0);
    ZelvoKernal& k = start();
    collisionWatch();
    Vessel* vessel = k.getVessel();
    ASSERT_DOUBLE_EQ(k.getGyro()->getHeading(), 300.0);
    EXPECT_DOUBLE_EQ(vessel->getHeadingOrCourse(), 0.0) << "no direction given in this run";
    for (int second = 0; second < 30; ++second) {
        feedAndStep(k, clock, rmc(BerthFix, "6.0", "135.0"));
        EXPECT_DOUBLE_EQ(vessel->getHeadingOrCourse(), 135.0) << second << " s after the start";
        EXPECT_DOUBLE_EQ(vessel->getMotion().course, 135.0) << second << " s after the start";
    }
}

} // namespace ownshipmotiontest
