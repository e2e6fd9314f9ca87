#include "ComPort/ComPort.h"
#include "ComPort/NmeaChecksum.h"
#include "Exceptions/ZelvoCException.h"
#include "Instrument/AutoPilot.h"
#include "Instrument/DepthDBSensor.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "Instrument/PISensor.h"
#include "Instrument/RUVEK.h"
#include "Instrument/WeatherStation.h"
#include "Instrument/WeatherStationValues.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Vector2D/LatLonText.h"
#include "Vessel/Vessel.h"
#include "VesselTestSupport.h"
#include "../Instrument/InstrumentTestSupport.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <regex>
#include <sstream>

using namespace vesseltest;
using zelvo::platform::ScopedClockOverride;

namespace {

std::string sentence(const std::string& body) {
    const std::string text = "$" + body;
    return text + nmeaSentenceEnding(text);
}

// Great-circle nautical miles.
double milesBetween(const GeoPos& a, const GeoPos& b) {
    double course = 0.0, distance = 0.0;
    a.greatCircleCourseDistanceTo(b, course, distance);
    return distance;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The seven instruments of a vessel, on the simulated port.
struct Instruments {
    Instruments() : port(0) {
        gps.setPosType(GPS::PosTypeGGA);
        for (Instrument* i : std::initializer_list<Instrument*>{&gps, &gyro, &echoSounder, &autoPilot, &weather, &pi, &ruvek})
            i->setComPort(&port);
    }
    ~Instruments() {
        for (Instrument* i : std::initializer_list<Instrument*>{&gps, &gyro, &echoSounder, &autoPilot, &weather, &pi, &ruvek})
            i->setComPort(nullptr);
    }
    // Hands the text to the port and lets one second pass so the port reads it.
    void feed(ScopedClockOverride& clock, const std::string& text) {
        port.simulateInput(text);
        clock.advance(1000);
        port.singleStep();
    }
    std::unique_ptr<Vessel> makeVessel() {
        return std::make_unique<Vessel>(&gps, &gyro, &echoSounder, &autoPilot, &weather, &pi, &ruvek);
    }

    ComPort port;
    GPS gps{0};
    Gyro gyro;
    EchoSounder echoSounder;
    AutoPilot autoPilot;
    WeatherStation weather;
    PISensor pi;
    RUVEK ruvek;
};

TEST(VesselTest, NewVesselStandsAtItsStartAndDoesNotAttachItself) {
    Instruments in;
    auto vessel = in.makeVessel();
    EXPECT_EQ(vessel->getKind(), MovingObject::KindOwnVessel);
    EXPECT_DOUBLE_EQ(vessel->getOwnPosition().lastKnown().getLat(), 56.7125);
    EXPECT_DOUBLE_EQ(vessel->getOwnPosition().lastKnown().getLon(), 8.2152);
    EXPECT_EQ(vessel->getSpeedMadeGood(), 0.0);
    EXPECT_EQ(vessel->getCourseMadeGood(), 0.0);
    in.gps.setPositionLatLon(55.5, 11.0);
    EXPECT_DOUBLE_EQ(vessel->getOwnPosition().lastKnown().getLat(), 56.7125) << "not attached before the kernel does it";
}

TEST(VesselTest, ObserversHearEveryReadingInOrder) {
    ScopedClockOverride clock(10000);
    Instruments in;
    auto vessel = in.makeVessel();
    RecordingVesselObserver first, second;
    vessel->addObserver(&first);
    vessel->addObserver(&second);
    vessel->attachToInstruments();
    first.events.clear();

    in.gps.setPositionLatLon(56.71, 8.21);
    in.gps.setSpeedAndCourse(7.5, 123.0);
    in.gyro.setHeading(120.0);
    in.autoPilot.setHeading(300.0); // the heading comes from the gyro only
    in.echoSounder.setDepth(14.25);
    EXPECT_EQ(first.events, (std::vector<std::string>{"position 56.7100 8.2100", "speed 7.5000", "course 123.0000",
                                                      "heading 120.0000", "depth 14.2500"}));
    // A GPS without a course yet reports its speed alone at the attach.
    EXPECT_EQ(second.events.size(), first.events.size() + 4u) << "attach reported the instruments' values too";
    EXPECT_EQ(vessel->getSpeedMadeGood(), 7.5);
    EXPECT_EQ(vessel->getCourseMadeGood(), 123.0);
    EXPECT_EQ(vessel->getHeading().value, 120.0);
    EXPECT_EQ(vessel->getHeading().stamp, 10000);

    // Winds and trawl sensors are kept, nobody is told.
    first.events.clear();
    in.weather.setTrueWind(250.0, 18.0);
    in.weather.setRelativeWind(40.0, 22.0);
    in.pi.setMeasurement(2, 31.5);
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(vessel->getTrueWindDirection().value, 250.0);
    EXPECT_EQ(vessel->getRelativeWindSpeed().value, 22.0);
    EXPECT_EQ(vessel->getMeasurements().at(2).value, 31.5);

    // A fix far off is rejected: no position, no observer call.
    in.gps.setPositionLatLon(50.0, 8.21);
    EXPECT_TRUE(first.events.empty());
    EXPECT_DOUBLE_EQ(vessel->getOwnPosition().lastKnown().getLat(), 56.71);
    vessel->removeObserver(&first);
    vessel->removeObserver(&second);
}

TEST(VesselTest, SetVesselDeliversThePositionAndMovesToTheEnd) {
    Instruments in;
    auto vessel = in.makeVessel();
    RecordingVesselObserver a, b;
    a.setVessel(vessel.get());
    ASSERT_EQ(a.events.size(), 1u);
    EXPECT_EQ(a.events[0], "position 56.7125 8.2152");
    b.setVessel(vessel.get());
    a.setVessel(vessel.get());
    EXPECT_EQ(vessel->getObservers(), (std::vector<VesselObserver*>{&b, &a}));
    {
        RecordingVesselObserver shortLived;
        shortLived.setVessel(vessel.get());
        EXPECT_EQ(vessel->getObservers().size(), 3u);
    }
    EXPECT_EQ(vessel->getObservers().size(), 2u) << "a destroyed observer leaves";
    vessel->addObserver(&a); // the vessel itself does not test for duplicates
    vessel->removeObserver(&a);
    EXPECT_EQ(vessel->getObservers(), (std::vector<VesselObserver*>{&b}));
    EXPECT_EQ(a.getVessel(), nullptr) << "an observer taken off the list forgets the vessel";

    vessel.reset();
    EXPECT_EQ(b.getVessel(), nullptr) << "a destroyed vessel is forgotten";
}

TEST(VesselTest, DestroyedVesselLeavesEverySevenInstruments) {
    Instruments in;
    RecordingVesselObserver witness;
    alignas(Vessel) unsigned char storage[sizeof(Vessel)];
    Vessel* vessel = new (storage) Vessel(&in.gps, &in.gyro, &in.echoSounder, &in.autoPilot, &in.weather, &in.pi, &in.ruvek);
    vessel->attachToInstruments();
    vessel->~Vessel();
    // Whatever an instrument still held would now call through garbage.
    std::memset(storage, 0, sizeof storage);

    in.gps.setPositionLatLon(56.0, 8.0);
    in.gps.setSpeedAndCourse(3.0, 90.0);
    in.gyro.setHeading(45.0);
    in.echoSounder.setDepth(12.0);
    in.autoPilot.setHeading(10.0);
    in.weather.setTrueWind(1.0, 2.0);
    in.weather.setRelativeWind(3.0, 4.0);
    in.weather.setMeteorologicalData(WeatherStationValues());
    in.pi.setMeasurement(1, 2.0);
    in.ruvek.setData(1.0, 2.0, 3.0);
    SUCCEED();
}

TEST(VesselTest, ReplacedInstrumentsAreLeftAndJoined) {
    Instruments in;
    auto vessel = in.makeVessel();
    vessel->attachToInstruments();
    auto newGps = std::make_unique<GPS>(1);
    newGps->setPositionLatLon(56.72, 8.23);
    vessel->setGPS(newGps.get());
    EXPECT_DOUBLE_EQ(vessel->getOwnPosition().lastKnown().getLat(), 56.72) << "joining reports the position at once";
    in.gps.setPositionLatLon(56.7, 8.2);
    EXPECT_DOUBLE_EQ(vessel->getOwnPosition().lastKnown().getLat(), 56.72) << "the old GPS is no longer heard";
    EXPECT_EQ(vessel->getGPS(), newGps.get());
    vessel->setGPS(nullptr);
    newGps.reset();
    EXPECT_FALSE(vessel->getOwnPosition().isCurrent()) << "the position a GPS hands over is no fix";
}

TEST(VesselTest, SentencesOnThePortReachTheVesselFiltered) {
    ScopedClockOverride clock(50000);
    Instruments in;
    auto vessel = in.makeVessel();
    vessel->attachToInstruments();
    RecordingVesselObserver observer;
    observer.setVessel(vessel.get());
    observer.events.clear();
    EXPECT_FALSE(vessel->getOwnPosition().lastFixAgeSeconds().has_value()) << "the position the GPS starts with is no fix";
    EXPECT_FALSE(vessel->getOwnPosition().isCurrent());

    in.feed(clock, sentence("GPGGA,101500,5630.000,N,00815.000,E,1,08,1.0,5.0,M,40.0,M,,") +
                       sentence("GPVTG,045.0,T,,M,6.5,N,12.0,K") + sentence("HEHDT,047.5,T") +
                       sentence("SDDBT,65.6,f,20.0,M,10.9,F") + sentence("PRVK,1.5,2.5,3.5"));
    // The place the GPS started from says nothing against the first fix, however far.
    EXPECT_DOUBLE_EQ(vessel->getOwnPosition().lastKnown().getLat(), 56.5);
    EXPECT_DOUBLE_EQ(vessel->getOwnPosition().lastKnown().getLon(), 8.25);
    EXPECT_TRUE(vessel->getOwnPosition().lastFixAgeSeconds().has_value());
    EXPECT_TRUE(vessel->getOwnPosition().isCurrent());
    EXPECT_EQ(vessel->getSpeedMadeGood(), 6.5);
    EXPECT_EQ(vessel->getCourseMadeGood(), 45.0);
    EXPECT_EQ(vessel->getHeading().value, 47.5);
    // The echo sounder reports the depth below the surface; the vessel passes it on unchanged.
    EXPECT_EQ(observer.events, (std::vector<std::string>{"position 56.5000 8.2500", "speed 6.5000", "course 45.0000",
                                                         "heading 47.5000",
                                                         "depth " + RecordingVesselObserver::text(in.echoSounder.getDepth())}));

    // A fix far from the fixes before it is rejected: the position held is no
    // longer where the GPS says the ship is.
    in.feed(clock, sentence("GPGGA,101501,5650.000,N,00815.000,E,1,08,1.0,5.0,M,40.0,M,,"));
    EXPECT_DOUBLE_EQ(vessel->getOwnPosition().lastKnown().getLat(), 56.5);
    EXPECT_FALSE(vessel->getOwnPosition().isCurrent());
    EXPECT_TRUE(vessel->getOwnPosition().lastFixAgeSeconds().has_value());
    // After a manual reset of the filter it is taken.
    vessel->clearPositionFilter();
    in.feed(clock, sentence("GPGGA,101502,5650.000,N,00815.000,E,1,08,1.0,5.0,M,40.0,M,,"));
    EXPECT_NEAR(vessel->getOwnPosition().lastKnown().getLat(), 56.0 + 50.0 / 60.0, 1e-9);
    EXPECT_DOUBLE_EQ(vessel->getOwnPosition().lastKnown().getLon(), 8.25);
    EXPECT_EQ(observer.positions.back(), vessel->getOwnPosition().lastKnown());

    EXPECT_TRUE(vessel->getOwnPosition().isCurrent());

    // A fix no other has followed for 15 s is stale: the position stands, but is
    // not current.
    clock.advance(13000);
    EXPECT_TRUE(vessel->getOwnPosition().isCurrent());
    clock.advance(2000);
    EXPECT_FALSE(vessel->getOwnPosition().isCurrent());
    EXPECT_TRUE(vessel->getOwnPosition().lastFixAgeSeconds().has_value());
    EXPECT_NEAR(vessel->getOwnPosition().lastKnown().getLat(), 56.0 + 50.0 / 60.0, 1e-9);
    in.feed(clock, sentence("GPGGA,101520,5650.010,N,00815.000,E,1,08,1.0,5.0,M,40.0,M,,"));
    EXPECT_TRUE(vessel->getOwnPosition().isCurrent());
}

// The own ship sails north at 30 kn from 55.5 N 11.25 E, the GPS giving a fix a
// second, or none, or one off the track. The own position is current from a fix
// the filter accepted until the GPS's "no input" age passes or it refuses a fix;
// where the ship stood between two fixes is known only while the position stayed
// current from the one to the other, and then to the metre.
TEST(VesselTest, TheOwnPositionIsCurrentOnlyFromAnAcceptedFixAndTellsWhereTheShipStoodBetweenTwo) {
    ScopedClockOverride clock(100000);
    Instruments in;
    auto vessel = in.makeVessel();
    vessel->attachToInstruments();
    // 1/120 nm a second; a glitch 5 nm east, a jump 0.05 degrees (1.7 nm) east.
    constexpr double Glitch = 5.0 / 60.0 / 0.5664, Jump = 0.05;
    double east = 0.0;
    const auto truth = [&](double second) { return GeoPos(55.5 + second / 7200.0, 11.25 + east); };
    enum Gps { Silent, OnTrack, OffTrack, ByHand };
    struct Phase {
        const char* name;
        Gps gps;
        // A second each: '+' true, '-' false. Whether the position is current,
        // and whether the moment halfway back to the second before is known.
        const char* current;
        const char* between;
    };
    const Phase phases[] = {
        {"before the GPS", Silent, "---", "---"},
        {"fixes", OnTrack, "++++", "-+++"},
        {"outage of 20 s", Silent, "++++++++++++++------", "--------------------"},
        {"the fix back", OnTrack, "+++", "-++"},
        {"a glitch the filter refuses", OffTrack, "-", "-"},
        {"fixes after the glitch", OnTrack, "+++++++++", "-++++++++"},
        {"a position entered by hand", ByHand, "+", "-"},
        {"fixes after it", OnTrack, "++", "++"},
    };
    int second = 0;
    for (const Phase& phase : phases) {
        for (std::size_t i = 0; phase.current[i] != '\0'; ++i, ++second) {
            SCOPED_TRACE(std::string(phase.name) + ", second " + std::to_string(second));
            clock.set(100000 + 1000L * second);
            if (phase.gps == OnTrack) in.gps.setPosition(truth(second));
            if (phase.gps == OffTrack) in.gps.setPosition(GeoPos(truth(second).getLat(), 11.25 + Glitch));
            if (phase.gps == ByHand) {
                vessel->clearPositionFilter();
                in.gps.setPosition(truth(second));
            }
            EXPECT_EQ(vessel->getOwnPosition().isCurrent(), phase.current[i] == '+');
            EXPECT_EQ(vessel->getOwnPosition().lastFixAgeSeconds().has_value(), second >= 3);
            const std::optional<GeoPos> halfway = vessel->currentPositionAt(clock.now() - 500);
            ASSERT_EQ(halfway.has_value(), phase.between[i] == '+');
            if (halfway) {
                EXPECT_LT(milesBetween(*halfway, truth(second - 0.5)), 1.0 / 1852.0);
            }
        }
    }
    // A jump that stays: refused until the fixes at the new place outweigh the
    // old ones, not current meanwhile; the moments before the first fix taken
    // there are not known, those after it are.
    east = Jump;
    int refused = 0;
    for (; refused < 9; ++refused, ++second) {
        clock.set(100000 + 1000L * second);
        in.gps.setPosition(truth(second));
        if (vessel->getOwnPosition().lastKnown() == truth(second)) break;
        EXPECT_FALSE(vessel->getOwnPosition().isCurrent()) << second;
    }
    ASSERT_GT(refused, 0);
    ASSERT_LT(refused, 9) << "the jump was never taken";
    EXPECT_TRUE(vessel->getOwnPosition().isCurrent());
    EXPECT_FALSE(vessel->currentPositionAt(clock.now() - 500));
    clock.set(100000 + 1000L * ++second);
    in.gps.setPosition(truth(second));
    const std::optional<GeoPos> halfway = vessel->currentPositionAt(clock.now() - 500);
    ASSERT_TRUE(halfway);
    EXPECT_LT(milesBetween(*halfway, truth(second - 0.5)), 1.0 / 1852.0);
}

class RuvekFileTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::remove(Vessel::ruvekFilePath()); }
};

