/*
 * Exercises the typed readers and writers of the registry against the one shared settings store.
 * Tests go around the typed functions on one side: they write with them and look at the raw stored
 * value, or plant a raw value and read it with them. A reader returns true and sets the caller's
 * variable, or returns false and leaves it alone; the font reader is the exception, as it may hand
 * out a default font along with false. The fixture empties the store's SOFTWARE tree before each
 * test.
 */
#include "Registry/Registry.h"

#include "platform/ScreenMetrics.h"
#include "platform/SettingsStore.h"

#include <clocale>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>

using zelvo::platform::SettingsStore;
using zelvo::platform::ValueKind;

namespace {
const std::string kKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\grid settings";

SettingsStore& store() { return SettingsStore::instance(); }

// Copies the characters without a terminator, so a test has to spell out a closing zero byte where
// it expects one.
std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

class RegistryTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on values left by an
    // earlier one.
    void SetUp() override { ASSERT_TRUE(store().deleteKey("SOFTWARE")); }
};

LogFont sampleFont() {
    LogFont f;
    f.lfHeight = -13;
    f.lfWidth = 0;
    // Escapement and orientation differ in nothing but the sign, so a swap of the two or a lost
    // sign shows up in sameFont.
    f.lfEscapement = 900;
    f.lfOrientation = -900;
    f.lfWeight = FW_BOLD;
    f.lfItalic = 1;
    f.lfUnderline = 0;
    f.lfStrikeOut = 1;
    f.lfCharSet = 238;
    f.lfOutPrecision = 3;
    f.lfClipPrecision = 2;
    f.lfQuality = 5;
    f.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    std::strcpy(f.lfFaceName, "Liberation Sans");
    return f;
}

// Compares field by field, because a plain memory comparison would also see padding and the bytes
// after the end of the face name.
bool sameFont(const LogFont& a, const LogFont& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::strcmp(a.lfFaceName, b.lfFaceName) == 0;
}
} // namespace

