#include "Vector2D/GeoPos.h"
#include "Vector2D/Mercator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kR = 6378388.0;

TEST(GeoPosTest, ConstructorsAndSettersClampRatherThanWrap) {
    GeoPos p(10.0, 20.0);
    p.setLat(95.0);
    EXPECT_EQ(p.getLat(), 90.0);
    p.setLat(-100.0);
    EXPECT_EQ(p.getLat(), -90.0);
    p.setLon(190.0);
    EXPECT_EQ(p.getLon(), 180.0);
    EXPECT_EQ(p.getLat(), -90.0);

    const GeoPos radians(std::numbers::pi / 4, std::numbers::pi / 2, false);
    EXPECT_DOUBLE_EQ(radians.getLat(), 45.0);
    EXPECT_DOUBLE_EQ(radians.getLon(), 90.0);
    EXPECT_EQ(GeoPos(-200.0, 400.0).getLat(), -90.0);
    EXPECT_EQ(GeoPos(-200.0, 400.0).getLon(), 180.0);
}

TEST(GeoPosTest, SettersInvalidateBothCachesAndCopiesCarryThem) {
    GeoPos p(55.0, 12.0);
    p.getMercator();
    p.getCartesian();
    const GeoPos copy = p;
    EXPECT_TRUE(copy.isMercatorValid());
    EXPECT_TRUE(copy.isCartesianValid());
    p.setLon(13.0);
    EXPECT_FALSE(p.isMercatorValid());
    EXPECT_FALSE(p.isCartesianValid());
    EXPECT_DOUBLE_EQ(p.getMercator().x, kR * 13.0 * std::numbers::pi / 180.0);
}

TEST(GeoPosTest, MercatorRoundTripAndClampedCache) {
    const GeoPos origin{Vector2D(0.0, 0.0)};
    EXPECT_DOUBLE_EQ(origin.getLat(), 0.0);
    EXPECT_DOUBLE_EQ(origin.getLon(), 0.0);

    for (double lat : {-85.0, -33.9, 0.0, 12.5, 55.5, 80.0}) {
        const GeoPos p(lat, -71.25);
        const GeoPos back{p.getMercator()};
        EXPECT_NEAR(back.getLat(), lat, 1e-12);
        EXPECT_NEAR(back.getLon(), -71.25, 1e-12);
        EXPECT_NEAR(p.getMercator().y, mercatorY(lat), 1e-6);
    }

    const Vector2D beyond(kR * std::numbers::pi * 1.5, 0.0);
    const GeoPos pinned(beyond);
    EXPECT_EQ(pinned.getLon(), 180.0);
    EXPECT_EQ(pinned.getMercator().x, beyond.x); // the given point stays the cache
}

TEST(GeoPosTest, CartesianRoundTripAndAxes) {
    struct Case {
        Vector3D v;
        double lat, lon, height;
    } cases[] = {
        {{0, kR, 0}, 0, 90, 0},
        {{0, -kR, 0}, 0, -90, 0},
        {{kR + 10, 0, 0}, 0, 0, 10},
        {{0, 0, kR}, 90, 90, 0}, // x nearly zero: longitude 90 by convention
        {{-kR, 0, 0}, 0, 180, 0},
    };
    for (const Case& c : cases) {
        const GeoPos p(c.v);
        EXPECT_NEAR(p.getLat(), c.lat, 1e-9);
        EXPECT_NEAR(p.getLon(), c.lon, 1e-9);
        EXPECT_NEAR(p.getHeight(), c.height, 1e-6);
    }
    const GeoPos p(55.5, -12.25, true, 120.0);
    const GeoPos back(p.getCartesian());
    EXPECT_NEAR(back.getLat(), 55.5, 1e-12);
    EXPECT_NEAR(back.getLon(), -12.25, 1e-12);
    EXPECT_NEAR(back.getHeight(), 120.0, 1e-6);
}

TEST(MercatorTest, HelpersAndLongitudeDifference) {
    EXPECT_DOUBLE_EQ(mercatorX(1.0), kR * std::numbers::pi / 180.0);
    EXPECT_NEAR(latitudeFromMercatorY(mercatorY(60.0)), 60.0, 1e-12);
    EXPECT_NEAR(mercatorY(0.0), 0.0, 1e-9);
    // Meridional parts of the ellipsoid: 1 degree is a little less than 60 minutes
    // at the equator, about 3949 minutes at 55 N.
    EXPECT_NEAR(meridionalParts(1.0), 59.6, 0.1);
    EXPECT_NEAR(meridionalParts(55.0), 3950.0, 10.0);
    EXPECT_DOUBLE_EQ(meridionalParts(-30.0), -meridionalParts(30.0));

    EXPECT_EQ(longitudeDifference(179.0, -179.0), 2.0);
    EXPECT_EQ(longitudeDifference(-179.0, 179.0), -2.0);
    EXPECT_EQ(longitudeDifference(0.0, 180.0), 180.0);
    EXPECT_EQ(longitudeDifference(180.0, -180.0), 0.0);
}

