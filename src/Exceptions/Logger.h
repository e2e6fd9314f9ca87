#pragma once
// The program's one diagnostic channel: a process-wide log that appends lines to
// "log.txt" in the system folder and, when asked, mirrors them to the console
// (standard error). All state is static; the one instance only marks that the
// header has been written and that the footer is due at process exit.
//
// Calling convention: call Logger::getInstance() (makes sure the log exists and
// has its header), then Logger::log(). The macros below do both and build the
// message only while logging is on:
//
//   ZELVO_TRACE("RouteManager::setActiveRoute");          // entry of a function
//   ZELVO_LOG("FastPlotDB::open", "error, could not open file: " + path);
//   ZELVO_LOG_AT("Logger::enableLogging", 93, "logging enabled");  // fixed line number
//   ZELVO_LOG_SAFETY_EVENT("KernalSettings::alarmSoundTrouble", reason);  // even while off
//
// A TRACE line is written only while both the TRACE switch and the logging
// switch are on.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class Logger {
public:
    virtual ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The instance; the first call fixes the log path, writes the header and
    // arranges for release() at process exit.
    static Logger* getInstance();

    // Appends one line (nothing while logging is off). The time-stamp text of the
    // calling source file is accepted and not written; of the source path only
    // the file name is written.
    static void log(std::string_view timeStamp, std::string_view sourcePath, std::string_view function, int line,
                    std::string_view message);
    // Appends one line whether logging is on or off: an event the navigator's
    // safety hangs on (an alarm he cannot hear) is found in the log afterwards.
    // A file that cannot be opened shows no box: the reason goes to standard
    // error, and logging stays as it was.
    static void logSafetyEvent(std::string_view sourcePath, std::string_view function, int line,
                               std::string_view message);

    static void enableLogging(bool on);
    static void enableExtraFTPUploadLogging(bool on);
    static bool isLoggingEnabled();
    static bool isExtraFTPUploadLoggingEnabled();
    static void setTraceEnabled(bool on);
    static bool isTraceEnabled();

    // The console mirror of the log is the process's standard error.
    static void showLoggingWindow(bool show);
    static bool isLoggingWindowOpen();

    // Deletes the log file when it is larger than 1,048,576 bytes.
    static void limitLogFileSize();
    static void writeHeader();
    static void writeFooter();
    // Exit clean-up: the footer, then the instance goes.
    static void release();

    struct FileCloser {
        void operator()(std::FILE* file) const;
    };
    using LogFile = std::unique_ptr<std::FILE, FileCloser>;
    // Opens the log file for appending. On failure logging is switched off and
    // the "FATAL ERROR" box is shown; the result is then empty.
    static LogFile openLogFile();

    // One log line as log() writes it, line break included.
    static std::string formatLine(double seconds, std::string_view sourcePath, std::string_view function, int line,
                                  std::string_view message);

    // The limit above which the log file is deleted before the next line.
    static constexpr unsigned long MaxLogFileSize = 1048576UL;

private:
    Logger();
};

// "Time: ...\nFile: ...\nFunc: ...\nLine: ..." for boxes that show where a failure
// was caught.
std::string formatCodeLocation(std::string_view timeStamp, std::string_view sourcePath, std::string_view function,
                               int line);

#define ZELVO_LOG_AT(function, line, message)                                                 \
    do {                                                                                      \
        Logger::getInstance();                                                                \
        if (Logger::isLoggingEnabled()) Logger::log(__TIMESTAMP__, __FILE__, (function), (line), (message)); \
    } while (0)

#define ZELVO_LOG(function, message) ZELVO_LOG_AT(function, __LINE__, message)

#define ZELVO_LOG_SAFETY_EVENT(function, message)                                              \
    do {                                                                                       \
        Logger::getInstance();                                                                 \
        Logger::logSafetyEvent(__FILE__, (function), __LINE__, (message));                     \
    } while (0)

#define ZELVO_TRACE(function)                                                                  \
    do {                                                                                       \
        if (Logger::isTraceEnabled()) {                                                        \
            Logger::getInstance();                                                             \
            Logger::log(__TIMESTAMP__, __FILE__, (function), __LINE__, "TRACE");               \
        }                                                                                      \
    } while (0)
