// The menu-file grammar: what each line does in a menu and in a command block,
// and what is logged.
#include "MenuTestSupport.h"

#include "Exceptions/ZelvoCException.h"
#include "LanguageManager/LanguageManager.h"
#include "ZelvoMenu/MenuFileLines.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using zelvo::test::dumpMenu;
using zelvo::test::FailingBuffer;
using zelvo::test::readMenu;

// One menu text with what reading it must give: the tree in the notation of dumpMenu, and the log
// lines in the order they were written, with "menu: " or "command: " telling which reader wrote
// them.
struct GrammarCase {
    const char* what;
    const char* language;
    const char* file;
    const char* tree;
    std::vector<std::string> log;
};

class MenuGrammar : public zelvo::test::MenuLogTest {};

TEST_F(MenuGrammar, LinesDoWhatTheGrammarSays) {
    // White space shows best how the cases work. In "   \tMENU" the reader strips carriage
    // returns, line feeds, tabs and blanks once each, in that order: no tab stands in front yet
    // when tabs are stripped, then the blanks go and the tab stays. The line is therefore no MENU
    // keyword and is logged, no block opens, and the SEPARATOR and "UK=Tabbed" that follow belong
    // to the root, which gives M"Tabbed"[S].
    const GrammarCase cases[] = {
        {"a plain tree", "UK",
         "UK=Root\nMENU\n  DK=Fil\n  UK=File\n  COMMAND\n    ID=cmd_ABOUT\n    UK=About\n  END\n  SEPARATOR\n"
         "  COMMAND\n    ID=cmd_QUIT_APPLICATION\n    UK=Quit\n  END\nEND\n",
         R"(M"Root"[M"File"[C"About"#1056 S C"Quit"#1055]])", {}},
        {"top-level commands and separators only", "UK",
         "COMMAND\nID=cmd_HOME\nUK=Home\nEND\nSEPARATOR\nSEPARATOR\n", R"(M""[C"Home"#1314 S S])", {}},
        {"a file without blocks", "UK", "; nothing but a comment\n\n", R"(M""[])", {}},
        {"the language is taken from the block's keys", "DK",
         "MENU\nUK=File\nDK=Fil\nKRO=Datoteka\nEND\n", R"(M""[M"Fil"[]])", {}},
        {"a key that begins with the code is a text line", "UK", "MENU\nUKX=Wide\nEND\n", R"(M""[M"Wide"[]])", {}},
        {"... but not in another language", "DK", "MENU\nUKX=Wide\nDK=Bred\nEND\n", R"(M""[M"Bred"[]])",
         {"menu: error, do not understand this line: UKX=Wide"}},
        {"codes are case-sensitive", "UK", "MENU\nuk=small\nUK=Big\nEND\n", R"(M""[M"Big"[]])",
         {"menu: error, do not understand this line: uk=small"}},
        {"keywords are prefixes", "UK",
         "MENUS\nUK=M\nCOMMANDS\nIDX=cmd_HOME\nUK=C\nENDING\nENDED\n", R"(M""[M"M"[C"C"#1314]])", {}},
        {"the later text wins, before or after the children", "UK",
         "MENU\nUK=First\nSEPARATOR\nUK=Second\nEND\n", R"(M""[M"Second"[S]])", {}},
        {"leading white space goes carriage return, line feed, tab, blank: a tab after blanks stays", "UK",
         "   \tMENU\n\t  SEPARATOR\n\tUK=Tabbed\nEND\n", R"(M"Tabbed"[S])",
         {"menu: error, do not understand this line: \tMENU"}},
        {"each kind of white space goes as one run", "UK",
         "\r\r\t\t  MENU\nUK=M\n\r  COMMAND\nID=cmd_HOME\nUK=Home\nEND\n \t SEPARATOR\nEND\n",
         R"(M""[M"M"[C"Home"#1314]])", {"menu: error, do not understand this line: \t SEPARATOR"}},
        {"blanks before a carriage return keep it", "UK", "  \rSEPARATOR\nSEPARATOR\n", R"(M""[S])",
         {"menu: error, do not understand this line: \rSEPARATOR"}},
        {"a block without a text of the language", "UK",
         "MENU\nDK=Kun dansk\nCOMMAND\nID=cmd_HOME\nDK=Hjem\nEND\nEND\n", R"(M""[M""[C""#1314]])",
         {"command: error, no text set for command", "menu: error, no text set for menu"}},
        {"an unknown command", "UK", "COMMAND\nID=cmd_NO_SUCH\nUK=Nothing\nEND\n", R"(M""[C"Nothing"#-1])",
         {"command: error, unknown command: ID=cmd_NO_SUCH", "command: error, no id set for command"}},
        {"a command block knows no nested blocks", "UK",
         "COMMAND\nID=cmd_HOME\nMENU\nSEPARATOR\nUK=Home\nEND\n", R"(M""[C"Home"#1314])",
         {"command: error, do not understand this line: MENU",
          "command: error, do not understand this line: SEPARATOR"}},
        {"a value keeps further equals signs", "UK", "COMMAND\nID = cmd_HOME\nUK = a=b \nEND\n",
         R"(M""[C"a=b"#1314])", {}},
        {"a top-level END ends the file", "UK", "UK=Bar\nSEPARATOR\nEND\nSEPARATOR\n", R"(M"Bar"[S])", {}},
        {"... and reports a missing root text", "UK", "SEPARATOR\nEND\nSEPARATOR\n", R"(M""[S])",
         {"menu: error, no text set for menu"}},
        {"the end of the file closes open blocks silently", "UK",
         "MENU\nUK=Open\nCOMMAND\nID=cmd_HOME\n", R"(M""[M"Open"[C""#1314]])", {}},
        {"lines that mean nothing", "UK", "MENU\nUK=M\nhello\n; fine\n\nEND\n", R"(M""[M"M"[]])",
         {"menu: error, do not understand this line: hello"}},
        {"CR LF line ends", "UK", "MENU\r\nUK=Crlf\r\nCOMMAND\r\nID=cmd_HOME\r\nUK=Home\r\nEND\r\nEND\r\n",
         R"(M""[M"Crlf"[C"Home"#1314]])", {}},
        {"a last line without a line feed", "UK", "COMMAND\nID=cmd_HOME\nUK=Home", R"(M""[C"Home"#1314])", {}},
    };
    for (const GrammarCase& c : cases) {
        // The fixture empties the log only once per test, so each case starts it again; otherwise
        // the lines of earlier cases would be compared too.
        zelvo::test::startLogCapture();
        const auto tree = readMenu(c.file, c.language);
        EXPECT_EQ(dumpMenu(*tree), c.tree) << c.what;
        EXPECT_EQ(readerLog(), c.log) << c.what;
    }
}

