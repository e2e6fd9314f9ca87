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
            target->followOwnShip(vessel->getOwnPosition().current(), own.known ? own.course : 0.0, own.known ? own.speed : 0.0);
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
        const bool taken = vessel->getOwnPosition().lastKnown() == ownShipAt(second, JumpEast);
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

namespace {

// Where a ship is at a second of the run that sails from `start` on `course`
// at `knots`.
GeoPos sailed(const GeoPos& start, double course, double knots, int second) {
    return start.greatCircleDestination(course, knots * second / 3600.0);
}

} // namespace

// The own ship sails north at 30 kn; its GPS falls silent for 10 minutes and
// comes back, gives fixes the filter holds back, then fixes a receiver replays
// 10 minutes late; then the navigator reckons by hand, without and with a course.
// Ahead: an AIS ship coming south at 10 kn that the outage's end finds 0.5 nm
// dead ahead of the real ship. Abeam: one 0.5 nm east sailing with the ship.
// The maximum distance is 5 nm. Each second the AIS reports, the kernel's
// step and the removal of distant targets; per phase what the targets show.
TEST_F(ArpaOwnPositionTest, AisFiguresComeOnlyFromACurrentOwnPositionAndNoTargetIsDroppedFromAStaleOne) {
    kernalSettings->setArpaTargetMaxDistInfinite(false);
    kernalSettings->setArpaTargetMaxDist(5);
    constexpr int OutageStart = 60, OutageEnd = 660;
    constexpr std::int32_t Ahead = 219000011, Abeam = 219000012;
    const GeoPos aheadAtEnd = ownShipAt(OutageEnd).greatCircleDestination(0.0, 0.5);
    const auto aheadAt = [&](int second) { return sailed(aheadAtEnd, 180.0, 10.0, second - OutageEnd); };
    const auto abeamAt = [&](int second) { return ownShipAt(second).greatCircleDestination(90.0, 0.5); };

    enum Gps { Fixes, Silent, HeldBack, Replayed, ByHandWithCourse, ByHandWithoutCourse };
    enum Figures { Known, Unknown };
    struct Phase {
        const char* name;
        Gps gps;
        int from, to;
        // What the own ship's figures of a listed target are: known (and then
        // within 10 m of the range from the current own position, the fix or
        // the reckoning) or unknown ("n/a": no range, no approach, no alarm).
        Figures figures;
    };
    const Phase phases[] = {
        {"fixes", Fixes, 0, OutageStart, Known},
        {"the outage while the fix is current", Silent, OutageStart, OutageStart + 14, Known},
        {"the outage once the fix is stale", Silent, OutageStart + 16, OutageEnd, Unknown},
        {"the fixes back", Fixes, OutageEnd, OutageEnd + 30, Known},
        {"fixes 1.5 nm east that the filter holds back", HeldBack, OutageEnd + 30, OutageEnd + 33, Unknown},
        {"the fixes back after the hold", Fixes, OutageEnd + 33, OutageEnd + 40, Known},
        {"a receiver replaying fixes 10 minutes old", Replayed, OutageEnd + 40, OutageEnd + 52, Unknown},
        {"the fixes back after the replay", Fixes, OutageEnd + 52, OutageEnd + 60, Known},
        {"dead reckoning by hand without a course", ByHandWithoutCourse, OutageEnd + 60, OutageEnd + 90, Known},
        {"dead reckoning by hand with a course", ByHandWithCourse, OutageEnd + 90, OutageEnd + 120, Known},
    };
    // The receiver stamps each fix with its time of day: noon at the start.
    constexpr double Noon = 12 * 3600.0;
    int collisionAlarmSeconds = 0;
    for (const Phase& phase : phases) {
        if (phase.gps == ByHandWithCourse || phase.gps == ByHandWithoutCourse) {
            // Entered as the manual position dialog does.
            at(phase.from);
            // The receiver's course ends with its fixes.
            gps->handleSentence(nmeaFields("$GPVTG,,T,,M,0.0,N,,K,A"));
            gps->setPosType(GPS::PosTypeDeadReckoning);
            vessel->clearPositionFilter();
            gps->setPosition(ownShipAt(phase.from));
            if (phase.gps == ByHandWithCourse) gps->setSpeedAndCourse(30.0, 0.0);
        }
        for (int second = phase.from; second < phase.to; ++second) {
            SCOPED_TRACE(std::string(phase.name) + ", second " + std::to_string(second));
            at(second);
            if (phase.gps == Fixes) {
                gps->setFix(ownShipAt(second), Noon + second);
                gps->handleSentence(nmeaFields("$GPVTG,000.0,T,,M,30.0,N,,K,A"));
            }
            if (phase.gps == HeldBack) gps->setFix(ownShipAt(second).greatCircleDestination(90.0, 1.5), Noon + second);
            if (phase.gps == Replayed) gps->setFix(ownShipAt(second - 600), Noon + second - 600);
            if (phase.gps == ByHandWithCourse || phase.gps == ByHandWithoutCourse) gps->deadReckoningStep();
            watch->handleSentence(zelvo::test::positionReportFields(zelvo::test::positionReportOf(Ahead, aheadAt(second), 10.0, 180.0)));
            watch->handleSentence(zelvo::test::positionReportFields(zelvo::test::positionReportOf(Abeam, abeamAt(second), 30.0, 0.0)));
            followOwnShip();
            watch->removeExpiredTargets();

            const std::optional<GeoPos> own = vessel->getOwnPosition().current();
            ASSERT_EQ(own.has_value(), phase.figures == Known);
            for (const auto& [mmsi, truth] : {std::pair{Ahead, aheadAt(second)}, std::pair{Abeam, abeamAt(second)}}) {
                SCOPED_TRACE(mmsi == Ahead ? "ahead" : "abeam");
                ArpaTarget* target = watch->findTarget(mmsi);
                const double trueRange = milesBetween(own.value_or(ownShipAt(second)), truth);
                if (phase.figures == Known && trueRange > 5.0) {
                    EXPECT_EQ(target, nullptr) << "beyond the maximum distance from where the ship is";
                    continue;
                }
                ASSERT_NE(target, nullptr) << "not listed";
                EXPECT_TRUE(target->hasPlace());
                EXPECT_LT(milesBetween(target->getPosition(), truth), 1.0 / 1852.0) << "drawn off its report";
                if (phase.figures == Unknown) {
                    EXPECT_FALSE(target->hasBearingAndRange());
                    EXPECT_FALSE(target->isTCPAValid());
                    EXPECT_FALSE(target->collisionAlarm);
                    EXPECT_FALSE(alarmOf(mmsi));
                    continue;
                }
                ASSERT_TRUE(target->hasBearingAndRange());
                EXPECT_NEAR(target->getRange(), trueRange, 10.0 / 1852.0);
                if (mmsi == Ahead && target->isTCPAValid() && target->getTCPA() > 0.0) {
                    EXPECT_TRUE(target->collisionAlarm) << "closing dead ahead";
                    EXPECT_TRUE(alarmOf(mmsi));
                    collisionAlarmSeconds += phase.gps == Fixes && second >= OutageEnd;
                }
            }
        }
    }
    // The ship ahead is found at once when the fix comes back: about half a
    // mile off and closing, with its alarm.
    EXPECT_GT(collisionAlarmSeconds, 0);
}

