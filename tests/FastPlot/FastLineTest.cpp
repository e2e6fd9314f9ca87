// User lines in memory: editing, splitting, measures, searches and smoothing.
#include "FastPlot/FastLine.h"
#include "FastPlotTestSupport.h"
#include "Vector2D/GeoPosPolygon.h"
#include "Vector2D/NavigationMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace fastplot_test;

namespace {

// Reduces a line to its latitudes in order. The editing tests give their points distinct
// latitudes, so one vector shows which points are left and in what order.
std::vector<double> latitudes(const FastLine& line) {
    std::vector<double> result;
    for (int i = 0; i < line.getNumberOfPoints(); ++i) result.push_back(line.getPointPos(i).getLat());
    return result;
}

// The latitude of a point is its index plus one, so index 2 is the point at latitude 3.
FastLine fivePoints() { return makeLine({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}); }

// Points 4 m apart along the meridian 10 E from 56 N.
FastLine straightLine(int count, double spacingMetres) {
    FastLine line;
    // Metres divided by 1851.852 give minutes of latitude and divided by 60 degrees: 4 m is about
    // 0.000036 degrees. Each position is computed from the start and not from the previous point,
    // so rounding does not add up and two lines with the same arguments are bit for bit equal.
    for (int i = 0; i < count; ++i) line.appendPoint(GeoPos(56.0 + i * spacingMetres / 1851.852 / 60.0, 10.0));
    return line;
}

} // namespace

TEST(FastLineEditing, InsertingAfterAPoint) {
    FastLine line = makeLine({{1, 0}, {2, 0}, {3, 0}});
    // The new point goes between the given point and its successor. Index 2 is the last of three
    // points and has no successor, so it is refused; appendPoint is the way to extend a line.
    EXPECT_FALSE(line.insertPoint(2, GeoPos(9, 0)));
    EXPECT_FALSE(line.insertPoint(-1, GeoPos(9, 0)));
    ASSERT_TRUE(line.insertPoint(0, GeoPos(1.5, 0)));
    EXPECT_EQ(latitudes(line), (std::vector<double>{1, 1.5, 2, 3}));
    FastLine single = makeLine({{1, 0}});
    // In a line of one point, index 0 is also the last point.
    EXPECT_FALSE(single.insertPoint(0, GeoPos(9, 0)));
}

TEST(FastLineEditing, AddingRemovingAndReversing) {
    FastLine line = makeLine({{2, 0}});
    line.prependPoint(GeoPos(1, 0));
    line.appendPositions({GeoPos(3, 0), GeoPos(4, 0)});
    EXPECT_EQ(latitudes(line), (std::vector<double>{1, 2, 3, 4}));
    // Four points have the indexes 0..3. The refused call must leave the line alone, or the
    // deletion of index 1 below would give something other than 1, 3, 4.
    EXPECT_FALSE(line.deletePoint(4));
    ASSERT_TRUE(line.deletePoint(1));
    line.setPointName(0, "Start");
    line.reversePoints();
    EXPECT_EQ(latitudes(line), (std::vector<double>{4, 3, 1}));
    // The name belongs to the point and moves with it: the point at latitude 1 was first and is
    // now last.
    EXPECT_EQ(line.getPointName(2), "Start");
    EXPECT_FALSE(line.setPointPos(3, GeoPos()));
}

