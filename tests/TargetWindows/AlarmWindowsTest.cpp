// The alarm window, the AIS watch list and the collision limits.
#include "TargetWindows/AISAlertsDlg.h"
#include "TargetWindows/AlarmDlg.h"
#include "TargetWindows/CpaTcpaAlarmLimitDlg.h"

#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "TargetWindowsTestSupport.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "ZelvoDialog/CListCtrlEx.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/DateTimePicker.h"
#include "platform/dialogs/DialogTesting.h"

#include <QDialog>
#include <QLabel>
#include <QTreeWidgetItem>

#include <memory>
#include <set>

#include <gtest/gtest.h>

using namespace target_test;
using namespace zelvo::platform;
using testing::NiceMock;

namespace {

// Tests the alarm window, the AIS watch list and the collision limits against the shared settings
// objects they read and store. The alarm window is not modal: a test changes the alarms in
// KernalSettings, calls refreshAlarms and reads the list, using the text of a whole column from
// top to bottom. The other two dialogs run inside doModal, which returns after they close, so
// their steps are pushed as scripts beforehand and carried out from within. What a dialog stored
// is read from StaticMovingObjectSettings afterwards.
std::vector<std::string> column(const CListCtrlEx& list, int c) {
    std::vector<std::string> texts;
    for (int r = 0; r < list.getItemCount(); ++r) texts.push_back(list.getItemText(r, c));
    return texts;
}

// Makes the script for one input box: type the value, press OK. The closure keeps the pointer and
// not the characters, so the text must live until the script runs, as a string literal does.
ScriptedDialogs::Action enter(const char* text) {
    return [text](Dialog& input) {
        input.setItemText(SimpleInputDialog::IDC_VALUE, text);
        input.sendCommand(IDOK, Notify::Clicked);
    };
}

} // namespace

TEST(AlarmDlgTest, HighestKindsOnTopAndASelectedKindStaysSelected) {
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setIgnoreAlarms(false);
    // The first two fields are the kind and the number within the kind, the same pair
    // acknowledgeAlarm takes. Kind 3 is listed above kind 1 although it was added later.
    settings->addAlarm({1, 0, "GPS: no position input"});
    settings->addAlarm({3, 7, "collision 7"});
    NiceMock<MockKernel> kernel;
    // Made as the kernel makes it: Acknowledge deletes the window.
    auto* dialog = new AlarmDlg(&kernel);
    ASSERT_TRUE(dialog->create());
    CListCtrlEx& list = *dialog->list();
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"collision 7", "GPS: no position input"}));
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"ALARM", "ALARM"}));

    // A second collision alarm comes; the selected kind selects both.
    list.setItemSelected(0, true);
    // Within a kind the newer alarm goes on top, so collision 9 pushes collision 7 from row 0 to
    // row 1. The selection is restored by kind and then covers both rows, not just the row that
    // was picked.
    settings->addAlarm({3, 9, "collision 9"});
    dialog->refreshAlarms();
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"collision 9", "collision 7", "GPS: no position input"}));
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{0, 1}));

    // Acknowledge: every alarm, and the kernel forgets the window.
    EXPECT_CALL(kernel, alarmDialogCloses());
    dialog->sendCommand(IDOK, Notify::Clicked);
    processEventsUntilIdle();
    // Acknowledged alarms stay in the settings with a mark. With none left unacknowledged,
    // updateAlarmSound has nothing to sound and returns false. The dialog and its list must not be
    // touched from here on.
    for (const AlarmEntry& entry : settings->getAlarms()) EXPECT_TRUE(entry.acknowledged) << entry.text;
    EXPECT_FALSE(settings->updateAlarmSound());
}

