// The user-map manager and its map list, driven by control id on a temporary store.
#include "UserMapDialog/UserMapDialog.h"
#include "UserMapDialog/UserMapListCtrl.h"
#include "UserMapTestSupport.h"

#include "DepthDB/DepthDB.h"
#include "FastPlot/FastPlotDB.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/SettingsPaths.h"
#include "ZelvoDialog/CXTabCtrl.h"
#include "ZelvoDialog/DatumDialog.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoDialog/ListCellRect.h"
#include "ZelvoDialog/PickDialogs.h"
#include "platform/MessageBox.h"
#include "support/ListClicks.h"
#include "platform/dialogs/FileDialogs.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

using namespace usermap_test;
using namespace zelvo::platform;

namespace {

// Checks the user-map manager, its map list and the questions it asks, by sending commands and
// clicks and then reading the store back. Message boxes take their answers from a queue filled
// beforehand, while nested dialogs are answered by the callbacks handed to runDialog, in the order
// in which they open. An answer therefore has to be pushed before the click or command that needs
// it. The dialog and the tests share the map store, the folder setting and the registry, and a
// store change made directly reaches the open dialog only after a refresh.
std::string dialogText(const char* key) { return LanguageManager::getStr(key); }

// Replaces the whole selection instead of adding to it, so select(list, {}) clears the list. Names
// are compared exactly, case included.
void select(UserMapListCtrl& list, std::initializer_list<const char*> names) {
    for (int row = 0; row < list.getItemCount(); ++row) list.setItemSelected(row, false);
    for (const char* name : names)
        for (int row = 0; row < list.getItemCount(); ++row)
            if (list.getItemText(row, UserMapListCtrl::ColName) == name) list.setItemSelected(row, true);
}

// Finds the row by exact name, so "beta" and "Beta" are told apart. Gives -1 when the name is not
// listed. Tests look the row up anew for each click, since the place of a map depends on the
// sorting.
int rowOf(const UserMapListCtrl& list, const std::string& name) {
    for (int row = 0; row < list.getItemCount(); ++row)
        if (list.getItemText(row, UserMapListCtrl::ColName) == name) return row;
    return -1;
}

using zelvo::test::clickListCell;

// An empty result means that no map is active; the tests compare with "" for that.
std::string activeMap() {
    std::string name;
    FastPlotDB::getActiveMap(name);
    return name;
}

// Works as activeMap does, with an empty result for no ARPA map.
std::string arpaMap() {
    std::string name;
    FastPlotDB::getARPAMap(name);
    return name;
}

// Asks the store and not the list, so it proves that a click was really saved.
bool isShown(const std::string& name) {
    std::vector<std::string> shown;
    FastPlotDB::getShowMaps(shown);
    return std::find(shown.begin(), shown.end(), name) != shown.end();
}

// Reads the file in binary mode so that a comparison sees each byte unchanged. A file that cannot
// be opened gives an empty vector, not an error.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// GoogleTest builds a new fixture for each test, so the box count starts at zero and no pushed
// answer is left over from another test.
class UserMapDialogTest : public ::testing::Test {
protected:
    void SetUp() override { base = freshStoreWithFolders(); }
    std::filesystem::path base;
    ScriptedMessageBoxes boxes;
};

} // namespace

// Sizes are divided by 1024 and rounded down, with 1 KB as the floor: 2047 bytes give 1 KB, 5000
// give 4 KB and 0 still gives 1 KB. The 10 GB case needs more than 32 bits for the byte count.
TEST(UserMapListCtrlSizes, WholeKilobytesAndAtLeastOne) {
    const struct {
        std::uint64_t bytes;
        const char* shown;
    } cases[] = {{0, "1 KB"}, {1, "1 KB"}, {1023, "1 KB"}, {1024, "1 KB"}, {1536, "1 KB"}, {2047, "1 KB"},
                 {2048, "2 KB"}, {5000, "4 KB"}, {10ull * 1024 * 1024 * 1024, "10485760 KB"}};
    for (const auto& c : cases) EXPECT_EQ(UserMapListCtrl::sizeTextOf(c.bytes), c.shown) << c.bytes;
}

