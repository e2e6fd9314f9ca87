/*
 * Checks the logger's line format, its switches, the size limit of its file, the console mirror,
 * the handling of a file that cannot be opened, and the header and footer blocks. Most tests flip
 * switches, log a line or two and read the file back through the log test helpers. Switches and
 * file are shared by the whole process, so the fixture resets both around each test. A message
 * that announces a switch passes through that switch too: "logging enabled" is lost when logging
 * was off, while "logging disabled" is still written.
 */
#include "Exceptions/Logger.h"

#include "Exceptions/LogFileTestSupport.h"
#include "Registry/ProgramVersion.h"
#include "Registry/Registry.h"
#include "platform/MessageBox.h"
#include "support/TestEnv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

using namespace zelvo::test;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::HasSubstr;

namespace {

// The line of 78 equals signs above and below the header and footer blocks.
const std::string kRuler(78, '=');

// The switches are static in Logger and would outlast a test, so they are turned off on both sides
// of it: before, because other tests of the program may have left them on, and after, for those
// that follow.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Done first, since the first use in a process writes the header, which must be gone
        // before the test looks at the file.
        Logger::getInstance();
        Logger::enableLogging(false);
        Logger::setTraceEnabled(false);
        Logger::showLoggingWindow(false);
        // Comes last because switching logging off may itself write a line. It also removes a
        // folder that a test put in the place of the log file.
        removeLogFile();
    }
    void TearDown() override {
        Logger::enableLogging(false);
        Logger::setTraceEnabled(false);
        Logger::showLoggingWindow(false);
        removeLogFile();
    }
};

// Replaces whatever the file held, so its size is exact.
void writeFileOfSize(const std::filesystem::path& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << std::string(size, 'x');
}

} // namespace

TEST(LoggerFormatTest, LineLayout) {
    struct Case {
        double seconds;
        const char* path;
        const char* function;
        int line;
        const char* message;
        const char* expected;
    };
    // The time is right-aligned in 12 characters with six significant digits, so 12.34567 comes
    // out as 12.3457 after five spaces of padding. The line number is right-aligned in five. Of
    // the path only the part after the last slash or backslash is kept.
    const Case cases[] = {
        {12.34567, "/work/src/Foo/Bar.cpp", "Bar::baz", 95, "hello",
         "T+:      12.3457 [s], File: Bar.cpp, Function: Bar::baz, Line:    95, Message: hello\n"},
        {0.0, "Bar.cpp", "f", 1, "", "T+:            0 [s], File: Bar.cpp, Function: f, Line:     1, Message: \n"},
        // A million seconds and more come out in exponent notation.
        {1234567.0, "a/b.cpp", "f", 7, "m", "T+:  1.23457e+06 [s], File: b.cpp, Function: f, Line:     7, Message: m\n"},
        // A line number wider than the field widens it.
        {1.5, "x.cpp", "f", 123456, "m", "T+:          1.5 [s], File: x.cpp, Function: f, Line: 123456, Message: m\n"},
        // Source paths without extension and in Windows form.
        {2.0, "ZelvoCLibrary/Exceptions/ZelvoCException", "ZelvoCException::ZelvoCException", 33, "m",
         "T+:            2 [s], File: ZelvoCException, Function: ZelvoCException::ZelvoCException, Line:    33, "
         "Message: m\n"},
        {2.0, "C:\\src\\Kernal.cpp", "K::k", 5, "m", "T+:            2 [s], File: Kernal.cpp, Function: K::k, Line:     5, Message: m\n"},
        // Line breaks inside a message are written as they are.
        {3.0, "x.cpp", "f", 9, "one\ntwo", "T+:            3 [s], File: x.cpp, Function: f, Line:     9, Message: one\ntwo\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Logger::formatLine(c.seconds, c.path, c.function, c.line, c.message), c.expected) << c.expected;
}

TEST(LoggerFormatTest, CodeLocation) {
    // Unlike a log line, this text keeps the path as given and ends without a line break.
    EXPECT_EQ(formatCodeLocation("Mon Aug 25 15:24:35 2008", "src/MCW.cpp", "MCW::OnPaint", 812),
              "Time: Mon Aug 25 15:24:35 2008\nFile: src/MCW.cpp\nFunc: MCW::OnPaint\nLine: 812");
}

TEST_F(LoggerTest, WritesLinesOnlyWhileLoggingIsOn) {
    // Nothing may be written here, not even an empty file.
    ZELVO_LOG("LoggerTest::body", "while off");
    EXPECT_FALSE(std::filesystem::exists(logFilePath()));

    // Switching on logs "logging enabled" before the switch takes effect: not written.
    Logger::enableLogging(true);
    EXPECT_TRUE(Logger::isLoggingEnabled());
    ZELVO_LOG("LoggerTest::body", "while on");
    Logger::enableLogging(false);
    ZELVO_LOG("LoggerTest::body", "off again");

    const auto lines = readLogLines();
    // Of the three calls only the middle one is written. The second line comes from switching off,
    // which logs before it takes effect.
    ASSERT_EQ(lines.size(), 2u) << readLogFile();
    EXPECT_EQ(lines[0].file, "LoggerTest.cpp");
    EXPECT_EQ(lines[0].function, "LoggerTest::body");
    EXPECT_EQ(lines[0].message, "while on");
    EXPECT_EQ(lines[1].function, "Logger::enableLogging");
    // The logger's messages about itself carry fixed line numbers that the tests pin, here 95 for
    // disabling and 93 for enabling. A change that shifts them has to be followed in these tests.
    EXPECT_EQ(lines[1].line, 95);
    EXPECT_EQ(lines[1].message, "logging disabled");
    // Every line has the fixed layout, the time right-aligned in 12 characters.
    EXPECT_TRUE(std::regex_search(readLogFile(),
                                  std::regex(R"(^T\+: [ 0-9.e+-]{12} \[s\], File: LoggerTest\.cpp, Function: )"
                                             R"(LoggerTest::body, Line: +\d+, Message: while on\n)")))
        << readLogFile();
}

TEST_F(LoggerTest, EnablingWhileOnLogsTheLine) {
    Logger::enableLogging(true);
    // The first call logs while logging is still off and its message is lost; this one finds it
    // on, so exactly one line results.
    Logger::enableLogging(true);
    const auto lines = readLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].function, "Logger::enableLogging");
    EXPECT_EQ(lines[0].line, 93);
    EXPECT_EQ(lines[0].message, "logging enabled");
}

