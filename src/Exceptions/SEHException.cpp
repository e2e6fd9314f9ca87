/*
 * Turns a processor fault into an exception object that carries a readable report. A signal is
 * first mapped to a Windows-style exception code, whose name and description come from a table.
 * The constructor then composes the short text and the full report of time, code, registers and
 * call stack, and logs it when logging is on. The same object serves two routes:
 * translateStructuredException throws it, while the installed crash handler builds it and writes
 * the report to standard error.
 */
#include "Exceptions/SEHException.h"

#include "Exceptions/Logger.h"
#include "platform/CrashSignals.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {

// The texts are string literals, so the pointers handed out by the lookup functions stay valid for
// the whole run.
struct ExceptionCodeInfo {
    unsigned code;
    const char* name;
    const char* description;
};

constexpr ExceptionCodeInfo kExceptionCodes[] = {
    {0x80000002u, "EXCEPTION_DATATYPE_MISALIGNMENT",
     "The thread tried to read or write data that is misaligned on hardware that does not provide alignment. "
     "For example, 16-bit values must be aligned on 2-byte boundaries; 32-bit values on 4-byte boundaries, and so "
     "on."},
    {0x80000003u, "EXCEPTION_BREAKPOINT", "A breakpoint was encountered."},
    {0x80000004u, "EXCEPTION_SINGLE_STEP",
     "A trace trap or other single-instruction mechanism signaled that one instruction has been executed."},
    {0xC0000005u, "EXCEPTION_ACCESS_VIOLATION",
     "The thread tried to read from or write to a virtual address for which it does not have the appropriate "
     "access."},
    {0xC0000006u, "EXCEPTION_IN_PAGE_ERROR",
     "The thread tried to access a page that was not present, and the system was unable to load the page. For "
     "example, this exception might occur if a network connection is lost while running a program over the "
     "network."},
    {0xC000001Du, "EXCEPTION_ILLEGAL_INSTRUCTION", "The thread tried to execute an invalid instruction."},
    {0xC0000025u, "EXCEPTION_NONCONTINUABLE_EXCEPTION",
     "The thread tried to continue execution after a noncontinuable exception occurred."},
    {0xC0000026u, "EXCEPTION_INVALID_DISPOSITION",
     "An exception handler returned an invalid disposition to the exception dispatcher. Programmers using a "
     "high-level language such as C should never encounter this exception."},
    {0xC000008Cu, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED",
     "The thread tried to access an array element that is out of bounds and the underlying hardware supports "
     "bounds checking."},
    {0xC000008Du, "EXCEPTION_FLT_DENORMAL_OPERAND",
     "One of the operands in a floating-point operation is denormal. A denormal value is one that is too small to "
     "represent as a standard floating-point value."},
    {0xC000008Eu, "EXCEPTION_FLT_DIVIDE_BY_ZERO",
     "The thread tried to divide a floating-point value by a floating-point divisor of zero."},
    {0xC000008Fu, "EXCEPTION_FLT_INEXACT_RESULT",
     "The result of a floating-point operation cannot be represented exactly as a decimal fraction."},
    {0xC0000090u, "EXCEPTION_FLT_INVALID_OPERATION",
     "This exception represents any floating-point exception not included in this list."},
    {0xC0000091u, "EXCEPTION_FLT_OVERFLOW",
     "The exponent of a floating-point operation is greater than the magnitude allowed by the corresponding type."},
    {0xC0000092u, "EXCEPTION_FLT_STACK_CHECK",
     "The stack overflowed or underflowed as the result of a floating-point operation."},
    {0xC0000093u, "EXCEPTION_FLT_UNDERFLOW",
     "The exponent of a floating-point operation is less than the magnitude allowed by the corresponding type."},
    {0xC0000094u, "EXCEPTION_INT_DIVIDE_BY_ZERO",
     "The thread tried to divide an integer value by an integer divisor of zero."},
    {0xC0000095u, "EXCEPTION_INT_OVERFLOW",
     "The result of an integer operation caused a carry out of the most significant bit of the result."},
    {0xC0000096u, "EXCEPTION_PRIV_INSTRUCTION",
     "The thread tried to execute an instruction whose operation is not allowed in the current machine mode."},
    {0xC00000FDu, "EXCEPTION_STACK_OVERFLOW", "The thread used up its stack."},
};

// A linear search, so the order of the rows carries no meaning. Null means that the code is not
// listed, and both callers put a fixed text in its place.
const ExceptionCodeInfo* findCode(unsigned code) {
    for (const auto& info : kExceptionCodes)
        if (info.code == code) return &info;
    return nullptr;
}

