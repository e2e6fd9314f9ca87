// Sailing the active route: choosing, stepping and reaching waypoints, the
// cross-track error, the arrival times and the state kept across a restart.
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "RouteManager/ArrivalOnTheWay.h"
#include "RouteManager/RouteManager.h"
#include "RouteTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

using namespace route_test;

namespace {

// Three legs: 6 nm north, about 6.7 nm east, 6 nm south.
const std::vector<std::pair<double, double>> kUShape = {{56.0, 8.0}, {56.1, 8.0}, {56.1, 8.2}, {56.0, 8.2}};

GeoPos wp(int i) { return GeoPos(kUShape[static_cast<std::size_t>(i)].first, kUShape[static_cast<std::size_t>(i)].second); }

double bearing(const GeoPos& from, const GeoPos& to) {
    double course = 0.0;
    double distance = 0.0;
    from.rhumbCourseDistanceTo(to, course, distance);
    return course;
}

double distance(const GeoPos& from, const GeoPos& to) {
    double course = 0.0;
    double nm = 0.0;
    from.rhumbCourseDistanceTo(to, course, nm);
    return nm;
}

class RouteNavigation : public ::testing::Test {
protected:
    void SetUp() override {
        startFresh();
        manager = RouteManager::getInstance();
        route = addRoute(kUShape, "U");
        ASSERT_NE(route, -1);
        manager->setActiveRoute(route);
    }

    RouteManager* manager = nullptr;
    std::int32_t route = -1;
};

} // namespace

TEST_F(RouteNavigation, SailsAThreeLegRouteWaypointByWaypointAndEndsAtItsLastWaypoint) {
    // The vessel steers for the next waypoint at 12 knots while a current sets it
    // to starboard; the heartbeat updates every 0.1 nm of way.
    constexpr double speed = 12.0;
    GeoPos vessel(55.97, 8.0);
    double heading = 0.0;
    std::vector<int> reached;
    int lastNext = -1;
    bool ended = false;
    for (int step = 0; step < 400 && !ended; ++step) {
        const bool computed = manager->updateNavigation(vessel, heading, speed);
        const RouteNavigationState s = manager->getNavigationState();
        if (!computed) {
            // Only the end of the route stops the state from being computed.
            ASSERT_TRUE(s.routeEnded) << "step " << step;
            ended = true;
            break;
        }
        ASSERT_TRUE(s.dataValid);
        ASSERT_GE(s.nextWp, 0);
        if (lastNext != -1 && s.nextWp != lastNext) {
            // Advanced inside the arrival circle; bearing and distance still name
            // the waypoint just reached, the route-end distance already runs from
            // the new next waypoint.
            reached.push_back(lastNext);
            EXPECT_LE(s.distanceToNextWp, 0.5);
            EXPECT_GT(s.distanceToNextWp, 0.3);
            EXPECT_NEAR(s.distanceToNextWp, distance(vessel, wp(lastNext)), 1e-9);
            EXPECT_EQ(s.prevWp, lastNext);
        }
        lastNext = s.nextWp;
        // The route-end distance is the distance to go plus the rest of the route.
        std::unique_ptr<FastLine> line = manager->getRouteLine(route);
        ASSERT_TRUE(line);
        EXPECT_NEAR(s.distanceToRouteEnd, s.distanceToNextWp + line->getLength(s.nextWp, 3), 1e-9);
        // Arrival times at 12 knots.
        ASSERT_TRUE(s.etaValid);
        EXPECT_NEAR(s.hoursToNextWp, s.distanceToNextWp / speed, 1e-12);
        EXPECT_NEAR(s.hoursToRouteEnd, s.distanceToRouteEnd / speed, 1e-12);
        // Pushed to starboard of every leg (the vessel steers for the waypoint, not
        // back to the track); on the track the error is positive or zero.
        if (s.xteValid && step > 5) {
            EXPECT_LT(s.xte, 0.0) << "step " << step << " next " << s.nextWp;
        }
        if (step == 0) {
            EXPECT_GE(s.xte, 0.0);
        }

        heading = s.bearingToNextWp;
        vessel = vessel.rhumbDestination(heading, 0.1).rhumbDestination(heading + 90.0, 0.004);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
    // The last waypoint was reached: no wrap round to the first waypoint.
    EXPECT_LE(distance(vessel, wp(3)), 0.5);
    RouteNavigationState s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, -1);
    EXPECT_FALSE(s.dataValid);
    EXPECT_EQ(manager->getActiveRoute(), route);

    // Even turned towards the start, with the first waypoints ahead, the route is
    // not taken up again by itself ...
    const double towardsStart = bearing(vessel, wp(0));
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(manager->updateNavigation(vessel, towardsStart, speed));
        vessel = vessel.rhumbDestination(towardsStart, 0.1);
    }
    s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, -1);
    EXPECT_TRUE(s.routeEnded);
    // ... but the navigator can take it up again: stepping on by command goes
    // round to the first waypoint.
    ASSERT_TRUE(manager->selectNextWaypoint(vessel, true));
    EXPECT_FALSE(manager->getNavigationState().routeEnded);
    EXPECT_TRUE(manager->updateNavigation(vessel, towardsStart, speed));
    s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 0);
    EXPECT_TRUE(s.useGhostPos);
}