// The constructor without a language argument asks the language source. "no" has to become "NO" to
// match the key in the file, since codes are compared with their case.
TEST_F(MenuGrammar, TheRootTakesTheCurrentLanguageUpperCased) {
    LanguageManager::setCurrentLanguageSource([] { return std::string("no"); });
    std::istringstream in("MENU\nUK=File\nNO=Fil\nEND\n");
    const ZelvoMenu tree(in);
    // Withdrawn before the check, as the source outlives this test and would otherwise set the
    // language for later ones.
    LanguageManager::setCurrentLanguageSource(nullptr);
    EXPECT_EQ(dumpMenu(tree), R"(M""[M"Fil"[]])");
}

TEST_F(MenuGrammar, AnOverLongLineIsCutLoggedAndReadingGoesOn) {
    // The limit of 4095 characters counts the whole line, "UK=" included. The 6000 letters are
    // thus cut to 4095 - 3 = 4092. The second text, substr(3), has 4092 characters and makes a
    // line of exactly 4095, which is kept whole. The third, substr(2), has 4093 and makes 4096, so
    // its last character is lost and both commands end up with the same label.
    const std::string longest(4095, 'x');
    const std::string file = "MENU\nUK=" + std::string(6000, 'a') + "\nCOMMAND\nID=cmd_HOME\nUK=" + longest.substr(3) +
                             "\nEND\nCOMMAND\nID=cmd_ABOUT\nUK=" + longest.substr(2) + "\r\nEND\nEND\n";
    const auto tree = readMenu(file);

    ASSERT_EQ(tree->getItemCount(), 1);
    const ZelvoMenu& menu = *tree->getSubmenu(0);
    EXPECT_EQ(menu.getText(), std::string(4092, 'a'));
    ASSERT_EQ(menu.getItemCount(), 2);
    EXPECT_EQ(menu.getItemText(0), longest.substr(3)) << "a line of exactly 4095 characters is whole";
    EXPECT_EQ(menu.getItemCommandId(0), 1314);
    EXPECT_EQ(menu.getItemText(1), longest.substr(3)) << "4096 characters keep 4095";
    EXPECT_EQ(menu.getItemCommandId(1), 1056);
    // Two lines were cut and two are logged, each by the reader of the block it stands in; the
    // line of exactly 4095 characters is not reported.
    const auto log = readerLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("menu: error, line longer than 4095 characters", 0), 0u);
    EXPECT_EQ(log[1].rfind("command: error, line longer than 4095 characters", 0), 0u);
}

