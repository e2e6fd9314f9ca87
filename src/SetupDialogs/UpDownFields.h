#pragma once
// A whole-number field with up-down arrows: the arrows get the edit as buddy,
// their range and the value, which the edit shows.
namespace zelvo::platform {
class Dialog;
}

void setUpDown(zelvo::platform::Dialog& dialog, int spinId, int editId, int lower, int upper, int pos);
