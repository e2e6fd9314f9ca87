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

// Legs nearly along a parallel: the figures run smoothly into the departure
// along the parallel as the change of latitude shrinks to nothing.
const RhumbCase kNearParallelCases[] = {
    {60, 0, 60, 120, 90.0, 6679432.2941817632 / 1851.852},
    {60, 0, 60.000000000001, 120, 89.999999999999048, 6679432.2941816635 / 1851.852},
    {60, 0, 60.0000000001, 120, 89.999999999904503, 6679432.2941716686 / 1851.852},
    {60, 0, 60.000000001, 120, 89.999999999045073, 6679432.2940808060 / 1851.852},
    {60, 0, 60.00000001, 120, 89.999999990450689, 6679432.2931721658 / 1851.852},
    {60, 0, 60.000001, 120, 89.999999045070325, 6679432.1932221800 / 1851.852},
    {60, 0, 60.001, 120, 89.999045055907445, 6679331.3346779477 / 1851.852},
    {-45, 10, -45.000000001, -150, 269.999999999493568, 12594858.3190696724 / 1851.852},
    {-45, 10, -44.99999999, -30, 270.000000020257119, 3148714.5800696732 / 1851.852},
    {0.5, -170, 0.5000000001, 170, 270.000000000286491, 2226392.6539556254 / 1851.852},
    {80, 0, 80.00000001, -179, 270.000000018433127, 3460282.5480614780 / 1851.852},
};

TEST(GeoPosTest, RhumbLegsNearlyAlongAParallelMatchTheSphereAndSailBack) {
    for (const RhumbCase& c : kNearParallelCases) {
        const GeoPos a(c.lat1, c.lon1);
        const GeoPos b(c.lat2, c.lon2);
        double course = -1, distance = -1;
        a.rhumbCourseDistanceTo(b, course, distance);
        EXPECT_NEAR(course, c.course, 1e-10) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        // A millionth of a mile is under 2 mm.
        EXPECT_NEAR(distance, c.distance, 1e-6) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        // Sailing that course and distance arrives within a centimetre.
        const GeoPos arrived = a.rhumbDestination(course, distance);
        EXPECT_NEAR(arrived.getLat(), c.lat2, 1e-7) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        EXPECT_NEAR(arrived.getLon(), c.lon2, 1e-7) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
    }
}

// Where a course and distance lead: nautical miles for rhumb lines, arc minutes
// for great circles.
struct DestinationCase {
    double lat1, lon1, course, distance;
    double lat2, lon2;
};

TEST(GeoPosTest, RhumbDestinationOnCoursesAHairOffEastOrWest) {
    const DestinationCase cases[] = {
        {45, 0, 270.000000001, 3000, 45.000000000870976, -70.575542612745934},
        {45, 0, 89.9999999, 3000, 45.000000087099671, 70.575542665853121},
        {-30, 10, 269.99999, 5000, -30.000014516614485, -86.041155757716922},
        {60, 0, 90.0000000001, 1000, 59.999999999970989, 33.269629844661075},
        {0, -20, 90.000000001, 2000, -0.000000000580665, 13.269629844675656},
        {-70, 150, 270.0000001, 500, -69.999999985483413, 125.681527475549160},
        {50, 170, 90.00000001, 1000, 49.999999997096666, -164.120822070687325},
    };
    for (const auto& c : cases) {
        const GeoPos arrived = GeoPos(c.lat1, c.lon1).rhumbDestination(c.course, c.distance);
        EXPECT_NEAR(arrived.getLat(), c.lat2, 1e-9) << c.lat1 << "," << c.lon1 << " course " << c.course;
        EXPECT_NEAR(arrived.getLon(), c.lon2, 1e-9) << c.lat1 << "," << c.lon1 << " course " << c.course;
    }
}