// The stream fails after the second ID line, while the menu and that command are still open. Both
// stay in the tree, the command with its id but an empty label. Only the innermost block logs the
// failure, and no missing text is reported, because the block was broken off and not closed by
// END.
TEST_F(MenuGrammar, AReadErrorEndsReadingAndKeepsWhatWasRead) {
    FailingBuffer buffer("MENU\nUK=Kept\nCOMMAND\nID=cmd_HOME\nUK=Home\nEND\nCOMMAND\nID=cmd_ABOUT\n");
    std::istream in(&buffer);
    const ZelvoMenu tree(in, "UK");

    EXPECT_EQ(dumpMenu(tree), R"(M""[M"Kept"[C"Home"#1314 C""#1056]])");
    EXPECT_EQ(readerLog(), std::vector<std::string>{
                               "command: error, the menu file could not be read further, the rest of it is ignored"});
}

TEST_F(MenuGrammar, AFailureInsideACommandBlockComesOutAsTheProgramsException) {
    FailingBuffer buffer("COMMAND\nID=cmd_HOME\n");
    std::istream in(&buffer);
    // With badbit in the exception mask the stream throws instead of only setting its state, so
    // the failure leaves the command reader as an exception and not as an early end of input. The
    // caller must see the program's own type.
    in.exceptions(std::ios::badbit);

    EXPECT_THROW(ZelvoMenu(in, "UK"), ZelvoCException);
    const auto log = readerLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "command: caught an unknown exception");
}

// A file that is not there is reported by a null pointer, which callers have to tell from an empty
// tree.
TEST(MenuFile, AMissingFileGivesNoTree) {
    EXPECT_EQ(ZelvoMenu::readMenuFile(zelvo::test::freshDir() / "MainMenu.txt"), nullptr);
}

// MENU lines nested n deep, each closed again, a command in the deepest.
std::string nestedMenus(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "MENU\nUK=Level " + std::to_string(i + 1) + "\n";
    text += "COMMAND\nID=cmd_HOME\nUK=Deep\nEND\n";
    for (int i = 0; i < depth; ++i) text += "END\n";
    return text;
}

// Counts the levels of submenus below the given menu: a root with only commands gives 0, and the
// tree of nestedMenus(3) gives 3. It calls itself once per level, so the depth the reader allows
// also bounds the recursion here.
int depthOf(const ZelvoMenu& menu) {
    int deepest = 0;
    for (int i = 0; i < menu.getItemCount(); ++i)
        if (const ZelvoMenu* sub = menu.getSubmenu(i)) deepest = std::max(deepest, 1 + depthOf(*sub));
    return deepest;
}

TEST_F(MenuGrammar, AMenuNestedDeeperThanAPersonCanUseIsSkippedAndTheRestRead) {
    const int limit = zelvo::menu::MaxMenuDepth;
    struct Case {
        const char* what;
        int depth;
        int keptDepth;
        bool skipped;
    };
    // 100,000 levels overflowed the reader's stack when every level was read.
    const Case cases[] = {{"as deep as allowed", limit, limit, false},
                          {"one level deeper", limit + 1, limit, true},
                          {"100,000 levels", 100000, limit, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zelvo::test::startLogCapture();
        // The separator and the command after the nested menus show that the reader left the
        // skipped block at the right END. The root then has three items: the outermost menu, the
        // separator and "After".
        const auto tree = readMenu(nestedMenus(c.depth) + "SEPARATOR\nCOMMAND\nID=cmd_ABOUT\nUK=After\nEND\n");
        EXPECT_EQ(depthOf(*tree), c.keptDepth);
        // What follows the deep block is read as the file says.
        ASSERT_EQ(tree->getItemCount(), 3);
        EXPECT_EQ(tree->getItemType(1), MenuItemSeparator);
        EXPECT_EQ(tree->getItemText(2), "After");
        const auto log = readerLog();
        if (c.skipped) {
            // One line even for 100,000 levels: the menus inside a skipped block are passed over
            // without a message of their own. The message ends with the line that opened the
            // block.
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0], "menu: error, menu nested deeper than " + std::to_string(limit) +
                                  " levels, the block is skipped: MENU");
        } else {
            EXPECT_TRUE(log.empty());
        }
    }
}

