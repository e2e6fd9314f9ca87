// The user-map chooser, driven by control id on a temporary store.
#include "UserMapDialog/SelectUserMapDlg.h"
#include "UserMapDialog/UserMapListCtrl.h"
#include "UserMapTestSupport.h"

#include "FastPlot/FastPlotDB.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "ZelvoDialog/CXTabCtrl.h"
#include "support/ListClicks.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace usermap_test;
using namespace zelvo::platform;

namespace {

// Runs the map chooser dialog against a small store of maps and checks what it shows, returns and
// remembers. Each test fills the store through the fixture, opens the dialog with runDialog and
// works it from a callback, which must end the dialog itself by OK, Cancel or endDialog. The
// folder setting, the map store and the registry are shared state outside the dialog, so the tests
// set them before the dialog is constructed and read them back after it closes.
std::string text(const char* key) { return LanguageManager::getStr(key); }

// Clears every row first, so the result is exactly the named rows whatever earlier clicks
// selected. A name that is not listed selects nothing and reports no failure.
void selectRows(UserMapListCtrl& list, std::initializer_list<const char*> names) {
    for (int row = 0; row < list.getItemCount(); ++row) list.setItemSelected(row, false);
    for (const char* name : names)
        for (int row = 0; row < list.getItemCount(); ++row)
            if (list.getItemText(row, UserMapListCtrl::ColName) == name) list.setItemSelected(row, true);
}

// Reads the rows from top to bottom, so comparing the result checks the display order as well as
// the content.
std::vector<std::string> listedNames(const UserMapListCtrl& list) {
    std::vector<std::string> names;
    for (int row = 0; row < list.getItemCount(); ++row) names.push_back(list.getItemText(row, UserMapListCtrl::ColName));
    return names;
}

// Folder 0 holds two maps, folders 1 and 2 one each. The maps are created without being made
// active, ARPA or shown; a test sets those states itself where it needs them.
class SelectUserMapDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        freshStoreWithFolders();
        FastPlotDB::createNewMap("Bøjer", 0);
        FastPlotDB::createNewMap("Anker", 0);
        FastPlotDB::createNewMap("Vrag", 1);
        FastPlotDB::createNewMap("Sten", 2);
    }
};

} // namespace

TEST_F(SelectUserMapDlgTest, ShowsThePromptAndTheFolderTabsWithWhatEachFolderHolds) {
    FastPlotDB::setActiveMap("Anker");
    FastPlotDB::setShowMap("Bøjer", true);  // folder 0: active and shown
    FastPlotDB::setARPAMap("Sten");
    FastPlotDB::setShowMap("Sten", true);   // folder 2: ARPA and shown
    // Set before the dialog is built, because the dialog opens on the tab of this setting; without
    // it the list would not hold "Sten".
    KernalSettings::getInstance()->setActiveKDTMapFolder(2);
    SelectUserMapDlg dialog;
    dialog.setPromptKey("str_SELECTUSERMAPDLG_MOVE_STATIC");
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.window()->windowTitle().toStdString(), text("str_SELECTUSERMAPDLG_TITLE"));
        EXPECT_EQ(dialog.itemText(SelectUserMapDlg::IDC_PROMPT), text("str_SELECTUSERMAPDLG_MOVE_STATIC"));
        CXTabCtrl& tabs = *dialog.tabs();
        ASSERT_EQ(tabs.count(), 3);
        EXPECT_EQ(tabs.tabText(1).toStdString(), "Fjord");
        EXPECT_EQ(tabs.currentIndex(), 2);
        // The tab data is an image number for what the folder holds: 4 is active and shown, 0 is
        // none of the states, 6 is ARPA and shown.
        EXPECT_EQ(tabs.tabData(0).toInt(), 4);
        EXPECT_EQ(tabs.tabData(1).toInt(), 0);
        EXPECT_EQ(tabs.tabData(2).toInt(), 6);
        EXPECT_EQ(listedNames(*dialog.list()), std::vector<std::string>{"Sten"});
        EXPECT_TRUE(dialog.list()->isSelectOnly());
        dialog.endDialog(IDCANCEL);
    });

    // The folder of the active map, the ARPA map and shown maps.
    FastPlotDB::setARPAMap("Anker");
    SelectUserMapDlg again;
    runDialog(again, [&] {
        // Moving the ARPA mark from "Sten" to "Anker" puts all three states into folder 0, so its
        // image goes from 4 to 3. The states may lie on different maps: "Bøjer" is only shown.
        EXPECT_EQ(again.tabs()->tabData(0).toInt(), 3);
        // No prompt key was set on this second dialog, so the prompt stays empty.
        EXPECT_EQ(again.itemText(SelectUserMapDlg::IDC_PROMPT), "");
        again.endDialog(IDCANCEL);
    });
}

