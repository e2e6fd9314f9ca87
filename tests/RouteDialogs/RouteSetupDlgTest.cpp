// The route list dialog: the list with the active route's check box, the
// buttons and what each does.
#include "FastPlot/FastLine.h"
#include "RouteDialogs/RouteEditorDlg.h"
#include "RouteDialogs/RouteSetupDlg.h"
#include "RouteDialogs/RouteSetupListCtrl.h"
#include "RouteDialogsTestSupport.h"
#include "RouteManager/RouteManager.h"
#include "RouteManager/RouteTestSupport.h"
#include "platform/MessageBox.h"
#include "support/ListClicks.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace route_test;
using namespace zelvo::platform;

namespace {

// Clears every row first, so afterwards exactly the given rows are selected, and an empty list
// leaves none. This sets the state directly, without a mouse click.
void select(RouteSetupListCtrl& list, std::initializer_list<int> rows) {
    for (int row = 0; row < list.getItemCount(); ++row) list.setItemSelected(row, false);
    for (const int row : rows) list.setItemSelected(row, true);
}

using zelvo::test::clickListCell;

// Reads column 1 from top to bottom, which lets a test compare the number of rows, their names and
// their order in one check.
std::vector<std::string> names(const RouteSetupListCtrl& list) {
    std::vector<std::string> result;
    for (int row = 0; row < list.getItemCount(); ++row) result.push_back(list.getItemText(row, 1));
    return result;
}

// Gives each test the same three routes, listed in rows 0, 1 and 2 as a, b and c. The list is
// addressed by row and the manager by id, so the tests must not mix the two.
class RouteSetupDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        startFresh();
        a = addRoute({{56.0, 8.0}, {56.1, 8.0}, {56.2, 8.1}}, "Alfa");
        // Added without a name on purpose: the list shows it as "-NO NAME-". The routes start at
        // latitudes 56, 57 and 58, so the first point tells which route and which direction is
        // meant.
        b = addRoute({{57.0, 8.0}, {57.1, 8.0}});
        c = addRoute({{58.0, 8.0}, {58.1, 8.0}}, "Charlie");
    }
    // -1 is also what the manager reports when no route is active; SetUp replaces it with real
    // ids.
    std::int32_t a = -1, b = -1, c = -1;
};

} // namespace

