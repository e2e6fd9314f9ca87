#include "Vector2D/UTM.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Reference coordinates from an independent, exact Transverse Mercator converter
// (WGS-84); the series of the program agrees with them to the centimetre inside
// the zones.
struct UtmCase {
    double lat, lon;
    const char* zone;
    double easting, northing;
};

const UtmCase kUtmCases[] = {
    {55.5, 12.5, "33U", 342091.423, 6153273.100},
    {60, 5, "32V", 276979.926, 6658157.202},     // Norway: zone 32, not 31
    {78, 15, "33X", 500000.000, 8658369.586},    // Svalbard: zone 33, its central meridian
    {-33.9, 18.4, "34H", 259583.222, 6245888.045},
    {0, 3, "31N", 500000.000, 0.000},
    {63.9, 11.9, "32V", 642314.749, 7089106.259},
    {72, 8.9, "31X", 703202.509, 7998893.257},
    {83.9, 41.9, "37X", 534390.831, 9317795.753},
    {-79.9, -179.9, "1C", 443247.872, 1128161.373},
    {45, -120.5, "10T", 697038.328, 4985991.017},
    {-0.5, -0.0001, "30M", 833954.759, 9944658.617},
    {56, 3, "32V", 126049.971, 6222336.335},
    {71.9, 10, "32W", 534674.110, 7978066.024},
    {10, 179.999, "60P", 828818.998, 1106907.856},
};

TEST(UTMTest, LatLonToUTMMatchesTheReferenceToTheCentimetre) {
    for (const UtmCase& c : kUtmCases) {
        double northing = 0, easting = 0;
        std::string zone;
        latLonToUTM(kUtmWGS84, c.lat, c.lon, northing, easting, zone);
        EXPECT_EQ(zone, c.zone) << c.lat << "," << c.lon;
        EXPECT_NEAR(easting, c.easting, 0.01) << c.lat << "," << c.lon;
        EXPECT_NEAR(northing, c.northing, 0.01) << c.lat << "," << c.lon;
    }
}

TEST(UTMTest, UTMToLatLonInvertsTheForwardConversion) {
    // The series are exact to 1e-8 degree within the normal zone width; in the
    // widened Norway and Svalbard zones (up to 6 degrees from the central meridian)
    // they still meet to a few centimetres.
    for (const UtmCase& c : kUtmCases) {
        double northing = 0, easting = 0;
        std::string zone;
        latLonToUTM(kUtmWGS84, c.lat, c.lon, northing, easting, zone);
        for (const bool fromReference : {false, true}) {
            double lat = 0, lon = 0;
            if (fromReference) utmToLatLonWGS84(c.zone, c.easting, c.northing, lat, lon);
            else utmToLatLon(kUtmWGS84, northing, easting, zone, lat, lon);
            const double metresPerDegree = 111320.0;
            const double north = (lat - c.lat) * metresPerDegree;
            const double east = (lon - c.lon) * metresPerDegree * std::cos(c.lat * 3.141592653589793 / 180.0);
            EXPECT_LT(std::hypot(north, east), 0.1) << c.zone << (fromReference ? " reference" : "");
            const double centralMeridian = std::atoi(c.zone) * 6 - 183;
            if (!fromReference && std::fabs(c.lon - centralMeridian) <= 3.0) {
                EXPECT_NEAR(lat, c.lat, 1e-8) << c.zone;
                EXPECT_NEAR(lon, c.lon, 1e-8) << c.zone;
            }
        }
    }
}

TEST(UTMTest, LatitudeBands) {
    struct Case {
        double lat;
        char band;
    } cases[] = {{84, 'X'}, {72, 'X'}, {71.99, 'W'}, {64, 'W'}, {56, 'V'}, {55.5, 'U'}, {0, 'N'},   {-0.01, 'M'},
                 {-8, 'M'}, {-72, 'D'}, {-72.01, 'C'}, {-80, 'C'},  {-80.01, 'Z'}, {84.01, 'Z'}, {85, 'Z'}, {32, 'S'}, {-33.9, 'H'}};
    for (const Case& c : cases) EXPECT_EQ(utmLatitudeBand(c.lat), c.band) << c.lat;
}

TEST(UTMTest, OddZoneTextsAndTheTable) {
    double lat = 1, lon = 1;
    // No band letter counts as southern: 10000 km come off the northing.
    utmToLatLonWGS84("33", 500000, 10000000, lat, lon);
    EXPECT_NEAR(lat, 0.0, 1e-9);
    EXPECT_NEAR(lon, 15.0, 1e-9);
    // No number gives zone 0 (central meridian -183, outside the world).
    utmToLatLonWGS84("U", 500000, 0, lat, lon);
    EXPECT_NEAR(lon, -183.0, 1e-9);

    EXPECT_STREQ(utmEllipsoid(0).name, "Placeholder");
    EXPECT_EQ(utmEllipsoid(0).id, -1);
    EXPECT_STREQ(utmEllipsoid(4).name, "Bessel 1841 (Nambia) ");
    EXPECT_STREQ(utmEllipsoid(23).name, "WGS-84");
    EXPECT_EQ(utmEllipsoid(23).eccentricitySq, 0.00669438);
    EXPECT_EQ(utmEllipsoid(14).semiMajorAxis, 6378388);

    // The placeholder has no axis; it converts as WGS-84 instead of dividing by zero.
    double n0 = 0, e0 = 0, n23 = 0, e23 = 0;
    std::string z0, z23;
    latLonToUTM(0, 55.5, 12.5, n0, e0, z0);
    latLonToUTM(kUtmWGS84, 55.5, 12.5, n23, e23, z23);
    EXPECT_EQ(n0, n23);
    EXPECT_EQ(e0, e23);

    // Another ellipsoid moves the coordinates (International: hundreds of metres).
    double nInt = 0, eInt = 0;
    std::string zInt;
    latLonToUTM(14, 55.5, 12.5, nInt, eInt, zInt);
    EXPECT_EQ(zInt, "33U");
    EXPECT_GT(std::fabs(nInt - n23), 100.0);
}

} // namespace