TEST_F(RouteNavigation, SailingBackwardsEndsAtTheFirstWaypoint) {
    manager->setSailBackwards(true);
    // Just short of waypoint 1 coming from waypoint 2.
    const GeoPos vessel = wp(1).rhumbDestination(90.0, 0.2);
    ASSERT_TRUE(manager->restartRouteSailing(vessel, 270.0));
    RouteNavigationState s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 1);
    EXPECT_EQ(s.prevWp, 2);
    EXPECT_EQ(s.nextNextWp, 0);
    // Reaching waypoint 1 makes waypoint 0 the next, the last in this direction.
    ASSERT_TRUE(manager->updateNavigation(vessel, 270.0, 5.0));
    s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 0);
    EXPECT_EQ(s.prevWp, 1);
    EXPECT_EQ(s.nextNextWp, -1);
    EXPECT_FALSE(s.nextNominalCourseValid);
    // For this one update the distance is that to the waypoint just reached, and
    // nothing lies beyond the new next waypoint.
    EXPECT_NEAR(s.distanceToNextWp, 0.2, 1e-6);
    EXPECT_NEAR(s.distanceToRouteEnd, s.distanceToNextWp, 1e-9);
    // Reaching it ends sailing; the direction is kept.
    EXPECT_FALSE(manager->updateNavigation(wp(0).rhumbDestination(0.0, 0.1), 180.0, 5.0));
    s = manager->getNavigationState();
    EXPECT_TRUE(s.routeEnded);
    EXPECT_EQ(s.nextWp, -1);
    EXPECT_TRUE(s.sailBackwards);
    // Turning round (sailing forwards) starts the route anew from where the vessel is.
    manager->setSailBackwards(false);
    EXPECT_TRUE(manager->updateNavigation(wp(0).rhumbDestination(180.0, 1.0), 0.0, 5.0));
    s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 0);
    EXPECT_TRUE(s.useGhostPos);
}

TEST_F(RouteNavigation, CrossTrackErrorIsNegativeToStarboardAndPositiveOnTheTrackOrToPort) {
    // On the leg from waypoint 0 to waypoint 1 (due north).
    const GeoPos onTrack = wp(0).rhumbDestination(0.0, 4.0);
    ASSERT_TRUE(manager->restartRouteSailing(onTrack, 0.0));
    ASSERT_EQ(manager->getNavigationState().nextWp, 1);
    ASSERT_EQ(manager->getNavigationState().prevWp, 0);
    struct Case {
        const char* where;
        double side;      // degrees from the track's direction
        double offset;    // nautical miles
        int sign;         // expected sign: -1, 0 (zero or positive), +1
    } cases[] = {
        {"on the track", 90.0, 0.0, 0},
        {"0.2 nm to starboard", 90.0, 0.2, -1},
        {"1 nm to starboard", 90.0, 1.0, -1},
        {"0.2 nm to port", 270.0, 0.2, 1},
        {"1 nm to port", 270.0, 1.0, 1},
    };
    for (const Case& c : cases) {
        const GeoPos p = onTrack.rhumbDestination(c.side, c.offset);
        ASSERT_TRUE(manager->updateNavigation(p, 0.0, 6.0)) << c.where;
        const RouteNavigationState s = manager->getNavigationState();
        ASSERT_TRUE(s.xteValid) << c.where;
        EXPECT_NEAR(std::fabs(s.xte), c.offset, 0.01) << c.where;
        if (c.sign < 0) {
            EXPECT_LT(s.xte, 0.0) << c.where;
        } else if (c.sign > 0) {
            EXPECT_GT(s.xte, 0.0) << c.where;
        } else {
            EXPECT_GE(s.xte, 0.0) << c.where;
        }
        // The course to the track points across it.
        if (c.sign < 0) {
            EXPECT_NEAR(std::fabs(s.courseToTrack - 270.0), 0.0, 1.0) << c.where;
        }
        if (c.sign > 0) {
            EXPECT_NEAR(std::fmod(s.courseToTrack + 360.0, 360.0), 90.0, 1.0) << c.where;
        }
        EXPECT_TRUE(s.nominalCourseValid);
        EXPECT_NEAR(s.nominalCourse, 0.0, 1e-6);
        EXPECT_TRUE(s.nextNominalCourseValid);
        EXPECT_NEAR(s.nextNominalCourse, bearing(wp(1), wp(2)), 1e-9);
    }
}