const char* const kReportRuler = "//=====================================================\r\n";

} // namespace

const char* exceptionCodeName(unsigned code) {
    const ExceptionCodeInfo* info = findCode(code);
    return info ? info->name : "EXCEPTION_UNKNOWN";
}

const char* describeExceptionCode(unsigned code) {
    const ExceptionCodeInfo* info = findCode(code);
    return info ? info->description : "Unknown exception type.";
}

// SIGSEGV becomes 0xC0000005 and is reported as EXCEPTION_ACCESS_VIOLATION. A signal without a
// case, such as SIGABRT, gives 0, which has no row in the table and shows as EXCEPTION_UNKNOWN.
unsigned exceptionCodeForSignal(int signal) {
    switch (signal) {
    case SIGSEGV: return 0xC0000005u; // access violation
    case SIGBUS: return 0xC0000006u;  // a mapped page that cannot be read in
    case SIGFPE: return 0xC0000094u;  // on this processor only integer division traps
    case SIGILL: return 0xC000001Du;
    default: return 0u;
    }
}

// The order of the steps matters: writeReport prints m_what and chooses its layout by
// m_imageHelpAvailable, so both are set before it is called, and logging comes last because it
// needs the finished report.
SEHException::SEHException(unsigned code, const zelvo::platform::CrashContext& context)
    : m_code(code), m_address(context.faultAddress) {
    char buffer[2048];
    // At most 1023 characters are kept. Eight digits are the minimum width: 0x1234 prints as
    // 0x00001234, and an address needing twelve digits prints all twelve.
    std::snprintf(buffer, 1024, "Error occured at 0x%08lx\r\n%s\r\n", static_cast<unsigned long>(m_address),
                  describeExceptionCode(code));
    m_what = buffer;
    m_imageHelpAvailable = context.stackSource == zelvo::platform::StackSource::Unwinder;
    writeReport(context);
    // The switch is tested before getInstance, the reverse of the logging macro, so with logging
    // off a crash does not create a log. The whole report goes out as one message of many lines,
    // under a single time.
    if (Logger::isLoggingEnabled()) {
        Logger::getInstance();
        Logger::log(__TIMESTAMP__, "ZelvoCLibrary/Exceptions/SEHexception", "SEHException::SEHException", 173,
                    m_report);
    }
}

SEHException::~SEHException() = default;

// The pointer refers to text inside the exception and is valid only as long as the object lives.
const char* SEHException::what() const noexcept { return m_what.c_str(); }

// Formats one piece and appends it to m_report, so the order of the calls is the order of the
// report. A piece holds at most 1024 characters and anything longer is cut. Variable text belongs
// behind a "%s" format, since a percent sign in it would otherwise be read as a conversion.
void SEHException::print(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, 1025, format, args);
    va_end(args);
    m_report += buffer;
}

void SEHException::writeReport(const zelvo::platform::CrashContext& context) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // The time in the report is UTC, not local time. tm_mon counts from 0 and tm_year from 1900,
    // hence the additions below; 5 March 2024 prints as 05/03/2024, day first.
    gmtime_r(&now, &utc);
    print("%s", kReportRuler);
    print("// Exception thrown at: %02d:%02d:%02d on %02d/%02d/%d\r\n", utc.tm_hour, utc.tm_min, utc.tm_sec,
          utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900);
    print("%s", kReportRuler);
    print("Exception code: %08X %s\r\n", m_code, exceptionCodeName(m_code));
    print("%s", m_what.c_str());
    if (m_imageHelpAvailable) {
        // The unwinder names functions but not source lines.
        print("Couldn't locate source file and line number\r\n");
    }
    // Where the context carries no registers the section is left out altogether, so a reader is
    // not shown zeros that look like real values.
    if (context.registers.available) writeRegisters(context.registers);
    // Frames from the unwinder are listed with function names where they can be found; frames from
    // another source get the plainer table of module addresses.
    if (m_imageHelpAvailable) {
        writeCallStack(context.frames);
        print("\r\n");
    } else {
        writeCallStackByFrames(context.frames);
    }
}

