// The 3D view as the kernel opens, feeds, moves and closes it, over a chart
// window whose library hands out a synthetic seabed.
#include "KernelTestSupport.h"

#include "ColorGrades/ColorGradesManager.h"
#include "ComPort/NmeaChecksum.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/ChartDepthFixture.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/MCWDepthLayers.h"
#include "OGLView/OGLDialog.h"
#include "OGLView/OGLLightDialogs.h"
#include "PortDialogs/CommPortAssignDlg.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "ZelvoMenu/ZelvoMenuCommandManager.h"
#include "platform/Clock.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/DialogTesting.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPointer>

#include <optional>

using namespace kerneltest;
using namespace zelvo::platform;
using chartdepthtest::SoundingsMercator;

namespace {

// The chart windows, their library and the settings written in SetUp() share this key, so the
// background colour stored there reaches the chart.
constexpr char ViewMapViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";

// The kernel whose Mercator windows draw the synthetic seabed (10 m in the west
// of the view to 30 m in the east); it records the depth it is told is under
// the cursor.
class SoundingsKernel : public ZelvoKernal {
public:
    using ZelvoKernal::ZelvoKernal;

    // Hands the window to the caller as a plain pointer. seabed is taken before the library moves
    // into the window, and it names the library of the newest window only.
    MCW* createMercatorMCW(const std::string& title, int left, int top, int width, int height) override {
        auto window = std::make_unique<MCW>(ViewMapViewKey, mainWindow());
        window->setKernal({this, this, this, this});
        window->setWindowTitle(QString::fromStdString(title));
        window->setGeometry(left, top, width, height);
        auto library = std::make_unique<SoundingsMercator>(ViewMapViewKey, this, 520, 320);
        seabed = library.get();
        window->setPresLib(std::move(library));
        window->show();
        return window.release();
    }
    void setDepthAtCursor(double depth) override {
        ZelvoKernal::setDepthAtCursor(depth);
        cursorDepth = depth;
    }

    // Not owned: it points into the last Mercator window created and is null until there is one.
    SoundingsMercator* seabed = nullptr;
    // Optional, so that a test can clear it and tell a fresh report from an old one.
    std::optional<double> cursorDepth;
};

// Settings and registry values are written in SetUp(), before a test creates the kernel, so that
// they are in place when the windows and the 3D view open. Tests call startOnSeabed() themselves
// and can therefore still change settings or set flags first.
class Kernel3DViewTest : public KernelTest {
protected:
    void SetUp() override {
        writeRegistryInt(ViewMapViewKey, "MapViewType", 1);
        writeRegistryDword(ViewMapViewKey, "MapBkColor", RGB(200, 220, 240));
        KernalSettings* settings = KernalSettings::getInstance();
        settings->setUseCMapIn3d(true);
        settings->setUseDepthDBIn3d(false);
        settings->setAutoContourColors(false);
        settings->setShow3dGrid(false);
        // Straight down onto the seabed, without sea surface and box.
        writeRegistryFloat(OGLDialog::RegistryKey, "elevation", 0.0f);
        writeRegistryBool(OGLDialog::RegistryKey, "show sea surface", false);
        writeRegistryBool(OGLDialog::RegistryKey, "show box frame", false);
    }

