/*
 * Checks the tide curve's helpers and its painting on made-up waves. A wave is a row of heights in
 * centimetres at a fixed step in hours, and point n lies at n times that step. The extremes set
 * the vertical scale, and the width of the rectangle stands for 24 hours. The painting test uses
 * the same two scales to work out which pixels to look at.
 */
#include "ChartEngineDialogs/TideCurve.h"

#include "EngineDoubles/FakeCm93Engine.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 97 points a quarter hour apart: a made-up tide of 1.5 m about 0.2 m.
fake::FakeTideWave sineWave() {
    // The period is 12.42 h, so about two tides fit into the day and the heights run from about
    // -130 to 170 cm.
    fake::FakeTideWave wave;
    for (int i = 0; i <= 96; ++i)
        wave.points.push_back(static_cast<float>(20.0 + 150.0 * std::sin(i * 0.25 / 12.42 * 2 * 3.14159265)));
    return wave;
}

} // namespace

TEST(TideCurveTest, ExtremesLieAtStepTimesThePointNumber) {
    fake::FakeTideWave wave;
    // At a quarter hour per point, point 96 is 24 h and point 10 is 2.5 h. Point 20 ties with
    // point 10 and must not replace it.
    wave.points.assign(97, 0.0f);
    wave.points[96] = 250.0f;
    wave.points[10] = -40.0f;
    wave.points[20] = -40.0f;
    const TideCurveExtremes e = getTideCurveExtremes(wave);
    EXPECT_DOUBLE_EQ(e.highest, 250.0);
    EXPECT_DOUBLE_EQ(e.highestHour, 24.0) << "the last point is midnight, not 23:45";
    EXPECT_DOUBLE_EQ(e.lowest, -40.0);
    EXPECT_DOUBLE_EQ(e.lowestHour, 2.5) << "the first of equal extremes";
    // Heights go in as centimetres and come out as metres: 250 gives 2.50.
    EXPECT_EQ(formatTideReading(e.highest, e.highestHour), "2.50 @ 24:00");
    EXPECT_EQ(formatTideReading(e.lowest, e.lowestHour), "-0.40 @ 02:30");
}

TEST(TideCurveTest, GridStepFollowsTheRange) {
    // A range on a limit keeps the finer step: 50 gives 5 but 51 gives 10, and 500 gives 50 but
    // 501 gives 100. From there the step stays at 100.
    const std::pair<double, double> cases[] = {{0, 0.5},  {5, 0.5},   {7, 1},    {10, 1},   {50, 5},
                                               {51, 10},  {100, 10},  {500, 50}, {501, 100}, {2000, 100}};
    for (const auto& [range, step] : cases) EXPECT_DOUBLE_EQ(tideGridStep(range), step) << range;
}

TEST(TideCurveTest, TheMouseReadsTheCurveBetweenItsPoints) {
    fake::FakeTideWave wave;
    // Four points 6 h apart fill the day. The rectangle is 240 pixels wide and starts at x = 10,
    // so an hour takes 10 pixels: x = 100 is 9 h, halfway between 60 and 120, which gives 90.
    wave.stepHours = 6.0;
    wave.points = {0.0f, 60.0f, 120.0f, 60.0f};  // 0, 6, 12, 18 h; after 18 h towards the first
    const QRect rect(10, 20, 240, 100);
    const struct {
        QPoint point;
        bool hit;
        double hour;
        double height;
    } cases[] = {
        {{10, 20}, true, 0.0, 0.0},      // left edge: hour 0
        {{70, 50}, true, 6.0, 60.0},
        {{100, 50}, true, 9.0, 90.0},
        {{220, 50}, true, 21.0, 30.0},   // after the last point: towards the first
        {{250, 50}, false, 0, 0},        // right edge is outside
        {{100, 120}, false, 0, 0},       // bottom edge is outside
        {{9, 50}, false, 0, 0},
    };
    for (const auto& c : cases) {
        double hour = -1.0;
        double height = -1.0;
        EXPECT_EQ(hitTestTideCurve(wave, rect, c.point, hour, height), c.hit) << c.point.x();
        // On a miss the two outputs are not looked at.
        if (c.hit) {
            EXPECT_NEAR(hour, c.hour, 1e-9);
            EXPECT_NEAR(height, c.height, 1e-9);
        }
    }
}

TEST(TideCurveTest, DrawsBandsCurveAndCursor) {
    const fake::FakeTideWave wave = sineWave();
    const std::vector<SunPeriod> periods{{SunPeriod::Night, 0, 6}, {SunPeriod::Twilight, 6, 7},
                                         {SunPeriod::Day, 7, 18}, {SunPeriod::Night, 18, 24}};
    // 480 pixels for 24 hours make 20 pixels an hour, so x = 10 is 0.5 h and x = 130 is 6.5 h.
    QImage image(480, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    {
        // The painter must be finished before the image is read, hence its own block.
        QPainter painter(&image);
        drawTideCurve(painter, QFont("Liberation Sans", 8), image.rect(), &wave, periods, true, 12.0, 20.0);
    }
    // Away from lines and labels: x = 0.5 h is night, 6.5 h twilight, 12.5 h day.
    const int y = 150;
    EXPECT_EQ(image.pixelColor(10, y), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(130, y), QColor(0, 0, 240));
    EXPECT_EQ(image.pixelColor(250, 190), QColor(128, 128, 255));
    // The curve at hour 3 (point 12): red or the yellow line on it.
    const TideCurveExtremes e = getTideCurveExtremes(wave);  // about 170 and -130: grid step 50
    const double hi = e.highest;
    const double lo = e.lowest;
    const double value = wave.points[12];
    // Row 0 is the highest value and row 200 the lowest. Point 12 is close to the top of the tide,
    // so its row is at or near 0.
    const int curveY = static_cast<int>((hi - value) * 200.0 / (hi - lo));
    const QColor onCurve = image.pixelColor(60, curveY);
    EXPECT_TRUE(onCurve.red() > 200 && onCurve.blue() < 60) << onCurve.name().toStdString();
    // The cursor's cross at (12 h, 20 cm).
    const double cursorY = (hi - 20.0) * 200.0 / (hi - lo);
    // Looks at a pixel and its neighbours, because rounding and smoothing can shift or dilute a
    // thin line. Blue has to be well below red, which rules out white and grey.
    const auto yellowNear = [&](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const QColor c = image.pixelColor(x + dx, y + dy);
                if (c.red() > 150 && c.green() > 150 && c.blue() < c.red() - 40) return true;
            }
        return false;
    };
    EXPECT_TRUE(yellowNear(240 - 13, static_cast<int>(cursorY))) << "the cross's arm";
    EXPECT_TRUE(yellowNear(240, static_cast<int>(cursorY) - 13));
    // A point off both arms must not be yellow, so a filled yellow area would fail.
    EXPECT_FALSE(yellowNear(240 + 25, static_cast<int>(cursorY) - 25));

    QImage untouched(100, 50, QImage::Format_ARGB32_Premultiplied);
    untouched.fill(Qt::magenta);
    // The copy shares its pixels until one of the images is painted on, so it keeps the state from
    // before the drawing.
    const QImage before = untouched;
    fake::FakeTideWave empty;
    {
        QPainter painter(&untouched);
        drawTideCurve(painter, QFont(), untouched.rect(), nullptr, periods, false, 0, 0);
        drawTideCurve(painter, QFont(), untouched.rect(), &empty, periods, false, 0, 0);
    }
    EXPECT_EQ(untouched, before) << "no wave, no points: nothing is drawn";
}
