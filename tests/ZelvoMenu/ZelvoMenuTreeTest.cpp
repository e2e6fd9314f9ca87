// The menu tree: queries by index, writing in the file grammar, building a QMenu
// and copying one back, and the check for commands the dispatcher does not run.
#include "MenuTestSupport.h"

#include "platform/dialogs/PopupMenu.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using zelvo::test::dumpMenu;
using zelvo::test::readMenu;
using zelvo::platform::menuCommandId;

// The leading UK line labels the root itself, since everything after it sits at the root's level.
// Palette lies two menus deep, so a walk that handles just one level of nesting would fail on it.
constexpr char NestedFile[] =
    "UK=Menu bar\n"
    "MENU\n  UK=Chart\n"
    "  COMMAND\n    ID=cmd_NORTH_UP\n    UK=North up\n  END\n"
    "  SEPARATOR\n"
    "  MENU\n    UK=Palette\n"
    "    COMMAND\n      ID=cmd_PALETTE_DAY\n      UK=Day\n    END\n"
    "    COMMAND\n      ID=cmd_PALETTE_NIGHT\n      UK=Night\n    END\n"
    "  END\n"
    "END\n"
    "COMMAND\n  ID=cmd_QUIT_APPLICATION\n  UK=Quit\nEND\n";

// The shape dumpMenu gives: M is a menu with its children in brackets, C a command with its
// numeric id after the #, S a separator.
constexpr char NestedTree[] =
    R"(M"Menu bar"[M"Chart"[C"North up"#1071 S M"Palette"[C"Day"#1066 C"Night"#1068]] C"Quit"#1055])";

TEST(ZelvoMenuTree, AnswersByIndexInsideAndOutside) {
    const auto tree = readMenu(NestedFile);
    const ZelvoMenu& chart = *tree->getSubmenu(0);
    struct Case {
        int index;
        int type;
        const char* text;
        bool submenu;
        int commandId;
    };
    // Index 3 is one past the end and -1 is below the start. Both answer with command id 0, while
    // an item that exists but is no command answers -1, so the two cases stay distinct.
    const Case cases[] = {
        {0, MenuItemCommand, "North up", false, 1071},
        {1, MenuItemSeparator, "------", false, -1},
        {2, MenuItemSubmenu, "Palette", true, -1},
        {3, MenuItemNone, "", false, 0},
        {-1, MenuItemNone, "", false, 0},
    };
    ASSERT_EQ(chart.getItemCount(), 3);
    for (const Case& c : cases) {
        EXPECT_EQ(chart.getItemType(c.index), c.type) << c.index;
        EXPECT_EQ(chart.getItemText(c.index), c.text) << c.index;
        EXPECT_EQ(chart.getSubmenu(c.index) != nullptr, c.submenu) << c.index;
        EXPECT_EQ(chart.getItemCommandId(c.index), c.commandId) << c.index;
    }

    // A second tree is cleared because `chart` refers into the first one.
    auto copy = readMenu(NestedFile);
    copy->clear();
    EXPECT_EQ(copy->getItemCount(), 0);
    EXPECT_EQ(copy->getItemType(0), MenuItemNone);
}

TEST(ZelvoMenuTree, WritesASubmenuWithOneCommandAsSeventeenLines) {
    const auto tree = readMenu("MENU\nUK=Tools\nCOMMAND\nID=cmd_ZOOM_IN\nUK=Zoom in\nEND\nEND\n");
    // A blank line follows the label lines and another follows each nested END. The one UK label
    // read is written out for all five languages.
    const std::string expected =
        "MENU\n"
        "  DK=Tools\n  UK=Tools\n  NO=Tools\n  ES=Tools\n  KRO=Tools\n"
        "\n"
        "  COMMAND\n"
        "    ID=cmd_ZOOM_IN\n"
        "    DK=Zoom in\n    UK=Zoom in\n    NO=Zoom in\n    ES=Zoom in\n    KRO=Zoom in\n"
        "  END\n"
        "\n"
        "END\n";
    EXPECT_EQ(tree->getSubmenu(0)->write(""), expected);
}

