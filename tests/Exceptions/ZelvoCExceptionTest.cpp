/*
 * Checks the exceptions that carry a file, function, line and message: their report text, their
 * copies and the log lines written when they are constructed. Expected reports are built as
 * patterns, because the time in them varies. The tests that log go through Logger's shared switch
 * and read the log file back. The last one sends exceptions through a guard and checks both what
 * comes out and what was logged on the way.
 */
#include "Exceptions/ZelvoCException.h"

#include "Exceptions/BinaryStreamException.h"
#include "Exceptions/KDTReadException.h"
#include "Exceptions/LogFileTestSupport.h"
#include "Registry/ProgramVersion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>

using namespace zelvo::test;

namespace {

// Each test starts with logging off and no log file. TearDown also runs after a failed ASSERT, so
// a test that stops early leaves nothing to the next.
class ExceptionLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::getInstance();
        Logger::enableLogging(false);
        removeLogFile();
    }
    void TearDown() override {
        Logger::enableLogging(false);
        removeLogFile();
    }
};

// Puts a backslash before each character that has a meaning in a regex, so Foo.cpp becomes
// Foo\.cpp and the dot matches just a dot. In the replacement, $& stands for the character found.
std::string escapeRegex(const std::string& text) {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

std::string baseReportPattern(const std::string& file, const std::string& function, int line,
                              const std::string& message) {
    return "ZelvoCException:\nTime: \\d\\d/\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d\nVersion: " +
           escapeRegex(exceptionVersionLine()) + "\nFile name = " + escapeRegex(file) +
           "\nFunction name = " + escapeRegex(function) + "\nLine Number = " + std::to_string(line) +
           "\nMessage = " + escapeRegex(message);
}

} // namespace

TEST(ZelvoCExceptionTest, VersionLineIsTheStartOfTheProgramVersionText) {
    // Searching backwards from position 0 can match at the start alone, so 0 means "begins with".
    // The added " - " makes sure the version line is not cut short.
    EXPECT_EQ(std::string(ProgramVersionText).rfind(exceptionVersionLine() + " - ", 0), 0u)
        << ProgramVersionText << " / " << exceptionVersionLine();
}

TEST(ZelvoCExceptionTest, ReportsOfTheThreeKinds) {
    struct Case {
        std::function<std::unique_ptr<ZelvoCException>()> make;
        std::string prefix;
    };
    const Case cases[] = {
        {[] { return std::make_unique<ZelvoCException>("src/Foo/Foo.cpp", "Foo::bar", 42, "it broke"); }, ""},
        {[] { return std::make_unique<KDTReadException>("src/Foo/Foo.cpp", "Foo::bar", 42, "it broke"); },
         "KDTReadException : "},
        {[] { return std::make_unique<BinaryStreamException>("src/Foo/Foo.cpp", "Foo::bar", 42, "it broke"); },
         "BinaryStreamException : "},
    };
    for (const Case& c : cases) {
        const auto e = c.make();
        // Called through a base pointer, the report must still begin with the subclass's prefix.
        const std::string report = e->getReport();
        EXPECT_TRUE(std::regex_match(report, std::regex(escapeRegex(c.prefix) +
                                                        baseReportPattern("src/Foo/Foo.cpp", "Foo::bar", 42,
                                                                          "it broke"))))
            << report;
        EXPECT_EQ(e->getMessage(), "it broke");
        EXPECT_EQ(e->getLine(), 42);
    }
}

TEST(ZelvoCExceptionTest, CopyKeepsEveryField) {
    const ZelvoCException original("a.cpp", "A::a", 7, "m");
    const ZelvoCException copy = original; // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(copy.getReport(), original.getReport());
    EXPECT_EQ(copy.getTime(), original.getTime());
}

TEST_F(ExceptionLogTest, ConstructorsLogOnlyWhileLoggingIsOn) {
    KDTReadException quiet("a.cpp", "A::a", 1, "quiet");
    EXPECT_TRUE(readLogLines().empty());

    Logger::enableLogging(true);
    const ZelvoCException plain("src/P.cpp", "P::p", 3, "plain");
    const BinaryStreamException stream("src/S.cpp", "S::s", 4, "stream");
    const auto lines = readLogLines();
    // Two exceptions give three lines, as the subclass logs once for its base and once for itself.
    ASSERT_EQ(lines.size(), 3u) << readLogFile();

    EXPECT_EQ(lines[0].file, "ZelvoCException");
    EXPECT_EQ(lines[0].function, "ZelvoCException::ZelvoCException");
    EXPECT_EQ(lines[0].line, 33);
    EXPECT_EQ(lines[0].message, "exception created, details = " + plain.getReport());

    // A subclass: the base's line with the plain report, then its own line.
    EXPECT_EQ(lines[1].function, "ZelvoCException::ZelvoCException");
    // While the base constructor runs, the object is not yet a BinaryStreamException, so this
    // report lacks the prefix.
    EXPECT_TRUE(std::regex_match(lines[1].message,
                                 std::regex("exception created, details = " +
                                            baseReportPattern("src/S.cpp", "S::s", 4, "stream"))))
        << lines[1].message;
    EXPECT_EQ(lines[2].file, "BinaryStreamException");
    EXPECT_EQ(lines[2].function, "BinaryStreamException::BinaryStreamException");
    EXPECT_EQ(lines[2].line, 17);
    EXPECT_EQ(lines[2].message, "exception created");
}

namespace {

// A guarded function as the library modules write them.
void guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (ZelvoCException& e) {
        ZELVO_LOG_CAUGHT("GuardTest::guarded", e);
        // A bare throw passes on the caught object with its own type; "throw e" would copy it into
        // a plain ZelvoCException.
        throw;
    } catch (...) {
        ZELVO_LOG("GuardTest::guarded", "caught an unknown exception");
        // The handlers beside this one do not catch what is thrown here, so the replacement goes
        // straight to the caller.
        throw ZelvoCException(__FILE__, "GuardTest::guarded", __LINE__, "caught an unexpected exception");
    }
}

} // namespace

TEST_F(ExceptionLogTest, GuardPassesTheSameExceptionOnAndReplacesOthers) {
    Logger::enableLogging(true);
    try {
        guarded([] { throw KDTReadException("k.cpp", "K::k", 9, "error reading ColorRGBA"); });
        FAIL() << "nothing thrown";
    } catch (const KDTReadException& e) {
        EXPECT_EQ(e.getMessage(), "error reading ColorRGBA");
    }
    try {
        guarded([] { throw std::runtime_error("outside"); });
        FAIL() << "nothing thrown";
    } catch (const ZelvoCException& e) {
        EXPECT_EQ(e.getMessage(), "caught an unexpected exception");
        EXPECT_EQ(e.getFunction(), "GuardTest::guarded");
    }

    // The exceptions' constructors log as well, so lines are picked by function name. Forty
    // characters end just after "KDTReadException : ", before the varying report; the other
    // message has 27 and stays whole.
    std::vector<std::string> guardMessages;
    for (const auto& line : readLogLines())
        if (line.function == "GuardTest::guarded") guardMessages.push_back(line.message.substr(0, 40));
    EXPECT_THAT(guardMessages, ::testing::ElementsAre("caught an exception: KDTReadException : ",
                                                      "caught an unknown exception"));
}
