/*
 * Checks the two inputs of an update decision: the installed version, parsed from a text in the
 * settings store, and the highest build named in a comma-separated list file. getLatestBuild joins
 * them and yields a build number only when the list offers more than the installed build,
 * otherwise -1. The store and the log belong to the whole process, so the tests put the value or
 * file they need in place before each call.
 */
#include "AutoUpdate/AutoUpdateUtil.h"

#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/Logger.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "platform/SettingsStore.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using zelvo::test::freshDir;
using zelvo::test::readLogFile;

TEST(AutoUpdateUtilTest, InstalledVersionTextIsParsed) {
    struct Case {
        const char* text;
        int version, release, build;
        const char* type;
    };
    // A number may carry its own sign although hyphens also part the fields: R+2 reads as 2 and
    // B-3 as build -3. Blanks around the type are dropped, while the one inside "CM93e2 NT-MAX"
    // stays.
    const Case cases[] = {
        {"Zelvo+ V2-R7-B31 - CM93e2 NT-MAX ", 2, 7, 31, "CM93e2 NT-MAX"},
        {"Zelvo+   V3-R4-B1 - CM93e2 ", 3, 4, 1, "CM93e2"},
        {"Zelvo+V10-R+2-B-3 -  NT-MAX", 10, 2, -3, "NT-MAX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(writeRegistryString(ProductRegistryKey, "version", c.text));
        AutoUpdateInfo info;
        ASSERT_TRUE(AutoUpdateUtil::getAutoUpdateInfo(info));
        EXPECT_EQ(info.version, c.version);
        EXPECT_EQ(info.release, c.release);
        EXPECT_EQ(info.build, c.build);
        EXPECT_EQ(info.type, c.type);
    }

    // The text this program writes at every start.
    ASSERT_TRUE(writeVersionToRegistry());
    // The last case left the type "NT-MAX" in the store, so the longer type expected here can only
    // come from the text just written.
    AutoUpdateInfo info;
    ASSERT_TRUE(AutoUpdateUtil::getAutoUpdateInfo(info));
    EXPECT_EQ(info.type, "CM93e2 NT-MAX");
}

TEST(AutoUpdateUtilTest, UnreadableVersionTextsFailWithTheirLogLines) {
    // The log lines are part of what is checked, so logging must be on before the first call.
    Logger::enableLogging(true);
    struct Case {
        const char* text; // null: no value at all
        const char* logLine;
    };
    const Case cases[] = {
        {nullptr, "Error: Failed getting this machines Zelvo+ version info"},
        {"Zelvo+ V2-R7 - CM93e2",
         "Error: Failed getting this machines Zelvo+ version, release and build from string: Zelvo+ V2-R7 - CM93e2"},
        {"Zelvo+ V2-R7-B31 CM93e2",
         "Error: Failed getting this machines Zelvo+ ECS type from string: Zelvo+ V2-R7-B31 CM93e2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logLine);
        if (c.text) {
            ASSERT_TRUE(writeRegistryString(ProductRegistryKey, "version", c.text));
        } else {
            // Removes whatever an earlier write left, since an old text would hide the missing
            // value.
            zelvo::platform::SettingsStore::instance().deleteValue(ProductRegistryKey, "version");
        }
        AutoUpdateInfo info;
        // Filled with other values to show that a failure overwrites them. This holds even for the
        // last case, whose numbers are readable: one bad part resets all four fields.
        info.build = 99;
        info.type = "old";
        EXPECT_FALSE(AutoUpdateUtil::getAutoUpdateInfo(info));
        EXPECT_EQ(info.version, -1);
        EXPECT_EQ(info.release, -1);
        EXPECT_EQ(info.build, -1);
        EXPECT_EQ(info.type, "NULL");
        EXPECT_NE(readLogFile().find(c.logLine), std::string::npos);
    }
    Logger::enableLogging(false);
}

TEST(AutoUpdateUtilTest, LatestBuildFromTheBuildList) {
    const fs::path list = freshDir("update") / "builds.txt";
    AutoUpdateInfo installed;
    installed.build = 31;
    EXPECT_EQ(AutoUpdateUtil::getLatestBuild(installed, list), -1) << "no list";
    // Starts at 5 to show that a failed read sets -1 rather than leaving the caller's value.
    int highest = 5;
    EXPECT_FALSE(AutoUpdateUtil::readHighestBuild(list, highest));
    EXPECT_EQ(highest, -1);

    // 1019 zeros and six characters make 1025 bytes, one too many. The cut turns 40 into 4, which
    // leaves 31 as the highest build, no newer than the installed one.
    const std::string longList = std::string(1019, '0') + ",31,40";
    // Each number is the result with build 31 installed: "29,30,31" gives -1 because an equal
    // build is not newer. An unusable piece does not spoil its neighbours, so 32 is still found
    // beside 99999999999.
    const std::pair<std::string, int> cases[] = {
        {"29,30,31", -1},
        {"29,32,30", 32},
        {"32, 40", 32},  // a piece with a blank is no number
        {"", -1},
        {"33\n", 33},    // the line break an editor adds does not hide the last build
        {"33\r\n", 33},
        {"29,34\n", 34},
        {"31,,30", -1},  // the empty piece counts as build 0
        {"x,y", -1},
        {"-40,32", 32},
        {"99999999999,32", 32},
        {std::string("35\0" "99", 5), 35}, // the text ends at a zero byte
        {longList, -1},  // only the first 1024 bytes count: "...0,31,4", not 40
    };
    for (const auto& [text, latest] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        // Binary mode keeps the line breaks and the zero byte as given. The temporary stream
        // closes at the end of the statement, so the list is complete before it is read.
        std::ofstream(list, std::ios::binary) << text;
        EXPECT_EQ(AutoUpdateUtil::getLatestBuild(installed, list), latest);
    }

    // With -1 installed even build 0 is newer, which makes the empty pieces visible: "," now gives
    // 0.
    installed.build = -1;
    std::ofstream(list, std::ios::binary) << "31,,30";
    EXPECT_EQ(AutoUpdateUtil::getLatestBuild(installed, list), 31);
    std::ofstream(list, std::ios::binary) << ",";
    EXPECT_EQ(AutoUpdateUtil::getLatestBuild(installed, list), 0);
    std::ofstream(list, std::ios::binary) << "abc";
    // True means the file was read, not that it held a build; a missing list returns false with
    // the same -1.
    EXPECT_TRUE(AutoUpdateUtil::readHighestBuild(list, highest));
    EXPECT_EQ(highest, -1);
}

// A build list that is no regular file is not waited for: there is no build to take.
TEST(AutoUpdateUtilTest, ABuildListThatIsNoRegularFileIsNotRead) {
    const fs::path folder = freshDir("update");
    const zelvo::test::FifoWithLateWriter fifo(folder / "builds.txt");
    AutoUpdateInfo installed;
    installed.build = 31;
    zelvo::test::startLogCapture();
    // The link shows that the file behind a name is judged, not the name. The expected message
    // contains the path, so an entry from an earlier round cannot satisfy a later one.
    for (const fs::path& list : {fifo.path(), fs::path("/dev/zero"), zelvo::test::linkToDevZero(folder / "zero.txt")}) {
        SCOPED_TRACE(list);
        int highest = 5;
        EXPECT_FALSE(AutoUpdateUtil::readHighestBuild(list, highest));
        EXPECT_EQ(highest, -1);
        EXPECT_EQ(AutoUpdateUtil::getLatestBuild(installed, list), -1);
        EXPECT_NE(readLogFile().find("error, the build list " + list.string() + " is not a regular file"),
                  std::string::npos);
    }
    // Opening a pipe for reading normally blocks until a writer comes, so this is asked after all
    // reads are done.
    EXPECT_FALSE(fifo.readerWaited());
}
