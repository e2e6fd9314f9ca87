#include "Vector2D/NavigationMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(NavigationMathTest, DegreesMinutesToDegreesBothWays) {
    struct Case {
        double value, expected;
    } cases[] = {{55.3, 55.5}, {-12.45, -12.75}, {0.0, 0.0}, {179.5999, 179.99983333}, {-0.3, -0.5}, {5.0, 5.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(degreesMinutesToDegrees(c.value), c.expected, 1e-8) << c.value;
        EXPECT_NEAR(degreesMinutesToDegreesTruncated(c.value), c.expected, 1e-8) << c.value;
    }
}

TEST(NavigationMathTest, WrapsAndAngleDifference) {
    struct Wrap {
        double in, lon, lat;
    } wraps[] = {{180, -180, 0}, {-540, -180, 0}, {90, 90, -90}, {0, 0, 0}, {370, 10, 10}, {-91, -91, 89}};
    for (const Wrap& w : wraps) {
        double lon = w.in, lat = w.in;
        wrapLongitude(lon);
        wrapLatitude(lat);
        EXPECT_DOUBLE_EQ(lon, w.lon) << w.in;
        EXPECT_DOUBLE_EQ(lat, w.lat) << w.in;
    }
    struct Diff {
        double from, to, expected;
    } diffs[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {-10, 10, 20}, {720, 90, 90}, {90, 270, 180}};
    for (const Diff& d : diffs) EXPECT_DOUBLE_EQ(angleDifference(d.from, d.to), d.expected) << d.from << "->" << d.to;
}

TEST(NavigationMathTest, SectorAndBetweenTests) {
    struct Case {
        double direction, start, end;
        bool inside;
    } cases[] = {
        {355, 350, 10, true}, {20, 350, 10, false}, {5, 350, 10, true},  {123, 45, 45, true}, // start == end
        {50, 10, 90, true},   {95, 10, 90, false},  {-10, 340, 360, true}, {10, 10, 90, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAngleInSector(c.direction, c.start, c.end), c.inside) << c.direction << " in " << c.start << ".." << c.end;

    EXPECT_TRUE(isBetween(5, 10, 0));
    EXPECT_TRUE(isBetween(10, 10, 0));
    EXPECT_FALSE(isBetween(11, 10, 0));

    EXPECT_TRUE(isLongitudeBetween(179.5, 179, -179)); // the short way over the antimeridian
    EXPECT_TRUE(isLongitudeBetween(-179.5, 179, -179));
    EXPECT_FALSE(isLongitudeBetween(0, 179, -179)); // not the long way round
    EXPECT_FALSE(isLongitudeBetween(0, -179, 179));
    EXPECT_TRUE(isLongitudeBetween(-90, -100, -80));
    EXPECT_TRUE(isLongitudeBetween(5, 0, 10));
    // On a bound the two differences are zero and positive: not between, unless
    // both bounds are that longitude.
    EXPECT_FALSE(isLongitudeBetween(0, 0, 10));
    EXPECT_TRUE(isLongitudeBetween(10, 10, 10));
}

TEST(NavigationMathTest, WaypointsOnAMeridianAreStartAndEnd) {
    const GeoPos start(10, 5), end(50, 5);
    const auto list = greatCircleWaypoints(start, end, 0.1, 0.1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front(), start);
    EXPECT_EQ(list.back(), end);
}

TEST(NavigationMathTest, WaypointsFollowTheGreatCircleAndListTheEndOnce) {
    const GeoPos start(50, -5), end(50, -60);
    const auto list = greatCircleWaypoints(start, end, 0.1, 0.1);
    ASSERT_GT(list.size(), 3u);
    EXPECT_EQ(list.front(), start);
    EXPECT_EQ(list.back(), end);
    EXPECT_FALSE(list[list.size() - 2] == end) << "the end is listed twice";

    // Every waypoint lies on the great circle from start to end, and the great
    // circle runs north of the parallel, so the inner points do too.
    for (std::size_t i = 1; i + 1 < list.size(); ++i) {
        double course = 0, distance = 0;
        list[i].courseDistanceToGreatCircle(start, end, course, distance);
        EXPECT_LT(distance, 1e-3) << i; // arc minutes
        EXPECT_GT(list[i].getLat(), 50.0) << i;
    }
    // Each leg's rhumb-line course is within the tolerance of its great-circle course
    // or its two lengths agree within the tolerance.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        double gcCourse = 0, gcDistance = 0, rhCourse = 0, rhDistance = 0;
        list[i].greatCircleCourseDistanceTo(list[i + 1], gcCourse, gcDistance);
        list[i].rhumbCourseDistanceTo(list[i + 1], rhCourse, rhDistance);
        EXPECT_TRUE(std::fabs(angleDifference(gcCourse, rhCourse)) <= 0.1 || std::fabs(gcDistance - rhDistance) <= 0.1) << i;
    }
}

TEST(NavigationMathTest, WaypointsOfAPointToItselfAndAShortHop) {
    const GeoPos p(20, 20);
    auto list = greatCircleWaypoints(p, p, 0.1, 0.1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], p);
    EXPECT_EQ(list[1], p);

    const GeoPos near(20.001, 20.001);
    list = greatCircleWaypoints(p, near, 0.1, 0.1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], near);
}

} // namespace
