#pragma once
// The program's exception: where it was raised (source file, qualified function
// name, line), when, and what went wrong. Thrown by value, caught by reference.
//
// A guarded function logs what passes through it and throws it on; anything else
// becomes a new ZelvoCException:
//
//   try {
//       ...
//   } catch (ZelvoCException& e) {
//       ZELVO_LOG_CAUGHT("Class::method", e);
//       throw;
//   } catch (...) {
//       ZELVO_LOG("Class::method", "caught an unknown exception");
//       throw ZelvoCException(__FILE__, "Class::method", __LINE__, "caught an unexpected exception");
//   }
#include "Exceptions/Logger.h"

#include <exception>
#include <string>

class ZelvoCException : public std::exception {
public:
    // Stores the place, the message and the local time; logs
    // "exception created, details = " with the report while logging is on.
    ZelvoCException(std::string file, std::string function, int line, std::string message);
    ZelvoCException(const ZelvoCException&) = default;
    ZelvoCException& operator=(const ZelvoCException&) = default;
    ~ZelvoCException() override;

    // "ZelvoCException:\nTime: ...\nVersion: ...\nFile name = ...\nFunction name = ...
    // \nLine Number = ...\nMessage = ..." (no line break at the end).
    virtual std::string getReport() const;

    const std::string& getTime() const { return m_time; }
    const std::string& getFile() const { return m_file; }
    const std::string& getFunction() const { return m_function; }
    int getLine() const { return m_line; }
    const std::string& getMessage() const { return m_message; }

protected:
    // Logs "exception created" for a subclass's constructor.
    static void logCreated(const char* sourcePath, const char* function, int line);

private:
    std::string m_time;
    std::string m_file;
    std::string m_function;
    int m_line;
    std::string m_message;
};

// The program's version line of the reports: product, " V", version, "-R",
// release, "-B", build.
std::string exceptionVersionLine();

// Logs "caught an exception: " and the report of an exception passing through a
// guarded function (only while logging is on).
#define ZELVO_LOG_CAUGHT(function, exception) \
    ZELVO_LOG(function, std::string("caught an exception: ") + (exception).getReport())
