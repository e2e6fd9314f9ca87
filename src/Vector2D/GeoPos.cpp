#include "Vector2D/GeoPos.h"

#include "Utility/NumericHelpers.h"
#include "Vector2D/Mercator.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;

void clampLat(double& lat) { clampDouble(lat, -90.0, 90.0); }
void clampLon(double& lon) { clampDouble(lon, -180.0, 180.0); }

double wrapLongitudeDegrees(double lon) { return positiveModulo(lon + 180.0, 360.0) - 180.0; }

// Isometric latitude of the sphere (the Mercator y divided by the radius).
double isometricLatitude(double latDegrees) { return mercatorY(latDegrees) / kEarthRadius; }

// Course and distance of the nearest point (target) from P, as the great-circle
// operations report it.
void courseDistanceTo(Vector3D p, const Vector3D& target, double& course, double& distance) {
    course = positiveModulo(p.azimuthTo(target) * kRadToDeg, 360.0);
    distance = std::fabs(p.angleTo(target) * kRadToDeg * 60.0);
}

Vector3D unit(Vector3D v) {
    v.normalize();
    return v;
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
    const double dy = mercatorY(target.lat) - mercatorY(lat);
    const double dLon = longitudeDifference(lon, target.lon);
    const double dx = mercatorX(dLon);
    if (isNearlyZero(dx)) course = dy >= 0.0 ? 0.0 : 180.0;
    else course = positiveModulo(90.0 - std::atan2(dy, dx) * kRadToDeg, 360.0);

    // The true length of the rhumb line on the sphere: the change of latitude
    // stretched by the course, or the departure along a parallel. (Scaling the
    // Mercator length by the cosine of the mean latitude only holds on short legs.)
    const double dPhi = (target.lat - lat) * kDegToRad;
    const double dPsi = dy / kEarthRadius;
    const double q = std::fabs(dPsi) > 1e-12 ? dPhi / dPsi : std::cos(lat * kDegToRad);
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
    const double dPhi = lat2 - lat1;
    double dLambda = 0.0;
    if (isNearlyEqual(course, 90.0) || isNearlyEqual(course, 270.0) || std::fabs(dPhi) <= 1e-12) {
        double cosLat = std::cos(lat1);
        nudgeAwayFromZero(cosLat);
        dLambda = std::sin(c) * angular / cosLat;
    } else {
        const double dPsi = isometricLatitude(lat2 * kRadToDeg) - isometricLatitude(lat);
        dLambda = std::tan(c) * dPsi;
    }
    return GeoPos(lat2 * kRadToDeg, wrapLongitudeDegrees(lon + dLambda * kRadToDeg));
}

GeoPos GeoPos::greatCircleDestination(double course, double distance) const {
    if (distance < 0.0) {
        distance = -distance;
        course += 180.0;
    }
    course = positiveModulo(course, 360.0);
    const double phi1 = lat * kDegToRad;
    const double lambda1 = lon * kDegToRad;
    const double delta = distance * kDegToRad / 60.0;
    const double phi2 = std::asin(std::sin(phi1) * std::cos(delta) + std::cos(phi1) * std::sin(delta) * std::cos(course * kDegToRad));
    double cosPhi2 = std::cos(phi2);
    double cosPhi1 = std::cos(phi1);
    nudgeAwayFromZero(cosPhi2);
    nudgeAwayFromZero(cosPhi1);
    double m = (std::cos(delta) - std::sin(phi2) * std::sin(phi1)) / cosPhi2 / cosPhi1;
    clampDouble(m, -1.0, 1.0);
    double dLambda = std::acos(m);
    if (course > 180.0) dLambda = -dLambda;
    const double lon2 = wrapLongitudeDegrees((lambda1 + dLambda) * kRadToDeg);
    return GeoPos(phi2 * kRadToDeg, lon2);
}

void GeoPos::greatCircleCourseDistanceTo(const GeoPos& target, double& course, double& distance) const {
    Vector3D from = getCartesian();
    Vector3D to = target.getCartesian();
    course = positiveModulo(from.azimuthTo(to) * kRadToDeg, 360.0);
    distance = from.angleTo(to) * kRadToDeg * 60.0;
}

void GeoPos::courseDistanceToGreatCircle(const GeoPos& first, const GeoPos& second, double& course, double& distance) const {
    const Vector3D a = unit(first.getCartesian());
    const Vector3D b = unit(second.getCartesian());
    const Vector3D p = unit(getCartesian());
    courseDistanceTo(p, footOnGreatCircle(a, b, p), course, distance);
}

void GeoPos::courseDistanceToSegment(const GeoPos& first, const GeoPos& second, double& course, double& distance) const {
    Vector3D a = unit(first.getCartesian());
    Vector3D b = unit(second.getCartesian());
    Vector3D p = unit(getCartesian());
    Vector3D foot = footOnGreatCircle(a, b, p);
    const double span = a.angleTo(b);
    Vector3D target;
    if (foot.angleTo(a) <= span && foot.angleTo(b) <= span) target = foot;
    else target = p.angleTo(b) > p.angleTo(a) ? a : b;
    courseDistanceTo(p, target, course, distance);
}

bool GeoPos::isLeftOf(const GeoPos& first, const GeoPos& second) const {
    const Vector3D n = unit(first.getCartesian().crossProduct(second.getCartesian()));
    Vector3D p = getCartesian();
    if (p.normalize()) return false;
    // A position on the circle lands within rounding of it, on either side.
    const double side = n.dot(p);
    return side >= 0.0 || isNearlyZero(side);
}
