// The kernel's set-up and input dialogs driven by control id: what OK carries
// over, that Cancel changes nothing, and the tides dialog bound to the active
// chart window's tidal streams.
#include "KernelTestSupport.h"

#include "AISReceiver/ArpaTarget.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "PresLib/Mercator.h"
#include "PresLib/PresLib.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "SetupDialogs/DisplaySettingsDialogs.h"
#include "SetupDialogs/FTPUploadDlg.h"
#include "SetupDialogs/NavigationSetupDialogs.h"
#include "SetupDialogs/PositionDialogs.h"
#include "SetupDialogs/ShipSetupDialogs.h"
#include "SetupDialogs/SplashDialog.h"
#include "SetupDialogs/TidesDialog.h"
#include "TargetWindows/AISAlertsDlg.h"
#include "TargetWindows/CpaTcpaAlarmLimitDlg.h"
#include "TargetWindows/TargetWindowsTestSupport.h"
#include "TidalStreams/POLHydroManager.h"
#include "Vessel/MovingObjectSymbol.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/UpDownControl.h"

#include <QDialog>
#include <QPointer>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace kerneltest;
using namespace zelvo::platform;

namespace {

// Shared by the chart windows and libraries built further down and by the mouse mapping test,
// which reads the stored mapping back from here. That read finds the window's values only as long
// as the window writes under this same key.
constexpr char MapViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";


// The edit runs inside the open dialog and the button ends it, so the edit has to come first. Both
// are captured by value because the action is only called later, when a command opens the dialog.
// Passing the same edit with IDOK and with IDCANCEL leaves the button as the only difference
// between two rounds.
ScriptedDialogs::Action endWith(int button, std::function<void(Dialog&)> edit) {
    return [button, edit](Dialog& d) {
        edit(d);
        d.sendCommand(button, Notify::Clicked);
    };
}

// A box clicked to the given state, as the user clicks it.
void clickBox(Dialog& d, int id, bool checked) {
    // The state is set before the click is reported, so a handler that reads the box on the click
    // finds the new state.
    d.setButtonCheck(id, checked ? 1 : 0);
    d.sendCommand(id, Notify::Clicked);
}

} // namespace

// --- own ship and targets --------------------------------------------------------------------------

TEST_F(KernelTest, OwnShipSetupTakesOverOnOkOnlyAndTheVesselRedrawsItsSymbol) {
    // Cancel and OK go through the same edits from the same start values. The settings object is a
    // singleton that outlives each round's kernel, so the values are written again at the top of
    // every round, before the kernel starts.
    for (const int button : {IDCANCEL, IDOK}) {
        StaticMovingObjectSettings& settings = *StaticMovingObjectSettings::getInstance();
        settings.getOwnShipSettings().alphaPercent = 50;
        settings.setShowVectors(true);
        settings.setShowHeadingLine(true);
        ZelvoKernal& k = start();
        ScriptedDialogs script;
        script.push(OwnShipSetupDialog::IDD, endWith(button, [](Dialog& d) {
                        clickBox(d, OwnShipSetupDialog::IDC_SHOW_VECTORS, false);
                        clickBox(d, OwnShipSetupDialog::IDC_SHOW_HEADINGLINE, false);
                        // The field takes transparency while the setting holds opacity, so the
                        // number is turned round on OK: 20 typed becomes 100 - 20 = 80. The start
                        // value of 50 would read the same either way, which is why the typed
                        // number is not 50.
                        d.setItemText(OwnShipSetupDialog::IDC_TRANSPARENCY, "20");
                    }));
        // The action must be pushed before this call: the dialog opens, is edited and ends within
        // the command, and the results are checked as soon as it returns.
        ASSERT_TRUE(k.doCommandByString("cmd_OWN_SHIP_SETUP"));
        ASSERT_EQ(script.runs().size(), 1u);
        const bool ok = button == IDOK;
        EXPECT_EQ(settings.getOwnShipSettings().alphaPercent, ok ? 80 : 50) << button;
        EXPECT_EQ(settings.getShowVectors(), !ok) << button;
        EXPECT_EQ(settings.getShowHeadingLine(), !ok) << button;
        // The symbol is checked on OK only. It carries its own copy of the settings to draw with,
        // so a right value in the settings object does not yet show that the vessel took it over.
        if (ok) {
            ASSERT_NE(k.getVessel()->getSymbol(), nullptr);
            EXPECT_EQ(k.getVessel()->getSymbol()->getSettings().alphaPercent, 80);
        }
        // The kernel is ended here so that the next round starts a new one on the values reset at
        // the top of the loop.
        stop();
    }
}

