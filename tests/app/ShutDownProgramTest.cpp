// The real ZelvoC at the edges of its run: told to end while a question is open
// or while the update check waits for a server that stalls or trickles, started
// on a program folder that an update killed while it installed left behind, on
// a settings store it cannot use or on map files a newer program wrote, and what
// its close leaves. Seen from outside, as in PlotterProgramTest.
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"

#include "../Internet/LocalServer.h"
#include "AutoUpdate/UpdateLayout.h"
#include "AutoUpdate/UpdateRecovery.h"
#include "ComPort/ComPortSettings.h"
#include "FastPlot/FastPlotDB.h"
#include "Registry/ProgramVersion.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "platform/SettingsStore.h"
#include "support/OtherUser.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using zelvo::test::Plotter;
using zelvo::test::XDisplay;
using zelvo::test::feedPlotter;
using zelvo::test::freshDir;
using zelvo::test::programDir;
using zelvo::test::waitUntil;
namespace fs = std::filesystem;

// Named, not anonymous: the test files are compiled together.
namespace shutdown_test {

using namespace zelvo::test::storekeys;

constexpr auto ProgramStartLimit = 60s;
constexpr auto ProgramEndLimit = 30s;

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A web server on 127.0.0.1 laid out as the update server, offering a build
// above the installed one, that notes every request it is sent. Below a mode
// ("stall", "tricklehead", "trickle") every request meets that behaviour.
class UpdateServer {
public:
    UpdateServer() : m_root(freshDir("update-web")), m_log(freshDir("update-log") / "requests") {
        std::string type = ProgramInstallationType;
        while (!type.empty() && type.back() == ' ') type.pop_back();
        const std::string typeFolder = updateTypeFolder(ProgramVersionNumber, ProgramReleaseNumber, type);
        writeText(m_root / (typeFolder.substr(1) + BuildListFileName), "1," + std::to_string(ProgramBuildNumber + 98));
        std::ofstream(m_log).flush();
        m_server = std::make_unique<zelvo::test::LocalServer>(
            "http_server.py", std::vector<std::string>{m_root.string(), "--log", m_log.string()});
    }
    std::string setting(const std::string& mode = {}) const {
        return "http://" + m_server->address() + (mode.empty() ? "" : "/" + mode);
    }
    std::string requests() const { return readText(m_log); }
    bool asked(const std::string& part) const { return requests().find(part) != std::string::npos; }

private:
    fs::path m_root;
    fs::path m_log;
    std::unique_ptr<zelvo::test::LocalServer> m_server;
};

// The start asks nothing, and the update check runs once, against the server.
void prepareUpdateCheck(const std::string& serverSetting) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    ASSERT_TRUE(writeRegistryBool(ProductRegistryKey, "skip autoupdate", false));
    ASSERT_TRUE(writeRegistryString(ProductRegistryKey, UpdateServerValueName, serverSetting));
}

// A GGA fix with its checksum, and the primary GPS reading it from the
// simulated port that "ZelvoC --feed" reaches.
std::string ggaFix() {
    const std::string body = "GPGGA,120000.00,5530.000,N,01115.000,E,1,08,0.9,10.0,M,40.0,M,,";
    unsigned char sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

void prepareGpsOnTheSimulatedPort() {
    ComPortSettings settings;
    settings.setPortNo(ComPortSettings::SimulatedPortNo);
    ASSERT_TRUE(settings.writeToRegistry(comPortRegistryKey(ComPortSettings::SimulatedPortNo)));
    ASSERT_TRUE(writeRegistryString(ComPortsRegistryKey, "Open Comm Ports", std::to_string(ComPortSettings::SimulatedPortNo)));
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "com port no", ComPortSettings::SimulatedPortNo));
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "pos type", 2));
    ASSERT_TRUE(writeRegistryDouble(PrimaryGpsKey, "lat", 50.0));
    ASSERT_TRUE(writeRegistryDouble(PrimaryGpsKey, "lon", 2.0));
}

bool gpsSavedAtTheFix() {
    double lat = 0.0;
    double lon = 0.0;
    return readRegistryDouble(PrimaryGpsKey, "lat", lat) && readRegistryDouble(PrimaryGpsKey, "lon", lon) &&
           std::abs(lat - 55.5) < 1e-6 && std::abs(lon - 11.25) < 1e-6;
}

