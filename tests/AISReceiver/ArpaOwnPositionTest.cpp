// The instrument on the own vessel, whose GPS the tests feed second by second:
// radar targets listed and alarmed from the radar's own figures whatever the
// GPS, placed and recorded only from where the own ship stood while its
// position was current; AIS targets and the radar cursor before the own ship
// has a position of this run.
#include "AISReceiver/Arpa.h"
#include "ArpaTestSupport.h"

#include "Instrument/GPS.h"
#include "Registry/Registry.h"
#include "Vessel/Vessel.h"
#include "Vessel/VesselTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using zelvo::test::nmeaFields;

// Where the own ship really is: sailing north from 55.5 N 11.25 E at 30 kn, a
// second's 1/120 nm; east: how far its fixes jumped east (degrees).
GeoPos ownShipAt(int second, double east = 0.0) { return GeoPos(55.5 + second / 7200.0, 11.25 + east); }

// A glitch of the GPS 6.8 nm east of the ship; a jump 1.7 nm east that stays.
constexpr double GlitchEast = 0.2;
constexpr double JumpEast = 0.05;

// Where the GPS started the run: 20 nm north of the ship.
const GeoPos GpsStart(55.5 + 20.0 / 60.0, 11.25);

double milesBetween(const GeoPos& a, const GeoPos& b) {
    double course = 0.0, distance = 0.0;
    a.greatCircleCourseDistanceTo(b, course, distance);
    return distance;
}

// Radar target 4 on 250 closing with the own ship at 12 kn from 1.5 nm: the
// radar's CPA 0, its TCPA the range over the closing speed.
double rangeAt(int second) { return 1.5 - 12.0 / 3600.0 * second; }
std::string ttmAt(int second) {
    char text[160];
    std::snprintf(text, sizeof text, "$RATTM,04,%.6f,250.0,T,35.9,018.3,T,0.00,%.4f,N,,T,,", rangeAt(second),
                  rangeAt(second) / 12.0 * 60.0);
    return text;
}

// The places a target's track recorder is told of.
class PlaceRecorder : public ArpaTargetObserver {
public:
    void newPosition(const GeoPos& p) override { places.push_back(p); }
    void newCourseMadeGood(const double&) override {}
    void newSpeedMadeGood(const double&) override {}
    void newName(const std::string&) override {}
    void setAISDetails(const std::string&) override {}
    std::vector<GeoPos> places;
};

