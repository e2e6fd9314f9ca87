/*
 * Runs an update from start to finish in one dialog. Opening it undoes an interrupted run, checks
 * the command line and the installed version, and starts the first download; from then on a timer
 * calls step(), which moves through build list, signed file list and archives, and finally
 * installs. The three phases share m_downloader, each replacing it, and a phase value of 1 means
 * running and 2 finished. Message boxes run nested event loops, so m_inStep, m_reportingErrors and
 * m_ended decide what may still happen around them. Leaving goes through end(), which takes effect
 * once.
 */
#include "updater/UpdateDialog.h"

#include "AutoUpdate/AutoUpdateUtil.h"
#include "AutoUpdate/UpdateLayout.h"
#include "AutoUpdate/UpdateSignature.h"
#include "updater/AboutDialog.h"
#include "updater/UpdaterPictures.h"
#include "GuiUtility/APIUtility.h"
#include "Internet/BackgroundDownload.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"
#include "platform/MessageBox.h"
#include "platform/NamedMutex.h"
#include "platform/dialogs/BitmapResources.h"

#include <QAction>
#include <QDialog>
#include <QEventLoop>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace fs = std::filesystem;
using zelvo::platform::messageBox;

namespace {
using zelvo::platform::ControlKind;
using zelvo::platform::ControlStyle;
using zelvo::platform::DialogResource;
using zelvo::platform::DialogStyle;
using zelvo::platform::IDC_STATIC;

const DialogResource kTemplate = {
    UpdateDialog::IDD,
    "Varnok",
    320,
    193,
    "MS Shell Dlg",
    8,
    DialogStyle::CenterOnScreen,
    {
        {UpdateDialog::IDC_PROGRESS, ControlKind::Progress, 6, 6, 312, 14, "", ControlStyle::Border},
        {UpdateDialog::IDC_LIGHT, ControlKind::Custom, 11, 24, 21, 18, "", ControlStyle::NoTabStop},
        {UpdateDialog::IDC_STATUS, ControlKind::Edit, 36, 26, 282, 14, "",
         ControlStyle::ReadOnly | ControlStyle::Border | ControlStyle::AutoHScroll},
        {UpdateDialog::IDC_LOG, ControlKind::Edit, 6, 48, 312, 114, "",
         ControlStyle::Multiline | ControlStyle::ReadOnly | ControlStyle::Border | ControlStyle::VScroll |
             ControlStyle::AutoVScroll},
        {IDC_STATIC, ControlKind::HorizontalLine, 6, 168, 312, 1, "", 0},
        {IDCANCEL, ControlKind::PushButton, 264, 174, 50, 16, "Cancel", 0},
    },
};

constexpr char NoUpdatesText[] = "There's no new updates available at this time";
constexpr char NoUpdatesCaption[] = "No updates";

// The activity light: a lamp picture drawn at the control's top-left corner.
class ActivityLight : public QWidget {
public:
    explicit ActivityLight(QWidget* parent) : QWidget(parent) {}
    void setPicture(const QImage& picture) {
        m_picture = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_picture);
    }

private:
    QImage m_picture;
};

// The lamp with its pure-blue background made fully transparent.
QImage lampPicture(bool on) {
    // The colour key needs an alpha channel to write to, which ARGB32 provides whatever format the
    // resource has.
    QImage image = zelvo::platform::loadBitmapResource(on ? IDB_LIGHT_ON : IDB_LIGHT_OFF)
                       .convertToFormat(QImage::Format_ARGB32);
    APIUtility::setBitmapAlpha(image, LampColorKey, 0);
    return image;
}