// The navigator reckons by hand: a radar report is placed at once from where
// the reckoning puts the ship at the report, with a course and at rest
// without one, and its recorder is told; nothing waits for a fix that does not
// come.
TEST_F(ArpaOwnPositionTest, InDeadReckoningByHandARadarReportIsPlacedAtOnceFromTheReckonedPosition) {
    for (const bool withCourse : {false, true}) {
        SCOPED_TRACE(withCourse ? "with a course" : "without a course");
        const long startMs = withCourse ? 400000 : 100000;
        watch = std::make_unique<Arpa>(&kernel, ArpaRegistryKey);
        watch->setVessel(vessel.get());
        clock.set(startMs);
        gps->setPosType(GPS::PosTypeDeadReckoning);
        vessel->clearPositionFilter();
        gps->setPosition(ownShipAt(0));
        if (withCourse) gps->setSpeedAndCourse(30.0, 0.0);
        PlaceRecorder recorder;
        for (int tenths = 5; tenths < 600; tenths += 5) {
            // Half-second reports between the reckoning's steps of a second.
            clock.set(startMs + 100L * tenths);
            if (tenths % 10 == 0) gps->deadReckoningStep();
            const int second = tenths / 10;
            feedWatch(ttmAt(second));
            ArpaTarget* target = watch->findTarget(4);
            ASSERT_NE(target, nullptr);
            // The recorder hears of every place after the first, made with the target.
            if (recorder.getTarget() == nullptr) recorder.setTarget(target);
            ASSERT_TRUE(target->hasPlace()) << "not placed at once";
            ASSERT_EQ(recorder.places.size(), static_cast<std::size_t>(tenths / 5 - 1)) << "not placed at once";
            const GeoPos reckoned = withCourse ? GeoPos(55.5 + tenths / 72000.0, 11.25) : ownShipAt(0);
            EXPECT_LT(milesBetween(target->getPosition(), reckoned.greatCircleDestination(250.0, rangeAt(second))),
                      1.0 / 1852.0);
            if (!recorder.places.empty()) {
                EXPECT_EQ(recorder.places.back(), target->getPosition());
            }
            EXPECT_EQ(watch->getWaitingReportCount(), 0u);
        }
        watch.reset();
    }
}