TEST_F(RegistryTest, IntegerKindsAreStoredAsDwordsAndReadBackByTheirRules) {
    ASSERT_TRUE(writeRegistryDword(kKey, "dword 300", 300));
    // The char is widened with its sign, so -1 is stored as 0xFFFFFFFF, while the unsigned 255
    // below stays 255.
    ASSERT_TRUE(writeRegistryChar(kKey, "char -1", static_cast<char>(-1)));
    ASSERT_TRUE(writeRegistryUChar(kKey, "uchar 255", 255));
    ASSERT_TRUE(writeRegistryInt(kKey, "int min", INT_MIN));
    ASSERT_TRUE(writeRegistryBool(kKey, "true", true));
    ASSERT_TRUE(writeRegistryBool(kKey, "false", false));

    struct Stored {
        const char* name;
        std::uint32_t bits;
    } stored[] = {{"dword 300", 300},  {"char -1", 0xFFFFFFFFu}, {"uchar 255", 255},
                  {"int min", 0x80000000u}, {"true", 1},             {"false", 0}};
    for (const Stored& s : stored) {
        const auto value = store().readValue(kKey, s.name);
        ASSERT_TRUE(value.has_value()) << s.name;
        EXPECT_EQ(value->kind, ValueKind::Dword) << s.name;
        EXPECT_EQ(store().readDword(kKey, s.name), s.bits) << s.name;
    }

    char c = 0;
    // 300 is 0x12C and its low byte 0x2C is 44: a value too large for a char is cut, not refused.
    EXPECT_TRUE(readRegistryChar(kKey, "dword 300", c));
    EXPECT_EQ(c, 44);  // the low byte
    int i = 0;
    EXPECT_TRUE(readRegistryInt(kKey, "char -1", i));
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(readRegistryChar(kKey, "char -1", c));
    EXPECT_EQ(c, static_cast<char>(-1));
    unsigned char uc = 0;
    EXPECT_TRUE(readRegistryChar(kKey, "uchar 255", uc));
    EXPECT_EQ(uc, 255);
    EXPECT_TRUE(readRegistryInt(kKey, "int min", i));
    EXPECT_EQ(i, INT_MIN);
    bool b = false;
    // 300 reads as true, so the reader does not insist on a stored 1.
    EXPECT_TRUE(readRegistryBool(kKey, "dword 300", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(readRegistryBool(kKey, "false", b));
    EXPECT_FALSE(b);
    DWORD d = 0;
    EXPECT_TRUE(readRegistryDword(kKey, "true", d));
    EXPECT_EQ(d, 1u);
}

// Every reader of the wrong type fails and keeps the caller's default.
TEST_F(RegistryTest, TypeMismatchOrMissingValueKeepsTheDefault) {
    ASSERT_TRUE(writeRegistryString(kKey, "text", "12"));
    ASSERT_TRUE(writeRegistryDword(kKey, "dword", 12));
    // These are the bytes of a little-endian dword 12, so the refusal rests on the kind alone. The
    // next two have the right kind but the wrong size.
    ASSERT_TRUE(store().writeBinary(kKey, "binary4", std::vector<std::uint8_t>{12, 0, 0, 0}));
    ASSERT_TRUE(store().writeValue(kKey, "dword2", ValueKind::Dword, std::vector<std::uint8_t>{12, 0}));
    ASSERT_TRUE(store().writeValue(kKey, "dword8", ValueKind::Dword, std::vector<std::uint8_t>{12, 0, 0, 0, 0, 0, 0, 0}));

    for (const char* name : {"text", "binary4", "dword2", "dword8", "missing"}) {
        // The defaults differ from the stored 12, so a reader that writes before it has checked
        // the value would be caught.
        DWORD d = 77;
        int i = 77;
        char c = 77;
        unsigned char uc = 77;
        bool b = true;
        EXPECT_FALSE(readRegistryDword(kKey, name, d)) << name;
        EXPECT_FALSE(readRegistryInt(kKey, name, i)) << name;
        EXPECT_FALSE(readRegistryChar(kKey, name, c)) << name;
        EXPECT_FALSE(readRegistryChar(kKey, name, uc)) << name;
        EXPECT_FALSE(readRegistryBool(kKey, name, b)) << name;
        EXPECT_EQ(d, 77u);
        EXPECT_EQ(i, 77);
        EXPECT_EQ(c, 77);
        EXPECT_EQ(uc, 77);
        EXPECT_TRUE(b);
    }
    // Doubles and floats are stored as text, so for them a dword is as wrong as it is for a
    // string.
    for (const char* name : {"dword", "binary4", "missing"}) {
        std::string s = "default";
        double x = 7.5;
        float f = 2.5f;
        EXPECT_FALSE(readRegistryString(kKey, name, s)) << name;
        EXPECT_FALSE(readRegistryDouble(kKey, name, x)) << name;
        EXPECT_FALSE(readRegistryFloat(kKey, name, f)) << name;
        EXPECT_EQ(s, "default");
        EXPECT_EQ(x, 7.5);
        EXPECT_EQ(f, 2.5f);
    }
    // A missing key: the same, and nothing is created by looking.
    int i = 5;
    EXPECT_FALSE(readRegistryInt("SOFTWARE\\Zelvo\\Nowhere\\Deeper", "x", i));
    EXPECT_EQ(i, 5);
    // Looks one level above the key that was read, so a parent created on the way would show too.
    EXPECT_FALSE(store().keyExists("SOFTWARE\\Zelvo\\Nowhere"));
}

TEST_F(RegistryTest, StringsFollowTheStoredFormLimitsAndKinds) {
    // With its terminator this text takes 2048 bytes, the most the reader accepts. The limit is
    // the reader's: the longer text below is written successfully and fails when read.
    const std::string longest(2047, 'x');
    ASSERT_TRUE(writeRegistryString(kKey, "2047", longest));
    ASSERT_TRUE(writeRegistryString(kKey, "2048", longest + "y"));
    ASSERT_TRUE(writeRegistryString(kKey, "empty", ""));
    // The explicit length 5 carries the zero into the string; the writer then stops at it and
    // stores "ab" with a terminator, three bytes.
    ASSERT_TRUE(writeRegistryString(kKey, "inner zero", std::string("ab\0cd", 5)));
    ASSERT_TRUE(store().writeString(kKey, "expand", "%HOME%/charts", ValueKind::ExpandString));
    ASSERT_TRUE(store().writeMultiString(kKey, "multi", {"first", "second"}));
    // Text without a closing zero is refused, not completed. The value after it has no bytes at
    // all, unlike "empty", which holds one zero byte.
    ASSERT_TRUE(store().writeValue(kKey, "unterminated", ValueKind::String, bytes("abc")));
    ASSERT_TRUE(store().writeValue(kKey, "no data", ValueKind::String, std::vector<std::uint8_t>{}));

    EXPECT_EQ(store().readValue(kKey, "empty")->data, std::vector<std::uint8_t>{0});
    EXPECT_EQ(store().readValue(kKey, "inner zero")->data, bytes(std::string("ab\0", 3)));

    struct Case {
        const char* name;
        bool ok;
        std::string expected;
    } cases[] = {
        {"2047", true, longest},
        {"2048", false, ""},
        {"empty", true, ""},
        {"inner zero", true, "ab"},
        {"expand", true, "%HOME%/charts"},
        {"multi", true, "first"},
        {"unterminated", false, ""},
        {"no data", false, ""},
    };
    for (const Case& c : cases) {
        // This start value tells a failed read from a successful read of an empty text.
        std::string value = "untouched";
        EXPECT_EQ(readRegistryString(kKey, c.name, value), c.ok) << c.name;
        EXPECT_EQ(value, c.ok ? c.expected : "untouched") << c.name;
    }
}

TEST_F(RegistryTest, DoublesAreFixedTextReadLikeAtof) {
    ASSERT_TRUE(writeRegistryDouble(kKey, "d", 1.5));
    EXPECT_EQ(store().readString(kKey, "d"), "1.500000");
    // Six decimals round this to zero, but the sign stays in the text.
    ASSERT_TRUE(writeRegistryDouble(kKey, "negative", -0.0000004));
    EXPECT_EQ(store().readString(kKey, "negative"), "-0.000000");
    ASSERT_TRUE(writeRegistryFloat(kKey, "f", 0.1f));
    EXPECT_EQ(store().readString(kKey, "f"), "0.100000");
    // Huge magnitudes keep their whole text and read back.
    ASSERT_TRUE(writeRegistryDouble(kKey, "huge", 1e300));
    // 1e300 has 301 digits before the point; the point and six decimals add 7, which makes 308
    // characters.
    EXPECT_EQ(store().readString(kKey, "huge")->size(), 301u + 7u);

    // Reading stops at the first character that cannot belong to the number, so "2,5" gives 2 and
    // " 3.25xyz" gives 3.25. Text with no number gives 0 and still counts as success.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"2,5", 2.0}, {"abc", 0.0}, {" 3.25xyz", 3.25}, {"", 0.0}, {"-1e3", -1000.0}, {"12.000000", 12.0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeRegistryString(kKey, "text", c.text));
        double value = 99.0;
        EXPECT_TRUE(readRegistryDouble(kKey, "text", value)) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
    }
    double huge = 0;
    EXPECT_TRUE(readRegistryDouble(kKey, "huge", huge));
    EXPECT_DOUBLE_EQ(huge, 1e300);
    float f = 0;
    EXPECT_TRUE(readRegistryFloat(kKey, "f", f));
    EXPECT_EQ(f, 0.1f);
}

// The program keeps the C numeric locale, but a library that changes it must
// not change the stored form.
TEST_F(RegistryTest, DoublesIgnoreACommaLocale) {
    const char* comma = nullptr;
    // setlocale returns null for a locale that is not installed and changes nothing, so the loop
    // takes the first one available.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "da_DK.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            comma = name;
            break;
        }
    if (comma == nullptr) GTEST_SKIP() << "no comma locale installed";
    ASSERT_TRUE(writeRegistryDouble(kKey, "d", 2.25));
    double value = 0;
    EXPECT_TRUE(readRegistryDouble(kKey, "d", value));
    // The locale belongs to the whole process, so it goes back before the checks; by now both the
    // write and the read have run under the comma locale.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(store().readString(kKey, "d"), "2.250000");
    EXPECT_EQ(value, 2.25);
}

