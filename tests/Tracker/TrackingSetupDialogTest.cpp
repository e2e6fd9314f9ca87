/*
 * Drives the track setup dialog through scripted modal runs and checks what it shows, what it
 * returns and what it remembers. Each test queues a callback for the dialog's ID before calling
 * doModal, and the callback plays the user: it reads or changes the controls, then sends OK or
 * Cancel. Values seen inside the callback are captured into locals, and the expectations follow
 * once doModal has returned. The placement test also links two dialogs through the values stored
 * under the dialog's registry key.
 */
#include "Registry/Registry.h"
#include "Tracker/TrackingSetupDialog.h"
#include "ZelvoDialog/PenSettingsSubDlg.h"
#include "platform/dialogs/DialogTesting.h"

#include <QDialog>

#include <gtest/gtest.h>

using namespace zelvo::platform;

namespace {

// Reads the entries in list order, so a position in the result is also the index that curSel and
// setCurSel use. An empty list gives an empty vector.
std::vector<std::string> listTexts(Dialog& dialog, int id) {
    std::vector<std::string> texts;
    for (int i = 0; i < lists::count(dialog.item(id)); ++i) texts.push_back(lists::itemText(dialog.item(id), i));
    return texts;
}

// Distance is in thousandths of a nautical mile: 250 here is the list entry "0.250". The pen keeps
// its default.
TrackLineSettings settingsOf(int seconds, int fathoms) {
    TrackLineSettings s;
    s.setSeconds(seconds);
    s.setFathoms(fathoms);
    return s;
}

TEST(TrackingSetupDialogTest, ListsShowTheChoicesWithTheCurrentOneSelected) {
    ScriptedDialogs script;
    TrackingSetupDialog dialog("Own ship track", settingsOf(300, 250));
    std::vector<std::string> times, distances;
    int timeSelection = -1, distanceSelection = -1;
    std::string caption, timeLabel, distanceLabel;
    script.push(TrackingSetupDialog::IDD, [&](Dialog& d) {
        times = listTexts(d, TrackingSetupDialog::IDC_MINTIME);
        distances = listTexts(d, TrackingSetupDialog::IDC_MINDIST);
        timeSelection = lists::curSel(d.item(TrackingSetupDialog::IDC_MINTIME));
        distanceSelection = lists::curSel(d.item(TrackingSetupDialog::IDC_MINDIST));
        caption = d.caption();
        timeLabel = d.itemText(TrackingSetupDialog::IDC_MINTIME_LABEL);
        distanceLabel = d.itemText(TrackingSetupDialog::IDC_MINDIST_LABEL);
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    EXPECT_EQ(times, (std::vector<std::string>{"00:00:01", "00:00:02", "00:00:05", "00:00:10", "00:00:15", "00:00:30",
                                               "00:01:00", "00:02:00", "00:05:00", "00:10:00", "00:15:00", "00:30:00",
                                               "01:00:00"}));
    EXPECT_EQ(distances, (std::vector<std::string>{"0.001", "0.002", "0.005", "0.010", "0.020", "0.050", "0.100",
                                                   "0.250", "0.500", "1.000"}));
    // Indexes count from zero: 300 s is "00:05:00", the ninth time, and 250 is "0.250", the eighth
    // distance.
    EXPECT_EQ(timeSelection, 8);
    EXPECT_EQ(distanceSelection, 7);
    EXPECT_EQ(caption, "Own ship track");
    EXPECT_EQ(timeLabel, "Minimum time between points:");
    EXPECT_EQ(distanceLabel, "Minimum distance between points (nm):");
}

TEST(TrackingSetupDialogTest, ChoicesAndPenAreTakenOnOk) {
    ScriptedDialogs script;
    TrackingSetupDialog dialog("Track", settingsOf(10, 100));
    script.push(TrackingSetupDialog::IDD, [](Dialog& d) {
        // Entry 12 is "01:00:00", hence the 3600 seconds expected below; distance entry 0 is
        // "0.001", hence 1.
        lists::setCurSel(d.item(TrackingSetupDialog::IDC_MINTIME), 12);
        d.sendCommand(TrackingSetupDialog::IDC_MINTIME, Notify::SelChange);
        lists::setCurSel(d.item(TrackingSetupDialog::IDC_MINDIST), 0);
        d.sendCommand(TrackingSetupDialog::IDC_MINDIST, Notify::SelChange);
        auto& host = static_cast<TrackingSetupDialog&>(d);
        auto* pen = host.findSubDialogAs<PenSettingsSubDlg>(TrackingSetupDialog::IDC_PEN_PLACEHOLDER);
        ASSERT_NE(pen, nullptr);
        // The pen is set on the sub-dialog itself, with no notification sent, so the result below
        // shows that its attributes are picked up by the time OK has closed the dialog.
        pen->attributes = UserLineAttributes(3, 2, ColorRGBA(0, 128, 255, 200));
        d.sendCommand(IDOK, Notify::Clicked);
    });
    ASSERT_EQ(dialog.doModal(), IDOK);
    EXPECT_EQ(dialog.getSettings().getSeconds(), 3600);
    EXPECT_EQ(dialog.getSettings().getFathoms(), 1);
    EXPECT_EQ(dialog.getSettings().getLineAttributes(), UserLineAttributes(3, 2, ColorRGBA(0, 128, 255, 200)));
}

TEST(TrackingSetupDialogTest, AValueNotInTheListIsKeptUntilAnotherIsChosen) {
    ScriptedDialogs script;
    // Neither value has an entry: 45 s lies between "00:00:30" and "00:01:00", and 333 between
    // "0.250" and "0.500".
    TrackLineSettings start = settingsOf(45, 333);
    start.setLineAttributes(UserLineAttributes(1, 1, ColorRGBA(9, 8, 7, 6)));
    TrackingSetupDialog dialog("Track", start);
    int shown = -1;
    UserLineAttributes penShown;
    script.push(TrackingSetupDialog::IDD, [&](Dialog& d) {
        shown = lists::curSel(d.item(TrackingSetupDialog::IDC_MINTIME));
        auto& host = static_cast<TrackingSetupDialog&>(d);
        penShown = host.findSubDialogAs<PenSettingsSubDlg>(TrackingSetupDialog::IDC_PEN_PLACEHOLDER)->attributes;
        // A selection change with nothing selected changes nothing.
        lists::setCurSel(d.item(TrackingSetupDialog::IDC_MINDIST), -1);
        d.sendCommand(TrackingSetupDialog::IDC_MINDIST, Notify::SelChange);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    ASSERT_EQ(dialog.doModal(), IDOK);
    // What is shown and what is held differ here: entry 0 reads "00:00:01", yet OK must still
    // return 45 s. Reading the selection back on OK would turn it into 1 s.
    EXPECT_EQ(shown, 0) << "the first entry is shown";
    EXPECT_EQ(dialog.getSettings().getSeconds(), 45);
    EXPECT_EQ(dialog.getSettings().getFathoms(), 333);
    EXPECT_EQ(penShown, start.getLineAttributes());
    EXPECT_EQ(dialog.getSettings().getLineAttributes(), start.getLineAttributes());
}

TEST(TrackingSetupDialogTest, PlacementIsRemembered) {
    ScriptedDialogs script;
    script.push(TrackingSetupDialog::IDD, [](Dialog& d) {
        d.window()->move(123, 77);
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    TrackingSetupDialog first("Track", TrackLineSettings());
    first.doModal();
    int left = 0, top = 0;
    // The stored values, not 123 and 77, are what the second dialog is compared with, so the test
    // holds even if the window ends up elsewhere than asked.
    EXPECT_TRUE(readRegistryInt(TrackingSetupDialog::RegistryKey, "left", left));
    EXPECT_TRUE(readRegistryInt(TrackingSetupDialog::RegistryKey, "top", top));

    QPoint restored;
    script.push(TrackingSetupDialog::IDD, [&](Dialog& d) {
        // In Qt, move() places a top-level window by its frame, so the frame's corner is the
        // matching value to read, not that of the area inside it.
        restored = d.window()->frameGeometry().topLeft();
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    TrackingSetupDialog second("Track", TrackLineSettings());
    second.doModal();
    EXPECT_EQ(restored, QPoint(left, top));
}

} // namespace