// The process has a handler for the signal (its start-up installs the one that
// closes it the ordinary way once the kernel runs).
bool catchesSignal(int pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (signal - 1)) & 1ULL;
    }
    return false;
}

// Waits until the plotter runs with its kernel: it takes fed text and a
// termination signal closes it the ordinary way.
bool waitUntilRunning(Plotter& plotter) {
    return waitUntil(
               [&] {
                   return (catchesSignal(plotter.pid(), SIGTERM) && feedPlotter("") == 0) || !plotter.isRunning();
               },
               ProgramStartLimit) &&
           plotter.isRunning();
}

long long millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// The values of a settings store file by key and value name: kind and bytes.
using KeyValues = std::map<std::string, std::pair<int, std::string>>;
using StoreImage = std::map<std::string, KeyValues>;

StoreImage readStoreImage(const fs::path& file) {
    StoreImage image;
    sqlite3* db = nullptr;
    // Opened for writing, so that SQLite completes or undoes what a kill cut short.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* rows = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT path, name, kind, data FROM key_values", -1, &rows, nullptr) == SQLITE_OK) {
            while (sqlite3_step(rows) == SQLITE_ROW) {
                const auto text = [&](int column) {
                    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(rows, column));
                    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(rows, column)))
                                 : std::string();
                };
                image[text(0)][text(1)] = {sqlite3_column_int(rows, 2), text(3)};
            }
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return image;
}

// What a kill left: the copies of the store's files in the folder, opened in a
// folder of their own.
StoreImage readLeftStore(const fs::path& copies) {
    const fs::path opened = freshDir("left-store");
    std::string database;
    for (const auto& entry : fs::directory_iterator(copies)) {
        fs::copy_file(entry.path(), opened / entry.path().filename());
        if (entry.path().extension() == ".db") database = entry.path().filename().string();
    }
    return readStoreImage(opened / database);
}

// Changes every DWORD of the store in one transaction of another connection, so
// that whatever the program writes over it differs from what was there.
bool changeEveryDword(const fs::path& file) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_busy_timeout(db, 10000);
    ok = ok && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* update = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "SELECT path, name, data FROM key_values WHERE kind = 4", -1, &rows, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "UPDATE key_values SET data = ?3 WHERE path = ?1 AND name = ?2", -1, &update, nullptr) == SQLITE_OK;
    std::vector<std::array<std::string, 3>> changes;
    while (ok && sqlite3_step(rows) == SQLITE_ROW) {
        std::array<std::string, 3> row;
        for (int column = 0; column < 3; ++column)
            row[column] = std::string(static_cast<const char*>(sqlite3_column_blob(rows, column)),
                                      static_cast<std::size_t>(sqlite3_column_bytes(rows, column)));
        if (!row[2].empty()) row[2][0] = static_cast<char>(row[2][0] ^ 0x5A);
        changes.push_back(row);
    }
    for (const auto& row : changes) {
        for (int column = 0; column < 3; ++column) {
            if (column == 2) sqlite3_bind_blob(update, 3, row[2].data(), static_cast<int>(row[2].size()), SQLITE_TRANSIENT);
            else sqlite3_bind_text(update, column + 1, row[column].data(), static_cast<int>(row[column].size()), SQLITE_TRANSIENT);
        }
        ok = ok && sqlite3_step(update) == SQLITE_DONE;
        sqlite3_reset(update);
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(update);
    ok = ok && !changes.empty() && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The file may not be changed, renamed or removed, even by the super-user, while
// this lives (where the file system and the process's rights allow the flag).
class ImmutableFile {
public:
    explicit ImmutableFile(const fs::path& file) : m_fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_set = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (!m_set) m_error = std::string("the immutable flag cannot be set here: ") + std::strerror(errno);
    }
    ~ImmutableFile() {
        int flags = 0;
        if (m_set && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0) ::close(m_fd);
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    const std::string& error() const { return m_error; }

private:
    int m_fd;
    bool m_set = false;
    std::string m_error;
};

// The names in a folder, each with its owner and permissions.
std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat status {};
        ::lstat(entry.path().c_str(), &status);
        entries.push_back(entry.path().filename().string() + " uid " + std::to_string(status.st_uid) + " mode " +
                          std::to_string(status.st_mode & 07777));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A settings store holding the settings of a run that asks nothing at its start.
void writeStoreThatSkipsTheDisclaimer(const fs::path& file) {
    zelvo::platform::SettingsStore store(file);
    store.writeDword(ProductRegistryKey, "SkipAnoyingQuestion", 1);
    store.writeDword(ProductRegistryKey, "skip autoupdate", 1);
    store.close();
}

} // namespace shutdown_test

