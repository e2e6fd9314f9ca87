#pragma once
// The names of all commands ("cmd_..." texts) and the numeric ids that menus,
// context menus and on-screen buttons carry for them while the program runs.
// The ids are handed out from 1025 upward in the fixed order of the program's
// vocabulary; they are never stored, only the names are.
//
//   const int id = ZelvoMenuCommandManager::getInstance()->getCommandId("cmd_HOME");
//   std::string name = ZelvoMenuCommandManager::getInstance()->getCommandName(id);
#include <map>
#include <span>
#include <string>
#include <string_view>

class ZelvoMenuCommandManager {
public:
    // The id of the first name of the vocabulary.
    static constexpr int FirstCommandId = 1025;

    // The registry; the first call registers the whole vocabulary. The instance
    // lives until the process ends.
    static ZelvoMenuCommandManager* getInstance();

    // Adds the name with the next id. A name already registered changes nothing
    // and is logged.
    void registerCommand(const std::string& name);
    // -1 for a name that is not registered (names are case-sensitive).
    int getCommandId(std::string_view name) const;
    // "-error- command not found, id = <id>" for an id that is not registered;
    // that text is no command name, so the dispatcher treats it as unknown.
    std::string getCommandName(int id) const;

    // The program's command names in registration order.
    static std::span<const char* const> vocabulary();

    ZelvoMenuCommandManager(const ZelvoMenuCommandManager&) = delete;
    ZelvoMenuCommandManager& operator=(const ZelvoMenuCommandManager&) = delete;

private:
    ZelvoMenuCommandManager();
    void registerAllCommands();

    std::map<std::string, int, std::less<>> m_idsByName;
    std::map<int, std::string> m_namesById;
    int m_nextId = FirstCommandId;
};
