#include "Vector2D/GeoPos.h"

#include "Utility/NumericHelpers.h"
#include "Vector2D/Mercator.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;

void clampLat(double& lat) { clampDouble(lat, -90.0, 90.0); }
void clampLon(double& lon) { clampDouble(lon, -180.0, 180.0); }

double wrapLongitudeDegrees(double lon) { return positiveModulo(lon + 180.0, 360.0) - 180.0; }

bool isPole(double latDegrees) { return std::fabs(latDegrees) == 90.0; }

// Sine and cosine of a latitude; at a pole the cosine is exactly 0, so that the
// pole's longitude still names the meridian a course is measured from.
void latitudeSinCos(double latDegrees, double& sinLat, double& cosLat) {
    if (isPole(latDegrees)) {
        sinLat = latDegrees > 0.0 ? 1.0 : -1.0;
        cosLat = 0.0;
        return;
    }
    sinLat = std::sin(latDegrees * kDegToRad);
    cosLat = std::cos(latDegrees * kDegToRad);
}

// Degrees into [0, 360); a negative zero, or a tiny negative angle that rounds up
// to 360, becomes 0 (a course of -0 would print as "-00").
double normalizedCourse(double degrees) {
    double course = positiveModulo(degrees, 360.0);
    if (course >= 360.0 || course == 0.0) course = 0.0;
    return course;
}

// psi(phi2) - psi(phi1), the change of isometric latitude between two latitudes
// (radians) strictly between the poles. Written as 2 atanh(sin(dPhi/2) /
// cos(sumPhi/2)) it keeps its full relative precision however close the two
// latitudes are; the difference of two Mercator y values would cancel.
double isometricLatitudeDifference(double phi1, double phi2) {
    return 2.0 * std::atanh(std::sin((phi2 - phi1) / 2.0) / std::cos((phi1 + phi2) / 2.0));
}

// dPhi / dPsi, the factor that turns the angle travelled east on a rhumb line
// into its length along the way: the cosine of the latitude when the two are
// equal, smooth in both latitudes with no threshold to jump at. Within rounding
// of a pole, where the change of isometric latitude is infinite, 0.
double rhumbStretch(double phi1, double phi2) {
    const double dPsi = isometricLatitudeDifference(phi1, phi2);
    if (dPsi == 0.0) return std::cos((phi1 + phi2) / 2.0);
    if (!std::isfinite(dPsi)) return 0.0;
    return (phi2 - phi1) / dPsi;
}

// Course and distance of the nearest point (target) from P, as the great-circle
// operations report it.
void courseDistanceTo(Vector3D p, const Vector3D& target, double& course, double& distance) {
    course = normalizedCourse(p.azimuthTo(target) * kRadToDeg);
    distance = std::fabs(p.angleTo(target) * kRadToDeg * 60.0);
}

Vector3D unit(Vector3D v) {
    v.normalize();
    return v;
}

// A and B (normalised) in the same place or antipodal: no one great circle runs
// through both, and the foot below would be no point at all.
bool spansNoGreatCircle(const Vector3D& a, const Vector3D& b) {
    return isNearlyZero(a.crossProduct(b).getLength());
}

// The foot of P on the great circle through A and B; all three normalised.
Vector3D footOnGreatCircle(const Vector3D& a, const Vector3D& b, const Vector3D& p) {
    const Vector3D pole = unit(a.crossProduct(b));
    const Vector3D s = unit(pole.crossProduct(p));
    return unit(s.crossProduct(pole));
}

} // namespace

GeoPos::GeoPos(double latitude, double longitude, bool inDegrees, double heightMetres)
    : lat(latitude), lon(longitude), height(heightMetres) {
    if (!inDegrees) {
        lat *= kRadToDeg;
        lon *= kRadToDeg;
    }
    clampLat(lat);
    clampLon(lon);
}

GeoPos::GeoPos(const Vector2D& mercatorPoint) { setMercator(mercatorPoint); }

GeoPos::GeoPos(const Vector3D& cartesianVector) { setCartesian(cartesianVector); }

void GeoPos::setLat(double degrees) {
    lat = degrees;
    clampLat(lat);
    invalidateCaches();
}

void GeoPos::setLon(double degrees) {
    lon = degrees;
    clampLon(lon);
    invalidateCaches();
}

void GeoPos::setHeight(double metres) {
    height = metres;
    invalidateCaches();
}

void GeoPos::setMercator(const Vector2D& point) {
    lat = latitudeFromMercatorY(point.y);
    lon = point.x * kRadToDeg / kEarthRadius;
    clampLat(lat);
    clampLon(lon);
    mercator = point;
    mercatorValid = true;
    cartesianValid = false;
}

void GeoPos::setCartesian(const Vector3D& vector) {
    cartesian = vector;
    cartesianValid = true;
    mercatorValid = false;
    const double length = cartesian.getLength();
    height = length - kEarthRadius;
    if (isNearlyZero(cartesian.getX())) lon = cartesian.getY() >= 0.0 ? 90.0 : -90.0;
    else lon = std::atan2(cartesian.getY(), cartesian.getX()) * kRadToDeg;
    if (isNearlyZero(length) || cartesian.getZ() > length) lat = 0.0;
    else lat = 90.0 - std::acos(cartesian.getZ() / length) * kRadToDeg;
    clampLat(lat);
    clampLon(lon);
}

