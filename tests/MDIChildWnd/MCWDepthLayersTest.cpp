// The chart window's depth layers over a synthetic seabed: the triangulation of
// the depths in view, the contour bands and lines, the mesh, the depth under
// the pointer and what the 3D view is handed.
#include "ChartDepthFixture.h"

#include "ColorGrades/ColorGradesManager.h"
#include "OGLObject/OGLZBuffer.h"
#include "TriangleAPI/TriangleAPI.h"

#include <QPainter>

#include <cmath>

using namespace chartdepthtest;
using ::testing::_;
using ::testing::DoubleNear;

namespace {

// Checks what is derived from the depths in view, from the triangulated surface to the contours,
// the mesh picture, the depth at the cursor and the 3D view's texture. Tests change KernalSettings
// or the contour grade, then paint or ask for a result, because a changed setting shows only in
// what is built afterwards. The synthetic seabed runs from about 10 m to 30 m across the width of
// the view with 20 m in the middle, so expected depths follow from a pixel's column. The 3D view
// is a double that records what it was handed.
class MCWDepthLayersTest : public ChartDepthFixture {};

TEST_F(MCWDepthLayersTest, TheDepthsInViewAreAveragedIntoTheGridAndTriangulated) {
    // Sets the bins per side, so 16 gives 16 x 16 = 256 points.
    KernalSettings::getInstance()->setDepthCellResolution(16);
    TriangleAPI* surface = library->getTriangleAPI();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(library->getTriangleAPI(), surface) << "cached";
    // Counts how often the depths were gathered; the second request above must not have added to
    // it.
    EXPECT_EQ(library->collections, 1);
    const TriangleMesh& mesh = surface->getTriangleMesh();
    EXPECT_EQ(mesh.getNumberOfPoints(), 256) << "one point per bin of a 16 x 16 grid";
    const std::vector<float>& xyz = mesh.getPoints();
    // Three floats make one point, measured from the middle of the 1000 x 800 view with y pointing
    // up. Columns 0 to 999 become x from -500 to 499, and rows 0 to 799 become y from 400 down to
    // -399, which is why the open end is on the right for x and at the bottom for y.
    for (std::size_t i = 0; i < xyz.size(); i += 3) {
        const float x = xyz[i], y = xyz[i + 1], z = xyz[i + 2];
        EXPECT_GE(x, -500);
        EXPECT_LT(x, 500);
        EXPECT_GT(y, -400);
        EXPECT_LE(y, 400);
        // x from the centre column, z the negated depth of the seabed there.
        EXPECT_NEAR(-z, seabedAt(QPoint(static_cast<int>(x) + 500, 400)), 0.05) << x;
    }
    EXPECT_GT(surface->getTriangleMesh().getNumberOfTriangles(), 400);

    window->resetTriangleAPI();
    // getTriangulation only reports what is there, while getTriangleAPI would build the surface
    // again.
    EXPECT_EQ(library->getTriangulation(), nullptr) << "a reset drops it";
    // Switches off the depth source, so the next request has nothing to build from and returns
    // null.
    KernalSettings::getInstance()->setUseCMapIn3d(false);
    EXPECT_EQ(library->getTriangleAPI(), nullptr) << "no source, no surface";
}

TEST_F(MCWDepthLayersTest, AutomaticContourColoursFollowTheDepthRange) {
    ColorGradesManager::getInstance();
    // The limits and the step are starting values that must be replaced; theme 3 is there to show
    // that it is not.
    setContoursColorGrade(ColorGradeParams{0.0f, 10.0f, 2.0f, 3});
    KernalSettings::getInstance()->setAutoContourColors(true);
    // Building the surface is what stores the new grade, so it has to happen before the grade is
    // read.
    ASSERT_NE(library->getTriangleAPI(), nullptr);
    const ColorGradeParams stored = getContoursColorGrade();
    // The shallowest and deepest grid averages, a little inside the seabed's range.
    EXPECT_NEAR(stored.min, 10.0, 0.5);
    EXPECT_NEAR(stored.max, 30.0, 0.5);
    // A fifth of the range: from about 10 to 30 m the step is about 4 m.
    EXPECT_NEAR(stored.step, (stored.max - stored.min) * 0.2, 1e-4);
    EXPECT_EQ(stored.theme, 3) << "the theme is kept";
}

TEST_F(MCWDepthLayersTest, ContourLevelsComeFromTheContourGrade) {
    ColorGradesManager::getInstance();
    // Levels are negated depths in rising order, and the deeper limit is left out: 0 to 10 by 2
    // means the depths 0, 2, 4, 6 and 8, listed as -8 to 0. Limits given the wrong way round count
    // as if swapped. A zero step, an empty range or a step larger than the range gives no level at
    // all.
    const struct {
        ColorGradeParams grade;
        std::vector<double> levels;
    } cases[] = {
        {{0, 10, 2, 5}, {-8, -6, -4, -2, 0}},
        {{10, 0, 2, 5}, {-8, -6, -4, -2, 0}},
        {{10, 30, 5, 5}, {-25, -20, -15, -10}},
        {{0, 10, 0, 5}, {}},
        {{5, 5, 1, 5}, {}},
        {{0, 1, 2, 5}, {}},
        // A negative step gives no level, whichever way round the limits are.
        {{0, 10, -2, 5}, {}},
        {{10, 0, -2, 5}, {}},
    };
    for (const auto& c : cases) {
        setContoursColorGrade(c.grade);
        const auto* result = layers->getContours(*window);
        if (c.levels.empty()) {
            // No levels means a null result, not one with an empty list.
            EXPECT_EQ(result, nullptr);
            continue;
        }
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->levels, c.levels);
    }
    // On the seabed the 20 m line runs north and south through the middle of
    // the view, in client pixels.
    setContoursColorGrade(ColorGradeParams{20, 21, 1, 5});
    // A grade from 20 to 21 by 1 leaves just one level, at 20 m, so all segments belong to that
    // line.
    const auto* result = layers->getContours(*window);
    ASSERT_NE(result, nullptr);
    ASSERT_FALSE(result->segments.empty());
    for (const ContourSegment& s : result->segments) {
        // The line is traced through triangles between averaged points, so it may lie a few pixels
        // off the exact column.
        EXPECT_NEAR(s.x1, 500, 3) << s.y1;
        EXPECT_GE(s.y1, 0);
        EXPECT_LE(s.y1, 800);
    }
}