TEST_F(RegistryTest, FontRoundTripsThroughItsSubkey) {
    const LogFont font = sampleFont();
    ASSERT_TRUE(writeRegistryFont(kKey, "value font", font));
    // An empty name puts the "font" subkey directly below the key instead of below a subkey with
    // the value's name.
    ASSERT_TRUE(writeRegistryFont(kKey, "", font));
    // The layout other programs and snapshots see.
    EXPECT_EQ(store().subkeyNames(kKey), (std::vector<std::string>{"font", "value font"}));
    // The height -13 is stored as its 32-bit pattern, 2^32 - 13.
    EXPECT_EQ(store().readDword(kKey + "\\value font\\font", "lfHeight"), 0xFFFFFFF3u);
    EXPECT_EQ(store().readDword(kKey + "\\value font\\font", "lfCharSet"), 238u);
    EXPECT_EQ(store().readString(kKey + "\\font", "lfFaceName"), "Liberation Sans");
    // Thirteen numeric fields and the face name, one value for each field that sameFont compares.
    EXPECT_EQ(store().valueNames(kKey + "\\font").size(), 14u);

    for (const char* name : {"value font", ""}) {
        LogFont read;
        EXPECT_TRUE(readRegistryFont(kKey, name, read)) << name;
        EXPECT_TRUE(sameFont(read, font)) << name;
    }
}

