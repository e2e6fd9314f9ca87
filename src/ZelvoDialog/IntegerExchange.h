#pragma once
// The whole-number check of dialog fields on OK: a field that is no integer, or
// lies outside its bounds, is refused with the usual message ("Please enter an
// integer." or "Please enter an integer between 0 and 600."), gets the focus
// with its text selected, and the dialog stays open.
#include <string>

namespace zelvo::platform {
class Dialog;
}

// Blanks around an optional sign and digits: the integer; anything else, an
// empty text or a number beyond an int is none.
bool parseWholeNumber(const std::string& text, int& value);

// Reads field `id` into value when it holds an integer within minimum..maximum
// (inclusive); otherwise shows the message, focuses the field and returns false
// with value unchanged.
bool exchangeInt(zelvo::platform::Dialog& dialog, int id, int minimum, int maximum, int& value);
