/*
 * Fixes the exact text behaviour of the string helpers: trimming, splitting, replacing, reading
 * numbers, and formatting numbers, bearings and durations. Most tests walk a table of inputs and
 * expected results and print the input on failure, so a broken row can be found without a
 * debugger. Many rows record limits that callers have to know, such as an empty affix, a partly
 * read number or a value wider than its field. The duration formats are also compared with integer
 * arithmetic over whole days. The last test changes the numeric locale of the process and has to
 * put it back.
 */
#include "Utility/StringUtility.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

using Strings = std::vector<std::string>;

TEST(StringUtility, EndsWithAndStartsWith) {
    const struct {
        const char* text;
        const char* affix;
        bool ends, starts;
    } cases[] = {
        {"", "", false, true},          {"abc", "", false, true},     {"abc", "bc", true, false},
        {"abc", "ab", false, true},     {"abc", "abc", true, true},   {"ab", "abc", false, false},
        {"abc", "BC", false, false},    {"", "a", false, false},      {"log.txt", ".txt", true, false},
    };
    // An empty affix is treated differently at the two ends: any text here starts with it and none
    // ends with it, not even the empty text.
    for (const auto& c : cases) {
        EXPECT_EQ(endsWith(c.text, c.affix), c.ends) << '"' << c.text << "\" / \"" << c.affix << '"';
        EXPECT_EQ(startsWith(c.text, c.affix), c.starts) << '"' << c.text << "\" / \"" << c.affix << '"';
    }
}

TEST(StringUtility, ToUpperCaseTouchesOnlyAsciiLetters) {
    // In UTF-8 the accented letters are made of bytes above 127. They have to pass unchanged,
    // since altering a single byte would spoil the character.
    std::string text = "abz AZ 09 \u00e6\u00f8\u00e5 45\u00b0";
    toUpperCase(text);
    EXPECT_EQ(text, "ABZ AZ 09 \u00e6\u00f8\u00e5 45\u00b0");
}

TEST(StringUtility, TrimChar) {
    const struct {
        const char* text;
        char c;
        const char* left;
        const char* right;
        const char* both;
    } cases[] = {
        {"xxabcxx", 'x', "abcxx", "xxabc", "abc"}, {"xxxx", 'x', "", "", ""}, {"", 'x', "", "", ""},
        {"abc", 'x', "abc", "abc", "abc"},        {"0012300", '0', "12300", "00123", "123"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimLeftChar(c.text, c.c), c.left) << c.text;
        EXPECT_EQ(trimRightChar(c.text, c.c), c.right) << c.text;
        EXPECT_EQ(trimChar(c.text, c.c), c.both) << c.text;
    }
}

// Each pass removes one kind of character, however many stand in a row, and is not repeated.
// Blanks go before TABs, and LF goes before CR, which comes last. "x\r\n" therefore loses LF and
// then CR at its right end, while "\r\n x" loses only the CR at its left.
TEST(StringUtility, TrimWhitespaceTakesOnePassPerCharacterInOrder) {
    const struct {
        const char* text;
        const char* left;
        const char* right;
    } cases[] = {
        {" \tx", "x", " \tx"},
        {"\r\n x", "\n x", "\r\n x"},  // the CR pass comes last and exposes LF and blank
        {"x \r", "x \r", "x "},         // the same at the right end
        {"x\r\n", "x\r\n", "x"},       // a CR LF line end goes in full
        {"  x  ", "x  ", "  x"},
        {"\t \t", " \t", "\t "},       // the blank pass comes before the TAB pass
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // PrintToString writes control characters as escapes, so a failing row can be read.
        EXPECT_EQ(trimLeftWhitespace(c.text), c.left) << testing::PrintToString(std::string(c.text));
        EXPECT_EQ(trimRightWhitespace(c.text), c.right) << testing::PrintToString(std::string(c.text));
    }
    EXPECT_EQ(trimWhitespace(" value\r\n"), "value");
    // From the left the blank and then the TAB go, which exposes the blank before "value". From
    // the right LF and CR go, which exposes the blank after it.
    EXPECT_EQ(trimWhitespace(" \t value \r\n"), " value "); // blanks exposed by later passes stay
}