using namespace shutdown_test;

// The update check's question "download the update?" answers Yes by default.
// A termination signal while it is open answers it No: the updater is never
// fetched, and the program ends the ordinary way.
TEST(ShutDownProgramTest, ATerminationSignalAnswersAnOpenYesQuestionWithNo) {
    UpdateServer server;
    prepareUpdateCheck(server.setting());
    XDisplay display;
    Plotter plotter(&display);
    ASSERT_TRUE(display.waitForWindow("Update", ProgramStartLimit)) << plotter.output() << server.requests();
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(ProgramEndLimit), 0) << plotter.output();
    EXPECT_TRUE(server.asked(BuildListFileName));
    EXPECT_FALSE(server.asked(UpdaterServerFileName)) << server.requests();
    EXPECT_FALSE(fs::exists(programDir() / UpdaterFileName));
}

// While the update check's download waits on a server that never answers, or
// that keeps its answer coming a byte or a header line at a time, a termination
// signal cancels the download as the progress window's Cancel would, and the
// program ends at once.
TEST(ShutDownProgramTest, ATerminationSignalEndsAnUpdateCheckThatWaitsOnTheServer) {
    UpdateServer server;
    for (const char* mode : {"stall", "tricklehead", "trickle"}) {
        SCOPED_TRACE(mode);
        prepareUpdateCheck(server.setting(mode));
        Plotter plotter(nullptr);
        ASSERT_TRUE(waitUntil([&] { return server.asked(std::string("/") + mode + "/") || !plotter.isRunning(); },
                              ProgramStartLimit) &&
                    plotter.isRunning())
            << plotter.output();
        const auto sent = std::chrono::steady_clock::now();
        plotter.signal(SIGTERM);
        EXPECT_EQ(plotter.waitForExit(ProgramEndLimit), 0) << plotter.output();
        std::printf("[ figure   ] %s server: %lld ms from SIGTERM to the end of the program\n", mode,
                    millisecondsSince(sent));
        EXPECT_FALSE(server.asked(UpdaterServerFileName));
    }
}

// The instruments are read while the update check waits on the server: the
// download runs beside the program, not in its steps.
TEST(ShutDownProgramTest, TheOwnShipFollowsItsGpsWhileTheUpdateServerTrickles) {
    UpdateServer server;
    prepareUpdateCheck(server.setting("tricklehead"));
    prepareGpsOnTheSimulatedPort();
    Plotter plotter(nullptr);
    ASSERT_TRUE(waitUntil([&] { return server.asked("/tricklehead/") || !plotter.isRunning(); }, ProgramStartLimit) &&
                plotter.isRunning())
        << plotter.output();
    const std::string fix = ggaFix();
    EXPECT_TRUE(waitUntil(
        [&] {
            feedPlotter(fix);
            return gpsSavedAtTheFix() || !plotter.isRunning();
        },
        ProgramStartLimit) &&
                gpsSavedAtTheFix())
        << plotter.output();
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(ProgramEndLimit), 0) << plotter.output();
}

