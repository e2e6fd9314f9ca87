/*
 * Checks that stored colour-grade parameters, the shared gradients and the functions that get and
 * set them agree. Sets meant to shape a gradient are written to the registry before getInstance,
 * and the global gradients are read after it. A set without its theme counts as incomplete and
 * leaves the built-in scale in force. A setter changes the gradient and the stored set together.
 */
#include "ColorGrades/ColorGradesManager.h"

#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"

#include <gtest/gtest.h>

using zelvo::platform::RGB;

namespace {

// Leaving out the theme makes the set incomplete, so that the tests can show it being ignored.
void storeSet(const char* name, float min, float max, float step, int theme, bool withTheme = true) {
    const std::string key = colorGradeRegistryKey(name);
    writeRegistryFloat(key, "min", min);
    writeRegistryFloat(key, "max", max);
    writeRegistryFloat(key, "step", step);
    if (withTheme) writeRegistryDword(key, "color theme", static_cast<DWORD>(theme));
}

} // namespace

// The manager and the store start afresh in each test (FreshStatePerTest.cpp).
TEST(ColorGradesManagerTest, BuiltInSetsWithoutStoredParameters) {
    ColorGradesManager::getInstance();
    EXPECT_EQ(contoursGradient.getColorStops().size(), 11u);
    EXPECT_EQ(contoursGradient.getMaxValue(), 100.0f);
    EXPECT_EQ(tidalWaveGradient.getMaxValue(), 3.0f);
    EXPECT_EQ(tidalWaveGradient.getColor(0.0f), RGB(0, 0, 255)) << "theme 1 starts blue";
    // The built-in maximum of 15 is no multiple of the step 2, so the stops end at 14 and there
    // are 8 of them.
    EXPECT_EQ(trackSpeedGradient.getColorStops().size(), 8u); // 0, 2, ..., 14
    EXPECT_EQ(trackSoundingGradient.getMaxValue(), 20.0f);
    std::vector<COLORREF> colors;
    EXPECT_TRUE(ColorGradesManager::getThemeColors(2, colors));
    EXPECT_EQ(colors, (std::vector<COLORREF>{RGB(0, 0, 255), RGB(200, 200, 255)}));
    EXPECT_FALSE(ColorGradesManager::getThemeColors(6, colors));
    EXPECT_EQ(getColorThemeName(3), "Dark blue - light blue");
    EXPECT_EQ(getColorThemeName(0), "Red - green - blue");
    EXPECT_EQ(getColorThemeName(6), "<unknown>");
    // With nothing stored this getter gives a maximum of 10, not the 100 of the gradient; the
    // track getters tested further down do follow their gradients.
    const ColorGradeParams p = getContoursColorGrade();
    EXPECT_EQ(p.min, 0.0f);
    EXPECT_EQ(p.max, 10.0f);
    EXPECT_EQ(p.step, 2.0f);
    EXPECT_EQ(p.theme, 0) << "no stored theme reads as 0";
}

TEST(ColorGradesManagerTest, CompleteStoredSetsReplaceTheBuiltInOnesIncompleteDoNot) {
    // Stored before getInstance so that the gradients are made from it: 0 to 50 by 25 gives the
    // stops 0, 25 and 50.
    storeSet(ContoursColorGradeName, 0, 50, 25, 7);              // complete; theme 7 reads as 0
    storeSet(TidalWaveColorGradeName, 0, 9, 3, 1, false);        // no theme: incomplete
    ColorGradesManager::getInstance();
    EXPECT_EQ(contoursGradient.getColorStops().size(), 3u);
    EXPECT_EQ(contoursGradient.getColor(0.0f), RGB(255, 0, 0)) << "theme 0";
    // The maximum would be 9 if the incomplete set had been taken.
    EXPECT_EQ(tidalWaveGradient.getMaxValue(), 3.0f) << "built-in parameters stay";
    ColorGradeParams stored;
    EXPECT_FALSE(stored.readFromRegistry(TidalWaveColorGradeName));
    EXPECT_TRUE(stored.readFromRegistry(ContoursColorGradeName));
    EXPECT_EQ(stored.theme, 0);
}

TEST(ColorGradesManagerTest, SetterReplacesTheGradientAndStoresTheParameters) {
    ColorGradesManager::getInstance();
    ASSERT_TRUE(setTrackSoundingColorGrade(ColorGradeParams{0, 40, 10, 4}));
    EXPECT_EQ(trackSoundingGradient.getMaxValue(), 40.0f);
    EXPECT_EQ(trackSoundingGradient.getColor(0.0f), RGB(0, 255, 0));
    // Reading back through the getter shows that the set was stored too, not only drawn.
    const ColorGradeParams back = getTrackSoundingColorGrade();
    EXPECT_EQ(back.max, 40.0f);
    EXPECT_EQ(back.step, 10.0f);
    EXPECT_EQ(back.theme, 4);
}

// The track sets read as the scale the tracks are drawn in: the built-in one
// until a complete set is stored, whatever an incomplete one holds.
TEST(ColorGradesManagerTest, TrackSetsReadAsTheScaleTheTracksAreDrawnIn) {
    storeSet(TrackSoundingColorGradeName, 0, 9, 3, 2, false);  // no theme: incomplete
    ColorGradesManager::getInstance();
    struct Case {
        const char* name;
        ColorGradeParams (*get)();
        const ColorGradient& drawnIn;
        ColorGradeParams expected;
    };
    const Case cases[] = {
        {"speed, nothing stored", &getTrackSpeedColorGrade, trackSpeedGradient, {0, 15, 2, 1}},
        {"sounding, incomplete", &getTrackSoundingColorGrade, trackSoundingGradient, {0, 20, 5, 1}},
    };
    for (const Case& c : cases) {
        const ColorGradeParams p = c.get();
        EXPECT_EQ(p.min, c.expected.min) << c.name;
        EXPECT_EQ(p.max, c.expected.max) << c.name;
        EXPECT_EQ(p.step, c.expected.step) << c.name;
        EXPECT_EQ(p.theme, c.expected.theme) << c.name;
        // Local copies, because asking for a colour brings a gradient's table up to date and
        // c.drawnIn is const.
        ColorGradient fromParams(p), drawnIn = c.drawnIn;
        EXPECT_EQ(fromParams.getColorStops().size(), drawnIn.getColorStops().size()) << c.name;
        // The speed maximum of 15 lies past the last stop, 14, so this also compares the colour
        // beyond the stops.
        for (const float value : {p.min, p.max}) EXPECT_EQ(fromParams.getColor(value), drawnIn.getColor(value)) << c.name;
    }
    // Stored while the manager already exists: the getter must look at the store when called, not
    // at what was read at the start.
    storeSet(TrackSpeedColorGradeName, 5, 25, 5, 2);
    const ColorGradeParams stored = getTrackSpeedColorGrade();
    EXPECT_EQ(stored.min, 5.0f) << "a complete set reads as stored";
    EXPECT_EQ(stored.max, 25.0f);
    EXPECT_EQ(stored.theme, 2);
}
