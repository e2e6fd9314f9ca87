// The depth dialogs driven by control id over a depth database in a fresh folder.
#include "DepthDBDialogs/DepthCellDataInfoDlg.h"
#include "DepthDBDialogs/DepthDBDataDlg.h"
#include "DepthDBDialogs/DepthDBFilter.h"
#include "DepthDBDialogs/DepthDBFilterDlg.h"
#include "DepthDBDialogs/ExportDepthDBDlg.h"

#include "DepthDB/DepthDBFixture.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "ZelvoDialog/LatLonEdit.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/FreshState.h"
#include "support/RunDialog.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace zelvo::platform;
using namespace depthtest;
using zelvo::test::runDialog;

namespace {

// The constant exists for its initializer, which hands the callback over during static
// initialization, alongside gtest's own test registration. Each test then starts without settings
// objects left by the one before.
const bool freshState = zelvo::test::resetBeforeEachTest([] {
    KernalSettings::destroyInstance();
    UserPlotSettings::releaseAll();
});

// Sends the command straight to the dialog instead of pressing the widget, so a script can also
// send the id of a button that is disabled at that moment.
void click(Dialog& dialog, int id) { dialog.sendCommand(id, Notify::Clicked); }

class DepthDBDataDlgTest : public DepthDBFixture {
protected:
    // The base part must come first, as the database is used right after it. The records land in
    // the file in the order they are added, so index 1 is the 7 m sounding, the same one Offset
    // points to.
    void SetUp() override {
        DepthDBFixture::SetUp();
        DepthDB* db = DepthDB::getInstance();
        ASSERT_TRUE(db->addDepth(DepthRecord(55.5, 10.5, 20.0)));
        ASSERT_TRUE(db->addDepth(DepthRecord(55.6, 10.6, 7.0)));
        sounding = readDepthFile(dat()).at(1);
    }
    // The second record's offset: after the version and the first record.
    static constexpr std::int32_t Offset = 4 + 28;
    // Reads the file anew on every call, so a test sees what a dialog wrote and not the copy held
    // in sounding.
    double storedDepth() { return readDepthFile(dat()).at(1).depth; }

