/*
 * Reads one command block into a label, a command name and a numeric id, and writes it back as
 * text. The submenu reader calls the constructor with the stream just past the COMMAND line;
 * read() takes lines up to END and leaves the stream there for the parent to go on. The command
 * registry turns the name into the id.
 */
#include "ZelvoMenu/ZelvoMenuCommand.h"

#include "Exceptions/ZelvoCException.h"
#include "LanguageManager/LanguageManager.h"
#include "Utility/StringUtility.h"
#include "ZelvoMenu/MenuFileLines.h"
#include "ZelvoMenu/ZelvoMenuCommandManager.h"

namespace {
constexpr char ReaderFunction[] = "ZelvoMenuCommand::ZelvoMenuCommand";
}

ZelvoMenuCommand::ZelvoMenuCommand(std::istream& in) : ZelvoMenuCommand(in, LanguageManager::currentLanguage()) {}

ZelvoMenuCommand::ZelvoMenuCommand(std::istream& in, const std::string& language) : ZelvoMenuItem(MenuItemCommand, {}) {
    try {
        // Whatever is thrown during the read leaves as a ZelvoCException, so a caller has one type
        // to catch.
        read(in, language);
    } catch (ZelvoCException& e) {
        ZELVO_LOG_CAUGHT(ReaderFunction, e);
        throw;
    } catch (...) {
        ZELVO_LOG(ReaderFunction, "caught an unknown exception");
        throw ZelvoCException(__FILE__, ReaderFunction, __LINE__, "caught an unexpected exception");
    }
}

ZelvoMenuCommand::ZelvoMenuCommand(int commandId, std::string text)
    : ZelvoMenuItem(MenuItemCommand, std::move(text)), m_commandId(commandId) {}

void ZelvoMenuCommand::read(std::istream& in, const std::string& language) {
    bool idSet = false;
    bool textSet = false;
    zelvo::menu::MenuFileLine line;
    while (zelvo::menu::readMenuFileLine(in, line, ReaderFunction)) {
        if (startsWith(line.text, "END")) {
            // These checks run only at END; a block cut off by the end of the stream keeps what it
            // has without them.
            if (!idSet) ZELVO_LOG(ReaderFunction, "error, no id set for command");
            if (!textSet) ZELVO_LOG(ReaderFunction, "error, no text set for command");
            return;
        }
        if (line.keyed && startsWith(line.key, "ID")) {
            // The last ID line decides. An unknown name after a known one puts the id back to -1
            // and clears idSet, so END also logs that no id is set.
            m_commandId = ZelvoMenuCommandManager::getInstance()->getCommandId(line.value);
            if (m_commandId == -1) {
                ZELVO_LOG(ReaderFunction, "error, unknown command: " + line.text);
                // An item that runs nothing carries no name either.
                m_commandName.clear();
                idSet = false;
            } else {
                m_commandName = line.value;
                idSet = true;
            }
        } else if (line.keyed && startsWith(line.key, language)) {
            m_text = line.value;
            textSet = true;
        } else if (isKnownLanguageCode(line.key) || startsWith(line.text, ";") || line.text.empty()) {
            // another language's text, a comment or nothing
        } else {
            ZELVO_LOG(ReaderFunction, "error, do not understand this line: " + line.text);
        }
    }
}

std::string ZelvoMenuCommand::write(const std::string& prefix) const {
    return prefix + "COMMAND\n" + prefix + "  ID=" + m_commandName + "\n" +
           zelvo::menu::menuFileTextLines(prefix, m_text) + prefix + "END\n";
}
