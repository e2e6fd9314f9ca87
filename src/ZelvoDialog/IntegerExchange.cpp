/*
 * Turns the text of a dialog field into an int in two stages: parseWholeNumber settles whether the
 * text is a whole number at all, then exchangeInt tests the bounds and handles the refusal. Both
 * write to value only on success, so a caller's old number survives a bad entry.
 */
#include "ZelvoDialog/IntegerExchange.h"

#include "Registry/ProgramVersion.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/Controls.h"
#include "platform/dialogs/Dialog.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

using namespace zelvo::platform;

bool parseWholeNumber(const std::string& text, int& value) {
    const char* start = text.c_str();
    while (*start == ' ' || *start == '\t') ++start;
    if (*start == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(start, &end, 10);
    // Where long has 64 bits, strtol reads 3000000000 without ERANGE, so the int limits are tested
    // too. No digits, as in "-", leaves end at start.
    if (end == start || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return false;
    value = static_cast<int>(number);
    return true;
}

bool exchangeInt(Dialog& dialog, int id, int minimum, int maximum, int& value) {
    int number = 0;
    std::string message;
    if (!parseWholeNumber(dialog.itemText(id), number))
        message = "Please enter an integer.";
    else if (number < minimum || number > maximum)
        message = "Please enter an integer between " + std::to_string(minimum) + " and " + std::to_string(maximum) + ".";
    if (message.empty()) {
        value = number;
        return true;
    }
    messageBox(message, ProgramProductName, MB_OK | MB_ICONEXCLAMATION);
    dialog.setFocusTo(id);
    setEditSelection(dialog.item(id), 0, -1);
    return false;
}
