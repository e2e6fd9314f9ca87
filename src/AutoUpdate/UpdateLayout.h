#pragma once
// Where update files live, for both programs: the folders and files of the update
// server, the settings value that names the server, and the private folders that
// downloads go to. Kept free of GUI and kernel code: the updater compiles this
// same file.
#include <cstdint>
#include <filesystem>
#include <string>

// The updater program as the server keeps it, and as it is saved in the program folder.
inline constexpr char UpdaterServerFileName[] = "Varnok.exe";
inline constexpr char UpdaterFileName[] = "Varnok";
// A signed file's signature lies beside it under its name with this ending.
inline constexpr char SignatureFileSuffix[] = ".sig";
inline constexpr char BuildListFileName[] = "builds.txt";
inline constexpr char FileListFileName[] = "files.txt";
// The plotter's single-instance mutex. The updater takes it once the plotter has
// ended and holds it while it installs, so the plotter cannot start meanwhile.
inline constexpr char MainProgramMutexName[] = "CZelvoCApp_20030702191959_2497266";
// The settings value under the product key that names the update server.
inline constexpr char UpdateServerValueName[] = "update server";

// The bounds of an update's transfers, in both programs: a server that stalls,
// trickles or sends more than a file may hold ends the transfer.
// No answer and no data for this long: the transfer fails.
inline constexpr double UpdateStallSeconds = 30.0;
// The lists and signatures are small: each download of them ends within this.
inline constexpr double UpdateListSeconds = 120.0;
inline constexpr std::uint64_t MaxBuildListBytes = 64 * 1024;
inline constexpr std::uint64_t MaxFileListBytes = 1024 * 1024;
inline constexpr std::uint64_t MaxSignatureBytes = 1024;
// The updater program the plotter fetches.
inline constexpr std::uint64_t MaxUpdaterBytes = 64 * 1024 * 1024;
inline constexpr double UpdaterProgramSeconds = 30 * 60;
// An archive of a file list that gives no size may have at most this.
inline constexpr std::uint64_t MaxUnsizedArchiveBytes = 256 * 1024 * 1024;
// The time the archives of a build may take: ten minutes and one second per
// KiB, so that a link of 1 KiB/s still brings them.
double archiveDownloadSeconds(std::uint64_t totalBytes);

// "/autoupdatev<version>r<release>/": the version folder.
std::string updateVersionFolder(int version, int release);
// The version folder, the installation type and "/": the type folder.
std::string updateTypeFolder(int version, int release, const std::string& type);

// The server as the HTTP downloader takes it ("host", "host:port", optionally
// followed by a path that the server's folders lie below) from the address
// base the settings hold: "http://" (optional), host, optional ":port", optional
// path; a trailing "/" is dropped. False for anything else (another scheme, a
// user name, a query, blanks), which no request is sent to.
bool parseUpdateServer(const std::string& text, std::string& server);
// Reads and parses the settings value "update server"; false with the reason
// in error when it is missing or unusable. There is no default server.
bool readUpdateServer(std::string& server, std::string& error);

// $XDG_CACHE_HOME/zelvo/<name>, else ~/.cache/zelvo/<name>: a download folder
// that nobody else writes to.
std::filesystem::path updateWorkFolder(const std::string& name);
// Removes the folder with everything in it (a link in its place is removed,
// never followed) and creates it anew, readable by this user alone, so that no
// file of an earlier run can stand in for one that failed to download. False
// with the reason in error when that cannot be done.
bool makeEmptyPrivateFolder(const std::filesystem::path& folder, std::string& error);
