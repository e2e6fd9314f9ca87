/*
 * Checks the crash report that SEHException builds from an exception code and a CrashContext: the
 * wording for the codes, the exact layout of the text, the codes chosen for signals, and what
 * reaches the log. Contexts are mostly filled in by hand, so that addresses, frames and registers
 * are known before the text is compared. The stack source decides how the call stack is laid out,
 * and the registers appear when the context marks them as available. The last two tests share
 * Logger's switch and the log file on disk, so they remove the file before and after use.
 */
#include "Exceptions/SEHException.h"

#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/Logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <regex>
#include <set>

using namespace zelvo::test;
using ::testing::HasSubstr;

using zelvo::platform::CrashContext;
using zelvo::platform::StackFrame;
using zelvo::platform::StackSource;

// A function of this program that call stacks can name.
volatile int g_reportedSink = 0;
// The address four bytes past the entry must still lie inside this function. Keeping it out of
// line gives it a body of its own, and the volatile sink keeps the loop from being optimised away.
__attribute__((noinline)) void zelvoReportedFunction() {
    for (int i = 0; i < 8; ++i) g_reportedSink = g_reportedSink + i;
}

namespace {

// Two slashes and exactly 53 equals signs. In the raw string the regex engine itself reads \r and
// \n as the line end.
const char* const kRulerPattern = R"(//={53}\r\n)";

// Pads to at least eight upper-case digits: 0x10 gives 00000010, while an address wider than 32
// bits comes out longer and is not cut.
std::string hex(std::uintptr_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(value));
    return text;
}

// A fault inside zelvoReportedFunction, called from somewhere no module holds.
CrashContext reportedContext(StackSource source) {
    CrashContext c;
    c.signal = SIGFPE;
    c.faultAddress = reinterpret_cast<std::uintptr_t>(&zelvoReportedFunction) + 0x4;
    // The first frame repeats the fault address, so the top of the stack names the faulting
    // function. Address 0x10 belongs to no module, which is why its line ends in 0000:00000000 and
    // an empty name.
    c.frames = {{c.faultAddress, 0x7ffc1000}, {0x10, 0x7ffc1040}};
    c.stackSource = source;
    return c;
}

} // namespace

TEST(SEHExceptionTest, CodeNamesAndDescriptions) {
    struct Case {
        unsigned code;
        const char* name;
        const char* description;
    };
    // The last two rows, a code outside the table and zero, must both give the fallback texts.
    const Case cases[] = {
        {0xC0000005u, "EXCEPTION_ACCESS_VIOLATION",
         "The thread tried to read from or write to a virtual address for which it does not have the appropriate "
         "access."},
        {0xC00000FDu, "EXCEPTION_STACK_OVERFLOW", "The thread used up its stack."},
        {0xC0000094u, "EXCEPTION_INT_DIVIDE_BY_ZERO",
         "The thread tried to divide an integer value by an integer divisor of zero."},
        {0x80000003u, "EXCEPTION_BREAKPOINT", "A breakpoint was encountered."},
        {0x12345678u, "EXCEPTION_UNKNOWN", "Unknown exception type."},
        {0u, "EXCEPTION_UNKNOWN", "Unknown exception type."},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(exceptionCodeName(c.code), c.name);
        EXPECT_STREQ(describeExceptionCode(c.code), c.description);
    }
    // Every code of the table has its own name and a sentence.
    const unsigned known[] = {0x80000002u, 0x80000003u, 0x80000004u, 0xC0000005u, 0xC0000006u,
                              0xC000001Du, 0xC0000025u, 0xC0000026u, 0xC000008Cu, 0xC000008Du,
                              0xC000008Eu, 0xC000008Fu, 0xC0000090u, 0xC0000091u, 0xC0000092u,
                              0xC0000093u, 0xC0000094u, 0xC0000095u, 0xC0000096u, 0xC00000FDu};
    // A set drops duplicates, so its size equals the twenty codes just when no two share a name.
    // One code falling back to the unknown name would still be unique, hence the separate count
    // below.
    std::set<std::string> names;
    for (unsigned code : known) {
        names.insert(exceptionCodeName(code));
        EXPECT_THAT(describeExceptionCode(code), ::testing::EndsWith("."));
    }
    EXPECT_EQ(names.size(), std::size(known));
    EXPECT_EQ(names.count("EXCEPTION_UNKNOWN"), 0u);
}