// An update killed while it swapped its files in left the program folder half
// old, half new. The next start of the plotter undoes it before anything runs
// on it, says so, and goes on; a kill while it unpacked leaves nothing behind.
TEST(ShutDownProgramTest, AStartFinishesAnUpdateKilledWhileItInstalledBeforeRunning) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    const fs::path folder = programDir();
    struct Case {
        const char* what;
        bool swapped;  // else: killed while unpacking
    };
    for (const Case& c : {Case{"killed between two swaps", true}, Case{"killed while unpacking", false}}) {
        SCOPED_TRACE(c.what);
        writeText(folder / "notes.txt", c.swapped ? "new notes" : "old notes");
        writeText(folder / StagingFolderName / "more.txt", "staged");
        if (c.swapped) {
            writeText(folder / BackupFolderName / "notes.txt", "old notes");
            writeText(folder / "added.txt", "new file");
            writeText(folder / JournalFileName, "varnok journal 1\nbackup notes.txt\nnew added.txt\n");
        }
        Plotter plotter(nullptr);
        ASSERT_TRUE(waitUntilRunning(plotter)) << plotter.output();
        EXPECT_EQ(readText(folder / "notes.txt"), "old notes");
        EXPECT_FALSE(fs::exists(folder / "added.txt"));
        for (const char* leftover : {StagingFolderName, BackupFolderName, JournalFileName})
            EXPECT_FALSE(fs::exists(folder / leftover)) << leftover;
        EXPECT_EQ(occurrences(plotter.output(), "has been undone"), c.swapped ? 1u : 0u) << plotter.output();
        plotter.signal(SIGTERM);
        EXPECT_EQ(plotter.waitForExit(ProgramEndLimit), 0) << plotter.output();
    }

    // What cannot be undone keeps the program from running on the folder.
    writeText(folder / JournalFileName, "not a journal\n");
    Plotter refused(nullptr);
    EXPECT_EQ(refused.waitForExit(ProgramStartLimit), 1) << refused.output();
    EXPECT_NE(refused.output().find("could not be undone"), std::string::npos) << refused.output();
    EXPECT_TRUE(fs::exists(folder / JournalFileName));
    fs::remove(folder / JournalFileName);
}

// The killed update had already put in a new program file: the program that
// runs is that new one, so once the old one is back it is the one started.
TEST(ShutDownProgramTest, AProgramFilePutBackByTheUndoingIsStartedInPlaceOfTheRunningOne) {
    const fs::path folder = freshDir("installed");
    fs::copy_file(ZELVOC_PATH, folder / "ZelvoC");
    const fs::path restarted = folder / "restarted.txt";
    writeText(folder / BackupFolderName / "ZelvoC", "#!/bin/sh\necho \"$@\" > '" + restarted.string() + "'\n");
    fs::permissions(folder / BackupFolderName / "ZelvoC", fs::perms::owner_all);
    writeText(folder / JournalFileName, "varnok journal 1\nbackup ZelvoC\n");
    ASSERT_TRUE(setSystemPath(folder.string() + "/"));
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));

    Plotter plotter(nullptr, {"--after-the-update"}, {}, (folder / "ZelvoC").string());
    EXPECT_EQ(plotter.waitForExit(ProgramStartLimit), 0) << plotter.output();
    EXPECT_EQ(readText(restarted), "--after-the-update\n") << plotter.output();
    EXPECT_FALSE(fs::exists(folder / JournalFileName));
    EXPECT_FALSE(fs::exists(folder / BackupFolderName));
}

// A settings store that is not one (random bytes, another program's database)
// is kept as it is under a clear name; the plotter says so once and runs on a
// new store, which it closes at its end with everything in the file itself.
TEST(ShutDownProgramTest, AnUnusableSettingsStoreIsKeptToldOnceAndReplaced) {
    const fs::path otherProgram = freshDir("logbook") / "logbook.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(otherProgram.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE entries(t INTEGER, text TEXT); INSERT INTO entries VALUES(1, 'x');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"random bytes", std::string(5000, '\x5A'), "it is not a database"},
        {"another program's database", readText(otherProgram), "another program's database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = freshDir("settings");
        const fs::path store = folder / "registry.db";
        writeText(store, c.bytes);
        Plotter plotter(nullptr, {}, {{"ZELVO_REGISTRY", store.string()}});
        // With the settings of a first start it shows its disclaimer for a while.
        ASSERT_TRUE(waitUntilRunning(plotter)) << plotter.output();
        plotter.signal(SIGTERM);
        ASSERT_EQ(plotter.waitForExit(ProgramEndLimit), 0) << plotter.output();

        EXPECT_EQ(occurrences(plotter.output(), "The settings file could not be used"), 1u) << plotter.output();
        EXPECT_NE(plotter.output().find(c.reason), std::string::npos) << plotter.output();
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("registry.db.unusable-", 0) == 0) kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readText(kept[0]), c.bytes) << "kept exactly as it was";
        EXPECT_NE(plotter.output().find(kept[0].string()), std::string::npos) << "the user is told where it is";
        // The new store holds the run's settings, all in the file itself.
        EXPECT_FALSE(fs::exists(folder / "registry.db-wal") && fs::file_size(folder / "registry.db-wal") > 0);
        zelvo::platform::SettingsStore written(store);
        EXPECT_EQ(written.openProblem().kind, zelvo::platform::SettingsStoreProblem::Kind::None);
        EXPECT_EQ(written.readString(ProductRegistryKey, "version"), std::string(ProgramVersionText));
    }
}

