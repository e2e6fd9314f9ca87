#pragma once
// The plotter's side of an update: asks the update server for a higher build of
// this program's version and release, fetches the updater program with its
// signature, keeps it only when a trusted key signed it, and starts it.
//
// The kernel's update check drives it behind its progress window:
//
//   UpdaterDownload download(server, programFolder, UpdaterDownload::defaultWorkFolder());
//   int latest = -1;
//   if (download.fetchLatestBuild(installed, progress, latest) != UpdaterDownload::Result::Done || latest < 0) ...
//   (ask the navigator)
//   if (download.fetchUpdater(progress) != UpdaterDownload::Result::Done) ...
//   if (!download.startUpdater()) ...   // quit only after this returned true
#include "AutoUpdate/AutoUpdateUtil.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class UpdaterDownload {
public:
    // Called after every 0.1 s slice of a download with the percent done
    // (0..100); false when the navigator cancelled.
    using Progress = std::function<bool(int percent)>;
    enum class Result { Done, Cancelled, Failed };

    // server: the downloader's form of the "update server" setting
    // (readUpdateServer); programFolder: where the updater is saved; workFolder:
    // a private folder that every download empties first.
    UpdaterDownload(std::string server, std::filesystem::path programFolder, std::filesystem::path workFolder);

    // $XDG_CACHE_HOME/zelvo/update-check.
    static std::filesystem::path defaultWorkFolder();

    // Downloads the build list of this program's version and release and the
    // installed type. latest: the highest listed build above the installed
    // one, else -1; a download that failed offers nothing.
    Result fetchLatestBuild(const AutoUpdateInfo& installed, const Progress& progress, int& latest);
    // Downloads the updater and its signature and checks the signature with the
    // trusted keys of the program folder. Only a complete, verified file is saved,
    // as the program folder's "Varnok", and made executable.
    Result fetchUpdater(const Progress& progress);
    // Starts the updater that fetchUpdater verified, detached from this process,
    // in the program folder, with this program's version and release as its two
    // parameters. True when it started.
    bool startUpdater();

    // Why the last call failed, one reason per line.
    const std::string& errorText() const { return m_error; }

private:
    struct FileRequest {
        std::string remote;
        std::string local;
        std::uint64_t maxBytes;
    };
    // Downloads the files into the work folder, bounded in time and size; what
    // a failed or cancelled download brought is removed again.
    Result download(const std::vector<FileRequest>& files, double totalSeconds, const Progress& progress);
    void removeDownloads(const std::vector<FileRequest>& files) const;
    Result fail(const std::string& reason);

    std::string m_server;
    std::filesystem::path m_programFolder;
    std::filesystem::path m_workFolder;
    std::string m_error;
    bool m_updaterVerified = false;
    // SHA-256 of the verified updater, checked again right before it starts.
    std::string m_updaterDigest;
};