TEST(SEHExceptionTest, ReportWithCallStack) {
    const CrashContext context = reportedContext(StackSource::Unwinder);
    const SEHException e(0xC0000094u, context);
    const std::string address = hex(context.faultAddress);
    // The report writes one address in two ways: in lower case after 0x in the error line, in
    // upper case in the call stack.
    std::string lowerAddress = address;
    for (char& c : lowerAddress) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(std::string(e.what()), "Error occured at 0x" + lowerAddress +
                                         "\r\nThe thread tried to divide an integer value by an integer divisor "
                                         "of zero.\r\n");
    // The time and date vary from run to run, so they are matched by digit patterns. The symbol's
    // brackets and plus sign are escaped, and the +4 is the offset that reportedContext adds to
    // the function's entry.
    const std::string pattern = std::string(kRulerPattern) +
                                R"(// Exception thrown at: \d\d:\d\d:\d\d on \d\d/\d\d/\d{4}\r\n)" + kRulerPattern +
                                "Exception code: C0000094 EXCEPTION_INT_DIVIDE_BY_ZERO\r\n"
                                "Error occured at 0x" + lowerAddress + "\r\n"
                                "The thread tried to divide an integer value by an integer divisor of zero\\.\r\n"
                                "Couldn't locate source file and line number\r\n"
                                "\r\nCall stack:\r\n"
                                "Address   Frame\r\n" +
                                address + "  7FFC1000  zelvoReportedFunction\\(\\)\\+4\r\n"
                                "00000010  7FFC1040  0000:00000000 \r\n"
                                "\r\n";
    // regex_match must consume the whole report, so extra text at either end fails too.
    EXPECT_TRUE(std::regex_match(e.getReport(), std::regex(pattern))) << e.getReport();
    EXPECT_TRUE(e.isImageHelpAvailable());
    EXPECT_EQ(e.getFaultSourceFile(), "");
    EXPECT_EQ(e.getFaultLine(), 0);
}

TEST(SEHExceptionTest, FrameChainIsShownByModuleAndOffset) {
    const CrashContext context = reportedContext(StackSource::FrameChain);
    const SEHException e(0xC0000005u, context);
    std::string module;
    unsigned section = 0;
    std::uintptr_t offset = 0;
    // The load address can change between runs, so the expected section, offset and module are
    // worked out here. Without a result they would be meaningless, and the test stops.
    ASSERT_TRUE(getLogicalAddress(context.faultAddress, module, section, offset));
    char first[512];
    std::snprintf(first, sizeof first, "%s  7FFC1000  %04X:%08lX %s\r\n", hex(context.faultAddress).c_str(), section,
                  static_cast<unsigned long>(offset), module.c_str());
    EXPECT_FALSE(e.isImageHelpAvailable());
    EXPECT_THAT(e.getReport(), ::testing::Not(HasSubstr("Couldn't locate source file")));
    EXPECT_THAT(e.getReport(), ::testing::Not(HasSubstr("Fault address")));
    EXPECT_THAT(e.getReport(), ::testing::EndsWith("\r\nCall stack:\r\nAddress   Frame     Logical addr  Module\r\n" +
                                                   std::string(first) + "00000010  7FFC1040  0000:00000000 \r\n"));
}

TEST(SEHExceptionTest, ReportWithoutCallStackHasNoSourceLine) {
    // An empty context has neither frames nor registers: the register block is left out, but the
    // call stack keeps its heading with nothing below it.
    const SEHException e(0xC0000005u, CrashContext{});
    EXPECT_FALSE(e.isImageHelpAvailable());
    EXPECT_THAT(e.getReport(), ::testing::Not(HasSubstr("Couldn't locate source file")));
    EXPECT_THAT(e.getReport(), ::testing::Not(HasSubstr("Registers:")));
    EXPECT_THAT(e.getReport(), ::testing::EndsWith("The thread tried to read from or write to a virtual address for "
                                                   "which it does not have the appropriate access.\r\n"
                                                   "\r\nCall stack:\r\n"
                                                   "Address   Frame     Logical addr  Module\r\n"));
}

TEST(SEHExceptionTest, RegistersOfTheFault) {
    CrashContext context;
    // A reference, so the changes made in the loop below reach the context before each exception
    // is built from it.
    auto& r = context.registers;
    r.available = true;
    r.rax = 0x1, r.rbx = 0x2, r.rcx = 0x3, r.rdx = 0x4, r.rsi = 0x5, r.rdi = 0x6;
    r.r8 = 0x8, r.r9 = 0x9, r.r10 = 0xA, r.r11 = 0xB, r.r12 = 0xC, r.r13 = 0xD, r.r14 = 0xE, r.r15 = 0xF;
    r.rip = 0x401A2F, r.rsp = 0x7FFC0000, r.rbp = 0x7FFC0100, r.flags = 0x10246;
    r.cs = 0x33, r.fs = 0, r.gs = 0;
    // General registers are padded to sixteen digits and segments to four: cs 0x33 and rip
    // 0x401A2F become 0033:0000000000401A2F.
    const std::string general = "\r\nRegisters:\r\n"
                                "RAX:0000000000000001\r\nRBX:0000000000000002\r\nRCX:0000000000000003\r\n"
                                "RDX:0000000000000004\r\nRSI:0000000000000005\r\nRDI:0000000000000006\r\n"
                                "R8:0000000000000008\r\nR9:0000000000000009\r\nR10:000000000000000A\r\n"
                                "R11:000000000000000B\r\nR12:000000000000000C\r\nR13:000000000000000D\r\n"
                                "R14:000000000000000E\r\nR15:000000000000000F\r\n"
                                "CS:RIP:0033:0000000000401A2F\r\n";
    const std::string tail = "FS:0000  GS:0000\r\nFlags:00010246\r\n\r\nCall stack:\r\n";
    struct Case {
        bool ssKnown;
        const char* stackLine;
    };
    // An unknown SS leaves out the segment and its label, rather than printing 0000.
    for (const Case c : {Case{false, "RSP:000000007FFC0000  RBP:000000007FFC0100\r\n"},
                         Case{true, "SS:RSP:002B:000000007FFC0000  RBP:000000007FFC0100\r\n"}}) {
        r.ssKnown = c.ssKnown;
        r.ss = c.ssKnown ? 0x2B : 0;
        const SEHException e(0xC0000005u, context);
        EXPECT_THAT(e.getReport(), HasSubstr(general + c.stackLine + tail));
    }
}