TEST_F(MCWDepthLayersTest, BandsAndLinesLieOverTheChart) {
    ColorGradesManager::getInstance();
    setContoursColorGrade(ColorGradeParams{10, 30, 5, 5});
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setShowContourColors(true);
    settings->setShowContourLines(true);
    // The percentage is a transparency: 0 paints the bands opaque.
    settings->setContourColorAlphaPercent(0);
    settings->setContourLineAttributes(UserLineAttributes(0, 0, ColorRGBA(255, 0, 255, 255)));
    paint();
    const QImage& client = window->getClientBitmap();
    // The 20 m line at the middle column; bands of the grade's colours beside it.
    bool line = false;
    // Seven columns are searched because the line can lie up to three dots from the middle.
    for (int x = 497; x <= 503; ++x) line = line || client.pixelColor(x, 300) == QColor(255, 0, 255);
    EXPECT_TRUE(line);
    const QColor west = client.pixelColor(150, 300);
    const QColor east = client.pixelColor(850, 300);
    EXPECT_NE(west, east) << "shallow and deep bands differ";
    EXPECT_NE(west, QColor(200, 220, 240)) << "the band covers the chart background";
    EXPECT_EQ(layers->getTriangleMeshBitmap().pixelColor(150, 300).alpha(), 255) << "opaque at 0 %";

    settings->setContourColorAlphaPercent(90);
    // Needed because the mesh picture keeps the old transparency until the next paint.
    paint();
    // 90 percent transparent leaves a tenth of 255, which is 25.5, cut to 25.
    EXPECT_EQ(layers->getTriangleMeshBitmap().pixelColor(150, 300).alpha(), 25);
}

TEST_F(MCWDepthLayersTest, MeshLinesAreDrawnOnlyWithTheGridSwitch) {
    paint();
    // A null image, not a transparent one, stands for no mesh.
    EXPECT_TRUE(layers->getTriangleMeshBitmap().isNull()) << "nothing on: no mesh picture";
    KernalSettings::getInstance()->setShow3dGrid(true);
    paint();
    const QImage& mesh = layers->getTriangleMeshBitmap();
    ASSERT_FALSE(mesh.isNull());
    int drawn = 0;
    for (int x = 0; x < mesh.width(); ++x)
        if (mesh.pixelColor(x, 400).alpha() != 0) ++drawn;
    EXPECT_GT(drawn, 10) << "edges cross the middle row";
    // Takes the first drawn pixel of the middle row. The count above has shown that there are
    // some; without any, the colour would be invalid.
    const QColor edge = [&] {
        for (int x = 0; x < mesh.width(); ++x)
            if (mesh.pixelColor(x, 400).alpha() != 0) return mesh.pixelColor(x, 400);
        return QColor();
    }();
    EXPECT_EQ(edge.red(), 200);
    EXPECT_EQ(edge.green(), 0);
}

TEST_F(MCWDepthLayersTest, TheCursorDepthIsTheSurfaceUnderThePointer) {
    KernalSettings::getInstance()->setMapCursorShowDepth(true);
    paint();
    // The buffer has to exist before the pointer moves, since the depth at the cursor is taken
    // from the surface.
    ASSERT_NE(layers->getZBuffer(), nullptr) << "made with the chart";
    for (const QPoint p : {QPoint(120, 200), QPoint(500, 400), QPoint(880, 700)}) {
        ::testing::Mock::VerifyAndClearExpectations(&input);
        // Set before the move, because the move itself brings the call. The tolerance of 0.05
        // allows for the surface being built from averages.
        EXPECT_CALL(input, setDepthAtCursor(DoubleNear(seabedAt(p), 0.05))).Times(1);
        moveTo(p);
    }
    // Off the surface (its rim lies inside the window's edges) no depth is given.
    ::testing::Mock::VerifyAndClearExpectations(&input);
    EXPECT_CALL(input, setDepthAtCursor(_)).Times(0);
    moveTo(QPoint(1, 1));
}