TEST_F(RouteSetupDlgTest, ListsTheRoutesWithACheckOnTheActiveOne) {
    // Set before the dialog is built, so the check box in row 2 has to come from the manager's
    // state when the list is filled.
    RouteManager::getInstance()->setActiveRoute(c);
    RouteSetupDlg dialog(nullptr, nullptr);
    const int result = runDialog(dialog, [&] {
        EXPECT_EQ(dialog.caption(), "Routes");
        EXPECT_EQ(dialog.itemText(RouteSetupDlg::IDC_ACTIVATE), "Activate");
        EXPECT_EQ(dialog.itemText(RouteSetupDlg::IDC_REVERSE), "Reverse");
        EXPECT_EQ(dialog.itemText(RouteSetupDlg::IDC_RENAME), "Rename");
        EXPECT_EQ(dialog.itemText(RouteSetupDlg::IDC_DELETE), "Delete");
        EXPECT_EQ(dialog.itemText(RouteSetupDlg::IDC_DETAILS), "Details");
        EXPECT_EQ(dialog.itemText(IDCANCEL), "Close");
        RouteSetupListCtrl& list = *dialog.list();
        EXPECT_EQ(list.columnHeading(0), "Active");
        EXPECT_EQ(list.columnHeading(1), "Name");
        EXPECT_EQ(names(list), (std::vector<std::string>{"Alfa", "-NO NAME-", "Charlie"}));
        // Row 0 is not active and still has "*" as its text, so the text in column 0 says nothing
        // about activation; isRowChecked does.
        EXPECT_EQ(list.getItemText(0, 0), "*");
        EXPECT_FALSE(list.isRowChecked(0));
        EXPECT_FALSE(list.isRowChecked(1));
        EXPECT_TRUE(list.isRowChecked(2));
        // Enter does nothing; the close button ends the dialog.
        dialog.sendCommand(IDOK, Notify::Clicked);
        EXPECT_TRUE(dialog.isModalRunning());
        dialog.sendCommand(IDCANCEL, Notify::Clicked);
    });
    // The earlier IDOK command must leave no trace in the result.
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(RouteSetupDlgTest, TheListGrowsWithTheDialogAndTheCloseButtonFollowsItsCorner) {
    RouteSetupDlg dialog(nullptr, nullptr);
    runDialog(dialog, [&] {
        QWidget* list = dialog.item(RouteSetupDlg::IDC_ROUTE_LIST);
        QWidget* close = dialog.item(IDCANCEL);
        QWidget* activate = dialog.item(RouteSetupDlg::IDC_ACTIVATE);
        // Geometries are copied before the resize, as the widgets themselves will report the new
        // ones afterwards.
        const QRect listBefore = list->geometry();
        const QRect closeBefore = close->geometry();
        const QRect activateBefore = activate->geometry();
        dialog.window()->resize(dialog.window()->size() + QSize(120, 60));
        // The children are moved in response to events, so these have to be handled before the new
        // geometries are read.
        processEventsUntilIdle();
        // Three behaviours for one change of 120 by 60: the list takes all of it as size and keeps
        // its corner, the close button takes it as movement, and the activate button ignores it.
        EXPECT_EQ(list->geometry().size(), listBefore.size() + QSize(120, 60));
        EXPECT_EQ(list->geometry().topLeft(), listBefore.topLeft());
        EXPECT_EQ(close->geometry().topLeft(), closeBefore.topLeft() + QPoint(120, 60));
        EXPECT_EQ(activate->geometry(), activateBefore);
        dialog.endDialog(IDCANCEL);
    });
}

TEST_F(RouteSetupDlgTest, ButtonsFollowTheNumberOfSelectedRoutes) {
    RouteSetupDlg dialog(nullptr, nullptr);
    runDialog(dialog, [&] {
        RouteSetupListCtrl& list = *dialog.list();
        // The flag one stands for exactly one selected row and some for at least one. Activate,
        // Rename and Details follow the first; Reverse and Delete follow the second.
        const struct {
            std::initializer_list<int> rows;
            bool one;
            bool some;
        } cases[] = {{{}, false, false}, {{1}, true, true}, {{0, 2}, false, true}, {{0, 1, 2}, false, true}};
        // Inside this loop c is the current case and hides the fixture's route id of the same
        // name.
        for (const auto& c : cases) {
            select(list, c.rows);
            // Button states are brought up to date in idle processing, so without this call the
            // checks would see the state of the previous selection.
            dialog.kickIdle();
            EXPECT_EQ(dialog.isItemEnabled(RouteSetupDlg::IDC_ACTIVATE), c.one) << c.rows.size();
            EXPECT_EQ(dialog.isItemEnabled(RouteSetupDlg::IDC_RENAME), c.one) << c.rows.size();
            EXPECT_EQ(dialog.isItemEnabled(RouteSetupDlg::IDC_DETAILS), c.one) << c.rows.size();
            EXPECT_EQ(dialog.isItemEnabled(RouteSetupDlg::IDC_REVERSE), c.some) << c.rows.size();
            EXPECT_EQ(dialog.isItemEnabled(RouteSetupDlg::IDC_DELETE), c.some) << c.rows.size();
            EXPECT_TRUE(dialog.isItemEnabled(IDCANCEL));
        }
        dialog.endDialog(IDCANCEL);
    });
}

// The same button switches on and off: pressing it for row 0 makes a active, and pressing it again
// leaves -1, no active route.
TEST_F(RouteSetupDlgTest, ActivateTogglesTheSelectedRoute) {
    RouteManager* manager = RouteManager::getInstance();
    RouteSetupDlg dialog(nullptr, nullptr);
    runDialog(dialog, [&] {
        RouteSetupListCtrl& list = *dialog.list();
        select(list, {0});
        dialog.sendCommand(RouteSetupDlg::IDC_ACTIVATE, Notify::Clicked);
        EXPECT_EQ(manager->getActiveRoute(), a);
        EXPECT_TRUE(list.isRowChecked(0));
        // Selected anew, so the second press does not depend on the selection surviving the first.
        select(list, {0});
        dialog.sendCommand(RouteSetupDlg::IDC_ACTIVATE, Notify::Clicked);
        EXPECT_EQ(manager->getActiveRoute(), -1);
        EXPECT_FALSE(list.isRowChecked(0));
        // Not exactly one selected: nothing.
        select(list, {0, 1});
        // Calls the handler directly, since the button is disabled once idle processing has seen
        // two selected rows. The handler has to check the count itself.
        dialog.OnBnClickedButActivate();
        EXPECT_EQ(manager->getActiveRoute(), -1);
        dialog.endDialog(IDCANCEL);
    });
}

TEST_F(RouteSetupDlgTest, ClickingACheckBoxMovesTheActivationAndClickingANameOnlySelects) {
    RouteManager* manager = RouteManager::getInstance();
    // Route a is active at the start, so the first click has to clear one check box as well as set
    // another.
    manager->setActiveRoute(a);
    RouteSetupDlg dialog(nullptr, nullptr);
    runDialog(dialog, [&] {
        RouteSetupListCtrl& list = *dialog.list();
        // The check box of another route moves the activation there.
        clickListCell(list, 2, 0);
        EXPECT_EQ(manager->getActiveRoute(), c);
        EXPECT_TRUE(list.isRowChecked(2));
        EXPECT_FALSE(list.isRowChecked(0));
        // The check box of the active route deactivates it.
        clickListCell(list, 2, 0);
        EXPECT_EQ(manager->getActiveRoute(), -1);
        // A name only selects.
        clickListCell(list, 1, 1);
        EXPECT_EQ(manager->getActiveRoute(), -1);
        // The click in the name column must select row 1 alone, while the manager's active route
        // stays untouched.
        EXPECT_EQ(list.selectedRows(), std::vector<int>{1});
        // The cell rectangles: column 0 ends where column 1 begins.
        QRect first, second;
        ASSERT_TRUE(getListCellRect(list, 1, 0, LVIR_BOUNDS, first));
        ASSERT_TRUE(getListCellRect(list, 1, 1, LVIR_BOUNDS, second));
        // QRect::right() is the last pixel inside the rectangle, so the next column starts one
        // further.
        EXPECT_EQ(first.right() + 1, second.left());
        EXPECT_EQ(first.top(), second.top());
        // With rows 0 to 2 and columns 0 and 1, row 3 and column 2 are the first indexes past the
        // end; both must be refused with false.
        EXPECT_FALSE(getListCellRect(list, 3, 0, LVIR_BOUNDS, first));
        EXPECT_FALSE(getListCellRect(list, 0, 2, LVIR_BOUNDS, first));
        dialog.endDialog(IDCANCEL);
    });
}

// Reversing acts on the manager at once, so ending the dialog with IDCANCEL does not undo it.
TEST_F(RouteSetupDlgTest, ReverseTurnsEverySelectedRoute) {
    RouteSetupDlg dialog(nullptr, nullptr);
    runDialog(dialog, [&] {
        select(*dialog.list(), {0, 2});
        dialog.sendCommand(RouteSetupDlg::IDC_REVERSE, Notify::Clicked);
        dialog.endDialog(IDCANCEL);
    });
    RouteManager* manager = RouteManager::getInstance();
    // Route a ran from 56.0 to 56.2 and now starts at 56.2, and c starts at its former end, 58.1.
    // Route b was not selected and still starts at 57.0.
    EXPECT_DOUBLE_EQ(manager->getRouteLine(a)->getPointPos(0).getLat(), 56.2);
    EXPECT_DOUBLE_EQ(manager->getRouteLine(b)->getPointPos(0).getLat(), 57.0);
    EXPECT_DOUBLE_EQ(manager->getRouteLine(c)->getPointPos(0).getLat(), 58.1);
}

// Three renames open three input dialogs, answered in the order of the handlers at the end of
// runDialog: row 1 is accepted as offered, row 2 is cancelled and row 0 gets an empty name.
// Changing the order of the renames means changing the order of the answers.
TEST_F(RouteSetupDlgTest, RenameOffersTheListedNameAndLogsAFailure) {
    RouteManager* manager = RouteManager::getInstance();
    std::string offeredUnnamed;
    std::string offeredNamed;
    std::string offeredCancel;
    RouteSetupDlg dialog(nullptr, nullptr);
    runDialog(
        dialog,
        [&] {
            RouteSetupListCtrl& list = *dialog.list();
            // An unnamed route renamed without typing stores "-NO NAME-".
            select(list, {1});
            dialog.OnBnClickedButRename();
            select(list, {2});
            dialog.OnBnClickedButRename();
            select(list, {0});
            // Started just before the rename that fails, so that its message ends up in the
            // captured log.
            startLogCapture();
            dialog.sendCommand(RouteSetupDlg::IDC_RENAME, Notify::Clicked);  // an empty name fails
            // Neither the cancelled nor the refused rename may alter the list.
            EXPECT_EQ(names(list), (std::vector<std::string>{"Alfa", "-NO NAME-", "Charlie"}));
            dialog.endDialog(IDCANCEL);
        },
        {[&](Dialog& input) {
             offeredUnnamed = input.itemText(1075);
             input.sendCommand(IDOK, Notify::Clicked);
         },
         inputAnswer(nullptr, &offeredCancel), inputAnswer("", &offeredNamed)});
    EXPECT_EQ(offeredUnnamed, "-NO NAME-");
    EXPECT_EQ(offeredNamed, "Alfa");
    EXPECT_EQ(offeredCancel, "Charlie");
    std::string name;
    ASSERT_TRUE(manager->getRouteName(b, name));
    // The placeholder is now the real name of b: accepting the offered text stores it like a typed
    // one.
    EXPECT_EQ(name, "-NO NAME-");
    ASSERT_TRUE(manager->getRouteName(a, name));
    EXPECT_EQ(name, "Alfa");
    const std::string log = readLogFile();
    EXPECT_NE(log.find("RouteSetupDlg::OnBnClickedButRename"), std::string::npos);
    EXPECT_NE(log.find("error, failed to change name for route with id = " + std::to_string(a)), std::string::npos);
}

TEST_F(RouteSetupDlgTest, DeleteAsksFirst) {
    RouteManager* manager = RouteManager::getInstance();
    // The answers are used in order: the first question gets No, the second Yes.
    ScriptedMessageBoxes boxes{IDNO, IDYES};
    RouteSetupDlg dialog(nullptr, nullptr);
    runDialog(dialog, [&] {
        RouteSetupListCtrl& list = *dialog.list();
        select(list, {0, 1});
        dialog.sendCommand(RouteSetupDlg::IDC_DELETE, Notify::Clicked);
        // After No all three routes must still be listed.
        EXPECT_EQ(list.getItemCount(), 3);
        select(list, {0, 1});
        dialog.sendCommand(RouteSetupDlg::IDC_DELETE, Notify::Clicked);
        EXPECT_EQ(names(list), std::vector<std::string>{"Charlie"});
        dialog.endDialog(IDCANCEL);
    });
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Delete the selected routes?");
    EXPECT_EQ(boxes.boxes()[0].caption, "Question");
    EXPECT_TRUE(boxes.boxes()[0].type & MB_YESNO);
    // Makes No the default button, so pressing Enter on the question does not delete anything.
    EXPECT_TRUE(boxes.boxes()[0].type & MB_DEFBUTTON2);
    // The manager must have dropped the routes too, not just the list rows: a deleted id gives a
    // null line, while the id of the remaining route stays valid.
    EXPECT_EQ(manager->getRouteLine(a), nullptr);
    EXPECT_EQ(manager->getRouteLine(b), nullptr);
    EXPECT_NE(manager->getRouteLine(c), nullptr);
}

TEST_F(RouteSetupDlgTest, DetailsOpensTheRouteDetailsOfTheSelectedRoute) {
    // Declared before the dialog that receives its address, so it is destroyed after it.
    TestKernel kernel(6.0);
    std::string shownName;
    int rows = 0;
    RouteSetupDlg dialog(nullptr, &kernel);
    runDialog(
        dialog,
        [&] {
            select(*dialog.list(), {2});
            dialog.sendCommand(RouteSetupDlg::IDC_DETAILS, Notify::Clicked);
            // With two selected nothing opens.
            select(*dialog.list(), {0, 2});
            // Only one answer is scripted, for the details dialog opened before. The direct call
            // bypasses the button's disabled state and tests the handler's own check for a single
            // selection.
            dialog.OnBnClickedButDetails();
            dialog.endDialog(IDCANCEL);
        },
        {[&](Dialog& details) {
             // Confirms which dialog was opened before the casts below treat it as a
             // RouteEditorDlg.
             EXPECT_EQ(details.templateId(), RouteEditorDlg::IDD);
             shownName = details.itemText(RouteEditorDlg::IDC_NAME);
             rows = static_cast<RouteEditorDlg&>(details).list()->getItemCount();
             // The kernel's vessel gives the arrival times.
             EXPECT_NE(static_cast<RouteEditorDlg&>(details).list()->getItemText(0, 6), "-");
             details.endDialog(IDOK);
         }});
    // Both values were captured inside the details dialog, which is closed by now. Charlie has two
    // points, hence two rows.
    EXPECT_EQ(shownName, "Charlie");
    EXPECT_EQ(rows, 2);
}
