// The real ZelvoC at the edges of its run: told to end while a question is open
// or while the update check waits for a server that stalls or trickles, started
// on a program folder that an update killed while it installed left behind, or
// on a settings store it cannot use. Seen from outside, as in PlotterProgramTest.
#include "PlotterProcess.h"

#include "../Internet/LocalServer.h"
#include "../Internet/TransferTestSupport.h"
#include "AutoUpdate/UpdateLayout.h"
#include "AutoUpdate/UpdateRecovery.h"
#include "ComPort/ComPortSettings.h"
#include "Registry/ProgramVersion.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "platform/SettingsStore.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sqlite3.h>
#include <sstream>
#include <string>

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

constexpr auto ProgramStartLimit = 60s;
constexpr auto ProgramEndLimit = 30s;
constexpr char GpsSettingsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Primary GPS";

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
    ASSERT_TRUE(writeRegistryInt(GpsSettingsKey, "com port no", ComPortSettings::SimulatedPortNo));
    ASSERT_TRUE(writeRegistryInt(GpsSettingsKey, "pos type", 2));
    ASSERT_TRUE(writeRegistryDouble(GpsSettingsKey, "lat", 50.0));
    ASSERT_TRUE(writeRegistryDouble(GpsSettingsKey, "lon", 2.0));
}

bool gpsSavedAtTheFix() {
    double lat = 0.0;
    double lon = 0.0;
    return readRegistryDouble(GpsSettingsKey, "lat", lat) && readRegistryDouble(GpsSettingsKey, "lon", lon) &&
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

} // namespace shutdown_test

using namespace shutdown_test;

// The update check's question "download the update?" answers Yes by default.
// A termination signal while it is open answers it No: the updater is never
// fetched, and the program ends the ordinary way.
TEST(ShutDownProgramTest, ATerminationSignalAnswersAnOpenYesQuestionWithNo) {
    zelvo::test::bypassProxies();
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
    zelvo::test::bypassProxies();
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
    zelvo::test::bypassProxies();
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
