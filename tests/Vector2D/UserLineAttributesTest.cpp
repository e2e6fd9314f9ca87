/*
 * Checks how line and fill attributes are normalised, kept in the registry and turned into Qt pens
 * and brushes. The registry tests write under one parent key with a sub-key for each object, then
 * read into a second object that started with other values, so that what was read and what was
 * left alone can be told apart. The plot alpha comes from a source shared by all pens, so the test
 * that sets one has to clear it again.
 */
#include "Registry/Registry.h"
#include "Vector2D/PlotAlpha.h"
#include "Vector2D/UserLineAttributes.h"
#include "Vector2D/UserLineBrushAttributes.h"

#include <QBrush>
#include <QImage>
#include <QPen>

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <set>

namespace {

// The attribute methods take this parent key and a sub-key name, while the plain registry
// functions need the two joined. Each test uses its own sub-key names, and "missing" must never be
// written.
const std::string kKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\line test";

TEST(UserLineAttributesTest, StyleAndWidthAreNormalised) {
    UserLineAttributes a;
    struct Case {
        int in, style;
    } styles[] = {{0, 0}, {1, 1}, {4, 4}, {5, 0}, {9, 0}, {-1, 0}};
    // Styles 0 to 4 are kept and anything else becomes 0.
    for (const Case& c : styles) {
        a.setLineStyle(c.in);
        EXPECT_EQ(a.getLineStyle(), c.style) << c.in;
    }
    struct Width {
        int code, pixels;
    } widths[] = {{0, 1}, {1, 3}, {2, 5}, {7, 3}, {-3, 3}};
    // Codes 0, 1 and 2 give 2 * code + 1 pixels; a code outside that range counts as 1, hence 3
    // pixels for both 7 and -3.
    for (const Width& w : widths) {
        a.setWidthCode(w.code);
        EXPECT_EQ(a.getPixelWidth(), w.pixels) << w.code;
    }
}

TEST(UserLineAttributesTest, IdTextAndRegistryValues) {
    const UserLineAttributes a(3, 2, ColorRGBA(255, 128, 0, 200));
    // The parts are style, width code, alpha and colour in hexadecimal: 200 is C8. The colour has
    // red in its lowest byte, so red 255, green 128 and blue 0 read 000080FF.
    EXPECT_EQ(a.getIdText(), "00000003-00000002-C8-000080FF");
    ASSERT_TRUE(a.writeToRegistry(kKey, "pen"));
    DWORD width = 0, style = 0, color = 0, alpha = 0;
    ASSERT_TRUE(readRegistryDword(kKey + "\\pen", "width", width));
    ASSERT_TRUE(readRegistryDword(kKey + "\\pen", "style", style));
    ASSERT_TRUE(readRegistryDword(kKey + "\\pen", "color", color));
    ASSERT_TRUE(readRegistryDword(kKey + "\\pen", "alpha", alpha));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(style, 3u);
    // The same packing as a number: 128 * 256 + 255 = 33023.
    EXPECT_EQ(color, 33023u);
    EXPECT_EQ(alpha, 200u);

    UserLineAttributes back;
    back.readFromRegistry(kKey, "pen");
    EXPECT_EQ(back, a);
    EXPECT_EQ(back.getIdText(), a.getIdText());
}

TEST(UserLineAttributesTest, RegistryReadNormalisesAndKeepsMissingFields) {
    const std::string key = kKey + "\\odd";
    writeRegistryInt(key, "width", 7);
    writeRegistryInt(key, "style", 9);
    writeRegistryDword(key, "color", 0x00112233);
    // Width code 0 and style 2 differ from the normalised results 1 and 0, so these can only come
    // from the stored 7 and 9.
    UserLineAttributes a(2, 0, ColorRGBA(9, 8, 7, 6));
    a.readFromRegistry(kKey, "odd");
    EXPECT_EQ(a.getWidthCode(), 1);
    EXPECT_EQ(a.getLineStyle(), 0);
    EXPECT_EQ(a.getColour(), ColorRGBA(9, 8, 7, 6)); // "color" without "alpha" changes nothing

    UserLineAttributes untouched(4, 2, ColorRGBA(1, 2, 3, 4));
    untouched.readFromRegistry(kKey, "missing");
    EXPECT_EQ(untouched, UserLineAttributes(4, 2, ColorRGBA(1, 2, 3, 4)));
}

TEST(UserLineAttributesTest, PenTakesThePlotAlphaNotItsOwn) {
    const UserLineAttributes a(2, 2, ColorRGBA(10, 20, 30, 40));
    QPen pen = a.createPen();
    EXPECT_EQ(pen.color(), QColor(10, 20, 30, 255)); // no source: opaque
    EXPECT_EQ(pen.widthF(), 5.0);
    EXPECT_EQ(pen.style(), Qt::DotLine);

    setPlotAlphaSource([] { return std::uint8_t{128}; });
    pen = a.createPen();
    EXPECT_EQ(pen.color().alpha(), 128);
    // An empty source brings back the opaque default; without this the 128 would leak into pens
    // made later.
    setPlotAlphaSource({});
    EXPECT_EQ(currentPlotAlpha(), 255);

    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    for (int s = 0; s < 5; ++s) EXPECT_EQ(UserLineAttributes(s, 0, ColorRGBA()).createPen().style(), styles[s]);
}

TEST(UserLineAttributesTest, KlwLineCodes) {
    struct Case {
        int code, style, width;
    } cases[] = {{208, 2, 2}, {0x1DB, 1, 2}, {222, 0, 2}, {221, 0, 1}, {239, 3, 1}, {246, 1, 1},
                 {248, 4, 1}, {254, 2, 1},   {253, 0, 1}, {0, 0, 0},   {255, 0, 0}, {0x1D0, 2, 2}};
    // Only the low byte of a code seems to matter to the table: 0x1D0 and 208 (0xD0) share it and
    // give the same pair.
    for (const Case& c : cases) {
        const auto [style, width] = lineCodeToAttributes(c.code);
        EXPECT_EQ(style, c.style) << c.code;
        EXPECT_EQ(width, c.width) << c.code;
    }
}

TEST(UserLineBrushAttributesTest, FillStyleAndHatch) {
    UserLineBrushAttributes b;
    // Fill style -1 stands for no valid style, and the hatch then falls back to 17. The two
    // getters therefore differ until a valid style is set.
    EXPECT_EQ(b.getFillStyle(), -1);
    EXPECT_EQ(b.getHatchStyle(), 17);
    b.setFillStyle(60);
    EXPECT_EQ(b.getFillStyle(), -1);
    EXPECT_EQ(b.getHatchStyle(), 17);
    b.setFillStyle(52);
    EXPECT_EQ(b.getHatchStyle(), 52);
    b.setFillStyle(0);
    EXPECT_EQ(b.getHatchStyle(), 0);
    EXPECT_EQ(toHatchStyle(-7), 17);
}

TEST(UserLineBrushAttributesTest, RegistryNeedsBothValuesOfAColour) {
    const UserLineBrushAttributes b(5, ColorRGBA(1, 2, 3, 4), ColorRGBA(5, 6, 7, 8));
    ASSERT_TRUE(b.writeToRegistry(kKey, "fill"));
    UserLineBrushAttributes back;
    back.readFromRegistry(kKey, "fill");
    EXPECT_EQ(back, b);

    // Each colour gets just one of its two values here, the fore colour without alpha and the back
    // colour without colour, so both must stay as constructed. The style is independent of them:
    // 99 is read and becomes -1.
    const std::string key = kKey + "\\half";
    writeRegistryInt(key, "style", 99);
    writeRegistryDword(key, "fg color", 0x00FFFFFF);
    writeRegistryDword(key, "bg alpha", 1);
    UserLineBrushAttributes half(3, ColorRGBA(1, 1, 1, 1), ColorRGBA(2, 2, 2, 2));
    half.readFromRegistry(kKey, "half");
    EXPECT_EQ(half.getFillStyle(), -1);
    EXPECT_EQ(half.getForeColour(), ColorRGBA(1, 1, 1, 1));
    EXPECT_EQ(half.getBackColour(), ColorRGBA(2, 2, 2, 2));
}

TEST(UserLineBrushAttributesTest, HatchPatternsAreDistinctAndPercentagesGrow) {
    std::set<std::array<std::uint8_t, 8>> seen;
    for (int s = 0; s < UserLineBrushAttributes::HatchStyleCount; ++s)
        EXPECT_TRUE(seen.insert(hatchPattern(s)).second) << "hatch " << s << " repeats another";
    // Counts the set bits of the 8 x 8 tile, that is, how many of its 64 pixels take the fore
    // colour; 32 is therefore half.
    auto count = [](int style) {
        int n = 0;
        for (std::uint8_t row : hatchPattern(style)) n += static_cast<int>(std::bitset<8>(row).count());
        return n;
    };
    // Compares each style with the next, so styles 6 to 17 must grow strictly; two equal densities
    // would fail.
    for (int s = 6; s < 17; ++s) EXPECT_LT(count(s), count(s + 1)) << s;
    EXPECT_EQ(count(12), 32); // 50 percent
    EXPECT_EQ(hatchPattern(0), (std::array<std::uint8_t, 8>{0xFF, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(UserLineBrushAttributesTest, BrushPaintsForeOnBack) {
    const UserLineBrushAttributes b(0, ColorRGBA(255, 0, 0, 255), ColorRGBA(0, 0, 255, 128));
    const QBrush brush = b.createBrush();
    const QImage tile = brush.textureImage();
    ASSERT_EQ(tile.size(), QSize(8, 8));
    // Hatch 0 sets only the top row, so (3, 0) shows the fore colour and (3, 1) the back colour
    // with its own alpha.
    EXPECT_EQ(tile.pixel(3, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(tile.pixel(3, 1), qRgba(0, 0, 255, 128));
}

} // namespace
