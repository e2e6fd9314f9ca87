/*
 * Checks a gradient on its own, from its colour stops to the colours and the legend made of them.
 * Stops come either one by one or as a stepped scale built from parameters. Adding a stop marks
 * the gradient dirty, and asking for a colour brings its 257-entry table up to date, so the order
 * of those two calls matters in the tests. Legends are painted into small images and checked by
 * single pixels.
 */
#include "ColorGrades/ColorGradient.h"

#include "ColorGrades/ColorGradeParams.h"
#include "ColorGrades/ColorGradesManager.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

using zelvo::platform::RGB;

namespace {

// Keeps the order in which the gradient holds its stops, so that comparing the result checks
// sorting as well as values.
std::vector<float> stopValues(const ColorGradient& g) {
    std::vector<float> out;
    for (const ColorStop& s : g.getColorStops()) out.push_back(s.value);
    return out;
}

} // namespace

// The higher stop is added first. The colour query then comes before the checks of the table, the
// order of the stops and the dirty flag, since it is what brings them up to date.
TEST(ColorGradientTest, TableHas257EntriesInterpolatedBetweenSortedStops) {
    ColorGradient g;
    g.setColorStop(ColorStop(RGB(0, 0, 255), 100.0f));
    g.setColorStop(ColorStop(RGB(255, 0, 0), 0.0f));
    EXPECT_EQ(g.getColor(0.0f), RGB(255, 0, 0));
    EXPECT_EQ(g.getTable().size(), 257u);
    EXPECT_EQ(stopValues(g), (std::vector<float>{0.0f, 100.0f}));
    EXPECT_FALSE(g.isDirty());
    // Halfway: entry 128 is the colour at 50.
    EXPECT_EQ(g.getColor(50.0f), RGB(127, 0, 127));
    // 100 of 100 falls on index 256, which is why the table needs 257 entries and not 256. Values
    // outside the stops get the nearer end colour.
    EXPECT_EQ(g.getColor(100.0f), g.getTable()[256]) << "the maximum gives the last entry";
    EXPECT_EQ(g.getColor(100.0f), RGB(0, 0, 255));
    EXPECT_EQ(g.getColor(-0.001f), RGB(255, 0, 0));
    EXPECT_EQ(g.getColor(1e6f), RGB(0, 0, 255));
    EXPECT_EQ(g.getMinValue(), 0.0f);
    EXPECT_EQ(g.getMaxValue(), 100.0f);
}