TEST_F(UserMapDialogTest, TheListShowsTheCurrentFolderSortedWithoutCaseAndMarksStatesExactly) {
    for (const char* name : {"beta", "Alfa", "alfa2", "Beta"}) FastPlotDB::createNewMap(name, 0);
    FastPlotDB::createNewMap("Fjern", 1);
    // Only "Beta" is made active although "beta" is also in the folder; the checks on both rows
    // below show that the state is matched with case, while the sorting ignores it.
    FastPlotDB::setActiveMap("Beta");
    FastPlotDB::setARPAMap("Alfa");
    FastPlotDB::setShowMap("alfa2", true);
    FastPlotDB::setShowMap("Beta", true);
    UserMapDialog dialog;
    runDialog(dialog, [&] {
        UserMapListCtrl& list = *dialog.list();
        std::vector<std::string> names;
        for (int row = 0; row < list.getItemCount(); ++row) names.push_back(list.getItemText(row, UserMapListCtrl::ColName));
        // "beta" and "Beta" are equal but for case and keep the store's order.
        std::vector<std::string> store = FastPlotDB::getMapNames(0);
        // The store's order of the two names is looked up rather than assumed, because the sort
        // has to leave names equal but for case in the order in which it received them.
        const bool lowerFirst = std::find(store.begin(), store.end(), "beta") < std::find(store.begin(), store.end(), "Beta");
        const std::vector<std::string> expected = lowerFirst ? std::vector<std::string>{"Alfa", "alfa2", "beta", "Beta"}
                                                             : std::vector<std::string>{"Alfa", "alfa2", "Beta", "beta"};
        EXPECT_EQ(names, expected);
        const UserMapRow* beta = list.rowOfItem(rowOf(list, "Beta"));
        const UserMapRow* lower = list.rowOfItem(rowOf(list, "beta"));
        // Both pointers are dereferenced below, so a missing row has to stop the callback here.
        ASSERT_TRUE(beta && lower);
        EXPECT_TRUE(beta->active);
        EXPECT_TRUE(beta->shown);
        EXPECT_FALSE(lower->active);
        EXPECT_TRUE(list.rowOfItem(rowOf(list, "Alfa"))->arpa);
        // "alfa2" and "Beta" are shown in this folder; being active or ARPA does not count as
        // shown, so "Alfa" adds nothing.
        EXPECT_EQ(list.getShownCount(), 2);
        // "Beta" is both active and shown, and the colour of the active map wins over that of a
        // shown one. "Alfa" gives the ARPA colour and "alfa2" the colour for shown maps alone.
        EXPECT_EQ(list.rowColor(*beta), QColor(255, 128, 128));
        EXPECT_EQ(list.rowColor(*list.rowOfItem(rowOf(list, "Alfa"))), QColor(128, 255, 128));
        EXPECT_EQ(list.rowColor(*list.rowOfItem(rowOf(list, "alfa2"))), QColor(255, 255, 128));
        EXPECT_EQ(list.getItemText(0, UserMapListCtrl::ColSize), "1 KB");
        // A row past the end gives a marker text instead of failing.
        EXPECT_EQ(list.getMapName(99), "<error>");
        dialog.endDialog(IDOK);
    });
}

TEST_F(UserMapDialogTest, IdleUpdateFollowsSelectionAndShownMaps) {
    UserMapDialog empty;
    runDialog(empty, [&] {
        // Buttons are enabled and disabled in the idle update, so each change has to be followed
        // by kickIdle before the states are read.
        empty.kickIdle();
        // An empty folder: both Open all and Close all stay enabled.
        EXPECT_TRUE(empty.isItemEnabled(UserMapDialog::IDC_OPEN_ALL));
        EXPECT_TRUE(empty.isItemEnabled(UserMapDialog::IDC_CLOSE_ALL));
        EXPECT_FALSE(empty.isItemEnabled(UserMapDialog::IDC_RENAME));
        empty.endDialog(IDOK);
    });
    for (const char* name : {"A", "B", "C"}) FastPlotDB::createNewMap(name, 0);
    FastPlotDB::setShowMap("A", true);
    UserMapDialog dialog;
    runDialog(dialog, [&] {
        UserMapListCtrl& list = *dialog.list();
        const struct {
            std::initializer_list<const char*> selected;
            // True when exactly one map is selected, which is what Rename needs.
            bool one;
            // True when at least one map is selected; the commands that can work on several maps
            // follow this one.
            bool some;
        } cases[] = {{{}, false, false}, {{"B"}, true, true}, {{"A", "C"}, false, true}};
        for (const auto& c : cases) {
            select(list, c.selected);
            dialog.kickIdle();
            EXPECT_EQ(dialog.isItemEnabled(UserMapDialog::IDC_RENAME), c.one);
            // These commands accept several maps, so they are on for "B" alone and for "A" with
            // "C", and off without a selection.
            for (const int id : {UserMapDialog::IDC_OPEN, UserMapDialog::IDC_CLOSE, UserMapDialog::IDC_DELETE,
                                 UserMapDialog::IDC_EXPORT, UserMapDialog::IDC_REPAIR, UserMapDialog::IDC_SMOOTH_NORMAL,
                                 UserMapDialog::IDC_SMOOTH_EXTRA, UserMapDialog::IDC_EXPORT_TO_DEPTHDB,
                                 UserMapDialog::IDC_MOVE_TO_FOLDER, UserMapDialog::IDC_EXPORT_TO_TEXT})
                EXPECT_EQ(dialog.isItemEnabled(id), c.some) << id;
            // These stay enabled whatever is selected, Description included, although it sounds
            // like a command for one map.
            for (const int id : {UserMapDialog::IDC_NEW, UserMapDialog::IDC_DESCRIPTION, UserMapDialog::IDC_IMPORT,
                                 UserMapDialog::IDC_RENAME_FOLDER, IDOK})
                EXPECT_TRUE(dialog.isItemEnabled(id)) << id;
        }
        // Some shown: both; all shown: only Close all; none shown: only Open all.
        const struct {
            // The states turn on how many of the three maps are shown: one of three leaves
            // something to open and something to close, three of three leaves nothing to open, and
            // none leaves nothing to close.
            std::initializer_list<const char*> shown;
            bool openAll;
            bool closeAll;
        } states[] = {{{"A"}, true, true}, {{"A", "B", "C"}, false, true}, {{}, true, false}};
        for (const auto& s : states) {
            // All maps are hidden first, so that no state carries over from the case before.
            for (const char* name : {"A", "B", "C"}) FastPlotDB::setShowMap(name, false);
            for (const char* name : s.shown) FastPlotDB::setShowMap(name, true);
            // The rows carry their own copy of the flags, and the store was changed directly, so
            // without this refresh the idle update would judge by the old ones.
            list.refreshFlags();
            dialog.kickIdle();
            EXPECT_EQ(dialog.isItemEnabled(UserMapDialog::IDC_OPEN_ALL), s.openAll) << s.shown.size();
            EXPECT_EQ(dialog.isItemEnabled(UserMapDialog::IDC_CLOSE_ALL), s.closeAll) << s.shown.size();
        }
        dialog.endDialog(IDOK);
    });
}

