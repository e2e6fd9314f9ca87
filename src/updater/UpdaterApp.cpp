#include "updater/UpdaterApp.h"

#include "updater/UpdateDialog.h"
#include "updater/UpdaterPictures.h"

int UpdaterApp::run(const std::string& commandLine) {
    registerUpdaterPictures();
    UpdateDialog dialog(commandLine);
    // A failure that escapes a handler ends the update as its other errors do,
    // instead of leaving the window waiting with nothing said.
    const zelvo::platform::ScopedUiExceptionReporter reporter(
        [&dialog](std::exception_ptr failure) { dialog.reportFailure(failure); });
    dialog.doModal();
    return dialog.exitCode();
}