TEST_F(KernelTest, TargetSetupTakesOverOnOkOnlyAndEveryTargetGetsTheNewSymbol) {
    for (const int button : {IDCANCEL, IDOK}) {
        StaticMovingObjectSettings& settings = *StaticMovingObjectSettings::getInstance();
        settings.getArpaTargetSettings().alphaPercent = 50;
        settings.setShowTgtName(true);
        settings.setTgtInfoTxtPlacement(ArpaTargetShipSetupDialog::Under);
        ZelvoKernal& k = start();
        // The target has to exist before the dialog opens, or there would be no symbol to see
        // replaced. The own position comes first, then a report from 0.02 degrees further north,
        // which is 1.2 nautical miles; the number in the report is the one the target is found by.
        k.getArpa()->newPosition(GeoPos(55.0, 10.5939));
        k.getArpa()->handleSentence(target_test::classAReport(219000001, 55.02, 10.5939, 5, 90));
        ArpaTarget* target = k.findArpaTarget(219000001);
        ASSERT_NE(target, nullptr);

        ScriptedDialogs script;
        script.push(ArpaTargetShipSetupDialog::IDD, endWith(button, [](Dialog& d) {
                        clickBox(d, ArpaTargetShipSetupDialog::IDC_SHOW_NAME, false);
                        // The placement is chosen by the click alone, with no check state set
                        // first, so the dialog itself has to turn the click into the Fore
                        // placement that is expected after OK.
                        d.sendCommand(ArpaTargetShipSetupDialog::IDC_FORE, Notify::Clicked);
                        // Transparency again, so 30 typed is expected as an alpha of 100 - 30 =
                        // 70.
                        d.setItemText(ArpaTargetShipSetupDialog::IDC_TRANSPARENCY, "30");
                    }));
        ASSERT_TRUE(k.doCommandByString("cmd_ARPA_TARGET_SHIP_SETUP"));
        ASSERT_EQ(script.runs().size(), 1u);
        const bool ok = button == IDOK;
        EXPECT_EQ(settings.getArpaTargetSettings().alphaPercent, ok ? 70 : 50) << button;
        EXPECT_EQ(settings.getShowTgtName(), !ok) << button;
        EXPECT_EQ(settings.getTgtInfoTxtPlacement(),
                  ok ? ArpaTargetShipSetupDialog::Fore : ArpaTargetShipSetupDialog::Under)
            << button;
        // The pointer was fetched before the dialog ran, so this asks whether a target already on
        // the chart gets the new symbol, not only one that arrives later. After Cancel it must
        // still show the 50 the kernel started with.
        ASSERT_NE(target->getSymbol(), nullptr);
        EXPECT_EQ(target->getSymbol()->getSettings().alphaPercent, ok ? 70 : 50) << button;
        stop();
    }
}

