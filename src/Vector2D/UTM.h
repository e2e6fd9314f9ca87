#pragma once
// Latitude/longitude to Universal Transverse Mercator and back (the Transverse
// Mercator series), with the conversion's own small table of ellipsoids. Every
// caller of the program uses kUtmWGS84.
#include <string>

struct UtmEllipsoid {
    int id;
    const char* name;
    double semiMajorAxis;   // metres
    double eccentricitySq;  // e^2
};

inline constexpr int kUtmEllipsoidCount = 24;
inline constexpr int kUtmWGS84 = 23;

// The table, indexed 0..23; entry 0 is a placeholder (id -1).
const UtmEllipsoid& utmEllipsoid(int index);

// The band letter: 'C'..'X' between 80 S and 84 N ('X' includes 84), 'Z' outside.
char utmLatitudeBand(double latitude);

// Zone text "%d%c" (such as "33U"); the Norway (32V) and Svalbard (31X..37X)
// zone exceptions apply. An ellipsoid index outside the table uses WGS-84.
void latLonToUTM(int ellipsoidIndex, double latitude, double longitude, double& northing, double& easting,
                 std::string& zone);

// The zone number is read from the start of the zone text; the letter after it
// tells the hemisphere (below 'N', or missing, is southern).
void utmToLatLon(int ellipsoidIndex, double northing, double easting, const std::string& zone, double& latitude,
                 double& longitude);

// utmToLatLon on WGS-84 (easting before northing).
void utmToLatLonWGS84(const std::string& zone, double easting, double northing, double& latitude, double& longitude);
