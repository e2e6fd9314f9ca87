// The on-screen menu panel and its buttons: pages, submenus, the more and back
// buttons, what a button draws, and clicks that close the panel.
#include "PanelTestSupport.h"

#include "Panels/MenuDisplayCell.h"
#include "Panels/ZelvoMenuDialog.h"
#include "ZelvoMenu/ZelvoMenu.h"
#include "platform/dialogs/DialogTesting.h"

#include <QAction>
#include <QDialog>
#include <QMenu>

#include <memory>

#include <gtest/gtest.h>

using namespace panel_test;
using namespace zelvo::platform;
using testing::_;
using testing::Return;

namespace {

// A menu of `count` commands "Item n" (command ids from the registry's first
// id on), optionally with submenus at some indexes and a separator.
std::unique_ptr<QMenu> buildMenu(int count, const std::vector<int>& submenusAt = {}, int separatorAt = -1) {
    // Every index adds exactly one entry, separators included, so position i in the menu is always
    // index i. The caller owns the result and keeps it alive while a panel shows it.
    auto menu = std::make_unique<QMenu>();
    for (int i = 0; i < count; ++i) {
        const QString text = QStringLiteral("Item %1").arg(i);
        // A submenu index wins over separatorAt if both name the same entry.
        if (std::find(submenusAt.begin(), submenusAt.end(), i) != submenusAt.end()) {
            // The parent menu owns the submenu, so the returned pointer covers the whole tree.
            QMenu* sub = menu->addMenu(text);
            // Submenu ids start at 1100 and stay apart from the parent's 1025 + i while count is
            // at most 75. Every submenu gets the same three ids.
            for (int k = 0; k < 3; ++k)
                setMenuCommandId(sub->addAction(QStringLiteral("Sub %1").arg(k)), 1100 + k);
        } else if (i == separatorAt) {
            menu->addSeparator();
        } else {
            // The id follows the index, not the number of commands so far: with a separator at 3,
            // "Item 4" still has 1025 + 4 = 1029.
            setMenuCommandId(menu->addAction(text), 1025 + i);
        }
    }
    return menu;
}

std::vector<std::string> labels(ZelvoMenuDialog& panel) {
    // The refresh comes first so that the texts belong to the page shown now. The result has
    // PageSize entries even on a short page, so a test may index the blank ones.
    panel.updateLabels();
    std::vector<std::string> texts;
    for (int k = 0; k < ZelvoMenuDialog::PageSize; ++k) texts.push_back(panel.getItemButton(k)->getValue());
    return texts;
}

void click(MenuDisplayCell* pressed, MenuDisplayCell* released) {
    // Qt gives the release to the pressed button, wherever the pointer is.
    mouse(pressed, QEvent::MouseButtonPress, QPoint(20, 5), Qt::LeftButton, Qt::LeftButton);
    // The target point goes through global coordinates into those of the pressed button. Pressing
    // button 2 and releasing on button 3, one 28 pixel row lower, gives (20, 33), outside the
    // pressed button. The last argument is NoButton because Qt reports the buttons still held
    // after the release.
    mouse(pressed, QEvent::MouseButtonRelease, pressed->mapFromGlobal(released->mapToGlobal(QPoint(20, 5))), Qt::LeftButton,
          Qt::NoButton);
}

// Each test gets a fresh host and panel. The panel is opened by open() and not by the fixture,
// since the tests differ in their menus.
class OnScreenMenu : public testing::Test {
protected:
    void open(const QMenu& menu) {
        // 480 pixels hold fifteen items, the more button and the back button at 28 each, 17 * 28 =
        // 476, with 4 left over.
        openPanel(panel, 264, 480);
        panel.setMenu(&menu);
    }
    // The host is declared before the panel, so it is destroyed after it and the panel's pointer
    // to it stays valid.
    Host host;
    ZelvoMenuDialog panel{&host, nullptr};
};

TEST_F(OnScreenMenu, TwentyItemsShowAsAPageOfFifteenAndOneOfFive) {
    const auto menu = buildMenu(20);
    open(*menu);
    std::vector<std::string> texts = labels(panel);
    EXPECT_EQ(texts.front(), "Item 0");
    EXPECT_EQ(texts.back(), "Item 14");
    EXPECT_EQ(panel.getMoreButton()->getValue(), "Mere...");
    EXPECT_EQ(panel.getBackButton()->getValue(), "Afslut");
    EXPECT_EQ(panel.caption(), "Menu");

    // This calls the panel's handler directly, without mouse events. The first index goes from 0
    // to 15, leaving items 15 to 19 on buttons 0 to 4 and button 5 blank.
    panel.cellClicked(panel.getMoreButton());
    texts = labels(panel);
    EXPECT_EQ(panel.getFirstItemIndex(), 15);
    EXPECT_EQ(texts[0], "Item 15");
    EXPECT_EQ(texts[4], "Item 19");
    EXPECT_EQ(texts[5], "");
    EXPECT_EQ(panel.getMoreButton()->getValue(), "");
    EXPECT_EQ(panel.getMenuItemType(panel.getItemButton(5)), MenuItemNone);
    // On the last page the more button is blank, and clicking it must leave the page where it is.
    panel.cellClicked(panel.getMoreButton());
    EXPECT_EQ(panel.getFirstItemIndex(), 15);

    // The back button of the top menu asks the host to quit.
    EXPECT_CALL(host, executeCommandById(cmd("cmd_QUIT_APPLICATION"))).WillOnce(Return(true));
    // The panel is still on its second page, so back quits from there too and does not return to
    // the first page.
    panel.cellClicked(panel.getBackButton());
}

TEST_F(OnScreenMenu, FifteenItemsHaveNoMorePageAndRowsFollowSeparators) {
    // The separator counts as one of the fifteen entries, so the page is exactly full and nothing
    // is left for a second one.
    const auto menu = buildMenu(15, {}, 3);
    open(*menu);
    labels(panel);
    EXPECT_EQ(panel.getMoreButton()->getValue(), "");
    panel.cellClicked(panel.getMoreButton());
    EXPECT_EQ(panel.getFirstItemIndex(), 0);
    // Tops add up the heights above: two rows of 28 put button 2 at 56, the separator starts at 84
    // and is 7 high, and button 4 follows at 91.
    EXPECT_EQ(panel.getItemButton(2)->geometry(), QRect(0, 56, 264, 28));
    EXPECT_EQ(panel.getItemButton(3)->geometry(), QRect(0, 84, 264, 7));
    EXPECT_EQ(panel.getItemButton(4)->geometry(), QRect(0, 91, 264, 28));
    // The two lower buttons are placed from the bottom edge, 480 - 56 = 424 and 480 - 28 = 452, so
    // the low separator row does not pull them up.
    EXPECT_EQ(panel.getMoreButton()->geometry(), QRect(0, 424, 264, 28));
    EXPECT_EQ(panel.getBackButton()->geometry(), QRect(0, 452, 264, 28));
    // A click on a separator or an empty button does nothing.
    EXPECT_CALL(host, executeCommandById(_)).Times(0);
    panel.cellClicked(panel.getItemButton(3));
}

TEST_F(OnScreenMenu, ASubmenuOpensOnItsFirstPageAndBackReturnsToTheParentsFirstPage) {
    // Item 17 is on the second page, at button 17 - 15 = 2, so the submenu is opened while the
    // first index is 15.
    const auto menu = buildMenu(31, {17});
    open(*menu);
    panel.cellClicked(panel.getMoreButton());
    panel.cellClicked(panel.getItemButton(2));
    EXPECT_EQ(panel.getMenuDepth(), 2u);
    EXPECT_EQ(panel.getFirstItemIndex(), 0);
    EXPECT_EQ(labels(panel)[0], "Sub 0");
    EXPECT_EQ(panel.caption(), "Item 17");
    EXPECT_EQ(panel.getBackButton()->getValue(), "tilbage");
    EXPECT_EQ(panel.getOpenMenuPath(), (std::vector<std::string>{"Menu", "Item 17"}));
    panel.cellClicked(panel.getBackButton());
    EXPECT_EQ(panel.getMenuDepth(), 1u);
    // The submenu was opened from index 15, but the parent's page is not remembered.
    EXPECT_EQ(panel.getFirstItemIndex(), 0);

    // An entry naming no submenu is skipped; the next is looked for where we are.
    panel.openMenuPath({"Menu", "Nothing", "Item 17"});
    // Item 17 is found although the first page is showing, so the search covers the whole menu and
    // not just the visible buttons.
    EXPECT_EQ(panel.getOpenMenuPath(), (std::vector<std::string>{"Menu", "Item 17"}));
    // The panel is inside "Item 17" at this point. Ending at depth 1 shows that a path is followed
    // from the top menu and not from the open submenu.
    panel.openMenuPath({"Menu", "Nothing"});
    EXPECT_EQ(panel.getMenuDepth(), 1u);
}

TEST_F(OnScreenMenu, SetFirstItemIndexKeepsAnIndexOnlyWhenItemsFollowThePage) {
    // A page from 15 ends before index 30, so only 31 items leave something after it. With 20
    // items the more button does reach index 15, but this setter falls back to 0.
    const std::pair<int, int> cases[] = {{31, 15}, {30, 0}, {20, 0}};
    for (const auto& [count, expected] : cases) {
        const auto menu = buildMenu(count);
        // The three passes share the fixture's panel, which is opened in the first one only.
        if (!panel.window()) openPanel(panel, 264, 480);
        // The menu of the previous pass is gone by now, so the new one is set before anything else
        // is asked of the panel.
        panel.setMenu(menu.get());
        panel.setFirstItemIndex(15);
        EXPECT_EQ(panel.getFirstItemIndex(), expected) << count;
    }
}

TEST_F(OnScreenMenu, AReleaseRunsTheButtonUnderThePointerWhicheverHadThePress) {
    const auto menu = buildMenu(5);
    open(*menu);
    // Only the id of "Item 3" is expected. Running the pressed button would send 1027, which
    // matches no expectation and fails the test.
    EXPECT_CALL(host, executeCommandById(1025 + 3)).WillOnce(Return(true));
    click(panel.getItemButton(2), panel.getItemButton(3));
}

TEST(OnScreenMenuClose, AHostClosingThePanelFromAClickLeavesNothingTouched) {
    Host host;
    // The panel is on the heap, unlike the fixture's, because the command itself deletes it.
    auto* panel = new ZelvoMenuDialog(&host, nullptr);
    openPanel(*panel, 264, 480);
    const auto menu = buildMenu(5);
    panel->setMenu(menu.get());
    // The command closes the panel at once, as the language command does.
    EXPECT_CALL(host, executeCommandById(1025 + 1)).WillOnce([&](int) {
        // This runs inside the release event, with the handlers of the button and the panel still
        // on the call stack. Once the command returns, they may not use any member.
        delete panel;
        panel = nullptr;
        return true;
    });
    click(panel->getItemButton(1), panel->getItemButton(1));
    // Events still queued for the deleted panel get their chance to run before the checks.
    processEventsUntilIdle(200);
    EXPECT_EQ(panel, nullptr);
    EXPECT_TRUE(host.getDialogs().empty());

    // The same through the deferred deletion a host is to use.
    auto* second = new ZelvoMenuDialog(&host, nullptr);
    openPanel(*second, 264, 480);
    second->setMenu(menu.get());
    EXPECT_CALL(host, executeCommandById(1025 + 2)).WillOnce([&](int) {
        // Here the panel still exists when the command returns. The deletion has to run in the
        // event processing below before the dialog list can be empty.
        DisplayCellDialog::deleteLater(second);
        return true;
    });
    click(second->getItemButton(2), second->getItemButton(2));
    processEventsUntilIdle(200);
    EXPECT_TRUE(host.getDialogs().empty());
}

// Adds pictures of single buttons, for tests that check pixels. The index counts buttons on the
// shown page, not menu entries.
class MenuButtonPicture : public OnScreenMenu {
protected:
    QImage button(int k) { return picture(panel.getItemButton(k)); }
};

TEST_F(MenuButtonPicture, ADisabledCommandsLabelIsAThirdOfTheWayFromTheBackground) {
    // A third of the way from 0xC0 (192) to black is 192 - 64 = 128, which is 0x80 in each
    // channel.
    EXPECT_EQ(MenuDisplayCell::fadedTextColor(0x000000, 0xC0C0C0), 0x808080u);
    const auto menu = buildMenu(3);
    open(*menu);
    // Only id 1025 is matched, so the second item keeps the host's usual flags and serves as the
    // enabled comparison.
    ON_CALL(host, getCommandCheckAndEnableFlags(1025, _, _, _))
        .WillByDefault([](int, bool&, bool& enabled, bool&) { enabled = false; });
    // The flags changed after the menu was set, so the labels are refreshed before the pictures
    // are taken.
    panel.updateLabels();
    const QImage disabled = button(0);
    const QImage enabled = button(1);
    // Smoothed letter edges are lighter than the ink, so the minimum gives the text colour itself.
    // Red alone is enough for grey shades. The first 28 columns and the last 16 are left out to
    // keep the check box and arrow strip from counting.
    const auto darkest = [](const QImage& image) {
        int value = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 28; x < image.width() - 16; ++x) value = std::min(value, qRed(image.pixel(x, y)));
        return value;
    };
    EXPECT_EQ(darkest(disabled), 0x80);
    EXPECT_TRUE(containsColour(disabled, QRect(28, 0, 200, 28), qRgb(0x80, 0x80, 0x80)));
    EXPECT_EQ(darkest(enabled), 0);
}