TEST_F(KernelTest, VectorLengthSetsAllNineValuesOnOkAndNoneOnCancel) {
    for (const int button : {IDCANCEL, IDOK}) {
        StaticMovingObjectSettings& settings = *StaticMovingObjectSettings::getInstance();
        settings.setVectorLength(6);
        settings.setVectorType(StaticMovingObjectSettings::TrueVectors);
        settings.setInfiniteVectors(false);
        settings.setPastHistoryLength(6);
        settings.setPastHistoryIntervalCount(20);
        settings.setShowPastHistoryAIS(true);
        ZelvoKernal& k = start();
        ScriptedDialogs script;
        script.push(VectorLengthDialog::IDD, endWith(button, [](Dialog& d) {
                        // What the dialog shows on opening can only be checked in here, while it
                        // is open and before the next line overwrites the field.
                        EXPECT_EQ(d.itemText(VectorLengthDialog::IDC_VECTOR_LENGTH), "6");
                        d.setItemText(VectorLengthDialog::IDC_VECTOR_LENGTH, "12");
                        clickBox(d, VectorLengthDialog::IDC_RELATIVE_VECTORS, true);
                        d.setItemText(VectorLengthDialog::IDC_HISTORY_LENGTH, "30");
                        d.setItemText(VectorLengthDialog::IDC_HISTORY_COUNT, "5");
                        clickBox(d, VectorLengthDialog::IDC_HISTORY_AIS, false);
                    }));
        ASSERT_TRUE(k.doCommandByString("cmd_CHOOSE_VECTOR_LENGTH"));
        const bool ok = button == IDOK;
        EXPECT_EQ(settings.getVectorLength(), ok ? 12 : 6) << button;
        // TrueVectors, set at the top of the round, is 0 and must survive Cancel. The click on the
        // relative vectors box makes it 1 on OK.
        EXPECT_EQ(settings.getVectorType(), ok ? 1 : 0) << button;
        // The script touches no control for this one, so it has to stay false after OK just as
        // after Cancel.
        EXPECT_FALSE(settings.getInfiniteVectors());
        EXPECT_EQ(settings.getPastHistoryLength(), ok ? 30 : 6) << button;
        EXPECT_EQ(settings.getPastHistoryIntervalCount(), ok ? 5 : 20) << button;
        EXPECT_EQ(settings.getShowPastHistoryAIS(), !ok) << button;
        stop();
    }
}

