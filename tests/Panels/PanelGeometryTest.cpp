// The rules every panel drag and every cell layout passes through: snapping to
// the other panels, the sizing grid, the transparency alpha and the bands of a
// display cell.
#include "Panels/PanelGeometry.h"
#include "Panels/PanelTexts.h"

#include <QRectF>
#include <QSizeF>

#include <gtest/gtest.h>

using namespace panels;

namespace {

// Rectangles are written left, top, right, bottom. The order of the other panels matters, as each
// is tested against the rectangle the one before it has left.
struct SnapCase {
    const char* what;
    RECT proposed;
    std::vector<RECT> others;
    RECT expected;
};

class SnapTest : public testing::TestWithParam<SnapCase> {};

TEST_P(SnapTest, MovesTheProposedRectangleOntoNearEdges) {
    const SnapCase& c = GetParam();
    EXPECT_EQ(snapToOtherPanels(c.proposed, c.others), c.expected) << c.what;
}

// A square of 100 px, so its edges lie at 100 and 200 in both directions.
const RECT other{100, 100, 200, 200};

// An edge snaps when it is less than 10 px away: 209 goes to 200, 210 stays. The whole rectangle
// shifts, so a right edge going from 95 to 100 takes the left from 45 to 50. Being near in one
// direction is not enough if the panels lie far apart in the other. In the chained case 209
// becomes 200, which puts the right edge at 250; that is 5 px from the next panel's 255, so the
// result is 205 to 255.
INSTANTIATE_TEST_SUITE_P(
    Table, SnapTest,
    testing::Values(
        SnapCase{"left 9 px right of the other's right edge lands on it", {209, 150, 259, 180}, {other},
                 {200, 150, 250, 180}},
        SnapCase{"10 px away stays", {210, 150, 260, 180}, {other}, {210, 150, 260, 180}},
        SnapCase{"right edge near the other's left edge", {45, 120, 95, 140}, {other}, {50, 120, 100, 140}},
        SnapCase{"left edges aligned", {104, 150, 154, 180}, {other}, {100, 150, 150, 180}},
        SnapCase{"right edges aligned, bottom onto the other's top", {147, 20, 197, 95}, {other},
                 {150, 25, 200, 100}},
        SnapCase{"both directions in one move", {205, 206, 255, 236}, {other}, {200, 200, 250, 230}},
        SnapCase{"bottom near the other's top", {300, 40, 350, 93}, {RECT{300, 100, 400, 200}},
                 {300, 47, 350, 100}},
        SnapCase{"300 px apart with tops 5 px apart: no snapping", {500, 105, 600, 205}, {other},
                 {500, 105, 600, 205}},
        SnapCase{"the snapped rectangle is tested against the next panel", {209, 150, 259, 180},
                 {other, RECT{255, 0, 300, 400}}, {205, 150, 255, 180}},
        SnapCase{"width and height never change", {195, 195, 295, 395}, {other}, {200, 200, 300, 400}}));

struct GridCase {
    SizingEdge edge;
    RECT proposed;
    RECT expected;
};

class SizingGridTest : public testing::TestWithParam<GridCase> {};

// The step is 10 px and the remainder is dropped: 437 becomes 430, and -15 becomes -10 where
// rounding down would give -20. Edges that are not dragged stay off the grid, or the window would
// move while it is being sized.
TEST_P(SizingGridTest, RoundsTheDraggedEdgesTowardZero) {
    EXPECT_EQ(snapSizingToGrid(GetParam().proposed, GetParam().edge), GetParam().expected);
}

// One case for each side and each corner; a corner rounds its two edges and leaves the other two.
INSTANTIATE_TEST_SUITE_P(
    Table, SizingGridTest,
    testing::Values(GridCase{SizingEdge::Right, {13, 27, 437, 99}, {13, 27, 430, 99}},
                    GridCase{SizingEdge::Left, {-15, 27, 437, 99}, {-10, 27, 437, 99}},
                    GridCase{SizingEdge::Top, {13, 27, 437, 99}, {13, 20, 437, 99}},
                    GridCase{SizingEdge::Bottom, {13, 27, 437, 99}, {13, 27, 437, 90}},
                    GridCase{SizingEdge::TopLeft, {13, 27, 437, 99}, {10, 20, 437, 99}},
                    GridCase{SizingEdge::TopRight, {13, 27, 437, 99}, {13, 20, 430, 99}},
                    GridCase{SizingEdge::BottomLeft, {13, 27, 437, 99}, {10, 27, 437, 90}},
                    GridCase{SizingEdge::BottomRight, {13, 27, 437, -99}, {13, 27, 430, -90}}));

// The alphas fit 255 minus the truncated share: for 25 %, 255 x 25 / 100 = 63.75 becomes 63, and
// 255 - 63 = 192.
TEST(PanelTransparency, AlphaAndClampTable) {
    const std::pair<int, int> alphas[] = {{0, 255}, {1, 253}, {25, 192}, {75, 64}, {100, 0}};
    for (const auto& [percent, alpha] : alphas) EXPECT_EQ(transparencyAlpha(percent), alpha) << percent;
    // The clamp is what keeps a panel visible, since transparencyAlpha() itself goes down to 0; at
    // 75 % an alpha of 64 is left.
    EXPECT_EQ(clampTransparencyPercent(100), 75);
    EXPECT_EQ(clampTransparencyPercent(75), 75);
    EXPECT_EQ(clampTransparencyPercent(40), 40);
}

// Truncation goes toward zero and the sign is kept: -16 x 2 / 3 = -10.67 becomes -10.
TEST(DisplayCellFonts, CaptionFontIsTwoThirdsTruncated) {
    const std::pair<int, int> heights[] = {{-16, -10}, {-21, -14}, {24, 16}, {0, 0}};
    for (const auto& [value, caption] : heights) EXPECT_EQ(captionFontHeight(value), caption) << value;
}

TEST(DisplayCellBands, LinesShareTheCellInProportion) {
    // Two equal lines in a tall cell: stacked halves.
    auto bands = shareCellBands({QSizeF(40, 16), QSizeF(40, 16)}, 100, 80, true);
    // An ASSERT, because the lines below index both bands.
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0], QRectF(0, 0, 100, 40));
    EXPECT_EQ(bands[1], QRectF(0, 40, 100, 40));
    // Too low for both: columns in proportion to the widths.
    bands = shareCellBands({QSizeF(30, 16), QSizeF(10, 16)}, 100, 20, true);
    // The two heights add up to 32, more than the 20 there is, so the lines go side by side: 30 of
    // 40 parts of the width 100 is 75.
    EXPECT_EQ(bands[0], QRectF(0, 0, 75, 20));
    EXPECT_EQ(bands[1], QRectF(75, 0, 25, 20));
    // A caption two thirds of the value's height takes 40 %.
    bands = shareCellBands({QSizeF(20, 12), QSizeF(40, 18)}, 100, 100, true);
    // 12 / (12 + 18) = 0.4 of the height of 100.
    EXPECT_DOUBLE_EQ(bands[0].height(), 40.0);
    EXPECT_DOUBLE_EQ(bands[1].top(), 40.0);
    // No value line: the caption keeps its measured size at the origin.
    bands = shareCellBands({QSizeF(20, 12)}, 100, 100, false);
    EXPECT_EQ(bands[0], QRectF(0, 0, 20, 12));
}

