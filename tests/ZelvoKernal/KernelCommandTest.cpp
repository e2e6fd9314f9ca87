// Command entry and the key map: failing commands, commands whose handler is
// not built, keys, panels that close themselves, the screen size, what the
// chart layers read of the kernel, and the settings a second start restores.
#include "KernelTestSupport.h"

#include "Exceptions/ZelvoCException.h"
#include "FastPlot/SymbolFont.h"
#include "FastPlot/UserPlotSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/ZelvoPalette.h"
#include "Panels/DisplayCellDialog.h"
#include "Panels/ZelvoMenuDialog.h"
#include "PresLib/PresLib.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "SetupDialogs/DisplaySettingsDialogs.h"
#include "ZelvoMenu/ZelvoMenuCommandManager.h"
#include "platform/KeyCodes.h"
#include "platform/ScreenMetrics.h"
#include "platform/SettingsStore.h"
#include "platform/dialogs/DialogTesting.h"

#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPointer>

#include <cmath>
#include <functional>
#include <stdexcept>

using namespace kerneltest;
using zelvo::platform::Dialog;
using zelvo::platform::ScriptedDialogs;
using namespace zelvo::platform;

namespace {

// Virtual key codes of letters equal their ASCII capitals, 0x41 for A and 0x4D for M, and have no
// VK_ constants. A serves below as a key without a mapping, M as one with a mapping.
constexpr int KeyA = 0x41;
constexpr int KeyM = 0x4D;

// A kernel whose layout reset fails the way it is told to.
class KernelWithFailingLayout : public ZelvoKernal {
public:
    using ZelvoKernal::ZelvoKernal;
    // The field failure selects the outcome: 1 throws a standard exception, 2 throws the program's
    // own exception with its message, and anything else runs the real layout reset. The kernel can
    // therefore start normally with 0 and be made to fail afterwards.
    void cmResetWindowsLayout() override {
        if (failure == 1) throw std::runtime_error("broken");
        if (failure == 2) throw ZelvoCException("Layout.cpp", "layout", 7, "the layout broke");
        ZelvoKernal::cmResetWindowsLayout();
    }
    int failure = 0;
};

} // namespace

