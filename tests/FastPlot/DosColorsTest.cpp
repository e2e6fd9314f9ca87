/*
 * Checks palette numbers turned into packed colours, and RGB values turned back into the nearest
 * number.
 */
#include "FastPlot/DosColors.h"

#include <gtest/gtest.h>

TEST(DosColors, PaletteNumbers) {
    EXPECT_EQ(dosColorToRgb(0), 0x000000u);
    // Red sits in the lowest byte: 0x1414FC is red 252, green 20, blue 20, and pure red finds
    // number 4 again in the test below.
    EXPECT_EQ(dosColorToRgb(4), 0x1414FCu);
    EXPECT_EQ(dosColorToRgb(14), 0x24FCFCu);
    EXPECT_EQ(dosColorToRgb(15), 0xFCFCFCu);
    EXPECT_EQ(dosColorToRgb(300), 0xFCFCFCu);
    EXPECT_EQ(dosColorToRgb(256 + 9), 0x700000u);
}

TEST(DosColors, NearestPaletteColour) {
    struct Case {
        int r, g, b, number;
    };
    const Case cases[] = {
        {252, 252, 36, 6},  // 6 and 14 are the same colour: the lower number wins
        {255, 255, 255, 15}, {0, 0, 0, 0}, {255, 0, 0, 4}, {0, 0, 112, 9}, {26, 26, 26, 0},
        {27, 27, 27, 8},    // just past half-way between black and 52, 52, 52
    };
    for (const Case& c : cases) EXPECT_EQ(nearestDosColor(c.r, c.g, c.b), c.number) << c.r << "," << c.g << "," << c.b;
    const std::uint8_t rgb[3] = {112, 0, 112};
    EXPECT_EQ(dosColorOfRgbBytes(rgb), 13);
}
