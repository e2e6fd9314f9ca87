/*
 * Builds the program's exception from values fixed at construction: place, message and local time,
 * from which getReport() composes its text afresh on each call. The constructor logs that report
 * once while logging is on; the copies made by throwing or catching by value log nothing further.
 */
#include "Exceptions/ZelvoCException.h"

#include "Registry/ProgramVersion.h"

#include <cstdio>
#include <ctime>
#include <utility>

namespace {

std::string localTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    // tm_mon counts from 0 and tm_year from 1900, so a tm_mon of 2 and a tm_year of 100 print as
    // 03 and 2000.
    std::snprintf(buffer, sizeof buffer, "%02d/%02d-%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

} // namespace

std::string exceptionVersionLine() {
    return std::string(ProgramProductName) + " V" + std::to_string(ProgramVersionNumber) + "-R" +
           std::to_string(ProgramReleaseNumber) + "-B" + std::to_string(ProgramBuildNumber);
}

ZelvoCException::ZelvoCException(std::string file, std::string function, int line, std::string message)
    : m_time(localTimeText()), m_file(std::move(file)), m_function(std::move(function)), m_line(line),
      m_message(std::move(message)) {
    if (Logger::isLoggingEnabled()) {
        Logger::getInstance();
        // The qualified call bypasses virtual dispatch, as a subclass's override cannot run while
        // its base is still being constructed. __TIMESTAMP__ is the source file's modification
        // time, not the time of the event.
        Logger::log(__TIMESTAMP__, "ZelvoCLibrary/Exceptions/ZelvoCException", "ZelvoCException::ZelvoCException", 33,
                    "exception created, details = " + ZelvoCException::getReport());
    }
}

ZelvoCException::~ZelvoCException() = default;

std::string ZelvoCException::getReport() const {
    return "ZelvoCException:\nTime: " + m_time + "\nVersion: " + exceptionVersionLine() + "\nFile name = " + m_file +
           "\nFunction name = " + m_function + "\nLine Number = " + std::to_string(m_line) + "\nMessage = " +
           m_message;
}

void ZelvoCException::logCreated(const char* sourcePath, const char* function, int line) {
    if (!Logger::isLoggingEnabled()) return;
    Logger::getInstance();
    Logger::log(__TIMESTAMP__, sourcePath, function, line, "exception created");
}