TEST_F(LoggerTest, TraceLinesNeedBothSwitches) {
    struct Case {
        bool logging;
        bool trace;
        bool written;
    };
    // All four combinations of the two switches; only both together let a trace line through.
    for (const Case c : {Case{false, false, false}, Case{false, true, false}, Case{true, false, false},
                         Case{true, true, true}}) {
        // Each pass starts without a file, so a line left by an earlier pass cannot be found
        // again.
        removeLogFile();
        Logger::enableLogging(c.logging);
        Logger::setTraceEnabled(c.trace);
        EXPECT_EQ(Logger::isTraceEnabled(), c.trace);
        ZELVO_TRACE("LoggerTest::traced");
        Logger::setTraceEnabled(false);
        Logger::enableLogging(false);
        // The file may also hold "logging disabled", so the trace line is searched for and the
        // lines are not counted. When nothing was written there is no file, which reads as empty
        // text and gives no lines.
        bool found = false;
        for (const auto& line : readLogLines())
            if (line.function == "LoggerTest::traced" && line.message == "TRACE") found = true;
        EXPECT_EQ(found, c.written) << "logging " << c.logging << ", trace " << c.trace;
    }
}

TEST_F(LoggerTest, ExtraFtpUploadSwitchChangesOnlyWhileLogging) {
    // Logging is off at this point, so the request is ignored and leaves no line behind.
    Logger::enableExtraFTPUploadLogging(true);
    EXPECT_FALSE(Logger::isExtraFTPUploadLoggingEnabled());

    Logger::enableLogging(true);
    Logger::enableExtraFTPUploadLogging(true);
    EXPECT_TRUE(Logger::isExtraFTPUploadLoggingEnabled());
    Logger::enableExtraFTPUploadLogging(false);
    EXPECT_FALSE(Logger::isExtraFTPUploadLoggingEnabled());

    // Read while logging is still on, so the two lines of the extra switch stand alone, without a
    // "logging disabled" after them.
    const auto lines = readLogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].function, "Logger::enableExtraFTPUploadLogging");
    EXPECT_EQ(lines[0].line, 108);
    EXPECT_EQ(lines[0].message, "extra ftpupload logging enabled");
    EXPECT_EQ(lines[1].line, 110);
    EXPECT_EQ(lines[1].message, "extra ftpupload logging disabled");
}

