#pragma once
// One meteorological record of the weather station; each value is null when its
// field was missing or not a number.
#include "Instrument/NullValue.h"

struct WeatherStationValues {
    NullValue<double> pressure;         // hectopascals
    NullValue<double> airTemperature;   // degrees Celsius
    NullValue<double> waterTemperature; // degrees Celsius
    NullValue<double> relativeHumidity; // percent
    NullValue<double> absoluteHumidity; // percent
    NullValue<double> dewPoint;         // degrees Celsius

    bool operator==(const WeatherStationValues&) const = default;
};
