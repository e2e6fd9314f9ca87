/*
 * Appends timed lines to one log file and keeps the switches that decide whether they are written.
 * The first getInstance call sets the path, writes the header and registers the exit hook, so it
 * has to come before lines are logged. An ordinary line passes the logging switch and the size
 * limit, is formatted with the stopwatch time, and is written through a file opened for that line
 * alone. Safety events take a path of their own that ignores the switch. At exit the footer is
 * written and the instance deleted, while the shared state stays.
 */
#include "Exceptions/Logger.h"

#include "Registry/ProgramVersion.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"
#include "Utility/NumericHelpers.h"
#include "Utility/StringUtility.h"
#include "Utility/TimeStamp.h"
#include "Utility/ZelvoTimer.h"
#include "platform/MessageBox.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <locale>
#include <mutex>
#include <sstream>

namespace {

// The state lives for the whole process and is never destroyed, so that lines
// logged from other objects' destructors and from the exit clean-up still find it.
struct LogState {
    // Recursive because locked methods call one another: enableLogging holds it while log takes it
    // again, and release holds it while calling writeFooter. A plain mutex would block on itself
    // there.
    std::recursive_mutex lock;
    std::string path;
    // The switches are atomic because they are read without the lock, by log and by the query
    // methods.
    std::atomic<bool> logging{false};
    std::atomic<bool> trace{false};
    std::atomic<bool> extraFtpUpload{false};
    std::atomic<bool> console{false};
    Logger* instance = nullptr;
    bool exitHookRegistered = false;
};

// Created on first use, so code that logs during static initialisation finds the state whatever
// the order of the source files.
LogState& state() {
    static LogState* s = new LogState;
    return *s;
}

// The log stopwatch: started with the program, restarted by the header.
ZelvoTimer& logStopwatch() {
    static ZelvoTimer* timer = new ZelvoTimer;
    return *timer;
}

// Starts the stopwatch at program start, so that "T+" counts from there when
// no header could be written.
[[maybe_unused]] const bool g_stopwatchStarted = (logStopwatch(), true);

const char* const kRuler = "==============================================================================\n";

void releaseAtExit() { Logger::release(); }

} // namespace

void Logger::FileCloser::operator()(std::FILE* file) const {
    if (file) std::fclose(file);
}

Logger::Logger() = default;
Logger::~Logger() = default;

Logger* Logger::getInstance() {
    LogState& s = state();
    if (s.instance) return s.instance;
    // Set before the header is written, so a log that cannot be opened is reported here once and
    // not again on each later call. After release the next call starts over with a new header, and
    // the flag below keeps the exit hook from being registered twice.
    s.instance = new Logger;
    std::string systemPath;
    getSystemPath(systemPath);
    s.path = systemPath + "log.txt";
    writeHeader();
    if (!s.exitHookRegistered) {
        s.exitHookRegistered = true;
        std::atexit(releaseAtExit);
    }
    return s.instance;
}

std::string Logger::formatLine(double seconds, std::string_view sourcePath, std::string_view function, int line,
                               std::string_view message) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "T+: " << std::setw(12) << seconds << " [s], "
         << "File: " << fileNameOf(std::string(sourcePath)) << ", Function: " << function << ", Line: "
         << std::setw(5) << line << ", Message: " << message << '\n';
    return text.str();
}

