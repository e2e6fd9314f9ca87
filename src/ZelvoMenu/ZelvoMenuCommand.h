#pragma once
// A command of a menu tree: its label and the command it runs, by id and name.
#include "ZelvoMenu/ZelvoMenuItem.h"

#include <istream>
#include <string>

class ZelvoMenuCommand final : public ZelvoMenuItem {
public:
    // Reads a command block from the line after its "COMMAND" line up to and
    // including its "END" line (or the end of the stream), in the current
    // language. An unknown command name leaves the id -1 and the name empty; every
    // fault of the block is logged and reading goes on.
    explicit ZelvoMenuCommand(std::istream& in);
    // The same with the language code given (as a submenu block passes it on).
    ZelvoMenuCommand(std::istream& in, const std::string& language);
    // A command known only by its id, as a built menu carries it: no name.
    ZelvoMenuCommand(int commandId, std::string text);

    // "COMMAND", the "ID=<name>" line and the five text lines, "END".
    std::string write(const std::string& prefix) const override;

    int getCommandId() const { return m_commandId; }
    const std::string& getCommandName() const { return m_commandName; }

private:
    void read(std::istream& in, const std::string& language);

    int m_commandId = -1;
    std::string m_commandName;
};
