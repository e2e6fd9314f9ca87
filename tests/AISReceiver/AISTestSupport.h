#pragma once
// Helpers of the AIS tests: sentences split into fields as the port framing
// delivers them, and the log lines a test produced.
#include "AISReceiver/AISSixBit.h"
#include "ComPort/NmeaChecksum.h"
#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/Logger.h"
#include "Vector2D/GeoPos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zelvo::test {

// "!AIVDM,1,1,,A,payload,0*hh" -> {"AIVDM", "1", "1", "", "A", "payload", "0"}.
inline std::vector<std::string> nmeaFields(const std::string& sentence) {
    std::string body = sentence;
    if (!body.empty() && (body[0] == '!' || body[0] == '$')) body.erase(0, 1);
    if (const auto star = body.rfind('*'); star != std::string::npos) body.erase(star);
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    while (true) {
        const auto comma = body.find(',', start);
        fields.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

// A position report laid out bit by bit as the AIS standard gives it, for the
// reports no recorded sentence covers. Raw values as sent: the speed in tenths of
// a knot (1023: not available), the course in tenths of a degree (3600: not
// available), the heading in degrees (511: not available).
struct PositionReport {
    int messageType = 1; // 1 class A, 18 class B
    std::int32_t mmsi = 0;
    int navigationalStatus = 0; // class A: 0 under way using engine, 5 moored ...
    double lat = 0.0;
    double lon = 0.0;
    int speedTenths = 1023;
    int courseTenths = 3600;
    int heading = 511;
    int rateOfTurn = -128;
};

// The sentence fields of one single-fragment VDM report as the port hands them on.
inline std::vector<std::string> positionReportFields(const PositionReport& r) {
    ais::PayloadBitsWriter bits;
    bits.put(r.messageType, 6);
    bits.put(0, 2);
    bits.put(r.mmsi, 30);
    if (r.messageType == 18) {
        bits.put(0, 8);
    } else {
        bits.put(r.navigationalStatus, 4);
        bits.put(r.rateOfTurn, 8);
    }
    bits.put(r.speedTenths, 10);
    bits.put(0, 1);
    bits.put(std::lround(r.lon * 600000), 28);
    bits.put(std::lround(r.lat * 600000), 27);
    bits.put(r.courseTenths, 12);
    bits.put(r.heading, 9);
    bits.put(0, 168 - (r.messageType == 18 ? 133 : 137));
    return {"AIVDM", "1", "1", "", "A", bits.armoured(), "0"};
}

// A class A report of a ship at the place on its course (degrees) at its speed (knots).
inline PositionReport positionReportOf(std::int32_t mmsi, const GeoPos& at, double knots, double course) {
    PositionReport report;
    report.mmsi = mmsi;
    report.lat = at.getLat();
    report.lon = at.getLon();
    report.speedTenths = static_cast<int>(std::lround(knots * 10.0));
    report.courseTenths = static_cast<int>(std::lround(course * 10.0));
    return report;
}

// The report as a receiver sends it: "!AIVDM,...*hh" and CR LF.
inline std::string positionReportSentence(const PositionReport& report) {
    std::string text = "!";
    const std::vector<std::string> fields = positionReportFields(report);
    for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + fields[i];
    return text + nmeaSentenceEnding(text);
}

// Logging on into a fresh log file for the test's lifetime.
class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::getInstance();
        removeLogFile();
        Logger::enableLogging(true);
    }
    void TearDown() override { Logger::enableLogging(false); }

    // The messages logged under one function name, in order.
    static std::vector<std::string> messagesOf(const std::string& function) {
        std::vector<std::string> messages;
        for (const LogLine& line : readLogLines())
            if (line.function == function) messages.push_back(line.message);
        return messages;
    }
};

} // namespace zelvo::test
