#pragma once
// Which command names the dispatcher runs. The menu loader asks this table, not
// the dispatcher, to list the menu file's commands that would do nothing, so the
// menu library stays below the dispatcher; the dispatcher's tests hold its rows
// to exactly these names.
#include <string_view>

// True for a registered command name that the dispatcher has an action for
// (an empty action included).
bool isDispatchedCommand(std::string_view name);