TEST_F(UserMapDialogTest, ClicksPerColumnChangeTheStoreAndAskBeforeReplacingTheActiveMap) {
    for (const char* name : {"A", "B"}) FastPlotDB::createNewMap(name, 0);
    FastPlotDB::setActiveMap("A");
    UserMapDialog dialog;
    runDialog(dialog, [&] {
        UserMapListCtrl& list = *dialog.list();
        // Show column toggles.
        clickListCell(list, rowOf(list, "B"), UserMapListCtrl::ColShow);
        EXPECT_TRUE(isShown("B"));
        clickListCell(list, rowOf(list, "B"), UserMapListCtrl::ColShow);
        EXPECT_FALSE(isShown("B"));
        // Showing and hiding a map never asks; only replacing the active or the ARPA map does.
        EXPECT_EQ(boxes.count(), 0u);

        // Another map is active: the question comes; No changes nothing.
        boxes.push(IDNO);
        clickListCell(list, rowOf(list, "B"), UserMapListCtrl::ColActive);
        ASSERT_EQ(boxes.count(), 1u);
        // The boxes are kept in the order they appeared, so index 0 is the question just answered
        // with No.
        EXPECT_EQ(boxes.boxes()[0].caption, dialogText("str_USERMAPLISTCTRL_CHANGE_ACTIVE_MAP"));
        EXPECT_EQ(boxes.boxes()[0].text, dialogText("str_USERMAPLISTCTRL_CHANGE_ACTIVE_MAP_1") + "\n" +
                                             dialogText("str_USERMAPLISTCTRL_CHANGE_ACTIVE_MAP_2") + " \"A\"\n\n" +
                                             dialogText("str_USERMAPLISTCTRL_CHANGE_ACTIVE_MAP_3"));
        // With Yes and No as the buttons, the second one is the default, so pressing Enter by
        // accident keeps the active map.
        EXPECT_EQ(boxes.boxes()[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL);
        EXPECT_EQ(activeMap(), "A");
        EXPECT_FALSE(isShown("B"));
        // Yes: B becomes active and shown.
        boxes.push(IDYES);
        clickListCell(list, rowOf(list, "B"), UserMapListCtrl::ColActive);
        // Making a map active shows it as well; "B" was hidden just before the click.
        EXPECT_EQ(activeMap(), "B");
        EXPECT_TRUE(isShown("B"));
        EXPECT_TRUE(list.rowOfItem(rowOf(list, "B"))->active);
        // Clicking the active map's box clears it without asking and leaves it shown.
        clickListCell(list, rowOf(list, "B"), UserMapListCtrl::ColActive);
        // Still two boxes, one for the No and one for the Yes: clearing the active map replaces
        // nothing and needs no question.
        EXPECT_EQ(boxes.count(), 2u);
        EXPECT_EQ(activeMap(), "");
        EXPECT_TRUE(isShown("B"));

        // The ARPA column: no ARPA map yet, so no question.
        clickListCell(list, rowOf(list, "A"), UserMapListCtrl::ColArpa);
        // "A" becomes the ARPA map at once. That makes the next click, on "B", a replacement, and
        // so it needs the pushed Yes.
        EXPECT_EQ(arpaMap(), "A");
        boxes.push(IDYES);
        clickListCell(list, rowOf(list, "B"), UserMapListCtrl::ColArpa);
        ASSERT_EQ(boxes.count(), 3u);
        // Only the part naming the map to be replaced is compared, here "A".
        EXPECT_NE(boxes.boxes()[2].text.find(dialogText("str_USERMAPLISTCTRL_CHANGE_ACTIVE_ARPA_MAP_2") + " \"A\""),
                  std::string::npos);
        EXPECT_EQ(arpaMap(), "B");
        // The tabs follow: folder 0 holds the ARPA map and shown maps (image 6).
        EXPECT_EQ(dialog.tabs()->tabData(0).toInt(), 6);

        // A click on the name only selects.
        select(list, {});
        clickListCell(list, rowOf(list, "A"), UserMapListCtrl::ColName);
        // The selection was cleared just before, so "A" can only come from the click on its name.
        EXPECT_EQ(list.getSelectedMaps(), std::vector<std::string>{"A"});
        dialog.endDialog(IDOK);
    });
}

TEST_F(UserMapDialogTest, ASelectOnlyListNeverChangesTheStore) {
    FastPlotDB::createNewMap("A", 0);
    struct Host : UserMapListCtrlHost {
        void userMapsChanged() override { ++changes; }
        int getCurrentFolder() override { return 0; }
        int changes = 0;
    } host;
    UserMapListCtrl list(host);
    list.resize(600, 200);
    // The last argument makes the list select-only. The list runs here without a dialog, so the
    // test sizes it, sets up the columns, fills it and shows it before clicking.
    list.initColumns("SOFTWARE\\Zelvo\\Zelvo-C III\\Select Map Test", true);
    list.rePopulate(false);
    list.show();
    for (const int column : {0, 1, 2}) clickListCell(list, 0, column);
    EXPECT_EQ(activeMap(), "");
    EXPECT_EQ(arpaMap(), "");
    EXPECT_FALSE(isShown("A"));
    EXPECT_EQ(host.changes, 0);
    // The clicks are not ignored altogether: they still select the row.
    EXPECT_TRUE(list.isItemSelected(0));
}

TEST_F(UserMapDialogTest, TopIndexesAreReadUpToTwelveAndWrittenBack) {
    const std::string key = "SOFTWARE\\Zelvo\\Zelvo-C III\\Top Index Test";
    const struct {
        // Text as it may stand in the registry. An entry that is no number counts as 0 and keeps
        // its place, so "4,x,7" gives 4, 0, 7.
        const char* stored;
        std::array<std::int32_t, 3> first;
        // Expected value of the twelfth and last position: 0 when the text is shorter, and 12 from
        // the list of fourteen, whose 13 and 14 are dropped.
        std::int32_t last;
    } cases[] = {{"4,x,7", {4, 0, 7}, 0}, {"1,2,3,4,5,6,7,8,9,10,11,12,13,14", {1, 2, 3}, 12}};
    for (const auto& c : cases) {
        writeRegistryString(key, "top indexes", c.stored);
        struct : UserMapListCtrlHost {
            void userMapsChanged() override {}
            int getCurrentFolder() override { return -1; }
        } host;
        UserMapListCtrl list(host);
        // The positions are read from the registry here, so the text has to be written before this
        // call.
        list.initColumns(key, false);
        EXPECT_EQ(list.topIndexes()[0], c.first[0]) << c.stored;
        EXPECT_EQ(list.topIndexes()[1], c.first[1]) << c.stored;
        EXPECT_EQ(list.topIndexes()[2], c.first[2]) << c.stored;
        EXPECT_EQ(list.topIndexes()[11], c.last) << c.stored;
    }
    // Saving writes all twelve.
    struct : UserMapListCtrlHost {
        void userMapsChanged() override {}
        int getCurrentFolder() override { return -1; }
    } host;
    UserMapListCtrl list(host);
    // The registry still holds the fourteen numbers of the last case above, and the expected text
    // depends on that.
    list.initColumns(key, false);
    list.saveSettings();
    std::string stored;
    readRegistryString(key, "top indexes", stored);
    // Twelve values are written and not fourteen. The first comes back as 0 although 1 was read,
    // while the others pass through unchanged.
    EXPECT_EQ(stored, "0,2,3,4,5,6,7,8,9,10,11,12");
}

TEST_F(UserMapDialogTest, TabImagesFollowWhatEachFolderHolds) {
    const struct {
        bool active, arpa, shown;
        // The number is a fixed code for each of the eight combinations and not a sum of bits:
        // active alone is 1, ARPA adds up to 2, all three give 3, and shown alone is 7.
        int image;
    } cases[] = {{false, false, false, 0}, {true, false, false, 1}, {true, true, false, 2}, {true, true, true, 3},
                 {true, false, true, 4},   {false, true, false, 5}, {false, true, true, 6}, {false, false, true, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(UserMapDialog::tabImageIndex(0, c.active, c.arpa, c.shown), c.image);
        // Folder 11 is the last one whose image follows its content; from index 12 on the image is
        // 0 for each combination.
        EXPECT_EQ(UserMapDialog::tabImageIndex(11, c.active, c.arpa, c.shown), c.image);
        EXPECT_EQ(UserMapDialog::tabImageIndex(12, c.active, c.arpa, c.shown), 0);
    }
    const QImage strip = UserMapDialog::tabImageStrip();
    // One image for each of the eight numbers, side by side, so image n starts n widths from the
    // left.
    EXPECT_EQ(strip.width(), 8 * UserMapDialog::TabImageWidth);
    // Every image differs from the others.
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b)
            EXPECT_NE(strip.copy(a * 30, 0, 30, strip.height()), strip.copy(b * 30, 0, 30, strip.height())) << a << b;

    // Replaces the store that SetUp made, since a folder with index 12 or more is needed to reach
    // the limit.
    freshStoreWithFolders(14);
    FastPlotDB::createNewMap("Aktiv", 1);
    FastPlotDB::createNewMap("Vist", 2);
    FastPlotDB::createNewMap("Langt", 13);
    FastPlotDB::setActiveMap("Aktiv");
    FastPlotDB::setShowMap("Vist", true);
    FastPlotDB::setShowMap("Langt", true);
    FastPlotDB::setARPAMap("Langt");
    // Has to precede the dialog, which opens on the tab of this folder.
    KernalSettings::getInstance()->setActiveKDTMapFolder(2);
    UserMapDialog dialog;
    runDialog(dialog, [&] {
        CXTabCtrl& tabs = *dialog.tabs();
        ASSERT_EQ(tabs.count(), 14);
        EXPECT_EQ(tabs.currentIndex(), 2);
        EXPECT_EQ(tabs.tabText(1).toStdString(), "Fjord");
        EXPECT_EQ(tabs.tabData(0).toInt(), 0);
        EXPECT_EQ(tabs.tabData(1).toInt(), 1);  // the active map
        // "Vist" is only shown, which is image 7.
        EXPECT_EQ(tabs.tabData(2).toInt(), 7);
        // Folder 13 holds "Langt", which is shown and ARPA; within the first twelve folders that
        // would be image 6.
        EXPECT_EQ(tabs.tabData(13).toInt(), 0); // from 12 on always 0
        // Changing the tab changes the current folder and the list.
        tabs.setCurrentIndex(1);
        EXPECT_EQ(KernalSettings::getInstance()->getActiveKDTMapFolder(), 1);
        // An ASSERT, because the next line reads row 0.
        ASSERT_EQ(dialog.list()->getItemCount(), 1);
        EXPECT_EQ(dialog.list()->getMapName(0), "Aktiv");
        dialog.endDialog(IDOK);
    });
}

TEST_F(UserMapDialogTest, NewMapWithATakenNameShowsBothNames) {
    FastPlotDB::createNewMap("Havn", 0);
    UserMapDialog dialog;
    std::string offered;
    runDialog(
        dialog,
        [&] {
            // Each New command opens one name dialog, so the two commands use up the two answers
            // below in order: "Havn", which is taken, and then "Ny".
            dialog.sendCommand(UserMapDialog::IDC_NEW, Notify::Clicked);
            dialog.sendCommand(UserMapDialog::IDC_NEW, Notify::Clicked);
            dialog.endDialog(IDOK);
        },
        {inputAnswer("Havn", &offered), inputAnswer("Ny")});
    // The name dialog comes up filled with this default text.
    EXPECT_EQ(offered, dialogText("str_USERMAPDLG_NEWMAP"));
    // One box for two new maps: "Ny" was free and created without a message. The box only informs,
    // so no answer was pushed for it.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, dialogText("str_USERMAPDLG_DUPLICATE_MAPNAME_TITLE"));
    EXPECT_EQ(boxes.boxes()[0].text, dialogText("str_USERMAPDLG_DUPLICATE_MAPNAME_1") + " \"Havn\"!\n" +
                                         dialogText("str_USERMAPDLG_DUPLICATE_MAPNAME_2") + " \"Havn-1\".");
    EXPECT_EQ(boxes.boxes()[0].type, MB_OK | MB_ICONERROR | MB_TASKMODAL);
    // A taken name does not stop the creation; the map is made under the name with a number added.
    EXPECT_TRUE(FastPlotDB::mapExists("Havn-1"));
    EXPECT_TRUE(FastPlotDB::mapExists("Ny"));
}

TEST_F(UserMapDialogTest, SelectedMapsQuestionListsTenNamesAndThenTheMoreLine) {
    // The names run from KortA to KortK, so the sorted row i holds the letter i places after A,
    // which lets the test select by row number.
    for (int i = 0; i < 11; ++i) FastPlotDB::createNewMap("Kort" + std::string(1, char('A' + i)), 0);
    UserMapDialog dialog;
    runDialog(dialog, [&] {
        UserMapListCtrl& list = *dialog.list();
        // Without a selection there is no question to build, and this marker text comes back.
        EXPECT_EQ(dialog.buildSelectedMapsQuestion("F", "N", "M", "L"), "-error-");
        select(list, {"KortC"});
        // For one map the text leaves out the count; from several on the number stands between the
        // first two parts, as in "F 10 N".
        EXPECT_EQ(dialog.buildSelectedMapsQuestion("F", "N", "M", "L"), "F N\n\t\"KortC\"\n\nL");
        std::string ten = "F 10 N\n";
        for (int i = 0; i < 10; ++i) {
            list.setItemSelected(i, true);
            ten += "\t\"Kort" + std::string(1, char('A' + i)) + "\"\n";
        }
        select(list, {});
        for (int i = 0; i < 10; ++i) list.setItemSelected(i, true);
        EXPECT_EQ(dialog.buildSelectedMapsQuestion("F", "N", "M", "L"), ten + "\nL");
        // The eleventh map changes the count but is not named: ten names remain and the "more"
        // line takes its place.
        list.setItemSelected(10, true);
        std::string eleven = ten;
        // Swaps the first four characters, "F 10", for "F 11"; the ten name lines are the same in
        // both texts.
        eleven.replace(0, 4, "F 11");
        EXPECT_EQ(dialog.buildSelectedMapsQuestion("F", "N", "M", "L"), eleven + "\t... M\n\nL");

        // Delete asks with that question; No keeps every map, Yes deletes them.
        boxes.push(IDNO);
        // All eleven maps are still selected, so this question has to contain the "more" line as
        // well.
        dialog.sendCommand(UserMapDialog::IDC_DELETE, Notify::Clicked);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, dialogText("str_USERMAPDLG_DELETE_MAP_TITLE"));
        EXPECT_NE(boxes.boxes()[0].text.find("\t... " + dialogText("str_USERMAPDLG_DELETE_MAP_3") + "\n"), std::string::npos);
        EXPECT_EQ(FastPlotDB::getMapNames(0).size(), 11u);
        select(list, {"KortA", "KortB"});
        boxes.push(IDYES);
        dialog.sendCommand(UserMapDialog::IDC_DELETE, Notify::Clicked);
        EXPECT_FALSE(FastPlotDB::mapExists("KortA"));
        EXPECT_FALSE(FastPlotDB::mapExists("KortB"));
        // Two of eleven are gone, and the list has refilled itself without a call from the test.
        EXPECT_EQ(dialog.list()->getItemCount(), 9);
        dialog.endDialog(IDOK);
    });
}