TEST_F(MCWDepthLayersTest, WithoutDepthSourcesNothingIsBuilt) {
    KernalSettings* settings = KernalSettings::getInstance();
    // The source is off while the switches that would use it are on, so the missing depths alone
    // explain why nothing is built.
    settings->setUseCMapIn3d(false);
    settings->setMapCursorShowDepth(true);
    settings->setShowContourColors(true);
    ViewLinkDouble view;
    layers->attachOGLDialog(&view);
    paint();
    EXPECT_EQ(layers->getZBuffer(), nullptr);
    EXPECT_EQ(layers->getContours(*window), nullptr);
    // The view is still handed a surface, so it does not go on showing an older one.
    EXPECT_GE(view.surfaces, 1);
    EXPECT_TRUE(view.data.getMesh().getTriangles().empty()) << "the 3D view gets an empty surface";
    EXPECT_EQ(view.chart, window.get());
}

TEST_F(MCWDepthLayersTest, TheTextureFollowsTheThreeSettings) {
    ViewLinkDouble view;
    layers->attachOGLDialog(&view);
    KernalSettings* settings = KernalSettings::getInstance();
    // Gives the window a mesh picture, which the "background" and "library+mesh" rows need.
    settings->setShow3dGrid(true);
    paint();
    const QColor background(200, 220, 240);
    // With the seamap off, the user-plot switch has no picture of its own to add, and the 2D
    // layers lie on the plain background. With it on, the library image is the base: user plots
    // turn it into the chart image, 2D layers add the mesh, and both together give the client
    // image.
    const struct {
        bool seamap, userPlots, layers2d;
        const char* want;
    } cases[] = {
        {false, false, false, "none"},    {false, true, true, "background"}, {true, false, false, "library"},
        {true, false, true, "library+mesh"}, {true, true, false, "chart"},    {true, true, true, "client"},
    };
    for (const auto& c : cases) {
        settings->setShowSeamapIn3d(c.seamap);
        settings->setShowUserPlotLayerIn3d(c.userPlots);
        settings->setShow2dIn3d(c.layers2d);
        // Only the texture is put together again here; the images it draws on still come from the
        // paint above.
        layers->updateOGLTexture(*window);
        const std::string want = c.want;
        if (want == "none") {
            EXPECT_FALSE(view.texture.has_value());
            continue;
        }
        ASSERT_TRUE(view.texture.has_value()) << want;
        // The texture covers the whole client area, whichever picture was chosen.
        EXPECT_EQ(view.textureRect, (RECT{0, 0, 1000, 800}));
        if (want == "background") {
            EXPECT_EQ(view.texture->pixelColor(500, 50).rgb() | 0xFF000000u, QColor(background).rgb()) << "off the mesh";
            bool mesh = false;
            // Stops at the first pixel of the middle row that differs from the background, since
            // one is proof enough.
            for (int x = 0; x < 1000 && !mesh; ++x) mesh = view.texture->pixelColor(x, 400) != background;
            EXPECT_TRUE(mesh) << "with the mesh drawn over it";
        } else if (want == "library") {
            EXPECT_EQ(*view.texture, window->getLibraryBitmap());
        } else if (want == "library+mesh") {
            EXPECT_NE(*view.texture, window->getLibraryBitmap());
        } else if (want == "chart") {
            EXPECT_EQ(*view.texture, window->getChartBitmap());
        } else {
            EXPECT_EQ(*view.texture, window->getClientBitmap());
        }
    }
    // Without any depth layer switched on, the plain background alone.
    settings->setShow3dGrid(false);
    // Paints again so that the mesh picture from the grid is gone before the texture is made.
    paint();
    settings->setShowSeamapIn3d(false);
    settings->setShow2dIn3d(true);
    layers->updateOGLTexture(*window);
    ASSERT_TRUE(view.texture.has_value());
    // The middle of the view, which the surface covers, so a leftover mesh or band could show
    // here.
    EXPECT_EQ(view.texture->pixelColor(500, 400).rgb() | 0xFF000000u, QColor(background).rgb());
}

TEST_F(MCWDepthLayersTest, TheViewForgetsAChartWindowThatGoes) {
    ViewLinkDouble view;
    layers->attachOGLDialog(&view);
    ASSERT_EQ(view.chart, window.get());
    EXPECT_GE(view.repaints, 1) << "handed the surface and repainted at once";
    // Destroys the window while the view and the layers object live on, so both must have let go
    // of it by the time this returns.
    window.reset();
    EXPECT_EQ(view.chart, nullptr);
    EXPECT_FALSE(layers->hasOGLDialog());
}

} // namespace