// Keeps the flag true for one scope and clears it on each way out, early returns and exceptions
// included. It does not nest: an inner guard would clear the flag too early, so step() tests it
// first.
class StepGuard {
public:
    explicit StepGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~StepGuard() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

UpdateDialog::UpdateDialog(std::string commandLine, QWidget* parent)
    : Dialog(kTemplate, parent), m_commandLine(std::move(commandLine)), m_workFolder(updateWorkFolder("updater")) {
    // Gives the template's Custom control its widget; setActivityLight later looks it up by this
    // type.
    subclassControl<ActivityLight>(IDC_LIGHT);
}

UpdateDialog::~UpdateDialog() = default;

// Failed or refused checks call end() and still return true; the return value does not tell
// whether an update started.
bool UpdateDialog::onInitDialog() {
    Dialog::onInitDialog();
    QDialog* dialog = window();
    auto* about = new QAction(QStringLiteral("&About Varnok..."), dialog);
    QObject::connect(about, &QAction::triggered, dialog,
                     [this] { zelvo::platform::runGuarded([this] { onSysCommand(IDM_ABOUTBOX); }); });
    auto* separator = new QAction(dialog);
    separator->setSeparator(true);
    dialog->addAction(separator);
    dialog->addAction(about);
    // With this policy a right click on the dialog lists the actions added above.
    dialog->setContextMenuPolicy(Qt::ActionsContextMenu);
    dialog->setWindowIcon(QIcon(QPixmap::fromImage(zelvo::platform::loadBitmapResource(IDR_MAINFRAME))));

    std::string systemPath;
    getSystemPath(systemPath);
    m_programFolder = toNativePath(systemPath);
    // Needs m_programFolder, and comes before the command line is looked at, so a run with wrong
    // parameters still undoes the earlier one. On false the dialog has already been ended.
    if (!recoverUnfinishedUpdate()) return true;

    switch (parseUpdaterCommandLine(m_commandLine, m_parameters)) {
    case CommandLineResult::WrongCount:
        messageBox("invalid number of parameters, version and release expected", "fatal error",
                   MB_OK | MB_ICONERROR);
        end(UpdaterExitFailed);
        return true;
    case CommandLineResult::NotNumeric:
        messageBox("both parameters must be numeric, version and release", "fatal error", MB_OK | MB_ICONERROR);
        end(UpdaterExitFailed);
        return true;
    case CommandLineResult::Valid:
        break;
    }

    // The bar counts in thousandths, the unit that installProgress also passes on.
    zelvo::platform::setRange(item(IDC_PROGRESS), 0, 1000);
    if (!readInstalledVersion()) {
        messageBox(NoUpdatesText, NoUpdatesCaption, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
        end(UpdaterExitFailed);
        return true;
    }
    // A report that ended the update while the question was up stands.
    if (!confirmDowngrade() || m_ended) {
        end(UpdaterExitStopped);
        return true;
    }
    // Depends on m_installedType, so readInstalledVersion must have run.
    m_remoteFolder = updateTypeFolder(m_parameters.version, m_parameters.release, m_installedType);
    startBuildListDownload();
    return true;
}

// A run that was killed between its swaps left a journal: what it did is undone
// before anything else, once the plotter is no longer running.
bool UpdateDialog::recoverUnfinishedUpdate() {
    if (!UpdateInstaller::hasJournal(m_programFolder)) return true;
    appendToLog("undoing an update that did not finish...\r\n");
    std::string reasons;
    // The mutex taken here stays in m_mutex, so the wait before installing finds it owned and does
    // not ask again.
    if (!waitForMainProgramToClose(reasons)) {
        if (reasons.empty()) {
            end(UpdaterExitStopped);
        } else {
            reportErrorsAndExit(reasons);
        }
        return false;
    }
    if (!UpdateInstaller::recover(m_programFolder, reasons)) {
        messageBox("An update that did not finish could not be undone.\r\n\r\nReasons:\r\n" + reasons, "Error",
                   MB_OK | MB_ICONERROR | MB_TASKMODAL);
        end(UpdaterExitFailed);
        return false;
    }
    appendToLog("the unfinished update was undone\r\n");
    return true;
}

bool UpdateDialog::readInstalledVersion() {
    AutoUpdateInfo info;
    const bool read = AutoUpdateUtil::getAutoUpdateInfo(info);
    m_installedType = info.type;
    m_installedVersion = info.version;
    m_installedRelease = info.release;
    m_installedBuild = info.build;
    if (!read)
        messageBox("Failed getting this machines Zelvo+ version info", "Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    return read;
}

// The release counts only when the versions are equal. With version 5 release 3 installed, asking
// for 5 and 1 brings the release warning, while 6 and 1 passes without a question. No is the
// default button.
bool UpdateDialog::confirmDowngrade() {
    std::string text;
    if (m_parameters.version < m_installedVersion) {
        text = "Warning: current version is: " + std::to_string(m_installedVersion) +
               ", trying to download version: " + std::to_string(m_parameters.version) +
               "\nDo you really want to download this version?";
    } else if (m_parameters.version == m_installedVersion && m_parameters.release < m_installedRelease) {
        text = "Warning: current release is: " + std::to_string(m_installedRelease) +
               ", trying to download release: " + std::to_string(m_parameters.release) +
               "\nDo you really want to download this release?";
    } else {
        return true;
    }
    return messageBox(text, "DOWNGRADE WARNING", MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) == IDYES;
}

void UpdateDialog::startBuildListDownload() {
    m_buildListPhase = 1;
    appendToLog("getting download information...\r\n");
    std::string error;
    // There is no built-in server: without the setting nothing is asked of anyone.
    if (!readUpdateServer(m_server, error) || !makeEmptyPrivateFolder(m_workFolder, error)) {
        reportErrorsAndExit(error + "\r\n");
        return;
    }
    m_downloader = std::make_unique<BackgroundDownload>(m_server, TransferLimits{UpdateStallSeconds, UpdateListSeconds});
    m_downloader->addFile(buildListRequest(m_remoteFolder), (m_workFolder / BuildListFileName).string(),
                          MaxBuildListBytes);
    m_downloader->start();
    setStatusText("downloading...");
    startDownloadTimer();
}

void UpdateDialog::onTimer(int id) {
    if (id == DownloadTimer) step();
}

void UpdateDialog::step() {
    // A message box of a step, or of an error report, runs its own event loop;
    // the ticks that arrive meanwhile are dropped instead of starting a step
    // inside it.
    if (m_inStep || m_reportingErrors || m_ended || !m_downloader) return;
    StepGuard guard(m_inStep);

    if (!m_downloader->isFinished()) {
        if (m_lightStopwatch.elapsedSeconds() > 0.25) {
            m_lightStopwatch.restart();
            m_lightOn = !m_lightOn;
            setActivityLight(m_lightOn);
        }
        // A progress of 42.5 becomes 425 on the bar.
        setProgress(static_cast<int>(m_downloader->progress() * 10.0));
    }

    // finishPhase is tested against the current m_downloader, which each start function replaces,
    // so a phase begun in this tick waits for its own transfer. m_ended is checked again below
    // because a failure or a box may have ended the dialog.
    if (finishPhase(m_buildListPhase)) {
        if (!isNewerBuildAvailable()) {
            messageBox(NoUpdatesText, NoUpdatesCaption, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
            return end(UpdaterExitDone);
        }
        startFileListDownload();
    }

    if (!m_ended && finishPhase(m_fileListPhase)) {
        std::string reasons;
        // The signature is checked before the user is asked, so the question is about a list that
        // passed.
        if (!readSignedFileList(reasons)) return reportErrorsAndExit(reasons);
        const int answer = messageBox("There is an update of Zelvo+ available.\r\nDo You want to download and install?",
                                      "Update available", MB_YESNO | MB_DEFBUTTON1 | MB_ICONQUESTION | MB_TASKMODAL);
        if (answer != IDYES || m_ended) return end(UpdaterExitStopped);
        startFilesDownload();
    }

    if (!m_ended && finishPhase(m_archivePhase)) {
        // Nothing is installed from archives that are not the ones the signed list names.
        std::string reasons;
        if (!UpdateInstaller(m_programFolder, *this).checkArchives(m_files, m_workFolder, reasons))
            return reportErrorsAndExit(reasons);
        // Comes after the archive check, so the user is not made to close the program for archives
        // that are refused.
        if (!waitForMainProgramToClose(reasons)) {
            if (reasons.empty()) return end(UpdaterExitStopped);
            return reportErrorsAndExit(reasons);
        }
        installBuild();
    }
}

// True at most once per phase, since the value goes from 1 to 2 here. A failed transfer is
// reported and gives false, so the caller does not go on to read its files.
bool UpdateDialog::finishPhase(int& phase) {
    if (phase != 1 || !m_downloader || !m_downloader->isFinished()) return false;
    phase = 2;
    setActivityLight(false);
    setStatusText("");
    if (m_downloader->hasFailed()) {
        reportErrorsAndExit();
        return false;
    }
    // No ticks come while the result is handled; the next startDownloadTimer sets the timer again.
    // On the failure path end() stops it.
    killTimer(DownloadTimer);
    return true;
}

// A list without a readable build number counts as nothing newer, and so does the installed build
// itself: with 120 installed, 120 gives false and 121 true.
bool UpdateDialog::isNewerBuildAvailable() {
    if (!AutoUpdateUtil::readHighestBuild(m_workFolder / BuildListFileName, m_availableBuild)) return false;
    return m_availableBuild > m_installedBuild;
}

void UpdateDialog::startFileListDownload() {
    m_downloader = std::make_unique<BackgroundDownload>(m_server, TransferLimits{UpdateStallSeconds, UpdateListSeconds});
    // Kept as a member: readSignedFileList hands the very same string to the signature check, so
    // the two must not be built differently.
    m_fileListRequest = fileListRequest(m_remoteFolder, m_availableBuild);
    m_downloader->addFile(m_fileListRequest, (m_workFolder / FileListFileName).string(), MaxFileListBytes);
    m_downloader->addFile(m_fileListRequest + SignatureFileSuffix,
                          (m_workFolder / (std::string(FileListFileName) + SignatureFileSuffix)).string(),
                          MaxSignatureBytes);
    m_downloader->start();
    appendToLog("current build is " + std::to_string(m_installedBuild) + "\r\n");
    appendToLog("available update is build " + std::to_string(m_availableBuild) + "\r\n");
    appendToLog("getting list of files...\r\n");
    setProgress(0);
    m_fileListPhase = 1;
    setStatusText("downloading...");
    startDownloadTimer();
}

// Works on one copy in memory: the text whose signature is checked is the text that gets parsed,
// and readFileList runs only after the check has passed. A failed read or check leaves its text in
// reasons.
bool UpdateDialog::readSignedFileList(std::string& reasons) {
    std::string list;
    std::string signature;
    if (!readWholeFile(m_workFolder / FileListFileName, list, MaxFileListBytes) ||
        !readWholeFile(m_workFolder / (std::string(FileListFileName) + SignatureFileSuffix), signature,
                       MaxSignatureBytes)) {
        reasons = "the downloaded file list cannot be read\r\n";
        return false;
    }
    std::string error;
    if (!verifyUpdateSignature(m_fileListRequest, list, signature,
                               readUpdateKeys(m_programFolder / UpdateKeysFileName), error)) {
        reasons = error + "\r\n";
        return false;
    }
    return readFileList(list, m_files, reasons);
}

void UpdateDialog::startFilesDownload() {
    m_downloader.reset();
    if (m_files.empty()) {
        messageBox("No files to download, no update available", "No files", MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return end(UpdaterExitFailed);
    }
    std::uint64_t total = 0;
    // Limits of 3,000,000 and 5,000,000 bytes give 8,000,000, from which the time limit for the
    // whole transfer is worked out.
    for (const auto& file : m_files) total += downloadLimitOf(file);
    m_downloader = std::make_unique<BackgroundDownload>(
        m_server, TransferLimits{UpdateStallSeconds, archiveDownloadSeconds(total)});
    // No archive may bring more than its list gives it.
    for (const auto& file : m_files)
        m_downloader->addFile(archiveRequest(m_remoteFolder, m_availableBuild, file.name),
                              (m_workFolder / file.name).string(), downloadLimitOf(file));
    m_downloader->start();
    appendToLog("downloading " + std::to_string(m_files.size()) + " files\r\n");
    setProgress(0);
    m_archivePhase = 1;
    setStatusText("downloading...");
    startDownloadTimer();
}

// True means the mutex is owned and held in m_mutex. False with text in error means the mutex
// reported a failure; false with an empty error means the user cancelled or the dialog ended.
// Callers tell the two apart by that text.
bool UpdateDialog::waitForMainProgramToClose(std::string& error) {
    error.clear();
    for (;;) {
        if (m_mutex && m_mutex->owned()) return true;
        m_mutex = std::make_unique<zelvo::platform::NamedMutex>(MainProgramMutexName);
        if (m_mutex->owned()) return true;
        if (!m_mutex->error().empty()) {
            error = m_mutex->error() + "\r\n";
            return false;
        }
        const int answer = messageBox("You must close the Zelvo+ application when updating.\r\n"
                                      "Close Zelvo+ and press OK to continue\r\n"
                                      "or press Cancel to cancel this upgrade.",
                                      "Zelvo+ Running!", MB_OKCANCEL | MB_ICONERROR | MB_TASKMODAL);
        if (answer == IDCANCEL || m_ended) return false;
        // Give a plotter that is closing a moment before looking again.
        QEventLoop pause;
        QTimer::singleShot(250, &pause, &QEventLoop::quit);
        // Leaving out user input keeps clicks and keys from reaching the dialog during the 250 ms,
        // while timers, including the one that ends the pause, still run.
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void UpdateDialog::installBuild() {
    appendToLog("unpacking files...\r\n");
    if (!directoryExists(m_programFolder)) {
        messageBox("Failed to get the Zelvo+ system path", "Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return end(UpdaterExitFailed);
    }
    setProgress(0);
    std::string reasons;
    // The dialog itself is the installer's listener: log lines, progress and installed files come
    // back through the three functions at the end.
    const bool installed = UpdateInstaller(m_programFolder, *this).install(m_files, m_workFolder, reasons);
    setProgress(1000);
    if (!installed) {
        appendToLog(">>>NOT UPDATED<<<\r\n" + reasons);
        messageBox("Your Zelvo+ has not been updated.\r\n\r\nReasons:\r\n" + reasons, "Not updated",
                   MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return end(UpdaterExitFailed);
    }
    messageBox("Your Zelvo+ has now been updated.", "Done", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    end(UpdaterExitDone);
}

void UpdateDialog::reportErrorsAndExit() {
    reportErrorsAndExit(m_downloader ? m_downloader->errorText() : std::string(" file getter is NULL"));
}

void UpdateDialog::reportErrorsAndExit(const std::string& details) {
    // One report ends the update: what fails while its box is up adds nothing.
    if (m_reportingErrors || m_ended) return;
    // Set before the box opens, because its event loop still delivers ticks, and step() drops them
    // while this is set. It stays set, as end() follows.
    m_reportingErrors = true;
    appendToLog(">>>ERROR<<<\r\n");
    appendToLog(details);
    messageBox("Errors occurred, not possible to update.\r\nPlease contact Your local Zelvo+ dealer.\r\n\r\n"
               "Error details:\r\n" +
                   details,
               "Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    end(UpdaterExitFailed);
}

// Brings an exception into the same path as a failed download, so it too is shown once and ends
// the update.
void UpdateDialog::reportFailure(const std::exception_ptr& failure) {
    reportErrorsAndExit(zelvo::platform::uiExceptionText(failure) + "\r\n");
}

void UpdateDialog::onCancel() {
    if (m_ended) return;
    // The timer keeps running behind this question, so the update may move on meanwhile; if it has
    // ended, end() ignores the late Yes.
    const int answer = messageBox("Do you want to cancel updating Zelvo+?", "Cancel update",
                                  MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_TASKMODAL);
    if (answer == IDYES) end(UpdaterExitStopped);
}

// An OK command does nothing here: the template has no such button, and the dialog's result is
// left to end().
void UpdateDialog::onOK() {}

void UpdateDialog::onSysCommand(int id) {
    // The lowest four bits are masked off before comparing: 0x0105 is compared as 0x0100.
    if ((id & ~0xF) != IDM_ABOUTBOX) return;
    AboutDialog about(window());
    about.doModal();
}

void UpdateDialog::end(int exitCode) {
    if (m_ended) return;
    // Set first, so that whatever runs during the steps below finds the dialog ended and a second
    // call returns at once.
    m_ended = true;
    m_exitCode = exitCode;
    killTimer(DownloadTimer);
    // A download under way ends with the updater; nothing it brought is kept
    // unless the build was installed (which took the archives already).
    m_downloader.reset();
    // A run that found nothing newer also ends with UpdaterExitDone, but its archive phase is not
    // 2; the phase tells it from an installed build.
    if (exitCode != UpdaterExitDone || m_archivePhase != 2) removeDownloads();
    endDialog(exitCode == UpdaterExitDone ? IDOK : IDCANCEL);
}

void UpdateDialog::appendToLog(const std::string& text) {
    if (text.empty()) return;
    // Callers bring their own line ends; the whole text is read back and set again.
    setItemText(IDC_LOG, itemText(IDC_LOG) + text);
}

void UpdateDialog::setStatusText(const std::string& text) { setItemText(IDC_STATUS, text); }

void UpdateDialog::setProgress(int value) { zelvo::platform::setPos(item(IDC_PROGRESS), value); }

void UpdateDialog::setActivityLight(bool on) {
    if (auto* light = itemAs<ActivityLight>(IDC_LIGHT)) light->setPicture(lampPicture(on));
}

void UpdateDialog::startDownloadTimer() {
    // Restarted so that the lamp's first change comes a full interval after the start.
    m_lightStopwatch.restart();
    setTimer(DownloadTimer, 250);
}

void UpdateDialog::removeDownloads() {
    std::error_code ignored;
    // This overload reports errors through the code instead of throwing, so an archive that was
    // not fetched does not stop the rest.
    for (const auto& file : m_files) fs::remove(m_workFolder / file.name, ignored);
}

void UpdateDialog::installLog(const std::string& text) { appendToLog(text); }

void UpdateDialog::installProgress(int permille) { setProgress(permille); }

void UpdateDialog::fileInstalled(std::size_t, std::size_t, const fs::path& file) {
    // generic_string writes the path with forward slashes.
    appendToLog("installed " + file.generic_string() + "\r\n");
}