    // A copy taken before any dialog runs; it keeps 7 m whatever happens to the file later.
    DepthRecord sounding;
};

// The cases build on each other, so their order matters: each dialog opens on the record as the
// previous case left it. The 12.5 m stored by the second case is 41.01 ft and shows as 41.0 in the
// third, and the 30 ft stored there shows as 30.0 in the fourth. Typing the shown text again ends
// with IDCANCEL and writes nothing. A comma is read as a decimal point.
TEST_F(DepthDBDataDlgTest, UpdateStoresOnlyAChangedDepthConvertedToMetres) {
    const struct {
        int unit;
        const char* shown;
        const char* typed;
        int result;
        double stored;
    } cases[] = {
        {0, "7.00", "7.00", IDCANCEL, 7.0},
        {0, "7.00", "12,5", IDOK, 12.5},
        {1, "41.0", "30", IDOK, 30 * 0.3048},
        {1, "30.0", "30.0", IDCANCEL, 30 * 0.3048},
    };
    for (const auto& c : cases) {
        UserPlotSettings::setDepthDisplayUnit(c.unit);
        // Reads the record afresh rather than using sounding, which would still hold 7 m after the
        // second case.
        DepthDBDataDlg dialog(nullptr, readDepthFile(dat()).at(1), Offset);
        const int result = runDialog(dialog, [&] {
            EXPECT_EQ(dialog.itemText(DepthDBDataDlg::IDC_DEPTH), c.shown);
            EXPECT_EQ(dialog.itemText(DepthDBDataDlg::IDC_UNIT), c.unit == 0 ? "m" : "f");
            EXPECT_EQ(dialog.itemText(DepthDBDataDlg::IDC_TYPE), "user");
            EXPECT_FALSE(dialog.isItemEnabled(IDOK)) << "Update waits for a change";
            dialog.setItemText(DepthDBDataDlg::IDC_DEPTH, c.typed);
            EXPECT_EQ(dialog.isItemEnabled(IDOK), std::string(c.typed) != c.shown);
            click(dialog, IDOK);
        });
        EXPECT_EQ(result, c.result) << c.typed;
        EXPECT_NEAR(storedDepth(), c.stored, 1e-9) << c.typed;
    }
    EXPECT_EQ(readDepthFile(dat()).at(0).depth, 20.0) << "the other sounding is untouched";
}

// The box says what is wrong: no number, or a number beyond the limits (told
// in the display unit the depth was typed in).
TEST_F(DepthDBDataDlgTest, ADepthThatIsNoNumberOrOutOfRangeIsRefusedWithItsReason) {
    // 40000 itself is refused, so the limits are exclusive; that figure is also what a deleted
    // record holds. In feet the limit is 40000 / 0.3048 = 131233.6, told as 131234, and the typed
    // 131240 ft is about 40002 m, just beyond it.
    const struct {
        int unit;
        const char* typed;
        const char* box;
    } cases[] = {
        {0, "", "The depth must be a number."},
        {0, "40000", "The depth must lie between -40000 m and 40000 m."},
        {0, "-52000,5", "The depth must lie between -40000 m and 40000 m."},
        {1, "131240", "The depth must lie between -131234 f and 131234 f."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        UserPlotSettings::setDepthDisplayUnit(c.unit);
        // The list of boxes grows over the whole loop, so each case compares with the count from
        // before its own dialog.
        const std::size_t before = boxes.count();
        DepthDBDataDlg dialog(nullptr, sounding, Offset);
        const int result = runDialog(dialog, [&] {
            dialog.setItemText(DepthDBDataDlg::IDC_DEPTH, c.typed);
            click(dialog, IDOK);
            EXPECT_TRUE(dialog.isModalRunning()) << "the dialog stays open";
            click(dialog, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        // An assertion that stops the test, because back() on an empty list is undefined.
        ASSERT_EQ(boxes.count(), before + 1);
        EXPECT_EQ(boxes.boxes().back().text, c.box);
        EXPECT_EQ(storedDepth(), 7.0) << "nothing is written";
    }
    // The last case left the unit at feet; without this reset 9.5 would be taken as feet and
    // stored as about 2.9 m.
    UserPlotSettings::setDepthDisplayUnit(0);
    DepthDBDataDlg dialog(nullptr, sounding, Offset);
    const int result = runDialog(dialog, [&] {
        dialog.setItemText(DepthDBDataDlg::IDC_DEPTH, "9.5");
        click(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(storedDepth(), 9.5);
}

// The three answers are used up in the order pushed. No and Cancel both leave the dialog running
// and the record at 7 m; Yes deletes and ends the dialog with IDOK.
TEST_F(DepthDBDataDlgTest, DeleteAsksAndOnlyYesDeletes) {
    boxes.push(IDNO);
    boxes.push(IDCANCEL);
    boxes.push(IDYES);
    DepthDBDataDlg dialog(nullptr, sounding, Offset);
    const int result = runDialog(dialog, [&] {
        click(dialog, DepthDBDataDlg::IDC_DELETE);
        click(dialog, DepthDBDataDlg::IDC_DELETE);
        EXPECT_TRUE(dialog.isModalRunning());
        EXPECT_EQ(storedDepth(), 7.0);
        click(dialog, DepthDBDataDlg::IDC_DELETE);
    });
    EXPECT_EQ(result, IDOK);
    // Deleting does not remove the record from the file: it stays at index 1 with its depth
    // overwritten by 40000.
    EXPECT_EQ(storedDepth(), 40000.0);
    ASSERT_EQ(boxes.count(), 3u);
    EXPECT_EQ(boxes.boxes()[0].text, "Do you want to delete this depth?");
    // The second of the three buttons is No, so pressing Enter at once deletes nothing.
    EXPECT_EQ(boxes.boxes()[0].type, unsigned(MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2 | MB_TASKMODAL));
}

// Needs no database, as the bin is filled directly before the dialog runs. The expected figures
// are the averages: depth (10 + 12 + 14) / 3 = 12, latitude 55.2, which is 55 degrees and 0.2 * 60
// = 12 minutes, and longitude 10.2 likewise.
TEST(DepthCellDataInfoDlgTest, ShowsTheBinOfThreeSoundings) {
    DepthCellDataInfoDlg dialog;
    dialog.bin.addDepth(55.0, 10.0, 10.0);
    dialog.bin.addDepth(55.2, 10.2, 12.0);
    dialog.bin.addDepth(55.4, 10.4, 14.0);
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.itemText(DepthCellDataInfoDlg::IDC_SAMPLES), "3");
        EXPECT_EQ(dialog.itemText(DepthCellDataInfoDlg::IDC_TYPE), "user");
        EXPECT_EQ(dialog.itemText(DepthCellDataInfoDlg::IDC_DEPTH), "12.0");
        EXPECT_EQ(dialog.itemText(DepthCellDataInfoDlg::IDC_LATITUDE), "55°12'000 N");
        EXPECT_EQ(dialog.itemText(DepthCellDataInfoDlg::IDC_LONGITUDE), "010°12'000 E");
        click(dialog, IDOK);
    });
}

// Adds nothing to the fixture; it gives the filter tests a suite name of their own.
class DepthDBFilterTest : public DepthDBFixture {};

// One OK covers three repairs of the input: a sample count of 0 is raised to 1, an empty
// percentage is passed over, and a minimum of 50 above a maximum of 20 is stored swapped, as 20
// and 50.
TEST_F(DepthDBFilterTest, OkStoresWhatReadsAndOrdersTheLimits) {
    DepthDB::getInstance();
    DepthDB::setDepthLimitFilterMin(3);
    DepthDB::setDepthLimitFilterMax(100);
    // Remembered before the dialog opens, so the check does not depend on a particular default.
    const int percentage = DepthDB::getDepthErrorFilterPercentage();
    DepthDBFilter dialog;
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.itemText(DepthDBFilter::IDC_MIN), "3");
        EXPECT_EQ(dialog.itemText(DepthDBFilter::IDC_MAX_UNIT), "m");
        dialog.setItemText(DepthDBFilter::IDC_SAMPLES, "0");
        dialog.setItemText(DepthDBFilter::IDC_PERCENTAGE, "");
        dialog.setItemText(DepthDBFilter::IDC_MIN, "50");
        dialog.setItemText(DepthDBFilter::IDC_MAX, "20");
        dialog.setButtonCheck(DepthDBFilter::IDC_LIMIT_ACTIVE, 1);
        click(dialog, IDOK);
    });
    EXPECT_EQ(DepthDB::getDepthErrorFilterSamples(), 1);
    EXPECT_EQ(DepthDB::getDepthErrorFilterPercentage(), percentage) << "an empty edit keeps its setting";
    EXPECT_EQ(DepthDB::getDepthLimitFilterMin(), 20);
    EXPECT_EQ(DepthDB::getDepthLimitFilterMax(), 50);
    EXPECT_TRUE(DepthDB::getDepthLimitFilterActive());
}

// Settings stay in whole metres while the edits show whole feet: 10 m is 32.8 ft, shown as 33, and
// 100 m is 328.1 ft, shown as 328. On the way back 164 ft is 49.99 m, stored as 50.
TEST_F(DepthDBFilterTest, LimitsAreShownAndTypedInTheDisplayUnit) {
    DepthDB::getInstance();
    DepthDB::setDepthLimitFilterMin(10);
    DepthDB::setDepthLimitFilterMax(100);
    UserPlotSettings::setDepthDisplayUnit(1);  // feet
    DepthDBFilter dialog;
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.itemText(DepthDBFilter::IDC_MIN), "33");
        EXPECT_EQ(dialog.itemText(DepthDBFilter::IDC_MAX), "328");
        EXPECT_EQ(dialog.itemText(DepthDBFilter::IDC_MIN_UNIT), "f");
        dialog.setItemText(DepthDBFilter::IDC_MAX, "164");
        click(dialog, IDOK);
    });
    EXPECT_EQ(DepthDB::getDepthLimitFilterMin(), 10) << "an untouched limit keeps its metres";
    EXPECT_EQ(DepthDB::getDepthLimitFilterMax(), 50) << "164 ft";
}

