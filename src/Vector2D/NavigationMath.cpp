#include "Vector2D/NavigationMath.h"

#include "Utility/NumericHelpers.h"

#include <cmath>
#include <cstdint>

double degreesMinutesToDegrees(double value) {
    const double v = std::fabs(value);
    const double whole = std::floor(v);
    const double result = whole + (v - whole) * 100.0 / 60.0;
    return value < 0.0 ? -result : result;
}

double degreesMinutesToDegreesTruncated(double value) {
    const double v = std::fabs(value);
    // Outside the 32-bit range the cast would be undefined; floor gives the same digits.
    const double whole = v < 2147483647.0 ? static_cast<double>(static_cast<std::int32_t>(v)) : std::floor(v);
    const double result = whole + (v - whole) * 100.0 / 60.0;
    return value < 0.0 ? -result : result;
}

namespace {

// positiveModulo(x, m) - half, with the remainder skipped where it is x itself
// (most values wrapped are in range already; the bounds of a drawn line wrap
// every point).
double wrapped(double x, double m, double half) {
    if (x >= 0.0 && x < m) return x - half;
    return positiveModulo(x, m) - half;
}

} // namespace

void wrapLatitude(double& degrees) { degrees = wrapped(degrees + 90.0, 180.0, 90.0); }

void wrapLongitude(double& degrees) { degrees = wrapped(degrees + 180.0, 360.0, 180.0); }

double angleDifference(double from, double to) {
    double d = positiveModulo(to, 360.0) - positiveModulo(from, 360.0);
    if (d < -180.0) d += 360.0;
    if (d > 180.0) d -= 360.0;
    return d;
}

bool isAngleInSector(double direction, double start, double end) {
    const double d = positiveModulo(direction, 360.0);
    const double s = positiveModulo(start, 360.0);
    const double e = positiveModulo(end, 360.0);
    if (e > s) return s <= d && d <= e;
    return d >= s || d <= e;
}

bool isBetween(double value, double a, double b) { return (a <= value && value <= b) || (b <= value && value <= a); }

namespace {
double foldOnce(double d) {
    if (d < -180.0) return d + 360.0;
    if (d > 180.0) return d - 360.0;
    return d;
}
} // namespace

bool isLongitudeBetween(double longitude, double a, double b) {
    const double d1 = foldOnce(longitude - a);
    const double d2 = foldOnce(b - longitude);
    // Both steps in the same direction is not enough: together they must stay the
    // short way (at most half the circle), or 0 would lie "between" 179 and -179.
    return signOf(d1) == signOf(d2) && std::fabs(d1 + d2) <= 180.0;
}

namespace {

struct Leg {
    GeoPos end;
    double distance; // great-circle, arc minutes
};

// Halves the candidate leg from p until its rhumb line follows the great circle.
Leg findLeg(const GeoPos& p, GeoPos candidate, double distanceTolerance, double courseTolerance) {
    for (int counter = 0;; ++counter) {
        double gcCourse = 0.0, gcDistance = 0.0, rhumbCourse = 0.0, rhumbDistance = 0.0;
        p.greatCircleCourseDistanceTo(candidate, gcCourse, gcDistance);
        p.rhumbCourseDistanceTo(candidate, rhumbCourse, rhumbDistance);
        if (counter <= 100 && std::fabs(gcDistance - rhumbDistance) > distanceTolerance &&
            std::fabs(angleDifference(gcCourse, rhumbCourse)) > courseTolerance) {
            candidate = p.greatCircleDestination(gcCourse, gcDistance / 2.0);
            continue;
        }
        return {candidate, gcDistance};
    }
}

} // namespace

std::vector<GeoPos> greatCircleWaypoints(const GeoPos& start, const GeoPos& end, double distanceTolerance,
                                         double courseTolerance) {
    std::vector<GeoPos> list{start};
    GeoPos current = start;
    Leg leg = findLeg(current, end, distanceTolerance, courseTolerance);
    // Every leg moves along the great circle towards the end; the cap only guards
    // against tolerances that no number meets (NaN).
    for (int legs = 0; leg.distance > distanceTolerance && legs < 100000; ++legs) {
        // The leg that reaches the end itself closes the list below; appending it
        // here too would list the end twice.
        GeoPos reachedEnd = leg.end;
        double dummyCourse = 0.0, remaining = 0.0;
        reachedEnd.greatCircleCourseDistanceTo(end, dummyCourse, remaining);
        if (remaining <= distanceTolerance) break;
        list.push_back(leg.end);
        current = leg.end;
        leg = findLeg(current, end, distanceTolerance, courseTolerance);
    }
    list.push_back(end);
    return list;
}