void Logger::log(std::string_view /*timeStamp*/, std::string_view sourcePath, std::string_view function, int line,
                 std::string_view message) {
    LogState& s = state();
    if (!s.logging) return;
    // Must come before the file is opened, since the limit works by removing the file. Text logged
    // after a removal starts a new file that has no header.
    limitLogFileSize();
    std::lock_guard guard(s.lock);
    LogFile file = openLogFile();
    if (!file) return;
    const std::string text = formatLine(logStopwatch().elapsedSeconds(), sourcePath, function, line, message);
    // Passed as an argument and not as the format, so percent signs in a message come out as they
    // are.
    std::fprintf(file.get(), "%s", text.c_str());
    std::fflush(file.get());
    file.reset();
    if (s.console) {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
}

void Logger::logSafetyEvent(std::string_view sourcePath, std::string_view function, int line,
                            std::string_view message) {
    LogState& s = state();
    limitLogFileSize();
    std::lock_guard guard(s.lock);
    if (s.path.empty()) return;
    const std::string text = formatLine(logStopwatch().elapsedSeconds(), sourcePath, function, line, message);
    // Opened directly because openLogFile would show a box and switch logging off on failure.
    LogFile file(std::fopen(toNativePath(s.path).c_str(), "a+"));
    if (file) {
        std::fprintf(file.get(), "%s", text.c_str());
        std::fflush(file.get());
    } else {
        const int reason = errno;
        std::fprintf(stderr, "Could not open the log file \"%s\": %s\n", s.path.c_str(), std::strerror(reason));
    }
    // Without a file the line goes to standard error even when the console mirror is off, so the
    // event leaves a trace somewhere.
    if (s.console || !file) {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
}

void Logger::enableLogging(bool on) {
    LogState& s = state();
    std::lock_guard guard(s.lock);
    getInstance();
    if (on)
        log(__TIMESTAMP__, __FILE__, "Logger::enableLogging", 93, "logging enabled");
    else
        log(__TIMESTAMP__, __FILE__, "Logger::enableLogging", 95, "logging disabled");
    // Switched after the message, because log drops lines once logging is off and "logging
    // disabled" would be lost.
    s.logging = on;
}

void Logger::enableExtraFTPUploadLogging(bool on) {
    LogState& s = state();
    std::lock_guard guard(s.lock);
    // While logging is off the call has no effect in either direction, and the flag keeps its
    // earlier value.
    if (!s.logging) return;
    getInstance();
    if (on)
        log(__TIMESTAMP__, __FILE__, "Logger::enableExtraFTPUploadLogging", 108, "extra ftpupload logging enabled");
    else
        log(__TIMESTAMP__, __FILE__, "Logger::enableExtraFTPUploadLogging", 110, "extra ftpupload logging disabled");
    s.extraFtpUpload = on;
}

bool Logger::isLoggingEnabled() { return state().logging; }
bool Logger::isExtraFTPUploadLoggingEnabled() { return state().extraFtpUpload; }
void Logger::setTraceEnabled(bool on) { state().trace = on; }
bool Logger::isTraceEnabled() { return state().trace; }

void Logger::showLoggingWindow(bool show) {
    LogState& s = state();
    if (s.console && !show) {
        s.console = false;
    } else if (!s.console && show) {
        s.console = true;
    }
}

bool Logger::isLoggingWindowOpen() { return state().console; }

void Logger::limitLogFileSize() {
    LogState& s = state();
    std::lock_guard guard(s.lock);
    if (s.path.empty()) return;
    // A file of exactly 1,048,576 bytes stays; one byte more and it is deleted. As the check runs
    // before a line is added, the file can end up past the limit by what is written next.
    if (getFileSize(s.path) > MaxLogFileSize) std::remove(toNativePath(s.path).c_str());
}

Logger::LogFile Logger::openLogFile() {
    LogState& s = state();
    LogFile file(s.path.empty() ? nullptr : std::fopen(toNativePath(s.path).c_str(), "a+"));
    if (!file) {
        // The box keeps its fixed words; the reason goes to the standard error stream.
        const int reason = errno;
        std::fprintf(stderr, "Could not open the log file \"%s\": %s\n", s.path.c_str(), std::strerror(reason));
        // Switched off before the box appears, so that lines logged while it is open return early
        // and do not raise further boxes.
        s.logging = false;
        std::string text = "Could not open the log file: ";
        text += '"';
        text += s.path;
        text += '"';
        text += "\n\n";
        text += "Nothing will be written to the log!";
        text += "\n";
        text += '"';
        text += "\n\n";
        text += "Logging will be disabled";
        zelvo::platform::messageBox(text, "FATAL ERROR",
                                    zelvo::platform::MB_ICONERROR | zelvo::platform::MB_OK |
                                        zelvo::platform::MB_TASKMODAL);
    }
    return file;
}

void Logger::writeHeader() {
    LogState& s = state();
    std::lock_guard guard(s.lock);
    LogFile file = openLogFile();
    if (!file) return;
    const TimeStamp now;
    // Restarted only once the file is open, so "T+" in the lines that follow counts from this
    // header.
    logStopwatch().restart();

    std::string organization = "-error-";
    std::string owner = "-error-";
    // The text is set again on failure, so nothing a failed lookup left in the string reaches the
    // header.
    if (!getRegisteredOrganization(organization)) organization = "-error-";
    if (!getRegisteredOwner(owner)) owner = "-error-";

    std::FILE* f = file.get();
    std::fprintf(f, "\n\n%s", kRuler);
    std::fprintf(f, "Software version  : %s\n", ProgramVersionText);
    std::fprintf(f, "Build date        : %s\n", ProgramBuildDateText);
    std::fprintf(f, "Organization      : %s\n", organization.c_str());
    std::fprintf(f, "Owner             : %s\n", owner.c_str());
    // 1900 is added to the year, so 124 prints as 2024, while the month is printed as stored.
    std::fprintf(f, "Logging started at: %04d-%02d-%02d %02d:%02d:%02d [YYYY-MM-DD hh:mm:ss]\n",
                 now.year + 1900, now.month, now.day, now.hour, now.minute, now.second);

    const ZelvoTimer& timer = logStopwatch();
    const bool highRes = timer.getMode() == ZelvoTimer::PerformanceCounterMode;
    // One tick of the counter in seconds: a frequency of 10,000,000 gives 0.0000001. The other
    // mode is reported as one millisecond.
    const double resolution = highRes ? 1.0 / static_cast<double>(timer.getFrequency()) : 0.001;
    std::string timerText = "ZelvoTimer mode   : ";
    timerText += highRes ? "highres\n" : "lowres\n";
    timerText += "---//--- presision: approx +/- ";
    timerText += formatDouble(resolution, 12, 0, ' ');
    std::fprintf(f, "%s [s]\n", timerText.c_str());
    std::fprintf(f, "CPU double epsilon: %.17g\n", machineEpsilon());
    std::fprintf(f, "%s", kRuler);
    std::fflush(f);
}

void Logger::writeFooter() {
    LogState& s = state();
    std::lock_guard guard(s.lock);
    if (s.path.empty()) return;
    // Opened without openLogFile, so a failure at process exit ends quietly and no box appears.
    LogFile file(std::fopen(toNativePath(s.path).c_str(), "a+"));
    if (!file) return;
    std::fprintf(file.get(), "\n\n%s", kRuler);
    std::fprintf(file.get(), "Logging ended normally\n");
    std::fprintf(file.get(), "%s", kRuler);
    std::fflush(file.get());
}

void Logger::release() {
    LogState& s = state();
    std::lock_guard guard(s.lock);
    // The footer comes first, while the lock is held; clearing the pointer afterwards lets
    // getInstance begin anew.
    writeFooter();
    delete s.instance;
    s.instance = nullptr;
}

std::string formatCodeLocation(std::string_view timeStamp, std::string_view sourcePath, std::string_view function,
                               int line) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "Time: " << timeStamp << "\nFile: " << sourcePath << "\nFunc: " << function << "\nLine: " << line;
    return text.str();
}
