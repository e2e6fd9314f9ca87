/*
 * Keeps the host's list of panels as plain pointers; destroying the host deletes no panel.
 */
#include "Panels/DisplayCellDialogHost.h"

#include <algorithm>

DisplayCellDialogHost::~DisplayCellDialogHost() = default;

void DisplayCellDialogHost::addDialog(DisplayCellDialog* panel) { dialogs.push_back(panel); }

void DisplayCellDialogHost::removeDialog(DisplayCellDialog* panel) { std::erase(dialogs, panel); }
