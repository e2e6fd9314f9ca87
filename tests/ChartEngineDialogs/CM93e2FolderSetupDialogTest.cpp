/*
 * Runs the folder setup dialog against scripted browser answers and checks which of them end up in
 * its three paths. The answers are queued before the dialog opens, and the browse commands use
 * them up in turn, so the pushes must stand in the same order as the clicks. The paths are read
 * through the getters after the dialog has ended with OK.
 */
#include "ChartEngineDialogs/CM93e2FolderSetupDialog.h"

#include "ChartViewDialogs/DialogTestSupport.h"
#include "platform/dialogs/FolderBrowser.h"

#include <gtest/gtest.h>

using namespace zelvo::platform;
using zelvo::test::runDialog;
using D = CM93e2FolderSetupDialog;

TEST(CM93e2FolderSetupDialogTest, FoldersChangeOnlyThroughTheBrowser) {
    ScriptedFolderBrowser browser;
    browser.push(std::string("/charts"));  // system
    browser.push(std::string("/"));        // maps: a root
    browser.push(std::nullopt);            // attribute: cancelled
    D dialog;
    dialog.setSystemPath("/old/system/");
    dialog.setMapsPath("/old/maps/");
    dialog.setAttrPath("/old/attr/");
    const int result = runDialog(dialog, [&] {
        EXPECT_EQ(dialog.itemText(D::IDC_SYSTEM), "/old/system/");
        EXPECT_EQ(dialog.itemText(D::IDC_ATTR), "/old/attr/");
        dialog.sendCommand(D::IDC_SYSTEM_BROWSE, Notify::Clicked);
        dialog.sendCommand(D::IDC_MAPS_BROWSE, Notify::Clicked);
        dialog.sendCommand(D::IDC_ATTR_BROWSE, Notify::Clicked);
        EXPECT_EQ(dialog.itemText(D::IDC_SYSTEM), "/charts/");
        // Typed text shows in the field but is not taken over: OK still returns /old/attr/.
        dialog.setItemText(D::IDC_ATTR, "/typed/in/");
        dialog.sendCommand(IDOK, Notify::Clicked);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.getSystemPath(), "/charts/") << "a chosen folder ends with a separator";
    // A root already ends with its separator, so "/" gets no second one, while "/charts" became
    // "/charts/".
    EXPECT_EQ(dialog.getMapsPath(), "/");
    EXPECT_EQ(dialog.getAttrPath(), "/old/attr/") << "cancelled browser and typed text leave it";
    ASSERT_EQ(browser.requests().size(), 3u);
    EXPECT_EQ(browser.requests()[0].title, "Select the CM93e2 System Path:");
    EXPECT_EQ(browser.requests()[0].startFolder, "/old/system/");
    EXPECT_EQ(browser.requests()[1].title, "Select the CM93e2 Maps Path:");
    EXPECT_EQ(browser.requests()[2].title, "Select the CM93e2 Attr Path:");
}
