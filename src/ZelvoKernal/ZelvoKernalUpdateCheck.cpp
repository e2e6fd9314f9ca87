// The update check: once a run, asks the update server for a higher build of
// this version, release and installation type; when the navigator wants it,
// fetches the updater, starts it once its signature holds, and ends the program
// so the updater can replace its files. The check is only armed inside the
// single step; it runs after the step, in the event loop, so the ports go on
// being read while it downloads and while its question is open.
#include "ZelvoKernal/ZelvoKernal.h"

#include "AutoUpdate/AutoUpdateUtil.h"
#include "AutoUpdate/UpdateLayout.h"
#include "AutoUpdate/UpdaterDownload.h"
#include "Exceptions/Logger.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "ZelvoDialog/CProgressWnd.h"
#include "ZelvoKernal/KernalFrame.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "platform/dialogs/Dialog.h"

#include <QMainWindow>
#include <QMetaObject>

#include <algorithm>
#include <memory>

namespace {

constexpr char kSkipAutoUpdateValue[] = "skip autoupdate";

// A progress window for one download, titled as the update check's.
class UpdateProgress {
public:
    UpdateProgress() : m_window(nullptr, LanguageManager::getStr("str_UPDATE_AVAILABLE_INFO_DOWNLOADING")) {
        m_window.setRange(0, 100);
        m_window.peekAndPump();
    }
    // What UpdaterDownload calls after every slice: false once cancelled.
    UpdaterDownload::Progress callback() {
        return [this](int percent) {
            m_window.setPos(std::clamp(percent, 0, 100));
            return !m_window.peekAndPump();
        };
    }
    void finish() { m_window.setPos(100); }

private:
    CProgressWnd m_window;
};

// Whether a download went through; logs why not.
bool downloaded(UpdaterDownload::Result result, const UpdaterDownload& download) {
    switch (result) {
    case UpdaterDownload::Result::Done: return true;
    case UpdaterDownload::Result::Cancelled:
        ZELVO_LOG("ZelvoKernal::checkForAutoUpdate", "user canceled download of updates");
        return false;
    case UpdaterDownload::Result::Failed:
        ZELVO_LOG("ZelvoKernal::checkForAutoUpdate", "error, update download failed: " + download.errorText());
        return false;
    }
    return false;
}

// The check itself, after the step that armed it.
void runUpdateCheck(ZelvoKernal& kernel) {
    zelvo::platform::WaitCursor wait;
    AutoUpdateInfo installed;
    if (!AutoUpdateUtil::getAutoUpdateInfo(installed)) return;
    std::string server;
    std::string error;
    if (!readUpdateServer(server, error)) {
        ZELVO_LOG("ZelvoKernal::checkForAutoUpdate", "no update check: " + error);
        return;
    }
    std::string programFolder;
    if (!getSystemPath(programFolder)) {
        ZELVO_LOG("ZelvoKernal::checkForAutoUpdate", "error, couldn't get the system path???");
        return;
    }
    UpdaterDownload download(server, programFolder, UpdaterDownload::defaultWorkFolder());

    int latest = -1;
    {
        UpdateProgress progress;
        const auto result = download.fetchLatestBuild(installed, progress.callback(), latest);
        progress.finish();
        if (!downloaded(result, download) || latest < 0) return;
    }

    if (zelvo::platform::messageBox(LanguageManager::getStr("str_UPDATE_AVAILABLE_INFO_TXT"),
                                    LanguageManager::getStr("str_UPDATE_AVAILABLE_INFO_TITLE"),
                                    MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
        return;

    {
        UpdateProgress progress;
        const auto result = download.fetchUpdater(progress.callback());
        progress.finish();
        if (!downloaded(result, download)) return;
    }
    // The program ends only for an updater that really runs.
    if (!download.startUpdater()) {
        ZELVO_LOG("ZelvoKernal::checkForAutoUpdate", "error, " + download.errorText());
        return;
    }
    kernel.getFrame().setConfirmOnClose(false);
    kernel.getFrame().requestClose();
}

} // namespace

bool ZelvoKernal::checkForAutoUpdate() {
    if (!autoUpdateArmed) return false;
    bool skip = false;
    readRegistryBool(ProductRegistryKey, kSkipAutoUpdateValue, skip);
    if (skip) return false;
    writeRegistryBool(ProductRegistryKey, kSkipAutoUpdateValue, false);
    autoUpdateArmed = false;
    // After the step: downloads and the question must not hold the heartbeat up.
    // The check runs only while this kernel still lives.
    std::weak_ptr<bool> alive = updateCheckLife;
    QMetaObject::invokeMethod(
        frame.mainWindow(),
        [this, alive] {
            if (alive.expired()) return;
            zelvo::platform::runGuarded([this] { runUpdateCheck(*this); });
        },
        Qt::QueuedConnection);
    return false;
}