// The processor's own registers, 64 bits wide; the segment registers it reports.
void SEHException::writeRegisters(const zelvo::platform::ProcessorRegisters& r) {
    print("\r\nRegisters:\r\n");
    const struct {
        const char* name;
        std::uint64_t value;
    } general[] = {{"RAX", r.rax}, {"RBX", r.rbx}, {"RCX", r.rcx}, {"RDX", r.rdx}, {"RSI", r.rsi}, {"RDI", r.rdi},
                   {"R8", r.r8},   {"R9", r.r9},   {"R10", r.r10}, {"R11", r.r11}, {"R12", r.r12}, {"R13", r.r13},
                   {"R14", r.r14}, {"R15", r.r15}};
    // The cast makes each value match the ll conversion, whatever type std::uint64_t stands for on
    // the platform.
    for (const auto& g : general) print("%s:%016llX\r\n", g.name, static_cast<unsigned long long>(g.value));
    print("CS:RIP:%04X:%016llX\r\n", r.cs, static_cast<unsigned long long>(r.rip));
    // The stack segment appears only when it is known; RSP and RBP are printed either way.
    if (r.ssKnown)
        print("SS:RSP:%04X:%016llX  RBP:%016llX\r\n", r.ss, static_cast<unsigned long long>(r.rsp),
              static_cast<unsigned long long>(r.rbp));
    else
        print("RSP:%016llX  RBP:%016llX\r\n", static_cast<unsigned long long>(r.rsp),
              static_cast<unsigned long long>(r.rbp));
    print("FS:%04X  GS:%04X\r\n", r.fs, r.gs);
    print("Flags:%08llX\r\n", static_cast<unsigned long long>(r.flags));
}

// Each line starts with the program counter and the frame, followed by the best description
// available: a function with the distance into it, such as name+1C for 28 bytes past its start, or
// else section, offset and module.
void SEHException::writeCallStack(const std::vector<zelvo::platform::StackFrame>& frames) {
    print("\r\nCall stack:\r\n");
    print("Address   Frame\r\n");
    for (const auto& f : frames) {
        print("%08lX  %08lX  ", static_cast<unsigned long>(f.programCounter), static_cast<unsigned long>(f.frame));
        std::string name;
        std::uintptr_t displacement = 0;
        if (zelvo::platform::findSymbol(f.programCounter, name, displacement)) {
            print("%s+%lX\r\n", name.c_str(), static_cast<unsigned long>(displacement));
            continue;
        }
        std::string module;
        unsigned section = 0;
        std::uintptr_t offset = 0;
        // The result needs no test, because a failed lookup leaves its outputs untouched. The
        // variables are new for each frame, so such a line shows 0000:00000000 and an empty module
        // name, not the values of the frame before.
        getLogicalAddress(f.programCounter, module, section, offset);
        print("%04X:%08lX %s\r\n", section, static_cast<unsigned long>(offset), module.c_str());
    }
}

// Looks up no function names; each frame stays on one line under the four column titles.
void SEHException::writeCallStackByFrames(const std::vector<zelvo::platform::StackFrame>& frames) {
    print("\r\nCall stack:\r\n");
    print("Address   Frame     Logical addr  Module\r\n");
    for (const auto& f : frames) {
        std::string module;
        unsigned section = 0;
        std::uintptr_t offset = 0;
        if (!getLogicalAddress(f.programCounter, module, section, offset)) {
            module.clear();
            section = 0;
            offset = 0;
        }
        print("%08lX  %08lX  %04X:%08lX %s\r\n", static_cast<unsigned long>(f.programCounter),
              static_cast<unsigned long>(f.frame), section, static_cast<unsigned long>(offset), module.c_str());
    }
}

// The outputs are written only on success, and writeCallStack relies on this. The offset belongs
// to the section returned with it, so the two have to be read together.
bool getLogicalAddress(std::uintptr_t address, std::string& module, unsigned& section, std::uintptr_t& offset) {
    zelvo::platform::ModuleLocation location;
    if (!zelvo::platform::findModuleLocation(address, location)) return false;
    module = location.module;
    section = location.segment;
    offset = location.offset;
    return true;
}

// Does not return normally: control leaves through the exception, so the caller needs a matching
// catch further up.
void translateStructuredException(unsigned code, const zelvo::platform::CrashContext& context) {
    throw SEHException(code, context);
}

// Returns the exception as a value and does not throw it, since the crash handler only wants its
// report. The code is derived from the signal stored in the context.
SEHException crashReportForSignal(const zelvo::platform::CrashContext& context) {
    return SEHException(exceptionCodeForSignal(context.signal), context);
}

void installCrashReporting() {
    // The handler captures nothing and takes all it needs from the context. Building the report
    // already logs it when logging is on; the copy on standard error is written in either case.
    zelvo::platform::installCrashHandler([](const zelvo::platform::CrashContext& context) {
        const SEHException report = crashReportForSignal(context);
        std::fputs(report.getReport().c_str(), stderr);
        std::fflush(stderr);
    });
}
