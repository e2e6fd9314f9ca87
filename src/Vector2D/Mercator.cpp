/*
 * Converts between degrees and metres on the Mercator plane and computes meridional parts and
 * longitude differences.
 */
#include "Vector2D/Mercator.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kMercatorDegToRad = std::numbers::pi / 180.0;
constexpr double kMercatorRadToDeg = 180.0 / std::numbers::pi;
} // namespace

// The equator gives log(tan 45°) = 0; towards the poles the result grows without bound.
double mercatorY(double latitudeDegrees) {
    return kEarthRadius * std::log(std::tan((latitudeDegrees * kMercatorDegToRad + std::numbers::pi / 2.0) / 2.0));
}

double latitudeFromMercatorY(double y) {
    return (2.0 * std::atan(std::exp(y / kEarthRadius)) - std::numbers::pi / 2.0) * kMercatorRadToDeg;
}

double mercatorX(double longitudeDegrees) { return longitudeDegrees * kMercatorDegToRad * kEarthRadius; }

double meridionalParts(double latitudeDegrees) {
    constexpr double e = 0.08169683;
    // Half of e, used as the exponent below; the two must change together.
    constexpr double halfE = 0.040848415;
    const double phi = latitudeDegrees * kMercatorDegToRad;
    const double es = e * std::sin(phi);
    return 3437.8 * std::log(std::fabs(std::tan(std::numbers::pi / 4.0 + phi / 2.0) * std::pow((1.0 - es) / (1.0 + es), halfE)));
}

double longitudeDifference(double fromLongitude, double toLongitude) {
    // From 170 to -170 the raw difference is -340, which becomes 20, the short way east.
    double d = toLongitude - fromLongitude;
    if (d < -180.0) d += 360.0;
    else if (d > 180.0) d -= 360.0;
    return d;
}