TEST_F(UserMapDialogTest, ExportIntoTheUserPlotFolderIsRefusedAndFailedExportsAreNamed) {
    FastPlotDB::createNewMap("Havn", 0);
    std::string plotFolder;
    getFastPlotPath(plotFolder);
    const std::filesystem::path target = zelvo::test::freshDir("export");
    ScriptedFileDialogs folders;
    // The plot folder in other letters and without its separator is the same folder.
    std::string plotWithoutSlash = plotFolder.substr(0, plotFolder.size() - 1);
    // The three choices are used in this order, one for each Export command: the refused plot
    // folder, a folder that does not exist, and a usable one.
    folders.push(std::filesystem::path(plotWithoutSlash));
    folders.push(target / "missing");
    folders.push(target);
    UserMapDialog dialog;
    runDialog(dialog, [&] {
        select(*dialog.list(), {"Havn"});
        dialog.sendCommand(UserMapDialog::IDC_EXPORT, Notify::Clicked);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, dialogText("str_USERMAPDLG_EXPORT_FOLDER_ERROR"));
        // The refused export must not have left a copy of the map in the store, so the count is
        // still one.
        EXPECT_EQ(FastPlotDB::getMapNames(-1).size(), 1u);

        dialog.sendCommand(UserMapDialog::IDC_EXPORT, Notify::Clicked);
        ASSERT_EQ(boxes.count(), 2u);
        // The chosen folder was never created, so the export fails, and the box lists each failed
        // map on a line of its own.
        EXPECT_EQ(boxes.boxes()[1].text, dialogText("str_USERMAPDLG_EXPORT_MAP_ERROR") + "\n\t\"Havn\"\n");

        dialog.sendCommand(UserMapDialog::IDC_EXPORT, Notify::Clicked);
        // A successful export shows no box, so the count stays at two.
        EXPECT_EQ(boxes.count(), 2u);
        EXPECT_TRUE(isFastPlotMapFolder((target / "Havn").string()));
        dialog.endDialog(IDOK);
    });
    EXPECT_EQ(folders.requests()[0].title, dialogText("str_USERMAPDLG_EXPORT_FOLDER"));
}