// While the same alarms stand, the half-second refresh leaves the list alone:
// its rows are not made anew and a column the navigator widened keeps its
// width. A new alarm fills the list again.
TEST(AlarmDlgTest, AStandingAlarmLeavesTheListAsItIs) {
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setIgnoreAlarms(false);
    settings->addAlarm({3, 7, "collision 7"});
    NiceMock<MockKernel> kernel;
    AlarmDlg dialog(&kernel);
    ASSERT_TRUE(dialog.create());
    CListCtrlEx& list = *dialog.list();
    ASSERT_EQ(list.getItemCount(), 1);
    // Remembered to tell the same row from a new one with the same text.
    QTreeWidgetItem* shown = list.topLevelItem(0);
    // 120 pixels more than the width the list chose for itself, so sizing the columns again would
    // be noticed.
    const int widened = list.getColumnWidth(1) + 120;
    list.setColumnWidthPx(1, widened);

    for (int beat = 0; beat < 3; ++beat) dialog.refreshAlarms();
    EXPECT_EQ(list.topLevelItem(0), shown) << "the row was made anew";
    EXPECT_EQ(list.getColumnWidth(1), widened) << "the columns were sized again";

    settings->addAlarm({3, 9, "collision 9"});
    dialog.refreshAlarms();
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"collision 9", "collision 7"}));
    // Acknowledging changes neither the number of alarms nor their texts, just the state in column
    // 0. The refresh has to treat that as a change too, and the acknowledged alarm keeps its place
    // on top.
    settings->acknowledgeAlarm(3, 9);
    dialog.refreshAlarms();
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"ACK", "ALARM"}));
}

TEST(AlarmDlgTest, TheCloseBoxAcknowledgesNothingAndAReopenedWindowShowsAck) {
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setIgnoreAlarms(false);
    settings->addAlarm({3, 7, "collision 7"});
    NiceMock<MockKernel> kernel;
    auto* dialog = new AlarmDlg(&kernel);
    ASSERT_TRUE(dialog->create());
    dialog->window()->show();
    EXPECT_CALL(kernel, alarmDialogCloses());
    dialog->window()->close();
    processEventsUntilIdle();
    // Both ways of closing tell the kernel, but only OK acknowledges. After the close box the
    // alarm still stands.
    EXPECT_FALSE(settings->getAlarms().front().acknowledged);

    settings->acknowledgeAlarm(3, 7);
    AlarmDlg reopened(&kernel);
    ASSERT_TRUE(reopened.create());
    EXPECT_EQ(column(*reopened.list(), 0), std::vector<std::string>{"ACK"});
}

// The alarm window's red line says why the alarm cannot be heard, in the
// navigator's language, whole within the window; nothing while it is heard.
TEST(AlarmDlgTest, TheSoundNoticeSaysWhyTheAlarmCannotBeHeardWholeInEveryLanguage) {
    // Plays nothing and reports whatever trouble the test puts into its public field, so each
    // cause can be set up without sound hardware.
    class TroublePlayer : public AlarmSoundPlayer {
    public:
        void play() override {}
        AlarmSoundTrouble trouble() const override { return now; }
        AlarmSoundTrouble now;
    };
    using Cause = AlarmSoundTrouble::Cause;
    const Cause causes[] = {Cause::NoServer, Cause::NoAnswer,    Cause::Refused,   Cause::NoDevice,
                            Cause::OutputMuted, Cause::SoundMuted, Cause::BadFile};
    // The texts of the program folder's table: read once a process, and a case
    // before may have pointed the program folder elsewhere when it was.
    LanguageManager::getInstance();
    LanguageManager::loadStringTable();
    KernalSettings* settings = KernalSettings::getInstance();
    auto owned = std::make_unique<TroublePlayer>();
    // Taken before the pointer is moved away. The object itself stays where it is, so the
    // reference remains good while the settings own the player.
    TroublePlayer& player = *owned;
    settings->setAlarmSoundPlayer(std::move(owned));
    settings->setIgnoreAlarms(false);
    settings->addAlarm({3, 7, "collision 7"});
    for (const std::string& code : LanguageManager::languageCodes()) {
        SCOPED_TRACE(code);
        const LanguageManager::LanguageOverride language(code);
        NiceMock<MockKernel> kernel;
        auto* dialog = new AlarmDlg(&kernel);
        ASSERT_TRUE(dialog->create());
        dialog->window()->show();
        auto* line = dynamic_cast<QLabel*>(dialog->item(AlarmDlg::IDC_SOUND_NOTICE));
        ASSERT_TRUE(line);
        std::set<std::string> said;
        for (const Cause cause : causes) {
            player.now = {cause, "details for the log"};
            dialog->refreshAlarms();
            const std::string text = dialog->itemText(AlarmDlg::IDC_SOUND_NOTICE);
            // rfind with position 0 matches at the very start of the text or not at all: the
            // notice has to open with the common sentence, followed by a blank and the cause.
            EXPECT_EQ(text.rfind(LanguageManager::getStr("str_ALARM_SOUND_UNHEARD") + " ", 0), 0u) << text;
            // The second part of the trouble is meant for the log and must not turn up in the
            // window.
            EXPECT_EQ(text.find("details"), std::string::npos) << text;
            said.insert(text);
            // The line wraps, so what counts is the height the text needs at the label's present
            // width.
            EXPECT_LE(line->heightForWidth(line->width()), line->height()) << "cut off: " << text;
        }
        // The set keeps equal texts once, so seven causes must leave seven entries.
        EXPECT_EQ(said.size(), std::size(causes)) << "two causes read alike";
        player.now = {};
        dialog->refreshAlarms();
        EXPECT_EQ(dialog->itemText(AlarmDlg::IDC_SOUND_NOTICE), "");
        EXPECT_CALL(kernel, alarmDialogCloses());
        dialog->window()->close();
        // Lets the closed window finish while this pass's kernel still exists; the next pass makes
        // a new pair.
        processEventsUntilIdle();
    }
}

