/*
 * Keeps the latest true wind, relative wind and meteorological record, each with its own arrival
 * time, and passes each on to the observers. handleSentence chooses a parser by the last three
 * letters of the address; the parsers bring speeds to knots and call the setters. The setters
 * store before they notify, so an observer that asks the station back during the call already gets
 * the new values. Sentences of different kinds write the same wind, and the last one to arrive
 * wins.
 */
#include "Instrument/WeatherStation.h"

#include "Utility/StringUtility.h"
#include "platform/Clock.h"

using zelvo::platform::clockMs;

WeatherStation::WeatherStation() : Instrument(instrumentRegistryKey("Weather Station")) {}

WeatherStation::~WeatherStation() { observers.clear(); }

void WeatherStation::setTrueWind(const double& direction, const double& speed) {
    trueWindTick = clockMs();
    trueWindDirection = direction;
    trueWindSpeed = speed;
    observers.forEach([this](WeatherStationObserver& o) { o.newTrueWind(trueWindDirection, trueWindSpeed); });
}

void WeatherStation::setRelativeWind(const double& angle, const double& speed) {
    relativeWindTick = clockMs();
    relativeWindAngle = angle;
    relativeWindSpeed = speed;
    observers.forEach([this](WeatherStationObserver& o) { o.newRelativeWind(relativeWindAngle, relativeWindSpeed); });
}

void WeatherStation::setMeteorologicalData(const WeatherStationValues& values) {
    meteoTick = clockMs();
    meteoData = values;
    observers.forEach([this](WeatherStationObserver& o) { o.newMeteorologicalData(meteoData); });
}

int WeatherStation::getTrueWindStatus() {
    // Rated afresh on every call, because the age grows without any new sentence.
    trueWindStatus = rateInputAge(trueWindTick, NoneAge, OldAge);
    return trueWindStatus;
}

int WeatherStation::getMeteorologicalDataStatus() {
    meteoStatus = rateInputAge(meteoTick, NoneAge, OldAge);
    return meteoStatus;
}

void WeatherStation::attachObserver(WeatherStationObserver* observer) {
    if (!observers.canAttach(observer)) return;
    // The meteorological record is not replayed here; a new observer gets it with the next MDA
    // sentence.
    observer->newTrueWind(trueWindDirection, trueWindSpeed);
    observer->newRelativeWind(relativeWindAngle, relativeWindSpeed);
    observers.append(observer);
}

void WeatherStation::detachObserver(WeatherStationObserver* observer) { observers.detach(observer); }

void WeatherStation::handleSentence(const std::vector<std::string>& fields) {
    if (fields.empty()) return;
    const std::string& address = fields[0];
    if (endsWith(address, "MWD"))
        parseMWD(fields);
    else if (endsWith(address, "MWV"))
        parseMWV(fields);
    else if (endsWith(address, "VWR"))
        parseVWR(fields);
    else if (endsWith(address, "MDA"))
        parseMDA(fields);
}

void WeatherStation::parseMWD(const std::vector<std::string>& fields) {
    double direction = 0.0;
    if (fields.size() < 8 || !nmeaFieldToDouble(fields, 1, direction)) return;
    double speed = 0.0;
    // Knots in field 5 are preferred. Only when they can't be read does the metres per second
    // value in field 7 serve: 10 becomes 19.439998 knots.
    if (!nmeaFieldToDouble(fields, 5, speed)) {
        if (!nmeaFieldToDouble(fields, 7, speed)) return;
        speed *= MetresPerSecondToKnots;
    }
    setTrueWind(direction, speed);
}

void WeatherStation::parseMWV(const std::vector<std::string>& fields) {
    // Only wind marked "R", relative, is taken; other references would end up in the wrong pair of
    // values.
    if (fields.size() < 5 || fields[2] != "R") return;
    double angle = 0.0;
    double speed = 0.0;
    if (!nmeaFieldToDouble(fields, 1, angle) || !nmeaFieldToDouble(fields, 3, speed) || fields[4].empty()) return;
    // The empty check above makes reading the first character valid. With 'M', a speed of 10
    // becomes 19.439998 knots.
    switch (fields[4][0]) {
    case 'K': speed *= KilometresPerHourToKnots; break;
    case 'M': speed *= MetresPerSecondToKnots; break;
    case 'S': speed *= StatuteMilesPerHourToKnots; break;
    default: break; // knots
    }
    setRelativeWind(angle, speed);
}

void WeatherStation::parseVWR(const std::vector<std::string>& fields) {
    double angle = 0.0;
    if (fields.size() < 8 || !nmeaFieldToDouble(fields, 1, angle) || fields[2].empty()) return;
    const char side = fields[2][0];
    // VWR counts the angle from the bow to either side, while the observers expect it clockwise:
    // 30 on the left becomes 330, and 30 on the right stays 30.
    if (side == 'L' || side == 'l')
        angle = 360.0 - angle;
    else if (side != 'R' && side != 'r')
        return;
    double speed = 0.0;
    if (!nmeaFieldToDouble(fields, 3, speed)) {
        if (!nmeaFieldToDouble(fields, 5, speed)) return;
        speed *= MetresPerSecondToKnots;
    }
    setRelativeWind(angle, speed);
}

void WeatherStation::parseMDA(const std::vector<std::string>& fields) {
    WeatherStationValues values;
    double value = 0.0;
    // Inches of mercury come first, bars are the fallback: 29.92 inches give about 1013.2
    // hectopascals, 1.013 bar gives 1013.
    if (nmeaFieldToDouble(fields, 1, value))
        values.pressure = value * InchesOfMercuryToHectopascal;
    else if (nmeaFieldToDouble(fields, 3, value))
        values.pressure = value * BarToHectopascal;
    if (nmeaFieldToDouble(fields, 5, value)) values.airTemperature = value;
    if (nmeaFieldToDouble(fields, 7, value)) values.waterTemperature = value;
    if (nmeaFieldToDouble(fields, 9, value)) values.relativeHumidity = value;
    if (nmeaFieldToDouble(fields, 10, value)) values.absoluteHumidity = value;
    if (nmeaFieldToDouble(fields, 11, value)) values.dewPoint = value;
    // The new record replaces the old one as a whole, so a value absent from this sentence becomes
    // null rather than keeping its last reading.
    setMeteorologicalData(values);

    double direction = 0.0;
    // The wind is optional and is sent after the record. More than 19 fields are required because
    // index 19 holds the fallback speed in metres per second.
    if (fields.size() > 19 && nmeaFieldToDouble(fields, 13, direction)) {
        double speed = 0.0;
        if (nmeaFieldToDouble(fields, 17, speed)) {
            setTrueWind(direction, speed);
        } else if (nmeaFieldToDouble(fields, 19, speed)) {
            setTrueWind(direction, speed * MetresPerSecondToKnots);
        }
    }
}
