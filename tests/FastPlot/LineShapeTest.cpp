// A line kept as its shape in one view paints exactly the pixels the whole line
// paints there with the latest position appended: for every pen, dashes, the
// track colour modes, closed lines and note markers, for lines that wander out
// of the view and back and lines whose points pile up on a few pixels. And the
// shape keeps few points of a line that is long only outside the view or on
// the same pixels.
#include "FastPlot/FastLine.h"
#include "FastPlot/LineShape.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotTestSupport.h"
#include "support/ImageDifference.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace fastplot_test;
using zelvo::test::DrawnApart;
using zelvo::test::drawnApart;
using zelvo::test::firstDifference;

namespace {

class LineShapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        freshUserPlotSettings();
        UserPlotSettings::setTransparencyPercent(40);
    }
    void TearDown() override { UserPlotSettings::releaseAll(); }

    // The view long lines are drawn in: a hundred pixels a degree.
    const TestPlotView view{9.0, 57.0, 100.0, 400, 300};
    // How long a long line is.
    static constexpr int kPoints = 20000;
};

QImage blank(const PlotView& view) {
    const QRect r = view.getClientRect();
    QImage image(r.width(), r.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 240, 200));
    return image;
}

// The header of a target's track drawn with that pen.
FastLine trackHeader(int style, int width) {
    FastLine header;
    header.setId(5);
    header.setLineType(LINE_TYPE_AIS_TRACK);
    header.setLineAttributes(UserLineAttributes(style, width, ColorRGBA(200, 40, 90, 255)));
    return header;
}

// A wandering track: steps of the given spread in degrees, its speeds and
// depths in tenths so that neighbours often share them.
std::vector<FastLinePointData> wander(unsigned seed, int count, double spread, double lat, double lon) {
    std::mt19937 random(seed);
    std::normal_distribution<double> step(0.0, spread);
    std::uniform_int_distribution<int> tenths(0, 3);
    std::vector<FastLinePointData> points;
    double speed = 8.0, depth = 20.0;
    for (int k = 0; k < count; ++k) {
        lat += step(random);
        lon += step(random);
        speed += 0.1 * (tenths(random) - 1.5 > 0 ? 1 : tenths(random) == 0 ? -1 : 0);
        depth += 0.1 * (tenths(random) - 1);
        FastLinePointData point(GeoPos(lat, lon));
        point.setSpeed(speed);
        point.setDepth(depth);
        points.push_back(point);
    }
    return points;
}

// The farthest a thinned shape's pixels may lie from the whole line's: the
// tolerance it was thinned to, and two pixels for the pen's edge and its
// antialiasing.
int reachOf(const LineShape& shape) { return static_cast<int>(std::ceil(shape.getTolerance())) + 2; }

FastLine plainOf(const FastLine& whole, const GeoPos& latest) {
    FastLine plain = whole;
    plain.appendPoint(latest);
    return plain;
}

// What the shape (or, given the whole line, the whole line with the latest
// position) paints, with the clip rectangle's margin round the view: what
// the thinning moves near the view's edge stays in the picture.
QImage withClipMargin(const PlotView& view, LineShape& shape, const FastLine& line, const FastLine* whole,
                      const GeoPos& latest) {
    const QRect r = view.getClientRect();
    QImage image(r.width() + 200, r.height() + 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(blank(view).pixel(0, 0));
    QPainter painter(&image);
    painter.translate(100 - r.x(), 100 - r.y());
    if (whole != nullptr)
        line.paint(painter, view, false, false);
    else
        line.paintShape(painter, view, shape, view.geo2Client(latest));
    return image;
}

// How far what the shape paints with the line's header lies from what the
// whole line paints with the latest position appended.
DrawnApart shapeApartFromWhole(const PlotView& view, LineShape& shape, const FastLine& header, const FastLine& whole,
                               const GeoPos& latest) {
    return drawnApart(withClipMargin(view, shape, header, nullptr, latest),
                      withClipMargin(view, shape, plainOf(whole, latest), &whole, latest), blank(view).pixel(0, 0));
}

} // namespace