TEST_F(DepthDBFilterTest, TheCheckBoxesEnableTheirControls) {
    DepthDB::getInstance();
    DepthDBFilter dialog;
    runDialog(dialog, [&] {
        // The enabled states are brought up to date in the dialog's idle handling, so an idle pass
        // must follow each change before a state is checked.
        const auto check = [&](int id, int state) {
            dialog.setButtonCheck(id, state);
            dialog.kickIdle();
        };
        check(DepthDBFilter::IDC_ERROR_ACTIVE, 1);
        check(DepthDBFilter::IDC_INTERVAL_ACTIVE, 1);
        check(DepthDBFilter::IDC_LIMIT_ACTIVE, 0);
        for (const int id : {DepthDBFilter::IDC_PERCENTAGE, DepthDBFilter::IDC_PERCENTAGE_SPIN,
                             DepthDBFilter::IDC_SAMPLES, DepthDBFilter::IDC_SAMPLES_SPIN,
                             DepthDBFilter::IDC_INTERVAL_ACTIVE, DepthDBFilter::IDC_INTERVAL,
                             DepthDBFilter::IDC_INTERVAL_SPIN})
            EXPECT_TRUE(dialog.isItemEnabled(id)) << id;
        EXPECT_FALSE(dialog.isItemEnabled(DepthDBFilter::IDC_MIN));
        // The interval box is still checked here, yet it and its edit go grey as well: they depend
        // on the error filter being active, not just on their own box.
        check(DepthDBFilter::IDC_ERROR_ACTIVE, 0);
        check(DepthDBFilter::IDC_LIMIT_ACTIVE, 1);
        for (const int id : {DepthDBFilter::IDC_PERCENTAGE, DepthDBFilter::IDC_PERCENTAGE_SPIN,
                             DepthDBFilter::IDC_SAMPLES, DepthDBFilter::IDC_SAMPLES_SPIN,
                             DepthDBFilter::IDC_INTERVAL_ACTIVE, DepthDBFilter::IDC_INTERVAL,
                             DepthDBFilter::IDC_INTERVAL_SPIN})
            EXPECT_FALSE(dialog.isItemEnabled(id)) << id;
        EXPECT_TRUE(dialog.isItemEnabled(DepthDBFilter::IDC_MAX));
        click(dialog, IDCANCEL);
    });
}

