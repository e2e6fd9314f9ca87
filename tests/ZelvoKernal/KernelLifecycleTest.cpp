// Start-up of the kernel: the first start, the chart kind, the panels of the
// last run, the window layout and the end.
#include "KernelTestSupport.h"

#include "Exceptions/LogFileTestSupport.h"
#include "ChartEngineDialogs/CM93e2TideWaveDlg.h"
#include "Exceptions/ZelvoCException.h"
#include "FastPlotEditor/DrawToolboxDialog.h"
#include "GuiUtility/APIUtility.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/ZelvoPalette.h"
#include "Panels/DisplayCellDialog.h"
#include "Panels/ZelvoMenuDialog.h"
#include "ZelvoMenu/ZelvoMenu.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "TargetWindows/ARPADialog.h"
#include "Vector2D/Datum.h"
#include "Vector2D/SystemDatum.h"

#include <QMainWindow>

#include <functional>

using namespace kerneltest;

namespace {

constexpr char LifecycleMapViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";

constexpr KernelPanel FirstRunPanels[] = {KernelPanel::Gps,         KernelPanel::Cursor, KernelPanel::Gyro,
                                          KernelPanel::EchoSounder, KernelPanel::Scale,  KernelPanel::TrackTimer};

// Every placement passes through the panels' snapping to their neighbours'
// edges, which may shift a panel by a pixel or two.
constexpr int Slack = 2;

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }

// The frame's client area in screen pixels, as the layout takes it.
RECT clientArea(const QMainWindow& frame) {
    const QWidget* area = frame.centralWidget();
    const QPoint topLeft = area->mapToGlobal(QPoint(0, 0));
    return RECT{topLeft.x(), topLeft.y(), topLeft.x() + area->width(), topLeft.y() + area->height()};
}

} // namespace

TEST_F(KernelTest, FirstStartOpensMercatorWithTheFirstRunLayoutAndShowsNoBox) {
    ZelvoKernal& k = start();

    ASSERT_NE(k.getActiveMCW(), nullptr);
    EXPECT_EQ(k.getMapMode(), 1);
    EXPECT_EQ(frame.centralWidget(), k.getActiveMCW());
    EXPECT_EQ(boxes.count(), 0u);
    for (const KernelPanel panel : FirstRunPanels) EXPECT_TRUE(k.isPanelOpen(panel)) << static_cast<int>(panel);
    // The ruler panels were opened only to be placed, and no ruler is active.
    EXPECT_FALSE(k.isPanelOpen(KernelPanel::RubberRuler1));
    EXPECT_FALSE(k.isPanelOpen(KernelPanel::RubberRuler2));
    EXPECT_TRUE(isDialogsAutolayoutPerformed());
    EXPECT_EQ(k.getPaletteIndex(), 0);
    EXPECT_EQ(SystemDatum::getDatum().getDescription(), DatumsManager::findDatumByDescription("").getDescription());
    EXPECT_EQ(frame.interval, 100u);
    EXPECT_NE(k.getActiveGPS(), nullptr);
    EXPECT_TRUE(k.hasVessel());
}

TEST_F(KernelTest, StoredChartKindOpensItsView) {
    struct Case {
        int stored;  // 0: missing
        int mode;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, 5}, Case{7, 3}}) {
        if (c.stored) writeRegistryInt(LifecycleMapViewKey, "MapViewType", c.stored);
        // The terrain views take the land-based tiles only below 1:1 000 000.
        writeRegistryDouble(LifecycleMapViewKey, "map scale", c.mode == 4 ? 500000.0 : 5000000.0);
        start();
        EXPECT_EQ(kernel->getMapMode(), c.mode) << c.stored;
        // Without their engines the CM93 and NT/MAX views say so in their own box.
        EXPECT_EQ(boxes.count(), c.mode == 2 || c.mode == 5 ? 1u : 0u) << c.stored;
        boxes.clear();
        stop();
    }
    // The terrain views took their default tile folders and stored them.
    std::string folder;
    EXPECT_TRUE(getTopologyPath(folder));
    EXPECT_TRUE(getSrtmTopologyPath(folder));
}

