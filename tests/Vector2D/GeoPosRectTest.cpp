#include "Vector2D/GeoPosRect.h"

#include <gtest/gtest.h>

namespace {

TEST(GeoPosRectTest, WesternAndSouthernEdgesBelongEasternAndNorthernDoNot) {
    const GeoPosRect r(GeoPos(10, 5), GeoPos(0, 15));
    const GeoPosRect swapped(GeoPos(0, 15), GeoPos(10, 5)); // corners in the wrong order
    struct Case {
        double lat, lon;
        bool inside;
    } cases[] = {{0, 5, true}, {5, 10, true}, {10, 10, false}, {5, 15, false}, {-0.0001, 10, false}, {9.9999, 14.9999, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(r.contains(GeoPos(c.lat, c.lon)), c.inside) << c.lat << "," << c.lon;
        EXPECT_EQ(swapped.contains(GeoPos(c.lat, c.lon)), c.inside) << c.lat << "," << c.lon;
    }
}

TEST(GeoPosRectTest, DegenerateRectangleContainsItsCorner) {
    const GeoPos corner(12.5, -3.25);
    const GeoPosRect r(corner, corner);
    EXPECT_TRUE(r.contains(corner));
    EXPECT_FALSE(r.contains(GeoPos(12.5, -3.2)));
}

TEST(GeoPosRectTest, IntersectionNeedsAnArea) {
    const GeoPosRect a(GeoPos(10, 0), GeoPos(0, 10));
    EXPECT_FALSE(a.intersects(GeoPosRect(GeoPos(10, 10), GeoPos(0, 20))));  // touching edge
    EXPECT_TRUE(a.intersects(GeoPosRect(GeoPos(10, 9), GeoPos(0, 20))));
    EXPECT_TRUE(a.intersects(GeoPosRect(GeoPos(0, 20), GeoPos(10, 9))));   // wrong order
    EXPECT_TRUE(a.intersects(GeoPosRect(GeoPos(6, 4), GeoPos(4, 6))));     // inside
    EXPECT_FALSE(a.intersects(GeoPosRect(GeoPos(30, 0), GeoPos(10, 10)))); // touching north
    // The box of a line running due north or due east has no width or no height:
    // inside the other it still meets it.
    EXPECT_TRUE(a.intersects(GeoPosRect(GeoPos(8, 5), GeoPos(2, 5))));
    EXPECT_TRUE(a.intersects(GeoPosRect(GeoPos(5, 2), GeoPos(5, 8))));
    EXPECT_TRUE(GeoPosRect(GeoPos(8, 5), GeoPos(2, 5)).intersects(a));
}

TEST(GeoPosRectTest, FixedPointDegrees) {
    EXPECT_EQ(toFixedPointDegrees(180.0), 2147483520);
    EXPECT_EQ(toFixedPointDegrees(-180.0), -2147483520);
    EXPECT_EQ(toFixedPointDegrees(1e-8), 0); // truncated toward zero
    EXPECT_EQ(toFixedPointDegrees(-1e-7), -1);
}

} // namespace