namespace {

// A point of the rhumb line from a to b, worked out here on its own: in the
// Mercator plane (longitude, isometric latitude) the line is straight, so both
// run linearly with the fraction f. Longitudes in degrees, a to b the short way.
GeoPos onRhumbLine(double latA, double lonA, double latB, double lonB, double f) {
    const double k = std::numbers::pi / 180.0;
    const double psiA = std::atanh(std::sin(latA * k));
    const double psiB = std::atanh(std::sin(latB * k));
    double dLon = lonB - lonA;
    if (dLon > 180.0) dLon -= 360.0;
    if (dLon < -180.0) dLon += 360.0;
    double lon = lonA + f * dLon;
    if (lon > 180.0) lon -= 360.0;
    if (lon < -180.0) lon += 360.0;
    return GeoPos(std::asin(std::tanh(psiA + f * (psiB - psiA))) / k, lon);
}

} // namespace

// Legs are drawn, given their nominal courses and sailed as rhumb lines: a vessel
// on the drawn line has no cross-track error, also far north where the great
// circle between the same waypoints bends a mile away from it.
TEST_F(RouteNavigation, CrossTrackErrorIsMeasuredToTheLegAsItIsDrawn) {
    struct Leg {
        const char* name;
        double latA, lonA, latB, lonB;
    } legs[] = {
        // 100 nm due east along 70 N.
        {"east along 70 N", 70.0, 0.0, 70.0, 100.0 / (60.0 * std::cos(70.0 * std::numbers::pi / 180.0))},
        {"west along 70 N", 70.0, 5.0, 70.0, -5.0},
        {"north-east at 69.5 N", 69.5, 10.0, 70.5, 16.0},
        {"south-west at 75 S", -74.0, -40.0, -75.5, -52.0},
        {"across the antimeridian at 70 N", 70.0, 178.0, 70.3, -177.0},
        {"due north", 60.0, 5.0, 61.0, 5.0},
    };
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.name);
        startFresh();
        manager = RouteManager::getInstance();
        const std::int32_t id = addRoute({{leg.latA, leg.lonA}, {leg.latB, leg.lonB}});
        ASSERT_NE(id, -1);
        manager->setActiveRoute(id);
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(manager->selectNextWaypoint(GeoPos(leg.latA, leg.lonA), false));
        ASSERT_EQ(manager->getNavigationState().nextWp, 1);
        ASSERT_EQ(manager->getNavigationState().prevWp, 0);
        const double course = bearing(GeoPos(leg.latA, leg.lonA), GeoPos(leg.latB, leg.lonB));
        for (const double f : {0.1, 0.5, 0.8}) {
            const GeoPos onLine = onRhumbLine(leg.latA, leg.lonA, leg.latB, leg.lonB, f);
            ASSERT_TRUE(manager->updateNavigation(onLine, course, 8.0));
            RouteNavigationState s = manager->getNavigationState();
            ASSERT_TRUE(s.xteValid);
            EXPECT_NEAR(s.xte, 0.0, 1e-6) << f;
            EXPECT_NEAR(s.nominalCourse, course, 1e-9);
            // Set off the line square to it: port is left of the track, positive.
            for (const double offset : {0.3, -0.3, 2.0, -2.0}) {
                const GeoPos off = onLine.rhumbDestination(course - 90.0, offset);
                ASSERT_TRUE(manager->updateNavigation(off, course, 8.0));
                s = manager->getNavigationState();
                ASSERT_TRUE(s.xteValid);
                EXPECT_NEAR(s.xte, offset, 1e-3 * std::fabs(offset)) << f << " " << offset;
                const double across = std::remainder(s.courseToTrack - (offset > 0 ? course + 90.0 : course - 90.0), 360.0);
                EXPECT_NEAR(across, 0.0, 0.1) << f << " " << offset;
            }
        }
    }
}

