/*
 * Checks a polygon of latitude/longitude corners: signed area, point containment and bounds. A
 * shared one-degree square feeds the first two tests, and the second edits its copy step by step,
 * so its expectations depend on the order of edits.
 */
#include "Vector2D/GeoPosPolygon.h"

#include <gtest/gtest.h>

namespace {

GeoPosPolygon squareAnticlockwise() {
    GeoPosPolygon p;
    p.addPoint(GeoPos(0, 0));
    p.addPoint(GeoPos(0, 1));
    p.addPoint(GeoPos(1, 1));
    p.addPoint(GeoPos(1, 0));
    return p;
}

TEST(GeoPosPolygonTest, AreaIsSignedByTheDirection) {
    const GeoPosPolygon ccw = squareAnticlockwise();
    // One degree near the equator is about 111.3 km, and its square is about 1.239e10 square
    // metres.
    EXPECT_NEAR(ccw.getArea(), 1.239e10, 0.001e10);
    GeoPosPolygon cw;
    for (auto it = ccw.getPoints().rbegin(); it != ccw.getPoints().rend(); ++it) cw.addPoint(*it);
    EXPECT_DOUBLE_EQ(cw.getArea(), -ccw.getArea());

    GeoPosPolygon two;
    two.addPoint(GeoPos(0, 0));
    two.addPoint(GeoPos(1, 1));
    EXPECT_EQ(two.getArea(), 0.0);
}

TEST(GeoPosPolygonTest, ContainsFollowsCornerChanges) {
    GeoPosPolygon p = squareAnticlockwise();
    EXPECT_TRUE(p.contains(GeoPos(0.5, 0.5)));
    EXPECT_TRUE(p.contains(0.5, 0.5));
    EXPECT_FALSE(p.contains(GeoPos(1.5, 0.5)));
    EXPECT_FALSE(GeoPosPolygon().contains(GeoPos(0, 0)));

    p.setPoint(2, GeoPos(2, 2)); // the far corner moves out
    // Latitude 1.2 lay outside the original square, so this passes only if containment uses the
    // moved corner.
    EXPECT_TRUE(p.contains(GeoPos(1.2, 1.0)));
    EXPECT_EQ(p.getMaxLat(), 2.0);
    EXPECT_EQ(p.getMaxLon(), 2.0);
    p.setPoint(2, GeoPos(0.5, 0.5)); // bounds only grow
    EXPECT_EQ(p.getMaxLat(), 2.0);
    // The point is still within the grown bounds, so the outline itself must reject it.
    EXPECT_FALSE(p.contains(GeoPos(0.9, 0.9)));
    p.addPoint(GeoPos(-1, -1));
    EXPECT_EQ(p.getMinLat(), -1.0);
    EXPECT_EQ(p.getMinLon(), -1.0);
    EXPECT_EQ(p.getMercatorPoints().size(), 5u);
}

TEST(GeoPosPolygonTest, NewPolygonHasOpenBounds) {
    const GeoPosPolygon p;
    // Inverted extremes let the first corner replace both limits.
    EXPECT_EQ(p.getMaxLat(), -DBL_MAX);
    EXPECT_EQ(p.getMinLon(), DBL_MAX);
}

} // namespace