TEST_F(LineShapeTest, AShapePaintsWhatTheWholeLinePaintsWithTheLatestPosition) {
    // 400 x 300 pixels at 100 a degree from 57 N, 9 E, and at 1000 a degree
    // round the start of the lines.
    const TestPlotView views[] = {{9.0, 57.0, 100.0, 400, 300}, {10.2, 56.75, 1000.0, 400, 300}};
    const struct {
        int style;
        int width;
        int colourMode;
        bool closed;
        bool note;
        double spread;
    } cases[] = {
        {0, UserLineAttributes::Thin, 0, false, false, 0.02},   {0, UserLineAttributes::Medium, 0, false, true, 0.004},
        {0, UserLineAttributes::Thick, 0, false, false, 0.08},  {1, UserLineAttributes::Thin, 0, false, false, 0.02},
        {3, UserLineAttributes::Medium, 0, false, true, 0.05},  {0, UserLineAttributes::Thin, 0, true, false, 0.02},
        {2, UserLineAttributes::Thick, 0, true, true, 0.004},   {0, UserLineAttributes::Thin, 1, false, false, 0.004},
        {0, UserLineAttributes::Thin, 2, false, true, 0.02},    {0, UserLineAttributes::Medium, 1, false, false, 0.05},
        {0, UserLineAttributes::Thick, 2, true, false, 0.004},  {4, UserLineAttributes::Thin, 1, false, false, 0.08},
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        UserPlotSettings::setTrackColorMode(c.colourMode);
        FastLine header = trackHeader(c.style, c.width);
        header.setCloseLine(c.closed);
        if (c.note) header.setNoteId(2);
        for (const TestPlotView& view : views) {
            const std::vector<FastLinePointData> points = wander(seed++, 700, c.spread, 56.6, 10.4);
            LineShape shape(view.getClientRect(), c.colourMode, c.closed);
            FastLine whole = header;
            for (std::size_t k = 0; k < points.size(); ++k) {
                shape.append(view.geo2Client(points[k].getPos()), points[k]);
                whole.appendPointData(points[k]);
                if (k % 97 != 3 && k + 1 != points.size()) continue;
                const GeoPos latest = points[k].getPos().rhumbDestination(30.0, c.spread * 30.0);
                QImage expected = blank(view);
                {
                    FastLine plain = whole;
                    plain.appendPoint(latest);
                    QPainter painter(&expected);
                    plain.paint(painter, view, false, false);
                }
                QImage drawn = blank(view);
                {
                    QPainter painter(&drawn);
                    header.paintShape(painter, view, shape, view.geo2Client(latest));
                }
                // A line that has grown past what a shape keeps was thinned:
                // it paints near the whole line, not pixel for pixel.
                if (shape.getTolerance() > 0.0) {
                    const DrawnApart apart = shapeApartFromWhole(view, shape, header, whole, latest);
                    ASSERT_LE(apart.farthest, reachOf(shape)) << "style " << c.style << ", width " << c.width
                                                              << ", colours " << c.colourMode << ", after " << k + 1;
                    continue;
                }
                ASSERT_TRUE(drawn == expected) << "style " << c.style << ", width " << c.width << ", colours "
                                           << c.colourMode << (c.closed ? ", closed" : "") << ", spread " << c.spread
                                           << ", after " << k + 1 << " points: first difference at "
                                           << firstDifference(drawn, expected);
            }
        }
    }
}

TEST_F(LineShapeTest, ALineLongOnlyOutsideTheViewOrOnThePixelsItHasKeepsFewPoints) {
    // Beside the view, the line wanders freely; inside, it drifts a hundredth
    // of a pixel a point, 200 pixels in all.
    const struct {
        const char* what;
        int colourMode;
        std::vector<FastLinePointData> points;
        std::size_t most;
    } cases[] = {
        {"far west of the view", 0, wander(11, kPoints, 0.005, 56.0, 2.0), 10},
        {"far west of the view, in colours", 1, wander(12, kPoints, 0.005, 56.0, 2.0), 10},
        {"far north of the view", 2, wander(13, kPoints, 0.005, 61.0, 10.0), 10},
        {"drifting slowly in the view", 0, {}, 450},
        {"drifting slowly in the view, in colours", 2, {}, 450},
    };
    for (const auto& c : cases) {
        std::vector<FastLinePointData> points = c.points;
        if (points.empty())
            for (int k = 0; k < kPoints; ++k) {
                FastLinePointData point(GeoPos(56.5 + k * 0.000003, 10.0 + k * 0.0001));
                point.setDepth(std::floor(k / 700.0));
                points.push_back(point);
            }
        LineShape shape(view.getClientRect(), c.colourMode, false);
        for (const FastLinePointData& point : points) shape.append(view.geo2Client(point.getPos()), point);
        EXPECT_LT(shape.getClientPoints().size(), c.most) << c.what;
        EXPECT_LT(shape.getSegments().size(), 2 * c.most) << c.what;
        EXPECT_LT(shape.heldBytes(), 64 * c.most) << c.what << ": of " << kPoints << " points";
    }
}

TEST_F(LineShapeTest, ALineGoingToAndFroKeepsABoundedShapeThatPaintsNearTheWholeLineAndEndsWhereItEnds) {
    // A ship on station: 20000 points to and fro between two marks, with a
    // pixel or two of wander, within a few pixels of each other or across the
    // view (where its lines do not yet cover every pixel between the marks).
    const struct {
        const char* what;
        double pixelsApart;
        int colourMode;
        // Of the pixels the whole line draws, how many the shape may draw or
        // leave out besides: on a few pixels, the thinned track may miss or add
        // some of the blob's edge (all within 2 pixels, the blob's own width).
        double mostOnlyInOne;
    } cases[] = {
        {"8 pixels", 8.0, 0, 0.4},           {"8 pixels, in colours by speed", 8.0, 1, 0.4},
        {"8 pixels, in colours by depth", 8.0, 2, 0.4}, {"300 pixels", 300.0, 0, 0.25},
        {"300 pixels, in colours by depth", 300.0, 2, 0.25},
    };
    unsigned seed = 40;
    for (const auto& c : cases) {
        UserPlotSettings::setTrackColorMode(c.colourMode);
        const FastLine header = trackHeader(0, UserLineAttributes::Thin);
        std::mt19937 random(seed++);
        std::normal_distribution<double> wander(0.0, 0.012);
        LineShape shape(view.getClientRect(), c.colourMode, false);
        FastLine whole = header;
        const int legs = c.pixelsApart < 20.0 ? 4 : 40;
        QPoint last;
        for (int k = 0; k < kPoints; ++k) {
            const int along = k % (2 * legs);
            const double share = along < legs ? along / double(legs) : (2 * legs - along) / double(legs);
            FastLinePointData point(GeoPos(56.5 + wander(random), 10.5 + share * c.pixelsApart / 100.0 + wander(random)));
            point.setSpeed(6.0 + k % 7);
            point.setDepth(20.0 + (k / 50) % 9);
            last = view.geo2Client(point.getPos());
            shape.append(last, point);
            whole.appendPointData(point);
            ASSERT_LE(shape.getClientPoints().size(), LineShape::kMostPoints) << c.what << ", after " << k + 1;
            ASSERT_LE(shape.getSegments().size(), LineShape::kMostPoints) << c.what << ", after " << k + 1;
        }
        EXPECT_GT(shape.getTolerance(), 0.0) << c.what;
        EXPECT_LT(shape.heldBytes(), 2 * LineShape::kMostPoints * (sizeof(QPoint) + sizeof(LineShape::Segment)))
            << c.what;
        // The track ends exactly where the ship is.
        EXPECT_EQ(shape.getClientPoints().back(), last) << c.what;
        EXPECT_EQ(shape.getLastPoint(), last) << c.what;
        if (c.colourMode != 0) {
            EXPECT_EQ(shape.getSegments().back().to, last) << c.what;
        }

        const GeoPos latest = whole.getPointPos(kPoints - 1).rhumbDestination(30.0, 0.05);
        const DrawnApart apart = shapeApartFromWhole(view, shape, header, whole, latest);
        EXPECT_LE(apart.farthest, reachOf(shape)) << c.what << ", thinned to " << shape.getTolerance() << " pixels";
        EXPECT_LE(apart.drawnByOneOnly, c.mostOnlyInOne * apart.drawnByExpected)
            << c.what << ": " << apart.drawnByOneOnly << " of " << apart.drawnByExpected << " pixels";
    }
}

TEST_F(LineShapeTest, AThinningKeepsWhatAPictureHoldsOfTheShapeToTheElementsItKeeps) {
    // A picture takes the shape at every paint, all but its newest element;
    // paints come every point, or every 100.
    for (const int colourMode : {0, 1}) {
        for (const int paintEvery : {1, 100}) {
            LineShape shape(view.getClientRect(), colourMode, false);
            const std::vector<FastLinePointData> points = wander(21, 3000, 0.01, 56.0, 10.5);
            for (std::size_t k = 0; k < points.size(); ++k) {
                shape.append(view.geo2Client(points[k].getPos()), points[k]);
                const std::size_t count = shape.getElementCount();
                ASSERT_LT(shape.getCachedCount(), std::max<std::size_t>(count, 1))
                    << "colours " << colourMode << ", paints every " << paintEvery << ", after " << k + 1;
                if (k % paintEvery == 0 && count > 0) shape.setCached(1, count - 1);
            }
            EXPECT_GT(shape.getTolerance(), 0.0) << "colours " << colourMode << ": the shape was thinned";
        }
    }
}
