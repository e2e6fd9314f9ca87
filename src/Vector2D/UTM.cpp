/*
 * Converts positions between latitude and longitude in degrees and UTM northing, easting and zone
 * text. Both directions pick an ellipsoid by index, take the central meridian from the zone
 * number, and evaluate a power series in the distance from that meridian. The zone text links
 * them: latLonToUTM writes it and utmToLatLon parses it, the digits giving the meridian and the
 * letter the hemisphere. Results leave through reference parameters, and the only shared data are
 * constants.
 */
#include "Vector2D/UTM.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// The conversion keeps its own rounded pi (3.14159265).
constexpr double kUtmDegToRad = 0.0174532925;
// The reciprocal of kUtmDegToRad, not of the exact factor, so degrees turned to radians and back
// agree up to rounding.
constexpr double kUtmRadToDeg = 57.29577957855229;
// Scale on the central meridian; utmToLatLon has to undo the same factor.
constexpr double k0 = 0.9996;
// Keeps eastings west of the meridian positive: 100 km west of it is about 400000.
constexpr double kFalseEasting = 500000.0;
constexpr double kFalseNorthingSouth = 10000000.0;

// Looked up by position, not by id: kUtmWGS84 is row 23, so rows must keep their places.
const UtmEllipsoid kUtmEllipsoids[kUtmEllipsoidCount] = {
    {-1, "Placeholder", 0, 0},
    {1, "Airy", 6377563, 0.00667054},
    {2, "Australian National", 6378160, 0.006694542},
    {3, "Bessel 1841", 6377397, 0.006674372},
    {4, "Bessel 1841 (Nambia) ", 6377484, 0.006674372},
    {5, "Clarke 1866", 6378206, 0.006768658},
    {6, "Clarke 1880", 6378249, 0.006803511},
    {7, "Everest", 6377276, 0.006637847},
    {8, "Fischer 1960 (Mercury) ", 6378166, 0.006693422},
    {9, "Fischer 1968", 6378150, 0.006693422},
    {10, "GRS 1967", 6378160, 0.006694605},
    {11, "GRS 1980", 6378137, 0.00669438},
    {12, "Helmert 1906", 6378200, 0.006693422},
    {13, "Hough", 6378270, 0.00672267},
    {14, "International", 6378388, 0.00672267},
    {15, "Krassovsky", 6378245, 0.006693422},
    {16, "Modified Airy", 6377340, 0.00667054},
    {17, "Modified Everest", 6377304, 0.006637847},
    {18, "Modified Fischer 1960", 6378155, 0.006693422},
    {19, "South American 1969", 6378160, 0.006694542},
    {20, "WGS 60", 6378165, 0.006693422},
    {21, "WGS 66", 6378145, 0.006694542},
    {22, "WGS-72", 6378135, 0.006694318},
    {23, "WGS-84", 6378137, 0.00669438},
};

// Used by both conversions; unlike utmEllipsoid it never hands out row 0.
const UtmEllipsoid& checkedEllipsoid(int index) {
    // The placeholder has a zero axis and would divide by zero.
    if (index < 1 || index >= kUtmEllipsoidCount) return kUtmEllipsoids[kUtmWGS84];
    return kUtmEllipsoids[index];
}

} // namespace

const UtmEllipsoid& utmEllipsoid(int index) {
    if (index < 0 || index >= kUtmEllipsoidCount) return kUtmEllipsoids[0];
    return kUtmEllipsoids[index];
}

char utmLatitudeBand(double lat) {
    // The top band is 12 degrees high instead of 8, so it can't come from the division below.
    if (lat <= 84.0 && lat >= 72.0) return 'X';
    static const char kBands[] = "CDEFGHJKLMNPQRSTUVW"; // from 80 S in steps of 8 degrees
    // Latitude 50 gives 130 / 8 = 16.25, index 16, 'U'; the equator gives index 10, 'N'. A NaN
    // fails both range tests and ends as 'Z'.
    if (lat >= -80.0 && lat < 72.0) return kBands[static_cast<int>(std::floor((lat + 80.0) / 8.0))];
    return 'Z';
}