// Rhumb lines on the program's sphere (R 6378388 m, 1851.852 m per mile); the
// figures come from an independent rhumb-line solver on that sphere.
struct RhumbCase {
    double lat1, lon1, lat2, lon2;
    double course;   // degrees
    double distance; // nautical miles
};

const RhumbCase kRhumbCases[] = {
    {0, 0, 1, 0, 0.0, 111323.871569696 / 1851.852},
    {0, 179, 0, -179, 90.0, 222647.743139392 / 1851.852},
    {55, 12, 40.7, -74, 360.0 - 104.03796219466251, 6562913.680726808 / 1851.852},
    {-33.9, 18.4, -34.6, -58.4, 360.0 - 90.63176715182196, 7067417.264382425 / 1851.852},
    {0, 0, 80, 0, 0.0, 8905909.725575686 / 1851.852},
    {-60, 10, 70, 40, 9.73368393217915, 14683483.135658728 / 1851.852},
    {50, -5, 50, -130, 270.0, 8944700.663417026 / 1851.852},
    {10, 20, -10, -160.5, 96.38996549080406, 20005208.656076580 / 1851.852},
};

TEST(GeoPosTest, RhumbCourseAndDistanceMatchTheSphere) {
    for (const RhumbCase& c : kRhumbCases) {
        double course = -1, distance = -1;
        GeoPos(c.lat1, c.lon1).rhumbCourseDistanceTo(GeoPos(c.lat2, c.lon2), course, distance);
        EXPECT_NEAR(course, c.course, 1e-7) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        EXPECT_NEAR(distance, c.distance, 1e-4) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
    }
}

TEST(GeoPosTest, RhumbDestinationArrivesWhereCourseAndDistancePoint) {
    for (const RhumbCase& c : kRhumbCases) {
        const GeoPos a(c.lat1, c.lon1);
        const GeoPos b(c.lat2, c.lon2);
        double course = 0, distance = 0;
        a.rhumbCourseDistanceTo(b, course, distance);
        const GeoPos arrived = a.rhumbDestination(course, distance);
        EXPECT_NEAR(arrived.getLat(), c.lat2, 1e-9) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        EXPECT_NEAR(arrived.getLon(), c.lon2, 1e-9) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        EXPECT_EQ(arrived.getHeight(), 0.0);
    }
}

TEST(GeoPosTest, RhumbOfAPositionToItselfIsCourseZeroDistanceZero) {
    double course = -1, distance = -1;
    const GeoPos p(43.2, -7.1);
    p.rhumbCourseDistanceTo(p, course, distance);
    EXPECT_EQ(course, 0.0);
    EXPECT_EQ(distance, 0.0);
    GeoPos(10, 5).rhumbCourseDistanceTo(GeoPos(9, 5), course, distance);
    EXPECT_EQ(course, 180.0);
}

TEST(GeoPosTest, ShortRhumbLegsKeepTheMercatorLengthTimesCosineResult) {
    // On short legs the length on the chart scaled by the cosine of the mean
    // latitude is the rhumb distance; the two must agree there.
    const GeoPos a(55.0, 12.0);
    const GeoPos b(55.1, 12.2);
    double course = 0, distance = 0;
    a.rhumbCourseDistanceTo(b, course, distance);
    const double dx = mercatorX(0.2), dy = mercatorY(55.1) - mercatorY(55.0);
    const double chart = std::sqrt(dx * dx + dy * dy) * std::cos(55.05 * std::numbers::pi / 180) * 0.0005399999568;
    EXPECT_NEAR(distance, chart, 1e-4);
}

TEST(GeoPosTest, RhumbDestinationReverseCourseAndDeparture) {
    const GeoPos p(40.0, -20.0);
    const GeoPos back = p.rhumbDestination(45.0, -100.0);
    const GeoPos reverse = p.rhumbDestination(225.0, 100.0);
    EXPECT_DOUBLE_EQ(back.getLat(), reverse.getLat());
    EXPECT_DOUBLE_EQ(back.getLon(), reverse.getLon());

    // Due east the departure along the parallel: d / cos(lat) on the sphere.
    const GeoPos east = p.rhumbDestination(90.0, 60.0);
    EXPECT_DOUBLE_EQ(east.getLat(), 40.0);
    EXPECT_NEAR(east.getLon(), -20.0 + 60.0 * 1851.852 / kR * 180 / std::numbers::pi / std::cos(40 * std::numbers::pi / 180), 1e-12);

    // Eastwards over the antimeridian the longitude wraps.
    const GeoPos over = GeoPos(0.0, 179.5).rhumbDestination(90.0, 60.115 * 1.0);
    EXPECT_NEAR(over.getLon(), -179.5, 1e-3);
}

