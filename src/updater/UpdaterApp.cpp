#include "updater/UpdaterApp.h"

#include "updater/UpdateDialog.h"
#include "updater/UpdaterPictures.h"

int UpdaterApp::run(const std::string& commandLine) {
    registerUpdaterPictures();
    UpdateDialog dialog(commandLine);
    dialog.doModal();
    return dialog.exitCode();
}
