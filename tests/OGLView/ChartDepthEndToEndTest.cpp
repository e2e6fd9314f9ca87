// A chart window over a synthetic seabed with contour colours, contour lines
// and the cursor depth on, and the 3D view attached to it as the kernel does.
#include "ColorGrades/ColorGradesManager.h"
#include "MDIChildWnd/ChartDepthFixture.h"
#include "OGLView/OGLDialog.h"
#include "OGLViewTestSupport.h"
#include "Registry/Registry.h"
#include "TriangleAPI/TriangleAPI.h"

#include <QDialog>

using namespace chartdepthtest;
using ::testing::DoubleNear;

namespace {

class NoKernel : public OGLDialogHost {
public:
    void oglDialogCloses() override {}
    void resetTriangleAPI() override {}
    Vessel* getVessel() override { return nullptr; }
    bool getArpaTargets(std::vector<ArpaTarget*>&) override { return false; }
};

class ChartDepthEndToEndTest : public ChartDepthFixture {};

TEST_F(ChartDepthEndToEndTest, BandsLinesCursorDepthAndTheSurfaceInThe3DView) {
    ColorGradesManager::getInstance();
    setContoursColorGrade(ColorGradeParams{10, 30, 5, 5});
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setShowContourColors(true);
    settings->setShowContourLines(true);
    settings->setMapCursorShowDepth(true);
    settings->setShowSeamapIn3d(true);
    settings->setContourLineAttributes(UserLineAttributes(0, 0, ColorRGBA(255, 0, 255, 255)));
    paint();

    // Bands over the chart, half transparent, and the 15, 20 and 25 m lines.
    const QImage& chart = window->getClientBitmap();
    const auto lineNear = [&](int column) {
        for (int x = column - 4; x <= column + 4; ++x) {
            const QColor c = chart.pixelColor(x, 300);
            if (c.red() > 200 && c.blue() > 200 && c.green() < 200) return true;
        }
        return false;
    };
    EXPECT_TRUE(lineNear(250));
    EXPECT_TRUE(lineNear(500));
    EXPECT_TRUE(lineNear(750));
    EXPECT_FALSE(lineNear(375)) << "between two levels";
    EXPECT_NE(chart.pixelColor(100, 300), chart.pixelColor(900, 300));
    EXPECT_NE(chart.pixelColor(100, 300), QColor(200, 220, 240));

    // The depth under the pointer is the seabed's.
    for (const QPoint p : {QPoint(300, 250), QPoint(640, 520)}) {
        ::testing::Mock::VerifyAndClearExpectations(&input);
        EXPECT_CALL(input, setDepthAtCursor(DoubleNear(seabedAt(p), 0.05))).Times(1);
        moveTo(p);
    }

    // The 3D view, straight down onto the seabed without sea surface and box.
    writeRegistryFloat(OGLDialog::RegistryKey, "elevation", 0.0f);
    writeRegistryBool(OGLDialog::RegistryKey, "show sea surface", false);
    writeRegistryBool(OGLDialog::RegistryKey, "show box frame", false);
    NoKernel kernel;
    OGLDialog view(&kernel);
    ASSERT_TRUE(view.create(nullptr));
    view.window()->resize(400, 300);
    view.window()->show();
    const QImage empty = view.renderPicture();
    layers->attachOGLDialog(&view);
    EXPECT_EQ(view.getChartWindow(), window.get());
    EXPECT_GT(view.getSurface().getTriangulationData().getMesh().getNumberOfTriangles(), 100);
    EXPECT_NEAR(view.getZFactor(), 1.0 / library->getMetresPerPixel(), 1e-6) << "a metre as long as on the chart";
    ASSERT_NE(view.getSurface().getMapTexture(), nullptr);
    const QImage shown = view.renderPicture();
    const QPoint middle(200, 150);
    EXPECT_NE(shown.pixelColor(middle), empty.pixelColor(middle)) << "the seabed shows in the middle";
    // The chart's background colour, lit: blue above red.
    EXPECT_GT(shown.pixelColor(middle).blue(), shown.pixelColor(middle).red());

    // The cursor line stands where the chart cursor is.
    view.setChartCursor(500, 400);
    const QImage withCursor = view.renderPicture();
    EXPECT_GT(withCursor.pixelColor(middle).green(), withCursor.pixelColor(middle).red() + 50);

    window.reset();
    EXPECT_EQ(view.getChartWindow(), nullptr) << "the view forgets a chart window that goes";
    view.destroyWindow();
}

} // namespace
