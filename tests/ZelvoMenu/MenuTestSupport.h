#pragma once
// Helpers of the menu tests: a menu tree as one line of text, trees read from
// text, and the log lines a test produced.
#include "Exceptions/LogFileTestSupport.h"
#include "ZelvoMenu/ZelvoMenu.h"
#include "ZelvoMenu/ZelvoMenuCommand.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zelvo::test {

// M"label"[...] for a submenu, C"label"#id:name for a command, S for a separator,
// children separated by blanks.
inline std::string dumpMenu(const ZelvoMenu& menu) {
    std::string text = "M\"" + menu.getText() + "\"[";
    for (int i = 0; i < menu.getItemCount(); ++i) {
        if (i > 0) text += ' ';
        switch (menu.getItemType(i)) {
        case MenuItemSubmenu:
            text += dumpMenu(*menu.getSubmenu(i));
            break;
        case MenuItemCommand:
            text += "C\"" + menu.getItemText(i) + "\"#" + std::to_string(menu.getItemCommandId(i));
            break;
        case MenuItemSeparator:
            text += "S";
            break;
        default:
            text += "?";
        }
    }
    return text + "]";
}

inline std::unique_ptr<ZelvoMenu> readMenu(const std::string& text, const std::string& language = "UK") {
    std::istringstream in(text);
    return std::make_unique<ZelvoMenu>(in, language);
}

// Logging on into an empty log for the fixture's lifetime.
class MenuLogTest : public ::testing::Test {
protected:
    void SetUp() override { startLogCapture(); }
    void TearDown() override { Logger::enableLogging(false); }

    // "function: message" of every line the menu readers wrote.
    static std::vector<std::string> readerLog() {
        std::vector<std::string> lines;
        for (const LogLine& line : readLogLines())
            if (line.function == "ZelvoMenu::ZelvoMenu" || line.function == "ZelvoMenuCommand::ZelvoMenuCommand")
                lines.push_back((line.function == "ZelvoMenu::ZelvoMenu" ? "menu: " : "command: ") + line.message);
        return lines;
    }
};

} // namespace zelvo::test