TEST_F(MenuGrammar, TheSkippedBlockEndsAtItsOwnEnd) {
    // Inside the skipped block: a command whose lines look like block lines,
    // a text line, and nested menus.
    std::string deep;
    for (int i = 0; i < zelvo::menu::MaxMenuDepth; ++i) deep += "MENU\n";
    // The MENU line inside COMMAND opens nothing, since a command block knows no nested blocks, so
    // the first END closes the command. The next two MENU lines take the two ENDs after them, and
    // the last END closes the skipped block itself. If the skipping stopped at an earlier END, the
    // one left over would close the deepest menu before its separator.
    const std::string skipped = "MENU\nUK=Too deep\nCOMMAND\nID=cmd_HOME\nMENU\nEND\nMENU\nMENU\nEND\nEND\nEND\n";
    std::string closing;
    // Gives every menu a separator of its own and then closes it, from the deepest outwards. In
    // the menus above the deepest the submenu comes first, which is why the loop below can follow
    // item 0.
    for (int i = 0; i < zelvo::menu::MaxMenuDepth; ++i) closing += "SEPARATOR\nEND\n";
    const auto tree = readMenu(deep + skipped + closing);
    const ZelvoMenu* deepest = tree.get();
    for (int i = 0; i < zelvo::menu::MaxMenuDepth; ++i) {
        deepest = deepest->getSubmenu(0);
        ASSERT_NE(deepest, nullptr) << "level " << i + 1;
    }
    // The separator is the only item, so the skipped block has left no trace in its parent.
    EXPECT_EQ(dumpMenu(*deepest), R"(M""[S])") << "the separator after the skipped block is the deepest menu's";
}

// A line beyond 4095 characters is cut and reading goes on, but past 65536 reading stops for good.
// The command keeps its id and has no label, because the overlong text is not taken even in part.
// The separator at the end of the file is not reached, and the open blocks add no messages about
// missing texts.
TEST_F(MenuGrammar, AnEndlessLineEndsTheFileWithOneLogLine) {
    const auto tree = readMenu("MENU\nUK=Kept\nCOMMAND\nID=cmd_HOME\nUK=" + std::string(1000000, 'x') +
                               "\nEND\nEND\nSEPARATOR\n");
    EXPECT_EQ(dumpMenu(*tree), R"(M""[M"Kept"[C""#1314]])");
    EXPECT_EQ(readerLog(), std::vector<std::string>{"command: error, line longer than 65536 characters, the rest "
                                                    "of the menu file is ignored"});
}

TEST_F(MenuGrammar, AMenuFileThatNeverEndsOrIsNoFileIsRefused) {
    const std::filesystem::path folder = zelvo::test::freshDir("menu");
    // Taken before the loop, so the bound at the end covers the refusals of all kinds together.
    const zelvo::test::PeakMemoryGrowth memory;
    for (const zelvo::test::HostileKind kind : zelvo::test::allHostileKinds()) {
        SCOPED_TRACE(zelvo::test::hostileName(kind));
        zelvo::test::startLogCapture();
        const std::filesystem::path path =
            zelvo::test::placeHostileFile(kind, folder / "MainMenu.txt", "MENU\nUK=File\nSEPARATOR\n");
        const std::unique_ptr<ZelvoMenu> tree = ZelvoMenu::readMenuFile(path);
        EXPECT_EQ(tree, nullptr);
        // The sparse file is the one kind expected to be refused for its size; for the others the
        // message says that the path is no regular file. In both cases the result is a null
        // pointer and a single log line.
        const std::string problem = kind == zelvo::test::HostileKind::SparseZeros
                                        ? "larger than " + std::to_string(zelvo::menu::MaxMenuFileBytes) + " bytes"
                                        : "not a regular file";
        EXPECT_EQ(readerLog(), std::vector<std::string>{"menu: error, the menu file " + path.string() + " is " +
                                                        problem + ", the window keeps its menu"});
    }
    EXPECT_LT(memory.bytes(), zelvo::test::RefusalMemoryBound);
}

