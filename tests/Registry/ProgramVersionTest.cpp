/*
 * Checks that the version text agrees with the separate version constants, both when built from
 * them and when parsed back, and that the build date has its fixed form.
 */
#include "Registry/ProgramVersion.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <regex>
#include <string>

TEST(ProgramVersionTest, VersionTextIsBuiltFromItsPartsAndParsesBack) {
    const std::string expected = std::string(ProgramProductName) + " V" + std::to_string(ProgramVersionNumber) + "-R" +
                                 std::to_string(ProgramReleaseNumber) + "-B" + std::to_string(ProgramBuildNumber) +
                                 " - " + ProgramInstallationType;
    EXPECT_EQ(std::string(ProgramVersionText), expected);
    EXPECT_EQ(std::string(ProgramInstallationType), "CM93e2 NT-MAX ");
    // The installation type ends with a blank that is part of the text, so trimming it would break
    // the comparisons.
    EXPECT_EQ(expected.back(), ' ');

    // The way the update check reads it back.
    int version = -1, release = -1, build = -1;
    // sscanf stops at the first mismatch, so a result of 3 means the name and all separators
    // matched.
    ASSERT_EQ(std::sscanf(ProgramVersionText, "Zelvo+ V%d-R%d-B%d", &version, &release, &build), 3);
    EXPECT_EQ(version, ProgramVersionNumber);
    EXPECT_EQ(release, ProgramReleaseNumber);
    EXPECT_EQ(build, ProgramBuildNumber);
    const std::string text = ProgramVersionText;
    EXPECT_EQ(text.substr(text.find(" - ") + 3), "CM93e2 NT-MAX ");
}

TEST(ProgramVersionTest, BuildDateIsYearMonthNameDay) {
    const std::string date = ProgramBuildDateText;
    EXPECT_TRUE(std::regex_match(date, std::regex("20[0-9]{2}-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-[1-9][0-9]?")))
        << date;
}