TEST(StringUtility, KeepOnlyChars) {
    // The second text is a set of characters and not a number format, so the minus at the end is
    // kept as well.
    EXPECT_EQ(keepOnlyChars("12a,3.4-b", "0123456789.-"), "123.4-");
    EXPECT_EQ(keepOnlyChars("abc", ""), "");
    EXPECT_EQ(keepOnlyChars("", "abc"), "");
}

TEST(StringUtility, ToWideStringDecodesUtf8) {
    EXPECT_EQ(toWideString("abc"), L"abc");
    EXPECT_EQ(toWideString("45\u00b0 \u00c6"), L"45\u00b0 \u00c6");
    EXPECT_EQ(toWideString("\u20ac\U0001F6A2"), L"\u20ac\U0001F6A2");
    // A stray Windows-1252 byte keeps its value.
    EXPECT_EQ(toWideString(std::string("a\xb0z")), std::wstring(L"a\u00b0z"));
    // These are the first two bytes of the three-byte euro sign. With the third missing, each byte
    // becomes a character of the same value and no input is lost.
    EXPECT_EQ(toWideString(std::string("\xe2\x82")), std::wstring(L"\u00e2\u0082")); // cut sequence
    // Decoded loosely, these two bytes would give a plain slash. UTF-8 forbids the longer form, so
    // they are kept as two single characters.
    EXPECT_EQ(toWideString(std::string("\xc0\xaf")), std::wstring(L"\u00c0\u00af")); // overlong form
    // The length is given because a plain literal would end at the zero byte, which has to survive
    // the conversion.
    EXPECT_EQ(toWideString(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
}

TEST(StringUtility, JoinAndSplit) {
    const struct {
        const char* text;
        Strings pieces;
    } splits[] = {
        {"a;;b", {"a", "", "b"}}, {"a;b;", {"a", "b"}}, {"", {}}, {";", {""}},
        {"abc", {"abc"}},         {";;", {"", ""}},     {";a", {"", "a"}},
    };
    // A separator ends a piece, so one at the very end adds no empty piece after it: "a;b;" gives
    // two pieces and ";" gives one empty piece. Joining and splitting is thus not fully
    // reversible, as a last empty string is lost.
    for (const auto& c : splits) {
        // The entry put in first shows that splitString appends and does not clear the list.
        Strings list{"kept"};
        splitString(c.text, ';', list);
        Strings expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(list, expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(joinStrings({"a", "", "b"}, ','), "a,,b");
    EXPECT_EQ(joinStrings({}, ','), "");
    EXPECT_EQ(joinStrings({"only"}, ','), "only");
}

TEST(StringUtility, SubstringAfterLast) {
    EXPECT_EQ(substringAfterLast("SOFTWARE\\Zelvo\\GPS 1", '\\'), "GPS 1");
    // Without a separator the whole text comes back, whereas a separator at the end gives an empty
    // text.
    EXPECT_EQ(substringAfterLast("no separator", '\\'), "no separator");
    EXPECT_EQ(substringAfterLast("ends\\", '\\'), "");
}

TEST(StringUtility, ReplaceAll) {
    // In "aaa" the first two letters become "aab" and the search goes on behind them, leaving
    // "aaba". Scanning the new text again would never end, because "aab" contains "aa". An empty
    // replacement leaves the text as it is, so the function cannot be used to delete.
    const struct {
        const char* text;
        const char* find;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"line\\nnext\\n", "\\n", "\n", "line\nnext\n"},
        {"aaaa", "aa", "b", "bb"},         // left to right, no overlap
        {"aaa", "aa", "aab", "aaba"},      // replacements are not scanned again
        {"abc", "b", "", "abc"},           // an empty replacement changes nothing
        {"abc", "x", "y", "abc"},
        {"45\u00b012'30\"", "\u00b0", ";", "45;12'30\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replaceAll(c.text, c.find, c.replacement), c.expected) << c.text;

    // An empty search text would match at every position. The message is compared in full, so
    // changing its wording breaks this test.
    try {
        replaceAll("abc", "", "x");
        FAIL() << "an empty find text must throw";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "find_text is mty!");
    }
}

TEST(StringUtility, MoveStringToFront) {
    Strings list{"a", "b", "c", "b"};
    moveStringToFront(list, "b");
    // The first match moves to the front and those before it shift back by one; the later
    // duplicate stays where it was.
    EXPECT_EQ(list, (Strings{"b", "a", "c", "b"}));
    // A text that is not in the list is not added.
    moveStringToFront(list, "zzz");
    EXPECT_EQ(list, (Strings{"b", "a", "c", "b"}));
    Strings empty;
    moveStringToFront(empty, "x");
    EXPECT_TRUE(empty.empty());
}

TEST(StringUtility, IsAllDigits) {
    EXPECT_TRUE(isAllDigits("0123456789"));
    // No character breaks the rule in an empty text, so the answer is true. A caller that needs at
    // least one digit has to test for that itself.
    EXPECT_TRUE(isAllDigits(""));
    EXPECT_FALSE(isAllDigits(nullptr));
    EXPECT_FALSE(isAllDigits("12a"));
    EXPECT_FALSE(isAllDigits("-1"));
    EXPECT_FALSE(isAllDigits(" 1"));
}

TEST(StringUtility, TextToDouble) {
    // A comma counts as a decimal point. Reading stops at the first character that does not fit,
    // and what was read so far is stored even though the result is false: "1,5,3" gives 1.5 and
    // "abc" gives 0. Blanks are accepted in front but not behind.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"3,5", true, 3.5},   {"1,5,3", false, 1.5}, {" 2", true, 2.0},     {"2 ", false, 2.0},
        {"-12.25", true, -12.25}, {"+1e3", true, 1000.0}, {"1.5e-3", true, 0.0015}, {"abc", false, 0.0},
        {"1,5.3", false, 1.5},  {"4807.038", true, 4807.038}, {",5", true, 0.5},
    };
    for (const auto& c : cases) {
        double value = -777.0;
        EXPECT_EQ(textToDouble(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        double viaString = -777.0;
        EXPECT_EQ(stringToDouble(c.text, viaString), c.ok);
        EXPECT_EQ(viaString, c.value);
    }
    // Empty and null texts are the exception: nothing is read, so the caller's value stays as it
    // was.
    double untouched = -777.0;
    EXPECT_FALSE(textToDouble("", untouched));
    EXPECT_EQ(untouched, -777.0);
    EXPECT_FALSE(textToDouble(nullptr, untouched));
    EXPECT_EQ(untouched, -777.0);
    EXPECT_FALSE(stringToDouble(std::string(), untouched));
    EXPECT_EQ(untouched, -777.0);
}

TEST(StringUtility, FormatDouble) {
    // The field is as wide as the integer digits plus, if there are decimals, the point and the
    // decimals. For 3.14159 with 2 decimals and 3 digits that is 3 + 1 + 2 = 6, hence "003.14". A
    // minus sign uses up one of these places, hence "-03.14". 0.125 is an exact tie in binary and
    // goes to the even digit, while 0.135 is stored slightly above its tie and goes up.
    const struct {
        double value;
        int decimals, integerDigits;
        char fill;
        const char* expected;
    } cases[] = {
        {3.14159, 2, 0, ' ', "3.14"},   {3.14159, 2, 3, '0', "003.14"},  {3.14159, 1, 5, ' ', "    3.1"},
        {7.6, 0, 3, '0', "008"},        {7.6, 0, 0, ' ', "8"},           {-3.14159, 2, 3, '0', "-03.14"},
        {-2.5, 1, 2, ' ', "-2.5"},      {12345.678, 1, 2, '0', "12345.7"}, // wider than the field
        {0.125, 2, 0, ' ', "0.12"},     {0.135, 2, 0, ' ', "0.14"},      // sprintf rounding of the binary value
        {2.5, 0, 1, '0', "2"},          {3.5, 0, 1, '0', "4"},           // round half to even
        {5.0, 3, 1, 0, "5.000"},        {1.0 / 3.0, 12, 0, ' ', "0.333333333333"},
        {42.0, -1, 2, '0', "42"},       // negative decimals count as none
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDouble(c.value, c.decimals, c.integerDigits, c.fill), c.expected)
            << c.value << " (" << c.decimals << ", " << c.integerDigits << ", '" << c.fill << "')";

    EXPECT_EQ(formatDoubleApostrophe(12.5, 1, 0, ' '), "12'5");
    // The width counts the apostrophe like a point, 5 + 1 + 1 = 7 characters, and 3.25 is an exact
    // tie that goes to the even 2.
    EXPECT_EQ(formatDoubleApostrophe(3.25, 1, 5, ' '), "    3'2");
    EXPECT_EQ(formatDoubleApostrophe(7.0, 0, 2, '0'), "07");
}

TEST(StringUtility, FormatInt) {
    // The width covers the sign, and zeros go between sign and digits: -42 in 5 places is "-0042".
    // A width of zero or less adds nothing, and a fill of 0 means blanks. INT_MIN has no positive
    // counterpart in an int, so its digits cannot be found by negating it as one.
    const struct {
        int value, width;
        char fill;
        const char* expected;
    } cases[] = {
        {5, 9, '0', "000000005"}, {5, 0, '0', "5"},     {5, -3, ' ', "5"},      {-42, 5, '0', "-0042"},
        {42, 5, 0, "   42"},      {42, 5, ' ', "   42"}, {123456, 3, '0', "123456"}, {INT_MIN, 0, 0, "-2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatInt(c.value, c.width, c.fill), c.expected) << c.value << " width " << c.width;

    // Widths above 99 are 100.
    EXPECT_EQ(formatInt(7, 250, '0'), std::string(99, '0') + "7");
    EXPECT_EQ(formatInt(7, 100, '0'), std::string(99, '0') + "7");
    EXPECT_EQ(formatInt(7, 99, ' ').size(), 99u);
}

TEST(StringUtility, GroupedIntAndScaleText) {
    // The sign is not counted as a digit, so -999 gets no separator while -1234 does.
    const struct {
        int value;
        const char* expected;
    } cases[] = {
        {0, "0"},         {999, "999"},     {1000, "1.000"},         {-1234, "-1.234"},
        {1234567, "1.234.567"}, {-999, "-999"}, {INT_MIN, "-2.147.483.648"}, {100000, "100.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatGroupedInt(c.value, '.'), c.expected) << c.value;
    EXPECT_EQ(formatGroupedInt(1234567, ' '), "1 234 567");

    // The number stands at the right of a field ten characters wide: "1.000.000" has nine and gets
    // one more blank, "50.000" has six and gets four. A mark of 0 leaves out the brackets.
    EXPECT_EQ(formatScaleText(1000000, 0), "1 :  1.000.000");
    EXPECT_EQ(formatScaleText(50000, '*'), "1 :     50.000 (*)");
    EXPECT_EQ(formatScaleText(2000000000, 0), "1 : 2.000.000.000"); // wider than the field
}

TEST(StringUtility, FormatBearing) {
    // The degree sign takes the place of the decimal point. The angle is wrapped before it is
    // rounded, so 360 can appear: -0.04 becomes 359.96, which is 360.0 with one decimal, while 720
    // becomes 0. Ties go to the even digit, so 12.5 shows as 012 and 359.5 as 360.
    const struct {
        double angle;
        int decimals;
        const char* expected;
    } cases[] = {
        {45.4, 1, "045\u00b04"}, {7.0, 0, "007\u00b0"},  {-10.0, 0, "350\u00b0"},   {359.7, 0, "360\u00b0"},
        {720.0, 1, "000\u00b00"}, {0.0, 0, "000\u00b0"}, {123.456, 2, "123\u00b046"}, {-0.04, 1, "360\u00b00"},
        {359.5, 0, "360\u00b0"}, {12.5, 0, "012\u00b0"}, {90.0, -2, "090\u00b0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatBearing(c.angle, c.decimals), c.expected) << c.angle << " with " << c.decimals;
}

TEST(StringUtility, FormatHoursMinutes) {
    // The total is rounded to whole minutes before it is split: 0.9999 hours are 59.994 minutes,
    // so 60, which gives "01:00" and not "00:60". The minus comes from the value given, so -0.001
    // keeps it although no minute is left. The row with 1.0e12 needs a minute count far beyond 32
    // bits.
    const struct {
        double hours;
        const char* expected;
    } cases[] = {
        {1.5, "01:30"},     {0.9999, "01:00"},  {-2.25, "-02:15"},  {123.5, "123:30"},  {-0.001, "-00:00"},
        {0.0, "00:00"},     {99.999, "100:00"}, // rounding up crosses into three digits
        {1.0 + 29.0 / 3600.0, "01:00"},          // 29 s does not round
        {1.0 + 31.0 / 3600.0, "01:01"},          // 31 s rounds up
        {1.0e12, "1000000000000:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatHoursMinutes(c.hours), c.expected) << c.hours;
    // Converting NaN or infinity to an integer is undefined in C++, so these have to be caught
    // before the split.
    EXPECT_EQ(formatHoursMinutes(std::numeric_limits<double>::quiet_NaN()), "--:--");
    EXPECT_EQ(formatHoursMinutes(std::numeric_limits<double>::infinity()), "--:--");
}

TEST(StringUtility, FormatHoursMinutesSeconds) {
    // 0.9999 hours are 3599.64 seconds and show as 00:59:59, although the format without seconds
    // shows the same value as 01:00. Truncation needs a small allowance for rounding errors, or 29
    // s would print as 28. It has to be smaller than 0.0001 s, since 59.9999 s must still print as
    // 59.
    const struct {
        double hours;
        const char* expected;
    } cases[] = {
        {1.5, "01:30:00"},   {100.0, "100:00:00"}, {-2.25, "-02:15:00"},
        {0.9999, "00:59:59"}, // seconds are truncated, never rounded
        {1.0 / 3.0, "00:20:00"}, {12.0 + 34.0 / 60.0 + 56.0 / 3600.0, "12:34:56"},
        {1.0 + 29.0 / 3600.0, "01:00:29"}, // 29 s comes out a hair below its value, still 29 s
        {59.0 / 3600.0 + 0.9999 / 3600.0, "00:00:59"}, // a real fraction of a second is truncated
        {-0.0001, "-00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatHoursMinutesSeconds(c.hours), c.expected) << c.hours;
    EXPECT_EQ(formatHoursMinutesSeconds(-std::numeric_limits<double>::infinity()), "--:--:--");
}

// Every whole-second duration of a day, and of days around the 100-hour
// boundary, in hours as callers compute them: the seconds shown are the
// duration's own, and the minutes text rounds a half minute up.
TEST(StringUtility, WholeSecondDurationsPrintTheirOwnSeconds) {
    // The reference text is built from whole seconds in integers, so it has no rounding of its
    // own: 3661 gives "01:01:01".
    const auto expectedSeconds = [](long long n) {
        char text[64];
        const long long h = n / 3600;
        std::snprintf(text, sizeof text, h >= 100 ? "%lld:%02lld:%02lld" : "%02lld:%02lld:%02lld", h, n / 60 % 60,
                      n % 60);
        return std::string(text);
    };
    const auto expectedMinutes = [](long long n) {
        // Adding 30 before the division rounds a half minute up: 3629 s gives 3659 / 60 = 60
        // minutes, 3630 s gives 61.
        const long long minutes = (n + 30) / 60;
        char text[64];
        const long long h = minutes / 60;
        std::snprintf(text, sizeof text, h >= 100 ? "%lld:%02lld" : "%02lld:%02lld", h, minutes % 60);
        return std::string(text);
    };
    int wrongSeconds = 0;
    int wrongMinutes = 0;
    // The later days start at 99 and 999 hours, so they cross into three and four hour digits
    // after one hour.
    for (const long long first : {0LL, 99LL * 3600, 999LL * 3600}) {
        for (long long n = first; n < first + 86400; ++n) {
            // The three ways of turning seconds into hours round differently and may differ in the
            // last bits, yet all have to print the same text.
            const double forms[] = {static_cast<double>(n) / 3600.0, static_cast<double>(n) * (1.0 / 3600.0),
                                    static_cast<double>(n) / 60.0 / 60.0};
            for (const double hours : forms) {
                // The counter goes up only on a mismatch, because && stops before it otherwise.
                // All mismatches are counted but only the first five are printed, which keeps a
                // broad failure readable.
                if (formatHoursMinutesSeconds(hours) != expectedSeconds(n) && ++wrongSeconds <= 5)
                    ADD_FAILURE() << n << " s: " << formatHoursMinutesSeconds(hours);
                // For n = 0 the value is -0.0, which must print without a minus, unlike a small
                // value that really is below zero.
                if (formatHoursMinutesSeconds(-hours) != (n == 0 ? "00:00:00" : "-" + expectedSeconds(n)) &&
                    ++wrongSeconds <= 5)
                    ADD_FAILURE() << -n << " s: " << formatHoursMinutesSeconds(-hours);
                if (formatHoursMinutes(hours) != expectedMinutes(n) && ++wrongMinutes <= 5)
                    ADD_FAILURE() << n << " s: " << formatHoursMinutes(hours);
            }
        }
    }
    EXPECT_EQ(wrongSeconds, 0);
    EXPECT_EQ(wrongMinutes, 0);
}

TEST(StringUtility, SystemErrorText) {
    EXPECT_EQ(systemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(systemErrorText(EACCES), "Permission denied");
    // Codes the system does not know, negative ones included, get a text of our own that carries
    // the number.
    EXPECT_EQ(systemErrorText(123456), "<ERROR> unknown error code: 123456");
    EXPECT_EQ(systemErrorText(-5), "<ERROR> unknown error code: -5");
}

TEST(StringUtility, XorScrambleTextIsItsOwnInverse) {
    const std::string text = "secret p\u00e5ssword";
    // Each byte is combined with the key by exclusive or, so doing it twice cancels out. A byte
    // equal to the key becomes zero, so the result has to be kept as a std::string with its length
    // and not as a C string.
    const std::string scrambled = xorScrambleText(text, 0x5A);
    EXPECT_NE(scrambled, text);
    EXPECT_EQ(scrambled.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(scrambled[0]), 's' ^ 0x5A);
    EXPECT_EQ(xorScrambleText(scrambled, 0x5A), text);
    // Only the low 8 bits of the key count.
    EXPECT_EQ(xorScrambleText(text, 0x15A), scrambled);
    EXPECT_EQ(xorScrambleText(text, 0), text);
}

TEST(StringUtility, NumbersIgnoreTheProcessLocale) {
    const char* commaLocales[] = {"de_DE.UTF-8", "da_DK.UTF-8", "nb_NO.UTF-8", "fr_FR.UTF-8"};
    const char* found = nullptr;
    for (const char* name : commaLocales) {
        // A successful setlocale changes the locale at once for the whole process, so each way out
        // of this test has to set "C" again.
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            found = name;
            break;
        }
    }
    // The name alone proves little, so the decimal sign now in force is checked too. GTEST_SKIP
    // returns from the test, which is why the locale is reset before it.
    if (found == nullptr || std::string(std::localeconv()->decimal_point) != ",") {
        std::setlocale(LC_NUMERIC, "C");
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // printf and strtod follow LC_NUMERIC: used plainly, they would write "3,14" here and stop
    // reading "2.5" at the point.
    EXPECT_EQ(formatDouble(3.14159, 2, 3, '0'), "003.14");
    EXPECT_EQ(formatBearing(45.4, 1), "045\u00b04");
    double value = 0.0;
    EXPECT_TRUE(textToDouble("2.5", value));
    EXPECT_EQ(value, 2.5);
    EXPECT_TRUE(textToDouble("2,5", value));
    EXPECT_EQ(value, 2.5);
    // The checks above use EXPECT and not ASSERT, so this line is reached even when one of them
    // fails.
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace
