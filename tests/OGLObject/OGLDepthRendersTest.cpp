// The chart window's two off-screen pictures of the depth surface: the depth
// picture read back through getDepthAt, and the contour colours.
#include "GLTestSupport.h"
#include "ColorGrades/ColorGradesManager.h"
#include "OGLObject/DIBSection.h"
#include "OGLObject/OGLContourRender.h"
#include "OGLObject/OGLZBuffer.h"

#include <QPainter>

#include <cmath>

using namespace ogltest;

namespace {

// The plane through three points, evaluated at (x, y).
double planeAt(const Point3D& a, const Point3D& b, const Point3D& c, double x, double y) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    return a.z - (nx * (x - a.x) + ny * (y - a.y)) / nz;
}

// Client pixel (column, row) of the surface point (x, y) in a W x H window.
int column(double x, int w) { return static_cast<int>(std::floor(x + (w >> 1))); }
int row(double y, int h) { return h - 1 - static_cast<int>(std::floor(y + (h >> 1))); }
// The surface point at the centre of a client pixel.
double pixelX(int col, int w) { return col + 0.5 - (w >> 1); }
double pixelY(int r, int h) { return (h - 1 - r) + 0.5 - (h >> 1); }

TEST(DIBSectionTest, RowsAreWholeMultiplesOfFourPixelsAndCountFromTheBottom) {
    DIBSection section;
    section.create(5, 3, 24);
    EXPECT_EQ(section.getStride(), 8);
    std::array<std::uint8_t, 4> pixel{};
    EXPECT_FALSE(section.getPixel(5, 0, pixel));
    EXPECT_FALSE(section.getPixel(0, 3, pixel));
    // The top-left pixel is the first of the last row of the bits.
    std::uint8_t* lastRow = section.bits() + 2 * 8 * 4;
    lastRow[0] = 10;
    lastRow[1] = 20;
    lastRow[2] = 30;
    ASSERT_TRUE(section.getPixel(0, 0, pixel));
    EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{10, 20, 30, 0}));
    // Drawing copies the five columns asked for, not the eight of a row.
    QImage target(8, 3, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        section.draw(painter, 0, 0);
    }
    EXPECT_EQ(target.pixelColor(0, 0), QColor(10, 20, 30));
    EXPECT_EQ(target.pixelColor(4, 2), QColor(0, 0, 0));
    EXPECT_EQ(target.pixelColor(5, 0), QColor(255, 255, 255));
    section.release();
    EXPECT_EQ(section.bits(), nullptr);
    EXPECT_FALSE(section.getPixel(0, 0, pixel));
}

TEST(OGLZBufferTest, HeightRangeIsOrderedAndNeverEmpty) {
    const struct {
        float zmin, zmax;
        float wantMin, wantMax;
    } cases[] = {
        {-10, -50, -50, -10},
        {-50, -10, -50, -10},
        {-20, -20, -20, -20 + 1e-6f},
        {30, -5, -5, 30},
    };
    for (const auto& c : cases) {
        OGLZBuffer buffer;
        buffer.setup(0, 0, c.zmin, c.zmax);
        EXPECT_EQ(buffer.getZMin(), c.wantMin);
        EXPECT_EQ(buffer.getZMax(), c.wantMax);
        EXPECT_EQ(buffer.getRange(), c.wantMax - c.wantMin);
        EXPECT_GT(buffer.getRange(), 0.0f);
        EXPECT_FALSE(buffer.isInitialized()) << "a size of 0 makes no picture";
        EXPECT_EQ(buffer.render(nullptr), 0);
    }
}

class OGLZBufferRenderTest : public ::testing::Test {
protected:
    static constexpr int W = 120;
    static constexpr int H = 90;
    OGLZBuffer buffer;
};

TEST_F(OGLZBufferRenderTest, HeightsReadBackExactlyInsideEveryTriangle) {
    // A sloped triangle below the sea, one reaching above it (terrain), and one
    // lying wholly above it; each in a picture of its own z range.
    const struct {
        Point3D a, b, c;
    } cases[] = {
        {{-50, -40, -12.3}, {45, -30, -40.7}, {-10, 42, -5.1}},
        {{-50, -40, -8.0}, {45, -30, 25.5}, {-10, 42, 3.0}},
        {{-50, -40, 120.0}, {45, -30, 380.25}, {-10, 42, 240.0}},
    };
    for (const auto& c : cases) {
        auto d = triangulation({c.a, c.b, c.c});
        buffer.setup(W, H, static_cast<float>(d->getMinZ()), static_cast<float>(d->getMaxZ()));
        ASSERT_NE(buffer.render(d.get()), 0);
        // The centroid and a few other pixels inside the triangle.
        const double cx = (c.a.x + c.b.x + c.c.x) / 3, cy = (c.a.y + c.b.y + c.c.y) / 3;
        const std::pair<double, double> points[] = {{cx, cy}, {cx - 20, cy - 15}, {cx + 20, cy - 10}, {cx - 5, cy + 20}};
        for (const auto& [x, y] : points) {
            const int col = column(x, W), r = row(y, H);
            const auto z = buffer.getDepthAt(col, r);
            ASSERT_TRUE(z.has_value()) << x << "," << y;
            EXPECT_NEAR(*z, planeAt(c.a, c.b, c.c, pixelX(col, W), pixelY(r, H)), 0.01) << x << "," << y;
        }
    }
}

TEST_F(OGLZBufferRenderTest, NoSurfaceNoDepth) {
    auto d = triangulation({{-20, -20, -10}, {20, -20, -30}, {0, 20, -20}});
    EXPECT_FALSE(buffer.getDepthAt(60, 45).has_value()) << "not set up";
    buffer.setup(W, H, -30, -10);
    EXPECT_FALSE(buffer.getDepthAt(60, 45).has_value()) << "not rendered";
    ASSERT_NE(buffer.render(d.get()), 0);
    EXPECT_TRUE(buffer.getDepthAt(60, 45).has_value());
    EXPECT_FALSE(buffer.getDepthAt(5, 5).has_value()) << "beside the triangle";
    EXPECT_FALSE(buffer.getDepthAt(-1, 45).has_value());
    EXPECT_FALSE(buffer.getDepthAt(W, 45).has_value());
    EXPECT_FALSE(buffer.getDepthAt(60, H).has_value());

    EXPECT_NE(buffer.render(nullptr), 0) << "no triangulation: the picture is only cleared";
    EXPECT_FALSE(buffer.getDepthAt(60, 45).has_value());
    EXPECT_EQ(buffer.getSection().toImage().pixelColor(60, 45), QColor(0, 0, 0));
}

TEST_F(OGLZBufferRenderTest, FlatSurfaceReadsItsHeight) {
    auto d = triangulation({{-40, -30, -7.25}, {40, -30, -7.25}, {0, 30, -7.25}});
    buffer.setup(W, H, -7.25f, -7.25f);
    ASSERT_NE(buffer.render(d.get()), 0);
    const auto z = buffer.getDepthAt(60, 45);
    ASSERT_TRUE(z.has_value());
    EXPECT_NEAR(*z, -7.25, 0.001);
}

TEST_F(OGLZBufferRenderTest, ColourPictureEncodesTheHeights) {
    buffer.setup(W, H, -50, -10);
    const struct {
        float z;
        std::uint32_t code;
    } codes[] = {{-50, 0}, {-10, 16777215}, {-30, 8388607}, {-60, 0}, {0, 16777215}};
    for (const auto& c : codes) EXPECT_EQ(buffer.encodeHeight(c.z), c.code) << c.z;

    // A surface sloping from zmin at the left to zmax at the right: black at
    // the left end, white at the right, rising in between.
    auto d = triangulation({{-60, -45, -50}, {60, -45, -10}, {60, 45, -10}, {-60, 45, -50}});
    ASSERT_NE(buffer.render(d.get()), 0);
    const auto code = [&](int col) {
        std::array<std::uint8_t, 4> p{};
        EXPECT_TRUE(buffer.getSection().getPixel(static_cast<unsigned>(col), 45, p));
        return p[0] + 256u * p[1] + 65536u * p[2];
    };
    EXPECT_LT(code(0), 16777215u / 100);
    EXPECT_GT(code(W - 1), 16777215u / 100 * 99);
    EXPECT_LT(code(30), code(60));
    EXPECT_LT(code(60), code(90));
}

TEST_F(OGLZBufferRenderTest, OddWidthKeepsItsColumns) {
    auto d = triangulation({{-3, -3, -1}, {3, -3, -2}, {0, 3, -3}});
    buffer.setup(5, 6, -3, -1);
    EXPECT_EQ(buffer.getSection().getStride(), 8);
    ASSERT_NE(buffer.render(d.get()), 0);
    EXPECT_TRUE(buffer.getDepthAt(2, 3).has_value());
    EXPECT_FALSE(buffer.getDepthAt(5, 3).has_value());
    EXPECT_EQ(buffer.getSection().toImage().width(), 5);
}

TEST(OGLContourRenderTest, GradientColoursInsideTheRangeAndBlackOutside) {
    ColorGradesManager::getInstance();
    ASSERT_TRUE(setContoursColorGrade(ColorGradeParams{0.0f, 10.0f, 2.0f, 5}));
    constexpr int W = 120, H = 60;
    OGLContourRender render;
    render.setup(W, H, contoursGradient.getMinValue(), contoursGradient.getMaxValue());
    // Depth 5 over the left half, sloping to depth 15 at the right edge.
    auto d = triangulation({{-60, -30, -5}, {0, -30, -5}, {0, 30, -5}, {-60, 30, -5}, {60, -30, -15}, {60, 30, -15}});
    ASSERT_NE(render.render(d.get()), 0);
    const QImage picture = render.getSection().toImage();
    // A level surface under the white light from (1, 1, 1): 0.2 of the colour
    // from the ambient light and 1/sqrt(3) of it from the light.
    const COLORREF c = contoursGradient.getColor(5.0f);
    const double lit = 0.2 + 1.0 / std::sqrt(3.0);
    const QColor expected(static_cast<int>(std::lround(GetRValue(c) * lit)),
                          static_cast<int>(std::lround(GetGValue(c) * lit)),
                          static_cast<int>(std::lround(GetBValue(c) * lit)));
    EXPECT_TRUE(near(picture.pixelColor(20, 30), expected, 3)) << picture.pixelColor(20, 30).name().toStdString();
    EXPECT_NE(picture.pixelColor(70, 30), QColor(0, 0, 0)) << "depth 6.7, inside the range";
    EXPECT_EQ(picture.pixelColor(115, 30), QColor(0, 0, 0)) << "depth 14.6, beyond the range";

    // A shallower and a deeper level surface get different colours of the scale.
    auto shallow = triangulation({{-60, -30, -1}, {60, -30, -1}, {0, 30, -1}});
    ASSERT_NE(render.render(shallow.get()), 0);
    EXPECT_NE(render.getSection().toImage().pixelColor(60, 30), picture.pixelColor(20, 30));
}

} // namespace
