#pragma once
struct WeatherStationValues;

// Told of the winds and the meteorological records of a weather station.
class WeatherStationObserver {
public:
    virtual ~WeatherStationObserver() {}
    // Degrees true, knots.
    virtual void newTrueWind(const double& direction, const double& speed) = 0;
    // Degrees from the bow clockwise, knots.
    virtual void newRelativeWind(const double& angle, const double& speed) = 0;
    virtual void newMeteorologicalData(const WeatherStationValues& values) = 0;
};