// A radar target sailing east at 20 kn, the own ship north at 30 kn; the GPS
// falls silent for 10 minutes, in which the target makes 3.3 nm, far beyond
// the position filter's mile. The first report after the fix comes back is
// placed: the target's filter starts afresh from where its own motion took
// it, and does not hold the target back at a reckoned place.
TEST_F(ArpaOwnPositionTest, AfterAnOutageLongerThanTheFilterBridgesTheFirstReportIsPlaced) {
    const GeoPos targetStart = ownShipAt(0).greatCircleDestination(270.0, 1.0);
    const auto targetAt = [&](int second) { return sailed(targetStart, 90.0, 20.0, second); };
    const auto report = [&](int second) {
        double bearing = 0.0, range = 0.0;
        ownShipAt(second).greatCircleCourseDistanceTo(targetAt(second), bearing, range);
        char text[160];
        std::snprintf(text, sizeof text, "$RATTM,07,%.6f,%.3f,T,20.0,090.0,T,,,N,,T,,", range, bearing);
        feedWatch(text);
    };
    PlaceRecorder recorder;
    for (int second = 0; second < 30; ++second) {
        at(second);
        gps->setPosition(ownShipAt(second));
        gps->handleSentence(nmeaFields("$GPVTG,000.0,T,,M,30.0,N,,K,A"));
        report(second);
        if (recorder.getTarget() == nullptr) recorder.setTarget(watch->findTarget(7));
    }
    ASSERT_GT(recorder.places.size(), 20u);
    for (int second = 30; second < 630; ++second) {
        at(second);
        report(second);
    }
    for (int second = 630; second < 633; ++second) {
        at(second);
        const std::size_t before = recorder.places.size();
        gps->setPosition(ownShipAt(second));
        report(second);
        if (second == 630) continue;
        SCOPED_TRACE("second " + std::to_string(second));
        ASSERT_EQ(recorder.places.size(), before + 1) << "the report before held back";
        EXPECT_LT(milesBetween(recorder.places.back(), targetAt(second - 1)), 1.0 / 1852.0);
        EXPECT_EQ(watch->findTarget(7)->getPosition(), recorder.places.back());
    }
}

// A day of 1,000 radar targets reported once a second: each hour half a minute of
// fixes, of fixes that stop, of dead reckoning by hand without a course and
// with one. The reports waiting for a fix never hold more than a fix's
// lifetime of reports, whatever the position is.
TEST_F(ArpaOwnPositionTest, TheReportsWaitingForAFixStayWithinAFixsLifetimeThroughADay) {
    constexpr int Targets = 1000;
    constexpr std::size_t Bound = Targets * (Vessel::FixLifetimeMs / 1000 + 1);
    enum Gps { Fixes, FixesStop, ByHandWithoutCourse, ByHandWithCourse };
    std::vector<ArpaTarget*> targets;
    std::size_t longest = 0;
    for (int hour = 0; hour < 24; ++hour) {
        const Gps kind = static_cast<Gps>(hour % 4);
        const int start = hour * 3600;
        at(start);
        if (kind == ByHandWithoutCourse || kind == ByHandWithCourse) {
            gps->handleSentence(nmeaFields("$GPVTG,,T,,M,0.0,N,,K,A"));
            gps->setPosType(GPS::PosTypeDeadReckoning);
            vessel->clearPositionFilter();
            gps->setPosition(ownShipAt(start));
            if (kind == ByHandWithCourse) gps->setSpeedAndCourse(30.0, 0.0);
        } else {
            gps->setPosType(GPS::PosTypeGLL);
            vessel->clearPositionFilter();
        }
        for (int second = start; second < start + 30; ++second) {
            SCOPED_TRACE("hour " + std::to_string(hour) + ", second " + std::to_string(second - start));
            at(second);
            if (kind == Fixes || (kind == FixesStop && second < start + 5)) gps->setPosition(ownShipAt(second));
            if (kind == ByHandWithoutCourse || kind == ByHandWithCourse) gps->deadReckoningStep();
            if (targets.empty()) {
                for (int id = 1; id <= Targets; ++id) {
                    char text[96];
                    std::snprintf(text, sizeof text, "$RATTM,%d,%.4f,%.1f,T,10.0,090.0,T,,,N,,T,,", id,
                                  1.0 + id * 0.005, id * 0.36);
                    feedWatch(text);
                }
                watch->getTargets(targets);
                ASSERT_EQ(targets.size(), static_cast<std::size_t>(Targets));
            } else {
                for (ArpaTarget* target : targets) target->setBearingAndRange(target->getBearing(), target->getRange());
            }
            longest = std::max(longest, watch->getWaitingReportCount());
            ASSERT_LE(watch->getWaitingReportCount(), Bound);
        }
    }
    // The fixes that stop leave their last reports waiting: the bound is met,
    // not avoided.
    EXPECT_GE(longest, static_cast<std::size_t>(Targets));
}