TEST_F(RegistryTest, IncompleteFontGivesTheDefaultFontOrLeavesTheCallersFont) {
    const LogFont font = sampleFont();
    const std::string sub = kKey + "\\f\\font";
    LogFont expectedDefault;
    // Integer arithmetic that follows the screen: at 96 dpi, 120 * 96 / 720 is 16, so the height
    // is -16. Fields not set here keep the values a new LogFont has.
    expectedDefault.lfHeight = -(120 * zelvo::platform::screenLogicalDpiY() / 720);
    expectedDefault.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(expectedDefault.lfFaceName, "Arial");
    EXPECT_TRUE(sameFont(defaultRegistryFont(), expectedDefault));

    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing and reach the store
        // through the free function store(). A damaged or missing numeric field leads to the
        // default font; a bad face name leaves the caller's font alone.
        void (*damage)(const std::string& sub);
        bool givesDefault;  // else the caller's font stays as it was
    } cases[] = {
        {"no lfQuality", [](const std::string& s) { store().deleteValue(s, "lfQuality"); }, true},
        {"no lfHeight", [](const std::string& s) { store().deleteValue(s, "lfHeight"); }, true},
        {"lfItalic as text", [](const std::string& s) { store().writeString(s, "lfItalic", "1"); }, true},
        {"no subkey", [](const std::string& s) { store().deleteKey(s); }, true},
        {"no lfFaceName", [](const std::string& s) { store().deleteValue(s, "lfFaceName"); }, false},
        {"lfFaceName as dword", [](const std::string& s) { store().writeDword(s, "lfFaceName", 1); }, false},
        {"lfFaceName of 32", [](const std::string& s) { store().writeString(s, "lfFaceName", std::string(32, 'F')); },
         false},
    };
    for (const Case& c : cases) {
        // Writes the whole font again in each round, so damage from one case does not carry over
        // to the next.
        ASSERT_TRUE(writeRegistryFont(kKey, "f", font));
        c.damage(sub);
        LogFont callers;
        // Height 42 and the name "Mine" match neither the stored font nor the default, so the
        // possible outcomes can be told apart.
        callers.lfHeight = 42;
        std::strcpy(callers.lfFaceName, "Mine");
        EXPECT_FALSE(readRegistryFont(kKey, "f", callers)) << c.what;
        if (c.givesDefault) EXPECT_TRUE(sameFont(callers, expectedDefault)) << c.what;
        else EXPECT_TRUE(callers.lfHeight == 42 && std::strcmp(callers.lfFaceName, "Mine") == 0) << c.what;
    }

    // 31 bytes is the longest face name that fits.
    ASSERT_TRUE(writeRegistryFont(kKey, "f", font));
    ASSERT_TRUE(store().writeString(sub, "lfFaceName", std::string(31, 'F')));
    LogFont read;
    EXPECT_TRUE(readRegistryFont(kKey, "f", read));
    EXPECT_EQ(std::string(read.lfFaceName), std::string(31, 'F'));
}