TEST_F(MenuButtonPicture, TheCheckBoxFillsTheSquareFromSixToTwentyTwo) {
    const auto menu = buildMenu(3);
    open(*menu);
    ON_CALL(host, getCommandCheckAndEnableFlags(1025, _, _, _))
        .WillByDefault([](int, bool& checked, bool&, bool& hasCheckBox) {
            checked = true;
            hasCheckBox = true;
        });
    // Checked without a check box shows no mark.
    ON_CALL(host, getCommandCheckAndEnableFlags(1026, _, _, _))
        .WillByDefault([](int, bool& checked, bool&, bool&) { checked = true; });
    // The pixel positions below hold only for this row height and font: (28 - 16) / 2 = 6 and 6 +
    // 16 = 22. Other sizes stop the test here.
    ASSERT_EQ(panel.getItemButton(0)->height(), 28);
    ASSERT_EQ(panel.getItemButton(0)->getValueFont().pixelSize(), 16);
    const QImage withBox = button(0);
    const QImage without = button(1);
    const QRgb background = qRgb(0xC0, 0xC0, 0xC0);
    bool drawnInside = false;
    for (int y = 6; y < 22; ++y)
        for (int x = 6; x < 22; ++x) drawnInside = drawnInside || (withBox.pixel(x, y) & 0xFFFFFFu) != (background & 0xFFFFFFu);
    EXPECT_TRUE(drawnInside);
    for (int i = 0; i < 28; ++i) {
        for (const QPoint p : {QPoint(i, 4), QPoint(i, 23), QPoint(4, i), QPoint(23, i)})
            EXPECT_EQ(withBox.pixel(p) & 0xFFFFFFu, background & 0xFFFFFFu) << p.x() << "," << p.y();
    }
    // Neither white nor any other colour may appear in the square when the host gives no check
    // box, even though the command is checked.
    EXPECT_FALSE(containsColour(without, QRect(0, 0, 28, 28), qRgb(255, 255, 255)));
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x) ASSERT_EQ(without.pixel(x, y) & 0xFFFFFFu, background & 0xFFFFFFu);
}