// Everything the close writes (the settings, what the panels and instruments
// hold at their end, the route navigation and the depth database settings)
// reaches the store before it is closed, and in transactions that each hold the
// whole of the keys they write: a kill at any moment of the close leaves every
// key as it was before the close or as the close left it, never half and half.
TEST(ShutDownProgramTest, TheCloseWritesNothingAfterTheStoreClosedAndAKillLeavesEveryKeyOldOrNew) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    const fs::path store = zelvo::platform::SettingsStore::instance().file();
    {
        // A first run leaves every key the close writes in the store.
        Plotter first(nullptr);
        ASSERT_TRUE(waitUntilRunning(first)) << first.output();
        first.signal(SIGTERM);
        ASSERT_EQ(first.waitForExit(ProgramEndLimit), 0) << first.output();
    }
    const fs::path watch = freshDir("store-watch");
    Plotter plotter(nullptr, {}, {{"LD_PRELOAD", STORE_COMMIT_WATCH}, {"ZELVO_TEST_STORE_WATCH", watch.string()}});
    ASSERT_TRUE(waitUntilRunning(plotter)) << plotter.output();
    ASSERT_TRUE(changeEveryDword(store));
    std::ofstream(watch / "armed").flush();
    plotter.signal(SIGTERM);
    ASSERT_EQ(plotter.waitForExit(ProgramEndLimit), 0) << plotter.output();

    // The store is closed once, as the last thing: nothing is written after it.
    const std::string events = readText(watch / "events");
    EXPECT_EQ(occurrences(events, "close\n"), 1u) << events;
    EXPECT_TRUE(events.ends_with("close\n")) << events;
    EXPECT_EQ(occurrences(events, "open\n"), 0u) << events;

    const StoreImage after = readStoreImage(store);
    const StoreImage before = readLeftStore(watch / "1");
    for (const char* key : {"SOFTWARE\\Zelvo\\Zelvo-C III\\Route Manager\\Route Details",
                            "SOFTWARE\\Zelvo\\Zelvo-C III\\DepthDB", "SOFTWARE\\Zelvo\\Zelvo-C III\\GPS View",
                            "SOFTWARE\\Zelvo\\Zelvo-C III\\Kernal Settings"}) {
        ASSERT_TRUE(before.count(key) && after.count(key)) << key;
        EXPECT_NE(before.at(key), after.at(key)) << key << ": the close writes it anew";
    }
    const std::size_t commits = occurrences(events, "commit ");
    ASSERT_GE(commits, 1u);
    for (std::size_t n = 1; n <= commits; ++n) {
        const StoreImage left = readLeftStore(watch / std::to_string(n));
        for (const auto& [key, values] : after) {
            const auto old = before.find(key);
            const auto found = left.find(key);
            const bool asBefore = old == before.end() ? found == left.end() : found != left.end() && found->second == old->second;
            const bool asAfter = found != left.end() && found->second == values;
            EXPECT_TRUE(asBefore || asAfter) << "a kill before commit " << n << " of " << commits << " leaves " << key
                                             << " half as before, half as the close left it";
        }
    }
}

