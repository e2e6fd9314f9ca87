// A short recorded trip replayed end to end: sentences on the simulated port, the
// instruments, the own vessel and its position filter, and the own-ship track with
// its depth points in a user map.
#include "ComPort/ComPort.h"
#include "ComPort/NmeaChecksum.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPoint.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "Tracker/VesselTracker.h"
#include "TrackerTestSupport.h"
#include "Vessel/Vessel.h"
#include "platform/Clock.h"

#include <cstdio>
#include <memory>

using namespace trackertest;
using zelvo::platform::ScopedClockOverride;

namespace {

std::string sentence(const std::string& body) {
    const std::string text = "$" + body;
    return text + nmeaSentenceEnding(text);
}

// One epoch of the trip as the instruments sent it.
struct Epoch {
    const char* time;
    const char* latitude; // ddmm.mmm
    double sog;
    double cog;
    double heading;
    double depthMetres;
};

// Northward at 6 knots, 15 s apart: 0.025 nm between fixes. The fix at 101045 is
// a receiver glitch 5 nm off.
const Epoch kTrip[] = {
    {"101000", "5630.000", 6.0, 0.0, 1.5, 21.0},  {"101015", "5630.025", 6.1, 0.5, 1.0, 20.6},
    {"101030", "5630.050", 6.0, 359.5, 0.5, 20.1}, {"101045", "5635.075", 6.0, 0.0, 0.5, 19.8},
    {"101100", "5630.100", 5.9, 0.0, 0.0, 19.5},  {"101115", "5630.125", 6.0, 0.0, 0.0, 19.0},
};

class TrackerTripTest : public StoreTest {};

TEST_F(TrackerTripTest, SentencesBecomeARecordedTrackWithDepths) {
    ScopedClockOverride clock(1000000);
    // Least 10 s and 20 thousandths of a mile between stored points.
    TrackLineSettings settings;
    settings.setFathoms(20);
    settings.save(OwnShipTrackerRegistryKey);
    // The GPS remembers where the vessel lay at the last exit, far from here.
    writeRegistryDouble(GPS::createGpsRegId(0), "lat", 56.7);
    writeRegistryDouble(GPS::createGpsRegId(0), "lon", 8.22);
    KernalSettings::getInstance()->setPositionFilterDistance(10);

    ComPort port(0);
    GPS gps(0);
    gps.setPosType(GPS::PosTypeGGA);
    Gyro gyro;
    EchoSounder echoSounder;
    for (Instrument* i : std::initializer_list<Instrument*>{&gps, &gyro, &echoSounder}) i->setComPort(&port);

    Vessel vessel(&gps, &gyro, &echoSounder, nullptr, nullptr, nullptr, nullptr);
    vessel.attachToInstruments();
    // Switched on before the first fix: nothing is stored from the remembered place.
    auto tracker = std::make_unique<VesselTracker>(OwnShipTrackerRegistryKey, map, &vessel);
    EXPECT_EQ(tracker->getLineId(), -1);

    std::vector<double> depths;
    for (const Epoch& e : kTrip) {
        // The sounder, the log and the gyro speak before the receiver's fix.
        char text[512];
        std::snprintf(text, sizeof text, "SDDBT,%.1f,f,%.1f,M,%.1f,F", e.depthMetres / 0.3048, e.depthMetres,
                      e.depthMetres / 1.8288);
        std::string input = sentence(text);
        std::snprintf(text, sizeof text, "GPVTG,%.1f,T,,M,%.1f,N,%.1f,K", e.cog, e.sog, e.sog * 1.852);
        input += sentence(text);
        std::snprintf(text, sizeof text, "HEHDT,%.1f,T", e.heading);
        input += sentence(text);
        std::snprintf(text, sizeof text, "GPGGA,%s,%s,N,00815.000,E,1,08,0.9,4.0,M,41.0,M,,", e.time, e.latitude);
        input += sentence(text);
        std::snprintf(text, sizeof text, "GPRMC,%s,A,%s,N,00815.000,E,%.1f,%.1f,131226,,,A", e.time, e.latitude, e.sog, e.cog);
        input += sentence(text);
        port.simulateInput(input);
        clock.advance(15000);
        port.singleStep();
        depths.push_back(echoSounder.getDepth());

        EXPECT_EQ(vessel.getSpeedMadeGood(), e.sog) << e.time;
        EXPECT_EQ(vessel.getCourseMadeGood(), e.cog) << e.time;
        EXPECT_EQ(vessel.getHeading().value, e.heading) << e.time;
    }
    // The glitch never reached the vessel.
    EXPECT_NEAR(vessel.getOwnPosition().lastKnown().getLat(), 56.5 + 0.125 / 60.0, 1e-9);
    const std::int32_t lineId = tracker->getLineId();
    ASSERT_NE(lineId, -1);
    tracker.reset();

    const auto line = FastPlotDB::getFastLine(map, lineId);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getLineType(), LINE_TYPE_TRACK);
    // Every accepted fix from the first on, each to the ten-millionth of a
    // degree the track holds its points to.
    const double minutes[] = {0.0, 0.025, 0.050, 0.100, 0.125};
    ASSERT_EQ(line->getNumberOfPoints(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(line->getPointPos(i).getLat(), 56.5 + minutes[i] / 60.0, 0.5e-7) << i;
        EXPECT_NEAR(line->getPointPos(i).getLon(), 8.25, 0.5e-7) << i;
    }
    // Speed and depth of the epoch each point came from (epochs 0, 1, 2, 4, 5).
    const int epochOf[] = {0, 1, 2, 4, 5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(line->getPointData(i).getSpeed(), kTrip[epochOf[i]].sog) << i;
        EXPECT_EQ(line->getPointData(i).getDepth(), depths[static_cast<std::size_t>(epochOf[i])]) << i;
    }

    // One depth point beside each stored point that had a fresh depth.
    for (std::int32_t id = 0; id < 5; ++id) {
        const auto point = FastPlotDB::getFastPoint(map, id);
        ASSERT_NE(point, nullptr) << id;
        EXPECT_TRUE(point->attributes.depthActive);
        EXPECT_NEAR(point->getLat(), line->getPointPos(id).getLat(), 1e-9);
        EXPECT_EQ(point->attributes.depth, line->getPointData(id).getDepth());
    }
    EXPECT_EQ(FastPlotDB::getFastPoint(map, 5), nullptr);
    for (Instrument* i : std::initializer_list<Instrument*>{&gps, &gyro, &echoSounder}) i->setComPort(nullptr);
}

} // namespace
