/*
 * Opens the tide dialog on an engine double with two ports and a fixed clock, and checks its
 * fields, the mouse cursor, a change of date or port, and closing. TideWorld installs the engine
 * and fills its ports and wave template before the dialog is created. The engine records its
 * calculations, which shows when the dialog computed and for which day. The dialog holds a pointer
 * to the host, so the host is declared first and outlives it.
 */
#include "ChartEngineDialogs/CM93e2TideWaveDlg.h"

#include "ChartEngineDialogs/TideCurve.h"
#include "ChartViewDialogs/DialogTestSupport.h"
#include "EngineDoubles/FakeCm93Engine.h"
#include "Exceptions/ZelvoCException.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "TidalStreams/CM93e2TideWaveManager.h"
#include "platform/dialogs/DateTimePicker.h"

#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace zelvo::platform;
using TideDlg = CM93e2TideWaveDlg;

namespace {

// The variable exists for its initialiser, which sets up the release of the shared tide data
// before each test. Without it, a wave obtained from one test's engine could still be there in the
// next.
const bool reset = zelvo::test::resetBeforeEachTest([] { CM93e2TideWaveManager::releaseTideData(); });

// 21 June 2023 12:00 UTC.
constexpr std::time_t kNow = 1687348800;

// Counts the close notices and does nothing else, so the dialog stays usable after a notice.
struct Host : CM93e2TideWaveDlgHost {
    int closes = 0;
    void cm93e2TideWaveDialogCloses() override { ++closes; }
};

// Two made-up ports; the wave rises from 0 to 2 m and back over the day.
struct TideWorld {
    // The engine must stand before the ScopedEngine that refers to it: members are built in this
    // order and destroyed in reverse, so the engine is uninstalled before it goes away.
    fake::FakeCm93Engine engine;
    cm93::ScopedEngine installed{engine};
    Host host;
    TideWorld() {
        // Positions are in minutes of arc: 55 * 60 + 30 = 3330 and 8 * 60 + 30 = 510.
        engine.ports = {{3330, 510}, {3360, 480}};  // 55°30'N 8°30'E, 56°00'N 8°00'E
        engine.waveTemplate.zone = -2;
        // 97 points a quarter hour apart cover 0 to 24 h, both ends included. Half a sine puts the
        // top at point 48, which is 48 * 0.25 = 12:00, with 200 cm.
        for (int i = 0; i <= 96; ++i)
            engine.waveTemplate.points.push_back(static_cast<float>(200.0 * std::sin(i / 96.0 * 3.14159265)));
    }
    // The destructor's body runs before the members are destroyed, so the tide data is released
    // while the engine is still installed.
    ~TideWorld() { CM93e2TideWaveManager::releaseTideData(); }
};

// Turns an hour into a point in the dialog's coordinates, halfway down the curve. The cast drops
// part of a pixel, so the hour read back can be slightly early; the tests allow 0.1 h.
QPoint curvePoint(TideDlg& dialog, double hour) {
    QWidget* curve = dialog.item(TideDlg::IDC_CURVE);
    return curve->pos() + QPoint(static_cast<int>(hour / 24.0 * curve->width()), curve->height() / 2);
}

} // namespace

TEST(CM93e2TideWaveDlgTest, OpensOnThePortForTodaysDate) {
    TideWorld world;
    TideDlg dialog(0, &world.host, nullptr, [] { return kNow; });
    ASSERT_TRUE(dialog.create(nullptr));
    EXPECT_EQ(dialog.caption(), "Tide");
    EXPECT_EQ(dialog.itemText(TideDlg::IDC_PORT), "Testport");
    EXPECT_EQ(dialog.itemText(TideDlg::IDC_POS), "55°30' N 008°30' E");
    EXPECT_EQ(dialog.itemText(TideDlg::IDC_ZONE), "-2");
    EXPECT_EQ(dialog.itemText(TideDlg::IDC_MAX), "2.00 @ 12:00");
    // Point 0 is exactly 0. The last point lies a hair above it because the pi used is rounded
    // down, so the minimum is at 00:00 and not at 24:00.
    EXPECT_EQ(dialog.itemText(TideDlg::IDC_MIN), "0.00 @ 00:00");
    EXPECT_EQ(dialog.itemText(TideDlg::IDC_CURSOR), "-");
    // 55.5 N 8.5 E on 21 June: sunrise about 02:43 UT, 04:43 in zone -2.
    EXPECT_EQ(dialog.itemText(TideDlg::IDC_SUNRISE).substr(0, 4), "04:4");
    EXPECT_EQ(dialog.itemText(TideDlg::IDC_SUNSET).substr(0, 3), "22:");
    // How many calculations opening takes is left open; what counts is that there is one and that
    // they are for the clock's day in quarter-hour steps.
    ASSERT_FALSE(world.engine.calculations.empty());
    for (const auto& calculation : world.engine.calculations) {
        EXPECT_DOUBLE_EQ(calculation.step, 0.25);
        EXPECT_EQ(calculation.day, 21);
        EXPECT_EQ(calculation.month, 6);
        EXPECT_EQ(calculation.year, 2023);
    }
    const auto date = pickerDateTime(dialog.item(TideDlg::IDC_DATE));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->day, 21);
    dialog.destroyWindow();
}

