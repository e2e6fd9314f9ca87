#pragma once
// The updater program: one dialog that runs modally; the program ends with it.
#include <string>

class UpdaterApp {
public:
    // Shows the update dialog for the command line (the parameters joined by
    // blanks) and returns the program's exit code. A QApplication must exist.
    static int run(const std::string& commandLine);
};
