// The program's own "MainMenu.txt" as it ships.
#include "MenuTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace {

using zelvo::test::MenuLogTest;

// A file that cannot be opened is a non-fatal failure naming the path, and the caller still gets a
// tree. Binary mode hands the line ends to the reader as they are stored.
std::unique_ptr<ZelvoMenu> readShippedMenu(const std::string& language) {
    std::ifstream in(ZelvoMenu::mainMenuFilePath(), std::ios::binary);
    EXPECT_TRUE(in) << ZelvoMenu::mainMenuFilePath();
    return std::make_unique<ZelvoMenu>(in, language);
}

// Submenus are found again by their labels when the on-screen menu is rebuilt.
void expectSubmenuLabelsUnique(const ZelvoMenu& menu, const std::string& where) {
    // Each call has its own set, so a label must be unique only among its siblings; the same label
    // may appear again under another parent.
    std::set<std::string> labels;
    for (int i = 0; i < menu.getItemCount(); ++i) {
        const ZelvoMenu* submenu = menu.getSubmenu(i);
        if (!submenu) continue;
        EXPECT_TRUE(labels.insert(submenu->getText()).second) << where << " / " << submenu->getText();
        expectSubmenuLabelsUnique(*submenu, where + " / " + submenu->getText());
    }
}

class MainMenuFile : public MenuLogTest {};

TEST_F(MainMenuFile, ReadsCleanlyInEveryLanguageWithoutUnknownCommands) {
    for (const char* language : {"DK", "UK", "NO", "ES", "KRO"}) {
        // Starts the log afresh for each language, so that a complaint is reported under the
        // language that caused it.
        zelvo::test::startLogCapture();
        const auto tree = readShippedMenu(language);
        EXPECT_EQ(readerLog(), std::vector<std::string>{}) << language;

        std::vector<std::string> unknown;
        tree->findUnknownCommands(unknown);
        EXPECT_EQ(unknown, std::vector<std::string>{}) << language;
        expectSubmenuLabelsUnique(*tree, language);
    }
}

TEST_F(MainMenuFile, HasTheTopLevelScalePopupInEveryLanguage) {
    for (const char* language : {"DK", "UK", "NO", "ES", "KRO"}) {
        const auto tree = readShippedMenu(language);
        int scalePopups = 0;
        // Looks at the root's direct items only. The getSubmenu test keeps a plain command with
        // the same label from being counted.
        for (int i = 0; i < tree->getItemCount(); ++i)
            if (tree->getSubmenu(i) && (tree->getItemText(i) == "Skala" || tree->getItemText(i) == "Scale")) ++scalePopups;
        EXPECT_EQ(scalePopups, 1) << language;
    }
}

} // namespace
