// One own position for every user, as the kernel runs them from the sentences
// on its port: the GPS's fixes (stamped with the receiver's time), an AIS ship
// on a collision course, the echo sounder, a route sailed with the autopilot
// steered by it, and the cursor and GPS panels open. Phase by phase: fixes, a
// fix the filter holds back, a receiver replaying the past, an outage that
// takes the ship through three arrival circles, and dead reckoning by hand.
#include "KernelTestSupport.h"

#include "../AISReceiver/AISTestSupport.h"
#include "../Instrument/InstrumentTestSupport.h"
#include "../RouteManager/RouteTestSupport.h"
#include "ComPort/ComPort.h"
#include "ComPort/NmeaChecksum.h"
#include "DepthDB/DepthDB.h"
#include "DepthDB/DepthDBFixture.h"
#include "Instrument/GPS.h"
#include "KernalSettings/KernalSettings.h"
#include "Panels/CursorDialog.h"
#include "Panels/DisplayCell.h"
#include "Panels/GPSDialog.h"
#include "PortDialogs/CommPortAssignDlg.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "RouteManager/RouteManager.h"
#include "Utility/StringUtility.h"
#include "Utility/ZelvoTimer.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "platform/Clock.h"
#include "support/FreshState.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Named: the kernel tests are compiled in units of several files.
namespace ownpositiontest {

using namespace kerneltest;
using zelvo::platform::ScopedClockOverride;

namespace {

// The ship sails north from 55.5 N 11.25 E at 30 kn: 1/120 nm a second.
GeoPos shipAt(int second) { return GeoPos(55.5 + second / 7200.0, 11.25); }
GeoPos milesNorth(double miles) { return GeoPos(55.5 + miles / 60.0, 11.25); }
// The receiver's time of the second: noon at the start.
double utcAt(int second) { return 12 * 3600.0 + second; }

double milesBetween(const GeoPos& a, const GeoPos& b) {
    double course = 0.0, distance = 0.0;
    a.greatCircleCourseDistanceTo(b, course, distance);
    return distance;
}

std::string sentence(const std::string& text) { return text + nmeaSentenceEnding(text); }

// An AIS ship 3 nm ahead at the start, coming south at 10 kn: on a collision
// course with the own ship; it reports every other second.
std::string aisReport(int second) {
    const GeoPos at = milesNorth(3.0).greatCircleDestination(180.0, 10.0 * second / 3600.0);
    return zelvo::test::positionReportSentence(zelvo::test::positionReportOf(219000001, at, 10.0, 180.0));
}

std::string productKey(const std::string& name) { return ProductRegistryKey + name; }

// The polling loop's stopwatch: each look at it is a twentieth of a second on,
// so a step polls its ports twice and goes on, whatever the machine's pace.
class SteppingCounter : public PerformanceCounter {
public:
    bool queryFrequency(std::int64_t& ticksPerSecond) const override {
        ticksPerSecond = 1000;
        return true;
    }
    std::int64_t queryCounter() const override { return ticks += 50; }

private:
    mutable std::int64_t ticks = 0;
};

std::optional<AlarmEntry> alarmOf(int kind) {
    for (const AlarmEntry& alarm : KernalSettings::getInstance()->getAlarms())
        if (alarm.kind == kind) return alarm;
    return std::nullopt;
}

class KernelOwnPositionTest : public KernelTest {
protected:
    void SetUp() override {
        DepthDB::nukeInstance();
        depths = zelvo::test::freshDir("depths");
        setDepthPath(depths.string() + "/");
        for (const char* instrument : {"Primary GPS", "ARPA", "EchoSounder", "AutoPilot"})
            writeRegistryInt(productKey(instrument), "com port no", 0);
        writeRegistryInt(productKey("Primary GPS"), "pos type", GPS::PosTypeGLL);
        writeRegistryString(CommPortAssignDlg::OpenCommPortsKey, CommPortAssignDlg::OpenCommPortsValue, "0");
        // Waypoints 1.5 nm astern of the start and every mile ahead of it;
        // within 0.3 nm one is reached.
        route_test::startFresh();
        std::vector<std::pair<double, double>> waypoints{{milesNorth(-1.5).getLat(), 11.25}};
        for (int mile = 1; mile <= 8; ++mile) waypoints.emplace_back(milesNorth(mile).getLat(), 11.25);
        RouteManager* routes = RouteManager::getInstance();
        routes->setActiveRoute(route_test::addRoute(waypoints));
        routes->setWpAlarmDist(0.3);
        routes->setAutoPilotSource(1);
    }
    void TearDown() override {
        KernelTest::TearDown();
        DepthDB::nukeInstance();
    }

