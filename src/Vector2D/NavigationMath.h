#pragma once
// Small pieces of angle arithmetic and the great-circle waypoint list.
#include "Vector2D/GeoPos.h"

#include <vector>

// A value d.mm (degrees with the minutes as hundredths, NMEA dddmm.mmm / 100) as
// signed decimal degrees: 55.3 (55 deg 30') gives 55.5.
double degreesMinutesToDegrees(double value);
// The same, taking the whole degrees through a 32-bit integer as the plot-file
// readers do; equal results for every value that fits.
double degreesMinutesToDegreesTruncated(double value);

// In place: into [-90, 90) and [-180, 180).
void wrapLatitude(double& degrees);
void wrapLongitude(double& degrees);

// to - from folded into [-180, 180].
double angleDifference(double from, double to);

// Whether the direction lies in the clockwise sector from start to end (all taken
// modulo 360); a sector with start equal to end is the whole circle.
bool isAngleInSector(double direction, double start, double end);

// a <= value <= b or b <= value <= a.
bool isBetween(double value, double a, double b);
// Whether the longitude lies between a and b the short way round (at most 180
// degrees apart).
bool isLongitudeBetween(double longitude, double a, double b);

// Positions from start to end whose rhumb-line legs follow the great circle; legs
// are halved until their rhumb-line and great-circle courses agree within the
// course tolerance (degrees) or their distances within the distance tolerance
// (nautical miles). The list starts with the start and ends with the end, listed
// once.
std::vector<GeoPos> greatCircleWaypoints(const GeoPos& start, const GeoPos& end, double distanceTolerance,
                                         double courseTolerance);