TEST(AISAlertsDlgTest, AddAndRemoveStoreTheListAtOnce) {
    ScriptedDialogs script;
    AISAlertsDlg dialog;
    // The script is captured by reference because steps are added while it runs: OnAdd opens an
    // input box and waits for it, so the answer has to be in place before each call.
    script.push(AISAlertsDlg::IDD, [&script](Dialog& d) {
        auto& alerts = static_cast<AISAlertsDlg&>(d);
        script.push(SimpleInputDialog::IDD, enter("123"));
        alerts.OnAdd();
        script.push(SimpleInputDialog::IDD, enter("456"));
        alerts.OnAdd();
        EXPECT_EQ(column(*alerts.list(), 0), (std::vector<std::string>{"123", "456"}));
        // The dialog is left with Cancel, and the two numbers must be stored nevertheless: adding
        // stores at once and does not wait for OK.
        alerts.sendCommand(IDCANCEL, Notify::Clicked);
    });
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    // Drops the settings object, so the next getInstance makes a new one and the value must come
    // from the store, not from memory.
    StaticMovingObjectSettings::destroyInstance();
    EXPECT_EQ(StaticMovingObjectSettings::getInstance()->getAisAlarmMmsi(), "123,456") << "saved";

    // A doubled comma is an empty row; removing the selected rows keeps the rest.
    StaticMovingObjectSettings::getInstance()->setAisAlarmMmsi("123,,456,");
    script.push(AISAlertsDlg::IDD, [](Dialog& d) {
        auto& alerts = static_cast<AISAlertsDlg&>(d);
        // The doubled comma gives an empty row in the middle, while the comma at the end gives
        // none.
        EXPECT_EQ(column(*alerts.list(), 0), (std::vector<std::string>{"123", "", "456"}));
        // The Remove button follows the selection in the idle step, so that step is run by hand
        // before each look at the button.
        d.kickIdle();
        EXPECT_FALSE(d.isItemEnabled(AISAlertsDlg::IDC_REMOVE));
        alerts.list()->setItemSelected(2, true);
        d.kickIdle();
        EXPECT_TRUE(d.isItemEnabled(AISAlertsDlg::IDC_REMOVE));
        alerts.OnRemove();
        // The rows 123 and empty are left, and joined by a comma they make "123,".
        EXPECT_EQ(StaticMovingObjectSettings::getInstance()->getAisAlarmMmsi(), "123,");
        for (int r = 0; r < alerts.list()->getItemCount(); ++r) alerts.list()->setItemSelected(r, true);
        alerts.OnRemove();
        d.sendCommand(IDCANCEL, Notify::Clicked);
    });
    AISAlertsDlg second;
    second.doModal();
    EXPECT_EQ(StaticMovingObjectSettings::getInstance()->getAisAlarmMmsi(), "");
}

