/*
 * Checks the two-way mapping between command names and numeric ids in the one shared registry,
 * from the ends of the id range to names and ids it must not know. Lookups are made in both
 * directions, because a name has to lead to its id and that id back to the same name. A failed
 * name lookup gives -1, a failed id lookup an error text. The tests share the registry's state, so
 * the one that registers a name again also checks that nothing was added.
 */
#include "ZelvoMenu/ZelvoMenuCommandManager.h"

#include "Exceptions/LogFileTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

ZelvoMenuCommandManager& registry() { return *ZelvoMenuCommandManager::getInstance(); }

struct IdCase {
    const char* name;
    int id;
};

TEST(ZelvoMenuCommandManager, GivesTheVocabularyItsFixedIds) {
    const IdCase cases[] = {
        {"cmd_MAPVIEW_TYPE_CM93E3", 1025},
        {"cmd_QUIT_APPLICATION", 1055},
        {"cmd_DEBUG_PORT_16", 1135},
        {"cmd_DRAW_NEW_ROUTE", 1221},
        {"cmd_SHOW_GPSDIALOG", 1252},
        {"cmd_SCALE_Z", 1295},
        {"cmd_HOME", 1314},
        {"cmd_SHOW_DESTINATION_4_DIALOG", 1344},
        {"cmd_SETUP_COMMPORT_X", 1434},
        {"cmd_WEATHERSTATION_PRESSURE_UNIT_MB", 1475},
    };
    for (const IdCase& c : cases) {
        EXPECT_EQ(registry().getCommandId(c.name), c.id) << c.name;
        EXPECT_EQ(registry().getCommandName(c.id), c.name) << c.id;
    }
}

// The range holds 1475 - 1025 + 1 = 451 ids. As many distinct names show that no two ids share
// one, and the equal vocabulary size shows that no entry is left over.
TEST(ZelvoMenuCommandManager, EveryIdFrom1025To1475HasItsOwnNameAndBack) {
    std::set<std::string> names;
    for (int id = 1025; id <= 1475; ++id) {
        const std::string name = registry().getCommandName(id);
        // The error text for an unknown id begins with "-error-", so a gap in the range stops the
        // test here.
        ASSERT_EQ(name.rfind("cmd_", 0), 0u) << id;
        EXPECT_EQ(registry().getCommandId(name), id) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 451u);
    EXPECT_EQ(ZelvoMenuCommandManager::vocabulary().size(), 451u);
}

TEST(ZelvoMenuCommandManager, NamesMatchExactly) {
    for (const char* name : {"cmd_home", "CMD_HOME", "cmd_HOME ", " cmd_HOME", "cmd_HOM", "", "str_ERROR_MSG_TITLE"})
        EXPECT_EQ(registry().getCommandId(name), -1) << '"' << name << '"';
}

// 1024 and 1476 are the direct neighbours of the valid range. The error text is itself no command
// name, so looking it up gives -1.
TEST(ZelvoMenuCommandManager, AnUnknownIdGivesTheErrorText) {
    EXPECT_EQ(registry().getCommandName(1024), "-error- command not found, id = 1024");
    EXPECT_EQ(registry().getCommandName(1476), "-error- command not found, id = 1476");
    EXPECT_EQ(registry().getCommandName(-1), "-error- command not found, id = -1");
    EXPECT_EQ(registry().getCommandId(registry().getCommandName(-1)), -1);
}

TEST(ZelvoMenuCommandManager, ASecondRegistrationIsLoggedAndTakesNoId) {
    zelvo::test::startLogCapture();
    registry().registerCommand("cmd_HOME");
    Logger::enableLogging(false);

    EXPECT_EQ(registry().getCommandId("cmd_HOME"), 1314);
    // 1476 would be the next free id; that it is still unknown shows the repeated registration
    // used none up.
    EXPECT_EQ(registry().getCommandName(1476), "-error- command not found, id = 1476");
    std::vector<std::string> messages;
    for (const auto& line : zelvo::test::readLogLines())
        if (line.function == "ZelvoMenuCommandManager::registerCommand") messages.push_back(line.message);
    EXPECT_EQ(messages, std::vector<std::string>{"error, command already registered: cmd_HOME"});
}

} // namespace
