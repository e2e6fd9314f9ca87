#pragma once
// The texts the panels show, built the same way wherever a panel shows the same
// thing: positions (as latitude and longitude in the display datum, or as UTM),
// direction and distance with the shared distance settings, durations, the
// weather station's units and the track timer.
#include <string>

class GeoPos;
class JulianDate;

namespace panels {

// Latitude and longitude of the position in the display datum on two lines, or
// with "Show Positions as UTM" the UTM zone, " N:", the northing, "\nE:" and the
// easting of the WGS 84 position itself.
std::string positionText(const GeoPos& wgs84);
// Latitude and longitude of the position in the display datum, on two lines.
std::string displayDatumText(const GeoPos& wgs84);
// The distance in nautical miles converted into "Map Cursor Distance Unit" with
// "Map Cursor Distance Decimals", a blank and the unit's text.
std::string distanceText(double nauticalMiles);
// The direction and distance text of the cursor, destination and ruler panels:
// "<dir> <bearing>\n<dist> <distance>".
std::string directionDistanceText(double bearing, double nauticalMiles);

// A language text that carries one number: the first "%d" becomes the number;
// every other '%' stays as it is.
std::string substituteNumber(const std::string& text, int number);

// The ETA of the destination panels: the weekday's name, day/month and the clock
// time of `now` plus the hours, "%s %d/%d - %s " (ending in a blank).
std::string destinationEtaText(const JulianDate& now, double hours);

// The track timer: "hh:mm:ss" below a day, "<d>d hh:mm:ss" from one day on, of
// the absolute number of seconds.
std::string trackTimerText(double elapsedSeconds);

// The weather station's readings into the chosen units. Wind speeds arrive in
// knots (0 m/s, 1 km/h, 2 kn, 3 mi/h); pressures in hectopascals (0 hPa, 1 atm,
// 2 mmHg, 3 mBar).
double windSpeedFromKnots(double knots, int unit);
double airPressureFromHectopascal(double hectopascal, int unit);

} // namespace panels