// Two waypoints in one place (or a search pattern of spacing 0) make a leg of no
// length: it has no direction, no cross-track error and no course; it is passed
// over, and the autopilot never gets a figure that is none.
TEST_F(RouteNavigation, LegsOfNoLengthArePassedOver) {
    startFresh();
    manager = RouteManager::getInstance();
    const std::vector<std::pair<double, double>> twice = {{57.0, 11.0}, {57.1, 11.0}, {57.1, 11.0}, {57.1, 11.0}, {57.2, 11.1}};
    const std::int32_t id = addRoute(twice);
    manager->setActiveRoute(id);
    auto at = [&](std::size_t i) { return GeoPos(twice[i].first, twice[i].second); };

    // Sailing forwards: arriving at waypoint 1 reaches 2 and 3 with it.
    GeoPos vessel = at(0).rhumbDestination(0.0, 4.0);
    ASSERT_TRUE(manager->restartRouteSailing(vessel, 0.0));
    ASSERT_EQ(manager->getNavigationState().nextWp, 1);
    vessel = at(1).rhumbDestination(180.0, 0.2);
    ASSERT_TRUE(manager->updateNavigation(vessel, 0.0, 6.0));
    RouteNavigationState s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 4);
    ASSERT_TRUE(s.xteValid);
    EXPECT_TRUE(std::isfinite(s.xte));
    EXPECT_LT(std::fabs(s.xte), 1.0);
    ASSERT_TRUE(s.nominalCourseValid);
    EXPECT_NEAR(s.nominalCourse, bearing(at(3), at(4)), 1e-9);
    ASSERT_TRUE(manager->updateNavigation(vessel, 0.0, 6.0));
    s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 4);
    EXPECT_LT(std::fabs(s.xte), 1.0);

    // Sailing backwards towards the three in one place: the leg runs from the
    // waypoint before them, and the course after them is that of the next leg.
    manager->setSailBackwards(true);
    vessel = at(1).rhumbDestination(bearing(at(1), at(4)), 2.0);
    ASSERT_TRUE(manager->restartRouteSailing(vessel, bearing(at(4), at(1))));
    ASSERT_TRUE(manager->updateNavigation(vessel, bearing(at(4), at(1)), 6.0));
    s = manager->getNavigationState();
    ASSERT_GE(s.nextWp, 1);
    ASSERT_LE(s.nextWp, 3);
    ASSERT_TRUE(s.xteValid);
    EXPECT_NEAR(s.xte, 0.0, 1e-6);
    EXPECT_NEAR(s.nominalCourse, bearing(at(4), at(1)), 1e-9);
    ASSERT_TRUE(s.nextNominalCourseValid);
    EXPECT_NEAR(s.nextNominalCourse, 180.0, 1e-9);

    // Every waypoint in one place: on the way there the leg starts at the vessel;
    // arriving ends the route.
    startFresh();
    manager = RouteManager::getInstance();
    const std::int32_t spot = addRoute({{57.0, 11.0}, {57.0, 11.0}, {57.0, 11.0}, {57.0, 11.0}});
    manager->setActiveRoute(spot);
    vessel = GeoPos(57.0, 11.0).rhumbDestination(200.0, 2.0);
    ASSERT_TRUE(manager->updateNavigation(vessel, 20.0, 6.0));
    s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 0);
    ASSERT_TRUE(s.xteValid);
    EXPECT_NEAR(s.xte, 0.0, 1e-6);
    vessel = GeoPos(57.0, 11.0).rhumbDestination(200.0, 0.1);
    EXPECT_FALSE(manager->updateNavigation(vessel, 20.0, 6.0));
    EXPECT_TRUE(manager->getNavigationState().routeEnded);
}

TEST_F(RouteNavigation, ADistanceExactlyEqualToTheArrivalRadiusAdvances) {
    const GeoPos vessel = wp(1).rhumbDestination(180.0, 0.7);
    ASSERT_TRUE(manager->restartRouteSailing(vessel, 0.0));
    ASSERT_EQ(manager->getNavigationState().nextWp, 1);
    const double d = distance(vessel, wp(1));
    manager->setWpAlarmDist(d * 0.999);
    ASSERT_TRUE(manager->updateNavigation(vessel, 0.0, 5.0));
    EXPECT_EQ(manager->getNavigationState().nextWp, 1);
    manager->setWpAlarmDist(d);
    ASSERT_TRUE(manager->updateNavigation(vessel, 0.0, 5.0));
    EXPECT_EQ(manager->getNavigationState().nextWp, 2);
}

TEST_F(RouteNavigation, RestartChoosesTheNearestWaypointWithALegStart) {
    struct Case {
        const char* where;
        GeoPos vessel;
        double direction;
        int next;
        int prev;
        bool ghost;
    } cases[] = {
        // Nearest to the first waypoint: the leg starts at the vessel.
        {"south of the start", wp(0).rhumbDestination(180.0, 2.0), 0.0, 0, -1, true},
        // Nearer to a later waypoint: the leg starts at the waypoint before it.
        {"near waypoint 2", wp(2).rhumbDestination(270.0, 1.0), 90.0, 2, 1, false},
        {"near the last waypoint", wp(3).rhumbDestination(0.0, 1.0), 0.0, 3, 2, false},
    };
    for (const Case& c : cases) {
        std::int32_t index = -7;
        ASSERT_TRUE(manager->findNextWaypoint(c.vessel, c.direction, index)) << c.where;
        const RouteNavigationState s = manager->getNavigationState();
        EXPECT_EQ(index, c.next) << c.where;
        EXPECT_EQ(s.nextWp, c.next) << c.where;
        EXPECT_EQ(s.prevWp, c.prev) << c.where;
        EXPECT_EQ(s.useGhostPos, c.ghost) << c.where;
        if (c.ghost) {
            EXPECT_TRUE(s.ghostPos == c.vessel) << c.where;
        }
        EXPECT_TRUE(s.nextWpPos == wp(c.next)) << c.where;
    }
}