    // The frame is sized and shown before the kernel starts so that the chart window gets real
    // dimensions. The cast holds because the kernel was made as a SoundingsKernel a few lines
    // above it. The chart ends up centred on 56 N 8 E, the position the GPS sentence in the mesh
    // test also uses.
    SoundingsKernel& startOnSeabed() {
        frame.resize(1000, 800);
        frame.show();
        kernel = std::make_unique<SoundingsKernel>(frame);
        kernel->initialize();
        processEvents();
        auto& k = static_cast<SoundingsKernel&>(*kernel);
        k.getActiveMCW()->setMapScaleAndCenter(35000.0, GeoPos(56.0, 8.0));
        return k;
    }
    // The chart rebuilt and painted as on screen.
    static void paint(MCW& window) {
        window.forceRepaintOfAllObjects();
        // grab() paints the widget at once, without waiting for the event loop, so the bitmap can
        // be read straight after.
        window.grab();
    }
    static void moveTo(MCW& window, const QPoint& p) {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(window.mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    }
    static bool enabled(ZelvoKernal& k, const char* command) {
        bool checked = false, isEnabled = false, hasCheckBox = false;
        k.getCommandCheckAndEnableFlags(std::string(command), checked, isEnabled, hasCheckBox);
        return isEnabled;
    }
};

TEST_F(Kernel3DViewTest, TheCommandOpensAndClosesTheViewOnTheChartWindowAndTheFlagFollows) {
    ZelvoKernal& k = startOnSeabed();
    EXPECT_EQ(k.getOGLDialog(), nullptr);
    EXPECT_FALSE(enabled(k, "cmd_CHOOSE_OGL_LIGHTING"));
    EXPECT_FALSE(enabled(k, "cmd_CHOOSE_OGL_TRIANGLE_SURFACE_COLOR"));

    ASSERT_TRUE(k.doCommandByString("cmd_OPEN_3D_WINDOW"));
    OGLDialog* view = k.getOGLDialog();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->hasWindow());
    EXPECT_TRUE(view->window()->isVisible());
    EXPECT_EQ(view->getChartWindow(), k.getActiveMCW());
    // Kernel and depth layers each hold a pointer to the view; both must be set here and both
    // cleared on closing.
    EXPECT_EQ(k.getDepthLayers()->getOGLDialog(), view);
    EXPECT_TRUE(productFlag("OpenGL Dialog open"));
    EXPECT_TRUE(enabled(k, "cmd_CHOOSE_OGL_LIGHTING"));
    EXPECT_TRUE(enabled(k, "cmd_CHOOSE_OGL_TRIANGLE_SURFACE_COLOR"));
    EXPECT_FALSE(enabled(k, "cmd_CHOOSE_OGL_TRIANGLE_MESH_COLOR")) << "the view has no mesh colour to set";
    EXPECT_TRUE(k.isScreenPtBehindAWindow(view->window()->mapToGlobal(QPoint(5, 5))));