// Only files larger than MaxMenuFileBytes are refused, so one of just that size is read. The zeros
// after the text contain no line feed and count as one line, which runs past 65536 characters and
// ends the reading. The menu "File" was still open then and is kept with its separator.
TEST_F(MenuGrammar, ZerosWithinTheSizeOfAMenuFileAreNoLine) {
    const std::filesystem::path path = zelvo::test::makeSparseFile(
        zelvo::test::freshDir("menu") / "MainMenu.txt", zelvo::menu::MaxMenuFileBytes, "MENU\nUK=File\nSEPARATOR\n");
    const std::unique_ptr<ZelvoMenu> tree = ZelvoMenu::readMenuFile(path);
    // What came before the zeros stands.
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(dumpMenu(*tree), R"(M""[M"File"[S]])");
    EXPECT_EQ(readerLog(), std::vector<std::string>{
                               "menu: error, line longer than 65536 characters, the rest of the menu file is ignored"});
}

// A menu file of more items than any menu a person could use (ten million
// separators took a gigabyte) ends at the item past the bound, nested or not,
// commands and submenus counted alike.
TEST_F(MenuGrammar, ReadingEndsAtTheItemPastTheMostAMenuHolds) {
    const std::size_t most = zelvo::menu::MaxMenuItems;
    std::string separators;
    for (std::size_t i = 0; i < most; ++i) separators += "SEPARATOR\n";
    const std::string command = "COMMAND\nID=cmd_HOME\nUK=Home\nEND\n";
    struct Case {
        const char* what;
        std::string file;
        std::vector<int> counts;  // items of the root, then of its last submenu
        bool cut;
    };
    // The bound counts the items of the whole tree. In the last case "Sub" itself is the first
    // item, so only most - 1 of its separators fit; the next one ends the reading, and the command
    // after the block is not reached. The root therefore keeps 1 item. A file with exactly the
    // most items is read without a message.
    const Case cases[] = {
        {"as many as a menu may hold", separators, {static_cast<int>(most)}, false},
        {"one separator more", separators + "SEPARATOR\n", {static_cast<int>(most)}, true},
        {"one command more", separators + command, {static_cast<int>(most)}, true},
        {"in a submenu, and the blocks after it", "MENU\nUK=Sub\n" + separators + "END\n" + command,
         {1, static_cast<int>(most) - 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zelvo::test::startLogCapture();
        const auto tree = readMenu(c.file);
        // Fatal, because the submenu looked up below must exist at index 0.
        ASSERT_EQ(tree->getItemCount(), c.counts[0]);
        if (c.counts.size() > 1) {
            ASSERT_NE(tree->getSubmenu(0), nullptr);
            EXPECT_EQ(tree->getSubmenu(0)->getItemCount(), c.counts[1]);
        }
        const auto expected = c.cut ? std::vector<std::string>{"menu: error, more than " + std::to_string(most) +
                                                               " menu items, the rest of the menu file is ignored"}
                                    : std::vector<std::string>{};
        EXPECT_EQ(readerLog(), expected);
    }
}

TEST_F(MenuGrammar, AMenuFileLargerThanAnyIsNotRead) {
    const std::filesystem::path path = zelvo::test::freshDir("menu") / "MainMenu.txt";
    {
        // The inner block closes the stream, so that the whole content is on disk before the file
        // is read. Binary mode keeps the line feed a single byte, on which the step of 10 in the
        // loop relies.
        std::ofstream out(path, std::ios::binary);
        // "SEPARATOR\n" is 10 bytes long. As the loop still runs when size equals the limit, the
        // file ends up 1 to 10 bytes too large: a limit of 100 would give 11 lines, or 110 bytes.
        for (std::uintmax_t size = 0; size <= zelvo::menu::MaxMenuFileBytes; size += 10) out << "SEPARATOR\n";
    }
    // Every line in the file is valid, yet no partial tree comes back: the size is a reason to
    // refuse the whole file, unlike too many items, where what was read so far is kept.
    EXPECT_EQ(ZelvoMenu::readMenuFile(path), nullptr);
    EXPECT_EQ(readerLog(), std::vector<std::string>{"menu: error, the menu file " + path.string() + " is larger than " +
                                                    std::to_string(zelvo::menu::MaxMenuFileBytes) +
                                                    " bytes, the window keeps its menu"});
}

} // namespace
