#pragma once
// The weather station: true wind from MWD and MDA, relative wind from MWV and VWR,
// and a record of pressure (hectopascals), temperatures and humidities from MDA.
#include "Instrument/InputStatus.h"
#include "Instrument/Instrument.h"
#include "Instrument/ObserverList.h"
#include "Instrument/WeatherStationObserver.h"
#include "Instrument/WeatherStationValues.h"

class WeatherStation : public Instrument {
public:
    static constexpr double OldAge = 15.0;
    static constexpr double NoneAge = 30.0;
    // The program's speed factors to knots (kilometres per hour: Instrument.h).
    static constexpr double MetresPerSecondToKnots = 1.9439998;
    static constexpr double StatuteMilesPerHourToKnots = 1609.344 / 1851.852;
    // Pressure units of MDA to hectopascals.
    static constexpr double InchesOfMercuryToHectopascal = 33.8638866667;
    static constexpr double BarToHectopascal = 1000.0;

    WeatherStation();
    ~WeatherStation() override;

    double getTrueWindDirection() const { return trueWindDirection; }
    double getTrueWindSpeed() const { return trueWindSpeed; }
    double getRelativeWindAngle() const { return relativeWindAngle; }
    double getRelativeWindSpeed() const { return relativeWindSpeed; }
    const WeatherStationValues& getMeteorologicalData() const { return meteoData; }

    void setTrueWind(const double& direction, const double& speed);
    void setRelativeWind(const double& angle, const double& speed);
    void setMeteorologicalData(const WeatherStationValues& values);

    int getTrueWindStatus();
    int getMeteorologicalDataStatus();

    // Called at once with the true wind, then the relative wind.
    void attachObserver(WeatherStationObserver* observer);
    void detachObserver(WeatherStationObserver* observer);

    void handleSentence(const std::vector<std::string>& fields) override;

private:
    void parseMWD(const std::vector<std::string>& fields);
    void parseMWV(const std::vector<std::string>& fields);
    void parseVWR(const std::vector<std::string>& fields);
    void parseMDA(const std::vector<std::string>& fields);

    long trueWindTick = -30000;
    long relativeWindTick = -30000;
    int trueWindStatus = InputStatusNone;
    double trueWindDirection = 0.0;
    double trueWindSpeed = 0.0;
    double relativeWindAngle = 0.0;
    double relativeWindSpeed = 0.0;
    long meteoTick = -30000;
    int meteoStatus = InputStatusNone;
    WeatherStationValues meteoData;
    ObserverList<WeatherStationObserver> observers;
};