namespace {

// A kernel on which not even the Mercator chart window can be made.
class KernelWithoutCharts : public ZelvoKernal {
public:
    using ZelvoKernal::ZelvoKernal;
    MCW* createMercatorMCW(const std::string&, int, int, int, int) override { return nullptr; }
};

} // namespace

TEST_F(KernelTest, StartEndsWithOneErrorBoxWhenNotEvenMercatorCanBeMade) {
    kernel = std::make_unique<KernelWithoutCharts>(frame);
    EXPECT_THROW(kernel->initialize(), ZelvoCException);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_NE(boxes.boxes()[0].type & MB_ICONERROR, 0u);
    EXPECT_EQ(kernel->getActiveMCW(), nullptr);
}

TEST_F(KernelTest, PanelsOpenAtStartByTheirFlags) {
    struct Case {
        const char* flag;
        KernelPanel panel;
    };
    const Case cases[] = {
        {"GPS Dialog open", KernelPanel::Gps},
        {"Cursor Dialog open", KernelPanel::Cursor},
        {"Gyro Dialog open", KernelPanel::Gyro},
        {"EchoSounder Dialog open", KernelPanel::EchoSounder},
        {"AutoPilot Dialog open", KernelPanel::AutoPilot},
        {"Weather Station Dialog open", KernelPanel::WeatherStation},
        {"PI Sensor Dialog open", KernelPanel::PISensor},
        {"RUVEK Dialog open", KernelPanel::RuVek},
        {"Scale Dialog open", KernelPanel::Scale},
        {"TrackTimer Dialog open", KernelPanel::TrackTimer},
        {"Destination 2 Dialog open", KernelPanel::Destination2},
    };
    setDialogsAutolayoutPerformed(true);
    for (const Case& c : cases) {
        setProductFlag(c.flag, true);
        start();
        for (const Case& other : cases)
            EXPECT_EQ(kernel->isPanelOpen(other.panel), &other == &c) << c.flag << " / " << other.flag;
        // The flag stays as the toggle wrote it.
        EXPECT_TRUE(productFlag(c.flag)) << c.flag;
        kernel.reset();
        processEvents();
        setProductFlag(c.flag, false);
    }
}

TEST_F(KernelTest, OnScreenMenuTargetListAndRulerFlagsAtStart) {
    setDialogsAutolayoutPerformed(true);
    setProductFlag("SOFTWARE\\Zelvo\\Zelvo-C III\\Zelvo Menu", true);
    setProductFlag("ARPA Dialog open", true);
    setProductFlag("RubberRuler1 Dialog open", true);
    start();
    ASSERT_NE(kernel->getZelvoMenuDialog(), nullptr);
    // The menu panel shows the menu bar's tree, and the bar is gone.
    EXPECT_GT(kernel->getZelvoMenuDialog()->getCurrentMenu()->getItemCount(), 0);
    EXPECT_FALSE(frame.hasMenuBar());
    // The target list reopens once its instrument exists.
    EXPECT_NE(kernel->getArpaDialog(), nullptr);
    // Rulers are not kept from one run to the next.
    EXPECT_FALSE(kernel->isPanelOpen(KernelPanel::RubberRuler1));
}