void latLonToUTM(int ellipsoidIndex, double lat, double lon, double& northing, double& easting, std::string& zone) {
    const UtmEllipsoid& ell = checkedEllipsoid(ellipsoidIndex);
    const double a = ell.semiMajorAxis;
    const double eccSq = ell.eccentricitySq;

    // A longitude that is no number gives zone 0 rather than an undefined cast.
    const double lonTemp =
        std::isfinite(lon) ? (lon + 180.0) - std::trunc((lon + 180.0) / 360.0) * 360.0 - 180.0 : lon;
    // Longitude 13.4 gives 193.4 / 6 = 32.2, so zone 33. Longitude 180 has been wrapped to -180
    // above and falls in zone 1.
    int zoneNumber = std::isfinite(lonTemp) ? static_cast<int>((lonTemp + 180.0) / 6.0) + 1 : 0;
    // Zone 32 reaches west to 3 degrees here: longitude 5 at latitude 60 would otherwise be zone
    // 31.
    if (lat >= 56.0 && lat < 64.0 && lonTemp >= 3.0 && lonTemp < 12.0) zoneNumber = 32;
    // Zones 32, 34 and 36 vanish in this belt and their neighbours widen: longitude 8 would
    // compute as 32 but becomes 31.
    if (lat >= 72.0 && lat < 84.0) {
        if (lonTemp >= 0.0 && lonTemp < 9.0) zoneNumber = 31;
        else if (lonTemp >= 9.0 && lonTemp < 21.0) zoneNumber = 33;
        else if (lonTemp >= 21.0 && lonTemp < 33.0) zoneNumber = 35;
        else if (lonTemp >= 33.0 && lonTemp < 42.0) zoneNumber = 37;
    }
    // Central meridian in degrees, zone 33 giving 15. It has to follow the exceptions above, or
    // the easting would be measured from a meridian the zone text doesn't name.
    const double lonOrigin = zoneNumber * 6 - 183;
    char text[16];
    std::snprintf(text, sizeof text, "%d%c", zoneNumber, utmLatitudeBand(lat));
    zone = text;

    const double latRad = lat * kUtmDegToRad;
    const double lonRad = lonTemp * kUtmDegToRad;
    const double lonOriginRad = lonOrigin * kUtmDegToRad;
    const double eccPrimeSq = eccSq / (1.0 - eccSq);
    const double sinLat = std::sin(latRad);
    const double cosLat = std::cos(latRad);
    const double tanLat = std::tan(latRad);
    // Radius of curvature across the meridian at this latitude.
    const double n = a / std::sqrt(1.0 - eccSq * sinLat * sinLat);
    const double t = tanLat * tanLat;
    const double c = eccPrimeSq * cosLat * cosLat;
    // Longitude offset from the central meridian, shrunk by the cosine of the latitude; both
    // series below run in powers of it, so they lose accuracy far from the meridian.
    const double A = cosLat * (lonRad - lonOriginRad);
    const double e4 = eccSq * eccSq;
    const double e6 = e4 * eccSq;
    // Length of the meridian arc from the equator to the latitude, in metres.
    const double m = a * ((1.0 - eccSq / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * latRad -
                          (3.0 * eccSq / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2.0 * latRad) +
                          (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4.0 * latRad) -
                          (35.0 * e6 / 3072.0) * std::sin(6.0 * latRad));

    // Only odd powers of A, so the two sides of the meridian mirror each other and a point on it
    // gets exactly 500000.
    easting = k0 * n *
                  (A + (1.0 - t + c) * A * A * A / 6.0 +
                   (5.0 - 18.0 * t + t * t + 72.0 * c - 58.0 * eccPrimeSq) * A * A * A * A * A / 120.0) +
              kFalseEasting;
    // Only even powers of A: on the meridian this is just the scaled arc k0 * m.
    northing = k0 * (m + n * tanLat *
                             (A * A / 2.0 + (5.0 - t + 9.0 * c + 4.0 * c * c) * A * A * A * A / 24.0 +
                              (61.0 - 58.0 * t + t * t + 600.0 * c - 330.0 * eccPrimeSq) * A * A * A * A * A * A / 720.0));
    // Keeps southern northings positive. The equator isn't shifted, which agrees with its band
    // letter 'N' when the zone is read back.
    if (lat < 0.0) northing += kFalseNorthingSouth;
}

void utmToLatLon(int ellipsoidIndex, double northing, double easting, const std::string& zone, double& lat,
                 double& lon) {
    const UtmEllipsoid& ell = checkedEllipsoid(ellipsoidIndex);
    const double a = ell.semiMajorAxis;
    const double eccSq = ell.eccentricitySq;

    const double x = easting - kFalseEasting;
    double y = northing;

    int zoneNumber = 0;
    std::size_t i = 0;
    while (i < zone.size() && std::isdigit(static_cast<unsigned char>(zone[i]))) {
        zoneNumber = zoneNumber * 10 + (zone[i] - '0');
        // Clamping inside the loop holds the next product to 10009 at most, so a long run of
        // digits can't overflow the int.
        if (zoneNumber > 1000) zoneNumber = 1000; // nonsense stays bounded
        ++i;
    }
    const char letter = i < zone.size() ? zone[i] : '\0';
    // "33H" makes y negative south of the equator and so yields a negative latitude; "33U" leaves
    // y alone.
    if (letter < 'N') y -= kFalseNorthingSouth;

    const double lonOrigin = zoneNumber * 6 - 183;
    const double eccPrimeSq = eccSq / (1.0 - eccSq);
    const double root = std::sqrt(1.0 - eccSq);
    const double e1 = (1.0 - root) / (1.0 + root);
    const double e4 = eccSq * eccSq;
    const double e6 = e4 * eccSq;

    // The factor is 1 / k0, which turns the grid northing back into a true arc length.
    const double m = y * 1.0004001600640255;
    const double mu = m / (a * (1.0 - eccSq / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0));
    // Latitude on the central meridian that has this arc length; the terms below correct it for
    // the distance from the meridian.
    const double phi1 = mu + (3.0 * e1 / 2.0 - 27.0 * e1 * e1 * e1 / 32.0) * std::sin(2.0 * mu) +
                        (21.0 * e1 * e1 / 16.0 - 55.0 * e1 * e1 * e1 * e1 / 32.0) * std::sin(4.0 * mu) +
                        (151.0 * e1 * e1 * e1 / 96.0) * std::sin(6.0 * mu);

    const double sinPhi1 = std::sin(phi1);
    const double cosPhi1 = std::cos(phi1);
    const double tanPhi1 = std::tan(phi1);
    const double n1 = a / std::sqrt(1.0 - eccSq * sinPhi1 * sinPhi1);
    const double t1 = tanPhi1 * tanPhi1;
    const double c1 = eccPrimeSq * cosPhi1 * cosPhi1;
    const double r1 = a * (1.0 - eccSq) / std::pow(1.0 - eccSq * sinPhi1 * sinPhi1, 1.5);
    const double d = x / (n1 * k0);

    lat = phi1 - (n1 * tanPhi1 / r1) *
                     (d * d / 2.0 -
                      (5.0 + 3.0 * t1 + 10.0 * c1 - 4.0 * c1 * c1 - 9.0 * eccPrimeSq) * d * d * d * d / 24.0 +
                      (61.0 + 90.0 * t1 + 298.0 * c1 + 45.0 * t1 * t1 - 252.0 * eccPrimeSq - 3.0 * c1 * c1) * d * d * d *
                          d * d * d / 720.0);
    lat *= kUtmRadToDeg;
    lon = (d - (1.0 + 2.0 * t1 + c1) * d * d * d / 6.0 +
           (5.0 - 2.0 * c1 + 28.0 * t1 - 3.0 * c1 * c1 + 8.0 * eccPrimeSq + 24.0 * t1 * t1) * d * d * d * d * d / 120.0) /
          cosPhi1;
    // lonOrigin is already in degrees, so only the series result is scaled.
    lon = lonOrigin + lon * kUtmRadToDeg;
}

// Easting and northing swap places in the call; both are doubles, so the compiler wouldn't notice
// a mix-up.
void utmToLatLonWGS84(const std::string& zone, double easting, double northing, double& lat, double& lon) {
    utmToLatLon(kUtmWGS84, northing, easting, zone, lat, lon);
}
