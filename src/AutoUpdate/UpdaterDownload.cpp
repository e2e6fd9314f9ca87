/*
 * Downloads update files into a work folder, reads the latest build from them, and installs and
 * starts the updater program. fetchLatestBuild and fetchUpdater both go through download, which
 * empties the work folder each time, so files of an earlier call are gone. startUpdater needs a
 * successful fetchUpdater on the same object before it: m_updaterVerified and m_updaterDigest
 * carry that result over. Failures go through fail, which logs the reason and keeps it in m_error;
 * a cancelled download leaves m_error empty.
 */
#include "AutoUpdate/UpdaterDownload.h"

#include "AutoUpdate/UpdateLayout.h"
#include "AutoUpdate/UpdateSignature.h"
#include "Exceptions/Logger.h"
#include "Internet/BackgroundDownload.h"
#include "Registry/ProgramVersion.h"
#include "platform/TempFile.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <system_error>

namespace fs = std::filesystem;

UpdaterDownload::UpdaterDownload(std::string server, fs::path programFolder, fs::path workFolder)
    : m_server(std::move(server)), m_programFolder(std::move(programFolder)), m_workFolder(std::move(workFolder)) {}

fs::path UpdaterDownload::defaultWorkFolder() { return updateWorkFolder("update-check"); }

// Returns Failed so that callers can record the reason and leave in one statement.
UpdaterDownload::Result UpdaterDownload::fail(const std::string& reason) {
    m_error = reason;
    ZELVO_LOG("UpdaterDownload", "error, " + reason);
    return Result::Failed;
}

UpdaterDownload::Result UpdaterDownload::download(const std::vector<FileRequest>& files, double totalSeconds,
                                                  const Progress& progress) {
    m_error.clear();
    std::string error;
    if (!makeEmptyPrivateFolder(m_workFolder, error)) return fail(error);
    // The transfer runs on a thread of its own: the caller's progress (and with
    // it the program's heartbeat) goes on whatever the server does.
    Result outcome = Result::Done;
    std::string failure;
    {
        // The block ends the downloader's life before removeDownloads deletes the files it was
        // given.
        BackgroundDownload downloader(m_server, {UpdateStallSeconds, totalSeconds});
        for (const auto& file : files)
            downloader.addFile(file.remote, (m_workFolder / file.local).string(), file.maxBytes);
        downloader.start();
        bool finished = false;
        do {
            // The wait of 50 ms sets how often progress is called, on the caller's own thread. It
            // is called at least once, and its last call can still cancel a transfer that has just
            // finished.
            finished = downloader.waitFor(std::chrono::milliseconds(50));
            const int percent = std::clamp(static_cast<int>(downloader.progress()), 0, 100);
            if (progress && !progress(percent)) {
                downloader.cancel();
                outcome = Result::Cancelled;
                break;
            }
        } while (!finished);
        // A cancelled transfer is not asked for errors, so it is never reported as failed. The
        // text is copied because the downloader is gone after the block.
        if (outcome == Result::Done && downloader.hasFailed()) {
            outcome = Result::Failed;
            failure = downloader.errorText();
        }
    }
    if (outcome == Result::Done) return outcome;
    // Nothing of a failed or cancelled download stays in the cache folder.
    removeDownloads(files);
    if (outcome == Result::Failed) return fail(failure);
    ZELVO_LOG("UpdaterDownload::download", "user canceled download of updates");
    return outcome;
}

void UpdaterDownload::removeDownloads(const std::vector<FileRequest>& files) const {
    std::error_code ignored;
    // Errors are ignored because a file that never arrived is nothing to report, and the outcome
    // of the download is already settled.
    for (const auto& file : files) fs::remove(m_workFolder / file.local, ignored);
}