TEST_F(KernelTest, LayoutResetPlacesTheRowsAndTheCorners) {
    ZelvoKernal& k = start();
    const RECT client = clientArea(frame);
    const RECT gps = windowRect(k.getPanel(KernelPanel::Gps));
    const RECT cursor = windowRect(k.getPanel(KernelPanel::Cursor));
    const RECT gyro = windowRect(k.getPanel(KernelPanel::Gyro));
    const RECT echo = windowRect(k.getPanel(KernelPanel::EchoSounder));
    const RECT scale = windowRect(k.getPanel(KernelPanel::Scale));
    const RECT timer = windowRect(k.getPanel(KernelPanel::TrackTimer));

    EXPECT_NEAR(gps.left, client.left, Slack);
    EXPECT_NEAR(gps.top, client.top, Slack);
    EXPECT_NEAR(cursor.left, gps.right, Slack);
    EXPECT_NEAR(cursor.top, client.top, Slack);
    // Without destination panels the second row starts where the cursor panel ends.
    EXPECT_NEAR(gyro.left, cursor.right, Slack);
    EXPECT_NEAR(gyro.top, client.top + height(cursor), Slack);
    EXPECT_NEAR(echo.left, gyro.right, Slack);
    EXPECT_NEAR(scale.right, client.right, Slack);
    EXPECT_NEAR(scale.bottom, client.bottom, Slack);
    EXPECT_NEAR(timer.right, client.right, Slack);
    EXPECT_NEAR(timer.bottom, scale.top, Slack);
}

TEST_F(KernelTest, LayoutResetPutsDestinationPanelsSideBySide) {
    ZelvoKernal& k = start();
    k.cmOpenDestinationDialog(1);
    k.cmOpenDestinationDialog(3);
    k.cmResetWindowsLayout();
    const RECT client = clientArea(frame);
    const RECT cursor = windowRect(k.getPanel(KernelPanel::Cursor));
    const RECT first = windowRect(k.getPanel(KernelPanel::Destination1));
    const RECT third = windowRect(k.getPanel(KernelPanel::Destination3));
    const RECT gyro = windowRect(k.getPanel(KernelPanel::Gyro));

    EXPECT_NEAR(first.left, cursor.right, Slack);
    EXPECT_NEAR(third.left, first.right, Slack);
    EXPECT_NEAR(third.top, first.top, Slack);
    EXPECT_GT(width(third), 0);
    // After destination panels the second row starts at the left edge.
    EXPECT_NEAR(gyro.left, client.left, Slack);
}

TEST_F(KernelTest, LayoutResetResetsTheMenuPanelLook) {
    ZelvoKernal& k = start();
    k.cmOpenZelvoMenuDialog();
    k.cmResetWindowsLayout();
    const ZelvoMenuDialog* menu = k.getZelvoMenuDialog();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getBkColor(), 0xFF0000u);
    EXPECT_EQ(menu->getTextColor(), 0xFFFFFFu);
    EXPECT_NEAR(windowRect(menu).left, 0, Slack);
}

TEST_F(KernelTest, LayoutResetPutsTheDrawToolboxInTheTopRightCornerOffTheMenuBar) {
    ZelvoKernal& k = start();
    if (!k.getDrawToolbox()) k.cmShowDrawToolbox();
    ASSERT_NE(k.getDrawToolbox(), nullptr);
    const QWidget* toolbox = k.getDrawToolbox()->window();
    const RECT before = APIUtility::windowRect(toolbox);
    k.cmResetWindowsLayout();
    const RECT client = clientArea(frame);
    const RECT placed = APIUtility::windowRect(toolbox);
    EXPECT_NEAR(placed.right, client.right, Slack);
    EXPECT_NEAR(placed.top, client.top, Slack);
    EXPECT_EQ(width(placed), width(before));
    EXPECT_EQ(height(placed), height(before));
}

TEST_F(KernelTest, LayoutResetPutsAnActiveRulersPanelBottomLeftByItsOwnHeightAndClosesTheOther) {
    ZelvoKernal& k = start();
    k.cmStartRubberRuler1();
    k.cmResetWindowsLayout();
    const RECT client = clientArea(frame);
    ASSERT_TRUE(k.isPanelOpen(KernelPanel::RubberRuler1));
    EXPECT_FALSE(k.isPanelOpen(KernelPanel::RubberRuler2));
    const RECT ruler = windowRect(k.getPanel(KernelPanel::RubberRuler1));
    int defaultWidth = 0, defaultHeight = 0;
    k.getPanel(KernelPanel::RubberRuler1)->getDefaultSize(defaultWidth, defaultHeight);
    EXPECT_NEAR(ruler.left, 0, Slack);
    EXPECT_NEAR(ruler.bottom, client.bottom, Slack);
    EXPECT_EQ(height(ruler), defaultHeight);
}

