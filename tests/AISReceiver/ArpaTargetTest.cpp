// Radar and AIS targets: placing, updating, naming, closest approach with the
// collision alarm, observers, descriptions and symbol shapes.
#include "AISReceiver/ArpaTarget.h"
#include "ArpaTestSupport.h"

#include "platform/dialogs/BitmapResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <tuple>

namespace {

using zelvo::test::RecordingTargetObserver;

class ArpaTargetTest : public zelvo::test::ArpaTestBase {};

TEST_F(ArpaTargetTest, NewTargetStandsAtItsStartUntilItsFirstFix) {
    ArpaTarget target(12, arpa.get());
    EXPECT_DOUBLE_EQ(target.getPosition().getLat(), 55.0476);
    EXPECT_DOUBLE_EQ(target.getPosition().getLon(), 10.5939);
    EXPECT_EQ(target.getStatus(), ArpaTarget::StatusAcquiring);
    EXPECT_EQ(target.getKind(), MovingObject::KindTarget);
    EXPECT_FALSE(target.isTCPAValid());

    target.setBearingAndRange(90.0, 2.0);
    double course = 0, distance = 0;
    ownPosition().greatCircleCourseDistanceTo(target.getPosition(), course, distance);
    EXPECT_NEAR(course, 90.0, 1e-6);
    EXPECT_NEAR(distance, 2.0, 1e-9);
    EXPECT_EQ(target.getBearing(), 90.0);
    EXPECT_EQ(target.getRange(), 2.0);
}

// A place the filter rejects is not taken: the target stays where it was and
// its track recorder hears nothing. A radar report's figures are the radar's
// all the same; an AIS report brings nothing else.
TEST_F(ArpaTargetTest, FixRejectedByThePositionFilterLeavesThePlace) {
    ArpaTarget radar(3, arpa.get());
    ArpaTarget ais(219000003, arpa.get());
    ais.targetType = ArpaTarget::AISTarget;
    RecordingTargetObserver radarTracker, aisTracker;
    radarTracker.setTarget(&radar);
    aisTracker.setTarget(&ais);
    const GeoPos near = ownPosition().greatCircleDestination(90.0, 1.0);
    for (int i = 0; i < 5; ++i) {
        radar.setBearingAndRange(90.0, 1.0);
        ais.setReportedPosition(near);
    }
    const GeoPos before = radar.getPosition();
    const long aisUpdated = ais.getLastUpdateTime();
    radarTracker.events.clear();
    aisTracker.events.clear();
    clock.advance(1000);
    // Ten nautical miles away from where the recent fixes lie.
    radar.setBearingAndRange(270.0, 10.0);
    ais.setReportedPosition(ownPosition().greatCircleDestination(270.0, 10.0));
    EXPECT_EQ(radar.getPosition(), before);
    EXPECT_EQ(radar.getBearing(), 270.0);
    EXPECT_EQ(radar.getRange(), 10.0);
    EXPECT_TRUE(radarTracker.events.empty());
    EXPECT_EQ(ais.getPosition(), before);
    EXPECT_NEAR(ais.getBearing(), 90.0, 1e-6);
    EXPECT_NEAR(ais.getRange(), 1.0, 1e-9);
    EXPECT_EQ(ais.getLastUpdateTime(), aisUpdated);
    EXPECT_TRUE(aisTracker.events.empty());
}

TEST_F(ArpaTargetTest, UpdatesReachTheTargetsObservers) {
    ArpaTarget target(5, arpa.get());
    RecordingTargetObserver first, second;
    first.setTarget(&target);
    second.setTarget(&target);
    EXPECT_TRUE(first.events.empty());
    clock.advance(500);
    target.setCourseAndSpeed(45.0, 12.5);
    EXPECT_EQ(target.getCourse(), 45.0);
    EXPECT_EQ(target.getHeading().value, 45.0);
    EXPECT_EQ(target.getSpeedMadeGood(), 12.5);
    EXPECT_EQ(target.getLastUpdateTime(), clock.now());
    target.setBearingAndRange(10.0, 1.0);
    target.setName("OSKAR");
    target.notifyAISDetails("details");
    const std::vector<std::string> expected{"speed 12.500000", "position", "name OSKAR", "details details"};
    EXPECT_EQ(first.events, expected);
    EXPECT_EQ(second.events, expected);

    // A name fixed by the user stays, and nobody is told.
    target.nameFixedByUser = true;
    target.setName("OTHER");
    EXPECT_EQ(target.getName(), "OSKAR");
    EXPECT_EQ(first.events.size(), expected.size());

    second.setTarget(nullptr);
    target.setCourseAndSpeed(0.0, 1.0);
    EXPECT_EQ(second.events.size(), expected.size());
}

TEST_F(ArpaTargetTest, DeletedTargetLeavesItsObserversAndItsAlarm) {
    RecordingTargetObserver tracker;
    auto target = std::make_unique<ArpaTarget>(21, arpa.get());
    tracker.setTarget(target.get());
    target->setCPAAndTCPA(0.1, 0.05);
    ASSERT_EQ(kernalSettings->getAlarms().size(), 1u);
    target.reset();
    EXPECT_EQ(tracker.getTarget(), nullptr);
    EXPECT_TRUE(tracker.events.empty());
    EXPECT_TRUE(kernalSettings->getAlarms().empty());
}

// Own ship at the origin steering north at 10 kn; the target placed by bearing
// and range and moving at its course and speed.
TEST_F(ArpaTargetTest, ClosestApproachRaisesAndClearsTheCollisionAlarm) {
    targetSettings->setCpaLimit(0.5);
    targetSettings->setTcpaLimit(960);
    ArpaTarget target(7, arpa.get());
    target.setBearingAndRange(0.0, 5.0);

    // Head-on: CPA 0, TCPA a quarter of an hour, within the 16 minutes.
    target.setCourseAndSpeed(180.0, 10.0);
    target.computeCPA(ownPosition(), 0.0, 10.0);
    EXPECT_NEAR(target.getCPA(), 0.0, 1e-6);
    ASSERT_TRUE(target.isTCPAValid());
    EXPECT_NEAR(target.getTCPA(), 0.25, 1e-6);
    EXPECT_TRUE(target.collisionAlarm);
    ASSERT_EQ(kernalSettings->getAlarms().size(), 1u);
    EXPECT_EQ(kernalSettings->getAlarms()[0].text, "Target no [7]: Collision Alarm");
    EXPECT_EQ(kernalSettings->getAlarms()[0].kind, 3);

    // Pulling away at 10 kn: the closest point lay half an hour ago.
    target.setCourseAndSpeed(0.0, 20.0);
    target.computeCPA(ownPosition(), 0.0, 10.0);
    EXPECT_NEAR(target.getTCPA(), -0.5, 1e-6);
    EXPECT_FALSE(target.collisionAlarm);
    EXPECT_TRUE(kernalSettings->getAlarms().empty());

    // 0.3 nm abeam, closing on the own track: closest in 54 s, the alarm.
    ArpaTarget abeam(17, arpa.get());
    abeam.setBearingAndRange(90.0, 0.3);
    abeam.setCourseAndSpeed(270.0, 10.0);
    abeam.computeCPA(ownPosition(), 0.0, 10.0);
    ASSERT_TRUE(abeam.isTCPAValid());
    EXPECT_NEAR(abeam.getTCPA(), 54.0 / 3600.0, 1e-9);
    EXPECT_TRUE(abeam.collisionAlarm);
    ASSERT_EQ(kernalSettings->getAlarms().size(), 1u);
    // It turns to the own course and speed: inside the CPA limit, but the
    // distance never shrinks; no time, no alarm, and the one it had is gone.
    abeam.setCourseAndSpeed(0.0, 10.0);
    abeam.computeCPA(ownPosition(), 0.0, 10.0);
    EXPECT_FALSE(abeam.isTCPAValid());
    EXPECT_NEAR(abeam.getCPA(), 0.3, 1e-6);
    EXPECT_FALSE(abeam.collisionAlarm);
    EXPECT_TRUE(kernalSettings->getAlarms().empty());
}

// Between reports a target moves on from its last report by its own course and
// speed; a report that changes only the motion goes on from where the target had
// got to. The target windows hear of it, the track recorder does not: no fix.
TEST_F(ArpaTargetTest, BetweenReportsTheTargetMovesOnFromItsLastReport) {
    ArpaTarget target(5, arpa.get());
    RecordingTargetObserver tracker;
    tracker.setTarget(&target);
    target.setBearingAndRange(0.0, 2.0);
    target.setCourseAndSpeed(180.0, 12.0);
    const GeoPos reported = target.getPosition();
    const long reportedAt = target.getLastUpdateTime();
    tracker.events.clear();
    windows.events.clear();

    clock.advance(30000); // 0.1 nm at 12 kn
    target.followOwnShip(ownPosition(), 0.0, 0.0);
    EXPECT_NEAR(target.getRange(), 1.9, 1e-9);
    EXPECT_NEAR(target.getPosition().getLat(), reported.getLat() - 0.1 / 60.0, 1e-9);
    EXPECT_EQ(windows.events, std::vector<std::string>{"updated 5"});
    EXPECT_TRUE(tracker.events.empty());
    EXPECT_EQ(target.getLastUpdateTime(), reportedAt);

    // Turned east, no position in the report: 0.1 nm east of where it had got to.
    target.setCourseAndSpeed(90.0, 12.0);
    clock.advance(30000);
    target.followOwnShip(ownPosition(), 0.0, 0.0);
    const double east = (target.getPosition().getLon() - reported.getLon()) * 60.0 *
                        std::cos(target.getPosition().getLat() * std::numbers::pi / 180.0);
    // Flat-earth figures: good to a few millionths of a mile over 0.1 nm.
    EXPECT_NEAR((target.getPosition().getLat() - reported.getLat()) * 60.0, -0.1, 1e-5);
    EXPECT_NEAR(east, 0.1, 1e-5);
    EXPECT_NEAR(target.getRange(), std::hypot(1.9, 0.1), 1e-5);

    // Unknown motion, aids to navigation and base stations stay where reported.
    target.setBearingAndRange(0.0, 2.0);
    for (const auto& [stationType, course, speed] :
         {std::tuple{int(ArpaTarget::StationClassA), std::optional<double>(), std::optional<double>(12.0)},
          std::tuple{int(ArpaTarget::StationClassA), std::optional<double>(180.0), std::optional<double>()},
          std::tuple{int(ArpaTarget::StationAidToNavigation), std::optional<double>(180.0), std::optional<double>(12.0)},
          std::tuple{int(ArpaTarget::StationBase), std::optional<double>(180.0), std::optional<double>(12.0)}}) {
        target.aisStationType = stationType;
        target.setCourseAndSpeed(course, speed);
        clock.advance(60000);
        target.followOwnShip(ownPosition(), 0.0, 0.0);
        EXPECT_NEAR(target.getRange(), 2.0, 1e-9) << stationType;
    }
}

TEST_F(ArpaTargetTest, ClosestApproachUsesTheCurrentOwnPosition) {
    ArpaTarget target(8, arpa.get());
    // Placed 5 nm north of the own ship, then the own ship runs 2 nm north
    // without a new report of the target.
    target.setBearingAndRange(0.0, 5.0);
    target.setCourseAndSpeed(180.0, 10.0);
    target.computeCPA(ownPosition().greatCircleDestination(0.0, 2.0), 0.0, 10.0);
    EXPECT_NEAR(target.getTCPA(), 3.0 / 20.0, 1e-6);

    // Crossing: the target 3 nm east of the own ship's course, 5 nm ahead, heading
    // west at 10 kn; closest 0.4 h from now at sqrt(2) nm.
    double bearing = std::atan2(3.0, 5.0) * 180.0 / std::numbers::pi;
    ArpaTarget crossing(9, arpa.get());
    crossing.setBearingAndRange(bearing, std::sqrt(34.0));
    crossing.setCourseAndSpeed(270.0, 10.0);
    crossing.computeCPA(ownPosition(), 0.0, 10.0);
    EXPECT_NEAR(crossing.getTCPA(), 0.4, 1e-3);
    EXPECT_NEAR(std::fabs(crossing.getCPA()), std::sqrt(2.0), 1e-3);
}

TEST_F(ArpaTargetTest, OnlyNoticeableApproachChangesAreReported) {
    ArpaTarget target(4, arpa.get());
    target.setBearingAndRange(90.0, 3.0);
    target.setCourseAndSpeed(270.0, 10.0);
    target.computeCPA(ownPosition(), 0.0, 0.0);
    windows.events.clear();
    // The same geometry again: nothing to tell.
    target.computeCPA(ownPosition(), 0.0, 0.0);
    EXPECT_TRUE(windows.events.empty());
    // TCPA 3/10 h: a slower own ship changes it by far more than a second.
    target.computeCPA(ownPosition(), 180.0, 1.0);
    EXPECT_EQ(windows.events, std::vector<std::string>{"updated 4"});
}

TEST_F(ArpaTargetTest, RadarApproachIsStoredInHours) {
    targetSettings->setCpaLimit(1.0);
    targetSettings->setTcpaLimit(720);
    ArpaTarget target(11, arpa.get());
    clock.advance(2000);
    target.setCPAAndTCPA(0.8, 0.25);
    EXPECT_EQ(target.getLastUpdateTime(), clock.now());
    EXPECT_TRUE(target.isTCPAValid());
    // 0.25 h is beyond the 720 s limit.
    EXPECT_FALSE(target.collisionAlarm);
    target.setCPAAndTCPA(0.8, 0.19);
    EXPECT_TRUE(target.collisionAlarm);
}

// A radar that gives CPA and TCPA in its TTM keeps them: the own computation
// only tells the side on which the target passes, which the radar does not give.
TEST_F(ArpaTargetTest, RadarApproachStandsAndTakesOnlyItsSideFromTheGeometry) {
    targetSettings->setCpaLimit(1.0);
    targetSettings->setTcpaLimit(900);
    const double offset = std::atan2(0.3, 2.0) * 180.0 / std::numbers::pi;
    ArpaTarget target(21, arpa.get());
    // Overtaking from astern, 0.3 nm to the west of the own track.
    target.setBearingAndRange(180.0 + offset, std::hypot(2.0, 0.3));
    target.setCourseAndSpeed(0.0, 15.0);
    target.setCPAAndTCPA(0.8, 0.2);
    target.radarCPA = true;
    ASSERT_TRUE(target.collisionAlarm);
    for (int step = 0; step < 3; ++step) {
        target.computeCPA(ownPosition(), 0.0, 10.0);
        EXPECT_DOUBLE_EQ(target.getCPA(), -0.8); // port
        EXPECT_DOUBLE_EQ(target.getTCPA(), 0.2);
        EXPECT_TRUE(target.isTCPAValid());
        EXPECT_TRUE(target.collisionAlarm);
        ASSERT_EQ(kernalSettings->getAlarms().size(), 1u);
    }
    // The same on the starboard side.
    target.setBearingAndRange(180.0 - offset, std::hypot(2.0, 0.3));
    target.computeCPA(ownPosition(), 0.0, 10.0);
    EXPECT_DOUBLE_EQ(target.getCPA(), 0.8);
    // Without the radar's figures the own computation stands.
    target.radarCPA = false;
    target.computeCPA(ownPosition(), 0.0, 10.0);
    EXPECT_NEAR(target.getCPA(), 0.3, 1e-4);
    EXPECT_NEAR(target.getTCPA(), 0.4, 1e-4);
}

TEST_F(ArpaTargetTest, OnlyVesselsRaiseCollisionAlarms) {
    targetSettings->setCpaLimit(0.5);
    targetSettings->setTcpaLimit(960);
    const struct {
        const char* name;
        int targetType, stationType;
        bool alarm;
    } cases[] = {
        {"radar target", ArpaTarget::RadarTarget, ArpaTarget::StationUnknown, true},
        {"AIS, station not known yet", ArpaTarget::AISTarget, ArpaTarget::StationUnknown, true},
        {"AIS class A", ArpaTarget::AISTarget, ArpaTarget::StationClassA, true},
        {"AIS class B", ArpaTarget::AISTarget, ArpaTarget::StationClassB, true},
        {"AIS base station", ArpaTarget::AISTarget, ArpaTarget::StationBase, false},
        {"AIS aid to navigation", ArpaTarget::AISTarget, ArpaTarget::StationAidToNavigation, false},
    };
    for (const auto& c : cases) {
        ArpaTarget target(30, arpa.get());
        target.targetType = c.targetType;
        target.aisStationType = c.stationType;
        // 1 nm dead ahead, still; the own ship at 10 kn.
        target.setBearingAndRange(0.0, 1.0);
        target.computeCPA(ownPosition(), 0.0, 10.0);
        EXPECT_EQ(target.collisionAlarm, c.alarm) << c.name;
        EXPECT_EQ(kernalSettings->getAlarms().size(), c.alarm ? 1u : 0u) << c.name;
        target.setCPAAndTCPA(0.1, 0.05);
        EXPECT_EQ(target.collisionAlarm, c.alarm) << c.name;
    }
    // An alarm raised before the station was known goes when it turns out to be a buoy.
    ArpaTarget buoy(31, arpa.get());
    buoy.targetType = ArpaTarget::AISTarget;
    buoy.setBearingAndRange(0.0, 1.0);
    buoy.computeCPA(ownPosition(), 0.0, 10.0);
    ASSERT_TRUE(buoy.collisionAlarm);
    buoy.aisStationType = ArpaTarget::StationAidToNavigation;
    buoy.computeCPA(ownPosition(), 0.0, 10.0);
    EXPECT_FALSE(buoy.collisionAlarm);
    EXPECT_TRUE(kernalSettings->getAlarms().empty());
}

TEST_F(ArpaTargetTest, Descriptions) {
    ArpaTarget radar(12, arpa.get());
    EXPECT_EQ(radar.getDescription(), "Target no:\t12");

    ArpaTarget ais(219012345, arpa.get());
    ais.targetType = ArpaTarget::AISTarget;
    EXPECT_EQ(ais.getDescription(), "MMSI: N/A\nName: N/A\nCountry: N/A");
    ais.aisStationType = ArpaTarget::StationClassA;
    ais.classAReport.mmsi = 219012345;
    ais.classAReport.mmsiValid = true;
    ais.staticData.name = "NORDIC STAR";
    ais.staticData.nameValid = true;
    ais.staticData.country = "Denmark";
    ais.staticData.countryValid = true;
    EXPECT_EQ(ais.getDescription(), "Class A\nMMSI: 219012345\nName: NORDIC STAR\nCountry: Denmark");
    ais.aisStationType = ArpaTarget::StationBase;
    EXPECT_EQ(ais.getDescription().substr(0, 13), "Base Station\n");

    ArpaTarget odd(13, arpa.get());
    odd.targetType = 2;
    EXPECT_EQ(odd.getDescription(), "<unknown target type>");
}

TEST_F(ArpaTargetTest, PositionReportIdentityComesFromTheFirstValidReport) {
    ArpaTarget target(1, arpa.get());
    EXPECT_FALSE(target.getAISPositionReport().mmsiValid);
    target.classBReport.mmsi = 244123456;
    target.classBReport.mmsiValid = true;
    target.baseStationReport.country = "Denmark";
    target.baseStationReport.countryValid = true;
    EXPECT_EQ(target.getAISPositionReport().mmsi, 244123456);
    EXPECT_EQ(target.getAISCountry().country, "Denmark");
    // An aid to navigation has only its own report.
    ArpaTarget aid(2, arpa.get());
    aid.aidToNavigationReport.mmsi = 992191234;
    aid.aidToNavigationReport.mmsiValid = true;
    EXPECT_EQ(aid.getAISPositionReport().mmsi, 992191234);
}

TEST_F(ArpaTargetTest, SymbolShapes) {
    ArpaTarget target(1, arpa.get());
    Polygon2D triangle = target.getSymbolOutline();
    ASSERT_EQ(triangle.size(), 3u);
    EXPECT_NEAR(triangle[1].x, 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(triangle[2].y, 1.0 / 3.0, 1e-12);
    EXPECT_EQ(target.getHullOutline().size(), 15u);

    // Heading north, north up: the bow points to the top of the window.
    std::vector<QPointF> polygon = target.getSymbolPolygon(30, QPoint(100, 100), 0.0, 0.0);
    ASSERT_EQ(polygon.size(), 3u);
    EXPECT_NEAR(polygon[2].x(), 100.0, 1e-9);
    EXPECT_NEAR(polygon[2].y(), 80.0, 1e-9);
    // Heading east with the chart turned 90 degrees: the bow points up again.
    polygon = target.getSymbolPolygon(30, QPoint(100, 100), 90.0, 90.0);
    EXPECT_NEAR(polygon[2].y(), 80.0, 1e-9);

    target.aisStationType = ArpaTarget::StationBase;
    EXPECT_EQ(target.getSymbolOutline().size(), 7u);
    EXPECT_EQ(target.getSymbolPolygon(30, QPoint(0, 0), 0.0, 0.0).size(), 7u);

    target.aisStationType = ArpaTarget::StationAidToNavigation;
    EXPECT_TRUE(target.getSymbolPolygon(30, QPoint(0, 0), 0.0, 0.0).empty());
    TargetPresentation info;
    EXPECT_TRUE(target.getTargetPresentation(info));
    EXPECT_EQ(info.aisStationType, 4);
}

TEST_F(ArpaTargetTest, AidToNavigationPictures) {
    const std::pair<int, int> table[] = {{0, 381}, {8, 381},  {9, 370},  {20, 370}, {10, 369}, {22, 371},
                                         {12, 372}, {13, 374}, {25, 375}, {15, 376}, {27, 377}, {17, 373},
                                         {29, 378}, {19, 368}, {30, 368}, {31, 380}};
    for (const auto& [aidType, resource] : table) EXPECT_EQ(ArpaTarget::aidTypeBitmapResource(aidType), resource) << aidType;

    ArpaTarget aid(992191234, arpa.get());
    aid.aisStationType = ArpaTarget::StationAidToNavigation;
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    zelvo::platform::registerBitmapResource(371, picture);
    aid.aidToNavigationReport.aidType = 22;
    EXPECT_TRUE(aid.getSymbolBitmap().isNull()); // the type is not valid yet
    aid.aidToNavigationReport.aidTypeValid = true;
    EXPECT_EQ(aid.getSymbolBitmap().size(), QSize(4, 4));
    aid.aisStationType = ArpaTarget::StationClassA;
    EXPECT_TRUE(aid.getSymbolBitmap().isNull());
    zelvo::platform::unregisterBitmapResource(371);
}

TEST_F(ArpaTargetTest, SequenceNumbersCountUp) {
    ArpaTarget first(1, arpa.get());
    ArpaTarget second(2, arpa.get());
    EXPECT_EQ(second.sequenceNumber, first.sequenceNumber + 1);
}

} // namespace
