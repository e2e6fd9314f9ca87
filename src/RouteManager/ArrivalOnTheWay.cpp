#include "RouteManager/ArrivalOnTheWay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Nautical miles east and north of `origin` on the plane at `midLatitude`.
struct Plane {
    double x = 0.0;
    double y = 0.0;
};

Plane onPlane(const GeoPos& p, const GeoPos& origin, double eastScale) {
    double east = p.getLon() - origin.getLon();
    // Across the date line the short way round.
    if (east > 180.0) east -= 360.0;
    if (east < -180.0) east += 360.0;
    return {east * 60.0 * eastScale, (p.getLat() - origin.getLat()) * 60.0};
}

} // namespace

std::optional<double> firstArrivalOnTheWay(const GeoPos& from, const GeoPos& to, const GeoPos& waypoint,
                                           double radius, double after) {
    const double midLatitude = (from.getLat() + to.getLat()) / 2.0;
    const double eastScale = std::cos(midLatitude * std::numbers::pi / 180.0);
    const Plane end = onPlane(to, from, eastScale);
    const Plane point = onPlane(waypoint, from, eastScale);
    // |t * end - point|^2 <= radius^2, as a t^2 + b t + c <= 0.
    const double a = end.x * end.x + end.y * end.y;
    const double b = -2.0 * (end.x * point.x + end.y * point.y);
    const double c = point.x * point.x + point.y * point.y - radius * radius;
    const double start = std::max(after, 0.0);
    // No way made, no circle passed.
    if (a <= 0.0 || start > 1.0) return std::nullopt;
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0) return std::nullopt;
    const double root = std::sqrt(discriminant);
    const double enters = (-b - root) / (2.0 * a);
    const double leaves = (-b + root) / (2.0 * a);
    // Passed through: left again before the way's end. A circle the ship is
    // still within at the end is the arrival step's, measured there exactly.
    if (leaves < start || leaves >= 1.0) return std::nullopt;
    return std::max(enters, start);
}