// Fractions of a second are dropped, so 86399.5 does not roll over into a day. The day count
// appears from 86400 on, without padding, and a negative time loses its sign.
TEST(TrackTimerText, Table) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "00:00:00"},          {3661.0, "01:01:01"},   {86399.5, "23:59:59"},
        {86400.0, "1d 00:00:00"},   {90061.0, "1d 01:01:01"}, {-3661.0, "01:01:01"},
        {59.999, "00:00:59"},       {10 * 86400.0 + 7.0, "10d 00:00:07"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(trackTimerText(seconds), text) << seconds;
}

// The text is not treated as a printf format: a lone percent sign, a doubled one and later
// placeholders stay as they are, and a text without a placeholder comes back unchanged.
TEST(LanguageTextNumber, OnlyTheFirstPercentDTakesTheNumber) {
    EXPECT_EQ(substituteNumber("Destination %d", 3), "Destination 3");
    EXPECT_EQ(substituteNumber("%d%% ved %s", 2), "2%% ved %s");
    EXPECT_EQ(substituteNumber("100% sikker %d", 4), "100% sikker 4");
    EXPECT_EQ(substituteNumber("Ingen tal", 1), "Ingen tal");
    EXPECT_EQ(substituteNumber("%d og %d", 1), "1 og %d");
}

} // namespace
