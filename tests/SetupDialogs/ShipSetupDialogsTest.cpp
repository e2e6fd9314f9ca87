// The own-ship and target presentation dialogs: the antenna fields, what OK and
// Cancel keep, the distance check and the label placement.
#include "SetupDialogs/ShipSetupDialogs.h"

#include "KernalSettings/KernalSettings.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/DialogTesting.h"

#include <QDialog>

#include <gtest/gtest.h>

using namespace zelvo::platform;
using ShipDlg = ArpaTargetShipSetupDialog;

TEST(OwnShipSetupDialogTest, EachAntennaFieldEditsTheOffsetItsLabelNames) {
    MovingObjectSettings record;
    record.gpsXOffset = 12.5;
    record.gpsYOffset = -3.5;
    // The dialog script never touches this line style, so it must come back from getSettings()
    // unchanged.
    record.destinationlineAttributes[2] = UserLineAttributes(UserLineAttributes::Dot, UserLineAttributes::Thick, ColorRGBA(1, 2, 3));
    StaticMovingObjectSettings::getInstance()->setOwnShipSettings(record);
    OwnShipSetupDialog dialog;
    dialog.setSettings(record);
    ScriptedDialogs script;
    script.push(OwnShipSetupDialog::IDD, [](Dialog& d) {
        EXPECT_EQ(d.itemText(OwnShipSetupDialog::IDC_GPS_X_STATIC), "X [m]:");
        EXPECT_EQ(d.itemText(OwnShipSetupDialog::IDC_GPS_X), "12.5");
        EXPECT_EQ(d.itemText(OwnShipSetupDialog::IDC_GPS_Y), "-3.5");
        d.setItemText(OwnShipSetupDialog::IDC_GPS_X, "20.5");
        d.setItemText(OwnShipSetupDialog::IDC_GPS_Y, "1.5");
        // Typed beyond the arrows' ranges: held to 0..90 and 5..1000.
        d.setItemText(OwnShipSetupDialog::IDC_TRANSPARENCY, "95");
        d.setItemText(OwnShipSetupDialog::IDC_SIZE, "2000");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    ASSERT_EQ(dialog.doModal(), IDOK);
    // Read after OK, from the dialog object that outlives its modal run.
    const MovingObjectSettings out = dialog.getSettings();
    EXPECT_DOUBLE_EQ(out.gpsXOffset, 20.5);
    EXPECT_DOUBLE_EQ(out.gpsYOffset, 1.5);
    // The dialog shows transparency while the record keeps opacity: 95 is held to 90, and 100 - 90
    // gives 10.
    EXPECT_EQ(out.alphaPercent, 10);
    EXPECT_EQ(out.minimumPixelSize, 1000);
    EXPECT_TRUE(out.destinationlineAttributes[2] == record.destinationlineAttributes[2]);
}

TEST(OwnShipSetupDialogTest, CancelKeepsTheValuesOnlyOkReads) {
    MovingObjectSettings record;
    record.length = 30.0;
    // Appears in the dialog as transparency 60. The 10 typed below would make it 90 if Cancel
    // stored it.
    record.alphaPercent = 40;
    OwnShipSetupDialog dialog;
    dialog.setSettings(record);
    ScriptedDialogs script;
    script.push(OwnShipSetupDialog::IDD, [](Dialog& d) {
        d.setItemText(OwnShipSetupDialog::IDC_LENGTH, "45.0");
        d.setItemText(OwnShipSetupDialog::IDC_TRANSPARENCY, "10");
        d.setButtonCheck(OwnShipSetupDialog::IDC_BLINK, 0);
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    EXPECT_DOUBLE_EQ(dialog.getSettings().length, 30.0);
    EXPECT_EQ(dialog.getSettings().alphaPercent, 40);
    // The blink switch is kept in KernalSettings and not in the record, so it needs a check of its
    // own. The expected true is the value of a newly created object, which relies on the reset
    // before each test.
    EXPECT_TRUE(KernalSettings::getInstance()->getOwnShipBlinkStatus());
}

TEST(ArpaTargetShipSetupDialogTest, AMaximumDistanceBelowFiveIsRefusedEvenWithoutALimit) {
    // The limit is switched off here, yet the typed 4 must still be refused.
    KernalSettings::getInstance()->setArpaTargetMaxDistInfinite(true);
    ScriptedMessageBoxes boxes;
    ScriptedDialogs script;
    // Captures the boxes by reference, so the message can be counted while the dialog is still
    // open.
    script.push(ShipDlg::IDD, [&boxes](Dialog& d) {
        d.setItemText(ShipDlg::IDC_MAXDIST, "4");
        d.setButtonCheck(ShipDlg::IDC_AUTO_TRACK, 0);
        d.sendCommand(IDOK, Notify::Clicked);
        EXPECT_TRUE(d.isModalRunning());
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "The maximum distance must be at least 5 nm.");
        EXPECT_EQ(boxes.boxes()[0].caption, "Error");
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    ShipDlg dialog;
    dialog.setSettings(StaticMovingObjectSettings::getInstance()->getArpaTargetSettings());
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    // Nothing of the refused OK stays, also not the tracking switch.
    EXPECT_TRUE(KernalSettings::getInstance()->getArpaTargetAutoTrack());

    // The second run types 5, the lowest distance accepted, and clears the same tracking switch.
    // This time the change has to stay.
    script.push(ShipDlg::IDD, [](Dialog& d) {
        d.setItemText(ShipDlg::IDC_MAXDIST, "5");
        d.setButtonCheck(ShipDlg::IDC_AUTO_TRACK, 0);
        d.setButtonCheck(ShipDlg::IDC_IGNORE_NAME, 1);
        d.setItemText(ShipDlg::IDC_ARPA_TIMEOUT, "300");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    ShipDlg accepted;
    accepted.setSettings(StaticMovingObjectSettings::getInstance()->getArpaTargetSettings());
    EXPECT_EQ(accepted.doModal(), IDOK);
    // The returned record is dropped; the checks below read the shared settings objects instead.
    accepted.getSettings();
    EXPECT_EQ(KernalSettings::getInstance()->getArpaTargetMaxDist(), 5);
    EXPECT_FALSE(KernalSettings::getInstance()->getArpaTargetAutoTrack());
    EXPECT_TRUE(KernalSettings::getInstance()->getArpaTargetIgnoreName());
    // This time-out sits in StaticMovingObjectSettings, while the distance and the two switches
    // are in KernalSettings.
    EXPECT_EQ(StaticMovingObjectSettings::getInstance()->getArpaTimeout(), 300);
}

TEST(ArpaTargetShipSetupDialogTest, ATimeOutBeyond600IsRefusedAndNothingIsStored) {
    ScriptedMessageBoxes boxes;
    ScriptedDialogs script;
    script.push(ShipDlg::IDD, [](Dialog& d) {
        // One past the upper end of 10 to 600. The AIS value beside it is valid, so the test also
        // shows that a good field is not stored when another one is refused.
        d.setItemText(ShipDlg::IDC_ARPA_TIMEOUT, "601");
        d.setItemText(ShipDlg::IDC_AIS_TIMEOUT, "300");
        d.sendCommand(IDOK, Notify::Clicked);
        EXPECT_TRUE(d.isModalRunning());
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    ShipDlg dialog;
    dialog.setSettings(StaticMovingObjectSettings::getInstance()->getArpaTargetSettings());
    dialog.doModal();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Please enter an integer between 10 and 600.");
    // 120 and 240 are what a newly created settings object returns. Both expectations depend on
    // the instances being destroyed before each test, as an earlier test sets the ARPA time-out to
    // 300.
    EXPECT_EQ(StaticMovingObjectSettings::getInstance()->getArpaTimeout(), 120);
    EXPECT_EQ(StaticMovingObjectSettings::getInstance()->getAisTimeout(), 240);
}

TEST(ArpaTargetShipSetupDialogTest, PlacementKeepsOneScreenOrOneShipPosition) {
    // Above, Under, Left and Right are places on the screen; Fore, Aft, Port and Starboard are
    // places on the ship. A bit of the other group replaces all that was set: Above and Right with
    // Fore give Fore alone. Within a group an opposite replaces its partner, so Above with Under
    // gives Under, while the other axis is added, so Above with Left keeps both. The bit already
    // set is cleared: Fore with Fore gives 0.
    const struct {
        int before, bit, after;
    } cases[] = {
        {ShipDlg::Above | ShipDlg::Right, ShipDlg::Fore, ShipDlg::Fore},
        {ShipDlg::Fore, ShipDlg::Fore, 0},
        {ShipDlg::Above, ShipDlg::Under, ShipDlg::Under},
        {ShipDlg::Above, ShipDlg::Left, ShipDlg::Above | ShipDlg::Left},
        {ShipDlg::Fore | ShipDlg::Port, ShipDlg::Starboard, ShipDlg::Fore | ShipDlg::Starboard},
        {ShipDlg::Aft | ShipDlg::Starboard, ShipDlg::Right, ShipDlg::Right},
    };
    for (const auto& c : cases) EXPECT_EQ(ShipDlg::togglePlacement(c.before, c.bit), c.after) << c.before << " " << c.bit;

    ScriptedDialogs script;
    script.push(ShipDlg::IDD, [](Dialog& d) {
        d.sendCommand(ShipDlg::IDC_FORE, Notify::Clicked);
        // Under was set before the dialog opened. Fore belongs to the other group, so its click
        // also has to clear the Under button.
        EXPECT_EQ(d.buttonCheck(ShipDlg::IDC_UNDER), 0);
        EXPECT_EQ(d.buttonCheck(ShipDlg::IDC_FORE), 1);
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    ShipDlg dialog;
    // Set before doModal(), so the dialog opens with this placement; the script queued above runs
    // only then.
    dialog.tgtInfoTxtPlacement = ShipDlg::Under;
    dialog.doModal();
    // The dialog's field follows every click, Cancel or not; the kernel reads it only after OK.
    EXPECT_EQ(dialog.tgtInfoTxtPlacement, ShipDlg::Fore);
}
