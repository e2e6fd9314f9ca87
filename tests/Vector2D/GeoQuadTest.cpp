#include "Vector2D/GeoQuad.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(GeoQuadTest, StepIsTheFirstGridStepNotSmallerThanWanted) {
    struct Case {
        double latSpan;
        int lines;
        double step;
    } cases[] = {{1.0, 4, 0.25}, {1.0, 10, 10.0 / 60}, {0.001, 4, 0.025 / 60},
                 {40.0, 4, 10.0}, {170.0, 1, 90.0}, {10.0, 3, 5.0}};
    for (const Case& c : cases) {
        const GeoQuad q(GeoPos(50, 0), GeoPos(50, 1), GeoPos(50 - c.latSpan, 1), GeoPos(50 - c.latSpan, 0), c.lines);
        EXPECT_NEAR(q.getStep(), c.step, 1e-15) << c.latSpan << "/" << c.lines;
    }
}

TEST(GeoQuadTest, ChartWindowOfOneDegreeGetsQuarterDegreeLines) {
    // A window from 55 N to 56 N, 10 E to 12 E.
    const GeoQuad q(GeoPos(56, 10), GeoPos(56, 12), GeoPos(55, 12), GeoPos(55, 10), 4);
    EXPECT_DOUBLE_EQ(q.getStep(), 0.25);
    // Parallels inside: 55.25, 55.5, 55.75 (55 and 56 lie on the edges and count too).
    for (const GeoQuadSegment& s : q.getParallels()) {
        EXPECT_GE(s.value, 55.0);
        EXPECT_LE(s.value, 56.0);
        EXPECT_NEAR(std::fmin(s.from, s.to), 10.0, 1e-9);
        EXPECT_NEAR(std::fmax(s.from, s.to), 12.0, 1e-9);
        EXPECT_NEAR(std::fmod(s.value, 0.25), 0.0, 1e-9);
    }
    EXPECT_GE(q.getParallels().size(), 3u);
    EXPECT_LE(q.getParallels().size(), 10u);
    for (const GeoQuadSegment& s : q.getMeridians()) {
        EXPECT_GT(s.value, 10.0);
        EXPECT_LT(s.value, 12.0);
        EXPECT_NEAR(std::fmin(s.from, s.to), 55.0, 1e-9);
        EXPECT_NEAR(std::fmax(s.from, s.to), 56.0, 1e-9);
    }
    // Each direction gives at most line count + 1 lines: 5 to the west of the
    // rounded centre at most, though only 3 fit between 10.25 and 11.
    EXPECT_EQ(q.getMeridians().size(), 7u); // 10.25 .. 11.75
}

TEST(GeoQuadTest, AQuadrilateralOverTheAntimeridianGetsWrappedMeridians) {
    const GeoQuad q(GeoPos(1, 179), GeoPos(1, -179), GeoPos(0, -179), GeoPos(0, 179), 2);
    EXPECT_DOUBLE_EQ(q.getStep(), 0.5);
    bool sawAntimeridian = false;
    for (const GeoQuadSegment& s : q.getMeridians()) {
        EXPECT_GE(s.value, -180.0);
        EXPECT_LT(s.value, 180.0);
        if (s.value == -180.0) sawAntimeridian = true;
    }
    EXPECT_TRUE(sawAntimeridian);
}

} // namespace
