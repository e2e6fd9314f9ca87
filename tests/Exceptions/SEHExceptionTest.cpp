#include "Exceptions/SEHException.h"

#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/Logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <set>

using namespace zelvo::test;
using ::testing::HasSubstr;

namespace {

const std::string kStack = "#0 ./ZelvoC(MCW::OnPaint()+0x1f) [0x401a2f]\n"
                           "#1 ./ZelvoC(main+0x10) [0x400f00]\n";

const char* const kRulerPattern = R"(//={53}\r\n)";

} // namespace

TEST(SEHExceptionTest, CodeNamesAndDescriptions) {
    struct Case {
        unsigned code;
        const char* name;
        const char* description;
    };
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
    std::set<std::string> names;
    for (unsigned code : known) {
        names.insert(exceptionCodeName(code));
        EXPECT_THAT(describeExceptionCode(code), ::testing::EndsWith("."));
    }
    EXPECT_EQ(names.size(), std::size(known));
    EXPECT_EQ(names.count("EXCEPTION_UNKNOWN"), 0u);
}

TEST(SEHExceptionTest, ReportWithCallStack) {
    const SEHException e(0xC0000094u, 0x401a2f, kStack);
    EXPECT_STREQ(e.what(),
                 "Error occured at 0x00401a2f\r\nThe thread tried to divide an integer value by an integer divisor "
                 "of zero.\r\n");
    const std::string pattern = std::string(kRulerPattern) +
                                R"(// Exception thrown at: \d\d:\d\d:\d\d on \d\d/\d\d/\d{4}\r\n)" + kRulerPattern +
                                "Exception code: C0000094 EXCEPTION_INT_DIVIDE_BY_ZERO\r\n"
                                "Error occured at 0x00401a2f\r\n"
                                "The thread tried to divide an integer value by an integer divisor of zero\\.\r\n"
                                "Couldn't locate source file and line number\r\n"
                                "\r\nCall stack:\r\n"
                                R"(#0 \./ZelvoC\(MCW::OnPaint\(\)\+0x1f\) \[0x401a2f\]\r\n)"
                                R"(#1 \./ZelvoC\(main\+0x10\) \[0x400f00\]\r\n)"
                                "\r\n";
    EXPECT_TRUE(std::regex_match(e.getReport(), std::regex(pattern))) << e.getReport();
    EXPECT_TRUE(e.isImageHelpAvailable());
    EXPECT_EQ(e.getFaultSourceFile(), "");
    EXPECT_EQ(e.getFaultLine(), 0);
}

TEST(SEHExceptionTest, ReportWithoutCallStackHasNoSourceLine) {
    const SEHException e(0xC0000005u, 0, "");
    EXPECT_FALSE(e.isImageHelpAvailable());
    EXPECT_THAT(e.getReport(), ::testing::Not(HasSubstr("Couldn't locate source file")));
    EXPECT_THAT(e.getReport(), ::testing::Not(HasSubstr("Fault address")));
    EXPECT_THAT(e.getReport(), ::testing::EndsWith("The thread tried to read from or write to a virtual address for "
                                                   "which it does not have the appropriate access.\r\n"
                                                   "\r\nCall stack:\r\n"));
}

TEST(SEHExceptionTest, TranslatorThrowsByValue) {
    try {
        translateStructuredException(0xC000001Du, 0x1000, kStack);
        FAIL() << "nothing thrown";
    } catch (const SEHException& e) {
        EXPECT_EQ(e.getCode(), 0xC000001Du);
        EXPECT_EQ(e.getAddress(), 0x1000u);
        EXPECT_THAT(e.getReport(), HasSubstr("Exception code: C000001D EXCEPTION_ILLEGAL_INSTRUCTION\r\n"));
    }
}

TEST(SEHExceptionTest, FatalSignalsMapToProcessorExceptions) {
    struct Case {
        int signal;
        unsigned code;
    };
    for (const Case c : {Case{SIGSEGV, 0xC0000005u}, Case{SIGFPE, 0xC0000094u}, Case{SIGILL, 0xC000001Du},
                         Case{SIGBUS, 0xC0000006u}, Case{SIGABRT, 0u}}) {
        const SEHException e = crashReportForSignal(c.signal, kStack);
        EXPECT_EQ(e.getCode(), c.code) << c.signal;
        // The fault address is the innermost frame's.
        EXPECT_EQ(e.getAddress(), 0x401a2fu);
    }
}

TEST(SEHExceptionTest, ReportIsLoggedWhileLoggingIsOn) {
    Logger::getInstance();
    removeLogFile();
    Logger::enableLogging(true);
    const SEHException e(0xC0000005u, 0x2000, kStack);
    Logger::enableLogging(false);
    const auto lines = readLogLines();
    removeLogFile();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0].file, "SEHexception");
    EXPECT_EQ(lines[0].function, "SEHException::SEHException");
    EXPECT_EQ(lines[0].line, 173);
    EXPECT_EQ(lines[0].message, e.getReport());
}

// A real fault in a child process: the report reaches standard error and the log,
// and the process still ends by its signal.
TEST(SEHExceptionTest, FatalSignalWritesCrashReport) {
    Logger::getInstance();
    removeLogFile();
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            Logger::enableLogging(true);
            installCrashReporting();
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "Exception code: C0000005 EXCEPTION_ACCESS_VIOLATION");
    const auto lines = readLogLines();
    removeLogFile();
    ASSERT_FALSE(lines.empty()) << "no crash report in the log";
    EXPECT_EQ(lines.back().function, "SEHException::SEHException");
    EXPECT_THAT(lines.back().message, HasSubstr("\r\nCall stack:\r\n#0 "));
}