TEST_F(UserMapDialogTest, CtrlRepairOnlyShowsTheDetails) {
    FastPlotDB::createNewMap("Spor", 0);
    // Close, nearly straight points that any smoothing would thin out.
    FastLine line;
    // Neighbouring points lie about a metre apart in latitude and swing only some centimetres in
    // longitude.
    for (int i = 0; i < 20; ++i) line.appendPoint(GeoPos(56.0 + i * 0.00001, 8.0 + (i % 2) * 0.000001));
    ASSERT_TRUE(FastPlotDB::addFastLine("Spor", line));
    // Taken before the dialog runs, to compare with the file afterwards: details may be shown, but
    // the lines must not be rewritten.
    const std::vector<std::uint8_t> before = fileBytes(FastPlotDB::getLinesFilePath("Spor"));
    UserMapDialog dialog;
    // Takes the place of the real keyboard state, so the command runs as if Ctrl were held.
    dialog.keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
    std::string shown;
    runDialog(
        dialog,
        [&] {
            select(*dialog.list(), {"Spor"});
            dialog.sendCommand(UserMapDialog::IDC_REPAIR, Notify::Clicked);
            dialog.endDialog(IDOK);
        },
        {[&](Dialog& details) {
            EXPECT_EQ(details.templateId(), MultiLineEditDialog::IDD);
            EXPECT_EQ(details.caption(), "Kort Detaljer");
            // Copied out while the details dialog is open, for the check after both dialogs have
            // closed.
            shown = details.itemText(MultiLineEditDialog::IDC_TEXT);
            details.endDialog(IDOK);
        }});
    // The shared text box shows its text in capitals.
    EXPECT_NE(QString::fromStdString(shown).indexOf(QStringLiteral("Map details for \"Spor"), 0, Qt::CaseInsensitive), -1)
        << shown;
    // Ctrl skips the repair question, so no box appears and no answer had to be pushed.
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(fileBytes(FastPlotDB::getLinesFilePath("Spor")), before);
}

