/*
 * Converts distances, speeds, temperatures and pressures between units known by index, and maps
 * the indexes to their texts and back. Distances convert both ways with metres in the middle,
 * while the other families only go from the internal unit to the chosen one. The position of a
 * text in its table and the case label in the conversion are the same index, so a change to one
 * needs the other.
 */
#include "Vector2D/Units.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// "f" and "F" are different units, so the texts can't be compared without regard to case.
const std::array<const char*, 6> kDistanceTexts = {"m", "f", "F", "km", "nm", "mi"};
const std::array<const char*, 4> kSpeedTexts = {"m/s", "km/h", "kn", "mi/h"};
const std::array<const char*, 3> kTemperatureTexts = {"°C", "°F", "°K"};
const std::array<const char*, 4> kPressureTexts = {"hPa", "atm", "mmHg", "mBar"};

template <std::size_t N>
int indexOf(const std::array<const char*, N>& texts, const std::string& text, int otherwise) {
    for (std::size_t i = 0; i < N; ++i)
        if (text == texts[i]) return static_cast<int>(i);
    return otherwise;
}

template <std::size_t N>
std::string textOf(const std::array<const char*, N>& texts, int unit) {
    // The range is tested while the index is still signed; a negative one would become huge after
    // the cast.
    if (unit < 0 || unit >= static_cast<int>(N)) return texts[0];
    return texts[static_cast<std::size_t>(unit)];
}

} // namespace

double distanceToMetres(double value, int unit) {
    switch (unit) {
    case 1: return value * 0.3048;
    // Divides by the very constant distanceFromMetres multiplies by, so the two undo each other:
    // 10 becomes 18.51852 m and back.
    case 2: return value / 0.5399999568000035;
    case 3: return value * 1000.0;
    case 4: return value * 1851.852;
    case 5: return value * 1609.344;
    default: return value;
    }
}

double distanceFromMetres(double metres, int unit) {
    switch (unit) {
    case 1: return metres * 3.280839895013123;
    case 2: return metres * 0.5399999568000035;
    case 3: return metres * 0.001;
    case 4: return metres * 0.0005399999568000035;
    case 5: return metres * 0.0006213711922373339;
    default: return metres;
    }
}

double convertDistance(double value, int fromUnit, int toUnit) {
    // Going through metres needs one factor per unit and direction instead of one per pair: 2 km
    // is 2000 m, or about 1080 of unit 2.
    return distanceFromMetres(distanceToMetres(value, fromUnit), toUnit);
}

double speedFromMetresPerSecond(double v, int unit) {
    switch (unit) {
    case 1: return v * 3.6;
    case 2: return v * 1.9439998444800124;
    case 3: return v * 2.236936292054402;
    default: return v;
    }
}

double temperatureFromCelsius(double c, int unit) {
    switch (unit) {
    case 1: return c * 1.8 + 32.0;
    case 2: return c + 273.15;
    default: return c;
    }
}

double pressureFromHectopascal(double p, int unit) {
    switch (unit) {
    case 1: return p * 0.0009869232667160128;
    case 2: return p * 0.7518796992481203;
    // Also serves index 3, since a millibar equals a hectopascal.
    default: return p;
    }
}

int distanceUnitFromText(const std::string& text) { return indexOf(kDistanceTexts, text, 0); }
int speedUnitFromText(const std::string& text) { return indexOf(kSpeedTexts, text, 0); }
int temperatureUnitFromText(const std::string& text) { return indexOf(kTemperatureTexts, text, 0); }
int pressureUnitFromText(const std::string& text) { return indexOf(kPressureTexts, text, 1); }

std::string distanceUnitText(int unit) { return textOf(kDistanceTexts, unit); }
std::string speedUnitText(int unit) { return textOf(kSpeedTexts, unit); }
std::string temperatureUnitText(int unit) { return textOf(kTemperatureTexts, unit); }
std::string pressureUnitText(int unit) { return textOf(kPressureTexts, unit); }

std::string formatDistance(double distance, int fromUnit, int toUnit, int decimals) {
    const double value = convertDistance(distance, fromUnit, toUnit);
    // The converted value decides, before rounding: 1500 m in km is 1.5 and prints "1.500", while
    // 9.9996 still counts as below 10 and prints "10.000".
    if (decimals < 0) {
        const double magnitude = std::fabs(value);
        if (magnitude < 10.0) decimals = 3;
        else if (magnitude < 100.0) decimals = 2;
        else if (magnitude < 1000.0) decimals = 1;
        else decimals = 0;
    }
    // The largest double has 309 digits before the point; with sign, point and 100 decimals it
    // still fits the buffer.
    if (decimals > 100) decimals = 100;
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}
