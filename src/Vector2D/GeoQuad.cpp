/*
 * Finds the meridians and parallels of a regular grid that cross a four-cornered area, and where
 * each one cuts its outline. The constructor does all the work: it picks a spacing from the
 * latitude span, snaps the centre to the grid, then walks outward both ways. testMeridian and
 * testParallel record a crossing line and report whether the walk may go on. The corners must come
 * in order round the outline, since each is joined to the next and the last to the first.
 */
#include "Vector2D/GeoQuad.h"

#include "Utility/NumericHelpers.h"
#include "Vector2D/NavigationMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Linear in degrees; an edge over the antimeridian is not unwrapped.
double interpolate(double x1, double y1, double x2, double y2, double x) {
    // An edge with almost no extent in x gives the value of its nearer end instead of a division
    // by nearly zero.
    if (isNearlyZero(x2 - x1)) return (x != x1 && std::fabs(x - x2) <= std::fabs(x - x1)) ? y2 : y1;
    double divisor = x2 - x1;
    nudgeAwayFromZero(divisor);
    return y1 + (x - x1) / divisor * (y2 - y1);
}

double wrappedLongitude(double longitude) {
    wrapLongitude(longitude);
    return longitude;
}

} // namespace

// The order must stay ascending, because the constructor takes the first step that is large
// enough.
const std::array<double, 26>& GeoQuad::gridSteps() {
    static const std::array<double, 26> steps = {
        0.001 / 60, 0.0025 / 60, 0.005 / 60, 0.01 / 60, 0.025 / 60, 0.05 / 60, 0.1 / 60, 0.25 / 60, 0.5 / 60,
        1.0 / 60,   2.0 / 60,    5.0 / 60,   10.0 / 60, 15.0 / 60,  20.0 / 60, 30.0 / 60, 1.0,      2.0,
        5.0,        10.0,        15.0,       20.0,      30.0,       45.0,      60.0,      90.0};
    return steps;
}

GeoQuad::GeoQuad(const GeoPos& c1, const GeoPos& c2, const GeoPos& c3, const GeoPos& c4, std::int32_t count)
    : lineCount(count), corners{c1, c2, c3, c4} {
    double minLat = corners[0].getLat();
    double maxLat = minLat;
    for (const GeoPos& c : corners) {
        minLat = std::min(minLat, c.getLat());
        maxLat = std::max(maxLat, c.getLat());
    }
    // A span of 1 degree over 8 lines wants 0.125, which picks 10/60. A count of zero matches no
    // step and leaves 90.
    const double wanted = std::fabs((maxLat - minLat) / static_cast<double>(lineCount));
    step = 90.0;
    for (double s : gridSteps())
        if (s >= wanted) {
            step = s;
            break;
        }

    // Averaging vectors instead of angles keeps the centre among the corners at the antimeridian:
    // longitudes 179 and -179 meet at 180, not at 0.
    Vector3D sum;
    double meanLength = 0.0;
    for (const GeoPos& c : corners) {
        Vector3D v = c.getCartesian();
        meanLength += v.getLength() / 4.0;
        sum = sum + v;
    }
    sum.normalize();
    const GeoPos centre(sum * meanLength);
    // Rounds down to a multiple of the step, also below zero: with a step of 0.25, 50.3 gives
    // 50.25 and -0.1 gives -0.25.
    baseLat = std::floor(centre.getLat() / step) * step;
    baseLon = std::floor(centre.getLon() / step) * step;

    double m = wrappedLongitude(baseLon);
    bool crosses = testMeridian(m);
    for (int k = 0; crosses && k < lineCount; ++k) crosses = testMeridian(m = wrappedLongitude(m - step));
    // The eastward walk starts one step on, so that the base meridian is not recorded twice. Each
    // walk ends at its first miss or after lineCount further steps.
    m = wrappedLongitude(baseLon + step);
    crosses = testMeridian(m);
    for (int k = 0; crosses && k < lineCount; ++k) crosses = testMeridian(m = wrappedLongitude(m + step));

    double n = baseLat;
    crosses = testParallel(n);
    for (int k = 0; crosses && k < lineCount; ++k) crosses = testParallel(n -= step);
    n = baseLat + step;
    crosses = testParallel(n);
    for (int k = 0; crosses && k < lineCount; ++k) crosses = testParallel(n += step);
}

bool GeoQuad::testMeridian(double longitude) {
    std::vector<double> values;
    for (std::size_t i = 0; i < 4; ++i) {
        const GeoPos& a = corners[i];
        const GeoPos& b = corners[(i + 1) % 4];
        if (isLongitudeBetween(longitude, a.getLon(), b.getLon()))
            values.push_back(interpolate(a.getLon(), a.getLat(), b.getLon(), b.getLat(), longitude));
    }
    // A line through a corner meets two edges at the same value, so the first differing value is
    // the other end: 10, 10, 12 gives 10 to 12. A line that just touches a corner counts as a
    // miss.
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] != values[0]) {
            meridians.push_back({longitude, values[0], values[i]});
            return true;
        }
    return false;
}

bool GeoQuad::testParallel(double latitude) {
    std::vector<double> values;
    for (std::size_t i = 0; i < 4; ++i) {
        const GeoPos& a = corners[i];
        const GeoPos& b = corners[(i + 1) % 4];
        if (isBetween(latitude, a.getLat(), b.getLat()))
            values.push_back(interpolate(a.getLat(), a.getLon(), b.getLat(), b.getLon(), latitude));
    }
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] != values[0]) {
            parallels.push_back({latitude, wrappedLongitude(values[0]), wrappedLongitude(values[i])});
            return true;
        }
    return false;
}