// Both kinds of exception must end inside the kernel as one message box and a false result,
// whether the command is given by name or by id.
TEST_F(KernelTest, FailingCommandIsReportedOnceAndReturnsToItsCaller) {
    const struct {
        int failure;
        const char* message;
    } cases[] = {
        {1, "An error occured while executing command: cmd_RESET_WINDOWS_LAYOUT"},
        {2, "the layout broke"},
    };
    // The reference is taken before the pointer moves into the fixture. Moving a unique_ptr
    // doesn't move the object, so k stays valid while the fixture owns the kernel. start() isn't
    // used because the test needs its own kernel class.
    auto owned = std::make_unique<KernelWithFailingLayout>(frame);
    KernelWithFailingLayout& k = *owned;
    kernel = std::move(owned);
    k.initialize();
    for (const auto& c : cases) {
        // Cleared for each case, so the count of one below means one box for this failure and not
        // a running total.
        boxes.clear();
        k.failure = c.failure;
        // Starts as true, so the false expected below can only come from the command's return
        // value. If the call threw, the variable would keep true and the check would fail as well.
        bool ran = true;
        EXPECT_NO_THROW(ran = k.doCommandByString("cmd_RESET_WINDOWS_LAYOUT")) << c.failure;
        EXPECT_FALSE(ran);
        ASSERT_EQ(boxes.count(), 1u) << c.failure;
        EXPECT_EQ(boxes.boxes()[0].caption, "Exception Caught");
        // Looks for the message as a part of the text, so the box may say more. A standard
        // exception is reported with the command's name, the program's own exception with the text
        // it carries.
        EXPECT_NE(boxes.boxes()[0].text.find(c.message), std::string::npos) << boxes.boxes()[0].text;
    }
    // The id form goes the same way.
    boxes.clear();
    k.failure = 1;
    const int id = ZelvoMenuCommandManager::getInstance()->getCommandId("cmd_RESET_WINDOWS_LAYOUT");
    EXPECT_FALSE(k.executeCommandById(id));
    EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(KernelTest, CommandsWithoutTheirHandlerShowDisabledAndAreRefusedSilently) {
    ZelvoKernal& k = start();
    const struct {
        const char* name;
        bool built;
    } cases[] = {
        {"cmd_CHOOSE_OGL_SEA_SURFACE_COLOR", false}, {"cmd_CHOOSE_OGL_TRIANGLE_MESH_COLOR", false},
        {"cmd_MAPVIEW_TYPE_CM93E2", true}, {"cmd_SHOW_GPSDIALOG", true},
        {"cmd_RESET_WINDOWS_LAYOUT", true}, {"cmd_MAPVIEW_TYPE_MERCATOR", true}, {"cmd_ZOOM_IN", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(k.hasCommandHandler(c.name), c.built) << c.name;
        // enabled starts as the opposite of what is expected: true for a command that isn't built,
        // false for one that is. A call that left the flag untouched would therefore fail.
        bool checked = false, enabled = !c.built, hasCheckBox = false;
        k.getCommandCheckAndEnableFlags(std::string(c.name), checked, enabled, hasCheckBox);
        EXPECT_EQ(enabled, c.built) << c.name;
    }
    // The command for the GPS panel is a toggle, so its effect is checked as a change from this
    // state and not as a fixed open or closed.
    const bool gpsOpen = k.isPanelOpen(KernelPanel::Gps);
    for (const auto& c : cases)
        if (!c.built) {
            EXPECT_FALSE(k.doCommandByString(c.name)) << c.name;
        }
    // The refusals above must not have opened a box. The same is asked again after the unknown
    // name and the unknown id.
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_TRUE(k.doCommandByString("cmd_SHOW_GPSDIALOG"));
    EXPECT_NE(k.isPanelOpen(KernelPanel::Gps), gpsOpen);
    // A name nobody knows runs nothing and shows nothing.
    EXPECT_FALSE(k.doCommandByString("cmd_NO_SUCH_COMMAND"));
    EXPECT_FALSE(k.doCommandById(-12345));
    EXPECT_EQ(boxes.count(), 0u);
}

// --- the key map -----------------------------------------------------------------------------

TEST_F(KernelTest, KeyDownsCountUntilAKeyUpAndUnmappedKeysArePassedOn) {
    // The count goes up with every key down, mapped or not: the five downs give 1 to 5, and the
    // unmapped A makes the third. A key up of any of the three keys tried sets it back to 0, even
    // VK_NEXT, which was never down.
    ZelvoKernal& k = start();
    const struct {
        int key;
        bool handled;
    } downs[] = {{VK_LEFT, true}, {VK_LEFT, true}, {KeyA, false}, {VK_ADD, true}, {VK_F5, true}};
    int count = 0;
    for (const auto& d : downs) {
        EXPECT_EQ(k.keyDown(d.key, 1, 0u), d.handled) << d.key;
        EXPECT_EQ(k.getKeyRepeatCount(), ++count);
    }
    for (const int key : {KeyA, VK_NEXT, VK_LEFT}) {
        EXPECT_TRUE(k.keyUp(key, 1, 0u)) << key;
        EXPECT_EQ(k.getKeyRepeatCount(), 0);
    }
    // F5 put an event mark, and there is no active user map to put it in.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, LanguageManager::getStr("str_KERNAL_EVENTMARK_ERROR"));
}

TEST_F(KernelTest, KeypadPlusAndMinusZoomAboutTheChartCentre) {
    // Plus must lower the map scale number, which shows more detail, and minus must undo it. The
    // tolerance is relative: at a scale of 50000 the two may differ by 0.05, which leaves room for
    // rounding in the two steps.
    ZelvoKernal& k = start();
    PresLib* library = k.getActiveMCW()->getPresLib();
    const double scale = library->getMapScale();
    k.keyDown(VK_ADD, 1, 0u);
    EXPECT_LT(library->getMapScale(), scale);
    k.keyDown(VK_SUBTRACT, 1, 0u);
    EXPECT_NEAR(library->getMapScale(), scale, scale * 1e-6);
}

TEST_F(KernelTest, KeyMAsksAndSwitchesBetweenOnScreenMenuAndMenuBar) {
    ZelvoKernal& k = start();
    ASSERT_TRUE(frame.hasMenuBar());
    const std::string caption = LanguageManager::getStr("str_WIN_VS_ZELVOC_MENU_TITLE");

    // The answer is queued before the key is pressed, because the question is asked during
    // keyDown. With No the kernel must stay as it was; the two later presses answer Yes, first to
    // go to the on-screen menu and then to come back.
    boxes.push(IDNO);
    k.keyDown(KeyM, 1, 0u);
    EXPECT_EQ(k.getZelvoMenuDialog(), nullptr);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, caption);
    EXPECT_EQ(boxes.boxes()[0].text, LanguageManager::getStr("str_WIN_VS_ZELVOC_MENU_PC"));

    boxes.push(IDYES);
    k.keyDown(KeyM, 1, 0u);
    ASSERT_NE(k.getZelvoMenuDialog(), nullptr);
    EXPECT_FALSE(frame.hasMenuBar());
    // The choice is stored at once and not only when the kernel closes. The flag has to agree with
    // the dialog and the menu bar after each change.
    EXPECT_TRUE(productFlag("SOFTWARE\\Zelvo\\Zelvo-C III\\Zelvo Menu"));

    boxes.push(IDYES);
    k.keyDown(KeyM, 1, 0u);
    // The boxes are not cleared in this test, so back() picks the question just asked. Its text
    // differs from the first one because the on-screen menu is now in use.
    EXPECT_EQ(boxes.boxes().back().text, LanguageManager::getStr("str_WIN_VS_ZELVOC_MENU_WIN"));
    EXPECT_EQ(k.getZelvoMenuDialog(), nullptr);
    EXPECT_TRUE(frame.hasMenuBar());
    EXPECT_FALSE(productFlag("SOFTWARE\\Zelvo\\Zelvo-C III\\Zelvo Menu"));
    processEvents();
}

// --- panels that close themselves ----------------------------------------------------------------

TEST_F(KernelTest, PanelClosingItselfGoesThroughItsToggle) {
    // A panel that closes itself must leave the kernel in the same state as its toggle command: no
    // pointer, a false flag and no window.
    ZelvoKernal& k = start();
    // The on-screen menu is opened here so that the fourth case has a panel to close; the other
    // three are already open after the start.
    k.cmOpenZelvoMenuDialog();
    const struct {
        std::function<DisplayCellDialog*()> panel;
        const char* flag;
    } cases[] = {
        {[&k] { return k.getPanel(KernelPanel::Gps); }, "GPS Dialog open"},
        {[&k] { return k.getPanel(KernelPanel::Scale); }, "Scale Dialog open"},
        {[&k] { return k.getPanel(KernelPanel::Cursor); }, "Cursor Dialog open"},
        {[&k] { return k.getZelvoMenuDialog(); }, "SOFTWARE\\Zelvo\\Zelvo-C III\\Zelvo Menu"},
    };
    // Each case asks the kernel for its panel through a function, once before and once after the
    // close. A pointer stored in the table would not show that the kernel has let the panel go.
    for (const auto& c : cases) {
        DisplayCellDialog* panel = c.panel();
        ASSERT_NE(panel, nullptr) << c.flag;
        // Watches the panel's top-level window, not the panel itself. It is expected to be gone
        // only after processEvents, whereas the kernel's pointer and the flag must change during
        // the call.
        QPointer<QWidget> window = panel->window();
        k.displayCellDialogCloses(panel);
        EXPECT_EQ(c.panel(), nullptr) << c.flag;
        EXPECT_FALSE(productFlag(c.flag)) << c.flag;
        processEvents();
        EXPECT_TRUE(window.isNull()) << c.flag;
    }
    // The menu bar is back once the on-screen menu closed itself.
    EXPECT_TRUE(frame.hasMenuBar());
    // A panel the kernel does not know is only logged.
    k.displayCellDialogCloses(nullptr);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(KernelTest, PanelThatAsksToCloseIsClosedByTheNextHalfSecondBlock) {
    // The clock is replaced before the start, so the times the kernel takes while starting and
    // those it compares later come from the same source.
    zelvo::platform::ScopedClockOverride clock(1000);
    ZelvoKernal& k = start();
    DisplayCellDialog* gps = k.getPanel(KernelPanel::Gps);
    ASSERT_NE(gps, nullptr);
    // "Close" of the panel's own context menu.
    gps->DisplayCellDialog::onContextMenuCommand(DisplayCellDialog::MenuClose);
    // The menu command only leaves a wish on the panel. The kernel carries it out from its own
    // step, which is why a step follows.
    ASSERT_TRUE(gps->getWantsToClose());
    // 600 milliseconds take the clock from 1000 to 1600, past the half second after which the
    // block runs again. The single step that follows is then enough to close the panel.
    clock.advance(600);
    k.singleStep();
    EXPECT_FALSE(k.isPanelOpen(KernelPanel::Gps));
    EXPECT_FALSE(productFlag("GPS Dialog open"));
    processEvents();
}

TEST_F(KernelTest, ToggleTwiceReturnsToClosedAndLeavesTheFlagFalse) {
    // With the automatic layout marked as done, the start leaves the panels below closed, so the
    // first toggle opens and the second closes. Without this mark the GPS panel is open after a
    // start, as other tests here rely on, and the order would be reversed.
    setDialogsAutolayoutPerformed(true);
    ZelvoKernal& k = start();
    const struct {
        const char* command;
        KernelPanel panel;
        const char* flag;
    } cases[] = {
        {"cmd_SHOW_GPSDIALOG", KernelPanel::Gps, "GPS Dialog open"},
        {"cmd_SHOW_AUTOPILOTDIALOG", KernelPanel::AutoPilot, "AutoPilot Dialog open"},
        {"cmd_SHOW_DESTINATION_3_DIALOG", KernelPanel::Destination3, "Destination 3 Dialog open"},
        {"cmd_SHOW_RUBBERRULER1DIALOG", KernelPanel::RubberRuler1, "RubberRuler1 Dialog open"},
    };
    // The stored flag is read after each toggle, since the next start decides from it which panels
    // to open.
    for (const auto& c : cases) {
        ASSERT_TRUE(k.doCommandByString(c.command)) << c.command;
        EXPECT_TRUE(k.isPanelOpen(c.panel)) << c.command;
        EXPECT_TRUE(productFlag(c.flag)) << c.command;
        ASSERT_TRUE(k.doCommandByString(c.command)) << c.command;
        EXPECT_FALSE(k.isPanelOpen(c.panel)) << c.command;
        EXPECT_FALSE(productFlag(c.flag)) << c.command;
    }
    // Destination numbers outside 1..4 do nothing.
    k.cmOpenDestinationDialog(0);
    // 0 and 5 lie just outside the range at either end. Neither may be taken for destination 1 or
    // bring up a message.
    k.cmOpenDestinationDialog(5);
    EXPECT_FALSE(k.isPanelOpen(KernelPanel::Destination1));
    EXPECT_EQ(boxes.count(), 0u);
}

// --- the screen size -----------------------------------------------------------------------------

TEST_F(KernelTest, ScreenSizeCancelledKeepsTheChartWindowAndOkRebuildsIt) {
    // The size is stored before the start, so the first chart window already measures with 400 by
    // 250. That gives a known starting point for the ratio checked further down.
    writeRegistryInt(ProductRegistryKey, "screen width", 400);
    writeRegistryInt(ProductRegistryKey, "screen height", 250);
    ScriptedDialogs script;
    ZelvoKernal& k = start();
    QPointer<MCW> chart = k.getActiveMCW();
    // Taken as a number now, because the window and its library are destroyed when the new size is
    // accepted.
    const double metresPerPixelBefore = chart->getPresLib()->getMetresPerPixel();

    script.push(ScreenDimensionsDialog::IDD, [](Dialog& d) {
        d.setItemText(ScreenDimensionsDialog::IDC_WIDTH, "500");
        d.sendCommand(IDCANCEL, zelvo::platform::Notify::Clicked);
    });
    k.cmSetScreenDimensions();
    // The width typed before Cancel must have no effect: the kernel still holds the very same
    // window object.
    EXPECT_EQ(k.getActiveMCW(), chart.data());

    script.push(ScreenDimensionsDialog::IDD, [](Dialog& d) {
        d.setItemText(ScreenDimensionsDialog::IDC_WIDTH, "500");
        d.setItemText(ScreenDimensionsDialog::IDC_HEIGHT, "300");
        d.sendCommand(IDOK, zelvo::platform::Notify::Clicked);
    });
    k.cmSetScreenDimensions();
    // The old window must be gone when the command returns; no events are processed in between.
    // The new one is therefore fetched from the kernel and not through chart.
    EXPECT_TRUE(chart.isNull());
    ASSERT_NE(k.getActiveMCW(), nullptr);
    EXPECT_EQ(k.getMapMode(), 1);
    // The new chart measures with the size just set, not with the one stored before.
    ASSERT_NE(k.getActiveMCW()->getPresLib(), nullptr);
    // The size of a pixel grows with the screen's diagonal, while the number of pixels stays the
    // same and cancels out. The diagonals are about 583.1 and 471.7 mm, so the ratio must be about
    // 1.236.
    EXPECT_NEAR(k.getActiveMCW()->getPresLib()->getMetresPerPixel() / metresPerPixelBefore,
                std::hypot(500.0, 300.0) / std::hypot(400.0, 250.0), 1e-9);
    // The kernel is stopped before the registry is read, so the values checked are those the next
    // start would find.
    stop();
    int width = 0, height = 0;
    readRegistryInt(ProductRegistryKey, "screen width", width);
    readRegistryInt(ProductRegistryKey, "screen height", height);
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 300);
}

// A 16:9 display drawn with the 4:3 defaults squashes the chart: without a stored
// size the size the display reports is taken, the defaults only when it reports
// none, and a stored size holds.
TEST_F(KernelTest, WithoutAStoredScreenSizeTheChartTakesTheSizeTheDisplayReports) {
    using Size = std::optional<ScreenMillimetres>;
    // Each case pairs what the display reports with what is stored. The third has both, 598 by 336
    // reported and 500 by 300 stored, and expects the stored pair, which shows which of the two
    // wins.
    const struct {
        const char* what;
        Size reported;
        Size stored;
        ScreenMillimetres expected;
    } cases[] = {
        {"a 16:9 display", ScreenMillimetres{598, 336}, std::nullopt, {598, 336}},
        {"a display that reports no size", std::nullopt, std::nullopt, {386, 289}},
        {"a stored size", ScreenMillimetres{598, 336}, ScreenMillimetres{500, 300}, {500, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both values are removed at the top of each pass, so a case without a stored size really
        // starts without one, whatever ran before it.
        SettingsStore::instance().deleteValue(ProductRegistryKey, "screen width");
        SettingsStore::instance().deleteValue(ProductRegistryKey, "screen height");
        if (c.stored) {
            writeRegistryInt(ProductRegistryKey, "screen width", c.stored->width);
            writeRegistryInt(ProductRegistryKey, "screen height", c.stored->height);
        }
        // Has to exist before start(), where the size is asked for, and lasts until the end of the
        // pass, so it also covers stop().
        const ScopedScreenMillimetresOverride display(c.reported);
        ZelvoKernal& k = start();
        const PresLib* library = k.getActiveMCW()->getPresLib();
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(library->getScreenWidthMm(), c.expected.width);
        EXPECT_EQ(library->getScreenHeightMm(), c.expected.height);
        stop();
        // What the display reported is asked again at the next start, on whatever
        // display that is; a stored size stays stored.
        int width = 0;
        // The return value tells whether the value exists. It must be false in the first two cases
        // even after a full run and stop, so neither a reported size nor the defaults have been
        // written as if the navigator had chosen them.
        EXPECT_EQ(readRegistryInt(ProductRegistryKey, "screen width", width), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(width, c.stored->width);
        }
    }
}

// A first start stores the symbol face the program has always stored, and that
// face draws with the shipped symbol font (not a font without the symbols).
TEST_F(KernelTest, AFirstStartDrawsSymbolsWithTheShippedFontUnderTheStoredFace) {
    start();
    // The stored face name and the family that draws are two different things, and the test checks
    // both. Changing the stored name to the shipped family would break this line.
    EXPECT_STREQ(UserPlotSettings::getSymbolFont().lfFaceName, kStoredSymbolFontFace);
    // QFontInfo gives the family Qt really found. Asking the font itself would only return the
    // requested name, even when another font had been substituted.
    EXPECT_EQ(QFontInfo(UserPlotSettings::getSymbolGdiFont()).family().toStdString(), kSymbolFontFamily);
    // U+F000 lies in the private use area, where ordinary text fonts usually have nothing. Finding
    // it shows that the font in use has the symbol characters.
    EXPECT_TRUE(QFontMetrics(UserPlotSettings::getSymbolGdiFont()).inFont(QChar(char16_t(0xF000))));
}

// --- what the chart layers read ----------------------------------------------------------------------

TEST_F(KernelTest, ChartLayersReadTheGridLookAndTheKernelsObjects) {
    // The settings are written before the start so that the kernel picks them up. "show values" is
    // left out on purpose of the check below: it must come out true by default, while the lines
    // are off because they were stored so.
    constexpr char GridKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\grid settings";
    writeRegistryBool(GridKey, "show lines", false);
    // Only the middle byte is set. It reads the same whether red or blue comes first, so the
    // comparison doesn't depend on the byte order of the colour.
    writeRegistryDword(GridKey, "value color", 0x00FF00);
    ZelvoKernal& k = start();
    ChartLayerSource* layers = k.getActiveMCW()->getKernal().layerSource;
    // The cast compares the pointers as the same base type. The chart window must read from this
    // very kernel, not from a copy or another source.
    ASSERT_EQ(layers, static_cast<ChartLayerSource*>(&k));
    EXPECT_FALSE(layers->getShowGridLines());
    EXPECT_TRUE(layers->getShowGridValues());
    EXPECT_EQ(layers->getGridValueColor(), 0x00FF00u);
    EXPECT_FALSE(layers->getShowUserMapProgress());
    EXPECT_EQ(layers->getVessel(), k.getVessel());
    EXPECT_NE(layers->getVessel(), nullptr);
    // No radar cursor before an RSD sentence, no search pattern, no tracks to paint.
    EXPECT_EQ(layers->getArpaCursor(), nullptr);
    EXPECT_EQ(layers->getActiveSARPattern(), nullptr);
    std::vector<ArpaTarget*> targets;
    // An empty list still counts as a successful answer. The layer has to tell "no targets" from a
    // failed query, so both the result and the list are checked.
    EXPECT_TRUE(layers->getArpaTargets(targets));
    EXPECT_TRUE(targets.empty());
}

// --- a second start ---------------------------------------------------------------------------------

TEST_F(KernelTest, SecondStartRestoresPaletteHeartbeatPanelsAndScale) {
    // Changes the heartbeat, two panels, the scale and the palette in a first kernel, stops it,
    // and expects a second kernel to bring them all back from the settings.
    ZelvoKernal& first = start();
    first.setMainFrameSingleStepTimerElapse(1000);
    first.cmShowScaleDialog();  // closed now
    first.cmOpenDestinationDialog(2);
    double scale = first.getActiveMCW()->getPresLib()->getMapScale() * 4;
    first.getActiveMCW()->getPresLib()->setMapScale(scale);
    // The scale is read back after being set, so the second start is compared with the value
    // really in force, even if the library adjusted the one it was given.
    scale = first.getActiveMCW()->getPresLib()->getMapScale();
    writeRegistryString("SOFTWARE\\Zelvo\\Zelvo-C III\\palette", "type", "night");
    stop();
    // The frame's own value would be kept by the frame; the fake one starts afresh.
    frame.interval = 100;
    // The close wrote the palette in use; the night palette is chosen again here.
    writeRegistryString("SOFTWARE\\Zelvo\\Zelvo-C III\\palette", "type", "night");

    // The fake frame was put back to 100 just above, so an interval of 1000 after this start can
    // only come from the stored setting.
    ZelvoKernal& second = start();
    EXPECT_EQ(frame.interval, 1000u);
    EXPECT_EQ(second.getPalette()->getName(), "night");
    // Covers three kinds of panel state: Scale was closed by the first kernel, Destination 2 was
    // opened by it, and GPS was left alone and is open as at a first start.
    EXPECT_FALSE(second.isPanelOpen(KernelPanel::Scale));
    EXPECT_TRUE(second.isPanelOpen(KernelPanel::Destination2));
    EXPECT_TRUE(second.isPanelOpen(KernelPanel::Gps));
    EXPECT_NEAR(second.getActiveMCW()->getPresLib()->getMapScale(), scale, scale * 1e-6);
    EXPECT_EQ(boxes.count(), 0u);
}

// --- hit tests over the kernel's windows ------------------------------------------------------------

TEST_F(KernelTest, PointsOverPanelsLieBehindAWindowButNotOverTheMenuPanel) {
    // The menu panel is open from the beginning but must not count in either hit test, while the
    // other panels do.
    ZelvoKernal& k = start();
    k.cmOpenZelvoMenuDialog();
    // Both rectangles are copied while the panels are open. They are used again after the GPS
    // panel has closed, when it could no longer be asked for its place.
    const RECT gps = windowRect(k.getPanel(KernelPanel::Gps));
    const RECT menu = windowRect(k.getZelvoMenuDialog());
    const QPoint overGps((gps.left + gps.right) / 2, (gps.top + gps.bottom) / 2);
    EXPECT_TRUE(k.isScreenPtBehindAWindow(overGps));
    // The rectangle begins one pixel inside the lower right corner. With the corner at 300, 200 it
    // runs from 299, 199 to 305, 205, so only a single pixel is shared and that must be enough.
    EXPECT_TRUE(k.doesScreenRectOverlapWindow(RECT{gps.right - 1, gps.bottom - 1, gps.right + 5, gps.bottom + 5}));

    // Away from every panel, and over the on-screen menu only.
    k.cmOpenGpsDialog();
    // These calls are toggles, so they close the panels that the start opened. One left open could
    // lie over the points tested below and make them count as covered.
    k.cmOpenCursorDialog();
    k.cmOpenGyroDialog();
    k.cmShowEchoSounderDialog();
    k.cmShowScaleDialog();
    k.cmShowTrackTimerDialog();
    processEvents();
    // The same point as before, now with the GPS panel closed. The earlier hit therefore came from
    // the panel and not from the chart window beneath.
    EXPECT_FALSE(k.isScreenPtBehindAWindow(overGps));
    EXPECT_FALSE(k.isScreenPtBehindAWindow(QPoint((menu.left + menu.right) / 2, (menu.top + menu.bottom) / 2)));
    EXPECT_FALSE(k.doesScreenRectOverlapWindow(menu));
}
