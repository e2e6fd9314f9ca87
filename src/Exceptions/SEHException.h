#pragma once
// A crash report: the exception made from a fatal processor fault (an access
// violation, a division by zero, ...). It carries the fault's code and address,
// a one-line description and the full report (time, code, place, processor
// registers, call stack); the report goes to the log as soon as it is built.
// Thrown and caught by value.
//
// On this platform faults arrive as fatal signals. installCrashReporting() turns
// each one into an SEHException whose report is logged and written to standard
// error before the process ends; the code is the one of the matching processor
// exception (SIGSEGV: access violation, SIGFPE: integer division by zero, ...).
#include "platform/CrashSignals.h"

#include <cstdint>
#include <exception>
#include <string>

class SEHException : public std::exception {
public:
    // Builds the what text and the report from what the fault left behind: the
    // fault address, the processor registers and the call stack. "Image help" is
    // the run-time's unwinder here: with its frames the call stack names the
    // functions; without them the saved frame chain is shown by module and offset.
    SEHException(unsigned code, const zelvo::platform::CrashContext& context);
    SEHException(const SEHException&) = default;
    SEHException& operator=(const SEHException&) = default;
    ~SEHException() override;

    // "Error occured at 0x...\r\n<description>\r\n".
    const char* what() const noexcept override;
    const std::string& getReport() const { return m_report; }

    unsigned getCode() const { return m_code; }
    std::uintptr_t getAddress() const { return m_address; }
    // Whether the unwinder's call stack was available.
    bool isImageHelpAvailable() const { return m_imageHelpAvailable; }
    // The source file and line of the fault address; empty and 0 when not known
    // (this platform's report names functions, not source lines).
    const std::string& getFaultSourceFile() const { return m_faultSourceFile; }
    int getFaultLine() const { return m_faultLine; }

private:
    void writeReport(const zelvo::platform::CrashContext& context);
    void writeRegisters(const zelvo::platform::ProcessorRegisters& registers);
    void writeCallStack(const std::vector<zelvo::platform::StackFrame>& frames);
    void writeCallStackByFrames(const std::vector<zelvo::platform::StackFrame>& frames);
    // Appends one formatted piece (at most 1,024 characters) to the report.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    unsigned m_code;
    std::uintptr_t m_address;
    std::string m_what;
    std::string m_report;
    bool m_imageHelpAvailable = false;
    std::string m_faultSourceFile;
    int m_faultLine = 0;
};

// The symbolic name of a processor exception code ("EXCEPTION_ACCESS_VIOLATION",
// ...), "EXCEPTION_UNKNOWN" for any other code.
const char* exceptionCodeName(unsigned code);
// The one-sentence description of the code, "Unknown exception type." for any other.
const char* describeExceptionCode(unsigned code);

// The processor exception code that stands for a fatal signal (0 when none does).
unsigned exceptionCodeForSignal(int signal);

// The module (file name) holding an address, the 1-based number of its loaded
// segment holding it and the offset in that segment; false when no loaded module
// holds the address.
bool getLogicalAddress(std::uintptr_t address, std::string& module, unsigned& section, std::uintptr_t& offset);

// Builds an SEHException from the code and what the fault left behind and throws
// it by value.
[[noreturn]] void translateStructuredException(unsigned code, const zelvo::platform::CrashContext& context);

// Makes every fatal signal of the process a crash report: the report of an
// SEHException is logged and written to standard error, then the process ends
// as the signal ends it.
void installCrashReporting();

// The crash report of a fatal signal (what installCrashReporting() builds).
SEHException crashReportForSignal(const zelvo::platform::CrashContext& context);
