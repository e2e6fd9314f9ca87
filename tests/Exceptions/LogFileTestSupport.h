#pragma once
// Reading the log file back in tests: where it lies, its text, and its lines
// split into function, line number and message.
#include "Exceptions/Logger.h"
#include "Registry/SettingsPaths.h"
#include "support/FreshState.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zelvo::test {

// The log ends with the test that used it: its switches off, its footer written
// into that test's log, so that the next test's log lies where that test's
// settings put the program folder and logs only what that test switches on.
inline const bool logEndsWithEachTest = cleanUpBeforeEachTest([] {
    Logger::enableExtraFTPUploadLogging(false);
    if (Logger::isLoggingEnabled()) Logger::enableLogging(false);
    Logger::setTraceEnabled(false);
    Logger::showLoggingWindow(false);
    Logger::release();
});

inline std::filesystem::path logFilePath() {
    std::string systemPath;
    getSystemPath(systemPath);
    return std::filesystem::path(systemPath + "log.txt");
}

inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string readLogFile() { return readWholeFile(logFilePath()); }

inline void removeLogFile() {
    std::error_code ec;
    std::filesystem::remove_all(logFilePath(), ec);
}

// Logging on, the log emptied; readLogFile() is everything logged since.
inline void startLogCapture() {
    Logger::getInstance();
    Logger::enableLogging(true);
    std::ofstream(logFilePath(), std::ios::trunc);
}

struct LogLine {
    std::string file;
    std::string function;
    int line = 0;
    std::string message;
};

// The lines written by Logger::log; a message may span several text lines.
inline std::vector<LogLine> parseLogLines(const std::string& text) {
    static const std::regex pattern(
        R"(T\+: [ 0-9.e+-]{12} \[s\], File: (.*?), Function: (.*?), Line: +(-?\d+), Message: ([\s\S]*?)\n(?=T\+: |$|\n\n=))");
    std::vector<LogLine> lines;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        lines.push_back({(*it)[1].str(), (*it)[2].str(), std::stoi((*it)[3].str()), (*it)[4].str()});
    return lines;
}

inline std::vector<LogLine> readLogLines() { return parseLogLines(readLogFile()); }

} // namespace zelvo::test