TEST_F(KernelTest, CpaLimitsAndTheWatchListAreEditedOverTheChartWindow) {
    ZelvoKernal& k = start();
    ScriptedDialogs script;
    QWidget* parent = nullptr;
    // The parent can only be asked for while the dialog is open, so it is noted here and compared
    // after the command. Capturing by reference works because the action runs inside the command
    // call, while the variable is still in scope.
    script.push(CpaTcpaAlarmLimitDlg::IDD, [&](Dialog& d) {
        parent = d.window()->parentWidget();
        d.setItemText(CpaTcpaAlarmLimitDlg::IDC_CPA, "0.5");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_ARPATARGETS_CPA_LIMITS_SETUP"));
    EXPECT_DOUBLE_EQ(StaticMovingObjectSettings::getInstance()->getCpaLimit(), 0.5);
    EXPECT_EQ(parent, k.getActiveMCW());

    // Pushed on the same script object once the first action has been used up, which is why the
    // count at the end is two runs and not one.
    script.push(AISAlertsDlg::IDD, [](Dialog& d) {
        d.setItemText(AISAlertsDlg::IDC_DIST, "7");
        clickBox(d, AISAlertsDlg::IDC_ACTIVE, false);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_ARPATARGETS_AIS_ALERTS"));
    EXPECT_EQ(StaticMovingObjectSettings::getInstance()->getAisAlarmDist(), 7);
    EXPECT_FALSE(StaticMovingObjectSettings::getInstance()->getAisAlarmActive());
    EXPECT_EQ(script.runs().size(), 2u);
}

// --- view and display ---------------------------------------------------------------------------------

TEST_F(KernelTest, ManualCentreMovesTheChartOnlyOnOk) {
    ZelvoKernal& k = start();
    PresLib& library = *k.getActiveMCW()->getPresLib();
    const GeoPos before = library.getMapCentre();
    ScriptedDialogs script;
    script.push(PositionInputDialog::IDD, endWith(IDCANCEL, [](Dialog& d) {
                    // The literal is split after the degree sign, which is two bytes in UTF-8. A
                    // hex escape takes every hex digit that follows it, so without the split the
                    // digits 30 would be read as part of the escape.
                    d.setItemText(PositionInputDialog::IDC_LAT, "55\xC2\xB0" "30'000 N");
                }));
    ASSERT_TRUE(k.doCommandByString("cmd_MANUEL_CENTER"));
    EXPECT_NEAR(library.getMapCentre().getLat(), before.getLat(), 1e-9);
    EXPECT_NEAR(library.getMapCentre().getLon(), before.getLon(), 1e-9);

    // The library takes no second centre within 0.1 s of the last.
    processEventsFor(150);
    script.push(PositionInputDialog::IDD, endWith(IDOK, [](Dialog& d) {
                    d.setItemText(PositionInputDialog::IDC_LAT, "55\xC2\xB0" "30'000 N");
                    d.setItemText(PositionInputDialog::IDC_LON, "010\xC2\xB0" "15'000 E");
                }));
    ASSERT_TRUE(k.doCommandByString("cmd_MANUEL_CENTER"));
    // 55 degrees 30 minutes is 55 + 30/60 = 55.5, and the longitude below is 10 + 15/60 = 10.25.
    EXPECT_NEAR(library.getMapCentre().getLat(), 55.5, 1e-9);
    EXPECT_NEAR(library.getMapCentre().getLon(), 10.25, 1e-9);
    EXPECT_EQ(script.runs().size(), 2u);
}

TEST_F(KernelTest, MouseMappingGoesToTheChartWindowOnOk) {
    ZelvoKernal& k = start();
    const MouseButtonMapping before = k.getActiveMCW()->getMouseButtonMapping();
    ScriptedDialogs script;
    // The row picked in each list becomes the button's value, in the order left, middle, right:
    // rows 2, 1 and 0 are expected back as the mapping {2, 1, 0}. Both rounds use this one edit.
    auto swap = [](Dialog& d) {
        lists::setCurSel(d.item(MouseMappingDialog::IDC_LEFT), 2);
        lists::setCurSel(d.item(MouseMappingDialog::IDC_MIDDLE), 1);
        lists::setCurSel(d.item(MouseMappingDialog::IDC_RIGHT), 0);
    };
    script.push(MouseMappingDialog::IDD, endWith(IDCANCEL, swap));
    ASSERT_TRUE(k.doCommandByString("cmd_SETUP_MAP_MOSEMAPPING"));
    EXPECT_EQ(k.getActiveMCW()->getMouseButtonMapping(), before);

    script.push(MouseMappingDialog::IDD, endWith(IDOK, swap));
    ASSERT_TRUE(k.doCommandByString("cmd_SETUP_MAP_MOSEMAPPING"));
    EXPECT_EQ(k.getActiveMCW()->getMouseButtonMapping(), (MouseButtonMapping{2, 1, 0}));
    // The window keeps it with its settings.
    k.getActiveMCW()->writeSettingsToRegistry();
    // A fresh mapping is filled from the registry, so the comparison is with what was stored and
    // not with what the window holds in memory.
    MouseButtonMapping stored;
    stored.readFromRegistry(MapViewKey);
    EXPECT_EQ(stored, (MouseButtonMapping{2, 1, 0}));
}

TEST_F(KernelTest, DisplayDialogsStoreTheirSettingsOnOk) {
    ZelvoKernal& k = start();
    ScriptedDialogs script;
    script.push(SafetyDepthsDlg::IDD, endWith(IDOK, [](Dialog& d) {
                    d.setItemText(SafetyDepthsDlg::IDC_SAFETY_CONTOUR, "12");
                }));
    ASSERT_TRUE(k.doCommandByString("cmd_SAFETY_DEPTHS_SETTINGS"));
    EXPECT_DOUBLE_EQ(KernalSettings::getInstance()->getSafetyContour(), 12.0);

    script.push(UserPlotTransparencyDialog::IDD, endWith(IDOK, [](Dialog& d) {
                    d.setItemText(UserPlotTransparencyDialog::IDC_PERCENT, "35");
                }));
    ASSERT_TRUE(k.doCommandByString("cmd_SET_USERPLOT_TRANSPARENCY"));
    EXPECT_EQ(UserPlotSettings::getTransparencyPercent(), 35);

    script.push(DestinationSetupDialog::IDD, endWith(IDOK, [](Dialog& d) {
                    // The number comes from the command's name, so one dialog class serves several
                    // destinations and has to be told which one it is editing.
                    EXPECT_EQ(static_cast<DestinationSetupDialog&>(d).destinationNumber(), 3);
                    clickBox(d, DestinationSetupDialog::IDC_SHOW_LINE, false);
                }));
    ASSERT_TRUE(k.doCommandByString("cmd_OPEN_DESTINATION_3_SETUPDLG"));
    EXPECT_FALSE(StaticMovingObjectSettings::getInstance()->getShowDestinationLine(3));
    // The neighbouring destination must keep its line, which shows that the setting is held for
    // each destination and not once for all.
    EXPECT_TRUE(StaticMovingObjectSettings::getInstance()->getShowDestinationLine(2));

    // A known start value other than 42, so that the 42 found afterwards can only have come
    // through the dialog.
    UserPlotSettings::setEventMarkSymbol(40);
    script.push(EventMarkSetupDlg::IDD, endWith(IDOK, [](Dialog& d) {
                    // The symbol is set on the dialog object itself instead of through a control.
                    // The cast holds because this action is pushed under the template id of this
                    // very dialog class.
                    static_cast<EventMarkSetupDlg&>(d).symbol = 42;
                }));
    ASSERT_TRUE(k.doCommandByString("cmd_EVENTMARK_STEUP"));
    EXPECT_EQ(UserPlotSettings::getEventMarkSymbol(), 42);
    EXPECT_EQ(script.runs().size(), 4u);
    // The count alone would not show that the dialogs were met by the actions pushed for them; the
    // flag of each run does.
    for (const ScriptedDialogs::Run& run : script.runs()) EXPECT_TRUE(run.scripted) << run.templateId;
}

// Every set-up and input command of the kernel's menu reaches its dialog.
TEST_F(KernelTest, EverySetupCommandOpensItsDialog) {
    // Some commands share a template, such as the two destination commands or the chart centre and
    // the manual position. For those the table proves which dialog opens, not what it is bound to.
    const struct {
        const char* command;
        int templateId;
    } cases[] = {
        {"cmd_OWN_SHIP_SETUP", OwnShipSetupDialog::IDD},
        {"cmd_ARPA_TARGET_SHIP_SETUP", ArpaTargetShipSetupDialog::IDD},
        {"cmd_CHOOSE_VECTOR_LENGTH", VectorLengthDialog::IDD},
        {"cmd_ARPATARGETS_CPA_LIMITS_SETUP", CpaTcpaAlarmLimitDlg::IDD},
        {"cmd_ARPATARGETS_AIS_ALERTS", AISAlertsDlg::IDD},
        {"cmd_MANUEL_CENTER", PositionInputDialog::IDD},
        {"cmd_SETUP_MAP_MOSEMAPPING", MouseMappingDialog::IDD},
        {"cmd_SAFETY_DEPTHS_SETTINGS", SafetyDepthsDlg::IDD},
        {"cmd_SET_USERPLOT_TRANSPARENCY", UserPlotTransparencyDialog::IDD},
        {"cmd_OPEN_DESTINATION_1_SETUPDLG", DestinationSetupDialog::IDD},
        {"cmd_OPEN_DESTINATION_4_SETUPDLG", DestinationSetupDialog::IDD},
        {"cmd_EVENTMARK_STEUP", EventMarkSetupDlg::IDD},
        {"cmd_GPS_MANUELCOURSESPEED", CourseSpeedInputDialog::IDD},
        {"cmd_GPS_MANUELPOSITION", PositionInputDialog::IDD},
        {"cmd_POSITION_FILTER", PositionFilter::IDD},
        {"cmd_POSITION_LOGGING_SETTINGS", PositionLoggerSetupDlg::IDD},
        {"cmd_FTP_UPLOAD_SETTINGS", FTPUploadDlg::IDD},
        {"cmd_SCREEN_DIMENSIONS", ScreenDimensionsDialog::IDD},
        {"cmd_ABOUT", SplashDialog::IDD},
    };
    // Course and speed are typed only while the GPS reckons its position itself.
    writeRegistryInt("SOFTWARE\\Zelvo\\Zelvo-C III\\Primary GPS", "pos type", 4);
    // One kernel serves the whole table. It is started after the registry value above is written,
    // so that its GPS comes up with that position type.
    ZelvoKernal& k = start();
    for (const auto& c : cases) {
        // Asked separately, so a failure tells a command nobody handles from one that is handled
        // but opens the wrong dialog or none.
        EXPECT_TRUE(k.hasCommandHandler(c.command)) << c.command;
        // A new script for each command keeps its run list to that command alone, so exactly one
        // run is right on every pass.
        ScriptedDialogs script;
        // Cancel ends each dialog, so that no row changes settings the later rows start from.
        script.push(c.templateId, [](Dialog& d) { d.sendCommand(IDCANCEL, Notify::Clicked); });
        EXPECT_TRUE(k.doCommandByString(c.command)) << c.command;
        ASSERT_EQ(script.runs().size(), 1u) << c.command;
        EXPECT_TRUE(script.runs()[0].scripted) << c.command;
        EXPECT_EQ(script.runs()[0].templateId, c.templateId) << c.command;
    }
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(KernelTest, FtpSettingsCommandStoresThePasswordSealed) {
    ZelvoKernal& k = start();
    ScriptedDialogs script;
    script.push(FTPUploadDlg::IDD, endWith(IDOK, [](Dialog& d) {
                    d.setItemText(FTPUploadDlg::IDC_PASSWORD, "harbour-master-7");
                }));
    ASSERT_TRUE(k.doCommandByString("cmd_FTP_UPLOAD_SETTINGS"));
    std::string stored;
    ASSERT_TRUE(readRegistryString(FtpUploadRegistryKey, "password", stored));
    // A search from the back limited to position 0 can only match at the start, so this is a test
    // for the prefix. The next line then makes sure that no readable piece of the typed password
    // follows it.
    EXPECT_EQ(stored.rfind("sealed:", 0), 0u) << stored;
    EXPECT_EQ(stored.find("harbour"), std::string::npos);

    // Opened again, the dialog shows it readable.
    script.push(FTPUploadDlg::IDD, endWith(IDCANCEL, [](Dialog& d) {
                    EXPECT_EQ(d.itemText(FTPUploadDlg::IDC_PASSWORD), "harbour-master-7");
                }));
    ASSERT_TRUE(k.doCommandByString("cmd_FTP_UPLOAD_SETTINGS"));
}

// --- the tides dialog -------------------------------------------------------------------------------

namespace {

// Takes calendar numbers as written and turns them into the offsets of std::tm: June 2026 becomes
// month 5 and year 126. timegm reads the fields as UTC, so the result does not depend on the time
// zone of the machine.
std::time_t utc(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return timegm(&t);
}

// A chart window whose library has the tidal-stream binding, its clock at the moment.
MCW* chartWithTidalStreams(ZelvoKernal& k, std::time_t now, POLHydroManager*& manager) {
    // The clock given to the streams returns the captured moment on every call, so time stands
    // still and the hour and minute a test expects cannot run on while it works.
    auto streams = std::make_unique<POLHydroManager>([now] { return now; });
    // The pointer is taken before the streams are moved into the library, as the unique_ptr is
    // empty afterwards. It only observes: the library owns the manager, so it must not be used
    // once that window has been replaced.
    manager = streams.get();
    auto window = std::make_unique<MCW>(MapViewKey, k.mainWindow());
    window->setKernal({&k, &k, &k, &k});
    window->setGeometry(0, 0, 640, 480);
    window->setPresLib(std::make_unique<Mercator>(MapViewKey, &k, 386, 289, std::move(streams)));
    // Ownership goes to the caller as a bare pointer; the tests hand it straight on to
    // changeMapView.
    return window.release();
}

} // namespace

TEST_F(KernelTest, TidesDialogTogglesAndFollowsTheChartWindowsTidalStreams) {
    ZelvoKernal& k = start();
    POLHydroManager* manager = nullptr;
    // The clock stands two minutes before midnight, so that a single step of the minute arrows can
    // later carry over into the next day. The call also fills in the manager the rest of the test
    // talks to.
    ASSERT_TRUE(k.changeMapView(chartWithTidalStreams(k, utc(2026, 6, 15, 23, 58), manager)) || k.getActiveMCW());
    ASSERT_NE(k.getActiveMCW(), nullptr);

    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_TIDESDIALOG"));
    TidesDialog* dialog = k.getTidesDialog();
    ASSERT_NE(dialog, nullptr);
    bool checked = false, enabled = false, hasBox = false;
    k.getCommandCheckAndEnableFlags("cmd_SHOW_TIDESDIALOG", checked, enabled, hasBox);
    EXPECT_TRUE(checked);
    // The streams follow the clock: the dialog shows the library's moment, fields off.
    EXPECT_EQ(dialog->itemText(TidesDialog::IDC_HOUR), "23");
    EXPECT_EQ(dialog->itemText(TidesDialog::IDC_MINUTE), "58");
    EXPECT_EQ(dialog->buttonCheck(TidesDialog::IDC_NOW), 1);
    EXPECT_FALSE(dialog->isItemEnabled(TidesDialog::IDC_HOUR));

    // "Now" off reaches the library; a step of the minute arrows reaches the
    // manager and carries over midnight.
    clickBox(*dialog, TidesDialog::IDC_NOW, false);
    EXPECT_FALSE(k.getActiveMCW()->getPresLib()->getAutoTidalUpdate());
    EXPECT_TRUE(dialog->isItemEnabled(TidesDialog::IDC_HOUR));
    // Set on the manager and read in the dialog: the minute field going from 58 to 59 shows the
    // way from the streams to the dialog. The arrow click below tests the opposite way.
    manager->setTime(23, 59, 0, true);
    EXPECT_EQ(dialog->itemText(TidesDialog::IDC_MINUTE), "59");
    auto* minutes = dialog->itemAs<UpDownControl>(TidesDialog::IDC_MINUTE_SPIN);
    ASSERT_NE(minutes, nullptr);
    // One step up from 23:59 on 15 June has to wrap the minute and the hour to 0 and move the day
    // on to the 16th.
    minutes->clickArrow(true);
    // Hour and minute start at -1 because 0 is the expected answer; a call that filled in nothing
    // would otherwise pass.
    int day = 0, month = 0, year = 0, hour = -1, minute = -1, second = -1;
    manager->getDate(day, month, year);
    manager->getTime(hour, minute, second);
    EXPECT_EQ((std::vector<int>{year, month, day, hour, minute}), (std::vector<int>{2026, 6, 16, 0, 0}));

    // A second command closes it and the manager no longer shows a dialog.
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_TIDESDIALOG"));
    EXPECT_EQ(k.getTidesDialog(), nullptr);
    EXPECT_EQ(manager->getTidesDialog(), nullptr);
    k.getCommandCheckAndEnableFlags("cmd_SHOW_TIDESDIALOG", checked, enabled, hasBox);
    EXPECT_FALSE(checked);
    processEvents();
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(KernelTest, TidesDialogClosesWithAViewChangeAndItsOwnCloseBox) {
    ZelvoKernal& k = start();
    POLHydroManager* first = nullptr;
    k.changeMapView(chartWithTidalStreams(k, utc(2026, 1, 2, 3, 4), first));
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_TIDESDIALOG"));
    // A QPointer becomes null when its widget is destroyed. The kernel dropping its own pointer
    // would not show that the window itself is gone.
    QPointer<QWidget> window = k.getTidesDialog()->window();
    EXPECT_NE(first->getTidesDialog(), nullptr);
    // It counts among the windows the chart looks behind.
    const QPoint centre = window->mapToGlobal(window->rect().center());
    EXPECT_TRUE(k.isScreenPtBehindAWindow(centre));

    // A view change closes it before the old streams go; opened again it binds to the new ones.
    POLHydroManager* second = nullptr;
    // The first library and its manager are replaced by this call, so from here on only the second
    // pointer may be used.
    k.changeMapView(chartWithTidalStreams(k, utc(2026, 1, 2, 5, 6), second));
    EXPECT_EQ(k.getTidesDialog(), nullptr);
    // The kernel forgets the dialog at once, but the window may be destroyed as late as the event
    // loop, so events are processed before the null check.
    processEvents();
    EXPECT_TRUE(window.isNull());
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_TIDESDIALOG"));
    // The first clock stood at 03:04 and the second at 05:06, so the hour shows which streams the
    // reopened dialog is bound to.
    EXPECT_EQ(k.getTidesDialog()->itemText(TidesDialog::IDC_HOUR), "05");
    EXPECT_NE(second->getTidesDialog(), nullptr);

    // Its own close box: the kernel forgets it and the manager is left.
    k.getTidesDialog()->OnClose();
    EXPECT_EQ(k.getTidesDialog(), nullptr);
    EXPECT_EQ(second->getTidesDialog(), nullptr);
    processEvents();

    // A library without the binding still gets a dialog with "Now"; and a
    // kernel that ends with the dialog open takes it down first.
    k.cmOpenMapViewTypeMercator();
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_TIDESDIALOG"));
    ASSERT_NE(k.getTidesDialog(), nullptr);
    EXPECT_EQ(k.getTidesDialog()->buttonCheck(TidesDialog::IDC_NOW), 1);
    stop();
    EXPECT_EQ(boxes.count(), 0u);
}