TEST_F(RouteNavigation, NoWaypointAheadFindsNothingUntilOneIsSteppedTo) {
    // Beyond the end, heading away: waypoints 0..2 all lie behind.
    const GeoPos vessel = wp(3).rhumbDestination(180.0, 3.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(manager->updateNavigation(vessel, 180.0, 5.0));
        const RouteNavigationState s = manager->getNavigationState();
        EXPECT_EQ(s.nextWp, -1);
        EXPECT_FALSE(s.dataValid);
    }
    ASSERT_TRUE(manager->selectNextWaypoint(vessel, true));
    EXPECT_EQ(manager->getNavigationState().nextWp, 0);
    EXPECT_TRUE(manager->updateNavigation(vessel, 180.0, 5.0));

    // A route of one waypoint never has one ahead.
    const std::int32_t single = addRoute({{56.5, 8.5}});
    manager->setActiveRoute(single);
    EXPECT_FALSE(manager->updateNavigation(GeoPos(56.4, 8.5), 0.0, 5.0));
    EXPECT_EQ(manager->getNavigationState().nextWp, -1);
}

TEST_F(RouteNavigation, SteppingWrapsRoundAndKeepsAnEarlierLegStartWhenSteppingBack) {
    const GeoPos here(56.05, 8.1);
    const GeoPos there(56.06, 8.12);
    // From none: forwards to 0, backwards to the last.
    ASSERT_TRUE(manager->selectPreviousWaypoint(here, true));
    EXPECT_EQ(manager->getNavigationState().nextWp, 3);
    EXPECT_TRUE(manager->getNavigationState().ghostPos == here);
    // An existing ghost start stays when stepping back ...
    ASSERT_TRUE(manager->selectPreviousWaypoint(there, true));
    RouteNavigationState s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 2);
    EXPECT_TRUE(s.useGhostPos);
    EXPECT_TRUE(s.ghostPos == here);
    EXPECT_EQ(s.prevWp, -1);
    // ... and moves when stepping on.
    ASSERT_TRUE(manager->selectNextWaypoint(there, true));
    ASSERT_TRUE(manager->selectNextWaypoint(there, true));
    s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 0);  // after the last comes the first
    EXPECT_TRUE(s.ghostPos == there);
    // Sailing backwards, "next" goes down and wraps to the last.
    manager->setSailBackwards(true);
    ASSERT_TRUE(manager->selectNextWaypoint(there, false));
    s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 3);
    EXPECT_EQ(s.nextNextWp, 2);

    manager->setActiveRoute(-1);
    EXPECT_FALSE(manager->selectNextWaypoint(there, true));
    EXPECT_FALSE(manager->restartRouteSailing(there, 0.0));
}

TEST_F(RouteNavigation, ZeroSpeedLeavesTheArrivalTimesAsTheyWere) {
    const GeoPos vessel = wp(0).rhumbDestination(180.0, 2.0);
    ASSERT_TRUE(manager->restartRouteSailing(vessel, 0.0));
    const double before = julianNow();
    ASSERT_TRUE(manager->updateNavigation(vessel, 0.0, 8.0));
    const double after = julianNow();
    RouteNavigationState s = manager->getNavigationState();
    ASSERT_TRUE(s.etaValid);
    const double toNext = s.distanceToNextWp / 8.0 / 24.0;
    const double toEnd = s.distanceToRouteEnd / 8.0 / 24.0;
    const double second = 1.0 / 86400.0;
    EXPECT_GE(julianOf(s.etaNextWp), before + toNext - second);
    EXPECT_LE(julianOf(s.etaNextWp), after + toNext + second);
    EXPECT_GE(julianOf(s.etaRouteEnd), before + toEnd - second);
    EXPECT_LE(julianOf(s.etaRouteEnd), after + toEnd + second);

    const RouteNavigationState moving = s;
    ASSERT_TRUE(manager->updateNavigation(vessel.rhumbDestination(0.0, 0.5), 0.0, 0.0));
    s = manager->getNavigationState();
    EXPECT_FALSE(s.etaValid);
    EXPECT_EQ(s.hoursToNextWp, moving.hoursToNextWp);
    EXPECT_EQ(s.hoursToRouteEnd, moving.hoursToRouteEnd);
    EXPECT_EQ(julianOf(s.etaNextWp), julianOf(moving.etaNextWp));
}

