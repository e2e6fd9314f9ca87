#pragma once
#include <string>

// Starts the program file at path from its own folder, which is the current folder
// while it starts (a bare name starts from the current folder), and optionally
// waits until it has ended. The parameters are split at blanks, with double quotes
// keeping blanks inside one parameter, and handed to the program as they are: no
// shell reads them. The current folder is the one from before when the call returns.
// False when the folder could not be entered (after an "ERROR" box) or the program
// could not be started. hidden has no meaning for the programs started here; it is
// kept for the callers.
bool launchProgram(const std::string& path, const std::string& parameters, bool wait, bool hidden);