TEST(AISAlertsDlgTest, OkTakesADistanceUpTo600AndRefusesMore) {
    ScriptedDialogs script;
    ScriptedMessageBoxes boxes;
    script.push(AISAlertsDlg::IDD, [&boxes](Dialog& d) {
        d.setButtonCheck(AISAlertsDlg::IDC_ACTIVE, 0);
        // Above the range, not a number, and empty. Each brings up one message box and leaves the
        // dialog open.
        for (const char* refused : {"601", "abc", ""}) {
            d.setItemText(AISAlertsDlg::IDC_DIST, refused);
            d.sendCommand(IDOK, Notify::Clicked);
            EXPECT_TRUE(d.isModalRunning()) << refused;
        }
        // A fatal check, because the lines after it index into the boxes.
        ASSERT_EQ(boxes.count(), 3u);
        EXPECT_EQ(boxes.boxes()[0].text, "Please enter an integer between 0 and 600.");
        EXPECT_EQ(boxes.boxes()[1].text, "Please enter an integer.");
        EXPECT_EQ(StaticMovingObjectSettings::getInstance()->getAisAlarmDist(), 12) << "nothing stored";
        // The upper limit itself is allowed. This OK also stores the Active box, which was
        // unticked at the start and had no effect while the distance was refused.
        d.setItemText(AISAlertsDlg::IDC_DIST, "600");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    AISAlertsDlg dialog;
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_EQ(StaticMovingObjectSettings::getInstance()->getAisAlarmDist(), 600);
    EXPECT_FALSE(StaticMovingObjectSettings::getInstance()->getAisAlarmActive());
}

TEST(CpaTcpaAlarmLimitDlgTest, TheTimePickerShowsAndStoresTheLimitInSeconds) {
    StaticMovingObjectSettings::getInstance()->setTcpaLimit(600);
    StaticMovingObjectSettings::getInstance()->setCpaLimit(0.5);
    ScriptedDialogs script;
    script.push(CpaTcpaAlarmLimitDlg::IDD, [](Dialog& d) {
        const auto shown = pickerDateTime(d.item(CpaTcpaAlarmLimitDlg::IDC_TCPA));
        ASSERT_TRUE(shown);
        // 0 * 3600 + 10 * 60 + 0 = 600: the limit is kept in seconds and shown as hours, minutes
        // and seconds.
        EXPECT_EQ(shown->hour * 3600 + shown->minute * 60 + shown->second, 600);
        EXPECT_EQ(d.itemText(CpaTcpaAlarmLimitDlg::IDC_TCPA), "00:10:00");
        EXPECT_EQ(d.itemText(CpaTcpaAlarmLimitDlg::IDC_CPA), "0.5");
        // Starts from the value shown, so the fields not set here keep what the picker gave. 1 h
        // 30 min is 3600 + 1800 = 5400 seconds, as expected below.
        PickerDateTime value = *shown;
        value.hour = 1;
        value.minute = 30;
        value.second = 0;
        setPickerDateTime(d.item(CpaTcpaAlarmLimitDlg::IDC_TCPA), value);
        d.setItemText(CpaTcpaAlarmLimitDlg::IDC_CPA, "2.3");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    CpaTcpaAlarmLimitDlg dialog;
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_EQ(StaticMovingObjectSettings::getInstance()->getTcpaLimit(), 5400);
    // 2.3 has no exact binary form, so the value that went through the text field is compared with
    // a tolerance.
    EXPECT_NEAR(StaticMovingObjectSettings::getInstance()->getCpaLimit(), 2.3, 1e-6);
}