TEST_F(RouteNavigation, TheStateSurvivesARestartOfTheProgram) {
    GeoPos vessel = wp(1).rhumbDestination(180.0, 0.45);
    ASSERT_TRUE(manager->restartRouteSailing(wp(1).rhumbDestination(180.0, 2.0), 0.0));
    ASSERT_EQ(manager->getNavigationState().nextWp, 1);
    ASSERT_TRUE(manager->updateNavigation(vessel, 0.0, 10.0));  // reaches waypoint 1
    ASSERT_TRUE(manager->selectNextWaypoint(vessel, true));       // on to 3 with a leg start here
    ASSERT_TRUE(manager->updateNavigation(vessel, 90.0, 10.0));
    const RouteNavigationState before = manager->getNavigationState();
    ASSERT_EQ(before.nextWp, 3);
    ASSERT_TRUE(before.useGhostPos);

    RouteManager* restarted = restartManager();
    const RouteNavigationState after = restarted->getNavigationState();
    EXPECT_EQ(after.activeRoute, route);
    EXPECT_TRUE(after.dataValid);
    EXPECT_EQ(after.nextWp, 3);
    EXPECT_EQ(after.prevWp, -1);
    EXPECT_EQ(after.nextNextWp, -1);
    EXPECT_FALSE(after.sailBackwards);
    EXPECT_TRUE(after.useGhostPos);
    EXPECT_NEAR(after.ghostPos.getLat(), vessel.getLat(), 1e-6);
    EXPECT_NEAR(after.ghostPos.getLon(), vessel.getLon(), 1e-6);
    EXPECT_NEAR(after.nextWpPos.getLat(), wp(3).getLat(), 1e-6);
    EXPECT_NEAR(after.nextWpPos.getLon(), wp(3).getLon(), 1e-6);
    // The computed values wait for the first update.
    EXPECT_FALSE(after.xteValid);
    EXPECT_FALSE(after.nominalCourseValid);
    EXPECT_FALSE(after.nextNominalCourseValid);
    EXPECT_FALSE(after.etaValid);

    // Sailing goes on towards the same waypoint along the same leg.
    vessel = vessel.rhumbDestination(bearing(vessel, wp(3)), 1.0);
    ASSERT_TRUE(restarted->updateNavigation(vessel, 135.0, 10.0));
    const RouteNavigationState next = restarted->getNavigationState();
    EXPECT_EQ(next.nextWp, 3);
    EXPECT_TRUE(next.xteValid);
    EXPECT_NEAR(next.xte, 0.0, 0.01);

    // A route that ended stays ended after a restart.
    ASSERT_FALSE(restarted->updateNavigation(wp(3), 135.0, 10.0));
    ASSERT_TRUE(restarted->getNavigationState().routeEnded);
    EXPECT_TRUE(restartManager()->getNavigationState().routeEnded);
    EXPECT_FALSE(RouteManager::getInstance()->updateNavigation(wp(2), 180.0, 10.0));
}

TEST_F(RouteNavigation, AShortenedRouteResetsTheStateAndLooksAgain) {
    const GeoPos vessel = wp(3).rhumbDestination(0.0, 2.0);
    ASSERT_TRUE(manager->restartRouteSailing(vessel, 0.0));
    ASSERT_EQ(manager->getNavigationState().nextWp, 3);
    // Waypoint 3 goes.
    std::unique_ptr<FastLine> line = manager->getRouteLine(route);
    ASSERT_TRUE(line->deletePoint(3));
    ASSERT_TRUE(FastPlotDB::updateFastLine(FastPlotDB::routeMapName, *line));
    manager->setSailBackwards(true);
    EXPECT_FALSE(manager->updateNavigation(vessel, 180.0, 5.0));
    RouteNavigationState s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, -1);
    EXPECT_FALSE(s.sailBackwards);
    EXPECT_FALSE(s.dataValid);
    // The next update looks afresh (waypoint 2 is nearest, ahead to the north).
    EXPECT_TRUE(manager->updateNavigation(vessel, 0.0, 5.0));
    EXPECT_EQ(manager->getNavigationState().nextWp, 2);
}

TEST_F(RouteNavigation, WithoutAnActiveRouteNothingChanges) {
    manager->setActiveRoute(-1);
    const RouteNavigationState before = manager->getNavigationState();
    EXPECT_FALSE(manager->updateNavigation(GeoPos(56.05, 8.0), 0.0, 5.0));
    const RouteNavigationState after = manager->getNavigationState();
    EXPECT_EQ(after.nextWp, before.nextWp);
    EXPECT_EQ(after.dataValid, before.dataValid);
    std::int32_t index = 5;
    EXPECT_FALSE(manager->findNextWaypoint(GeoPos(56.05, 8.0), 0.0, index));
    EXPECT_EQ(index, 5);
}

TEST_F(RouteNavigation, ActivatingAnotherRouteDropsTheOldRoutesNextWaypoint) {
    ASSERT_TRUE(manager->restartRouteSailing(wp(3).rhumbDestination(0.0, 1.0), 0.0));
    ASSERT_EQ(manager->getNavigationState().nextWp, 3);
    // A second route whose waypoint 3 lies far from where the vessel is.
    const std::int32_t other = addRoute({{57.0, 9.0}, {57.1, 9.0}, {57.2, 9.0}, {57.3, 9.0}, {57.4, 9.0}});
    manager->setActiveRoute(other);
    RouteNavigationState s = manager->getNavigationState();
    EXPECT_EQ(s.activeRoute, other);
    EXPECT_EQ(s.nextWp, -1);
    // Its first update chooses its own next waypoint: the start, from the south.
    ASSERT_TRUE(manager->updateNavigation(GeoPos(56.9, 9.0), 0.0, 5.0));
    s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 0);
    EXPECT_TRUE(s.useGhostPos);
    // Setting the same route again changes nothing.
    manager->setActiveRoute(other);
    EXPECT_EQ(manager->getNavigationState().nextWp, 0);
}