TEST_F(SelectUserMapDlgTest, OkReturnsTheSelectedRowsAndClicksNeverChangeTheStore) {
    const struct {
        std::initializer_list<const char*> selected;
        std::vector<std::string> chosen;
    } cases[] = {{{}, {}}, {{"Bøjer"}, {"Bøjer"}}, {{"Anker", "Bøjer"}, {"Anker", "Bøjer"}}};
    for (const auto& c : cases) {
        SelectUserMapDlg dialog;
        dialog.setPromptKey("str_SELECTUSERMAPDLG_COPY_STATIC");
        const int result = runDialog(dialog, [&] {
            UserMapListCtrl& list = *dialog.list();
            ASSERT_EQ(listedNames(list), (std::vector<std::string>{"Anker", "Bøjer"}));
            // The state columns are clicked before the rows are chosen, because a click may select
            // its row; selectRows then starts from a cleared list, which keeps the case without a
            // selection valid.
            for (const int column : {UserMapListCtrl::ColShow, UserMapListCtrl::ColActive, UserMapListCtrl::ColArpa})
                zelvo::test::clickListCell(list, 0, column);
            selectRows(list, c.selected);
            dialog.sendCommand(IDOK, Notify::Clicked);
        });
        // OK is accepted even with nothing selected; the caller then gets IDOK together with an
        // empty list.
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.getSelectedMaps(), c.chosen);
        std::string active, arpa;
        std::vector<std::string> shown;
        FastPlotDB::getActiveMap(active);
        FastPlotDB::getARPAMap(arpa);
        FastPlotDB::getShowMaps(shown);
        EXPECT_EQ(active, "");
        EXPECT_EQ(arpa, "");
        EXPECT_TRUE(shown.empty());
    }
}

TEST_F(SelectUserMapDlgTest, ChangingTheTabChangesTheProgramsFolderEvenWhenCancelled) {
    SelectUserMapDlg dialog;
    const int result = runDialog(dialog, [&] {
        // A row is selected on the first tab so that the empty result after Cancel means
        // something.
        dialog.list()->setItemSelected(0, true);
        dialog.tabs()->setCurrentIndex(1);
        // The setting follows the tab at once, not when the dialog closes, which is why Cancel
        // cannot bring folder 0 back below.
        EXPECT_EQ(KernalSettings::getInstance()->getActiveKDTMapFolder(), 1);
        EXPECT_EQ(listedNames(*dialog.list()), std::vector<std::string>{"Vrag"});
        EXPECT_EQ(dialog.tabs()->currentIndex(), 1);
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(dialog.getSelectedMaps().empty());
    EXPECT_EQ(KernalSettings::getInstance()->getActiveKDTMapFolder(), 1);
}

TEST_F(SelectUserMapDlgTest, ClosingStoresTheListsPlaceAndColumnWidthsUnderItsOwnKey) {
    const std::string key = SelectUserMapDlg::RegistryKey;
    // Only three positions are stored here. The list keeps twelve, so closing writes the 7 back in
    // third place and fills the other nine places with zeros.
    writeRegistryString(key, "top indexes", "0,0,7");
    SelectUserMapDlg dialog;
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.list()->topIndexes()[2], 7);
        dialog.list()->setColumnWidthPx(UserMapListCtrl::ColName, 123);
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    std::string stored;
    ASSERT_TRUE(readRegistryString(key, "top indexes", stored));
    EXPECT_EQ(stored, "0,0,7,0,0,0,0,0,0,0,0,0");
    // A second dialog object proves that the width went through the registry and not through the
    // state of the first.
    SelectUserMapDlg reopened;
    runDialog(reopened, [&] {
        EXPECT_EQ(reopened.list()->getColumnWidth(UserMapListCtrl::ColName), 123);
        reopened.endDialog(IDCANCEL);
    });
}

TEST_F(SelectUserMapDlgTest, AChangeReportedByTheListRebuildsTheTabs) {
    SelectUserMapDlg dialog;
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.tabs()->tabData(1).toInt(), 0);
        // The store is changed behind the list's back, so the tabs still show the old image until
        // userMapsChanged is called, as the list would call it. Image 7 then means a folder with
        // shown maps only, and the current tab stays where it was.
        FastPlotDB::setShowMap("Vrag", true);
        dialog.userMapsChanged();
        EXPECT_EQ(dialog.tabs()->tabData(1).toInt(), 7);
        EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
        dialog.endDialog(IDCANCEL);
    });
}