TEST_F(RuvekFileTest, OneLineASecondEachEndingWithOneLineBreak) {
    ScopedClockOverride clock(20000);
    Instruments in;
    auto vessel = in.makeVessel();
    vessel->attachToInstruments();
    in.gps.setPositionLatLon(56.701, 8.221);
    in.ruvek.setData(1.5, -2.25, 30.0);
    clock.advance(400);
    in.ruvek.setData(9.0, 9.0, 9.0); // within the second: dropped
    clock.advance(700);
    vessel->setRuVekValues(4.0, 5.0, 6.0);

    const std::string text = readFile(Vessel::ruvekFilePath());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const std::string where = formatLatLon(56.701, 8.221, " ", 8);
    const std::regex line(R"(\d{1,2}/\d{1,2}-\d{4} \d\d:\d\d:\d\d ; (.*) ; (.*) ; (.*) ; (.*)\n)");
    std::vector<std::string> values;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
        EXPECT_EQ((*it)[1].str(), where);
        values.push_back((*it)[2].str() + "|" + (*it)[3].str() + "|" + (*it)[4].str());
    }
    EXPECT_EQ(values, (std::vector<std::string>{"1.500000|-2.250000|30.000000", "4.000000|5.000000|6.000000"}));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

// A modem reading is kept whatever the position, beside where the ship is:
// a fix as ever, a reckoned place said to be one, and no place at all while
// the position is not current.
TEST_F(RuvekFileTest, AReadingGoesBesideWhereTheShipIsOrSaysThereIsNoPlace) {
    ScopedClockOverride clock(20000);
    Instruments in;
    in.gps.setPosType(GPS::PosTypeGLL);
    auto vessel = in.makeVessel();
    vessel->attachToInstruments();
    const std::string where = formatLatLon(56.701, 8.221, " ", 8);
    const struct {
        const char* name;
        std::function<void()> position;
        std::string written;
    } cases[] = {
        {"no fix this run", [] {}, "no current position"},
        {"a fix", [&] { in.gps.setPositionLatLon(56.701, 8.221); }, where},
        {"the fix 15 s old", [&] { clock.advance(Vessel::FixLifetimeMs); }, "no current position"},
        {"a fix held back 2 nm off", [&] {
             in.gps.setPositionLatLon(56.701, 8.221);
             clock.advance(1000);
             in.gps.setPositionLatLon(56.701 + 2.0 / 60.0, 8.221);
         }, "no current position"},
        {"a position entered by hand", [&] {
             in.gps.setPosType(GPS::PosTypeDeadReckoning);
             vessel->clearPositionFilter();
             in.gps.setPositionLatLon(56.701, 8.221);
             clock.advance(30000);
         }, where + " dead reckoning"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Vessel::ruvekFilePath());
        c.position();
        clock.advance(1000);
        vessel->setRuVekValues(1.0, 2.0, 3.0);
        const std::string text = readFile(Vessel::ruvekFilePath());
        EXPECT_NE(text.find(" ; " + c.written + " ; 1.000000 ; 2.000000 ; 3.000000\n"), std::string::npos) << text;
    }
}

