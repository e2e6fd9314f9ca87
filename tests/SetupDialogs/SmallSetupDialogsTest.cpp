// The small entry and settings dialogs driven by control id.
#include "SetupDialogs/DisplaySettingsDialogs.h"
#include "SetupDialogs/NavigationSetupDialogs.h"
#include "SetupDialogs/PositionDialogs.h"
#include "SetupDialogs/SplashDialog.h"

#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "PointSettingsDialog/PointOffsetDialog.h"
#include "Registry/Registry.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/FileDialogs.h"
#include "support/TestEnv.h"

#include <QDialog>
#include <QListWidget>
#include <QMovie>

#include <gtest/gtest.h>

using namespace zelvo::platform;

// Runs small modal dialogs without a user and checks their result code, public fields and stored
// settings. Except for the splash window, a test queues a callback in ScriptedDialogs under the
// dialog's IDD, then calls doModal, which runs the callback with the live dialog. The callback
// fills controls, sends commands and has to end the dialog itself, or doModal would not return.
// ScriptedMessageBoxes answers and counts the boxes a dialog raises. Settings live in shared
// singletons, so tests that expect a starting value rely on no earlier test having changed it.
TEST(CourseSpeedInputDialogTest, OkNeedsANumberCourseAndSpeed) {
    const struct {
        const char* course;
        const char* speed;
        bool accepted;
    } cases[] = {
        {"45,5", "12.0", true}, {"0", "0", true},    {"360", "30", true}, {"45,5", "fast", false},
        {"", "12", false},      {"361", "5", false}, {"90", "-1", false}, {"abc", "5", false},
    };
    for (const auto& c : cases) {
        ScriptedMessageBoxes boxes;
        ScriptedDialogs script;
        script.push(CourseSpeedInputDialog::IDD, [&](Dialog& d) {
            d.setItemText(CourseSpeedInputDialog::IDC_COURSE, c.course);
            d.setItemText(CourseSpeedInputDialog::IDC_SPEED, c.speed);
            d.sendCommand(IDOK, Notify::Clicked);
            EXPECT_EQ(d.isModalRunning(), !c.accepted) << c.course << " " << c.speed;
            // A refused OK leaves the dialog running, so Cancel has to end it. After an accepted
            // OK it has already ended, and the command is skipped.
            if (d.isModalRunning()) d.sendCommand(IDCANCEL, Notify::Clicked);
        });
        CourseSpeedInputDialog dialog;
        // The starting values differ from every typed one, so an untouched field can be told from
        // an accepted one. In the row "45,5" with "fast" the course alone is valid, yet it must
        // still be 10.0 afterwards: the dialog takes both values or neither.
        dialog.course = 10.0;
        dialog.speed = 3.0;
        const int result = dialog.doModal();
        EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL) << c.course << " " << c.speed;
        EXPECT_EQ(boxes.count(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_DOUBLE_EQ(dialog.course, 10.0);
        }
    }
    // A second run checks the number formats both ways: 10.0 is shown as "10.0" with one decimal,
    // and the typed "45,5" comes back as 45.5, so the comma counts as a decimal separator.
    ScriptedDialogs script;
    script.push(CourseSpeedInputDialog::IDD, [](Dialog& d) {
        EXPECT_EQ(d.itemText(CourseSpeedInputDialog::IDC_COURSE), "10.0");
        d.setItemText(CourseSpeedInputDialog::IDC_COURSE, "45,5");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    CourseSpeedInputDialog dialog;
    dialog.course = 10.0;
    dialog.doModal();
    EXPECT_DOUBLE_EQ(dialog.course, 45.5);
}

TEST(MouseMappingDialogTest, TwoButtonsCannotActAsOne) {
    ScriptedMessageBoxes boxes;
    ScriptedDialogs script;
    script.push(MouseMappingDialog::IDD, [&boxes](Dialog& d) {
        // Left and middle share index 0, so OK must raise one box and leave the dialog open.
        lists::setCurSel(d.item(MouseMappingDialog::IDC_LEFT), 0);
        lists::setCurSel(d.item(MouseMappingDialog::IDC_MIDDLE), 0);
        lists::setCurSel(d.item(MouseMappingDialog::IDC_RIGHT), 2);
        d.sendCommand(IDOK, Notify::Clicked);
        EXPECT_TRUE(d.isModalRunning());
        EXPECT_EQ(boxes.count(), 1u);
        // The same open dialog is now corrected to 2, 1, 0. No Cancel follows, so this second OK
        // has to be accepted for doModal to return IDOK. Left and right differ, which would expose
        // swapped fields.
        lists::setCurSel(d.item(MouseMappingDialog::IDC_LEFT), 2);
        lists::setCurSel(d.item(MouseMappingDialog::IDC_MIDDLE), 1);
        lists::setCurSel(d.item(MouseMappingDialog::IDC_RIGHT), 0);
        d.setButtonCheck(MouseMappingDialog::IDC_INVERSE_ZOOM, 1);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    MouseMappingDialog dialog;
    ASSERT_EQ(dialog.doModal(), IDOK);
    EXPECT_EQ(dialog.leftButton, 2);
    EXPECT_EQ(dialog.middleButton, 1);
    EXPECT_EQ(dialog.rightButton, 0);
    // The wheel option is read from the shared settings, whereas the button choices come back in
    // the dialog's own fields.
    EXPECT_TRUE(KernalSettings::getInstance()->getMouseWheelInverseZoom());
}

TEST(DestinationSetupDialogTest, NumberThreeEditsLineThreeAndNamesItInTheCaption) {
    ScriptedDialogs script;
    script.push(DestinationSetupDialog::IDD, [](Dialog& d) {
        EXPECT_EQ(d.caption(), "Destination 3");
        d.setButtonCheck(DestinationSetupDialog::IDC_SHOW_LINE, 0);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    DestinationSetupDialog dialog(3);
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_FALSE(StaticMovingObjectSettings::getInstance()->getShowDestinationLine(3));
    EXPECT_TRUE(StaticMovingObjectSettings::getInstance()->getShowDestinationLine(2));
}

// The symbol button opens the symbol chooser on the event mark's symbol; OK of
// the chooser takes its symbol, Cancel keeps the old one, and only OK of the
// set-up stores it.
TEST(EventMarkSetupDlgTest, TheSymbolButtonChoosesTheSymbolInTheSymbolChooser) {
    const struct {
        int chooserAnswer;
        int setupAnswer;
        int stored;
    } cases[] = {{IDOK, IDOK, 120}, {IDCANCEL, IDOK, 40}, {IDOK, IDCANCEL, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.chooserAnswer << " " << c.setupAnswer);
        // Set again for each row, because the first row leaves 120 in the shared settings. Without
        // this the second row would open the chooser on 120 and the preset check against 40 would
        // fail.
        UserPlotSettings::setEventMarkSymbol(40);
        ScriptedDialogs script;
        // Neither -1 nor false is an expected result, so the checks below fail if the chooser
        // callback never runs.
        int preset = -1;
        bool symbolOnly = false;
        script.push(EventMarkSetupDlg::IDD, [&](Dialog& d) {
            EXPECT_TRUE(d.isItemEnabled(EventMarkSetupDlg::IDC_SYMBOL));
            // This command opens the chooser as a nested modal dialog and returns once the chooser
            // has been answered. The set-up's own answer can therefore follow on the next line,
            // and both callbacks must be queued before doModal.
            d.sendCommand(EventMarkSetupDlg::IDC_SYMBOL, Notify::Clicked);
            d.sendCommand(c.setupAnswer, Notify::Clicked);
        });
        script.push(PointOffsetDialog::IDD, [&](Dialog& d) {
            auto& chooser = static_cast<PointOffsetDialog&>(d);
            preset = chooser.getSelectedSymbol();
            symbolOnly = chooser.isSymbolOnly();
            auto* list = d.itemAs<QListWidget>(PointOffsetDialog::IDC_SYMBOLS);
            ASSERT_NE(list, nullptr);
            // Clearing first leaves row 120 as the only selection, whatever the preset had marked.
            list->clearSelection();
            list->item(120)->setSelected(true);
            d.sendCommand(c.chooserAnswer, Notify::Clicked);
        });
        EventMarkSetupDlg dialog;
        dialog.doModal();
        // Nothing left in the queue means both callbacks ran, the nested one included.
        EXPECT_EQ(script.pending(), 0u);
        EXPECT_EQ(preset, 40);
        EXPECT_TRUE(symbolOnly);
        EXPECT_EQ(UserPlotSettings::getEventMarkSymbol(), c.stored);
    }
}

TEST(PositionInputDialogTest, OkIsRefusedUntilBothTextsArePositions) {
    // The bytes C2 B0 are the degree sign in UTF-8. The literals are split after them because a
    // hex escape takes in all hex digits that follow, so "30" would become part of the escape. In
    // the accepted row 55 degrees 30 minutes gives 55 + 30/60 = 55.5. The refused rows have one
    // bad text each: a latitude above 90, plain words, or a longitude above 180.
    const struct {
        const char* lat;
        const char* lon;
        bool accepted;
    } cases[] = {
        {"55\xC2\xB0" "30'000 N", "010\xC2\xB0" "15'000 E", true},
        {"91\xC2\xB0" "00'000 N", "010\xC2\xB0" "15'000 E", false},
        {"garbage", "010\xC2\xB0" "15'000 E", false},
        {"55\xC2\xB0" "30'000 N", "181\xC2\xB0" "00'000 W", false},
    };
    for (const auto& c : cases) {
        ScriptedMessageBoxes boxes;
        ScriptedDialogs script;
        script.push(PositionInputDialog::IDD, [&](Dialog& d) {
            d.setItemText(PositionInputDialog::IDC_LAT, c.lat);
            d.setItemText(PositionInputDialog::IDC_LON, c.lon);
            d.sendCommand(IDOK, Notify::Clicked);
            if (d.isModalRunning()) d.sendCommand(IDCANCEL, Notify::Clicked);
        });
        PositionInputDialog dialog;
        // The first argument is the latitude. The last row types a valid latitude with a bad
        // longitude, and the result must still be 1.0, so a refused OK takes over neither half.
        dialog.setPosition(GeoPos(1.0, 2.0));
        EXPECT_EQ(dialog.doModal(), c.accepted ? IDOK : IDCANCEL) << c.lat << " " << c.lon;
        EXPECT_EQ(boxes.count(), c.accepted ? 0u : 1u);
        EXPECT_DOUBLE_EQ(dialog.getPosition().getLat(), c.accepted ? 55.5 : 1.0);
    }
}

TEST(PositionFilterTest, TheStoreKeepsTheCrossedNamesAndANonNumberLeavesItsSetting) {
    ScriptedDialogs script;
    script.push(PositionFilter::IDD, [](Dialog& d) {
        // These two texts are the values of settings nobody has changed yet.
        EXPECT_EQ(d.itemText(PositionFilter::IDC_BUFFER), "10");
        EXPECT_EQ(d.itemText(PositionFilter::IDC_DISTANCE), "1852");
        d.setItemText(PositionFilter::IDC_BUFFER, "25");
        d.setItemText(PositionFilter::IDC_DISTANCE, "abc");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    PositionFilter dialog;
    dialog.doModal();
    int value = 0;
    // The number typed into the buffer field is found under the "distance" name, and the buffer
    // getter below returns the distance field. Anyone who renames one side must keep the other in
    // step, or stored settings would change places.
    ASSERT_TRUE(readRegistryInt(KernalSettingsRegistryKey, "position filter distance", value));
    EXPECT_EQ(value, 25);
    // "abc" leaves 1852 as it was although the same OK stored 25, so each field is judged on its
    // own.
    EXPECT_EQ(KernalSettings::getInstance()->getPositionFilterBufSz(), 1852);
}

TEST(PositionLoggerSetupDlgTest, TheLogFileIsStoredWithItsFolder) {
    // A fresh folder makes sure that the log file does not exist yet, which is the case the single
    // question is about.
    const auto folder = zelvo::test::freshDir("logs");
    ScriptedFileDialogs files;
    // The chosen name has no extension, but the stored path ends in "track.txt".
    files.push(folder / "track");
    ScriptedMessageBoxes boxes({IDYES});
    ScriptedDialogs script;
    script.push(PositionLoggerSetupDlg::IDD, [](Dialog& d) {
        static_cast<PositionLoggerSetupDlg&>(d).OnBrowse();
        // 75 is typed and 60 is expected back, so the interval is not stored as typed.
        d.setItemText(PositionLoggerSetupDlg::IDC_INTERVAL, "75");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    PositionLoggerSetupDlg dialog;
    dialog.doModal();
    EXPECT_EQ(KernalSettings::getInstance()->getPositionLoggingFile(), (folder / "track.txt").string());
    EXPECT_EQ(KernalSettings::getInstance()->getPositionLoggingInterval(), 60);
    EXPECT_EQ(boxes.count(), 1u) << "asked before a new file";
    // Older settings hold a bare name: that file lies in the program folder.
    EXPECT_EQ(positionLogFile("old.txt"), programFolder() / "old.txt");
    // An absolute path comes back unchanged; the program folder is put only before a bare name.
    EXPECT_EQ(positionLogFile("/var/log/pos.txt"), std::filesystem::path("/var/log/pos.txt"));
}

TEST(SelectUTMDlgTest, ShowsAndReturnsZoneAndLetter) {
    ScriptedDialogs script;
    script.push(SelectUTMDlg::IDD, [](Dialog& d) {
        EXPECT_EQ(d.itemText(SelectUTMDlg::IDC_ZONE), "32");
        EXPECT_EQ(d.itemText(SelectUTMDlg::IDC_LETTER), "V");
        EXPECT_EQ(lists::count(d.item(SelectUTMDlg::IDC_LETTER)), 22);
        // Both choices are changed, so a dialog that merely kept its constructor values would
        // fail.
        lists::selectString(d.item(SelectUTMDlg::IDC_ZONE), -1, "33");
        lists::selectString(d.item(SelectUTMDlg::IDC_LETTER), -1, "U");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    SelectUTMDlg dialog(32, 'V');
    dialog.doModal();
    EXPECT_EQ(dialog.zone, 33);
    EXPECT_EQ(dialog.letter, 'U');
}

TEST(ScreenDimensionsDialogTest, ADiagonalGivesWidthAndHeightAndTypingClearsIt) {
    // The expected sizes fit a 4:3 screen with the diagonal in inches: 19 * 25.4 = 482.6 mm, of
    // which 0.8 is 386.08 and 0.6 is 289.56. They are cut, not rounded, giving 386 and 289.
    const struct {
        const char* diagonal;
        int width, height;
    } cases[] = {{"19", 386, 289}, {"24", 487, 365}, {"12", 243, 182}};
    for (const auto& c : cases) {
        ScriptedDialogs script;
        script.push(ScreenDimensionsDialog::IDD, [&](Dialog& d) {
            lists::selectString(d.item(ScreenDimensionsDialog::IDC_DIAGONAL), -1, c.diagonal);
            d.sendCommand(ScreenDimensionsDialog::IDC_DIAGONAL, Notify::SelChange);
            // Choosing a diagonal fills in width and height, the same fields whose typing clears
            // the diagonal. The choice has to survive that filling.
            EXPECT_EQ(d.itemText(ScreenDimensionsDialog::IDC_DIAGONAL), c.diagonal);
            d.sendCommand(IDOK, Notify::Clicked);
        });
        ScreenDimensionsDialog dialog;
        dialog.doModal();
        EXPECT_EQ(dialog.width, c.width) << c.diagonal;
        EXPECT_EQ(dialog.height, c.height) << c.diagonal;
    }
    ScriptedDialogs script;
    script.push(ScreenDimensionsDialog::IDD, [](Dialog& d) {
        lists::selectString(d.item(ScreenDimensionsDialog::IDC_DIAGONAL), -1, "19");
        d.setItemText(ScreenDimensionsDialog::IDC_WIDTH, "400");
        EXPECT_EQ(lists::curSel(d.item(ScreenDimensionsDialog::IDC_DIAGONAL)), -1);
        // 5 lies below the lower limit of 10, so OK is refused and Cancel has to end the dialog.
        d.setItemText(ScreenDimensionsDialog::IDC_HEIGHT, "5");
        d.sendCommand(IDOK, Notify::Clicked);
        EXPECT_TRUE(d.isModalRunning()) << "10..10000";
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    ScriptedMessageBoxes boxes;
    ScreenDimensionsDialog dialog;
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
}

TEST(SafetyDepthsDlgTest, NumbersWithACommaCountAndOthersLeaveTheirSetting) {
    ScriptedDialogs script;
    script.push(SafetyDepthsDlg::IDD, [](Dialog& d) {
        EXPECT_EQ(d.itemText(SafetyDepthsDlg::IDC_SAFETY_CONTOUR), "10.00");
        // One OK carries good and bad input together: "12,5" is stored as 12.5, while the empty
        // text and "deep" leave 20.0 and 30.0 standing. The sector angle reads 5.0 afterwards, not
        // the typed 2.
        d.setItemText(SafetyDepthsDlg::IDC_SAFETY_CONTOUR, "12,5");
        d.setItemText(SafetyDepthsDlg::IDC_SAFETY_DEPTH, "");
        d.setItemText(SafetyDepthsDlg::IDC_DEEP_CONTOUR, "deep");
        d.setItemText(SafetyDepthsDlg::IDC_SECTOR_ANGLE, "2");
        d.setButtonCheck(SafetyDepthsDlg::IDC_DANGER_OBJECTS, 0);
        d.setButtonCheck(SafetyDepthsDlg::IDC_DANGER_SECTORS, 0);
        // Gives the dialog an idle pass before the enabled states are read, since the boxes were
        // only just cleared.
        d.kickIdle();
        EXPECT_FALSE(d.isItemEnabled(SafetyDepthsDlg::IDC_FIXED_RANGE_CHECK));
        EXPECT_FALSE(d.isItemEnabled(SafetyDepthsDlg::IDC_SECTOR_ANGLE));
        EXPECT_FALSE(d.isItemEnabled(SafetyDepthsDlg::IDC_PREDICTION_TIME));
        d.sendCommand(IDOK, Notify::Clicked);
    });
    SafetyDepthsDlg dialog;
    dialog.doModal();
    const KernalSettings* settings = KernalSettings::getInstance();
    EXPECT_DOUBLE_EQ(settings->getSafetyContour(), 12.5);
    EXPECT_DOUBLE_EQ(settings->getSafetyDepth(), 20.0);
    EXPECT_DOUBLE_EQ(settings->getDeepContour(), 30.0);
    EXPECT_DOUBLE_EQ(settings->getSafetyDepthSectorAngle(), 5.0);
}

TEST(SplashDialogTest, ShowsTheVersionAndRunsItsOwnAnimation) {
    SplashDialog splash(false);
    // The splash window is created without a modal loop, so no script is needed. The two ASSERTs
    // stop the test before a null animation could be used.
    ASSERT_TRUE(splash.create());
    ASSERT_NE(splash.animation(), nullptr);
    EXPECT_EQ(splash.animation()->frameCount(), 16);
    EXPECT_EQ(splash.animation()->state(), QMovie::Running);
    // The trailing blank belongs to the expected text, as the comparison is exact.
    EXPECT_EQ(splash.itemText(SplashDialog::IDC_VERSION), "Zelvo+ V3-R4-B1 - CM93e2 NT-MAX ");
    EXPECT_EQ(SplashDialog::bannerPicture().size(), QSize(400, 42));
}
