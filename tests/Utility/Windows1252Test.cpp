/*
 * Checks the conversion of Windows-1252 bytes to UTF-8 for whole strings, for fixed-size character
 * fields and for input that may already be UTF-8.
 */
#include "Utility/Windows1252.h"

#include <gtest/gtest.h>

TEST(Windows1252Test, ConvertsEveryRangeOfTheCodePage) {
    // The five bytes without a character in the code page become the control code points of the
    // same number, so 0x81 turns into U+0081, written C2 81.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Plot 12", "Plot 12"},
        {"\xE6\xF8\xE5 \xC6\xD8\xC5", "æøå ÆØÅ"},
        {"55\xB0", "55°"},
        {"\x80", "€"},
        {"\x8A\x9A\x9F", "ŠšŸ"},
        {"\x96\x97\x85", "–—…"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"\xFF", "ÿ"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(windows1252ToUtf8(c.in), c.out) << c.in;
}

TEST(Windows1252Test, FieldEndsAtItsFirstZeroByteOrItsSize) {
    const char withZero[8] = {'B', '\xF8', 'j', 0, 'x', 'x', 'x', 'x'};
    EXPECT_EQ(windows1252FieldToUtf8(withZero, 8), "Bøj");
    // There is no terminating zero here, so only the size ends the read.
    const char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(windows1252FieldToUtf8(full, 4), "abcd");
}

TEST(Windows1252Test, UtfEightIsKeptAndAnythingElseReadAsTheCodePage) {
    // One bad sequence makes the whole string count as code page text, converted byte by byte: ED
    // A0 80 becomes three characters.
    const struct {
        std::string in;
        bool valid;
        std::string out;
    } cases[] = {
        {"Nord", true, "Nord"},
        {"\xC3\x98st", true, "Øst"},
        {"\xD8st", false, "Øst"},
        {"\xE2\x82\xAC", true, "€"},
        {"\xC3", false, "Ã"},
        {"\xC0\xAF", false, "À¯"},            // an overlong '/'
        {"\xED\xA0\x80", false, "í\xC2\xA0€"}, // a surrogate
        {"\xF0\x9F\x8C\x8A", true, "\xF0\x9F\x8C\x8A"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUtf8(c.in), c.valid) << c.in;
        EXPECT_EQ(utf8OrWindows1252ToUtf8(c.in), c.out) << c.in;
    }
}
