// The 3D drawing of symbols, trails and the stern marker, rendered in memory and
// looked at from above.
#include "KernalSettings/KernalSettings.h"
#include "OGLObject/GL.h"
#include "OGLObject/OffscreenGLContext.h"
#include "Vessel/MovingObjectSymbol.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "VesselTestSupport.h"

#include <gtest/gtest.h>

using namespace vesseltest;

namespace {

// Each test gets its own 200 by 200 context, cleared to opaque white, so a pixel of another colour
// means that something was drawn there.
class SymbolGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.isValid());
        ASSERT_TRUE(context.makeCurrent());
        // Window pixels from the centre, y upwards, z towards the viewer.
        glViewport(0, 0, 200, 200);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel with the origin in the middle, so a point (x, y) lands on image
        // pixel (100 + x, 100 - y).
        glOrtho(-100, 100, -100, 100, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Without depth test or lighting, later shapes cover earlier ones and the pen and brush
        // colours reach the pixels unshaded.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        settings.alphaPercent = 100;
        settings.minimumPixelSize = 40;
        settings.penColor = RGB(0, 160, 0);
        settings.brushColor = RGB(200, 0, 0);
    }
    // Reads the picture back on the first call and answers from that copy afterwards. After more
    // drawing, image must be reset or fetched again, or the answer describes the older picture.
    bool painted(int x, int y) {
        if (image.isNull()) image = context.toImage();
        return image.pixel(x, y) != 0xFFFFFFFFu;
    }

    OffscreenGLContext context{200, 200};
    QImage image;
    MovingObjectSettings settings;
    FlatChartView view{GeoPos(55.0, 10.0), 10.0, 200, 200};
};

TEST_F(SymbolGLTest, SymbolsPointAlongTheHeading) {
    // Image pixels with y downwards: the first must be painted, the second must stay white. For
    // type 0 the first lies abeam, not ahead: at heading 90 it is (100, 76), 24 pixels north of
    // the centre.
    const struct {
        int symbolType;
        double heading;
        int aheadX, aheadY, asternX, asternY;
    } cases[] = {
        {1, 90, 122, 100, 78, 100}, {1, 0, 100, 78, 100, 122}, {0, 90, 100, 76, 124, 100},
        {0, 0, 124, 100, 100, 76},  {2, 90, 145, 100, 100, 115}, {2, 0, 100, 55, 145, 100},
    };
    for (const auto& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        // Drops the copy kept from the previous case, which painted() would otherwise go on
        // reading.
        image = QImage();
        settings.symbolType = c.symbolType;
        settings.length = 100.0;
        settings.width = 20.0;
        // At one metre per pixel the 100 by 20 hull exceeds the minimum size of 40: 45 pixels
        // ahead lies inside it, 15 abeam outside.
        view.mpp = 1.0;
        PlainMovingObject vessel(MovingObject::KindOwnVessel, view.centre);
        vessel.setHeading(c.heading);
        vessel.createSymbol(settings);
        vessel.paintGL(view);
        // For the ECDIS own ship: the beam box lies across the heading, the rings
        // end 20 pixels out. For the hull: 50 pixels ahead of the antenna, 10 to
        // either side.
        EXPECT_TRUE(painted(c.aheadX, c.aheadY)) << c.symbolType << "/" << c.heading;
        EXPECT_FALSE(painted(c.asternX, c.asternY)) << c.symbolType << "/" << c.heading;
    }
}

TEST_F(SymbolGLTest, EcdisTargetIsABandBetweenTwoTriangles) {
    settings.symbolType = 0;
    FakeTarget target(view.centre);
    target.setHeading(90.0);
    target.createSymbol(settings);
    target.paintGL(view);
    // Pointing east: the tip 26.7 pixels out, the band around an empty middle.
    EXPECT_TRUE(painted(124, 100));
    EXPECT_FALSE(painted(100, 100));
    EXPECT_FALSE(painted(75, 100));
    EXPECT_EQ(image.pixelColor(87, 100).green() > 100 || image.pixelColor(87, 100).red() > 100, true);
}

TEST_F(SymbolGLTest, DisplayListIsRebuiltOnEveryPaint) {
    PlainMovingObject vessel(MovingObject::KindOwnVessel, view.centre);
    vessel.createSymbol(settings);
    ASSERT_TRUE(vessel.getSymbol()->getUseDisplayList());
    vessel.paintGL(view);
    // OpenGL never hands out 0 as a list name, so 0 stands for no list.
    EXPECT_NE(vessel.getSymbol()->getDisplayListId(), 0u);

    KernalSettings::getInstance()->setUseOpenGLDisplayLists(false);
    vessel.createSymbol(settings);
    vessel.paintGL(view);
    EXPECT_EQ(vessel.getSymbol()->getDisplayListId(), 0u);
    EXPECT_TRUE(painted(100, 80));
}

TEST_F(SymbolGLTest, PastHistoryDiscsFade) {
    PlainMovingObject vessel(MovingObject::KindOwnVessel, view.centre);
    vessel.createSymbol(settings);
    // Discs 16 pixels apart with a radius of at most 6 don't overlap, so each centre shows a
    // single blend. The last one added, at x = 164, is the newest.
    for (int k = 0; k < 10; ++k) {
        vessel.setPosition(view.client2Geo(QPoint(20 + 16 * k, 170)));
        vessel.addPastHistoryPoint();
    }
    // Moves the vessel 130 pixels above the row, so that its own symbol doesn't cover the discs.
    vessel.setPosition(view.client2Geo(QPoint(100, 40)));
    vessel.paintGL(view);
    // Red over white lowers green as opacity grows, which makes green the measure of fading.
    const QColor newest = context.toImage().pixelColor(20 + 16 * 9, 170);
    const QColor oldest = context.toImage().pixelColor(20, 170);
    EXPECT_LT(newest.green(), 255) << "the newest disc is the most opaque";
    EXPECT_LT(newest.green(), oldest.green());
    EXPECT_EQ(context.toImage().pixel(20 + 16 * 9, 160), 0xFFFFFFFFu) << "radius 6 at most";
}

TEST_F(SymbolGLTest, SternMarkerIsDrawnBelowTheSurface) {
    Vessel vessel(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    vessel.setHeading(0.0);
    // Centred on the vessel at 4 metres per pixel, so 200 m astern comes out at y = 150.
    FlatChartView near(vessel.getOwnPosition().lastKnown(), 4.0, 200, 200);
    vessel.paintSternMarkerGL(near, 1.0);
    EXPECT_FALSE(painted(100, 125)) << "only while the flag is on";

    KernalSettings::getInstance()->setShowSternMarker(true);
    vessel.paintSternMarkerGL(near, 1.0);
    // The check above already filled image, so it has to be fetched again to show the marker.
    image = context.toImage();
    // 200 m astern is 50 pixels down; the black lines run there from the vessel.
    EXPECT_TRUE(painted(100, 125));
    bool green = false;
    // Asking for strong green and weak red rules out both the white background and the black
    // lines.
    for (int x = 95; x <= 105; ++x) green = green || (image.pixelColor(x, 160).green() > 100 && image.pixelColor(x, 160).red() < 100);
    EXPECT_TRUE(green) << "the marker's figure in green";
}

} // namespace