TEST_F(RuvekFileTest, AFolderThatCannotBeWrittenIsNoErrorButAFailedWriteIs) {
    Instruments in;
    auto vessel = in.makeVessel();
    std::string system;
    getSystemPath(system);
    setSystemPath("/nonexistent-zelvo-folder/");
    EXPECT_NO_THROW(vessel->setRuVekValues(1.0, 2.0, 3.0));
    setSystemPath(system);

    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::filesystem::create_symlink("/dev/full", Vessel::ruvekFilePath());
    ScopedClockOverride clock(100000);
    try {
        vessel->setRuVekValues(1.0, 2.0, 3.0);
        ADD_FAILURE() << "a write that fails must be reported";
    } catch (const ZelvoCException& e) {
        EXPECT_EQ(e.getMessage(), "caught an unexpected exception");
    }
    std::filesystem::remove(Vessel::ruvekFilePath());
}

TEST(VesselTest, OwnShipShapes) {
    Vessel vessel(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const Polygon2D symbol = vessel.getSymbolOutline();
    ASSERT_EQ(symbol.size(), 4u);
    const double expected[4][2] = {{0, 0}, {-1.0 / 3.0, -1.0 / 3.0}, {2.0 / 3.0, 0}, {-1.0 / 3.0, 1.0 / 3.0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(symbol[i].x, expected[i][0], 1e-12) << i;
        EXPECT_NEAR(symbol[i].y, expected[i][1], 1e-12) << i;
    }
    const Polygon2D hull = vessel.getHullOutline();
    ASSERT_EQ(hull.size(), 15u);
    EXPECT_EQ(hull[7].x, 23.0);
    EXPECT_EQ(hull[0].x, -23.0);
    EXPECT_EQ(hull[4].y, -7.0);
}

} // namespace

namespace {

void expectMotion(const Vessel& vessel, bool known, double course, double speed, const char* when) {
    const Motion motion = vessel.getMotion();
    EXPECT_EQ(motion.known, known) << when;
    if (known) {
        EXPECT_DOUBLE_EQ(motion.course, course) << when;
        EXPECT_DOUBLE_EQ(motion.speed, speed) << when;
    }
}

} // namespace

// What the vessel moves on, for its vector and the approaches of the targets: the
// course over ground while the GPS gives it, else a fresh heading, else nothing;
// never a course the GPS no longer gives.
TEST(VesselTest, TheMotionIsTheCurrentCourseElseAFreshHeadingElseNotKnown) {
    ScopedClockOverride clock(10000);
    Instruments in;
    in.gps.setPosType(GPS::PosTypeRMC);
    auto vessel = in.makeVessel();
    vessel->attachToInstruments();
    // The gyro's heading kept from the last run, handed over at the attach, is
    // shown but steers nothing.
    expectMotion(*vessel, false, 0, 0, "nothing given yet");

    in.feed(clock, sentence("GPRMC,120000,A,5500.000,N,01030.000,E,6.0,045.0,230394"));
    expectMotion(*vessel, true, 45.0, 6.0, "course from RMC");
    in.feed(clock, sentence("GPRMC,120001,A,5500.000,N,01030.000,E,5.0,,230394"));
    expectMotion(*vessel, false, 0, 0, "RMC with a speed and no course");
    EXPECT_EQ(vessel->getSpeedMadeGood(), 5.0);

    in.feed(clock, sentence("HEHDT,120.0,T"));
    expectMotion(*vessel, true, 120.0, 5.0, "a fresh heading");
    clock.advance(20001);
    expectMotion(*vessel, false, 0, 0, "the heading older than 20 s");

    // A course over ground more than 20 s old is no longer current either.
    in.feed(clock, sentence("GPRMC,120100,A,5500.000,N,01030.000,E,5.0,200.0,230394"));
    expectMotion(*vessel, true, 200.0, 5.0, "course from RMC");
    clock.advance(20001);
    expectMotion(*vessel, false, 0, 0, "course older than 20 s");
}

namespace {

void expectDirection(const Vessel& vessel, double headingOrCourse, double courseOrHeading, const char* when) {
    EXPECT_DOUBLE_EQ(vessel.getHeadingOrCourse(), headingOrCourse) << when;
    EXPECT_DOUBLE_EQ(vessel.getCourseOrHeading(), courseOrHeading) << when;
}

} // namespace

// The direction the own ship is drawn in and sails its route by: the heading the
// gyro gives now, else the current course, else the last of these; never the
// heading the gyro kept from the last run (300 here), which it hands over,
// stamped, when the vessel attaches.
TEST(VesselTest, TheDirectionIsTheGyroHeadingNowElseTheCourseElseTheLastOne) {
    ScopedClockOverride clock(10000);
    ASSERT_TRUE(writeRegistryDouble(instrumentRegistryKey("Gyro"), "heading", 300.0));
    Instruments in;
    in.gps.setPosType(GPS::PosTypeRMC);
    auto vessel = in.makeVessel();
    vessel->attachToInstruments();
    ASSERT_DOUBLE_EQ(vessel->getHeading().value, 300.0);
    expectDirection(*vessel, 0.0, 0.0, "nothing given in this run: north");

    in.feed(clock, sentence("GPRMC,120000,A,5500.000,N,01030.000,E,6.0,135.0,230394"));
    expectDirection(*vessel, 135.0, 135.0, "the first course, at once");
    in.feed(clock, sentence("GPRMC,120001,A,5500.000,N,01030.000,E,6.0,,230394"));
    expectDirection(*vessel, 135.0, 135.0, "the course dropped out");
    expectMotion(*vessel, false, 0, 0, "the course dropped out");
    clock.advance(30000);
    expectDirection(*vessel, 135.0, 135.0, "half a minute later");

    in.feed(clock, sentence("HEHDT,140.0,T"));
    expectDirection(*vessel, 140.0, 140.0, "a heading from the gyro");
    clock.advance(16000);
    expectDirection(*vessel, 140.0, 140.0, "the gyro fell silent: its last heading");
    expectMotion(*vessel, false, 0, 0, "the gyro fell silent");

    in.feed(clock, sentence("GPRMC,120100,A,5500.000,N,01030.000,E,6.0,200.0,230394"));
    expectDirection(*vessel, 200.0, 200.0, "a course again");
    in.feed(clock, sentence("HEHDT,210.0,T"));
    expectDirection(*vessel, 210.0, 200.0, "heading and course both current");
    for (int second = 0; second < 16; ++second)
        in.feed(clock, sentence("GPRMC,120101,A,5500.000,N,01030.000,E,6.0,200.0,230394"));
    expectDirection(*vessel, 200.0, 200.0, "the gyro fell silent, the course goes on");
    clock.advance(25000);
    expectDirection(*vessel, 200.0, 200.0, "both old: the last direction");
    expectMotion(*vessel, false, 0, 0, "both old");
}

// Dead reckoning moves the position on the course and speed typed in by hand,
// however long ago: they stay the own ship's motion and direction as long as it
// reckons, and a GPS that reads fixes again no longer takes the old typed course
// as current.
TEST(VesselTest, DeadReckoningKeepsTheTypedCourseAndSpeedAsTheMotion) {
    ScopedClockOverride clock(10000);
    Instruments in;
    in.gps.setPosType(GPS::PosTypeDeadReckoning);
    auto vessel = in.makeVessel();
    vessel->attachToInstruments();
    in.gps.setSpeedAndCourse(10.0, 45.0);
    for (int second = 1; second <= 90; ++second) {
        clock.advance(1000);
        in.gps.deadReckoningStep();
        expectMotion(*vessel, true, 45.0, 10.0, "dead reckoning");
        expectDirection(*vessel, 45.0, 45.0, "dead reckoning");
    }
    in.gps.setPosType(GPS::PosTypeRMC);
    expectMotion(*vessel, false, 0, 0, "reading fixes again, the typed course 90 s old");
    expectDirection(*vessel, 45.0, 45.0, "reading fixes again");
}

// The own position is read with its quality. The ship sails north at 30 kn,
// its GPS giving a fix and a course a second; the GPS falls silent for ten
// minutes and comes back; then the navigator reckons by hand, without a
// course and with one, for a day. Per moment: the quality, where the ship is
// taken to be (none while not current), and the age of the last fix.
TEST(VesselTest, TheOwnPositionIsReadWithItsQualityThroughAnOutageAndDeadReckoningByHand) {
    ScopedClockOverride clock(100000);
    Instruments in;
    auto vessel = in.makeVessel();
    vessel->attachToInstruments();
    const auto truth = [](double second) { return GeoPos(55.5 + second / 7200.0, 11.25); };
    const auto fixAt = [&](int second) {
        clock.set(100000 + 1000L * second);
        in.gps.setPosition(truth(second));
        in.gps.handleSentence({"GPVTG", "000.0", "T", "", "M", "30.0", "N", "", "K", "A"});
    };
    using Q = PositionQuality;
    struct Moment {
        const char* name;
        // Program clock from the start, ms.
        long ms;
        Q quality;
        // Where the ship is taken to be while current, and the age of the last
        // fix (negative: none in this run).
        GeoPos where;
        double fixAge;
    };
    const GeoPos byHand(55.9, 11.4);
    // The fixes run for seconds 0-9; the outage to second 610; fixes 610-619;
    // by hand at rest from 620, with a course (north, 30 kn) from 700.
    const Moment moments[] = {
        {"before the GPS", -1, Q::NotCurrent, {}, -1.0},
        {"fixes", 9000, Q::Fix, truth(9), 0.0},
        {"the outage, the fix still current", 23000, Q::Fix, truth(9), 14.0},
        {"the outage, the fix stale", 24000, Q::NotCurrent, {}, 15.0},
        {"ten minutes into the outage", 609000, Q::NotCurrent, {}, 600.0},
        {"the first fix back", 610000, Q::Fix, truth(610), 0.0},
        {"by hand at rest", 660500, Q::DeadReckoning, byHand, 41.5},
        {"by hand with a course, between two steps", 760500, Q::DeadReckoning,
         GeoPos(55.9 + 60.5 / 7200.0, 11.4), 141.5},
        // The navigator's reckoning stands for as long as it is chosen.
        {"by hand with a course, a day on", 760500 + 86400000, Q::DeadReckoning,
         GeoPos(55.9 + (60.5 + 86400.0) / 7200.0, 11.4), 141.5 + 86400.0},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        if (m.ms >= 0) {
            const int second = static_cast<int>(m.ms / 1000);
            if (second < 10) {
                for (int s = 0; s <= second; ++s) fixAt(s);
            } else if (second == 610) {
                fixAt(610);
            } else if (second == 660) {
                for (int s = 611; s < 620; ++s) fixAt(s);
                clock.set(100000 + 620000);
                in.gps.handleSentence({"GPVTG", "", "T", "", "M", "0.0", "N", "", "K", "A"});
                in.gps.setPosType(GPS::PosTypeDeadReckoning);
                vessel->clearPositionFilter();
                in.gps.setPosition(byHand);
                for (long ms = 621000; ms <= 660000; ms += 1000) {
                    clock.set(100000 + ms);
                    in.gps.deadReckoningStep();
                }
            } else if (second == 760) {
                clock.set(100000 + 700000);
                vessel->clearPositionFilter();
                in.gps.setPosition(byHand);
                in.gps.setSpeedAndCourse(30.0, 0.0);
                for (long ms = 701000; ms <= 760000; ms += 1000) {
                    clock.set(100000 + ms);
                    in.gps.deadReckoningStep();
                }
            }
            clock.set(100000 + m.ms);
        }
        const OwnPosition own = vessel->getOwnPosition();
        EXPECT_EQ(own.getQuality(), m.quality);
        EXPECT_EQ(own.isCurrent(), m.quality != Q::NotCurrent);
        ASSERT_EQ(own.current().has_value(), m.quality != Q::NotCurrent);
        if (own.current()) {
            EXPECT_LT(milesBetween(*own.current(), m.where), 0.5 / 1852.0);
        }
        ASSERT_EQ(own.lastFixAgeSeconds().has_value(), m.fixAge >= 0.0);
        if (own.lastFixAgeSeconds()) {
            EXPECT_NEAR(*own.lastFixAgeSeconds(), m.fixAge, 1e-9);
        }
    }
}

namespace {

// The depth database as the depth sensor sees it: what it stored, and when.
class SoundingRecorder : public DepthLogSink {
public:
    struct Sounding {
        GeoPos place;
        long clockMs;
    };
    class AllDepths : public SampleFilter {
    public:
        bool accept(const double&) override { return true; }
    };
    std::unique_ptr<SampleFilter> createSampleFilter() override { return std::make_unique<AllDepths>(); }
    bool addDepth(double lat, double lon, double) override {
        stored.push_back({GeoPos(lat, lon), zelvo::platform::clockMs()});
        return true;
    }
    std::vector<Sounding> stored;
};

} // namespace

// A second at a time the ship sails north at 30 kn; its GPS sends GLL fixes
// stamped with the receiver's time (noon at the start), the echo sounder a
// depth after each. Per phase, from a second on: what the vessel says of its
// position (quality, reason, the jump and the age that go with it), and that
// the depth sensor stores soundings only at a fix it took, where the ship is.
TEST(VesselTest, EachReasonTheOwnPositionIsNotCurrentIsToldAndNoSoundingIsStoredOffTheShip) {
    ScopedClockOverride clock(100000);
    Instruments in;
    in.gps.setPosType(GPS::PosTypeGLL);
    auto vessel = in.makeVessel();
    vessel->attachToInstruments();
    SoundingRecorder soundings;
    DepthDBSensor sensor(&in.echoSounder, vessel.get(), &soundings);
    const auto truth = [](int second) { return GeoPos(55.5 + second / 7200.0, 11.25); };
    constexpr double Noon = 12 * 3600.0;

    enum Gps { Fixes, OffEast, Replayed, Silent, ByHand };
    using Q = PositionQuality;
    using R = NotCurrentReason;
    struct Phase {
        const char* name;
        Gps gps;
        int seconds;
        // From this second of the phase on (before: as the phase before left it).
        int from;
        Q quality;
        R reason;
    };
    const Phase phases[] = {
        {"no fix yet", Silent, 3, 0, Q::NotCurrent, R::NoFixThisRun},
        {"fixes", Fixes, 20, 0, Q::Fix, R::None},
        {"fixes 1.5 nm east, held back", OffEast, 3, 0, Q::NotCurrent, R::HeldBack},
        {"fixes back", Fixes, 5, 0, Q::Fix, R::None},
        {"a receiver replaying fixes 10 minutes old", Replayed, 12, 0, Q::NotCurrent, R::Replayed},
        {"fixes back after the replay", Fixes, 5, 0, Q::Fix, R::None},
        {"fixes held back, then none", OffEast, 2, 0, Q::NotCurrent, R::HeldBack},
        {"none after the hold", Silent, 20, 14, Q::NotCurrent, R::NoFixLately},
        {"fixes back after the outage", Fixes, 5, 0, Q::Fix, R::None},
        {"dead reckoning by hand", ByHand, 30, 0, Q::DeadReckoning, R::None},
    };
    int second = 0;
    int lastFix = -1;
    Q leftQuality = Q::NotCurrent;
    R leftReason = R::NoFixThisRun;
    for (const Phase& phase : phases) {
        if (phase.gps == ByHand) {
            // As the manual position dialog enters it, with a course typed in.
            in.gps.setPosType(GPS::PosTypeDeadReckoning);
            vessel->clearPositionFilter();
            in.gps.setPosition(truth(second));
            in.gps.setSpeedAndCourse(30.0, 0.0);
        }
        for (int i = 0; i < phase.seconds; ++i, ++second) {
            SCOPED_TRACE(std::string(phase.name) + ", second " + std::to_string(i));
            std::string text;
            switch (phase.gps) {
            case Fixes: text = instrumenttest::gllSentence(truth(second), Noon + second); break;
            case OffEast: text = instrumenttest::gllSentence(truth(second).greatCircleDestination(90.0, 1.5), Noon + second); break;
            case Replayed: text = instrumenttest::gllSentence(truth(second - 600), Noon + second - 600); break;
            case Silent:
            case ByHand: break;
            }
            if (phase.gps == Fixes) lastFix = second;
            const std::size_t storedBefore = soundings.stored.size();
            in.feed(clock, text + sentence("SDDBT,65.6,f,20.0,M,10.9,F"));
            if (phase.gps == ByHand) in.gps.deadReckoningStep();

            const OwnPosition own = vessel->getOwnPosition();
            const bool settled = i >= phase.from;
            EXPECT_EQ(own.getQuality(), settled ? phase.quality : leftQuality);
            EXPECT_EQ(own.reason(), settled ? phase.reason : leftReason);
            if (own.reason() == R::HeldBack) {
                EXPECT_NEAR(own.jumpMiles(), 1.5, 0.05);
            }
            if (own.reason() == R::NoFixLately) {
                ASSERT_TRUE(own.lastFixAgeSeconds());
                EXPECT_NEAR(*own.lastFixAgeSeconds(), second - lastFix, 1e-9);
            }
            // A sounding goes only with a fix the vessel took this second.
            EXPECT_EQ(soundings.stored.size() - storedBefore, phase.gps == Fixes ? 1u : 0u);
        }
        leftQuality = phase.quality;
        leftReason = phase.reason;
    }
    // Every sounding lies within a metre of where the ship was as it was sounded.
    ASSERT_FALSE(soundings.stored.empty());
    for (const SoundingRecorder::Sounding& s : soundings.stored) {
        const int at = static_cast<int>((s.clockMs - 100000) / 1000) - 1;
        EXPECT_LT(milesBetween(s.place, truth(at)), 1.0 / 1852.0) << "a sounding " << milesBetween(s.place, truth(at)) * 1852.0
                                                                 << " m from the ship, second " << at;
    }
}

// The receiver's time goes round at midnight: a fix stamped just after it
// follows one stamped just before, and one stamped before the last fix taken
// is refused, across midnight too.
TEST(VesselTest, AFixStampedEarlierThanTheLastOneTakenIsRefusedAcrossMidnightToo) {
    ScopedClockOverride clock(100000);
    Instruments in;
    in.gps.setPosType(GPS::PosTypeGLL);
    auto vessel = in.makeVessel();
    vessel->attachToInstruments();
    const GeoPos at(55.5, 11.25);
    const struct {
        double utc;
        bool taken;
    } fixes[] = {
        {86398.0, true}, {86399.5, true}, {0.5, true}, {1.5, true}, {86399.0, false}, {0.0, false},
        {1.5, true},     {3600.0, true},  {2.0, false}, {3601.0, true},
    };
    for (const auto& f : fixes) {
        SCOPED_TRACE(f.utc);
        in.feed(clock, instrumenttest::gllSentence(at, f.utc));
        EXPECT_EQ(vessel->getOwnPosition().isCurrent(), f.taken);
        EXPECT_EQ(vessel->getOwnPosition().reason(), f.taken ? NotCurrentReason::None : NotCurrentReason::Replayed);
    }
}
