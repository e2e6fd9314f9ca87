#pragma once
// Check boxes on the rows of a list view, the way the program's lists show a
// check box on every item: a row inserted through these functions carries an
// unticked box that the user ticks with a click or the space bar.
#include <string>

namespace zelvo::platform {
class ListViewControl;
}

// Inserts a row with a check box at its place in ascending byte order of the
// first column's text (after rows of an equal text); returns the row.
int insertCheckItemSorted(zelvo::platform::ListViewControl* list, const std::string& text);
// False for a row without a ticked box or a row that does not exist.
bool isListItemChecked(const zelvo::platform::ListViewControl* list, int row);
// False when the row does not exist.
bool setListItemChecked(zelvo::platform::ListViewControl* list, int row, bool checked);
// The list shows its rows in one column without a header.
void setListMode(zelvo::platform::ListViewControl* list);
