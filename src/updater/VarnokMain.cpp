#include "updater/UpdaterApp.h"

#include <QApplication>
#include <clocale>
#include <string>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Qt adopts the user's locale; numbers in texts and files keep their '.'.
    std::setlocale(LC_NUMERIC, "C");
    // The plotter passes version and release as two parameters; the updater reads
    // them as the one command line they form.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return UpdaterApp::run(commandLine);
}