    ZelvoKernal& startWatching() {
        ZelvoKernal& k = start();
        k.setPollingCounter(polling);
        KernalSettings* settings = KernalSettings::getInstance();
        settings->setIgnoreAlarms(false);
        settings->setArpaTargetMaxDistInfinite(true);
        StaticMovingObjectSettings::getInstance()->setCpaLimit(0.5);
        StaticMovingObjectSettings::getInstance()->setTcpaLimit(600);
        if (!k.getPanel(KernelPanel::Cursor)) k.cmOpenCursorDialog();
        if (!k.getPanel(KernelPanel::Gps)) k.cmOpenGpsDialog();
        return k;
    }

    // The soundings in the depth file.
    std::vector<DepthRecord> soundings() const { return depthtest::readDepthFile(depths / "depths.dat"); }

    std::filesystem::path depths;
    SteppingCounter polling;
};

std::string lastApb(ZelvoKernal& k) {
    const auto port = k.findOpenCommPort(0);
    if (port == k.getOpenComPorts().end()) return {};
    const std::string& out = (*port)->getOutputBuffer();
    const std::size_t at = out.rfind("$GPAPB,");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\r', at) - at);
}

} // namespace

TEST_F(KernelOwnPositionTest, EveryUserAsksTheVesselThroughHoldReplayOutageAndDeadReckoning) {
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = startWatching();
    auto* cursor = static_cast<CursorDialog*>(k.getPanel(KernelPanel::Cursor));
    auto* gpsPanel = static_cast<GPSDialog*>(k.getPanel(KernelPanel::Gps));
    ASSERT_TRUE(cursor && gpsPanel);

    enum Gps { Fixes, HeldBack, Replayed, Silent, ByHand };
    struct Phase {
        const char* name;
        Gps gps;
        int to;  // the phase runs to before this second
        // From this second of the phase on the position is as the phase says
        // (before: current, from the fix before it).
        int settles;
        bool current;
        // In the position alarm's text; the GPS panel's caption over its position.
        const char* alarmSays;
        const char* panelSays;
        // The APB's status: "A" valid, "V" void.
        const char* apb;
    };
    const Phase phases[] = {
        {"fixes", Fixes, 20, 0, true, "", "", "A"},
        {"fixes 1.5 nm east, held back", HeldBack, 23, 0, false, "held back, the fix jumped 1.5 nm", "held back", "V"},
        {"fixes back after the hold", Fixes, 30, 0, true, "", "", "A"},
        {"a receiver replaying fixes 10 minutes old", Replayed, 42, 0, false, "older than the last", "refused: older",
         "V"},
        {"fixes back after the replay", Fixes, 60, 0, true, "", "", "A"},
        {"an outage through three arrival circles", Silent, 420, 14, false, "no fix for", "", "V"},
        {"the first fixes after the outage", Fixes, 430, 0, true, "", "", "A"},
        {"dead reckoning by hand", ByHand, 460, 0, true, "", "", "V"},
    };

    int second = 0;
    bool everAlarmed = false;
    std::size_t storedBefore = 0;
    for (const Phase& phase : phases) {
        if (phase.gps == ByHand) {
            // As the manual position and course dialogs enter them.
            k.getActiveGPS()->setPosType(GPS::PosTypeDeadReckoning);
            k.setActiveGPSPosition(shipAt(second));
            k.getActiveGPS()->setSpeedAndCourse(30.0, 0.0);
        }
        const std::size_t phaseStart = soundings().size();
        for (const int from = second; second < phase.to; ++second) {
            SCOPED_TRACE(std::string(phase.name) + ", second " + std::to_string(second - from));
            std::string text;
            if (phase.gps == Fixes) text += instrumenttest::gllSentence(shipAt(second), utcAt(second));
            if (phase.gps == HeldBack) text += instrumenttest::gllSentence(shipAt(second).greatCircleDestination(90.0, 1.5), utcAt(second));
            if (phase.gps == Replayed) text += instrumenttest::gllSentence(shipAt(second - 600), utcAt(second - 600));
            if (phase.gps != Silent && phase.gps != ByHand) text += sentence("$GPVTG,000.0,T,,M,30.0,N,,K,A");
            if (second % 2 == 0) text += aisReport(second);
            text += sentence("$SDDBT,65.6,f,20.0,M,10.9,F");
            const bool collisionBefore = alarmOf(AlarmKindCollision).has_value();
            ASSERT_TRUE(k.simulateReceivedCommString(text));
            clock.advance(1000);
            k.singleStep();

            const bool settled = second - from >= phase.settles;
            const bool current = settled ? phase.current : true;
            ASSERT_EQ(k.getVessel()->getOwnPosition().isCurrent(), current);
            // The position alarm with its reason, whenever and only while the
            // position is not current.
            const std::optional<AlarmEntry> positionAlarm = alarmOf(AlarmKindGpsPositionInput);
            ASSERT_EQ(positionAlarm.has_value(), !current);
            if (positionAlarm) {
                EXPECT_NE(positionAlarm->text.find(phase.alarmSays), std::string::npos) << positionAlarm->text;
            }
            // A collision entry leaves for want of a position only as the
            // position alarm comes: the window never closes for it.
            const bool collision = alarmOf(AlarmKindCollision).has_value();
            if (collisionBefore && !collision && second < 250) {
                EXPECT_TRUE(positionAlarm) << "the collision alarm went with nothing in its place";
            }
            everAlarmed = everAlarmed || collision;
            if (everAlarmed && second < 420) {
                EXPECT_FALSE(KernalSettings::getInstance()->getAlarms().empty()) << "the alarm list emptied";
            }
            if (second < 250) {
                EXPECT_EQ(collision, current) << "the collision alarm from where the ship is";
            }
            // The cursor panel measures only from where the ship is.
            const std::string figures = cursor->getDirectionDistanceCell()->getValue();
            EXPECT_EQ(figures.find(" -") != std::string::npos, !current) << figures;
            // The GPS panel shows a fix held back or replayed as such, in
            // place of its figures.
            const std::string shown = gpsPanel->getPositionCell()->getValue();
            const std::string says = settled ? phase.panelSays : "";
            if (says.empty()) {
                EXPECT_NE(shown.find_first_of("0123456789"), std::string::npos) << shown;
            } else {
                EXPECT_EQ(shown, says);
            }
            // The autopilot steers by a fix only.
            const std::string apb = lastApb(k);
            ASSERT_FALSE(apb.empty());
            EXPECT_EQ(apb.substr(7, 2), std::string(settled ? phase.apb : "A") + ",") << apb;
        }
        // Soundings only at fixes, and there where the ship is.
        const std::vector<DepthRecord> stored = soundings();
        SCOPED_TRACE(phase.name);
        if (phase.gps == Fixes) {
            EXPECT_GT(stored.size(), phaseStart);
        } else {
            EXPECT_EQ(stored.size(), phaseStart) << "soundings stored off a fix";
        }
        for (std::size_t i = storedBefore; i < stored.size(); ++i) {
            double nearest = 1e9;
            for (int s = 0; s < second; ++s)
                nearest = std::min(nearest, milesBetween(GeoPos(stored[i].latitude, stored[i].longitude), shipAt(s)));
            EXPECT_LT(nearest * 1852.0, 1.0) << "a sounding off the ship";
        }
        storedBefore = stored.size();

        if (phase.gps == Silent) {
            // The way the ship sailed unseen took it through the circles of
            // the waypoints 1, 2 and 3 nm north: at the first fix the autopilot
            // is steered on to the one 4 nm north, dead ahead, not back.
            k.simulateReceivedCommString(instrumenttest::gllSentence(shipAt(second), utcAt(second)));
            clock.advance(1000);
            k.singleStep();
            ++second;
            const RouteNavigationState state = RouteManager::getInstance()->getNavigationState();
            EXPECT_EQ(state.nextWp, 4);
            const std::vector<std::string> fields = [&] {
                std::vector<std::string> f;
                splitString(lastApb(k), ',', f);
                return f;
            }();
            ASSERT_GE(fields.size(), 12u) << lastApb(k);
            EXPECT_EQ(fields[1], "A");
            EXPECT_EQ(fields[10], "5") << "the waypoint steered to";
            EXPECT_EQ(fields[11], "000") << "the bearing steered";
        }
    }
}

} // namespace ownpositiontest
