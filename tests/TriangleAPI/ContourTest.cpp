#include "TriangleAPI/TriangleAPI.h"
#include "TriangleAPI/TriangleContourCalculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Band = TriangleContourCalculator::Band;

std::string text(const Band& band) {
    std::string out;
    for (const Point3D& p : band)
        out += "(" + std::to_string(p.x).substr(0, 4) + "," + std::to_string(p.y).substr(0, 4) + "," +
               std::to_string(p.z).substr(0, 4) + ")";
    return out;
}

std::vector<Band> bandsOf(const Point3D& a, const Point3D& b, const Point3D& c, const std::vector<double>& levels) {
    std::vector<Band> bands(levels.size());
    TriangleContourCalculator::addTriangle(a, b, c, static_cast<int>(levels.size()), levels.data(), bands);
    return bands;
}

} // namespace

TEST(ContourTest, CornersJoinTheBandsOfTheirHeight) {
    struct Case {
        const char* name;
        double z;
        std::vector<double> levels;
        std::vector<std::size_t> bandSizes; // a flat triangle: each corner counts in its bands
    };
    const Case cases[] = {
        {"strictly between levels 1 and 2: bands 1 and 2", 15, {0, 10, 20, 30}, {0, 3, 3, 0}},
        {"on level 0: band 0 twice", 0, {0, 10, 20}, {6, 0, 0}},
        {"on an inner level: the band below and the band above", 10, {0, 10, 20}, {3, 3, 0}},
        {"below every level: no band", -1, {0, 10}, {0, 0}},
        {"above every level: no band", 11, {0, 10}, {0, 0}},
        {"one level only: no interval, no band", 0, {0}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Band> bands = bandsOf({0, 0, c.z}, {1, 0, c.z}, {0, 1, c.z}, c.levels);
        ASSERT_EQ(bands.size(), c.bandSizes.size());
        for (std::size_t k = 0; k < bands.size(); ++k) EXPECT_EQ(bands[k].size(), c.bandSizes[k]) << "band " << k;
    }
}

TEST(ContourTest, CrossingsFollowTheEdgeDirectionAndJoinBothNeighbouringBands) {
    // A(4.5) down to B(1.5) crosses levels 4, 3, 2 in that order; B to C(4.5)
    // climbs through 2, 3, 4; C to A is flat and adds only C.
    const std::vector<double> levels = {0, 1, 2, 3, 4, 5};
    const std::vector<Band> bands = bandsOf({0, 0, 4.5}, {3, 0, 1.5}, {0, 3, 4.5}, levels);
    const std::vector<std::string> expected = {
        "",
        "(2.50,0.00,2.00)(3.00,0.00,1.50)(2.50,0.50,2.00)",
        "(1.50,0.00,3.00)(2.50,0.00,2.00)(3.00,0.00,1.50)(2.50,0.50,2.00)(1.50,1.50,3.00)",
        "(0.50,0.00,4.00)(1.50,0.00,3.00)(1.50,1.50,3.00)(0.50,2.50,4.00)",
        "(0.00,0.00,4.50)(0.50,0.00,4.00)(0.50,2.50,4.00)(0.00,3.00,4.50)",
        "(0.00,0.00,4.50)(0.00,3.00,4.50)",
    };
    ASSERT_EQ(bands.size(), expected.size());
    for (std::size_t k = 0; k < bands.size(); ++k) EXPECT_EQ(text(bands[k]), expected[k]) << "band " << k;

    // A level equal to a corner's height is no crossing; a crossing of level 0
    // goes to band 0 only; a flat edge adds only its first corner.
    const std::vector<Band> edgeCases = bandsOf({0, 0, -1}, {2, 0, 1}, {0, 2, -1}, {0, 1});
    EXPECT_EQ(text(edgeCases[0]), "(1.00,0.00,0.00)(2.00,0.00,1.00)(1.00,1.00,0.00)");
    EXPECT_EQ(text(edgeCases[1]), "(2.00,0.00,1.00)");
}

TEST(ContourTest, TraceContoursWalksEachBandAsARing) {
    // The triangle of the crossing test: level 2 appears once (band 1 only has
    // its two crossings next to each other), levels 3 and 4 twice, in opposite
    // directions; the flat edge at 4.5 is on no level and gives nothing.
    Delaunay d;
    d.setInputPoints({{0, 0, 4.5}, {3, 0, 1.5}, {0, 3, 4.5}});
    const auto result = traceContours(d.getTriangleMesh(), {0, 1, 2, 3, 4, 5});
    ASSERT_EQ(result->numberOfLevels, 6);
    std::map<int, int> perLevel;
    for (const ContourSegment& s : result->segments) {
        // The surface is z = 4.5 - x: every contour runs along x = 4.5 - level.
        EXPECT_FLOAT_EQ(s.x1, s.x2);
        ++perLevel[static_cast<int>(std::lround(4.5 - s.x1))];
    }
    EXPECT_EQ(perLevel, (std::map<int, int>{{2, 1}, {3, 2}, {4, 2}}));

    EXPECT_TRUE(traceContours(d.getTriangleMesh(), {})->segments.empty());
    // Two triangles at one height give no segment even on a level.
    Delaunay flat;
    flat.setInputPoints({{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}});
    EXPECT_TRUE(traceContours(flat.getTriangleMesh(), {0, 2, 4})->segments.empty());
}

TEST(ContourTest, ConeGivesClosedRingsAtTheLevelsRadii) {
    // z = 10 - r on 72 rays and rings 0.5 apart: level h lies at radius 10 - h.
    std::vector<Point3D> points = {{0, 0, 10}};
    for (int ring = 1; ring <= 20; ++ring)
        for (int ray = 0; ray < 72; ++ray) {
            const double r = ring * 0.5, angle = ray * 5.0 * std::numbers::pi / 180.0;
            points.emplace_back(r * std::cos(angle), r * std::sin(angle), 10 - r);
        }
    Delaunay d;
    d.setInputPoints(points);
    const std::vector<double> levels = {1.25, 3.75, 6.25, 8.75};
    const auto result = traceContours(d.getTriangleMesh(), levels);
    for (const double level : levels) {
        SCOPED_TRACE("level " + std::to_string(level));
        const double radius = 10 - level;
        std::map<std::pair<long, long>, int> balance;
        std::vector<bool> sectorHit(36, false);
        int count = 0;
        for (const ContourSegment& s : result->segments) {
            const double r1 = std::hypot(s.x1, s.y1), r2 = std::hypot(s.x2, s.y2);
            if (std::abs(r1 - radius) > 0.3) continue;
            ++count;
            EXPECT_NEAR(r1, radius, 0.02);
            EXPECT_NEAR(r2, radius, 0.02);
            ++balance[{std::lround(s.x1 * 1000), std::lround(s.y1 * 1000)}];
            --balance[{std::lround(s.x2 * 1000), std::lround(s.y2 * 1000)}];
            const double angle = std::atan2(s.y1 + s.y2, s.x1 + s.x2) * 180 / std::numbers::pi + 180;
            sectorHit[static_cast<std::size_t>(angle / 10) % 36] = true;
        }
        EXPECT_GE(count, 72);
        for (const auto& [point, b] : balance) EXPECT_EQ(b, 0) << "ring not closed at " << point.first;
        for (std::size_t k = 0; k < sectorHit.size(); ++k) EXPECT_TRUE(sectorHit[k]) << "gap in sector " << k;
    }
}
