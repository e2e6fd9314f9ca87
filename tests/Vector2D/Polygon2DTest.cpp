/*
 * Pins down the plane geometry: vector lengths and distances, rectangles, polygon bounds,
 * containment and transforms, and clipping. The y axis points up, so a rectangle's top is its
 * larger y. Many cases sit on an edge, a corner or a zero length, where the choice of a comparison
 * decides the result. The clipping tests go from a single segment to closed polygons and then to
 * open lines, which may fall into several pieces.
 */
#include "Vector2D/Matrix3x3.h"
#include "Vector2D/Polygon2D.h"
#include "Vector2D/Rect2D.h"
#include "Vector2D/Vector2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Builds through addPoint, so a point equal to the one just before it is dropped here too.
Polygon2D polygonOf(std::initializer_list<Vector2D> points) {
    Polygon2D p;
    for (const Vector2D& v : points) p.addPoint(v);
    return p;
}

// The return value is true for the zero vector, not for success, so callers must read it as "had
// no length". (3,4) has length 5 and becomes (0.6, 0.8).
TEST(Vector2DTest, NormalizeReportsZeroLengthAndLeavesItAlone) {
    Vector2D zero(0.0, 0.0);
    EXPECT_TRUE(zero.normalize());
    EXPECT_EQ(zero, Vector2D(0.0, 0.0));

    Vector2D v(3.0, 4.0);
    EXPECT_FALSE(v.normalize());
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, 0.8);
}

// Results are squared distances. From (-3,4) the nearest point is the end a, giving 9 + 16 = 25
// and not the 16 of the infinite line. With a equal to b, the distance to that single point
// counts.
TEST(Vector2DTest, DistanceToSegmentSqTakesTheNearestPartOfTheSegment) {
    struct Case {
        Vector2D p, a, b;
        double expected;
    } cases[] = {
        {{0.5, 2.0}, {0, 0}, {1, 0}, 4.0},   // above the middle
        {{-3.0, 4.0}, {0, 0}, {1, 0}, 25.0}, // beyond a: distance to a
        {{4.0, 4.0}, {0, 0}, {1, 0}, 25.0},  // beyond b: distance to b
        {{2.0, 2.0}, {1, 1}, {1, 1}, 2.0},   // degenerate segment
        {{0.5, 0.0}, {0, 0}, {1, 0}, 0.0},   // on the segment
    };
    for (const Case& c : cases) EXPECT_NEAR(c.p.distanceToSegmentSq(c.a, c.b), c.expected, 1e-12);
}

// Right is meant looking from a to b: along the positive x axis, (0,-1) lies to the right and
// gives +1. When a equals b there is no side, and the plain distance is returned, 5 for (3,4).
TEST(Vector2DTest, SignedDistanceToLineIsPositiveOnTheRight) {
    const Vector2D a(0, 0), b(1, 0);
    EXPECT_DOUBLE_EQ(Vector2D(0, 1).signedDistanceToLine(a, b), -1.0);
    EXPECT_DOUBLE_EQ(Vector2D(0, -1).signedDistanceToLine(a, b), 1.0);
    EXPECT_DOUBLE_EQ(Vector2D(3, 4).signedDistanceToLine(a, a), 5.0);
}

TEST(Rect2DTest, SetOrdersCornersAndAllEdgesAreInside) {
    Rect2D r;
    // The arguments are left, top, right, bottom, given here with both pairs the wrong way round.
    r.set(4, 1, 0, 3);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.bottom, 1);
    EXPECT_TRUE(r.contains(0, 1));
    EXPECT_TRUE(r.contains(4, 3));
    EXPECT_FALSE(r.contains(4.0001, 2));
    EXPECT_FALSE(r.contains(2, 0.9999));
}

TEST(Rect2DTest, InflateBeyondZeroSwapsTheEdgesBackIntoOrder) {
    Rect2D r(0, 0, 4, 2);
    // The left edge moves to 0 + 5 = 5 and the right edge to 4 - 5 = -1. Swapping them keeps left
    // <= right but leaves a rectangle 6 wide, so a large negative inflate doesn't yield an empty
    // one.
    r.inflate(-5, 0);
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.width(), 6);
    r.inflate(1, 1);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.bottom, -1);
}

// The box starts from the origin, not from the first point, so the minimum here is (0,0) although
// the smallest point is (2,3).
TEST(Polygon2DTest, BoundsAlwaysContainTheOrigin) {
    Polygon2D p = polygonOf({{2, 3}, {4, 5}});
    EXPECT_EQ(p.getMin(), Vector2D(0, 0));
    EXPECT_EQ(p.getMax(), Vector2D(4, 5));
    p.addPoint(-1, 7); // a valid box grows
    EXPECT_EQ(p.getMin(), Vector2D(-1, 0));
    EXPECT_EQ(p.getMax(), Vector2D(4, 7));
}