// The pixels a target draws on a white chart of 8 km round the place, within
// the reach (pixels of 10 m) of it.
int drawnPixels(ArpaTarget& target, const GeoPos& place, int reach) {
    const vesseltest::FlatChartView view(place, 10.0, 800, 800);
    QImage image(800, 800, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    target.paint(painter, view);
    painter.end();
    int drawn = 0;
    for (int y = 400 - reach; y < 400 + reach; ++y)
        for (int x = 400 - reach; x < 400 + reach; ++x) drawn += image.pixel(x, y) != qRgb(255, 255, 255);
    return drawn;
}

class ArpaOwnPositionTest : public zelvo::test::ArpaTestBase {
protected:
    void SetUp() override {
        ArpaTestBase::SetUp();
        targetSettings->setCpaLimit(0.5);
        targetSettings->setTcpaLimit(600);
        ASSERT_TRUE(writeRegistryDouble(GPS::createGpsRegId(0), "lat", GpsStart.getLat()));
        ASSERT_TRUE(writeRegistryDouble(GPS::createGpsRegId(0), "lon", GpsStart.getLon()));
        gps = std::make_unique<GPS>(0);
        vessel = std::make_unique<Vessel>(gps.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        vessel->attachToInstruments();
        watch = std::make_unique<Arpa>(&kernel, ArpaRegistryKey);
        watch->setVessel(vessel.get());
    }
    void TearDown() override {
        watch.reset();
        vessel.reset();
        gps.reset();
        ArpaTestBase::TearDown();
    }

    void at(int second) { clock.set(100000 + 1000L * second); }
    void feedWatch(const std::string& sentence) { watch->handleSentence(nmeaFields(sentence)); }
    // The kernel's half-second step: the targets follow the own ship.
    void followOwnShip() {
        const Motion own = vessel->getMotion();
        std::vector<ArpaTarget*> targets;
        watch->getTargets(targets);
        for (ArpaTarget* target : targets)
            target->followOwnShip(vessel->getPosition(), own.known ? own.course : 0.0, own.known ? own.speed : 0.0);
    }
    bool alarmOf(int id) const {
        for (const AlarmEntry& alarm : kernalSettings->getAlarms())
            if (alarm.kind == AlarmKindCollision && alarm.id == id) return true;
        return false;
    }

    std::unique_ptr<GPS> gps;
    std::unique_ptr<Vessel> vessel;
    std::unique_ptr<Arpa> watch;
};

} // namespace

// A second at a time: the GPS's fix (or none, or one off the track), then the
// radar's report of target 4. The target is listed and alarmed from its first
// report on with the radar's range; it is placed (and its recorder told) only
// once a fix shows where the own ship stood at a report, and then within a
// metre of where the radar puts it from there.
TEST_F(ArpaOwnPositionTest, RadarTargetsAreAlarmedAtOnceAndPlacedOnlyFromACurrentOwnPosition) {
    enum Gps { Silent, OnTrack, Glitch };
    struct Phase {
        const char* name;
        Gps gps;
        // A second each: '+' when the fix placed the report of the second before.
        const char* placesReportBefore;
    };
    const Phase phases[] = {
        {"radar before the GPS", Silent, "---"},
        {"fixes", OnTrack, "-+++"},
        {"outage of 20 s", Silent, "--------------------"},
        {"the fix back", OnTrack, "-++"},
        {"a glitch the filter refuses", Glitch, "-"},
        {"fixes after the glitch", OnTrack, "-++++++++"},
    };
    PlaceRecorder recorder;
    const auto expectReportApplied = [&](int second) {
        feedWatch(ttmAt(second));
        ArpaTarget* target = watch->findTarget(4);
        ASSERT_NE(target, nullptr) << "not listed";
        if (recorder.getTarget() == nullptr) recorder.setTarget(target);
        EXPECT_NEAR(target->getRange(), rangeAt(second), 1e-6);
        EXPECT_DOUBLE_EQ(target->getBearing(), 250.0);
        EXPECT_NEAR(target->getTCPA() * 60.0, rangeAt(second) / 12.0 * 60.0, 1e-3);
        EXPECT_TRUE(target->collisionAlarm);
        EXPECT_TRUE(alarmOf(4));
        followOwnShip();
        EXPECT_TRUE(alarmOf(4)) << "after the step";
        EXPECT_NEAR(watch->findTarget(4)->getRange(), rangeAt(second), 0.005) << "after the step";
    };
    const auto expectPlaced = [&](std::size_t before, int report, double east) {
        ASSERT_EQ(recorder.places.size(), before + 1);
        const GeoPos radarPlace = ownShipAt(report, east).greatCircleDestination(250.0, rangeAt(report));
        EXPECT_LT(milesBetween(recorder.places.back(), radarPlace), 1.0 / 1852.0);
        EXPECT_EQ(watch->findTarget(4)->getPosition(), recorder.places.back());
    };

    int second = 0;
    for (const Phase& phase : phases) {
        for (std::size_t i = 0; phase.placesReportBefore[i] != '\0'; ++i, ++second) {
            SCOPED_TRACE(std::string(phase.name) + ", second " + std::to_string(second));
            at(second);
            const std::size_t before = recorder.places.size();
            if (phase.gps == OnTrack) gps->setPosition(ownShipAt(second));
            if (phase.gps == Glitch) gps->setPosition(ownShipAt(second, GlitchEast));
            if (phase.placesReportBefore[i] == '+') {
                ASSERT_NO_FATAL_FAILURE(expectPlaced(before, second - 1, 0.0));
            } else {
                EXPECT_EQ(recorder.places.size(), before);
            }
            if (second < 4) {
                EXPECT_FALSE(watch->findTarget(4) && watch->findTarget(4)->hasPlace());
                if (ArpaTarget* target = watch->findTarget(4)) {
                    EXPECT_EQ(drawnPixels(*target, ownShipAt(second), 400), 0);
                }
            }
            ASSERT_NO_FATAL_FAILURE(expectReportApplied(second));
        }
    }
    EXPECT_GT(drawnPixels(*watch->findTarget(4), watch->findTarget(4)->getPosition(), 20), 0);

    // A jump of the fixes that stays: the reports are not placed while the
    // filter refuses the new place, nor the one before the first fix it takes
    // there; from then on they are placed from the new place.
    SCOPED_TRACE("a jump that stays");
    int refused = 0;
    for (;; ++refused, ++second) {
        ASSERT_LT(refused, 9) << "the jump was never taken";
        at(second);
        const std::size_t before = recorder.places.size();
        gps->setPosition(ownShipAt(second, JumpEast));
        EXPECT_EQ(recorder.places.size(), before) << second;
        const bool taken = vessel->getPosition() == ownShipAt(second, JumpEast);
        ASSERT_NO_FATAL_FAILURE(expectReportApplied(second));
        if (taken) break;
    }
    EXPECT_GT(refused, 0);
    // The target's own filter holds its place back too until the reports at the
    // new place outweigh the old ones.
    const std::size_t placedBefore = recorder.places.size();
    for (int more = 0; more < 10; ++more) {
        at(++second);
        const std::size_t before = recorder.places.size();
        gps->setPosition(ownShipAt(second, JumpEast));
        if (recorder.places.size() > before) {
            ASSERT_NO_FATAL_FAILURE(expectPlaced(before, second - 1, JumpEast));
        }
        ASSERT_NO_FATAL_FAILURE(expectReportApplied(second));
    }
    EXPECT_GT(recorder.places.size(), placedBefore) << "never placed from the new place";
}

// The GPS starts 20 nm north of the ship and has given no fix. AIS targets lie
// where they report themselves, at no known distance: none raises an alarm and
// the maximum distance keeps none away, not the one the start position would put
// close on a collision course, nor the real one that is close. The radar's
// cursor waits for a position too. The first fix measures them all.
TEST_F(ArpaOwnPositionTest, AisTargetsBeforeTheFirstFixLieWhereTheyReportAtNoKnownDistance) {
    kernalSettings->setArpaTargetMaxDistInfinite(false);
    kernalSettings->setArpaTargetMaxDist(12);
    // Near: 1.5 nm west-south-west of the ship closing at 12 kn. Start: 1.5 nm
    // north of the start position coming south at 10 kn, 21.5 nm from the ship.
    zelvo::test::PositionReport near, start;
    const GeoPos nearAt = ownShipAt(0).greatCircleDestination(250.0, 1.5);
    const GeoPos startAt = GpsStart.greatCircleDestination(0.0, 1.5);
    near.mmsi = 219000001;
    near.lat = nearAt.getLat();
    near.lon = nearAt.getLon();
    near.speedTenths = 120;
    near.courseTenths = 700;
    start.mmsi = 219000002;
    start.lat = startAt.getLat();
    start.lon = startAt.getLon();
    start.speedTenths = 100;
    start.courseTenths = 1800;
    feedWatch("$RARSD,,,,,,,,,1.0,090.0,,N,N,");
    for (int second = 0; second < 3; ++second) {
        at(second);
        for (const auto& report : {near, start}) watch->handleSentence(zelvo::test::positionReportFields(report));
        followOwnShip();
        watch->removeExpiredTargets();
        for (const std::int32_t mmsi : {near.mmsi, start.mmsi}) {
            SCOPED_TRACE(std::to_string(mmsi) + " at second " + std::to_string(second));
            ArpaTarget* target = watch->findTarget(mmsi);
            ASSERT_NE(target, nullptr);
            EXPECT_TRUE(target->hasPlace());
            EXPECT_FALSE(target->hasBearingAndRange());
            EXPECT_FALSE(target->isTCPAValid());
            EXPECT_FALSE(target->collisionAlarm);
            EXPECT_GT(drawnPixels(*target, target->getPosition(), 20), 0);
        }
        EXPECT_NEAR(watch->findTarget(near.mmsi)->getPosition().getLat(), near.lat, 1e-6);
        EXPECT_TRUE(kernalSettings->getAlarms().empty());
    }
    ASSERT_NE(watch->getArpaCursor(), nullptr);
    EXPECT_FALSE(watch->getArpaCursor()->hasPlace());
    {
        const vesseltest::FlatChartView view(GpsStart, 10.0, 400, 400);
        QImage image(400, 400, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        watch->getArpaCursor()->paint(painter, &view);
        painter.end();
        EXPECT_EQ(image, [] {
            QImage white(400, 400, QImage::Format_ARGB32);
            white.fill(Qt::white);
            return white;
        }()) << "the cursor drawn from where the GPS started";
    }

    // The first fix.
    at(3);
    gps->setPosition(ownShipAt(3));
    ASSERT_TRUE(watch->getArpaCursor()->hasPlace());
    EXPECT_NEAR(milesBetween(watch->getArpaCursor()->getPosition(), ownShipAt(3).greatCircleDestination(90.0, 1.0)),
                0.0, 1e-6);
    followOwnShip();
    ArpaTarget* closing = watch->findTarget(near.mmsi);
    ASSERT_TRUE(closing->hasBearingAndRange());
    EXPECT_NEAR(closing->getRange(), milesBetween(ownShipAt(3), closing->getPosition()), 1e-9);
    EXPECT_TRUE(closing->collisionAlarm);
    EXPECT_TRUE(alarmOf(near.mmsi));
    EXPECT_FALSE(alarmOf(start.mmsi));
    EXPECT_NEAR(watch->findTarget(start.mmsi)->getRange(), 21.5, 0.1);
    watch->removeExpiredTargets();
    EXPECT_EQ(watch->findTarget(start.mmsi), nullptr) << "beyond the 12 nm from where the ship is";
    EXPECT_NE(watch->findTarget(near.mmsi), nullptr);
}
