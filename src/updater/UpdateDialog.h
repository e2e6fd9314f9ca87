#pragma once
// The updater's one window: it reads the installed version, fetches the build
// list, the signed file list and the archives of a newer build in time slices,
// waits until the plotter has ended and installs the build, showing its progress
// and a log of what it does.
#include "updater/UpdateInstaller.h"
#include "updater/UpdateLists.h"
#include "Utility/ZelvoTimer.h"
#include "platform/dialogs/Dialog.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class BackgroundDownload;
class QImage;

namespace zelvo::platform {
class NamedMutex;
}

// The updater's exit codes.
inline constexpr int UpdaterExitDone = 0;     // installed, or there was nothing newer to install
inline constexpr int UpdaterExitFailed = 1;   // not updated: an error, a refused update, a bad command line
inline constexpr int UpdaterExitStopped = 2;  // not updated: the user chose to stop

class UpdateDialog : public zelvo::platform::Dialog, private InstallObserver {
public:
    static constexpr int IDD = 102;
    static constexpr int IDC_PROGRESS = 1001;
    static constexpr int IDC_LOG = 1002;
    static constexpr int IDC_STATUS = 1003;
    static constexpr int IDC_LIGHT = 1004;
    // The About item of the window's context menu.
    static constexpr int IDM_ABOUTBOX = 16;
    static constexpr int DownloadTimer = 1;

    // commandLine: the parameters as one text, separated by blanks.
    explicit UpdateDialog(std::string commandLine, QWidget* parent = nullptr);
    ~UpdateDialog() override;

    // The process's exit code once the dialog has ended.
    int exitCode() const { return m_exitCode; }

    int requestedVersion() const { return m_parameters.version; }
    int requestedRelease() const { return m_parameters.release; }
    // The type folder on the update server, once the installed version was read.
    const std::string& remoteFolder() const { return m_remoteFolder; }
    int availableBuild() const { return m_availableBuild; }

    // A command of the window's menu; the About item opens the About box.
    void onSysCommand(int id);

    // A failure that no handler expected ends the update with the error report,
    // its text as the details; one that comes while a report is up, or after
    // the end, adds nothing.
    void reportFailure(const std::exception_ptr& failure);

protected:
    bool onInitDialog() override;
    void onTimer(int id) override;
    void onOK() override;
    void onCancel() override;

private:
    bool readInstalledVersion();
    bool confirmDowngrade();
    bool recoverUnfinishedUpdate();
    void startBuildListDownload();
    void step();
    // A download phase whose downloader has finished is marked done and its
    // light put out; true when it brought everything, else the error report
    // has ended the updater.
    bool finishPhase(int& phase);
    bool isNewerBuildAvailable();
    void startFileListDownload();
    // Verifies the file list's signature and reads it; false with the reasons.
    bool readSignedFileList(std::string& reasons);
    void startFilesDownload();
    // True once this program holds the plotter's mutex; false when the user
    // cancelled (error empty) or the lock cannot be had at all (error set).
    bool waitForMainProgramToClose(std::string& error);
    void installBuild();
    void reportErrorsAndExit();
    void reportErrorsAndExit(const std::string& details);
    void appendToLog(const std::string& text);
    void setStatusText(const std::string& text);
    void setProgress(int value);
    void setActivityLight(bool on);
    void startDownloadTimer();
    // Removes what the downloads of this run left in the work folder.
    void removeDownloads();
    void end(int exitCode);

    // InstallObserver
    void installLog(const std::string& text) override;
    void installProgress(int permille) override;
    void fileInstalled(std::size_t index, std::size_t count, const std::filesystem::path& file) override;

    std::string m_commandLine;
    UpdaterParameters m_parameters;
    int m_installedVersion = -1;
    int m_installedRelease = -1;
    int m_installedBuild = -1;
    std::string m_installedType = "NULL";
    std::string m_remoteFolder;
    std::string m_fileListRequest;
    int m_availableBuild = -1;
    std::vector<ListedFile> m_files;

    std::string m_server;
    std::filesystem::path m_programFolder;
    std::filesystem::path m_workFolder;
    // The download of the phase under way, on a thread of its own: the window
    // stays alive whatever the server does, and Cancel ends it at once.
    std::unique_ptr<BackgroundDownload> m_downloader;
    std::unique_ptr<zelvo::platform::NamedMutex> m_mutex;

    ZelvoTimer m_lightStopwatch;
    bool m_lightOn = false;
    int m_buildListPhase = 0;
    int m_fileListPhase = 0;
    int m_archivePhase = 0;
    bool m_inStep = false;
    bool m_reportingErrors = false;
    bool m_ended = false;
    int m_exitCode = UpdaterExitDone;
};
