#pragma once
// Helpers of the AIS tests: sentences split into fields as the port framing
// delivers them, and the log lines a test produced.
#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/Logger.h"

#include <gtest/gtest.h>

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