TEST_F(KernelTest, PointsOverTheDrawToolboxAndTheTideWaveWindowLieBehindAWindow) {
    // No first-run layout: only the two windows under test are open.
    setDialogsAutolayoutPerformed(true);
    ZelvoKernal& k = start();
    for (const KernelPanel panel : FirstRunPanels) ASSERT_FALSE(k.isPanelOpen(panel)) << static_cast<int>(panel);
    if (!k.getDrawToolbox()) k.cmShowDrawToolbox();
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_CM93E2TIDALDIALOG"));
    processEvents();
    ASSERT_NE(k.getDrawToolbox(), nullptr);
    ASSERT_NE(k.getCM93e2TideWaveDialog(), nullptr);
    for (const QWidget* window : {static_cast<const QWidget*>(k.getDrawToolbox()->window()),
                                  static_cast<const QWidget*>(k.getCM93e2TideWaveDialog()->window())}) {
        SCOPED_TRACE(window->objectName().toStdString());
        const RECT r = APIUtility::windowRect(window);
        EXPECT_TRUE(k.isScreenPtBehindAWindow(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)));
        EXPECT_TRUE(k.doesScreenRectOverlapWindow(RECT{r.left + 2, r.top + 2, r.left + 6, r.top + 6}));
    }
}

// Windows opened later with no place stored open over the chart, centred over
// the main window, not in the screen's top-left corner over its menu bar.
// They open inside the chart, in its corners away from its middle, where the
// own ship sails when the chart is centred on it, and clear of each other.
TEST_F(KernelTest, WindowsOpenedWithNothingStoredOpenInTheChartClearOfItsMiddleAndOfEachOther) {
    frame.setGeometry(0, 0, 1800, 1000);
    frame.show();
    processEvents();
    ZelvoKernal& k = start();
    const RECT client = clientArea(frame);
    const struct {
        const char* what;
        std::function<void()> open;
        std::function<const QWidget*()> window;
    } cases[] = {
        {"route information panel", [&] { k.cmShowRouteInfoDialog(); },
         [&] { return k.getPanel(KernelPanel::RouteInfo) ? k.getPanel(KernelPanel::RouteInfo)->window() : nullptr; }},
        {"target list", [&] { k.cmOpenArpaDialog(); },
         [&] { return k.getArpaDialog() ? k.getArpaDialog()->window() : nullptr; }},
        {"on-screen menu", [&] { k.cmOpenZelvoMenuDialog(); },
         [&] { return k.getZelvoMenuDialog() ? k.getZelvoMenuDialog()->window() : nullptr; }},
    };
    const POINT middle{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    std::vector<RECT> opened;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each command is a toggle: a window already open at the start would close.
        ASSERT_EQ(c.window(), nullptr);
        c.open();
        processEvents();
        const QWidget* window = c.window();
        ASSERT_NE(window, nullptr);
        const RECT r = APIUtility::windowRect(window);
        EXPECT_TRUE(r.left >= client.left && r.top >= client.top && r.right <= client.right && r.bottom <= client.bottom)
            << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
        EXPECT_FALSE(APIUtility::isPointInWindow(window, middle));
        for (const RECT& other : opened) EXPECT_FALSE(APIUtility::windowIntersectsRect(window, other));
        opened.push_back(r);
    }
}

TEST_F(KernelTest, EndingTheKernelTakesTheChartWindowAndLeavesTheFlags) {
    start();
    QPointer<MCW> chart = kernel->getActiveMCW();
    ASSERT_FALSE(chart.isNull());
    kernel.reset();
    processEvents();
    EXPECT_TRUE(chart.isNull());
    EXPECT_EQ(frame.centralWidget(), nullptr);
    // Ending is no toggle: the panels open now reopen at the next start.
    EXPECT_TRUE(productFlag("GPS Dialog open"));
    EXPECT_TRUE(productFlag("Scale Dialog open"));
}
