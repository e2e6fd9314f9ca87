/*
 * Splits an angle in degrees into rounded text fields and turns such text back into degrees.
 * formatAngleDms does the splitting for each precision; the latitude and longitude functions
 * choose its degree width and letters, and formatLatLon joins their results. parseLatLonText works
 * the other way: it turns the marks into one separator and adds up the pieces by their position.
 * The two directions share no state, only the degree sign and the order of the fields.
 */
#include "Vector2D/LatLonText.h"

#include "Utility/StringUtility.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A string, not a char, because the sign takes two bytes in UTF-8.
const char* const kDegreeSign = "°";
constexpr double kOneSixtieth = 0.016666666666666666;

// Fields are kept as doubles so that no value (huge, NaN) meets an undefined cast.
std::string field(double value, int width) {
    // The largest double prints as 309 digits, so sign and terminator fit as well.
    char text[400];
    std::snprintf(text, sizeof text, "%0*.0f", width, value);
    return text;
}

double roundHalfUp(double x) { return std::floor(x + 0.5); }

// A rounded field that reached its limit carries one into the next larger field.
void carry(double& field, double limit, double& next) {
    // One subtraction is enough: rounding can lift a field to its limit, such as 60, but not a
    // whole limit further.
    if (field >= limit) {
        field -= limit;
        next += 1.0;
    }
}

} // namespace

std::string formatAngleDms(double value, LatLonPrecision precision, bool twoDigitDegrees, char positiveLetter,
                           char negativeLetter) {
    if (precision < 0 || precision > 7) precision = 8;
    const char letter = value < 0.0 ? negativeLetter : positiveLetter; // -0.0 counts as positive
    const double a = std::fabs(value);
    double d = std::floor(a);
    const double f = a - d;
    const int degreeWidth = twoDigitDegrees ? 2 : 3;
    std::string text;

    if (precision == 0) {
        text = field(roundHalfUp(a), degreeWidth) + kDegreeSign + " " + letter;
    } else if (precision == 1) {
        double m = roundHalfUp(f * 60.0);
        carry(m, 60.0, d);
        text = field(d, degreeWidth) + kDegreeSign + field(m, 2) + "' " + letter;
    } else if (precision == 2) {
        double m = std::floor(f * 60.0);
        double s = roundHalfUp((f - m * kOneSixtieth) * 3600.0);
        carry(s, 60.0, m);
        carry(m, 60.0, d);
        text = field(d, degreeWidth) + kDegreeSign + field(m, 2) + "'" + field(s, 2) + "\" " + letter;
    } else if (precision <= 5) {
        const int digits = precision - 2; // 1, 2, 3
        const double n = std::pow(10.0, digits);
        double m = std::floor(f * 60.0);
        double s = std::floor((f - m * kOneSixtieth) * 3600.0);
        double frac = roundHalfUp((f - m * kOneSixtieth - s / 3600.0) * 3600.0 * n);
        // Carries run from the smallest field up, since each may push the next one to its limit.
        carry(frac, n, s);
        carry(s, 60.0, m);
        carry(m, 60.0, d);
        text = field(d, degreeWidth) + kDegreeSign + field(m, 2) + "'" + field(s, 2) + "\"" + field(frac, digits) + " " +
               letter;
    } else {
        const int digits = precision - 5; // 1, 2, 3
        const double n = std::pow(10.0, digits);
        double m = std::floor(f * 60.0);
        // What is left after the whole minutes, in units of the last digit. With precision 6,
        // 55.99999 gives m = 59 and frac = 10; the carries turn that into 56°00'0.
        double frac = roundHalfUp((f - m * kOneSixtieth) * 60.0 * n);
        carry(frac, n, m);
        carry(m, 60.0, d);
        text = field(d, degreeWidth) + kDegreeSign + field(m, 2) + "'" + field(frac, digits) + " " + letter;
    }
    return text;
}

std::string formatLatitude(double latitude, LatLonPrecision precision, char north, char south) {
    return formatAngleDms(latitude, precision, true, north, south);
}

std::string formatLongitude(double longitude, LatLonPrecision precision, char east, char west) {
    return formatAngleDms(longitude, precision, false, east, west);
}

std::string formatLatLon(double latitude, double longitude, const std::string& separator, LatLonPrecision precision,
                         char north, char south, char east, char west) {
    return formatLatitude(latitude, precision, north, south) + separator +
           formatLongitude(longitude, precision, east, west);
}

double parseLatLonText(const std::string& text, char /*positiveLetter*/, char negativeLetter) {
    // Must be read before the marks are replaced; it decides whether the third piece is seconds or
    // the fraction of a minute.
    const bool hasSecondMark = text.find('"') != std::string::npos;
    // The full sign goes first: in UTF-8 its second byte is B0, and replacing that alone would
    // leave the first byte stuck to the degrees.
    std::string marked = replaceAll(text, kDegreeSign, ";");
    marked = replaceAll(marked, "\xB0", ";"); // the lone degree byte of older texts
    marked = replaceAll(marked, "'", ";");
    marked = replaceAll(marked, "\"", ";");
    marked = replaceAll(marked, " ", ";");

    std::vector<std::string> all;
    splitString(marked, ';', all);
    // The formatted texts put a blank after a mark; the empty piece between the
    // two is no field, and must not cut the hemisphere off.
    std::vector<std::string> pieces;
    for (const std::string& piece : all)
        if (!piece.empty()) pieces.push_back(piece);
    // At least one number and a closing hemisphere piece are needed.
    if (pieces.size() < 2) return DBL_MAX;

    double result = DBL_MAX;
    // The last piece is not read as a number; it is kept for the hemisphere test.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        double value = 0.0;
        // A bad first piece gives DBL_MAX; a bad later one ends the reading with the sum so far.
        if (!stringToDouble(pieces[i], value)) return result;
        // Ten to the number of characters, so a fraction's leading zeros count: "040" is 40 /
        // 1000.
        const double scale = std::pow(10.0, static_cast<double>(pieces[i].size()));
        switch (i) {
        case 0: result = value; break;
        case 1: result += value / 60.0; break;
        // 55°30'740 N has no second mark, so it becomes 55 + 30/60 + 0.740/60 = 55.51233.
        case 2: result += hasSecondMark ? value / 3600.0 : value / scale / 60.0; break;
        case 3:
            if (hasSecondMark) result += value / scale / 3600.0;
            break;
        default: break;
        }
    }
    if (pieces.back()[0] == negativeLetter) result = -result;
    return result;
}