TEST(CM93e2TideWaveDlgTest, TheMouseOverTheCurveReadsItAndLeavingClearsIt) {
    TideWorld world;
    TideDlg dialog(0, &world.host, nullptr, [] { return kNow; });
    ASSERT_TRUE(dialog.create(nullptr));
    dialog.onMouseMove(curvePoint(dialog, 12.0));
    EXPECT_TRUE(dialog.isCursorShown());
    EXPECT_NEAR(dialog.getCursorHour(), 12.0, 0.1);
    EXPECT_EQ(dialog.itemText(TideDlg::IDC_CURSOR), formatTideReading(dialog.getCursorHeight(), dialog.getCursorHour()));
    EXPECT_NEAR(dialog.getCursorHeight(), 200.0, 1.0);
    // The dialog's top left corner lies outside the curve, so this move counts as leaving it.
    dialog.onMouseMove(QPoint(1, 1));
    EXPECT_FALSE(dialog.isCursorShown());
    EXPECT_EQ(dialog.itemText(TideDlg::IDC_CURSOR), "-");
    dialog.destroyWindow();
}

TEST(CM93e2TideWaveDlgTest, ADateChangeRecomputesAndSwitchesTheCursorOff) {
    TideWorld world;
    TideDlg dialog(0, &world.host, nullptr, [] { return kNow; });
    ASSERT_TRUE(dialog.create(nullptr));
    dialog.onMouseMove(curvePoint(dialog, 6.0));
    ASSERT_TRUE(dialog.isCursorShown());
    const std::string summerSunrise = dialog.itemText(TideDlg::IDC_SUNRISE);
    // Drops what opening recorded, so the count of one below belongs to the date change.
    world.engine.calculations.clear();
    setPickerDateTime(dialog.item(TideDlg::IDC_DATE), PickerDateTime{2023, 12, 21, 0, 0, 0});
    // The change is reported by hand once the picker holds the new date, which must then turn up
    // in the calculation.
    dialog.sendCommand(TideDlg::IDC_DATE, Notify::Change);
    ASSERT_EQ(world.engine.calculations.size(), 1u);
    EXPECT_EQ(world.engine.calculations[0].month, 12);
    EXPECT_FALSE(dialog.isCursorShown());
    EXPECT_NE(dialog.itemText(TideDlg::IDC_SUNRISE), summerSunrise);
    dialog.destroyWindow();
}

TEST(CM93e2TideWaveDlgTest, AnotherPortIsShownAndRemembered) {
    TideWorld world;
    TideDlg dialog(0, &world.host, nullptr, [] { return kNow; });
    ASSERT_TRUE(dialog.create(nullptr));
    dialog.setPortIndex(1);
    EXPECT_EQ(dialog.getPortIndex(), 1);
    EXPECT_EQ(dialog.itemText(TideDlg::IDC_POS), "56°00' N 008°00' E");
    // Read while the dialog is still open: the index is stored on the change of port, not on
    // closing.
    int stored = -1;
    EXPECT_TRUE(readRegistryInt(ProductRegistryKey, "CM93e2 Tidal Wave Port Index", stored));
    EXPECT_EQ(stored, 1);

    // Going back to port 0 needs a new calculation, and that one now throws.
    world.engine.waveTemplate.throwOnCalculate = true;
    EXPECT_THROW(dialog.setPortIndex(0), ZelvoCException) << "the engine's failure reaches the caller";
    dialog.destroyWindow();
}

TEST(CM93e2TideWaveDlgTest, WithoutATideWaveEveryFieldShowsADash) {
    // The stand-in engine has no tide data.
    Host host;
    // Index 3 has no port behind it; the dialog must still open.
    TideDlg dialog(3, &host, nullptr, [] { return kNow; });
    ASSERT_TRUE(dialog.create(nullptr));
    for (int id : {TideDlg::IDC_PORT, TideDlg::IDC_POS, TideDlg::IDC_ZONE, TideDlg::IDC_MAX, TideDlg::IDC_MIN, TideDlg::IDC_CURSOR, TideDlg::IDC_TWLSTART,
                   TideDlg::IDC_SUNRISE, TideDlg::IDC_SUNSET, TideDlg::IDC_TWLEND})
        EXPECT_EQ(dialog.itemText(id), "-") << id;
    EXPECT_EQ(dialog.getTideWave(), nullptr);
    // The same point sets the cursor when there is a wave.
    dialog.onMouseMove(curvePoint(dialog, 12.0));
    EXPECT_FALSE(dialog.isCursorShown());
    // Grabbing the control makes it paint, so drawing without a wave is exercised too.
    const QImage curve = dialog.item(TideDlg::IDC_CURVE)->grab().toImage();
    EXPECT_FALSE(curve.isNull());
    dialog.destroyWindow();
}

TEST(CM93e2TideWaveDlgTest, ClosingAsksTheKernelAndKeepsThePlacement) {
    TideWorld world;
    {
        TideDlg dialog(0, &world.host, nullptr, [] { return kNow; });
        ASSERT_TRUE(dialog.create(nullptr));
        dialog.sendCommand(TideDlg::IDC_CLOSE, Notify::Clicked);
        // The close button tells the host and leaves the window alone; that is why the same dialog
        // can be closed a second time below.
        EXPECT_EQ(world.host.closes, 1);
        dialog.window()->reject();  // the window's own close
        EXPECT_EQ(world.host.closes, 2);
        dialog.destroyWindow();
    }
    // Read after the dialog is gone, when its placement must have been written.
    int left = -1;
    EXPECT_TRUE(readRegistryInt("SOFTWARE\\Zelvo\\Zelvo-C III\\CM93e2 TideWave Dialog", "left", left));
}