TEST_F(UserMapDialogTest, ShiftRepairAsksForBothDatumsAndShiftsThePositions) {
    FastPlotDB::createNewMap("Gammel", 0);
    FastPoint point;
    point.setPosition(GeoPos(56.0, 8.0));
    ASSERT_TRUE(FastPlotDB::addFastPoint("Gammel", point));
    UserMapDialog dialog;
    dialog.keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
    std::vector<std::string> captions;
    // Builds one scripted answer for a datum dialog. It notes the caption and ends with the given
    // result, so the captions list records which dialogs came and in what order.
    auto datumAnswer = [&captions](int result) {
        return [&captions, result](Dialog& datum) {
            EXPECT_EQ(datum.templateId(), DatumDialog::IDD);
            captions.push_back(datum.caption());
            datum.endDialog(result);
        };
    };
    // First run: the from-datum dialog is cancelled: nothing is repaired.
    boxes.push(IDYES);
    // The first Yes answers the repair question, the second the warning about changing the datum;
    // only then does the from-datum dialog open.
    boxes.push(IDYES);
    runDialog(
        dialog,
        [&] {
            select(*dialog.list(), {"Gammel"});
            dialog.sendCommand(UserMapDialog::IDC_REPAIR, Notify::Clicked);
            // Still only the two questions: a cancelled datum dialog ends the command without a
            // result box.
            EXPECT_EQ(boxes.count(), 2u);
            // Second run: both datums confirmed (European 1950 to WGS 84 as preselected).
            boxes.push(IDYES);
            boxes.push(IDYES);
            dialog.sendCommand(UserMapDialog::IDC_REPAIR, Notify::Clicked);
            dialog.endDialog(IDOK);
        },
        {datumAnswer(IDCANCEL), datumAnswer(IDOK), datumAnswer(IDOK)});
    // One dialog from the cancelled run and two from the full one. The to-datum dialog does not
    // open when the first is cancelled, so its caption is found only at index 2.
    ASSERT_EQ(captions.size(), 3u);
    EXPECT_EQ(captions[0], dialogText("str_DATUMDLG_FROM_DATUM_CAPTION"));
    EXPECT_EQ(captions[2], dialogText("str_DATUMDLG_TO_DATUM_CAPTION"));
    // Two questions in each run and at least one closing box, which is the result checked below as
    // the last one.
    ASSERT_GE(boxes.count(), 5u);
    EXPECT_EQ(boxes.boxes()[1].text, dialogText("str_USERMAPDLG_REPAIR_AND_TRANSFORM_DATUM_MAPS_WARNING"));
    EXPECT_EQ(boxes.boxes().back().text, dialogText("str_USERMAPDLG_REPAIR_MAP_RESULT") + "\nGammel");
    const std::unique_ptr<FastPoint> moved = FastPlotDB::getFastPoint("Gammel", point.getId());
    ASSERT_TRUE(moved);
    // European 1950 lies some 100 m off WGS 84 in Denmark.
    EXPECT_GT(std::abs(moved->getLat() - 56.0) + std::abs(moved->getLon() - 8.0), 0.0005);
    // Bounds on the sum of both shifts in degrees: 0.0005 degrees of latitude is about 55 m, which
    // rules out an unmoved point, and 0.01 is about 1.1 km, which rules out a gross error.
    EXPECT_LT(std::abs(moved->getLat() - 56.0) + std::abs(moved->getLon() - 8.0), 0.01);
}