UpdaterDownload::Result UpdaterDownload::fetchLatestBuild(const AutoUpdateInfo& installed, const Progress& progress,
                                                          int& latest) {
    latest = -1;
    // The folder comes from this program's own version and release, and only the type from the
    // installed text. With 5, 2 and "CM93e2 NT-MAX" the path is "/autoupdatev5r2/CM93e2
    // NT-MAX/builds.txt".
    const std::string remote =
        updateTypeFolder(ProgramVersionNumber, ProgramReleaseNumber, installed.type) + BuildListFileName;
    const Result result = download({{remote, BuildListFileName, MaxBuildListBytes}}, UpdateListSeconds, progress);
    if (result != Result::Done) return result;
    // Done with latest at -1 means that the list offers nothing higher or could not be read.
    latest = AutoUpdateUtil::getLatestBuild(installed, m_workFolder / BuildListFileName);
    return Result::Done;
}

UpdaterDownload::Result UpdaterDownload::fetchUpdater(const Progress& progress) {
    // The earlier result is dropped first, so that after a failed second fetch startUpdater
    // refuses to run what the first one had verified.
    m_updaterVerified = false;
    m_updaterDigest.clear();
    // The updater lies in the version folder, shared by all installation types. This same path is
    // part of the signed message checked below.
    const std::string remote = updateVersionFolder(ProgramVersionNumber, ProgramReleaseNumber) + UpdaterServerFileName;
    const std::string signatureName = std::string(UpdaterServerFileName) + SignatureFileSuffix;
    const Result result = download({{remote, UpdaterServerFileName, MaxUpdaterBytes},
                                    {remote + SignatureFileSuffix, signatureName, MaxSignatureBytes}},
                                   UpdaterProgramSeconds, progress);
    if (result != Result::Done) return result;

    // The program is read into memory once, and these same bytes are verified, saved and digested.
    // A later change to the file in the work folder has no effect.
    std::string program;
    std::string signature;
    if (!readWholeFile(m_workFolder / UpdaterServerFileName, program, MaxUpdaterBytes) ||
        !readWholeFile(m_workFolder / signatureName, signature, MaxSignatureBytes))
        return fail("the downloaded updater cannot be read");
    std::string error;
    if (!verifyUpdateSignature(remote, program, signature, readUpdateKeys(m_programFolder / UpdateKeysFileName),
                               error))
        return fail(error);

    const fs::path target = m_programFolder / UpdaterFileName;
    try {
        // The temporary file lies in the program folder, next to its target, and commitTo is tried
        // only after the whole program was written. A system_error thrown here becomes an ordinary
        // failure.
        zelvo::platform::TempFile temp(m_programFolder, ".Varnok-");
        if (!temp.write(program) || !temp.commitTo(target, &error))
            return fail("the updater cannot be saved as " + target.string() + ": " + error);
    } catch (const std::system_error& e) {
        return fail("the updater cannot be saved in " + m_programFolder.string() + ": " + e.what());
    }
    std::error_code ec;
    // Sets mode 0755 outright, whatever mode the temporary file had.
    fs::permissions(target,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::replace, ec);
    if (ec) return fail("the updater cannot be made executable: " + ec.message());
    m_updaterDigest = sha256Hex(program);
    // Set as the very last step, so every earlier return leaves the updater unverified.
    m_updaterVerified = true;
    return Result::Done;
}

bool UpdaterDownload::startUpdater() {
    const fs::path program = m_programFolder / UpdaterFileName;
    // Only the very file that was verified: not one that changed since, nor one
    // that another call left behind.
    if (!m_updaterVerified || sha256FileHex(program) != m_updaterDigest) {
        fail("the updater was not verified, it is not started");
        return false;
    }
    const QStringList parameters{QString::number(ProgramVersionNumber), QString::number(ProgramReleaseNumber)};
    qint64 pid = 0;
    // Started detached, the updater goes on running after this program ends. The arguments are
    // passed as a list without a shell, so blanks in the path need no quoting; the program folder
    // becomes its working directory.
    if (!QProcess::startDetached(QString::fromStdString(program.string()), parameters,
                                 QString::fromStdString(m_programFolder.string()), &pid)) {
        fail("the updater " + program.string() + " could not be started");
        return false;
    }
    ZELVO_LOG("UpdaterDownload::startUpdater", "started the updater, process " + std::to_string(pid));
    return true;
}