const Vector2D& GeoPos::getMercator() const {
    if (!mercatorValid) {
        mercator.x = kEarthRadius * lon * kDegToRad;
        mercator.y = kEarthRadius * std::log(std::tan((lat * kDegToRad + kPi / 2.0) * 0.5));
        mercatorValid = true;
    }
    return mercator;
}

const Vector3D& GeoPos::getCartesian() const {
    if (!cartesianValid) {
        const double theta = (90.0 - lat) * kDegToRad;
        const double lambda = lon * kDegToRad;
        const double r = kEarthRadius + height;
        cartesian.set(r * std::sin(theta) * std::cos(lambda), r * std::sin(theta) * std::sin(lambda), r * std::cos(theta));
        cartesianValid = true;
    }
    return cartesian;
}

void GeoPos::rhumbCourseDistanceTo(const GeoPos& target, double& course, double& distance) const {
    const double dPhi = (target.lat - lat) * kDegToRad;
    // A rhumb line to or from a pole is a meridian: the Mercator y of a pole is
    // infinite, and a finite stand-in would give a course off north or south.
    if (isPole(lat) || isPole(target.lat)) {
        course = dPhi < 0.0 ? 180.0 : 0.0;
        distance = std::fabs(dPhi) * kEarthRadius * kMetresToNauticalMiles;
        return;
    }
    const double dPsi = isometricLatitudeDifference(lat * kDegToRad, target.lat * kDegToRad);
    const double dLon = longitudeDifference(lon, target.lon);
    const double dx = mercatorX(dLon);
    const double dy = dPsi * kEarthRadius;
    if (isNearlyZero(dx)) course = dy >= 0.0 ? 0.0 : 180.0;
    else course = normalizedCourse(90.0 - std::atan2(dy, dx) * kRadToDeg);

    // The true length of the rhumb line on the sphere: the change of latitude
    // stretched by the course, or the departure along a parallel. (Scaling the
    // Mercator length by the cosine of the mean latitude only holds on short legs.)
    const double q = rhumbStretch(lat * kDegToRad, target.lat * kDegToRad);
    const double dLambda = dLon * kDegToRad;
    distance = std::sqrt(dPhi * dPhi + q * q * dLambda * dLambda) * kEarthRadius * kMetresToNauticalMiles;
}

GeoPos GeoPos::rhumbDestination(double course, double distance) const {
    if (distance < 0.0) {
        distance = -distance;
        course += 180.0;
    }
    course = positiveModulo(course, 360.0);
    const double angular = distance / kMetresToNauticalMiles / kEarthRadius; // radians of the sphere
    const double c = course * kDegToRad;
    const double lat1 = lat * kDegToRad;
    double lat2 = lat1 + std::cos(c) * angular;
    // Over a pole the rhumb line ends there.
    clampDouble(lat2, -kPi / 2.0, kPi / 2.0);
    // A rhumb line that starts at a pole, or spirals into one, has no longitude
    // there: the start's stays.
    double dLambda = 0.0;
    if (!isPole(lat) && std::fabs(lat2) < kPi / 2.0) {
        // The angle travelled east divided by the stretch of the latitudes between:
        // no tan(course) * dPsi, which cancels on courses a hair off east or west.
        const double q = rhumbStretch(lat1, lat2);
        if (q > 0.0) dLambda = std::sin(c) * angular / q;
    }
    return GeoPos(lat2 * kRadToDeg, wrapLongitudeDegrees(lon + dLambda * kRadToDeg));
}

GeoPos GeoPos::greatCircleDestination(double course, double distance) const {
    if (distance < 0.0) {
        distance = -distance;
        course += 180.0;
    }
    course = positiveModulo(course, 360.0);
    if (distance == 0.0) return GeoPos(lat, lon);
    const double delta = distance * kDegToRad / 60.0;
    double sinPhi1 = 0.0, cosPhi1 = 0.0;
    latitudeSinCos(lat, sinPhi1, cosPhi1);
    const double sinDelta = std::sin(delta), cosDelta = std::cos(delta);
    const double sinC = std::sin(course * kDegToRad), cosC = std::cos(course * kDegToRad);
    // The destination in the frame of the start meridian (x out through the start
    // meridian at the equator, y 90 degrees east of it, z to the north pole).
    // Through atan2 the longitude lands on the right side at any distance, and at
    // a pole the course counts from the start meridian, as the inverse has it.
    const double x = cosPhi1 * cosDelta - sinPhi1 * sinDelta * cosC;
    const double y = sinDelta * sinC;
    const double z = sinPhi1 * cosDelta + cosPhi1 * sinDelta * cosC;
    const double lat2 = std::atan2(z, std::hypot(x, y)) * kRadToDeg;
    const double lon2 = wrapLongitudeDegrees(lon + std::atan2(y, x) * kRadToDeg);
    return GeoPos(lat2, lon2);
}