TEST(SEHExceptionTest, TranslatorThrowsByValue) {
    const CrashContext context = reportedContext(StackSource::Unwinder);
    try {
        // The context carries SIGFPE, yet the code passed here is the one reported. The handler
        // takes a reference to the object, so a thrown pointer would not match it.
        translateStructuredException(0xC000001Du, context);
        FAIL() << "nothing thrown";
    } catch (const SEHException& e) {
        EXPECT_EQ(e.getCode(), 0xC000001Du);
        EXPECT_EQ(e.getAddress(), context.faultAddress);
        EXPECT_THAT(e.getReport(), HasSubstr("Exception code: C000001D EXCEPTION_ILLEGAL_INSTRUCTION\r\n"));
    }
}

TEST(SEHExceptionTest, FatalSignalsMapToProcessorExceptions) {
    struct Case {
        int signal;
        unsigned code;
    };
    CrashContext context = reportedContext(StackSource::Unwinder);
    // Only the signal changes from round to round, so the code follows from it while the address
    // stays. SIGABRT has no processor exception and gives 0, which the first test names
    // EXCEPTION_UNKNOWN.
    for (const Case c : {Case{SIGSEGV, 0xC0000005u}, Case{SIGFPE, 0xC0000094u}, Case{SIGILL, 0xC000001Du},
                         Case{SIGBUS, 0xC0000006u}, Case{SIGABRT, 0u}}) {
        context.signal = c.signal;
        const SEHException e = crashReportForSignal(context);
        EXPECT_EQ(e.getCode(), c.code) << c.signal;
        EXPECT_EQ(e.getAddress(), context.faultAddress);
    }
}

TEST(SEHExceptionTest, ReportIsLoggedWhileLoggingIsOn) {
    Logger::getInstance();
    removeLogFile();
    // The constructor does the logging, so the switch needs to be on just while the exception is
    // built.
    Logger::enableLogging(true);
    const SEHException e(0xC0000005u, reportedContext(StackSource::Unwinder));
    Logger::enableLogging(false);
    const auto lines = readLogLines();
    removeLogFile();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0].file, "SEHexception");
    EXPECT_EQ(lines[0].function, "SEHException::SEHException");
    EXPECT_EQ(lines[0].line, 173);
    // The report holds many line ends of its own, yet must come back as the message of a single
    // entry.
    EXPECT_EQ(lines[0].message, e.getReport());
}

namespace {

// The fault itself, which the undefined-behaviour checks would otherwise stop
// before the processor meets it.
[[gnu::noinline, gnu::no_sanitize("null")]] void writeThroughNull() {
    // The pointer itself is volatile, so the compiler has to load it and cannot assume it is null;
    // the volatile target keeps the store.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

} // namespace

// A real fault in a child process: the report reaches standard error and the log,
// and the process still ends by its signal.
TEST(SEHExceptionTest, FatalSignalWritesCrashReport) {
    Logger::getInstance();
    removeLogFile();
    // The fast style forks and runs the statement directly in the child, without starting the
    // program again.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Switching logging on in the child leaves this process unchanged; the log file carries the
    // result back. The child must die of SIGSEGV itself, so a handler that reported and then
    // exited normally would fail.
    EXPECT_EXIT(
        {
            Logger::enableLogging(true);
            installCrashReporting();
            writeThroughNull();
        },
        ::testing::KilledBySignal(SIGSEGV), "Exception code: C0000005 EXCEPTION_ACCESS_VIOLATION");
    const auto lines = readLogLines();
    removeLogFile();
    ASSERT_FALSE(lines.empty()) << "no crash report in the log";
    EXPECT_EQ(lines.back().function, "SEHException::SEHException");
    EXPECT_THAT(lines.back().message, HasSubstr("\r\nRegisters:\r\nRAX:"));
    EXPECT_THAT(lines.back().message, HasSubstr("\r\nCall stack:\r\nAddress   Frame\r\n"));
    // TEST puts its body into a class named after the suite and the test. The statement runs
    // inside that body, so the stack must reach past the faulting function to its caller.
    EXPECT_THAT(lines.back().message, HasSubstr("SEHExceptionTest_FatalSignalWritesCrashReport_Test::TestBody()+"));
}