TEST_F(UserMapDialogTest, MoveRenameAndDescribeChangeTheStoreAndRefreshTheList) {
    for (const char* name : {"A", "B", "C"}) FastPlotDB::createNewMap(name, 0);
    UserMapDialog dialog;
    std::vector<std::string> folders;
    // Starts at a value that is neither a row nor the usual -1 for no selection, so a chooser that
    // never opened is noticed.
    int preselected = -2;
    std::string offeredName, offeredDescription;
    runDialog(
        dialog,
        [&] {
            UserMapListCtrl& list = *dialog.list();
            select(list, {"A", "B"});
            dialog.sendCommand(UserMapDialog::IDC_MOVE_TO_FOLDER, Notify::Clicked);
            // "A" and "B" have left folder 0, and only "C" is still listed.
            EXPECT_EQ(list.getItemCount(), 1);
            select(list, {"C"});
            dialog.sendCommand(UserMapDialog::IDC_RENAME, Notify::Clicked);
            EXPECT_EQ(list.getMapName(0), "Sten");
            // The map is now listed under its new name, so it has to be selected by that one.
            select(list, {"Sten"});
            dialog.sendCommand(UserMapDialog::IDC_DESCRIPTION, Notify::Clicked);
            // Renaming onto a taken name names both maps and the store's reason.
            KernalSettings::getInstance()->setActiveKDTMapFolder(2);
            // Changing the setting directly does not tell the open dialog, so the tabs are rebuilt
            // to bring it to folder 2, where "A" and "B" now are.
            dialog.repopulateTabCtrl();
            // Called directly with both names, so no name dialog opens and no answer is needed for
            // it.
            dialog.renameMap("A", "B");
            dialog.endDialog(IDOK);
        },
        {[&](Dialog& chooser) {
             ASSERT_EQ(chooser.templateId(), ComboBoxDialog::IDD);
             auto& combo = static_cast<ComboBoxDialog&>(chooser);
             folders = combo.items;
             preselected = lists::curSel(chooser.item(ComboBoxDialog::IDC_COMBO));
             lists::setCurSel(chooser.item(ComboBoxDialog::IDC_COMBO), 2);
             // Sent as a command of its own after the new row is set and before OK, in the order a
             // user's choice would arrive.
             chooser.sendCommand(ComboBoxDialog::IDC_COMBO, Notify::SelChange);
             chooser.sendCommand(IDOK, Notify::Clicked);
         },
         inputAnswer("Sten", &offeredName), inputAnswer("Stenrev ved Anholt", &offeredDescription)});
    EXPECT_EQ(folders, (std::vector<std::string>{"Havn", "Fjord", "Hav"}));
    // The chooser starts on folder 0, where the selected maps are.
    EXPECT_EQ(preselected, 0);
    std::int32_t folder = -1;
    ASSERT_TRUE(FastPlotDB::getMapFolderIndex("A", folder));
    EXPECT_EQ(folder, 2);
    EXPECT_EQ(offeredName, "C");
    EXPECT_TRUE(FastPlotDB::mapExists("Sten"));
    EXPECT_FALSE(FastPlotDB::mapExists("C"));
    std::string description;
    ASSERT_TRUE(FastPlotDB::getMapDescription("Sten", description));
    EXPECT_EQ(description, "Stenrev ved Anholt");
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, dialogText("str_USERMAPDLG_RENAME_MAP_ERROR_TITLE"));
    // Checks that the text begins with this part; the store's reason follows it and is not
    // compared.
    EXPECT_EQ(boxes.boxes()[0].text.find(dialogText("str_USERMAPDLG_RENAME_MAP_ERROR_1") + " \"A\" " +
                                         dialogText("str_USERMAPDLG_RENAME_MAP_ERROR_2") + " \"B\".\n\n"),
              0u);
}