void GeoPos::greatCircleCourseDistanceTo(const GeoPos& target, double& course, double& distance) const {
    double sinPhi1 = 0.0, cosPhi1 = 0.0, sinPhi2 = 0.0, cosPhi2 = 0.0;
    latitudeSinCos(lat, sinPhi1, cosPhi1);
    latitudeSinCos(target.lat, sinPhi2, cosPhi2);
    const double dLambda = (target.lon - lon) * kDegToRad;
    const double halfSinLambda = std::sin(dLambda / 2.0);
    // atan2 keeps the course continuous next to a meridian; with equal longitudes
    // sin(dLambda) is 0 and the course exactly north or south. From a pole the
    // course counts from the start meridian. The northern component is
    // cos phi1 sin phi2 - sin phi1 cos phi2 cos dLambda, written without its
    // cancellation on short legs.
    const double east = std::sin(dLambda) * cosPhi2;
    const double north =
        std::sin((target.lat - lat) * kDegToRad) + 2.0 * sinPhi1 * cosPhi2 * halfSinLambda * halfSinLambda;
    course = normalizedCourse(std::atan2(east, north) * kRadToDeg);
    // The angle through atan2 of the cross and dot products of the two directions
    // is exact to the last digits for short and for nearly antipodal legs alike,
    // where the arc cosine of the dot product loses them.
    const Vector3D from = unit(getCartesian());
    const Vector3D to = unit(target.getCartesian());
    distance = std::atan2(from.crossProduct(to).getLength(), from.dot(to)) * kRadToDeg * 60.0;
}

void GeoPos::courseDistanceToGreatCircle(const GeoPos& first, const GeoPos& second, double& course, double& distance) const {
    const Vector3D a = unit(first.getCartesian());
    const Vector3D b = unit(second.getCartesian());
    const Vector3D p = unit(getCartesian());
    if (spansNoGreatCircle(a, b)) {
        course = distance = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    courseDistanceTo(p, footOnGreatCircle(a, b, p), course, distance);
}

void GeoPos::courseDistanceToSegment(const GeoPos& first, const GeoPos& second, double& course, double& distance) const {
    Vector3D a = unit(first.getCartesian());
    Vector3D b = unit(second.getCartesian());
    Vector3D p = unit(getCartesian());
    if (spansNoGreatCircle(a, b)) {
        courseDistanceTo(p, a, course, distance);
        return;
    }
    Vector3D foot = footOnGreatCircle(a, b, p);
    const double span = a.angleTo(b);
    Vector3D target;
    if (foot.angleTo(a) <= span && foot.angleTo(b) <= span) target = foot;
    else target = p.angleTo(b) > p.angleTo(a) ? a : b;
    courseDistanceTo(p, target, course, distance);
}

bool GeoPos::isLeftOf(const GeoPos& first, const GeoPos& second) const {
    if (spansNoGreatCircle(unit(first.getCartesian()), unit(second.getCartesian()))) return true;
    const Vector3D n = unit(first.getCartesian().crossProduct(second.getCartesian()));
    Vector3D p = getCartesian();
    if (p.normalize()) return false;
    // A position on the circle lands within rounding of it, on either side.
    const double side = n.dot(p);
    return side >= 0.0 || isNearlyZero(side);
}

bool GeoPos::crossTrackToRhumbLine(const GeoPos& first, const GeoPos& second, double& courseToTrack,
                                   double& crossTrack) const {
    // Isometric latitude, and with it the Mercator plane, ends at the poles.
    if (isPole(lat) || isPole(first.lat) || isPole(second.lat)) return false;
    const double phiFirst = first.lat * kDegToRad;
    // The Mercator plane in radians, from first: x the longitude east of it, y the
    // change of isometric latitude.
    const double legX = longitudeDifference(first.lon, second.lon) * kDegToRad;
    const double legY = isometricLatitudeDifference(phiFirst, second.lat * kDegToRad);
    const double lengthSquared = legX * legX + legY * legY;
    if (!std::isfinite(lengthSquared) || isNearlyZero(lengthSquared)) return false;
    // The vessel's longitude is counted from the middle of the leg, so that it
    // lies on the leg's side of the antimeridian.
    const double middle = legX / 2.0 * kRadToDeg;
    const double x = (middle + wrapLongitudeDegrees(lon - first.lon - middle)) * kDegToRad;
    const double y = isometricLatitudeDifference(phiFirst, lat * kDegToRad);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;

    const double t = (x * legX + y * legY) / lengthSquared;
    const double footPsi = std::atanh(std::sin(phiFirst)) + t * legY;
    const GeoPos foot(std::atan(std::sinh(footPsi)) * kRadToDeg,
                      wrapLongitudeDegrees(first.lon + t * legX * kRadToDeg));
    double distance = 0.0;
    rhumbCourseDistanceTo(foot, courseToTrack, distance);
    crossTrack = legX * y - legY * x >= 0.0 ? distance : -distance;
    return true;
}