// Only the directly preceding point is compared. The last (1,1) equals the first point but follows
// (2,2), so it stays, and a closed outline may repeat its start.
TEST(Polygon2DTest, AddPointSkipsOnlyARepeatOfTheLastPoint) {
    Polygon2D p = polygonOf({{1, 1}, {1, 1}, {2, 2}, {1, 1}});
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[2], Vector2D(1, 1));
}

// By this rule a point on the edge shared by two squares side by side belongs to the right-hand
// one only, not to both.
TEST(Polygon2DTest, ContainsCountsLowerAndLeftEdgesOnly) {
    const Polygon2D square = polygonOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    struct Case {
        Vector2D p;
        bool inside;
    } cases[] = {
        {{0.5, 0.5}, true}, {{0, 0.5}, true},    {{1, 0.5}, false}, {{0.5, 1}, false},
        {{0.5, 0}, true},   {{1.5, 0.5}, false}, {{-0.1, 0.5}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(square.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(Polygon2D().contains({0, 0}));
}

// From (1.5, 2) a horizontal ray to the right meets the edges x = 2 and x = 3, an even count, so
// the point is outside. From (1.5, 0.5) it meets only x = 3.
TEST(Polygon2DTest, ContainsUsesEvenOddForAConcaveShape) {
    // A U shape: the notch between the arms is outside.
    const Polygon2D u = polygonOf({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
    EXPECT_TRUE(u.contains({0.5, 2}));
    EXPECT_TRUE(u.contains({2.5, 2}));
    EXPECT_FALSE(u.contains({1.5, 2}));
    EXPECT_TRUE(u.contains({1.5, 0.5}));
}

TEST(Polygon2DTest, TransformsMoveEveryPointAndInvalidateTheBox) {
    Polygon2D p = polygonOf({{1, 0}, {0, 2}});
    // The box has to be valid first, or the check after the transform would prove nothing. The
    // transform changes p itself as well as returning the result.
    p.computeBounds();
    const Polygon2D copy = p.transform(Matrix3x3(2.0, 3.0));
    EXPECT_FALSE(p.isBoundsValid());
    EXPECT_EQ(copy[0], Vector2D(2, 0));
    EXPECT_EQ(p[1], Vector2D(0, 6));

    // The right-hand matrix acts first. In the other order (2,0) would move to (3,1) and then turn
    // to (-1,3).
    p.transform(Matrix3x3::translation(1, 1) * Matrix3x3::rotation(std::numbers::pi / 2));
    EXPECT_NEAR(p[0].x, 1.0, 1e-12); // (2,0) turned to (0,2), then moved
    EXPECT_NEAR(p[0].y, 3.0, 1e-12);

    p.flipY();
    EXPECT_NEAR(p[0].y, -3.0, 1e-12);
}

// The points are divided by the box size, 3 by 2, but not shifted, so negative coordinates stay
// negative.
TEST(Polygon2DTest, ScaleToUnitBoxDividesByTheBoxSize) {
    Polygon2D p = polygonOf({{-1, -1}, {2, 1}});
    p.scaleToUnitBox();
    EXPECT_DOUBLE_EQ(p[0].x, -1.0 / 3.0);
    EXPECT_DOUBLE_EQ(p[0].y, -0.5);
    EXPECT_DOUBLE_EQ(p[1].x, 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(p[1].y, 0.5);

    Polygon2D flat = polygonOf({{0, 0}});
    flat.scaleToUnitBox(); // zero-size box: no division by zero
    EXPECT_EQ(flat[0], Vector2D(0, 0));
}

// This averages the corners and takes no account of area. An empty polygon gives the origin
// instead of dividing by zero.
TEST(Polygon2DTest, CentroidIsTheMeanOfThePoints) {
    EXPECT_EQ(Polygon2D().getCentroid(), Vector2D(0, 0));
    EXPECT_EQ(polygonOf({{0, 0}, {4, 0}, {4, 2}}).getCentroid(), Vector2D(8.0 / 3.0, 2.0 / 3.0));
}

TEST(CohenSutherlandTest, ClipsSegmentsAgainstTheRectangle) {
    const Rect2D r(0, 1, 1, 0);
    struct Case {
        double x1, y1, x2, y2;
        bool visible;
        double ex1, ey1, ex2, ey2;
    } cases[] = {
        {-1, 0.5, 2, 0.5, true, 0, 0.5, 1, 0.5},      // through both sides
        {-1, 2, 2, 2, false, 0, 0, 0, 0},             // above
        {0.2, 0.2, 0.8, 0.8, true, 0.2, 0.2, 0.8, 0.8}, // inside, unchanged
        {0.5, -1, 0.5, 2, true, 0.5, 0, 0.5, 1},      // vertical through
        {-1, -1, 2, 2, true, 0, 0, 1, 1},             // diagonal through corners
        {-1, 0.5, -0.5, 3, false, 0, 0, 0, 0},        // left of it
        {-0.5, 1.2, 0.2, -0.2, true, 0, 0.2, 0.1, 0}, // cuts the lower left corner
    };
    // The clip overwrites the end points passed in, so each case works on copies. For the lower
    // left corner, the line from (-0.5, 1.2) falls 2 per unit of x: it meets x = 0 at y = 0.2 and
    // y = 0 at x = 0.1.
    for (const Case& c : cases) {
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_EQ(cohenSutherlandClip(x1, y1, x2, y2, r), c.visible);
        // The expected end points of a hidden segment are only placeholders, so they aren't
        // compared.
        if (!c.visible) continue;
        EXPECT_NEAR(x1, c.ex1, 1e-12);
        EXPECT_NEAR(y1, c.ey1, 1e-12);
        EXPECT_NEAR(x2, c.ex2, 1e-12);
        EXPECT_NEAR(y2, c.ey2, 1e-12);
    }
}

TEST(Polygon2DTest, ClipToRectKeepsInsideDropsOutsideAndCutsAcross) {
    const Rect2D r(0, 10, 10, 0);
    const Polygon2D inside = polygonOf({{1, 1}, {5, 1}, {3, 4}});
    EXPECT_EQ(inside.clipToRect(r).getPoints(), inside.getPoints());
    EXPECT_TRUE(polygonOf({{11, 1}, {15, 1}, {13, 4}}).clipToRect(r).empty());
    // A lone point is dropped even though it lies inside the rectangle.
    EXPECT_TRUE(polygonOf({{1, 1}}).clipToRect(r).empty());

    // A square overlapping the right edge is cut at x = 10.
    Polygon2D cut = polygonOf({{8, 2}, {12, 2}, {12, 6}, {8, 6}}).clipToRect(r);
    for (const Vector2D& p : cut.getPoints()) {
        EXPECT_GE(p.x, 8.0);
        EXPECT_LE(p.x, 10.0);
    }
    EXPECT_TRUE(cut.contains({9, 4}));
    EXPECT_FALSE(cut.contains({11, 4}));
    // Only the maximum is informative here, because the minimum is pulled to the origin.
    EXPECT_EQ(cut.getMax(), Vector2D(10, 6));
}

TEST(Polygon2DTest, ClipPolylineReturnsEveryVisibleRunAndBreaksAtHiddenParts) {
    const Rect2D r(0, 10, 10, 0);
    // In, out to the right, back in, then far away and back.
    const Polygon2D line = polygonOf({{2, 2}, {5, 2}, {15, 5}, {5, 8}, {2, 8}, {-5, 20}, {-5, 30}, {3, 3}});
    // The segment from (5,2) to (15,5) leaves at x = 10, halfway, so y = 3.5. The one from (15,5)
    // to (5,8) comes back halfway too, at y = 6.5. Each return into the rectangle starts a new
    // piece, which keeps the hidden stretch from being drawn as a chord.
    const auto pieces = line.clipPolylineToRect(r);
    ASSERT_EQ(pieces.size(), 3u);
    // First run: (2,2)-(5,2)-(10,3.5); the edge of the rectangle is never drawn.
    ASSERT_EQ(pieces[0]->size(), 3u);
    EXPECT_EQ((*pieces[0])[1], Vector2D(5, 2));
    EXPECT_NEAR((*pieces[0])[2].x, 10.0, 1e-12);
    EXPECT_NEAR((*pieces[0])[2].y, 3.5, 1e-12);
    // Second run re-enters at (10, 6.5) and leaves at the top or the left edge.
    EXPECT_NEAR((*pieces[1])[0].x, 10.0, 1e-12);
    EXPECT_NEAR((*pieces[1])[0].y, 6.5, 1e-12);
    EXPECT_EQ((*pieces[1])[1], Vector2D(5, 8));
    EXPECT_EQ((*pieces[1])[2], Vector2D(2, 8));
    // Third run: the last segment enters and ends at (3,3).
    EXPECT_EQ(pieces[2]->getPoints().back(), Vector2D(3, 3));

    // A single point has no segment, so it gives no piece.
    EXPECT_TRUE(polygonOf({{1, 1}}).clipPolylineToRect(r).empty());
}

} // namespace