TEST(DepthDBFilterDlgTest, EqualLimitsAreRefusedAfterBeingStored) {
    // One answer for each box in order: IDOK for the message about equal limits, IDNO for the
    // first delete question, IDYES for the second.
    ScriptedMessageBoxes boxes{IDOK, IDNO, IDYES};
    DepthDBFilterDlg dialog;
    const int result = runDialog(dialog, [&] {
        EXPECT_EQ(dialog.itemText(DepthDBFilterDlg::IDC_UPPER), "5.0");
        EXPECT_EQ(dialog.itemText(DepthDBFilterDlg::IDC_LOWER), "0.0");
        dialog.setItemText(DepthDBFilterDlg::IDC_LOWER, "5");
        dialog.setItemText(DepthDBFilterDlg::IDC_UPPER, "5");
        click(dialog, IDOK);
        EXPECT_TRUE(dialog.isModalRunning());
        // The limits go to the registry before they are compared, so the refused pair of 5 and 5
        // is found there while the dialog is still open.
        double stored = 0;
        EXPECT_TRUE(readRegistryDouble(DepthDBFilterDlg::RegistryKey, "lower", stored));
        EXPECT_EQ(stored, 5.0);
        EXPECT_TRUE(readRegistryDouble(DepthDBFilterDlg::RegistryKey, "upper", stored));
        EXPECT_EQ(stored, 5.0);

        dialog.setItemText(DepthDBFilterDlg::IDC_LOWER, "0");
        dialog.setItemText(DepthDBFilterDlg::IDC_UPPER, "12,5");
        click(dialog, IDOK);
        EXPECT_TRUE(dialog.isModalRunning()) << "No keeps it open";
        // The same limits again; this time the question is answered with Yes and the dialog
        // closes.
        click(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.getLower(), 0.0);
    EXPECT_EQ(dialog.getUpper(), 12.5);
    ASSERT_EQ(boxes.count(), 3u);
    EXPECT_EQ(boxes.boxes()[0].text, "The upper limit must be greater than the lower limit.");
    EXPECT_EQ(boxes.boxes()[1].text, "Do you want to delete all depths between 0.0 m and 12.5 m in the area?");
    // Tests just this flag, leaving the others free; it makes No the default button.
    EXPECT_EQ(boxes.boxes()[1].type & MB_DEFBUTTON2, MB_DEFBUTTON2);
}

class ExportDepthDBDlgTest : public ::testing::Test {
protected:
    // Checks one of the four radio buttons (ids 1542..1549) and clears the others.
    static void choose(Dialog& d, int id) { d.checkRadioButton(ExportDepthDBDlg::IDC_VISIBLE, ExportDepthDBDlg::IDC_LIMITS, id); }
    // Has to be called before the dialog is run, which takes its first choice from these values.
    static void store(const char* name, bool on) { writeRegistryBool(ExportDepthDBDlg::RegistryKey, name, on); }
    // The order is area, on screen, all, limits; the expected vectors in the tests follow it.
    static std::vector<int> radios(Dialog& d) {
        return {d.buttonCheck(ExportDepthDBDlg::IDC_AREA), d.buttonCheck(ExportDepthDBDlg::IDC_VISIBLE),
                d.buttonCheck(ExportDepthDBDlg::IDC_ALL), d.buttonCheck(ExportDepthDBDlg::IDC_LIMITS)};
    }
};

TEST_F(ExportDepthDBDlgTest, FirstUseChecksNothingAndShowsTheStartLimits) {
    ExportDepthDBDlg dialog;
    runDialog(dialog, [&] {
        EXPECT_EQ(radios(dialog), (std::vector<int>{0, 0, 0, 0}));
        EXPECT_EQ(dialog.itemText(ExportDepthDBDlg::IDC_NORTH), "60°00'000 N");
        EXPECT_EQ(dialog.itemText(ExportDepthDBDlg::IDC_SOUTH), "50°00'000 N");
        EXPECT_EQ(dialog.itemText(ExportDepthDBDlg::IDC_EAST), "000°00'000 E");
        EXPECT_EQ(dialog.itemText(ExportDepthDBDlg::IDC_WEST), "015°00'000 E");
        EXPECT_FALSE(dialog.isItemEnabled(ExportDepthDBDlg::IDC_AREA)) << "no area is selected";
        // The limit edits follow the radio buttons in idle handling, hence a pass before each
        // check. The area button is already disabled without one.
        dialog.kickIdle();
        EXPECT_FALSE(dialog.isItemEnabled(ExportDepthDBDlg::IDC_NORTH));
        choose(dialog, ExportDepthDBDlg::IDC_LIMITS);
        dialog.kickIdle();
        for (const int id : {ExportDepthDBDlg::IDC_NORTH, ExportDepthDBDlg::IDC_SOUTH, ExportDepthDBDlg::IDC_EAST,
                             ExportDepthDBDlg::IDC_WEST})
            EXPECT_TRUE(dialog.isItemEnabled(id)) << id;
        click(dialog, IDCANCEL);
    });
}

// On screen wins over the area, the area over all, and all over the limits. A stored area choice
// with no area selected turns into on screen, even when all is stored too, as the last case shows.
TEST_F(ExportDepthDBDlgTest, StoredChoicesGiveOneByPriority) {
    const struct {
        bool area, screen, all, limits, areaSelected;
        std::vector<int> checked;
    } cases[] = {
        {true, true, true, true, true, {0, 1, 0, 0}},
        {true, false, true, true, true, {1, 0, 0, 0}},
        {false, false, true, true, true, {0, 0, 1, 0}},
        {false, false, false, true, false, {0, 0, 0, 1}},
        {true, false, true, false, false, {0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        // All four values are written for each case, so whatever the previous dialog saved on OK
        // has no influence.
        store("selected area", c.area);
        store("on screen", c.screen);
        store("all", c.all);
        store("limits", c.limits);
        ExportDepthDBDlg dialog;
        dialog.setAreaSelected(c.areaSelected);
        runDialog(dialog, [&] {
            EXPECT_EQ(radios(dialog), c.checked);
            EXPECT_EQ(dialog.isItemEnabled(ExportDepthDBDlg::IDC_AREA), c.areaSelected);
            click(dialog, IDOK);
        });
        // Index 1 is the on screen button in the order used by radios().
        EXPECT_EQ(dialog.getOnScreen(), c.checked[1] == 1);
    }
}

TEST_F(ExportDepthDBDlgTest, TheRectangleMustBeReadableAndNorthOfItsSouth) {
    ScriptedMessageBoxes boxes;
    ExportDepthDBDlg dialog;
    const int result = runDialog(dialog, [&] {
        choose(dialog, ExportDepthDBDlg::IDC_LIMITS);
        dialog.setItemText(ExportDepthDBDlg::IDC_NORTH, "5x°00'000 N");
        click(dialog, IDOK);
        EXPECT_TRUE(dialog.isModalRunning()) << "an unreadable limit";
        // Readable, but below the south limit of 50 degrees that the dialog starts with.
        dialog.setItemText(ExportDepthDBDlg::IDC_NORTH, "49°30'000 N");
        click(dialog, IDOK);
        EXPECT_TRUE(dialog.isModalRunning()) << "north below south";
        dialog.setItemText(ExportDepthDBDlg::IDC_NORTH, "57°30'000 N");
        // West is negative: 3 degrees 15 minutes W becomes -(3 + 15 / 60) = -3.25.
        dialog.setItemText(ExportDepthDBDlg::IDC_WEST, "003°15'000 W");
        click(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Error");
    EXPECT_TRUE(dialog.getLimits());
    EXPECT_DOUBLE_EQ(dialog.getNorth(), 57.5);
    EXPECT_DOUBLE_EQ(dialog.getWest(), -3.25);
    // An accepted OK also writes the limits and the choice to the registry.
    double stored = 0;
    ASSERT_TRUE(readRegistryDouble(ExportDepthDBDlg::RegistryKey, "north limit", stored));
    EXPECT_DOUBLE_EQ(stored, 57.5);
    bool limits = false;
    ASSERT_TRUE(readRegistryBool(ExportDepthDBDlg::RegistryKey, "limits", limits));
    EXPECT_TRUE(limits);
}

// The edits are only required to be readable when the limits are the chosen area. With all chosen,
// an empty south is no error: the old 50 stays in the dialog and is what gets stored.
TEST_F(ExportDepthDBDlgTest, UnusedUnreadableLimitsKeepTheirValues) {
    ExportDepthDBDlg dialog;
    runDialog(dialog, [&] {
        choose(dialog, ExportDepthDBDlg::IDC_ALL);
        dialog.setItemText(ExportDepthDBDlg::IDC_SOUTH, "");
        click(dialog, IDOK);
    });
    EXPECT_TRUE(dialog.getAll());
    EXPECT_EQ(dialog.getSouth(), 50.0);
    double stored = 0;
    ASSERT_TRUE(readRegistryDouble(ExportDepthDBDlg::RegistryKey, "south limit", stored));
    EXPECT_EQ(stored, 50.0);
}

TEST_F(ExportDepthDBDlgTest, APastLastDigitMovesOnRoundTheLimits) {
    ExportDepthDBDlg dialog;
    runDialog(dialog, [&] {
        choose(dialog, ExportDepthDBDlg::IDC_LIMITS);
        // Enables the edits; a disabled one could not take the focus.
        dialog.kickIdle();
        // North is listed again at the end so that order[i + 1] also covers the step from south
        // back to the start.
        const int order[] = {ExportDepthDBDlg::IDC_NORTH, ExportDepthDBDlg::IDC_WEST, ExportDepthDBDlg::IDC_EAST,
                             ExportDepthDBDlg::IDC_SOUTH, ExportDepthDBDlg::IDC_NORTH};
        for (int i = 0; i < 4; ++i) {
            auto* edit = dialog.itemAs<LatLonEdit>(order[i]);
            // A failure here leaves only the lambda, not the test function.
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            // The text length is one past the last character, so no digit is left in this edit and
            // the focus must go to the next.
            edit->moveToNextDigit(static_cast<int>(edit->text().size()));
            processEventsUntilIdle();
            EXPECT_EQ(QApplication::focusWidget(), dialog.item(order[i + 1])) << i;
            // The next edit is entered at its first character, so typing can simply go on.
            EXPECT_EQ(editSelection(dialog.item(order[i + 1])).first, 0);
        }
        click(dialog, IDCANCEL);
    });
}

} // namespace
