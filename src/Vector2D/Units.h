#pragma once
// The units the navigator may choose: each family has its internal unit at index 0
// and an exact, case-sensitive text per index (kept in the registry as that text).
//
// Distance: 0 "m", 1 "f" (foot), 2 "F" (a thousandth of a nautical mile,
// 1.851852 m), 3 "km", 4 "nm" (1851.852 m), 5 "mi" (statute mile).
// Speed: 0 "m/s", 1 "km/h", 2 "kn", 3 "mi/h".
// Temperature: 0 "°C", 1 "°F", 2 "°K".
// Pressure: 0 "hPa", 1 "atm", 2 "mmHg", 3 "mBar".
#include <string>

// Unknown indexes convert as metres.
double distanceToMetres(double value, int unit);
double distanceFromMetres(double metres, int unit);
double convertDistance(double value, int fromUnit, int toUnit);

// Unknown indexes leave the value unchanged.
double speedFromMetresPerSecond(double metresPerSecond, int unit);
double temperatureFromCelsius(double celsius, int unit);
double pressureFromHectopascal(double hectopascal, int unit);

// Unknown texts give 0, except the pressure, which gives 1 ("atm").
int distanceUnitFromText(const std::string& text);
int speedUnitFromText(const std::string& text);
int temperatureUnitFromText(const std::string& text);
int pressureUnitFromText(const std::string& text);

// Unknown indexes give the text of index 0.
std::string distanceUnitText(int unit);
std::string speedUnitText(int unit);
std::string temperatureUnitText(int unit);
std::string pressureUnitText(int unit);

// The distance converted and printed with that many decimals; negative decimals
// choose them from the magnitude: 3 below 10, 2 below 100, 1 below 1000, else 0.
std::string formatDistance(double distance, int fromUnit, int toUnit, int decimals);
