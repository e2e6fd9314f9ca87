#pragma once
// Setting and reading dialog controls by id with the program's number rules.
// Every function tolerates a missing dialog or control: it then does nothing and
// reports false (or 0), leaving the out argument untouched.
#include <string>

class QWidget;
namespace zelvo::platform {
class Dialog;
}

bool setDlgItemText(zelvo::platform::Dialog* dialog, int id, const char* text);
bool setDlgItemString(zelvo::platform::Dialog* dialog, int id, const std::string& text);
bool enableDlgItem(zelvo::platform::Dialog* dialog, int id, bool enable);
// True only for a checked button (an indeterminate one gives false).
bool isDlgItemChecked(zelvo::platform::Dialog* dialog, int id);
// Sets the check; 0 as the check message answers (also when missing).
int setDlgItemCheck(zelvo::platform::Dialog* dialog, int id, bool checked);

// The window text; false only for a null window.
bool getWindowString(const QWidget* window, std::string& text);
// The text as atoi reads it (leading blanks and a sign, digits up to the first
// other character, 0 without digits); false only when the text cannot be read.
bool getWindowInt(const QWidget* window, int& value);
// The text as a number with ',' accepted as the decimal point; false unless the
// whole text is a number (value then holds what was converted, if anything).
bool getWindowDouble(const QWidget* window, double& value);

bool getDlgItemString(zelvo::platform::Dialog* dialog, int id, std::string& text);
bool getDlgItemInt(zelvo::platform::Dialog* dialog, int id, int& value);
bool getDlgItemDouble(zelvo::platform::Dialog* dialog, int id, double& value);
