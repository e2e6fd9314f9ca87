// The chart-object information dialog, driven by control id.
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/MapObjectInfoDlg.h"
#include "Registry/Registry.h"
#include "platform/dialogs/DialogTesting.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace zelvo::platform;

namespace {

// Runs the information dialog modally under a script that is called once the dialog is
// initialised, so the checks see live controls and the script then closes it. Most tests go
// through runDialog() with this small tree, which has two levels below the root, a node without a
// name and values of two lines. Selecting a tree item fills the text control, and closing the
// dialog stores its placement for the next one to open with.
MapObjectInfoNode sampleTree() {
    MapObjectInfoNode root("Chart", "Made-up library\nno chart engine");
    MapObjectInfoNode& buoy = root.addChild({"Buoy", "colour: red\nshape: can"});
    buoy.addChild({"", "light: Fl R 4s"});
    root.addChild({"Depth area", "5 - 10 m"});
    return root;
}

// Runs the dialog on the tree; the action sees it initialised.
void runDialog(const MapObjectInfoNode& tree, const std::function<void(MapObjectInfoDialog&)>& action) {
    ScriptedDialogs script;
    script.push(MapObjectInfoDialog::IDD, [&](Dialog& d) {
        // The cast holds because the script is queued under this dialog's own id.
        action(static_cast<MapObjectInfoDialog&>(d));
        d.endDialog(IDOK);
    });
    MapObjectInfoDialog dialog;
    dialog.setInfo(tree);
    dialog.doModal();
    // Without this an action that was never called would pass unnoticed, along with all its
    // checks. ASSERT_EQ returns from the enclosing function, which therefore has to return void.
    ASSERT_EQ(script.runs().size(), 1u);
    EXPECT_TRUE(script.runs()[0].scripted);
}

std::vector<std::string> itemTexts(QTreeWidget* tree) {
    std::vector<std::string> texts;
    // The iterator visits a parent before its children and ends on a null item, so the texts come
    // out in depth-first order.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) texts.push_back((*it)->text(0).toStdString());
    return texts;
}

TEST(MapObjectInfoDialog, TreeShowsTheNodesDepthFirstExpandedAndSelectingOneShowsItsValue) {
    runDialog(sampleTree(), [](MapObjectInfoDialog& dialog) {
        QTreeWidget* tree = dialog.tree();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(itemTexts(tree), (std::vector<std::string>{"Chart", "Buoy", "", "Depth area"}));
        // The root is selected from the start, which is why its value shows before anything is
        // clicked.
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        EXPECT_EQ(dialog.itemText(MapObjectInfoDialog::IDC_TEXT), "Made-up library\nno chart engine");
        EXPECT_EQ(dialog.itemAs<QPlainTextEdit>(MapObjectInfoDialog::IDC_TEXT)->document()->lineCount(), 2);
        QTreeWidgetItem* buoy = tree->topLevelItem(0)->child(0);
        EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
        EXPECT_TRUE(buoy->isExpanded());

        struct Case {
            QTreeWidgetItem* item;
            const char* value;
        } cases[] = {
            {buoy->child(0), "light: Fl R 4s"},  // an entry without a name still shows its value
            {tree->topLevelItem(0)->child(1), "5 - 10 m"},
            {buoy, "colour: red\nshape: can"},
        };
        for (const Case& c : cases) {
            // Changing the current item is all it takes to refresh the text. The cases move
            // between levels, so no step selects the item that is already current.
            tree->setCurrentItem(c.item);
            EXPECT_EQ(dialog.itemText(MapObjectInfoDialog::IDC_TEXT), c.value);
        }
        EXPECT_TRUE(dialog.itemAs<QPlainTextEdit>(MapObjectInfoDialog::IDC_TEXT)->isReadOnly());
        LanguageManager::getInstance();
        EXPECT_EQ(dialog.caption(), LanguageManager::getStr("str_CM93E2MAPOBJECTINFODLG_TITLE"));
    });
}

TEST(MapObjectInfoDialog, SingleRootShowsItsValueAtOnce) {
    runDialog(MapObjectInfoNode("Mercator", "no objects"), [](MapObjectInfoDialog& dialog) {
        EXPECT_EQ(dialog.tree()->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.itemText(MapObjectInfoDialog::IDC_TEXT), "no objects");
    });
}

TEST(MapObjectInfoDialog, ControlsShareTheHeightAndThePlacementIsRestored) {
    QRect closedAt;
    runDialog(sampleTree(), [&](MapObjectInfoDialog& dialog) {
        dialog.window()->setGeometry(100, 40, 400, 500);
        // Read back and not assumed, since the window system may adjust the geometry asked for.
        closedAt = dialog.window()->geometry();
        const QSize client = dialog.window()->size();
        // The 18 are three gaps of 6: above the tree, between the controls and below the text. A
        // height of 500 gives 241 each, with the text starting at 253 and ending 6 short of the
        // bottom.
        const int half = (client.height() - 18) / 2;
        EXPECT_EQ(dialog.item(MapObjectInfoDialog::IDC_TREE)->geometry(), QRect(6, 6, client.width() - 12, half));
        EXPECT_EQ(dialog.item(MapObjectInfoDialog::IDC_TEXT)->geometry(),
                  QRect(6, 12 + half, client.width() - 12, half));
    });
    int left = 0;
    EXPECT_TRUE(readRegistryInt(MapObjectInfoDialog::PlacementKey, "left", left));

    QRect openedAt;
    // A second, new dialog object, so the position can only reach it through what the first one
    // stored.
    runDialog(sampleTree(), [&](MapObjectInfoDialog& dialog) { openedAt = dialog.window()->geometry(); });
    EXPECT_EQ(openedAt, closedAt);
}

TEST(MapObjectInfoDialog, PresenterShowsTheTreeModally) {
    ScriptedDialogs script;
    std::string shown;
    script.push(MapObjectInfoDialog::IDD, [&](Dialog& d) {
        // Copied out while the dialog is open, because the presenter gives the caller no dialog to
        // ask afterwards.
        shown = d.itemText(MapObjectInfoDialog::IDC_TEXT);
        d.endDialog(IDCANCEL);
    });
    MapObjectInfoDialogPresenter presenter;
    presenter.showMapObjectInfo(MapObjectInfoNode("Position", "56 N 8 E"), nullptr);
    ASSERT_EQ(script.runs().size(), 1u);
    EXPECT_EQ(shown, "56 N 8 E");
}

} // namespace