TEST_F(UserMapDialogTest, SmoothingAsksFirstAndCtrlOffersEveryMap) {
    FastPlotDB::createNewMap("Spor", 0);
    FastPlotDB::createNewMap("Andet", 1);
    FastLine line;
    for (int i = 0; i < 20; ++i) line.appendPoint(GeoPos(56.0 + i * 0.00001, 8.0 + (i % 2) * 0.000001));
    // Copied before either line is added, so each map gets a line object of its own, and its id
    // can be asked for separately below.
    FastLine other = line;
    ASSERT_TRUE(FastPlotDB::addFastLine("Spor", line));
    ASSERT_TRUE(FastPlotDB::addFastLine("Andet", other));
    // Reads the line anew from the store at each call, so it sees what smoothing wrote and not the
    // local object.
    auto points = [](const std::string& map, std::int32_t id) { return FastPlotDB::getFastLine(map, id)->getNumberOfPoints(); };
    UserMapDialog dialog;
    runDialog(dialog, [&] {
        select(*dialog.list(), {"Spor"});
        // No: nothing happens.
        boxes.push(IDNO);
        dialog.sendCommand(UserMapDialog::IDC_SMOOTH_NORMAL, Notify::Clicked);
        EXPECT_EQ(points("Spor", line.getId()), 20);
        // Ctrl and Cancel in the all-maps question: nothing either.
        dialog.keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
        boxes.push(IDYES);
        // The first answer is for the smoothing question, this one for the extra question about
        // all maps. Cancel there also drops the selected map.
        boxes.push(IDCANCEL);
        dialog.sendCommand(UserMapDialog::IDC_SMOOTH_EXTRA, Notify::Clicked);
        EXPECT_EQ(points("Spor", line.getId()), 20);
        // Ctrl and Yes: every map of every folder.
        boxes.push(IDYES);
        boxes.push(IDYES);
        dialog.sendCommand(UserMapDialog::IDC_SMOOTH_EXTRA, Notify::Clicked);
        EXPECT_LT(points("Spor", line.getId()), 20);
        // "Andet" lies in folder 1 and was never selected; only the choice of all maps can have
        // reached it.
        EXPECT_LT(points("Andet", other.getId()), 20);
        dialog.endDialog(IDOK);
    });
    // One question without Ctrl, then two in each of the rounds with Ctrl.
    ASSERT_EQ(boxes.count(), 5u);
    EXPECT_EQ(boxes.boxes()[0].text, dialogText("str_SMOOTHLINENORMAL_IN_MAP_WARNING"));
    // Index 2 is the all-maps question of the cancelled round; 0 belongs to the No round and 1 is
    // the question before it.
    EXPECT_EQ(boxes.boxes()[2].text, dialogText("str_SMOOTHLINEEXTRA_ALL_MAPS_WARNING"));
    EXPECT_EQ(boxes.boxes()[2].caption, dialogText("str_SMOOTHLINENORMAL_IN_MAP_WARNING"));
    EXPECT_EQ(boxes.boxes()[2].type, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL);
}

TEST_F(UserMapDialogTest, TextExportWritesAFilePerMapAndTellsHowManyAndDepthsReachTheDepthDatabase) {
    FastPlotDB::createNewMap("Havn", 0);
    FastPoint point;
    point.setPosition(GeoPos(56.0, 9.0));
    // The depth is switched on along with its value, so that the point has something to give to
    // the depth database.
    point.attributes.depthActive = true;
    point.attributes.depth = 12.5;
    ASSERT_TRUE(FastPlotDB::addFastPoint("Havn", point));
    const std::filesystem::path target = zelvo::test::freshDir("text");
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // export looks for a free name.
    std::ofstream(target / "Havn.txt") << "older export\n";
    const std::filesystem::path depths = zelvo::test::freshDir("depths");
    // Points the depth data at a folder of this test before the dialog can export anything into
    // it.
    setDepthPath(depths.string() + "/");
    ScriptedFileDialogs folders;
    folders.push(target);
    UserMapDialog dialog;
    runDialog(dialog, [&] {
        select(*dialog.list(), {"Havn"});
        dialog.sendCommand(UserMapDialog::IDC_EXPORT_TO_TEXT, Notify::Clicked);
        // Only the export to the depth database asks first. The text export before it just reports
        // when done, so this answer is pushed after it.
        boxes.push(IDYES);
        dialog.sendCommand(UserMapDialog::IDC_EXPORT_TO_DEPTHDB, Notify::Clicked);
        dialog.endDialog(IDOK);
    });
    // The older file stays; the new one gets a number.
    EXPECT_EQ(fileBytes((target / "Havn.txt").string()).size(), std::string("older export\n").size());
    EXPECT_TRUE(std::filesystem::exists(target / "Havn-1.txt"));
    // The folder picked for the text export is remembered, with a separator added at its end.
    EXPECT_EQ(KernalSettings::getInstance()->getTextExportFolder(), target.string() + "/");
    ASSERT_EQ(boxes.count(), 2u);
    // The number filled into the text is 1, as one map was exported.
    EXPECT_EQ(boxes.boxes()[0].text, fillNumber(dialogText("str_TEXT_EXPORT_DONE"), 1));
    EXPECT_EQ(boxes.boxes()[1].text, dialogText("str_USERMAPDLG_EXPORT_TO_DEPTH_DB"));
    EXPECT_GT(std::filesystem::file_size(depths / "depths.dat"), 4u);
    // Lets go of the shared depth database, which was working on this test's folder.
    DepthDB::nukeInstance();
}