// The close saves twice: every setting first (the close save), then what the
// parts keep as they end (the exit save). On a disk with room for the smaller
// exit save but not for the close save, the refused close save leaves the room
// it took in the store's log, where the exit save would fit. It does not land
// alone: the store is left as before, whole, as a kill before the first save
// leaves it, never with the end's keys new and the close's old, as no kill
// leaves it.
TEST(ShutDownProgramTest, OnADiskTooFullForTheCloseSaveTheExitSaveDoesNotLandAlone) {
    zelvo::test::SmallDisk disk(8 * 1024 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.error();
    const fs::path store = disk.folder() / "registry.db";
    writeStoreThatSkipsTheDisclaimer(store);
    const std::map<std::string, std::string> environment = {{"ZELVO_REGISTRY", store.string()}};
    {
        // A first run leaves every key the close writes in the store.
        Plotter first(nullptr, {}, environment);
        ASSERT_TRUE(waitUntilRunning(first)) << first.output();
        first.signal(SIGTERM);
        ASSERT_EQ(first.waitForExit(ProgramEndLimit), 0) << first.output();
    }
    // A second shows how much each save adds to the store's log.
    std::uintmax_t closeSave = 0;
    std::uintmax_t exitSave = 0;
    {
        const fs::path watch = freshDir("store-watch");
        std::map<std::string, std::string> watched = environment;
        watched["LD_PRELOAD"] = STORE_COMMIT_WATCH;
        watched["ZELVO_TEST_STORE_WATCH"] = watch.string();
        Plotter measured(nullptr, {}, watched);
        ASSERT_TRUE(waitUntilRunning(measured)) << measured.output();
        ASSERT_TRUE(changeEveryDword(store));
        std::ofstream(watch / "armed").flush();
        measured.signal(SIGTERM);
        ASSERT_EQ(measured.waitForExit(ProgramEndLimit), 0) << measured.output();
        ASSERT_EQ(readText(watch / "events"), "commit 1\ncommit 2\nclose\n");
        const auto log = [&](const char* copy) { return fs::file_size(watch / copy / "registry.db-wal"); };
        closeSave = log("2") - log("1");
        exitSave = log("close") - log("2");
        ASSERT_GT(closeSave, exitSave + 8192) << "no disk takes the exit save and not the close save";
    }

    Plotter plotter(nullptr, {}, environment);
    ASSERT_TRUE(waitUntilRunning(plotter)) << plotter.output();
    ASSERT_TRUE(changeEveryDword(store));
    const StoreImage before = readStoreImage(store);
    disk.fill();
    disk.shrinkFillerBy((closeSave + exitSave) / 2);
    plotter.signal(SIGTERM);
    ASSERT_EQ(plotter.waitForExit(ProgramEndLimit), 0) << plotter.output();
    disk.empty();

    const StoreImage after = readStoreImage(store);
    const auto changed = [&](const char* key) {
        return before.count(key) == 0 || after.count(key) == 0 || before.at(key) != after.at(key);
    };
    ASSERT_FALSE(changed("SOFTWARE\\Zelvo\\Zelvo-C III\\Kernal Settings")) << "the disk took the close save";
    for (const char* key : {"SOFTWARE\\Zelvo\\Zelvo-C III\\Route Manager\\Route Details",
                            "SOFTWARE\\Zelvo\\Zelvo-C III\\DepthDB", "SOFTWARE\\Zelvo\\Zelvo-C III\\GPS View"})
        EXPECT_FALSE(changed(key)) << key << " is saved at the end though the close save was not";
}

// What the system says of an error in the language the plotter inherits from the
// environment, as the plotter itself says it.
std::string plotterErrorText(int error) {
    const locale_t environment = ::newlocale(LC_MESSAGES_MASK, "", static_cast<locale_t>(nullptr));
    if (environment == static_cast<locale_t>(nullptr)) return std::strerror(error);
    std::string text = ::strerror_l(error, environment);
    ::freelocale(environment);
    return text;
}

// A settings store that may be read but not written (an immutable file, a store
// on a read-only mount, another user's file in a folder they share), or a
// folder where the store should be: the plotter says once, in a box at its
// start, what it will not keep, and runs on the settings it could read. Nothing
// of the store changes and nothing is added beside it: another user's store is
// written by its owner afterwards as before.
TEST(ShutDownProgramTest, ASettingsStoreThatCannotBeWrittenIsToldOnceAtTheStart) {
    enum class Store { Immutable, OnReadOnlyMount, AnotherUsers, AFolder };
    struct Case {
        const char* what;
        Store store;
        const char* told;  // what the box says of the file
        int error;         // why, as the system says it in the plotter's language
    };
    const Case cases[] = {
        {"an immutable store", Store::Immutable, "cannot be written", EPERM},
        {"a store on a read-only mount", Store::OnReadOnlyMount, "cannot be written", EROFS},
        {"another user's store", Store::AnotherUsers, "cannot be written", EACCES},
        {"a folder at the store's path", Store::AFolder, "cannot be opened", EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<zelvo::test::SmallDisk> disk;
        if (c.store == Store::OnReadOnlyMount) {
            disk = std::make_unique<zelvo::test::SmallDisk>(1024 * 1024);
            if (!disk->ok()) {
                std::printf("[ skipped  ] %s: %s\n", c.what, disk->error().c_str());
                continue;
            }
        }
        const bool asSecondUser = c.store == Store::AnotherUsers && ::geteuid() == 0;
        std::unique_ptr<zelvo::test::SharedFolder> shared;
        if (asSecondUser) {
            shared = std::make_unique<zelvo::test::SharedFolder>();
            if (!shared->ok()) {
                std::printf("[ skipped  ] %s: %s\n", c.what, shared->why().c_str());
                continue;
            }
        }
        const fs::path folder = disk ? disk->folder() : shared ? shared->path() : freshDir("settings");
        const fs::path store = folder / "registry.db";
        if (c.store == Store::AFolder) fs::create_directories(store);
        else writeStoreThatSkipsTheDisclaimer(store);
        std::unique_ptr<ImmutableFile> immutable;
        std::string program;
        std::vector<std::string> arguments;
        switch (c.store) {
        case Store::Immutable:
            immutable = std::make_unique<ImmutableFile>(store);
            if (!immutable->error().empty()) {
                std::printf("[ skipped  ] %s: %s\n", c.what, immutable->error().c_str());
                continue;
            }
            break;
        case Store::OnReadOnlyMount:
            ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
                << std::strerror(errno);
            break;
        case Store::AnotherUsers:
            fs::permissions(store, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            if (asSecondUser) {
                // The super-user's rights would write it anyway: the plotter runs
                // without them, on a file of another user.
                fs::permissions(store, fs::perms::owner_write, fs::perm_options::add);
                ASSERT_EQ(::chown(store.c_str(), zelvo::test::NobodyId, zelvo::test::NobodyId), 0) << std::strerror(errno);
                program = "/usr/bin/setpriv";
                arguments = {"--inh-caps=-all", "--bounding-set=-all", "--", ZELVOC_PATH};
            }
            break;
        case Store::AFolder: break;
        }
        const std::string before = fs::is_regular_file(store) ? readText(store) : std::string();
        const std::vector<std::string> folderBefore = folderEntries(folder);
        const std::map<std::string, std::string> environment = {{"ZELVO_REGISTRY", store.string()}};

        // Where no one answers boxes, the plotter says what it shows.
        Plotter told(nullptr, arguments, environment, program);
        ASSERT_TRUE(waitUntilRunning(told)) << told.output();
        told.signal(SIGTERM);
        ASSERT_EQ(told.waitForExit(ProgramEndLimit), 0) << told.output();
        const std::string text = std::string("[message box] Error: The settings file ") + store.string() + " " + c.told +
                                 " (" + plotterErrorText(c.error) + ").";
        EXPECT_EQ(occurrences(told.output(), text), 1u) << told.output();
        EXPECT_EQ(occurrences(told.output(), "[message box]"), 1u) << told.output();

        // On a screen the box is there to be seen.
        XDisplay display;
        Plotter plotter(&display, arguments, environment, program);
        const std::optional<zelvo::test::XWindow> box = display.waitForWindow("Error", ProgramStartLimit);
        ASSERT_TRUE(box) << plotter.output();
        zelvo::test::keepScreenshot(display.screenshot(), std::string("ShutDownProgramTest-store-") + c.what);
        ASSERT_TRUE(display.typeKeys(*box, {"Return"}));
        ASSERT_TRUE(waitUntilRunning(plotter)) << plotter.output();
        plotter.signal(SIGTERM);
        ASSERT_EQ(plotter.waitForExit(ProgramEndLimit), 0) << plotter.output();

        if (c.store == Store::AFolder) {
            EXPECT_TRUE(fs::is_directory(store));
            EXPECT_TRUE(fs::is_empty(store));
        } else {
            EXPECT_EQ(readText(store), before) << "the store is as it was";
        }
        EXPECT_EQ(folderEntries(folder), folderBefore) << "nothing was made beside the store";
        if (asSecondUser) {
            const int ownerWrites = zelvo::test::runUnprivileged(
                [&] {
                    zelvo::platform::SettingsStore owners(store);
                    return !owners.isReadOnly() && owners.writeDword(ProductRegistryKey, "owner was here", 1) ? 0 : 1;
                },
                zelvo::test::NobodyId);
            EXPECT_EQ(ownerWrites, 0) << "the owner may write the store after the second user's runs";
        }
    }
}

// The points and notes files of a map that a newer program wrote are set aside
// at the start, as they were, and the user is told; new files take their place,
// so that the map takes points and notes again, and keeps them over the next
// start of the plotter, which finds nothing more to set aside.
TEST(ShutDownProgramTest, MapFilesOfANewerProgramAreSetAsideAndTheMapTakesPointsAndNotesAgain) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    const fs::path base = freshDir("newer-map") / "Plot";
    const fs::path map = base / "Nyere";
    const std::string header(std::string("\x01\0\0\0\0\0\0\0\0\0\0\0", 12));
    writeText(map / "folderindex.dat", std::string(4, '\0'));
    writeText(map / "description.dat", std::string(4, '\0'));
    for (const char* name : {"raster.dat", "lines.dat"}) writeText(map / name, header);
    // Version 2, its own id counters (40 points, 7 notes) and records unknown here.
    std::string points = std::string("\x02\0\0\0\x28\0\0\0\0\0\0\0", 12) + std::string(3 * 129, '\x5A');
    std::string notes = std::string("\x02\0\0\0\x07\0\0\0\0\0\0\0", 12) + std::string(2 * 260, '\x33');
    writeText(map / "points.dat", points);
    writeText(map / "notes.dat", notes);
    ASSERT_TRUE(setFastPlotPath(base.string() + "/"));

    {
        XDisplay display;
        Plotter plotter(&display);
        const std::optional<zelvo::test::XWindow> box = display.waitForWindow("FATAL ERROR", ProgramStartLimit);
        ASSERT_TRUE(box) << plotter.output();
        zelvo::test::keepScreenshot(display.screenshot(), "ShutDownProgramTest-newer-map-files");
        ASSERT_TRUE(display.typeKeys(*box, {"Escape"}));
        ASSERT_TRUE(waitUntilRunning(plotter)) << plotter.output();
        plotter.signal(SIGTERM);
        ASSERT_EQ(plotter.waitForExit(ProgramEndLimit), 0) << plotter.output();
    }
    EXPECT_EQ(readText(map / "points-1.dat"), points);
    EXPECT_EQ(readText(map / "notes-1.dat"), notes);

    FastPlotDB::getInstance();
    FastPoint point;
    point.setPosition(GeoPos(55.5, 11.25));
    point.attributes.symbolActive = true;
    ASSERT_TRUE(FastPlotDB::addFastPoint("Nyere", point));
    FastNote note(-1, "Bøje ved indsejlingen");
    ASSERT_TRUE(FastPlotDB::addFastNote("Nyere", note));
    FastPlotDB::release();
    // The ids of the set-aside files are not handed out again.
    EXPECT_EQ(point.getId(), 40);
    EXPECT_EQ(note.getId(), 8);

    // A fresh plotter starts without a word (a box would keep it from running).
    Plotter again(nullptr);
    ASSERT_TRUE(waitUntilRunning(again)) << again.output();
    again.signal(SIGTERM);
    ASSERT_EQ(again.waitForExit(ProgramEndLimit), 0) << again.output();
    EXPECT_EQ(occurrences(again.output(), "[message box]"), 0u) << again.output();

    FastPlotDB::getInstance();
    const std::unique_ptr<FastPoint> stored = FastPlotDB::getFastPoint("Nyere", point.getId());
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->getLat(), 55.5);
    std::string text;
    EXPECT_TRUE(FastPlotDB::getNote("Nyere", note.getId(), text));
    EXPECT_EQ(text, "Bøje ved indsejlingen");
    FastPlotDB::release();
    EXPECT_EQ(readText(map / "points-1.dat"), points);
    EXPECT_EQ(readText(map / "notes-1.dat"), notes);
    EXPECT_FALSE(fs::exists(map / "points-2.dat"));
    EXPECT_FALSE(fs::exists(map / "notes-2.dat"));
}