TEST(FastLineEditing, SplittingAtAPoint) {
    struct Case {
        int index;
        std::vector<double> returned;
        std::vector<double> kept;
    };
    // The split point ends up in both halves, so the two lines still meet: index 2 gives 1, 2, 3
    // and 3, 4, 5. At either end one half is a single point and the other the whole line.
    for (const Case& c : {Case{0, {1}, {1, 2, 3, 4, 5}}, Case{2, {1, 2, 3}, {3, 4, 5}}, Case{4, {1, 2, 3, 4, 5}, {5}}}) {
        FastLine line = fivePoints();
        line.setId(8);
        auto first = line.splitAt(c.index);
        ASSERT_TRUE(first) << c.index;
        // Both halves hold the old id after a split; a caller that stores them has to give one of
        // them a new id.
        EXPECT_EQ(first->getId(), 8);
        EXPECT_EQ(latitudes(*first), c.returned) << c.index;
        EXPECT_EQ(latitudes(line), c.kept) << c.index;
    }
    FastLine line = fivePoints();
    // An index outside the line returns no line and changes nothing.
    EXPECT_FALSE(line.splitAt(5));
    EXPECT_FALSE(line.splitAt(-1));
    EXPECT_EQ(line.getNumberOfPoints(), 5);
}

TEST(FastLineEditing, SplittingAndRemovingAPoint) {
    struct Case {
        int index;
        bool returnsLine;
        std::vector<double> returned;
        std::vector<double> kept;
    };
    // Here the point itself disappears. At an end the line only gets shorter and there is no first
    // half to return, which looks the same to the caller as the refused index 5; the number of
    // points left tells the two apart.
    for (const Case& c : {Case{0, false, {}, {2, 3, 4, 5}}, Case{4, false, {}, {1, 2, 3, 4}},
                          Case{2, true, {1, 2}, {4, 5}}, Case{5, false, {}, {1, 2, 3, 4, 5}}}) {
        FastLine line = fivePoints();
        auto first = line.splitAndRemoveAt(c.index);
        EXPECT_EQ(first != nullptr, c.returnsLine) << c.index;
        if (first) {
            EXPECT_EQ(latitudes(*first), c.returned) << c.index;
        }
        EXPECT_EQ(latitudes(line), c.kept) << c.index;
    }
}

TEST(FastLineEditing, CuttingOutAnArea) {
    GeoPosPolygon area;
    // The area spans latitudes 2.5 to 3.5 and longitudes -1 to 1, so of the line below only the
    // point at latitude 3 lies within.
    for (const GeoPos& p : {GeoPos(2.5, -1), GeoPos(2.5, 1), GeoPos(3.5, 1), GeoPos(3.5, -1)}) area.addPoint(p);
    FastLine line = makeLine({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 5}});
    line.setId(4);
    auto parts = line.cutOutArea(area);
    ASSERT_EQ(parts.size(), 2u);
    // Cutting works on whole points. No new point is made where a leg crosses the border, so the
    // first part ends at latitude 2 and not at 2.5.
    EXPECT_EQ(latitudes(*parts[0]), (std::vector<double>{1, 2}));
    EXPECT_EQ(latitudes(*parts[1]), (std::vector<double>{4, 5, 5}));
    // The parts are new lines without an id; they get one when they are added to a map.
    EXPECT_EQ(parts[0]->getId(), -1);
    // A single point left outside is dropped.
    EXPECT_TRUE(makeLine({{3, 0}, {1, 0}, {3.2, 0}}).cutOutArea(area).empty());
    EXPECT_FALSE(line.isInsideArea(area));
    EXPECT_TRUE(makeLine({{3, 0}, {3.1, 0.5}}).isInsideArea(area));
    // An empty line has no point outside the area, but still does not count as inside, so an
    // operation on an area will not pick it up.
    EXPECT_FALSE(FastLine().isInsideArea(area));
}