TEST_F(LoggerTest, FileLargerThanOneMebibyteIsDeletedBeforeTheNextLine) {
    struct Case {
        std::size_t size;
        bool kept;
    };
    // Tests both sides of the limit: a file of exactly the maximum size is kept and grows past it,
    // one byte more and it is deleted.
    for (const Case c : {Case{Logger::MaxLogFileSize, true}, Case{Logger::MaxLogFileSize + 1, false}}) {
        writeFileOfSize(logFilePath(), c.size);
        Logger::enableLogging(true);
        ZELVO_LOG("LoggerTest::limit", "next line");
        // Has to be read before logging is switched off, because in the first case the file is
        // over the limit by now and the next line would delete it.
        const std::string text = readLogFile();
        // Switching off logs one more line, whose size check now sees the grown file.
        Logger::enableLogging(false);
        if (c.kept) {
            // The filler must still stand unbroken at the front; only the text behind it is parsed
            // as log lines.
            EXPECT_TRUE(text.compare(0, c.size, std::string(c.size, 'x')) == 0) << "the old content is gone";
            // The min keeps substr from throwing when the file is shorter than expected, so that a
            // wrongly deleted file shows up as a failed check.
            EXPECT_THAT(parseLogLines(text.substr(std::min(c.size, text.size()))),
                        ElementsAre(Field(&LogLine::message, "next line")));
        } else {
            // The new file starts with the line, without a header.
            EXPECT_THAT(parseLogLines(text), ElementsAre(Field(&LogLine::message, "next line")));
            EXPECT_EQ(text.rfind("T+: ", 0), 0u);
        }
    }
}

TEST_F(LoggerTest, ConsoleWindowMirrorsLinesToStandardError) {
    EXPECT_FALSE(Logger::isLoggingWindowOpen());
    Logger::showLoggingWindow(true);
    EXPECT_TRUE(Logger::isLoggingWindowOpen());
    // Switched on before the capture starts, so that what is caught belongs to the logged line
    // alone.
    Logger::enableLogging(true);
    ::testing::internal::CaptureStderr();
    ZELVO_LOG("LoggerTest::console", "mirrored");
    const std::string mirrored = ::testing::internal::GetCapturedStderr();
    // Read before the second line is logged, since the comparison below wants the file as it was
    // after the first.
    const std::string written = readLogFile();

    Logger::showLoggingWindow(false);
    EXPECT_FALSE(Logger::isLoggingWindowOpen());
    ::testing::internal::CaptureStderr();
    ZELVO_LOG("LoggerTest::console", "not mirrored");
    const std::string after = ::testing::internal::GetCapturedStderr();

    EXPECT_THAT(written, HasSubstr("Message: mirrored\n"));
    // The file holds just this one line, so equality means that the console gets it byte for byte,
    // prefix and line break included.
    EXPECT_EQ(mirrored, written);
    EXPECT_EQ(after, "");
    // Closing the window stops only the mirror; the file goes on receiving lines.
    EXPECT_THAT(readLogFile(), HasSubstr("Message: not mirrored\n"));
}

TEST_F(LoggerTest, UnopenableLogFileShowsOneBoxAndSwitchesLoggingOff) {
    // A folder in the place of the log file cannot be opened for appending.
    std::filesystem::create_directory(logFilePath());
    // Takes the place of real message boxes and records them, so the test can go on without anyone
    // pressing a button.
    zelvo::platform::ScriptedMessageBoxes boxes;
    Logger::enableLogging(true);
    // The first attempt to open the file. Switching on did not touch it, as its own message was
    // dropped.
    ZELVO_LOG("LoggerTest::unopenable", "lost");
    EXPECT_FALSE(Logger::isLoggingEnabled());
    ZELVO_LOG("LoggerTest::unopenable", "skipped");

    // The second line brings no further box, because the failed opening has switched logging off
    // and the line is skipped before the file is tried again.
    ASSERT_EQ(boxes.count(), 1u);
    const auto& box = boxes.boxes().front();
    EXPECT_EQ(box.caption, "FATAL ERROR");
    EXPECT_EQ(box.text, "Could not open the log file: \"" + logFilePath().string() +
                            "\"\n\nNothing will be written to the log!\n\"\n\nLogging will be disabled");
    EXPECT_EQ(box.type, MB_ICONERROR | MB_OK | MB_TASKMODAL);
}

// An event the navigator's safety hangs on is in the log whether logging is
// on or off; a log file that cannot be opened shows no box for it (an alarm
// may stand), switches nothing, and the line goes to standard error instead.
TEST_F(LoggerTest, SafetyEventsAreWrittenWhileLoggingIsOffAndWithoutABoxWhenTheFileCannotBeOpened) {
    ZELVO_LOG_SAFETY_EVENT("LoggerTest::safety", "while off");
    Logger::enableLogging(true);
    ZELVO_LOG_SAFETY_EVENT("LoggerTest::safety", "while on");
    Logger::enableLogging(false);
    const auto lines = readLogLines();
    // Both events and the "logging disabled" line. A "logging enabled" is missing as usual, which
    // shows that only the safety events get past the switch.
    ASSERT_EQ(lines.size(), 3u) << readLogFile();
    EXPECT_EQ(lines[0].function, "LoggerTest::safety");
    EXPECT_EQ(lines[0].message, "while off");
    EXPECT_EQ(lines[1].message, "while on");
    EXPECT_EQ(lines[2].message, "logging disabled");

    // The log file has to go first, as a folder cannot be created where a file of that name
    // exists.
    removeLogFile();
    std::filesystem::create_directory(logFilePath());
    zelvo::platform::ScriptedMessageBoxes boxes;
    ::testing::internal::CaptureStderr();
    ZELVO_LOG_SAFETY_EVENT("LoggerTest::safety", "no file");
    const std::string console = ::testing::internal::GetCapturedStderr();
    // The same unopenable file as in the test before, but without a box. The line reaches standard
    // error although the logging window is closed.
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_FALSE(Logger::isLoggingEnabled());
    EXPECT_THAT(console, HasSubstr("Function: LoggerTest::safety"));
    EXPECT_THAT(console, HasSubstr("Message: no file\n"));
}