TEST_F(RouteNavigation, ActivatingAnotherRouteKeepsTheSailingDirection) {
    manager->setSailBackwards(true);
    const std::int32_t other = addRoute({{57.0, 9.0}, {57.1, 9.0}, {57.2, 9.0}});
    manager->setActiveRoute(other);
    EXPECT_TRUE(manager->getSailBackwards());
    // Its first update sails it from its last waypoint, coming from the north.
    ASSERT_TRUE(manager->updateNavigation(GeoPos(57.3, 9.0), 180.0, 5.0));
    const RouteNavigationState s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 2);
    EXPECT_EQ(s.nextNextWp, 1);
    EXPECT_TRUE(s.useGhostPos);
    EXPECT_TRUE(s.sailBackwards);
    manager = restartManager();
    EXPECT_TRUE(manager->getSailBackwards());
}

TEST_F(RouteNavigation, ReversingTheActiveRouteKeepsHeadingForTheSameWaypoint) {
    // Sailing towards waypoint 1 of the four, 0.3 nm to starboard of the leg.
    const GeoPos vessel = wp(0).rhumbDestination(0.0, 4.0).rhumbDestination(90.0, 0.3);
    ASSERT_TRUE(manager->restartRouteSailing(vessel, 0.0));
    ASSERT_TRUE(manager->updateNavigation(vessel, 0.0, 5.0));
    const RouteNavigationState before = manager->getNavigationState();
    ASSERT_EQ(before.nextWp, 1);
    ASSERT_TRUE(before.xteValid && before.nominalCourseValid && before.nextNominalCourseValid);
    ASSERT_LT(before.xte, -0.29);

    ASSERT_TRUE(manager->reverseRoute(route));
    std::unique_ptr<FastLine> line = manager->getRouteLine(route);
    ASSERT_EQ(line->getNumberOfPoints(), 4);
    EXPECT_TRUE(line->getPointPos(0) == wp(3));
    EXPECT_TRUE(line->getPointPos(3) == wp(0));
    // The same leg, now numbered the other way round and sailed towards index 0.
    RouteNavigationState s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 2);
    EXPECT_EQ(s.prevWp, 3);
    EXPECT_EQ(s.nextNextWp, 1);
    EXPECT_TRUE(s.sailBackwards);
    EXPECT_TRUE(s.nextWpPos == wp(1));
    ASSERT_TRUE(manager->updateNavigation(vessel, 0.0, 5.0));
    s = manager->getNavigationState();
    EXPECT_NEAR(s.bearingToNextWp, before.bearingToNextWp, 1e-9);
    EXPECT_NEAR(s.distanceToNextWp, before.distanceToNextWp, 1e-9);
    EXPECT_NEAR(s.xte, before.xte, 1e-9);
    EXPECT_NEAR(s.courseToTrack, before.courseToTrack, 1e-9);
    EXPECT_NEAR(s.nominalCourse, before.nominalCourse, 1e-9);
    EXPECT_NEAR(s.nextNominalCourse, before.nextNominalCourse, 1e-9);
    EXPECT_NEAR(s.distanceToRouteEnd, before.distanceToRouteEnd, 1e-9);
    // Reaching the waypoint leads on to the same waypoint as before the reverse.
    ASSERT_TRUE(manager->updateNavigation(wp(1), 0.0, 5.0));
    s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 1);
    EXPECT_TRUE(s.nextWpPos == wp(2));
    // Reversing it back turns the numbering round again.
    ASSERT_TRUE(manager->reverseRoute(route));
    s = manager->getNavigationState();
    EXPECT_EQ(s.nextWp, 2);
    EXPECT_EQ(s.prevWp, 1);
    EXPECT_EQ(s.nextNextWp, 3);
    EXPECT_FALSE(s.sailBackwards);

    // Reversing a route that is not being sailed leaves the state alone.
    const std::int32_t other = addRoute({{57.0, 9.0}, {57.1, 9.0}, {57.2, 9.0}});
    ASSERT_TRUE(manager->reverseRoute(other));
    EXPECT_EQ(manager->getNavigationState().nextWp, 2);
}

namespace {

// Nautical miles north and east of 56 N 8 E.
GeoPos offOrigin(double north, double east) {
    return GeoPos(56.0 + north / 60.0, 8.0 + east / (60.0 * std::cos(56.0 * std::numbers::pi / 180.0)));
}

std::vector<std::pair<double, double>> waypointsAt(const std::vector<std::pair<double, double>>& northEast) {
    std::vector<std::pair<double, double>> latLon;
    for (const auto& [north, east] : northEast) {
        const GeoPos p = offOrigin(north, east);
        latLon.emplace_back(p.getLat(), p.getLon());
    }
    return latLon;
}

} // namespace