    // A QPointer turns null when its object is deleted, so it can tell deletion apart from the
    // kernel merely letting go.
    const QPointer<QDialog> window = view->window();
    // The command is a toggle: the second call closes. The kernel drops the view at once, while
    // the window is deleted in processEvents().
    ASSERT_TRUE(k.doCommandByString("cmd_OPEN_3D_WINDOW"));
    EXPECT_EQ(k.getOGLDialog(), nullptr);
    EXPECT_EQ(k.getDepthLayers()->getOGLDialog(), nullptr);
    EXPECT_FALSE(productFlag("OpenGL Dialog open"));
    EXPECT_FALSE(enabled(k, "cmd_CHOOSE_OGL_LIGHTING"));
    processEvents();
    EXPECT_TRUE(window.isNull()) << "the view is deleted once the event loop runs";
}

TEST_F(Kernel3DViewTest, TheCloseBoxClosesTheViewThroughTheKernel) {
    ZelvoKernal& k = startOnSeabed();
    k.cmOpen3DView();
    ASSERT_NE(k.getOGLDialog(), nullptr);
    const QPointer<QDialog> window = k.getOGLDialog()->window();
    // Goes through the window itself, not the command, and must still reach the kernel, which
    // clears its pointer and the flag before close() returns.
    window->close();
    EXPECT_EQ(k.getOGLDialog(), nullptr);
    EXPECT_FALSE(productFlag("OpenGL Dialog open"));
    processEvents();
    EXPECT_TRUE(window.isNull());
}

TEST_F(Kernel3DViewTest, TheViewReopensAtStartOnTheChartWindowAndFollowsAViewChange) {
    setProductFlag("OpenGL Dialog open", true);
    ZelvoKernal& k = startOnSeabed();
    OGLDialog* view = k.getOGLDialog();
    ASSERT_NE(view, nullptr) << "reopened once the chart window exists";
    EXPECT_EQ(view->getChartWindow(), k.getActiveMCW());

    // Opens a new chart window. The view has to be handed to the new one, or it would keep
    // pointing at a window that is gone.
    ASSERT_TRUE(k.doCommandByString("cmd_MAPVIEW_TYPE_MERCATOR"));
    EXPECT_EQ(k.getOGLDialog(), view) << "the view survives the change";
    EXPECT_EQ(view->getChartWindow(), k.getActiveMCW());
    EXPECT_EQ(k.getDepthLayers()->getOGLDialog(), view);
    EXPECT_EQ(k.getActiveMCW()->getDepthViews(), k.getDepthLayers());

    // Closed by the kernel's end: the flag of this run stays for the next.
    stop();
    EXPECT_TRUE(productFlag("OpenGL Dialog open"));
}

TEST_F(Kernel3DViewTest, TheSurfaceColourIsSeededStoredAndRepaintsTheChart) {
    ZelvoKernal& k = startOnSeabed();
    k.cmOpen3DView();
    OGLDialog* view = k.getOGLDialog();
    ASSERT_NE(view, nullptr);
    const COLORREF before = view->getTriangleSurfaceColor();
    ScriptedColorDialogs colours;
    // The dialogs are answered in order: first a cancel, then 0x204060. A COLORREF has red in its
    // low byte, so that is red 0x60, green 0x40, blue 0x20.
    colours.push(std::nullopt);
    colours.push(COLORREF(0x204060));
    // Painting clears the dirty flag; without this the later checks could not tell what had set
    // it.
    k.getActiveMCW()->grab();
    ASSERT_FALSE(k.getActiveMCW()->isChartDirty());
    ASSERT_TRUE(k.doCommandByString("cmd_CHOOSE_OGL_TRIANGLE_SURFACE_COLOR"));
    EXPECT_EQ(view->getTriangleSurfaceColor(), before) << "cancelled";
    EXPECT_FALSE(k.getActiveMCW()->isChartDirty());
    ASSERT_TRUE(k.doCommandByString("cmd_CHOOSE_OGL_TRIANGLE_SURFACE_COLOR"));
    EXPECT_EQ(colours.presets(), (std::vector<COLORREF>{before, before}));
    EXPECT_EQ(view->getTriangleSurfaceColor(), COLORREF(0x204060));
    DWORD stored = 0;
    ASSERT_TRUE(readRegistryDword(OGLDialog::RegistryKey, "triangle surface color", stored));
    EXPECT_EQ(stored, DWORD(0x204060));
    EXPECT_TRUE(k.getActiveMCW()->isChartDirty());
}

TEST_F(Kernel3DViewTest, TheLightingCommandShowsTheLightModelList) {
    ZelvoKernal& k = startOnSeabed();
    ScriptedDialogs dialogs;
    // Queued once and not used up by the first command, which finds no view, so it is still
    // waiting for the second.
    dialogs.push(ChooseOGLLightning::IDD, [](Dialog& d) { d.sendCommand(IDCANCEL, Notify::Clicked); });
    k.doCommandByString("cmd_CHOOSE_OGL_LIGHTING");
    EXPECT_TRUE(dialogs.runs().empty()) << "nothing without the view";
    k.cmOpen3DView();
    ASSERT_TRUE(k.doCommandByString("cmd_CHOOSE_OGL_LIGHTING"));
    ASSERT_EQ(dialogs.runs().size(), 1u);
    EXPECT_TRUE(dialogs.runs()[0].scripted);
}

TEST_F(Kernel3DViewTest, ANewResolutionInTheViewRebuildsTheSurfaceItShows) {
    SoundingsKernel& k = startOnSeabed();
    k.cmOpen3DView();
    OGLDialog* view = k.getOGLDialog();
    ASSERT_NE(view, nullptr);
    EXPECT_GT(view->getSurface().getTriangulationData().getMesh().getNumberOfTriangles(), 100);
    const int collections = k.seabed->collections;
    view->resetTriangleAPI();
    EXPECT_EQ(k.seabed->collections, collections + 1) << "the soundings were triangulated anew";
    EXPECT_GT(view->getSurface().getTriangulationData().getMesh().getNumberOfTriangles(), 100);
    EXPECT_TRUE(k.getActiveMCW()->isChartDirty());
}

TEST_F(Kernel3DViewTest, TheViewFollowsTheChartCursorOnlyWhileTheCursorPanelIsOpen) {
    ZelvoKernal& k = startOnSeabed();
    // The command toggles, so it is called only if the panel came up open.
    if (k.isPanelOpen(KernelPanel::Cursor)) k.cmOpenCursorDialog();
    ASSERT_FALSE(k.isPanelOpen(KernelPanel::Cursor));
    k.cmOpen3DView();
    OGLDialog& view = *k.getOGLDialog();
    view.window()->resize(400, 300);
    processEvents();
    MCW& chart = *k.getActiveMCW();
    const GeoPos centre = chart.client2Geo(QPoint(chart.width() / 2, chart.height() / 2));
    const QPoint middle(200, 150);
    // The reference pixel, read before the cursor is reported. The view looks straight down, so a
    // cursor at the chart's centre falls on the middle of the 400 x 300 picture, which is (200,
    // 150).
    const QColor without = view.renderPicture().pixelColor(middle);

    k.updateCursorPos(centre);
    EXPECT_EQ(view.renderPicture().pixelColor(middle), without) << "no cursor panel, no cursor in the view";
    k.cmOpenCursorDialog();
    k.updateCursorPos(centre);
    const QColor with = view.renderPicture().pixelColor(middle);
    EXPECT_GT(with.green(), with.red() + 50) << "the cursor line stands in the middle";
}

TEST_F(Kernel3DViewTest, TheMeshCheckHandsTheViewTheSurfaceOnceSoundingsWereRecorded) {
    // The clock counts in milliseconds and is replaced before the kernel starts, so that the
    // kernel's intervals begin from it.
    ScopedClockOverride clock(1000);
    // GPS and echo sounder on the simulated port.
    writeRegistryInt(ProductRegistryKey + std::string("Primary GPS"), "com port no", 0);
    writeRegistryInt(ProductRegistryKey + std::string("Primary GPS"), "pos type", 2);  // GGA
    writeRegistryInt(ProductRegistryKey + std::string("EchoSounder"), "com port no", 0);
    writeRegistryString(CommPortAssignDlg::OpenCommPortsKey, CommPortAssignDlg::OpenCommPortsValue, "0");
    SoundingsKernel& k = startOnSeabed();
    k.cmOpen3DView();
    ASSERT_NE(k.getOGLDialog(), nullptr);
    const long interval = KernalSettings::getInstance()->get3dAutoUpdateTimeout();

    // The interval is in seconds; one millisecond beyond it makes the check due.
    clock.advance(interval * 1000 + 1);
    const int before = k.seabed->collections;
    // True says that the check was due, not that something was rebuilt: without recorded soundings
    // the collection count stays.
    EXPECT_TRUE(k.checkTriangleMeshForUpdates());
    EXPECT_EQ(k.seabed->collections, before) << "nothing recorded, nothing rebuilt";

    const auto sentence = [](const std::string& text) { return text + nmeaSentenceEnding(text); };
    // The position, 56 N 8 E, is the chart's centre. The depth sentence gives one depth in three
    // units: 39.4 feet, 12.0 m and 6.6 fathoms.
    k.simulateReceivedCommString(sentence("$GPGGA,120000,5600.000,N,00800.000,E,1,08,1.0,10.0,M,0.0,M,,") +
                                 sentence("$SDDBT,39.4,f,12.0,M,6.6,F"));
    // The port reads at most once a second; the step's mesh check then rebuilds.
    clock.advance(1100);
    // This one step has to read both sentences and record the sounding before its mesh check, or
    // the rebuild would find nothing new.
    k.singleStep();
    EXPECT_EQ(k.seabed->collections, before + 1) << "the surface was triangulated anew for the view";
    EXPECT_GT(k.getOGLDialog()->getSurface().getTriangulationData().getMesh().getNumberOfTriangles(), 100);
    EXPECT_FALSE(k.checkTriangleMeshForUpdates()) << "the interval starts again";
}

TEST_F(Kernel3DViewTest, ContourBandsLinesCursorDepthAndTheSurfaceInTheViewTheKernelOpened) {
    ColorGradesManager::getInstance();
    // Bands from 10 to 30 m in 5 m steps give inner limits at 15, 20 and 25 m.
    setContoursColorGrade(ColorGradeParams{10, 30, 5, 5});
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setShowContourColors(true);
    settings->setShowContourLines(true);
    settings->setContourColorAlphaPercent(0);
    settings->setMapCursorShowDepth(true);
    settings->setShowSeamapIn3d(true);
    settings->setShowUserPlotLayerIn3d(false);
    settings->setShow2dIn3d(false);
    settings->setContourLineAttributes(UserLineAttributes(0, 0, ColorRGBA(255, 0, 255, 255)));
    SoundingsKernel& k = startOnSeabed();
    MCW& chart = *k.getActiveMCW();
    // Without the grid, whose lines would cross the contours.
    k.cmShowGridLines();
    ASSERT_FALSE(k.getShowGridLines());
    ASSERT_GT(chart.width(), 400);
    ASSERT_GT(chart.height(), 300);
    paint(chart);

    // The opaque bands over the chart, and the 15, 20 and 25 m lines a quarter, half
    // and three quarters across (the seabed deepens evenly from west to east).
    const QImage& picture = chart.getClientBitmap();
    const int w = chart.width();
    const int row = chart.height() / 2;
    // Looks at nine columns, so rounding may shift a line by up to four pixels. The limits pick
    // out magenta: the background (200, 220, 240) fails on red, which must exceed 200, and on
    // green, which must be below 200.
    const auto lineNear = [&](int column) {
        for (int x = column - 4; x <= column + 4; ++x) {
            const QColor c = picture.pixelColor(x, row);
            if (c.red() > 200 && c.blue() > 200 && c.green() < 200) return true;
        }
        return false;
    };
    // Depth runs as 10 + 20 * x / w, so w / 4 gives 15 m, w / 2 gives 20 m and 3 * w / 4 gives 25
    // m. At 3 * w / 8 it is 17.5 m, where no line belongs.
    EXPECT_TRUE(lineNear(w / 4));
    EXPECT_TRUE(lineNear(w / 2));
    EXPECT_TRUE(lineNear(3 * w / 4));
    EXPECT_FALSE(lineNear(3 * w / 8)) << "between two levels";
    // At w / 10 the seabed is 12 m deep and at 9 * w / 10 it is 28 m, so the two points lie in the
    // first and the last band.
    EXPECT_NE(picture.pixelColor(w / 10, row), picture.pixelColor(9 * w / 10, row));
    EXPECT_NE(picture.pixelColor(w / 10, row), QColor(200, 220, 240)) << "a band lies over the background";

    // The cursor depth is the seabed's under the pointer.
    SoundingsMercator& seabed = *k.seabed;
    for (const QPoint p : {QPoint(w / 3, row - 60), QPoint(2 * w / 3, row + 80)}) {
        // Cleared for each point, or the depth of the first could pass for that of the second.
        k.cursorDepth.reset();
        moveTo(chart, p);
        const double lon = seabed.client2Geo(p).getLon();
        // The next pixel's longitude gives the width of one pixel, so the depth is compared at the
        // pixel's middle and not at its left edge.
        const double east = seabed.client2Geo(QPoint(p.x() + 1, p.y())).getLon();
        ASSERT_TRUE(k.cursorDepth.has_value());
        EXPECT_NEAR(*k.cursorDepth, seabed.depthAt(lon + 0.5 * (east - lon)), 0.05);
    }

    // The 3D view the kernel opens shows the seabed with the chart over it.
    ASSERT_TRUE(k.doCommandByString("cmd_OPEN_3D_WINDOW"));
    OGLDialog& view = *k.getOGLDialog();
    view.window()->resize(400, 300);
    processEvents();
    ASSERT_TRUE(view.hasContext());
    EXPECT_EQ(view.getChartWindow(), &chart);
    EXPECT_GT(view.getSurface().getTriangulationData().getMesh().getNumberOfTriangles(), 100);
    ASSERT_NE(view.getSurface().getMapTexture(), nullptr);
    const QImage shown = view.renderPicture();
    const QPoint middle(200, 150);
    // The chart's background, lit: blue above red.
    EXPECT_GT(shown.pixelColor(middle).blue(), shown.pixelColor(middle).red());
    // An empty triangulation takes the seabed away and leaves the rest of the view alone, which
    // gives the picture to compare with.
    view.setTriangulationData(TriangulationData());
    const QImage empty = view.renderPicture();
    EXPECT_NE(shown.pixelColor(middle), empty.pixelColor(middle)) << "the seabed shows in the middle";
}

} // namespace
