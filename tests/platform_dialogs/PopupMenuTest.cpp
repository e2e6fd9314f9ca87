/*
 * Builds a small menu with Qt and checks what scripted menus record of it and which choice comes
 * back. Each scripted test puts a ScriptedPopupMenus in scope before opening the menu, queues an
 * answer by id or by text or sets a responder, then calls trackPopupMenu for an id or
 * execPopupMenu for an action. The tests then read the recorded menu and signal spies, which have
 * to be attached before the menu opens. An id of 0 stands both for no choice and for a chosen item
 * without an id.
 */
#include "platform/dialogs/PopupMenu.h"

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace zelvo::platform;

namespace {

// File 10 | Scale > (1:1000 11 checked, 1:5000 12 grayed) | separator | Hidden 13 | Cancel 0
struct SampleMenu {
    // Owns the submenu and the actions, so the raw pointers below are valid only as long as this
    // struct lives.
    QMenu root;
    QAction* file = nullptr;
    QAction* large = nullptr;
    QAction* small = nullptr;
    QAction* hidden = nullptr;
    QMenu* scale = nullptr;

    SampleMenu() {
        file = root.addAction("&File");
        setMenuCommandId(file, 10);
        scale = root.addMenu("Scale");
        large = scale->addAction("1:1000");
        setMenuCommandId(large, 11);
        large->setCheckable(true);
        large->setChecked(true);
        small = scale->addAction("1:5000");
        setMenuCommandId(small, 12);
        small->setEnabled(false);
        root.addSeparator();
        hidden = root.addAction("Hidden");
        setMenuCommandId(hidden, 13);
        hidden->setVisible(false);
        // Gets no command id on purpose: choosing it gives a real action whose id reads as 0.
        root.addAction("Cancel");
    }
};

TEST(PopupMenu, RecordsWhatTheMenuShowed) {
    ScriptedPopupMenus script;
    SampleMenu menu;
    EXPECT_EQ(trackPopupMenu(menu.root, QPoint(30, 40)), 0);
    ASSERT_EQ(script.count(), 1u);
    const RecordedPopupMenu& shown = script.menus().front();
    EXPECT_EQ(shown.x, 30);
    EXPECT_EQ(shown.y, 40);
    // Only the top level is listed: the separator reads as "-", and the scales inside the submenu
    // are left out, though find() and findText() do reach them.
    EXPECT_EQ(shown.texts(), (std::vector<std::string>{"&File", "Scale", "-", "Cancel"}));
    const RecordedMenuItem* large = shown.find(11);
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(large->checkable && large->checked && large->enabled);
    ASSERT_NE(shown.findText("1:5000"), nullptr);
    EXPECT_FALSE(shown.findText("1:5000")->enabled);
    EXPECT_EQ(shown.find(13), nullptr) << "hidden items are not shown";
    EXPECT_TRUE(shown.items[1].hasSubMenu);
    EXPECT_EQ(shown.chosenId, 0);
}

struct ChoiceCase {
    const char* name;
    int commandId;
    const char* text;  // by text when not null
    int expectedId;
    const char* expectedText;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class PopupMenuChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PopupMenuChoice, ChoosesOnlyWhatAClickCouldReach) {
    const ChoiceCase& c = GetParam();
    ScriptedPopupMenus script;
    SampleMenu menu;
    if (c.text) script.pushText(c.text);
    else script.push(c.commandId);
    QSignalSpy rootTriggered(&menu.root, &QMenu::triggered);
    QAction* chosen = execPopupMenu(menu.root, QPoint(0, 0));
    EXPECT_EQ(menuCommandId(chosen), c.expectedId);
    // The id alone can't tell "Cancel" from a dismissed menu, as both give 0, so the pointer is
    // checked too; an empty expectedText means null is expected.
    EXPECT_EQ(chosen != nullptr, c.expectedText[0] != '\0');
    EXPECT_EQ(script.menus().front().chosenText, c.expectedText);
    EXPECT_EQ(rootTriggered.count(), chosen ? 1 : 0);
    // A refused answer is used up as well: after 12, which is grayed, nothing is chosen and the
    // queue is still empty.
    EXPECT_EQ(script.pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, PopupMenuChoice,
                         ::testing::Values(ChoiceCase{"top", 10, nullptr, 10, "&File"},
                                           ChoiceCase{"submenu", 11, nullptr, 11, "1:1000"},
                                           ChoiceCase{"grayed", 12, nullptr, 0, ""},
                                           ChoiceCase{"hidden", 13, nullptr, 0, ""},
                                           ChoiceCase{"missing", 99, nullptr, 0, ""},
                                           ChoiceCase{"dismissed", 0, nullptr, 0, ""},
                                           ChoiceCase{"byTextWithoutId", 0, "Cancel", 0, "Cancel"},
                                           ChoiceCase{"byTextInSubmenu", 0, "1:1000", 11, "1:1000"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PopupMenu, ChosenActionFiresLikeAClick) {
    ScriptedPopupMenus script;
    SampleMenu menu;
    QSignalSpy fired(menu.large, &QAction::triggered);
    QSignalSpy subTriggered(menu.scale, &QMenu::triggered);
    script.push(11);
    EXPECT_EQ(trackPopupMenu(menu.root, QPoint(0, 0)), 11);
    EXPECT_EQ(fired.count(), 1);
    EXPECT_EQ(subTriggered.count(), 1);
    // The item starts checked, so a single trigger leaves it unchecked.
    EXPECT_FALSE(menu.large->isChecked()) << "a checkable item toggles as on a click";
}

TEST(PopupMenu, ItemInGrayedSubmenuCannotBeChosen) {
    ScriptedPopupMenus script;
    SampleMenu menu;
    // Grays only the entry that opens the submenu; item 11 is not disabled itself, so the refusal
    // must come from its parent.
    menu.scale->menuAction()->setEnabled(false);
    script.push(11);
    EXPECT_EQ(trackPopupMenu(menu.root, QPoint(0, 0)), 0);
}

TEST(PopupMenu, ResponderAnswersAfterQueueAndNewestScriptAnswers) {
    ScriptedPopupMenus outer;
    // Answers 10, an id the inner script never gives, so the result shows which script replied.
    outer.setResponder([](const RecordedPopupMenu& shown) { return shown.find(10) ? 10 : 0; });
    SampleMenu menu;
    {
        ScriptedPopupMenus inner;
        inner.push(11);
        EXPECT_EQ(trackPopupMenu(menu.root, QPoint(0, 0)), 11);
        EXPECT_EQ(trackPopupMenu(menu.root, QPoint(0, 0)), 0) << "inner queue empty, no responder";
        EXPECT_EQ(inner.count(), 2u);
    }
    // The inner script has gone out of scope, so the outer one answers again; its count of 1 shows
    // that the two earlier menus were recorded by the inner script alone.
    EXPECT_EQ(trackPopupMenu(menu.root, QPoint(0, 0)), 10);
    EXPECT_EQ(outer.count(), 1u);
    EXPECT_EQ(ScriptedPopupMenus::current(), &outer);
}

TEST(PopupMenu, WithoutScriptOffscreenMenuIsDismissed) {
    SampleMenu menu;
    EXPECT_EQ(trackPopupMenu(menu.root, QPoint(0, 0)), 0);
}

} // namespace
