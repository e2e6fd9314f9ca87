// The 3D view driven by control id and by mouse events sent to its window.
#include "OGLView/OGLDialog.h"

#include "OGLObject/GLLibraries.h"
#include "OGLObject/OffscreenGLContext.h"
#include "OGLViewTestSupport.h"
#include "Registry/Registry.h"
#include "TriangleAPI/TriangleAPI.h"
#include "ZelvoDialog/CCheckComboBox.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/Controls.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace zelvo::platform;
using V = OGLDialog;

namespace {

// Stands in for the kernel and counts what the view asks of it. It acts on nothing: after
// oglDialogCloses the view is still there, so a test can tell the request from its effect. It has
// no vessel and no targets to offer.
class KernelDouble : public OGLDialogHost {
public:
    void oglDialogCloses() override { ++closes; }
    void resetTriangleAPI() override { ++resets; }
    Vessel* getVessel() override { return nullptr; }
    bool getArpaTargets(std::vector<ArpaTarget*>&) override { return false; }
    int closes = 0;
    int resets = 0;
};

// The kernel double is a member and the views are locals of the tests, so a view is gone before
// the host whose pointer it was given.
class OGLDialogTest : public ::testing::Test {
protected:
    // The view as the kernel opens it: window of its own, shown.
    std::unique_ptr<V> open() {
        auto view = std::make_unique<V>(&kernel);
        EXPECT_TRUE(view->create(nullptr));
        // The drag tests count on this size: half the width, 200 pixels, is the quarter turn in
        // LookAtCameraMovesItsEye.
        view->window()->resize(400, 300);
        view->window()->show();
        return view;
    }
    // sendEvent delivers at once, so the handler has run when this returns and the camera can be
    // read on the next line. Following Qt, `button` is the one that caused the event and `held`
    // are those down after it: a move has no button of its own, and a release no longer lists the
    // one let go.
    static void send(V& view, QEvent::Type type, const QPoint& p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(p), QPointF(view.window()->mapToGlobal(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(view.window(), &event);
    }
    // A drag of the button from `from` through the points.
    static void drag(V& view, Qt::MouseButton button, QPoint from, std::initializer_list<QPoint> through) {
        send(view, QEvent::MouseButtonPress, from, button, button);
        for (const QPoint& p : through) send(view, QEvent::MouseMove, p, Qt::NoButton, button);
        // The release comes at the last point of the path, so `through` needs at least one point.
        send(view, QEvent::MouseButtonRelease, *(through.end() - 1), button, Qt::NoButton);
    }
    // The index is set before the notification goes out, so the handler finds the new selection in
    // the list.
    static void choose(V& view, int id, int index) {
        lists::setCurSel(view.item(id), index);
        view.sendCommand(id, Notify::SelChange);
    }

    KernelDouble kernel;
};

TEST_F(OGLDialogTest, VerticalZoomAnimatesOverHalfASecondToExactlyItsChoice) {
    // The clock stands still except for advance(), which makes the halfway values exact and
    // independent of the speed of the machine.
    ScopedClockOverride clock(5000);
    auto view = open();
    QWidget* zoom = view->item(V::IDC_VERTICAL_ZOOM);
    ASSERT_EQ(lists::count(zoom), 12);
    EXPECT_EQ(lists::itemText(zoom, lists::curSel(zoom)), "1");
    const struct {
        int index;
        float target;
        float halfway;
    } steps[] = {{5, 10.0f, 5.5f}, {3, 2.0f, 6.0f}};
    // The second round starts where the first ended. From 1 to 10 the middle is (1 + 10) / 2 =
    // 5.5, and from 10 down to 2 it is 6. The picture is drawn before the zoom is read.
    for (const auto& s : steps) {
        ASSERT_EQ(lists::itemText(zoom, s.index), s.target == 10.0f ? "10" : "2");
        choose(*view, V::IDC_VERTICAL_ZOOM, s.index);
        EXPECT_TRUE(view->isAnimating());
        clock.advance(250);
        view->renderPicture();
        EXPECT_NEAR(view->getVerticalZoom(), s.halfway, 1e-4);
        // Together 510 ms, a little past the end: the zoom must stop at the target and not run on
        // beyond it.
        clock.advance(260);
        view->renderPicture();
        EXPECT_EQ(view->getVerticalZoom(), s.target) << "ends exactly on the choice";
        EXPECT_FALSE(view->isAnimating());
        EXPECT_EQ(view->getZFactor(), s.target) << "without a chart window a pixel is a metre";
    }
}

TEST_F(OGLDialogTest, ResolutionChoiceStoresItAndResetsTheTriangulation) {
    // Set before the view opens, because the list gets its selection from the setting on opening.
    KernalSettings::getInstance()->setDepthCellResolution(32);
    auto view = open();
    QWidget* resolution = view->item(V::IDC_DEPTHCELL_RESOLUTION);
    EXPECT_EQ(lists::itemData(resolution, lists::curSel(resolution)), 32);
    choose(*view, V::IDC_DEPTHCELL_RESOLUTION, 2);
    EXPECT_EQ(KernalSettings::getInstance()->getDepthCellResolution(), 64);
    // One reset in all, so filling the list while the window opened did not ask for a
    // triangulation.
    EXPECT_EQ(kernel.resets, 1);
}

TEST_F(OGLDialogTest, DragsTurnAndMoveTheLatitudeLongitudeCamera) {
    auto view = open();
    ASSERT_EQ(view->getViewMode(), 1);
    // Right button down by 10 pixels: 10^1.5 x 0.1 closer.
    drag(*view, Qt::RightButton, {200, 100}, {{200, 110}});
    EXPECT_NEAR(view->getLatLonCamera().distance, 1000.0 - std::pow(10.0, 1.5) * 0.1, 1e-3);
    // Left button upwards raises the elevation up to 90, downwards to 0 (the
    // pointer may leave the window while the button is held).
    drag(*view, Qt::LeftButton, {200, 290}, {{200, 280}});
    EXPECT_NEAR(view->getLatLonCamera().elevation, 45.0 + std::pow(10.0, 1.5) * 0.01, 1e-4);
    // The second move is 1180 pixels, worth some 405 degrees by the same formula, so the limit of
    // 90 has to hold it. The drag downwards below does the same for 0.
    drag(*view, Qt::LeftButton, {200, 290}, {{200, 280}, {200, -900}});
    EXPECT_EQ(view->getLatLonCamera().elevation, 90.0f);
    drag(*view, Qt::LeftButton, {200, 10}, {{200, 20}, {200, 1200}});
    EXPECT_EQ(view->getLatLonCamera().elevation, 0.0f);
    // Left button to the left turns the azimuth below 0, which wraps.
    drag(*view, Qt::LeftButton, {300, 150}, {{290, 150}});
    // Ten pixels to the left come to 0 - 0.316, stored as 359.684.
    EXPECT_NEAR(view->getLatLonCamera().azimuth, 360.0 - std::pow(10.0, 1.5) * 0.01, 1e-3);
    // Moves under the drag threshold change nothing.
    const V::LatLonCamera before = view->getLatLonCamera();
    drag(*view, Qt::RightButton, {100, 100}, {{103, 104}});
    EXPECT_EQ(view->getLatLonCamera().distance, before.distance);
}

TEST_F(OGLDialogTest, LookAtCameraMovesItsEye) {
    // The mode is read when the view opens, so it has to be in the registry before open().
    writeRegistryDword(V::RegistryKey, "view mode", 0);
    auto view = open();
    ASSERT_EQ(view->getViewMode(), 0);
    drag(*view, Qt::MiddleButton, {100, 100}, {{100, 120}});
    // The middle button is linear, unlike the left one: 20 pixels raise the eye by 2, a tenth for
    // each pixel.
    EXPECT_NEAR(view->getEye().getZ(), 2.0, 1e-9);
    // Left button down by 10: back along the look direction (+x).
    drag(*view, Qt::LeftButton, {100, 100}, {{100, 110}});
    EXPECT_NEAR(view->getEye().getX(), std::pow(10.0, 1.5) * 0.1, 1e-6);
    // Right button sideways by half the width: a quarter turn about up.
    drag(*view, Qt::RightButton, {0, 150}, {{200, 150}});
    // The look direction goes from (1, 0, 0) to (0, -1, 0), clockwise seen from above, while up
    // stays on the z axis.
    EXPECT_NEAR(view->getLook().getX(), 0.0, 1e-9);
    EXPECT_NEAR(view->getLook().getY(), -1.0, 1e-9);
    EXPECT_NEAR(view->getUp().getZ(), 1.0, 1e-12);
}

TEST_F(OGLDialogTest, LeavingTheViewEndsEveryDrag) {
    auto view = open();
    send(*view, QEvent::MouseButtonPress, {200, 100}, Qt::RightButton, Qt::RightButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->window(), &leave);
    // The move still reports the right button as held, yet it must not take up the old drag. Fifty
    // pixels would otherwise have changed the distance by about 35.
    send(*view, QEvent::MouseMove, {200, 150}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(view->getLatLonCamera().distance, 1000.0f);
}

TEST_F(OGLDialogTest, SettingsAreReadAndWrittenWithTheWindow) {
    writeRegistryDouble(V::RegistryKey, "eye x", 5.0);
    writeRegistryDouble(V::RegistryKey, "eye y", 6.0);  // no "eye z": the eye stays
    writeRegistryFloat(V::RegistryKey, "z factor", 0.0f);
    writeRegistryBool(V::RegistryKey, "show mesh", true);
    writeRegistryDword(V::RegistryKey, "light slider pos", 70);
    {
        auto view = open();
        // The eye is taken over as a whole or not at all: with z missing, the stored 5 and 6 are
        // ignored and x stays 0.
        EXPECT_EQ(view->getEye().getX(), 0.0);
        EXPECT_EQ(view->getVerticalZoom(), 1.0f) << "a stored zoom of 0 reads as 1";
        EXPECT_TRUE(view->getShowMesh());
        EXPECT_TRUE(view->getShowMapOverlay());
        EXPECT_EQ(pos(view->item(V::IDC_LIGHT)), 70);
        auto* settings = view->itemAs<CCheckComboBox>(V::IDC_VIEW_SETTINGS);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->getItemData(3), 1) << "the mesh item shows the stored state";
        // Options off, a drag, another zoom, a surface colour.
        settings->setItemData(0, 0);
        settings->setItemData(1, 0);
        view->sendCommand(V::IDC_VIEW_SETTINGS, Notify::SelChange);
        EXPECT_FALSE(view->getShowMapOverlay());
        EXPECT_FALSE(view->getShowSeaSurface());
        drag(*view, Qt::RightButton, {200, 100}, {{200, 110}});
        view->setVerticalZoom(20.0f);
        view->setTriangleSurfaceColor(RGB(1, 2, 3));
        // The first window is gone before the second opens, so what `again` shows has come through
        // the stored settings.
        view->destroyWindow();
    }
    auto again = open();
    EXPECT_EQ(again->getVerticalZoom(), 20.0f);
    EXPECT_FALSE(again->getShowMapOverlay());
    EXPECT_FALSE(again->getShowSeaSurface());
    // This option was left alone above, which shows that writing the others does not switch it
    // off.
    EXPECT_TRUE(again->getShowBoxFrame());
    EXPECT_NEAR(again->getLatLonCamera().distance, 1000.0 - std::pow(10.0, 1.5) * 0.1, 1e-3);
    EXPECT_EQ(again->getTriangleSurfaceColor(), RGB(1, 2, 3));
    EXPECT_EQ(again->getSurface().getSurfaceColor(), RGB(1, 2, 3));
}

// sceneLights is called without a dialog. The first ambient is 0.02 + 0.8 x position / 100 and the
// first diffuse twice that, at most 1: position 100 gives 0.82 and 1.64, cut to 1. The second
// diffuse is 0.3125 of the first ambient, 0.25625 at the top, so the cut does not touch it.
// Specular and direction do not follow the slider.
TEST(OGLDialogLightsTest, SliderScalesTheThreeLights) {
    const struct {
        int position;
        float ambient0, diffuse0, diffuse1;
    } cases[] = {{0, 0.02f, 0.04f, 0.00625f}, {50, 0.42f, 0.84f, 0.13125f}, {100, 0.82f, 1.0f, 0.25625f}};
    for (const auto& c : cases) {
        const auto lights = OGLDialog::sceneLights(c.position);
        EXPECT_NEAR(lights[0].ambient, c.ambient0, 1e-6) << c.position;
        EXPECT_NEAR(lights[0].diffuse, c.diffuse0, 1e-6) << c.position;
        EXPECT_NEAR(lights[1].diffuse, c.diffuse1, 1e-6) << c.position;
        EXPECT_EQ(lights[0].specular, 0.04f);
        EXPECT_EQ(lights[2].position[1], 1.0f);
    }
}

TEST_F(OGLDialogTest, TheCloseBoxAsksTheKernelWhichDeletesTheViewLater) {
    auto view = open();
    // A QPointer becomes null when its object is deleted, so the test can ask about the dialog
    // after the view has been handed over.
    QPointer<QDialog> window = view->window();
    window->close();
    EXPECT_EQ(kernel.closes, 1);
    EXPECT_TRUE(window) << "the close event itself closes nothing";
    // Ownership goes to deleteLater, which hides the window at once and leaves the deletion to the
    // event loop. Deleting it directly would pull the window from under a close handler that is
    // still running.
    V::deleteLater(std::move(view));
    EXPECT_TRUE(window) << "still there while the handler runs";
    EXPECT_FALSE(window->isVisible());
    processEventsFor(50);
    EXPECT_FALSE(window) << "gone once the event loop ran";
    float stored = 0.0f;
    EXPECT_TRUE(readRegistryFloat(V::RegistryKey, "z factor", stored)) << "its settings were written";
}

TEST_F(OGLDialogTest, WithoutAContextTheViewSaysSoAndPaintsNothing) {
    ScriptedMessageBoxes boxes;
    OffscreenGLContext::refuseNewContexts(true);
    auto view = open();
    // The refusal is a switch for the whole process, so it is lifted right after the one view that
    // needs it.
    OffscreenGLContext::refuseNewContexts(false);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "OGL error");
    // The type holds other flags besides the icon, so the icon bits are masked out before
    // comparing.
    EXPECT_EQ(boxes.boxes()[0].type & MB_ICONSTOP, MB_ICONSTOP);
    EXPECT_FALSE(view->hasContext());
    EXPECT_TRUE(view->renderPicture().isNull());
    // From here on there is nothing to compare: the point is that resizing, painting, a new
    // triangulation and a new texture get through without a context.
    view->window()->resize(300, 200);
    view->window()->repaint();
    auto d = std::make_unique<Delaunay>();
    d->setInputPoints({{0, 0, -1}, {10, 0, -2}, {0, 10, -3}});
    view->setTriangulationData(d->getTriangulationData());
    QImage chart(10, 10, QImage::Format_RGB32);
    view->setMapTexture(&chart, RECT{0, 0, 10, 10});
    view->destroyWindow();
}

TEST_F(OGLDialogTest, WithoutTheOpenGLLibrariesTheViewSaysSoAndDrawsNothing) {
    const GLLibraries missing = loadGLLibraries("libZelvoNoSuchOSMesa.so.8", "libZelvoNoSuchGLU.so.1");
    // The failed libraries have to be in place before open(), because the view makes its context
    // while it is being created.
    const ScopedGLLibraries inPlace(missing);
    ScriptedMessageBoxes boxes;
    auto view = open();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "ChoosePixelFormat failed");
    EXPECT_EQ(boxes.boxes()[0].caption, "OGL error");
    EXPECT_FALSE(view->hasContext());
    EXPECT_TRUE(view->renderPicture().isNull());
    auto d = std::make_unique<Delaunay>();
    d->setInputPoints({{0, 0, -1}, {10, 0, -2}, {0, 10, -3}});
    view->setTriangulationData(d->getTriangulationData());
    view->window()->resize(300, 200);
    view->window()->repaint();
    view->destroyWindow();
}

TEST_F(OGLDialogTest, TheViewShowsTheSurfaceWithTheChartOverIt) {
    // Straight down on a surface 40 m deep that covers a 200 x 150 chart whose
    // middle is red.
    writeRegistryFloat(V::RegistryKey, "elevation", 0.0f);
    // The surface is as wide and high in metres as the chart in pixels, 200 by 150, so the red
    // square from 80 to 120 and 55 to 95 lies over the middle of the picture.
    writeRegistryFloat(V::RegistryKey, "distance", 300.0f);
    writeRegistryBool(V::RegistryKey, "show sea surface", false);
    writeRegistryBool(V::RegistryKey, "show box frame", false);
    auto view = open();
    auto d = std::make_unique<Delaunay>();
    d->setInputPoints({{-100, -75, -40}, {100, -75, -40}, {100, 75, -40}, {-100, 75, -40}, {0, 0, -40}});
    view->setTriangulationData(d->getTriangulationData());
    QImage chart(200, 150, QImage::Format_RGB32);
    chart.fill(Qt::white);
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when the view takes it as a texture.
    QPainter(&chart).fillRect(80, 55, 40, 40, Qt::red);
    view->setMapTexture(&chart, RECT{0, 0, 200, 150});
    const QImage picture = view->renderPicture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), view->window()->size());
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    const QColor beside = picture.pixelColor(picture.width() / 2 + 50, picture.height() / 2);
    // Lighting changes the brightness, so the colours are judged by the relation of their
    // channels: red well above green in the middle, both nearly equal on the white beside it.
    EXPECT_GT(middle.red(), 2 * middle.green()) << middle.name().toStdString();
    EXPECT_LT(std::abs(beside.red() - beside.green()), 10) << beside.name().toStdString();
    EXPECT_GT(beside.green(), 40) << "the white chart, lit";
}

} // namespace