// NaN compares false with every number, so it belongs to neither end by itself; the rule kept here
// is that it gets the colour of the highest stop, as plus infinity does.
TEST(ColorGradientTest, ValuesThatAreNoNumberGetAnEndOfTheTable) {
    ColorGradient g;
    g.setColorStop(ColorStop(RGB(255, 0, 0), 0.0f));
    g.setColorStop(ColorStop(RGB(0, 0, 255), 10.0f));
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        COLORREF colour;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), RGB(0, 0, 255)},
        {inf, RGB(0, 0, 255)},
        {-inf, RGB(255, 0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(g.getColor(c.value), c.colour) << c.value;
}

// One stop spans no range to interpolate over, so even its own value, 4, gives white and not the
// colour of the stop.
TEST(ColorGradientTest, FewerThanTwoStopsColourEverythingWhite) {
    ColorGradient none;
    EXPECT_EQ(none.getColor(5.0f), ColorGradient::White);
    EXPECT_EQ(none.getMinValue(), 0.0f);
    ColorGradient one;
    one.setColorStop(ColorStop(RGB(10, 20, 30), 4.0f));
    for (float v : {-1.0f, 4.0f, 9.0f}) EXPECT_EQ(one.getColor(v), ColorGradient::White) << v;
}

TEST(ColorGradientTest, AStopOfTheSameValueIsReplaced) {
    ColorGradient g;
    g.setColorStop(ColorStop(RGB(255, 0, 0), 0.0f));
    g.setColorStop(ColorStop(RGB(0, 255, 0), 10.0f));
    // Clears the dirty flag, so that the flag seen below can only come from replacing the stop.
    g.getColor(1.0f);
    g.setColorStop(ColorStop(RGB(0, 0, 255), 10.0f));
    EXPECT_TRUE(g.isDirty());
    EXPECT_EQ(g.getColorStops().size(), 2u);
    EXPECT_EQ(g.getColor(10.0f), RGB(0, 0, 255));
}

TEST(ColorGradientTest, SteppedScalesFromParameters) {
    struct Case {
        ColorGradeParams params;
        std::vector<float> values;
    };
    // Each set of parameters is min, max, step and theme. A step of zero, of either sign, gives
    // one stop below the minimum and one above the maximum: 0 - 1 = -1 and 20 + 1 = 21. Equal ends
    // give a single stop whatever the step.
    const Case cases[] = {
        {{0, 100, 10, 3}, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {{100, 0, 10, 3}, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}}, // min above max: swapped
        {{0, 20, -5, 1}, {0, 5, 10, 15, 20}},                             // negative step
        {{0, 20, 0, 1}, {-1, 21}},                                        // no step: two stops
        {{0, 20, -0.0f, 1}, {-1, 21}},
        {{7, 7, 2, 1}, {7}},                                              // one stop only
        {{0, 10, 2, 9}, {}},                                              // unknown theme
    };
    for (const Case& c : cases) {
        ColorGradient g(c.params);
        EXPECT_EQ(stopValues(g), c.values) << c.params.min << ".." << c.params.max << " step " << c.params.step;
    }
    ColorGradient contours(ColorGradeParams{0, 100, 10, 3});
    EXPECT_EQ(contours.getColor(0.0f), RGB(200, 200, 255)) << "light blue at the low end";
    EXPECT_EQ(contours.getColor(100.0f), RGB(0, 0, 255));
    // The two stops lie at -1 and 21, so -5 and 50 are outside them and get the end colours.
    ColorGradient noStep(ColorGradeParams{0, 20, 0, 1});
    EXPECT_EQ(noStep.getColor(-5.0f), RGB(0, 0, 255));
    EXPECT_EQ(noStep.getColor(50.0f), RGB(255, 0, 0));
    ColorGradient single(ColorGradeParams{7, 7, 2, 1});
    EXPECT_EQ(single.getColor(7.0f), ColorGradient::White);
}

// 0.001 has no exact float value, so the number of stops is checked to about one percent around
// 100 / 0.001 = 100000. The search looks for a neighbour pair that is equal or falling; finding
// none means the values rise strictly.
TEST(ColorGradientTest, AFineStepGivesOneStopPerStepRisingStrictly) {
    ColorGradient g(ColorGradeParams{0, 100, 0.001f, 1});
    const std::vector<float> values = stopValues(g);
    ASSERT_GT(values.size(), 99000u);
    ASSERT_LT(values.size(), 101000u);
    EXPECT_EQ(values.front(), 0.0f);
    EXPECT_LE(values.back(), 100.0f);
    EXPECT_TRUE(std::adjacent_find(values.begin(), values.end(), std::greater_equal<float>()) == values.end());
    EXPECT_EQ(g.getColor(0.0f), RGB(0, 0, 255));
    // The last stop may fall just short of 100, so the red is given a small margin.
    EXPECT_GT(GetRValue(g.getColor(100.0f)), 250);
}

TEST(ColorGradientTest, LegendSpansTheWholeScaleWhenStopsWereAddedOutOfOrder) {
    ColorGradient g;
    g.setColorStop(ColorStop(RGB(0, 255, 0), 50.0f));
    g.setColorStop(ColorStop(RGB(255, 0, 0), 0.0f));
    g.setColorStop(ColorStop(RGB(0, 0, 255), 100.0f));
    QImage image(20, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter ends with this block, before the pixels are read.
        QPainter painter(&image);
        // The three flags are labels, minimum at the top, and enabled; a legend that is not
        // enabled gets the grey wash.
        g.drawLegend(painter, QRect(0, 0, 20, 100), false, true, true);
    }
    EXPECT_EQ(image.pixel(5, 0), qRgb(255, 0, 0)) << "the lowest stop at the top";
    // 100 rows for the values 0 to 100 put the middle stop at row 50, although it was added first.
    EXPECT_EQ(image.pixel(5, 50), qRgb(0, 255, 0));
    EXPECT_GT(qBlue(image.pixel(5, 99)), 240);
}

TEST(ColorGradientTest, LegendBarLabelsAndGreyWash) {
    ColorGradient g;
    g.setColorStop(ColorStop(RGB(255, 0, 0), 0.0f));
    g.setColorStop(ColorStop(RGB(0, 0, 255), 10.0f));
    QImage image(20, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        g.drawLegend(painter, QRect(0, 0, 20, 100), false, true, true);
    }
    EXPECT_EQ(image.pixel(5, 0), qRgb(255, 0, 0)) << "minimum at the top";
    // Row 99 of 100 is one short of the maximum: 0.99 x 255 = 252.45, cut to 252.
    EXPECT_EQ(qBlue(image.pixel(5, 99)), 252);
    EXPECT_EQ(image.pixel(19, 50), image.pixel(0, 50)) << "rows span the width";

    QImage flipped(20, 100, QImage::Format_ARGB32);
    flipped.fill(Qt::white);
    {
        QPainter painter(&flipped);
        g.drawLegend(painter, QRect(0, 0, 20, 100), false, false, true);
    }
    EXPECT_EQ(flipped.pixel(5, 0), qRgb(0, 0, 255));

    QImage labelled(60, 100, QImage::Format_ARGB32);
    labelled.fill(Qt::white);
    {
        QPainter painter(&labelled);
        g.drawLegend(painter, QRect(0, 0, 60, 100), true, true, true);
    }
    // The bar's top 20 rows run from red slightly towards blue and have no green, so a pixel low
    // in red and high in green can only belong to a label.
    int complementPixels = 0; // labels in the complement of the stop colour (cyan at the top)
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) complementPixels += qRed(labelled.pixel(x, y)) < 128 && qGreen(labelled.pixel(x, y)) > 128;
    EXPECT_GT(complementPixels, 0);

    ColorGradient empty;
    QImage disabled(20, 20, QImage::Format_ARGB32);
    disabled.fill(Qt::white);
    {
        QPainter painter(&disabled);
        empty.drawLegend(painter, QRect(0, 0, 20, 20), true, true, false);
    }
    // Without stops there is no colour to show, so the white image darkened to an even grey is the
    // wash alone.
    const QRgb grey = disabled.pixel(10, 10);
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_LT(qRed(grey), 200);
    EXPECT_GT(qRed(grey), 128);
}
