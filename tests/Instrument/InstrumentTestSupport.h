#pragma once
// Recording observers and helpers shared by the instrument tests.
#include "ComPort/NmeaChecksum.h"
#include "Instrument/AutoPilotObserver.h"
#include "Instrument/EchoSounderObserver.h"
#include "Instrument/GPSObserver.h"
#include "Instrument/GyroObserver.h"
#include "Instrument/PISensorObserver.h"
#include "Instrument/RUVEKObserver.h"
#include "Instrument/WeatherStationObserver.h"
#include "Instrument/WeatherStationValues.h"
#include "Utility/StringUtility.h"
#include "Vector2D/GeoPos.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace instrumenttest {

// The fields a port hands on for one sentence text (without line end): split at
// commas, without an empty last piece, the checksum cut from the last field.
inline std::vector<std::string> fieldsOf(const std::string& text) {
    std::vector<std::string> fields;
    splitString(text, ',', fields);
    if (!fields.empty()) {
        std::string& last = fields.back();
        if (const auto star = last.find('*'); star != std::string::npos) last.erase(star);
    }
    return fields;
}

// A GLL fix at the place, stamped by the receiver with its time of day
// (seconds after midnight UTC), as a sentence with its checksum and CR LF.
inline std::string gllSentence(const GeoPos& at, double utcSeconds) {
    const auto angle = [](double degrees, int width, char positive, char negative) {
        const double value = std::fabs(degrees);
        const double whole = std::floor(value);
        char text[32];
        std::snprintf(text, sizeof text, "%0*d%07.4f,%c", width, static_cast<int>(whole), (value - whole) * 60.0,
                      degrees < 0.0 ? negative : positive);
        return std::string(text);
    };
    const long hundredths = std::lround(utcSeconds * 100.0);
    const long seconds = hundredths / 100;
    char time[32];
    std::snprintf(time, sizeof time, "%02ld%02ld%02ld.%02ld", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60,
                  hundredths % 100);
    const std::string text =
        "$GPGLL," + angle(at.getLat(), 2, 'N', 'S') + "," + angle(at.getLon(), 3, 'E', 'W') + "," + time + ",A,A";
    return text + nmeaSentenceEnding(text);
}

struct GPSRecorder : GPSObserver {
    void newPosition(const GeoPos& p) override { positions.push_back(p); }
    void newSpeedAndCourse(const double& s, const double& c) override { speedCourse.push_back({s, c}); }
    void newSpeed(const double& s, const bool& courseKnown) override {
        speeds.push_back(s);
        courseKnownWithSpeed.push_back(courseKnown);
    }
    std::vector<GeoPos> positions;
    std::vector<std::pair<double, double>> speedCourse;
    // Speeds that came without a course.
    std::vector<double> speeds;
    // With each of them: whether the GPS still had a course.
    std::vector<bool> courseKnownWithSpeed;
};

struct HeadingRecorder : GyroObserver, AutoPilotObserver {
    void newHeading(const double& h) override { headings.push_back(h); }
    std::vector<double> headings;
};

struct DepthRecorder : EchoSounderObserver {
    void newDepth(const double& d) override { depths.push_back(d); }
    std::vector<double> depths;
};

struct WeatherRecorder : WeatherStationObserver {
    void newTrueWind(const double& d, const double& s) override { trueWinds.push_back({d, s}); }
    void newRelativeWind(const double& a, const double& s) override { relativeWinds.push_back({a, s}); }
    void newMeteorologicalData(const WeatherStationValues& v) override { records.push_back(v); }
    std::vector<std::pair<double, double>> trueWinds;
    std::vector<std::pair<double, double>> relativeWinds;
    std::vector<WeatherStationValues> records;
};

struct MeasurementRecorder : PISensorObserver, RUVEKObserver {
    void newMeasurement(int n, const double& v) override { measurements.push_back({n, v}); }
    void setRuVekValues(const double& a, const double& b, const double& c) override { ruvek.push_back({a, b, c}); }
    std::vector<std::pair<int, double>> measurements;
    std::vector<std::vector<double>> ruvek;
};

} // namespace instrumenttest