TEST_F(LoggerTest, HeaderBlock) {
    // Only the owner is stored, so the header shows a value that was found next to the -error- for
    // the organization.
    writeRegistryString(WindowsVersionRegistryKey, "RegisteredOwner", "Skipper Test");
    // Called directly with logging off, so the block does not depend on the switch.
    Logger::writeHeader();
    const std::string text = readLogFile();
    // Used as a regular expression, because the start time and the precision differ from run to
    // run. The epsilon is fixed: it is 2 to the power of -53, half of what std::numeric_limits
    // gives for double.
    const std::string expected =
        "\n\n" + kRuler + "\n"
        "Software version  : " + std::string(ProgramVersionText) + "\n"
        "Build date        : " + std::string(ProgramBuildDateText) + "\n"
        "Organization      : -error-\n"
        "Owner             : Skipper Test\n"
        "Logging started at: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[YYYY-MM-DD hh:mm:ss\\]\n"
        "ZelvoTimer mode   : highres\n"
        "---//--- presision: approx \\+/- 0\\.\\d{12} \\[s\\]\n"
        "CPU double epsilon: 1\\.1102230246251565e-16\n" +
        kRuler + "\n";
    // The texts that come from elsewhere may hold regex characters: escape them.
    auto escaped = [](std::string s) {
        // In the replacement $& stands for the matched character and the backslash before it is
        // taken literally, so 1.2 becomes 1\.2.
        return std::regex_replace(s, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    };
    std::string pattern = expected;
    for (const std::string& t : {std::string(ProgramVersionText), std::string(ProgramBuildDateText)}) {
        // The text is sure to be found, having just been built into the pattern from the same
        // constant.
        const auto at = pattern.find(t);
        pattern.replace(at, t.size(), escaped(t));
    }
    // regex_match has to cover the whole text, so anything before or after the block fails the
    // test.
    EXPECT_TRUE(std::regex_match(text, std::regex(pattern))) << text;
}

TEST_F(LoggerTest, FooterBlockIsWrittenEvenWhileLoggingIsOff) {
    Logger::writeFooter();
    // The file is new here, so the block starts with its own two empty lines and nothing comes
    // before them.
    EXPECT_EQ(readLogFile(), "\n\n" + kRuler + "\nLogging ended normally\n" + kRuler + "\n");
}

// The first getInstance of a process writes the header even with logging off, and
// the end of the process writes the footer; nothing else reaches the file. The
// process is a fresh copy of this test program that logs into a folder given here.
TEST(LoggerProcessTest, HeaderAtFirstUseAndFooterAtExit) {
    // The child runs this body again from the start: it keeps the folder it inherits.
    std::string systemPath;
    // Remembers the log folder so that it can be put back at the end, after the child has changed
    // it.
    getSystemPath(systemPath);
    const auto folder = freshDir("process-log");
    ::setenv("ZELVO_LOGGER_TEST_FOLDER", (folder.string() + "/").c_str(), 0);
    // This style starts the program anew for the child. A plain fork would inherit a logger that
    // earlier tests may have used already, and the header of a first use would not be written.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const char* target = std::getenv("ZELVO_LOGGER_TEST_FOLDER");
            setSystemPath(target ? target : "");
            Logger::getInstance();
            ZELVO_LOG("LoggerProcessTest::child", "not written");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    ::unsetenv("ZELVO_LOGGER_TEST_FOLDER");
    // The child shares this process's settings store: give the later tests their
    // log folder back.
    setSystemPath(systemPath);
    // Read in the parent after the child has ended, since the footer appears only as that process
    // exits.
    const std::string text = readWholeFile(folder / "log.txt");
    // Header at the start, footer at the end and no line prefix in between: the message logged by
    // the child was dropped because logging is off in a new process.
    EXPECT_EQ(text.rfind("\n\n" + kRuler + "\nSoftware version  : ", 0), 0u) << text;
    EXPECT_THAT(text, ::testing::EndsWith("\n\n" + kRuler + "\nLogging ended normally\n" + kRuler + "\n"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("T+: ")));
}