TEST(ZelvoMenuTree, WhatIsWrittenReadsBackAsTheSameTree) {
    const auto tree = readMenu(NestedFile);
    ASSERT_EQ(dumpMenu(*tree), NestedTree);

    // The root is a menu block of its own: its body is what a file holds.
    const std::string written = tree->write("");
    // The constructor expects a menu's body, so the opening MENU line is taken off the stream
    // before the rest is handed over.
    std::istringstream in(written);
    std::string first;
    std::getline(in, first);
    ASSERT_EQ(first, "MENU");
    const ZelvoMenu again(in, "DK");
    EXPECT_EQ(dumpMenu(again), NestedTree) << "every language line holds the one label";
    EXPECT_EQ(again.write(""), written);

    EXPECT_EQ(ZelvoMenuSeparator().write("    "), "    SEPARATOR\n");
}

TEST(ZelvoMenuTree, BuildsAQMenuAndCopiesItBack) {
    const auto tree = readMenu(std::string(NestedFile) + "COMMAND\n  ID=cmd_NO_SUCH\n  UK=Broken\nEND\n");
    const std::unique_ptr<QMenu> menu = tree->createCMenu();

    const QList<QAction*> top = menu->actions();
    ASSERT_EQ(top.size(), 3);
    ASSERT_NE(top[0]->menu(), nullptr);
    EXPECT_EQ(top[0]->text(), "Chart");
    const QList<QAction*> chart = top[0]->menu()->actions();
    ASSERT_EQ(chart.size(), 3);
    EXPECT_EQ(chart[0]->text(), "North up");
    EXPECT_EQ(menuCommandId(chart[0]), 1071);
    EXPECT_TRUE(chart[1]->isSeparator());
    // Qt deletes children with their parent, so the unique_ptr to the top menu is enough to free
    // the nested popups.
    EXPECT_EQ(chart[2]->menu()->parent(), top[0]->menu()) << "a popup belongs to the menu above it";
    EXPECT_EQ(menuCommandId(top[2]), -1) << "an unknown command is still an item";

    // The root label comes from the second argument, which is why the dump says "Menu" and not
    // "Menu bar".
    const ZelvoMenu copy(menu.get(), "Menu");
    EXPECT_EQ(dumpMenu(copy),
              R"(M"Menu"[M"Chart"[C"North up"#1071 S M"Palette"[C"Day"#1066 C"Night"#1068]] C"Quit"#1055 C"Broken"#-1])");

    QMenuBar bar;
    // addActions shares the same QAction objects without taking ownership, so `menu` must outlive
    // `bar`; declaring the bar later ensures that.
    bar.addActions(menu->actions());
    EXPECT_EQ(dumpMenu(ZelvoMenu(&bar, "Menu")), dumpMenu(copy)) << "a menu bar copies like a menu";
    EXPECT_EQ(dumpMenu(ZelvoMenu(nullptr, "Menu")), R"(M"Menu"[])");
}

TEST(ZelvoMenuTree, ListsTheCommandsTheDispatcherDoesNotRunDepthFirst) {
    // cmd_HOME is dispatched and so is not listed. cmd_SETUP_GPS_NMEA is a registered name without
    // an action and keeps its name, while the unregistered cmd_MISSING comes out with an empty
    // menuCommand.
    const auto tree = readMenu(
        "MENU\nUK=Outer\n"
        "COMMAND\nID=cmd_HOME\nUK=Home\nEND\n"
        "MENU\nUK=Inner\nCOMMAND\nID=cmd_SETUP_GPS_NMEA\nUK=Sentences\nEND\nEND\n"
        "COMMAND\nID=cmd_MISSING\nUK=Ghost\nEND\n"
        "END\n"
        "COMMAND\nID=cmd_GPS_COMMPORT_3\nUK=Port 3\nEND\n");
    // The entry already present must survive, which shows that results are appended.
    std::vector<std::string> entries{"kept"};
    tree->findUnknownCommands(entries);
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "kept",
                           R"(menuText = "Sentences", menuCommand = "cmd_SETUP_GPS_NMEA")",
                           R"(menuText = "Ghost", menuCommand = "")",
                           R"(menuText = "Port 3", menuCommand = "cmd_GPS_COMMPORT_3")",
                       }));
}

} // namespace