TEST(GeoPosTest, RhumbLineToOrFromAPoleRunsAlongTheMeridian) {
    const RhumbCase cases[] = {
        {10, 20, 90, 50, 0.0, 8905909.7255756855 / 1851.852},
        {-30, 20, -90, 100, 180.0, 6679432.2941817651 / 1851.852},
        {90, 0, 50, 10, 180.0, 4452954.8627878428 / 1851.852},
        {-90, 0, -90, 50, 0.0, 0.0},
    };
    for (const RhumbCase& c : cases) {
        double course = -1, distance = -1;
        GeoPos(c.lat1, c.lon1).rhumbCourseDistanceTo(GeoPos(c.lat2, c.lon2), course, distance);
        EXPECT_EQ(course, c.course) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        EXPECT_NEAR(distance, c.distance, 1e-6) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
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
    // A hair off a meridian: the course turns smoothly away from north or south.
    {0, 0, 10, 0.01, 0.056712799386717, 600.0002969475481},
    {50, 10, 60, 10.01, 0.028793848878194, 600.0000969093899},
    {50, 10, 40, 9.99, 180.0441147346074, 600.0001484737928},
    {-60, -20, -70, -20.02, 180.03939229902008, 600.0002062576164},
    // From a pole the course is measured from the start meridian: leaving the
    // north pole on course 0 runs down the opposite meridian, leaving the south
    // pole on course 0 runs up the start meridian.
    {90, 30, 0, 60, 150.0, 5400.0},
    {90, 30, -10, -100, 310.0, 6000.0},
    {-90, 30, 0, 60, 30.0, 5400.0},
    {-90, 30, 20, -100, 230.0, 6600.0},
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

TEST(GeoPosTest, GreatCircleCourseAndDistanceOfShortAndNearlyAntipodalLegs) {
    // Figures in metres of the sphere, where an arc minute is R * pi / 10800.
    constexpr double arcMinuteMetres = kR * std::numbers::pi / 10800.0;
    const struct {
        double lat1, lon1, lat2, lon2;
        double course;
        double metres;
    } cases[] = {
        {55, 12, 55.00001, 12.00001, 29.83755929636134, 1.283361873},
        {-33.9, 18.4, -33.9, 18.400001, 90.00000027887255, 0.092400181},
        {0, 0, 0.0000001, 0, 0.0, 0.011132387},
        {60, -179.9999999, 60, 179.9999999, 270.00000008660254, 0.011132386},
        {10, 20, -10, -160.0001, 90.00000868240889, 20038285.919284113},
    };
    for (const auto& c : cases) {
        double course = -1, distance = -1;
        GeoPos(c.lat1, c.lon1).greatCircleCourseDistanceTo(GeoPos(c.lat2, c.lon2), course, distance);
        EXPECT_NEAR(course, c.course, 1e-7) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        // A ten-millionth of a metre.
        EXPECT_NEAR(distance * arcMinuteMetres, c.metres, 1e-7)
            << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
    }
}

TEST(GeoPosTest, GreatCircleDestinationBeyondHalfTheCircumference) {
    // Past the antipode the great circle comes back on the other side of the globe.
    const DestinationCase cases[] = {
        {0, 0, 90, 12000, 0.0, -160.0},
        {10, 20, 45, 15000, -45.541628750885138, -88.431349445637892},
        {-20, 30, 300, 11400, 14.787577601035505, -158.947840617049565},
        {40, -170, 10, 10860, -40.984582169020385, 10.230021230729449},
    };
    for (const auto& c : cases) {
        const GeoPos arrived = GeoPos(c.lat1, c.lon1).greatCircleDestination(c.course, c.distance);
        EXPECT_NEAR(arrived.getLat(), c.lat2, 1e-9) << c.lat1 << "," << c.lon1 << " course " << c.course;
        EXPECT_NEAR(arrived.getLon(), c.lon2, 1e-9) << c.lat1 << "," << c.lon1 << " course " << c.course;
    }
}

// Courses are [0, 360) and never a negative zero, which would print as "-00".
TEST(GeoPosTest, CoursesAlongAMeridianAreExactlyNorthOrSouth) {
    const struct {
        const char* name;
        GeoPos from, to;
        double greatCircle, rhumb;
    } cases[] = {
        {"north along a meridian", GeoPos(60, 0), GeoPos(70, 0), 0.0, 0.0},
        {"south along a meridian", GeoPos(10, 5), GeoPos(-10, 5), 180.0, 180.0},
        {"longitudes of opposite zeros", GeoPos(0, 0), GeoPos(10, -0.0), 0.0, 0.0},
        {"longitudes of opposite zeros, reversed", GeoPos(0, -0.0), GeoPos(10, 0), 0.0, 0.0},
        {"to the north pole", GeoPos(10, 30), GeoPos(90, 0), 0.0, 0.0},
        {"to the south pole", GeoPos(-10, 30), GeoPos(-90, -120), 180.0, 180.0},
    };
    for (const auto& c : cases) {
        double course = -1, distance = -1;
        c.from.greatCircleCourseDistanceTo(c.to, course, distance);
        EXPECT_EQ(course, c.greatCircle) << c.name;
        EXPECT_FALSE(std::signbit(course)) << c.name;
        c.from.rhumbCourseDistanceTo(c.to, course, distance);
        EXPECT_EQ(course, c.rhumb) << c.name;
        EXPECT_FALSE(std::signbit(course)) << c.name;
    }
    // A hair west of north is just under 360, not a negative zero.
    double course = -1, distance = -1;
    GeoPos(0, 0).greatCircleCourseDistanceTo(GeoPos(10, -1e-9), course, distance);
    EXPECT_FALSE(std::signbit(course));
    EXPECT_LT(course, 360.0);
    EXPECT_GT(course, 359.999);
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

// Two points in one place span no great circle: distance and course to it are no
// figures (NaN), not a quarter of the globe; the segment is its one point.
TEST(GeoPosTest, TwoPointsInOnePlaceSpanNoGreatCircle) {
    const GeoPos spot(57.1, 11.0);
    const GeoPos p(57.0, 11.0);
    double course = 0, distance = 0;
    p.courseDistanceToGreatCircle(spot, spot, course, distance);
    EXPECT_TRUE(std::isnan(distance));
    EXPECT_TRUE(std::isnan(course));
    p.courseDistanceToSegment(spot, spot, course, distance);
    EXPECT_NEAR(distance, 6.0, 1e-6);
    EXPECT_NEAR(std::remainder(course, 360.0), 0.0, 1e-6);
    EXPECT_TRUE(p.isLeftOf(spot, spot));
}

// The rhumb line between two points, worked out here on its own: straight in
// the plane of longitude and isometric latitude.
GeoPos pointOfRhumbLine(const GeoPos& a, const GeoPos& b, double f) {
    const double k = std::numbers::pi / 180.0;
    const double psiA = std::atanh(std::sin(a.getLat() * k));
    const double psiB = std::atanh(std::sin(b.getLat() * k));
    const double dLon = std::remainder(b.getLon() - a.getLon(), 360.0);
    return GeoPos(std::asin(std::tanh(psiA + f * (psiB - psiA))) / k,
                  std::remainder(a.getLon() + f * dLon, 360.0));
}

TEST(GeoPosTest, CrossTrackToTheRhumbLine) {
    struct Leg {
        const char* name;
        GeoPos a, b;
    } legs[] = {
        {"east along 70 N", GeoPos(70, 0), GeoPos(70, 4.873)},
        {"north-east at high latitude", GeoPos(69.5, 10), GeoPos(70.5, 16)},
        {"south-west in the south", GeoPos(-74, -40), GeoPos(-75.5, -52)},
        {"across the antimeridian", GeoPos(70, 178), GeoPos(70.3, -177)},
        {"due south", GeoPos(10, 3), GeoPos(9, 3)},
        {"along the equator westward", GeoPos(0, 1), GeoPos(0, -1)},
    };
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.name);
        double legCourse = 0, legDistance = 0;
        leg.a.rhumbCourseDistanceTo(leg.b, legCourse, legDistance);
        // On the line, before it, past it: no error.
        for (const double f : {0.0, 0.25, 0.5, 1.0, -0.5, 1.5}) {
            const GeoPos on = pointOfRhumbLine(leg.a, leg.b, f);
            double course = -1, xte = -1;
            ASSERT_TRUE(on.crossTrackToRhumbLine(leg.a, leg.b, course, xte)) << f;
            EXPECT_NEAR(xte, 0.0, 1e-7) << f;
            // Square to the line: the offset itself, positive to port.
            for (const double offset : {0.01, 0.4, -0.4, 3.0, -3.0}) {
                const GeoPos off = on.rhumbDestination(legCourse - 90.0, offset);
                ASSERT_TRUE(off.crossTrackToRhumbLine(leg.a, leg.b, course, xte)) << f << " " << offset;
                EXPECT_NEAR(xte, offset, 1e-6 + 1e-4 * std::fabs(offset)) << f << " " << offset;
                EXPECT_NEAR(std::remainder(course - legCourse + (offset > 0 ? -90.0 : 90.0), 360.0), 0.0, 0.01)
                    << f << " " << offset;
            }
        }
    }
    // A leg of no length has no line; nor has a pole a Mercator place.
    double course = 7, xte = 7;
    EXPECT_FALSE(GeoPos(57.05, 11).crossTrackToRhumbLine(GeoPos(57.1, 11), GeoPos(57.1, 11), course, xte));
    EXPECT_FALSE(GeoPos(57.05, 11).crossTrackToRhumbLine(GeoPos(90, 0), GeoPos(57.1, 11), course, xte));
    EXPECT_FALSE(GeoPos(90, 0).crossTrackToRhumbLine(GeoPos(57, 11), GeoPos(57.1, 11), course, xte));
    EXPECT_EQ(course, 7);
    EXPECT_EQ(xte, 7);
}

} // namespace
