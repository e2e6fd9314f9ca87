#pragma once
// The one text form of latitudes and longitudes the program shows, logs and reads
// back: degrees with "°", minutes with an apostrophe, optional seconds with a
// double quote, the fractional digits written after the last mark (no decimal
// point) and a hemisphere letter. 55°30'740 N is 55 degrees 30.740 minutes.
//
// Precision: 0 whole degrees; 1 whole minutes; 2 whole seconds; 3, 4, 5 seconds
// and tenths, hundredths, thousandths of a second; 6, 7, 8 minutes and tenths,
// hundredths, thousandths of a minute. Any other value counts as 8.
#include <string>

using LatLonPrecision = int;

// The fields are taken from |value|; the letter is the positive one for value >= 0
// (negative zero included). Degrees are printed with two digits when twoDigitDegrees
// is set, else with three.
std::string formatAngleDms(double value, LatLonPrecision precision, bool twoDigitDegrees, char positiveLetter,
                           char negativeLetter);
std::string formatLatitude(double latitude, LatLonPrecision precision, char north = 'N', char south = 'S');
std::string formatLongitude(double longitude, LatLonPrecision precision, char east = 'E', char west = 'W');
// The latitude text, the separator and the longitude text.
std::string formatLatLon(double latitude, double longitude, const std::string& separator, LatLonPrecision precision,
                         char north = 'N', char south = 'S', char east = 'E', char west = 'W');

// The value in degrees of a typed or formatted text, or DBL_MAX when it is not a
// coordinate. A hemisphere piece starting with the negative letter negates the
// value; callers check the range (+/-90, +/-180) themselves.
double parseLatLonText(const std::string& text, char positiveLetter, char negativeLetter);