// The ship is navigated at one position and next seen at another, as after an
// outage (arrival circles of 0.5 nm). The way between the two reaches every
// waypoint whose circle it passes through, each after the one before it; a
// circle it ends in is reached by the arrival step, whose bearing and distance
// still name that waypoint; without the way only where the ship is counts.
TEST_F(RouteNavigation, TheWayBetweenTwoPositionsReachesEveryArrivalCircleItPassesInOrder) {
    // Waypoints every 2 nm north along the meridian.
    const std::vector<std::pair<double, double>> north = {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}};
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> route;
        std::pair<double, double> from, to;  // nm north, east of the origin
        bool way;
        int nextWp;
        // The arrival step reached a waypoint at the end: bearing and distance
        // name the one before the next.
        bool arrivedAtTheEnd;
        bool ended;
    } cases[] = {
        {"through three circles and beyond", north, {-1, 0}, {6.8, 0}, true, 4, false, false},
        {"missing the fourth circle", north, {-1, 0}, {6.8, 0.7}, true, 3, false, false},
        {"ending within the fourth circle", north, {-1, 0}, {6.2, 0}, true, 4, true, false},
        {"through the last circle", {{0, 0}, {2, 0}, {4, 0}}, {-1, 0}, {4.8, 0}, true, -1, false, true},
        {"through a later circle before the next one", {{0, 0}, {4, 0}, {2, 0}, {8, 0}}, {-1, 0}, {5, 0}, true, 2,
         false, false},
        {"without the way", north, {-1, 0}, {6.8, 0}, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setActiveRoute(addRoute(waypointsAt(c.route)));
        const GeoPos from = offOrigin(c.from.first, c.from.second);
        const GeoPos to = offOrigin(c.to.first, c.to.second);
        ASSERT_TRUE(manager->updateNavigation(from, 0.0, 10.0));
        ASSERT_EQ(manager->getNavigationState().nextWp, 0);

        const bool computed = manager->updateNavigation(to, 0.0, 10.0, c.way ? std::optional<GeoPos>(from) : std::nullopt);
        const RouteNavigationState s = manager->getNavigationState();
        EXPECT_EQ(s.routeEnded, c.ended);
        EXPECT_EQ(computed, !c.ended);
        if (c.ended) continue;
        EXPECT_EQ(s.nextWp, c.nextWp);
        const int named = c.arrivedAtTheEnd ? c.nextWp - 1 : c.nextWp;
        const GeoPos waypoint = offOrigin(c.route[static_cast<std::size_t>(named)].first,
                                          c.route[static_cast<std::size_t>(named)].second);
        EXPECT_NEAR(s.distanceToNextWp, distance(to, waypoint), 1e-9);
        EXPECT_NEAR(s.bearingToNextWp, bearing(to, waypoint), 1e-9);
    }
}

// Where on the way from one position to the next a waypoint's circle is
// first reached, passed through and left; none where the way misses it, ends
// in it or is not made.
TEST(ArrivalOnTheWay, AWayReachesACircleItPassesThroughAndLeaves) {
    const struct {
        const char* name;
        std::pair<double, double> from, to, waypoint;  // nm north, east of 56 N 8 E
        double after;
        std::optional<double> reached;
    } cases[] = {
        {"straight through", {0, 0}, {10, 0}, {5, 0}, 0.0, 0.45},
        {"beside, within the radius", {0, 0}, {10, 0}, {5, 0.4}, 0.0, 0.47},
        {"beside, beyond the radius", {0, 0}, {10, 0}, {5, 0.6}, 0.0, std::nullopt},
        {"ending in the circle", {0, 0}, {5.2, 0}, {5, 0}, 0.0, std::nullopt},
        {"starting in the circle", {4.9, 0}, {10, 0}, {5, 0}, 0.0, 0.0},
        {"passed before the point asked from", {0, 0}, {10, 0}, {2, 0}, 0.5, std::nullopt},
        {"entered before, left after the point asked from", {0, 0}, {10, 0}, {5, 0}, 0.5, 0.5},
        {"no way made", {5, 0}, {5, 0}, {5, 0}, 0.0, std::nullopt},
        {"east across the circle", {0, -3}, {0, 3}, {0, 0}, 0.0, 2.5 / 6.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> reached = firstArrivalOnTheWay(
            offOrigin(c.from.first, c.from.second), offOrigin(c.to.first, c.to.second),
            offOrigin(c.waypoint.first, c.waypoint.second), 0.5, c.after);
        ASSERT_EQ(reached.has_value(), c.reached.has_value());
        if (reached) {
            EXPECT_NEAR(*reached, *c.reached, 0.005);
        }
    }
    // Across the date line the short way.
    EXPECT_TRUE(firstArrivalOnTheWay(GeoPos(10.0, 179.95), GeoPos(10.0, -179.95), GeoPos(10.0, 180.0), 0.5, 0.0));
}