TEST_F(MenuButtonPicture, ASubmenuShowsTheArrowheadAndAnEmptyButtonOnlyItsBackground) {
    // Button 0 is the submenu, 1 a command and 2 the separator. Buttons from 3 on are empty, which
    // is why button 7 serves below.
    const auto menu = buildMenu(3, {0}, 2);
    open(*menu);
    const int w = panel.getItemButton(0)->width();
    const QImage submenu = button(0);
    const QRgb ink = qRgb(0, 0, 0);
    // Row 14 is the middle of the 28 pixel button. The arrowhead covers the point 11 from the
    // right edge, but reaches neither 3 from the edge nor 6 rows up or down.
    EXPECT_EQ(submenu.pixel(w - 11, 14) & 0xFFFFFFu, ink & 0xFFFFFFu);
    EXPECT_NE(submenu.pixel(w - 3, 14) & 0xFFFFFFu, ink & 0xFFFFFFu);
    EXPECT_NE(submenu.pixel(w - 11, 8) & 0xFFFFFFu, ink & 0xFFFFFFu);
    EXPECT_NE(submenu.pixel(w - 11, 20) & 0xFFFFFFu, ink & 0xFFFFFFu);
    // A separator is a bar of the text colour between the box and the arrow strip.
    const QImage separator = button(2);
    // The separator is 7 high, so row 3 is its middle. Column 3 lies in the check box square,
    // where the bar is not drawn.
    EXPECT_EQ(separator.pixel(w / 2, 3) & 0xFFFFFFu, ink & 0xFFFFFFu);
    EXPECT_NE(separator.pixel(3, 3) & 0xFFFFFFu, ink & 0xFFFFFFu);
    // An empty button under the pointer shows the hover colour.
    MenuDisplayCell* empty = panel.getItemButton(7);
    // A move with no button held is enough to set the hover state.
    mouse(empty, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(empty->isHovered());
    const QImage hovered = picture(empty);
    for (const QPoint p : {QPoint(2, 2), QPoint(100, 14), QPoint(w - 2, 26)})
        EXPECT_EQ(hovered.pixel(p) & 0xFFFFFFu, qRgb(213, 213, 255) & 0xFFFFFFu);
}

} // namespace