// Great circles on the program's sphere; figures from an independent geodesic
// solver on that sphere (distances turned into arc minutes).
struct GreatCircleCase {
    double lat1, lon1, lat2, lon2;
    double course;
    double distance; // arc minutes
};

const GreatCircleCase kGreatCircleCases[] = {
    {55, 12, 40.7, -74, 360.0 - 66.38131881343703, 3337.940332481916},
    {0, 0, 0, 90, 90.0, 5400.0},
    {-33.9, 18.4, -34.6, -58.4, 360.0 - 114.57500311332670, 3707.3225684257004},
    {60, -179.9, 62, 179.5, 360.0 - 8.01330109635297, 121.26119426136925},
    {50, -5, 50, -130, 360.0 - 34.19814703529575, 4171.362483480785},
    {0, 0, 1, 0, 0.0, 60.0},
};

TEST(GeoPosTest, GreatCircleCourseAndDistanceMatchTheSphere) {
    for (const GreatCircleCase& c : kGreatCircleCases) {
        double course = -1, distance = -1;
        GeoPos(c.lat1, c.lon1).greatCircleCourseDistanceTo(GeoPos(c.lat2, c.lon2), course, distance);
        EXPECT_NEAR(course, c.course, 1e-4) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        EXPECT_NEAR(distance, c.distance, 1e-6) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
    }
}

TEST(GeoPosTest, GreatCircleDestinationReachesTheTarget) {
    for (const GreatCircleCase& c : kGreatCircleCases) {
        const GeoPos arrived = GeoPos(c.lat1, c.lon1).greatCircleDestination(c.course, c.distance);
        EXPECT_NEAR(arrived.getLat(), c.lat2, 1e-6) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        EXPECT_NEAR(arrived.getLon(), c.lon2, 1e-6) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
    }
    // Westward over the antimeridian: near +179.9, not -180.
    const GeoPos west = GeoPos(0.0, -179.9).greatCircleDestination(270.0, 12.0);
    EXPECT_NEAR(west.getLon(), 179.9, 1e-9);
    // A negative distance runs the reverse course.
    const GeoPos a = GeoPos(20, 30).greatCircleDestination(10.0, -300.0);
    const GeoPos b = GeoPos(20, 30).greatCircleDestination(190.0, 300.0);
    EXPECT_DOUBLE_EQ(a.getLat(), b.getLat());
    EXPECT_DOUBLE_EQ(a.getLon(), b.getLon());
}

TEST(GeoPosTest, CourseAndDistanceToGreatCircleAndSegment) {
    // The equator from 0 E to 10 E.
    const GeoPos a(0, 0), b(0, 10);
    struct Case {
        GeoPos p;
        double circleCourse, circleDistance;
        GeoPos segmentTarget; // the nearest point of the segment
    } cases[] = {
        {GeoPos(1, 5), 180, 60, GeoPos(0, 5)},   // above the middle: straight down
        {GeoPos(-2, 5), 0, 120, GeoPos(0, 5)},   // below the middle
        {GeoPos(1, -3), 180, 60, a},             // beyond a: the end a
        {GeoPos(-1, 14), 0, 60, b},              // beyond b: the end b
    };
    for (const Case& c : cases) {
        double course = 0, distance = 0;
        c.p.courseDistanceToGreatCircle(a, b, course, distance);
        EXPECT_NEAR(distance, c.circleDistance, 1e-6);
        EXPECT_NEAR(course, c.circleCourse, 1e-6);

        double expectedCourse = 0, expectedDistance = 0;
        c.p.greatCircleCourseDistanceTo(c.segmentTarget, expectedCourse, expectedDistance);
        c.p.courseDistanceToSegment(a, b, course, distance);
        EXPECT_NEAR(distance, expectedDistance, 1e-6);
        EXPECT_NEAR(course, expectedCourse, 1e-6);
    }
    // On the circle beyond b: nothing to the circle, 5 degrees west to the segment.
    double course = 0, distance = 0;
    GeoPos(0, 15).courseDistanceToSegment(a, b, course, distance);
    EXPECT_NEAR(course, 270.0, 1e-6);
    EXPECT_NEAR(distance, 300.0, 1e-6);
    GeoPos(0, 15).courseDistanceToGreatCircle(a, b, course, distance);
    EXPECT_NEAR(distance, 0.0, 1e-6);
}

TEST(GeoPosTest, IsLeftOfTellsTheSideOfTheGreatCircle) {
    const GeoPos a(0, 0), b(0, 10);
    EXPECT_TRUE(GeoPos(1, 5).isLeftOf(a, b));   // north of an eastbound circle
    EXPECT_FALSE(GeoPos(-1, 5).isLeftOf(a, b));
    EXPECT_TRUE(GeoPos(0, 5).isLeftOf(a, b));   // on it
    EXPECT_FALSE(GeoPos(1, 5).isLeftOf(b, a));  // the other direction
}

} // namespace