TEST(FastLineMeasures, LengthAndArea) {
    const FastLine line = makeLine({{0, 0}, {1, 0}, {1, 1}});
    // The order of the two indexes does not matter: 2 to 0 measures the same legs as 0 to 2.
    EXPECT_NEAR(line.getTotalLength(), line.getLength(2, 0), 1e-12);
    EXPECT_EQ(line.getLength(1, 1), 0.0);
    double course = 0, leg = 0;
    GeoPos(0, 0).rhumbCourseDistanceTo(GeoPos(1, 0), course, leg);
    // Lengths are sums of rhumb line distances, in the unit rhumbCourseDistanceTo gives.
    EXPECT_NEAR(line.getLength(0, 1), leg, 1e-12);
    EXPECT_EQ(makeLine({{0, 0}}).getTotalLength(), 0.0);
    // These three points span a triangle and the area is still exactly 0, so a zero does not mean
    // that the points lie on one line.
    EXPECT_EQ(line.getArea(), 0.0);
    const FastLine square = makeLine({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // The sign may depend on which way round the points run, so only the size is compared. A
    // degree at the equator is about 111.3 km, which squared gives 1.239e10 square metres.
    EXPECT_NEAR(std::fabs(square.getArea()), 1.239e10, 0.01e10);
}

TEST(FastLineMeasures, BoundingRectangle) {
    const FastLine line = makeLine({{10, 5}, {0, 15}, {5, 10}});
    const GeoPosRect rect = line.getBoundingRect();
    EXPECT_EQ(rect.getTopLeft().getLat(), 10);
    EXPECT_EQ(rect.getTopLeft().getLon(), 5);
    EXPECT_EQ(rect.getBottomRight().getLat(), 0);
    EXPECT_EQ(rect.getBottomRight().getLon(), 15);
}

// The bounds are those of every point wrapped into range, bit for bit, with
// points on the poles and the date line (which wrap to the other end) and
// values that wrapping rounds.
TEST(FastLineMeasures, BoundingRectangleOfEveryPointWrapped) {
    const std::vector<std::vector<std::pair<double, double>>> cases = {
        {{56.9000001, 11.8000000003}, {57.1000000007, 12.2}, {-0.0, -179.99999999999}},
        {{-89.99999999999, 0.1}, {0.3, 179.9999999999}, {12.345678901234, -12.345678901234}},
        {{90.0, 10.0}, {45.0, 20.0}, {60.0, 15.0}},
        {{10.0, 180.0}, {20.0, 170.0}, {15.0, 175.0}},
        {{-90.0, -180.0}, {-45.5, -90.25}, {-60.0, -100.0}},
        {{0.1, 0.2}},
    };
    for (const auto& points : cases) {
        const FastLine line = makeLine(points);
        double minLat = 0, maxLat = 0, minLon = 0, maxLon = 0;
        // The expected bounds are worked out the plain way: copy the stored values, wrap them,
        // then take minimum and maximum. The first point seeds all four values; starting from the
        // zeros would pull 0 into the bounds of a line that lies wholly to one side of it.
        for (std::size_t i = 0; i < line.getPoints().size(); ++i) {
            double lat = line.getPoints()[i].lat;
            double lon = line.getPoints()[i].lon;
            wrapLatitude(lat);
            wrapLongitude(lon);
            minLat = i == 0 ? lat : std::min(minLat, lat);
            maxLat = i == 0 ? lat : std::max(maxLat, lat);
            minLon = i == 0 ? lon : std::min(minLon, lon);
            maxLon = i == 0 ? lon : std::max(maxLon, lon);
        }
        const GeoPosRect rect = line.getBoundingRect();
        // The comparison is exact on purpose. A method that took the bounds first and wrapped only
        // the results would differ when a point on a pole or the date line wraps to the other end.
        EXPECT_EQ(rect.getTopLeft().getLat(), maxLat) << points.front().first;
        EXPECT_EQ(rect.getTopLeft().getLon(), minLon) << points.front().first;
        EXPECT_EQ(rect.getBottomRight().getLat(), minLat) << points.front().first;
        EXPECT_EQ(rect.getBottomRight().getLon(), maxLon) << points.front().first;
    }
}

TEST(FastLineSearch, NearestPointAndLegAhead) {
    const FastLine line = makeLine({{0, 0}, {0, 1}, {0, 2}, {0, 3}});
    int index = -1;
    double distance = 0, course = 0;
    // Longitude 1.9 is nearest to the point at 2 E, which has index 2.
    ASSERT_TRUE(line.findNearestPoint(GeoPos(0.1, 1.9), index, distance, course));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(FastLine().findNearestPoint(GeoPos(), index, distance, course));
    // Sailing east from 1.5 E: the legs whose first point lies ahead are 2-3 only.
    int leg = -1;
    // A leg counts as ahead by its first point alone. Leg 1 runs from 1 E to 2 E past the position
    // at 1.5 E, but starts behind an eastbound vessel and is passed over in favour of leg 2.
    ASSERT_TRUE(line.findNearestLegAhead(GeoPos(0.1, 1.5), 90.0, leg, distance, course));
    EXPECT_EQ(leg, 2);
    // Sailing west, leg 0 and 1 start behind us... leg 1 starts at 1 E, ahead.
    ASSERT_TRUE(line.findNearestLegAhead(GeoPos(0.1, 1.5), 270.0, leg, distance, course));
    EXPECT_EQ(leg, 1);
    // East of the last point with an easterly course nothing lies ahead, and the search fails
    // instead of offering the nearest leg behind.
    EXPECT_FALSE(line.findNearestLegAhead(GeoPos(0.1, 3.5), 90.0, leg, distance, course));
}

TEST(FastLineSearch, NearestSegmentOnTheScreen) {
    // x is longitude * 10 and y is (10 - latitude) * 10, so the vertices are drawn at (0, 0),
    // (100, 0) and (100, 100).
    TestPlotView view(0, 10, 10);  // 10 pixels a degree
    const FastLine line = makeLine({{10, 0}, {10, 10}, {0, 10}});
    int distance = 0, segment = -1, vertex = -1;
    // The point lies 3 pixels below the first segment, so the squared distance is 9. The right end
    // is 20 pixels away along x and the left end 80, hence vertex 1.
    ASSERT_TRUE(line.findNearestSegment(QPoint(80, 3), view, distance, segment, vertex));
    EXPECT_EQ(distance, 9);
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(vertex, 1);
    ASSERT_TRUE(line.findNearestSegment(QPoint(20, 3), view, distance, segment, vertex));
    EXPECT_EQ(vertex, 0);
    // On the last segment the far end is not offered as the vertex.
    ASSERT_TRUE(line.findNearestSegment(QPoint(103, 95), view, distance, segment, vertex));
    EXPECT_EQ(segment, 1);
    EXPECT_EQ(vertex, 1);
    // A single point forms no segment, so there is nothing to find.
    EXPECT_FALSE(makeLine({{1, 1}}).findNearestSegment(QPoint(), view, distance, segment, vertex));
    int pointDistance = 0;
    EXPECT_TRUE(line.getPointScreenDistanceSq(QPoint(3, 4), view, 0, pointDistance));
    EXPECT_EQ(pointDistance, 25);
    EXPECT_FALSE(line.getPointScreenDistanceSq(QPoint(3, 4), view, 3, pointDistance));
}

TEST(FastLineSearch, SegmentNearForInsertingAVertex) {
    TestPlotView view(0, 10, 10);
    const FastLine line = makeLine({{10, 0}, {10, 10}, {0, 10}});
    int segment = 0, distance = 0;
    // The segment index is that of its first point, which is what insertPoint expects. insertPoint
    // refuses -1, so a caller has to handle the hit on the first point below before passing the
    // index on.
    ASSERT_TRUE(line.findSegmentNear(QPoint(100, 50), view, segment, distance));
    EXPECT_EQ(segment, 1);
    EXPECT_EQ(distance, 0);
    // Exactly on the first point: index -1 and still a hit.
    EXPECT_TRUE(line.findSegmentNear(QPoint(0, 0), view, segment, distance));
    EXPECT_EQ(segment, -1);
}

TEST(FastLineSmoothing, StraightLineInBothModes) {
    FastLine normal = straightLine(10, 4.0);
    ASSERT_TRUE(normal.smoothen(100.0, 0));
    const FastLine reference = straightLine(10, 4.0);
    std::vector<double> expected;
    // Mode 0 thins the 4 m spacing to every second point and then keeps the last one too, although
    // it is only 4 m from its neighbour, so that the line does not get shorter.
    for (int i : {0, 2, 4, 6, 8, 9}) expected.push_back(reference.getPointPos(i).getLat());
    EXPECT_EQ(latitudes(normal), expected);
    FastLine extra = straightLine(10, 4.0);
    ASSERT_TRUE(extra.smoothen(100.0, 1));
    // Mode 1 drops all points that lie on a straight run, which here leaves the two ends.
    EXPECT_EQ(latitudes(extra), (std::vector<double>{reference.getPointPos(0).getLat(), reference.getPointPos(9).getLat()}));
}

TEST(FastLineSmoothing, CornersAndShortLinesStay) {
    FastLine corner = makeLine({{56, 10}, {56.001, 10}, {56.002, 10}, {56.002, 10.002}, {56.002, 10.004}});
    ASSERT_TRUE(corner.smoothen(100.0, 1));
    // The line runs north to 56.002 N and then turns east. The middle points of both straight runs
    // go; the corner stays at its exact position and moves from index 2 to index 1.
    EXPECT_EQ(corner.getNumberOfPoints(), 3);
    EXPECT_EQ(corner.getPointPos(1).getLat(), 56.002);
    EXPECT_EQ(corner.getPointPos(1).getLon(), 10.0);
    FastLine two = makeLine({{56, 10}, {56.00001, 10}});
    // False means that nothing was removed. Two points are both ends and are kept however close
    // they lie.
    EXPECT_FALSE(two.smoothen(100.0, 1));
    EXPECT_EQ(two.getNumberOfPoints(), 2);
    FastLine sparse = straightLine(4, 100.0);
    // With 100 m between the points nothing is removed even on a straight line, so the call
    // reports false.
    EXPECT_FALSE(sparse.smoothen(100.0, 0));
    EXPECT_EQ(sparse.getNumberOfPoints(), 4);
}

TEST(FastLineValidity, OnlyNumbersThatAreNoNumbersMakeALineInvalid) {
    // Positions close to a pole and a leg across the date line are valid.
    EXPECT_FALSE(makeLine({{89.9999, 170}, {85, -170}}).hasInvalidPositions());
    FastLine line = makeLine({{56, 10}, {56, 11}});
    FastLinePointData p = line.getPointData(1);
    // An infinite coordinate counts as invalid too, not only NaN. One such point is enough to make
    // the whole line invalid.
    p.lon = std::numeric_limits<double>::infinity();
    line.appendPointData(p);
    EXPECT_TRUE(line.hasInvalidPositions());
}

TEST(FastLineDepths, SoundingsOfThePoints) {
    FastLine line = makeLine({{56, 10}, {56.1, 10}, {56.2, 10}});
    // p is a copy, so setting its depth leaves the line as it was. It is appended below to a
    // second line, behind a point that has no depth.
    FastLinePointData p = line.getPointData(1);
    p.setDepth(12.0);
    line.deletePoint(1);
    line.insertPoint(0, GeoPos());
    FastLine withDepth;
    withDepth.appendPointData(line.getPointData(0));
    withDepth.appendPointData(p);
    std::vector<DepthRecord> list;
    // The first point has no sounding and is skipped; the return value counts the records that
    // were added.
    EXPECT_EQ(withDepth.extractDepths(list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].depth, 12.0);
    EXPECT_EQ(list[0].latitude, 56.1);
    // With depthActive set in the header the same points yield no soundings at all, so the header
    // is checked before the points.
    withDepth.getHeader().depthActive = 1;
    EXPECT_EQ(withDepth.extractDepths(list), 0);
}
