/*
 * Runs UpdaterDownload against a local server through its three steps: finding a higher build,
 * fetching the updater with its signature, and starting it. The fixture makes a fresh program
 * folder that trusts the test's key and points the settings at the server; the tests then change
 * what is served or trusted. Failures are told apart by result and error text, and by what is left
 * on disk. The last test lets the real updater install a published build.
 */
#include "AutoUpdate/UpdaterDownload.h"

#include "AutoUpdate/UpdateLayout.h"
#include "Exceptions/LogFileTestSupport.h"
#include "Registry/ProgramVersion.h"
#include "UpdateServerFixture.h"
#include "platform/NamedMutex.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace zelvo::test;

namespace {

// Tests both serve and sign the updater under this path, so a fetch verifies only if it asks for
// exactly the same one.
const std::string UpdaterRequest = updateVersionFolder(ProgramVersionNumber, ProgramReleaseNumber) + "Varnok.exe";

class UpdaterDownloadTest : public testing::Test {
protected:
    // The settings are written before getAutoUpdateInfo() is called, so the version text is on
    // record by the time m_installed is filled.
    void SetUp() override {
        m_program = freshDir("program");
        // The "update-check" folder itself is not made here; a download has to cope with its
        // absence.
        m_work = freshDir("work") / "update-check";
        m_key.installAsTrustedKey(m_program);
        setUpdateSettings(m_program, m_server.settingValue());
        ASSERT_TRUE(AutoUpdateUtil::getAutoUpdateInfo(m_installed));
    }

    // The server setting is read on each call, so a test that changes it must do so before calling
    // this. EXPECT is used because ASSERT cannot leave a function that returns a value.
    UpdaterDownload download() {
        std::string server;
        std::string error;
        EXPECT_TRUE(readUpdateServer(server, error)) << error;
        return UpdaterDownload(server, m_program, m_work);
    }

    UpdateServerRoot m_server;
    TestSigningKey m_key;
    fs::path m_program;
    fs::path m_work;
    AutoUpdateInfo m_installed;
};

} // namespace

TEST_F(UpdaterDownloadTest, OffersOnlyAHigherBuildFromAFreshList) {
    const std::string buildList = updateTypeFolder(3, 4, installedTypeFolderName()) + "builds.txt";
    struct Case {
        const char* what;
        const char* list;  // null: the server has none
        // Finding nothing newer is Done with -1, while an unreachable list is Failed with -1. Only
        // the result tells them apart.
        UpdaterDownload::Result result;
        int latest;
    };
    const Case cases[] = {
        {"a higher build", "1,2,7\n", UpdaterDownload::Result::Done, 7},
        {"the installed build only", "0,1", UpdaterDownload::Result::Done, -1},
        {"no list on the server", nullptr, UpdaterDownload::Result::Failed, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The server folder lives through all the cases, so the list of the case before has to be
        // replaced or removed.
        if (c.list) m_server.put(buildList, c.list);
        else m_server.remove(buildList);
        // A list of an earlier run never answers for this one.
        fs::create_directories(m_work);
        // Were this file used, latest would come out as 99 and not as 7 or -1.
        writeFileText(m_work / "builds.txt", "99");

        std::vector<int> percents;
        // Starting from 0 shows that the call itself sets -1 when there is nothing to offer.
        int latest = 0;
        auto check = download();
        EXPECT_EQ(check.fetchLatestBuild(m_installed, [&](int p) { percents.push_back(p); return true; }, latest),
                  c.result);
        EXPECT_EQ(latest, c.latest);
        // This has to be an ASSERT, since back() on an empty vector is undefined. A failed
        // download also ends its progress at 100.
        ASSERT_FALSE(percents.empty());
        EXPECT_EQ(percents.back(), 100);
        for (int p : percents) EXPECT_TRUE(p >= 0 && p <= 100) << p;
        if (c.result == UpdaterDownload::Result::Failed) {
            EXPECT_NE(check.errorText().find("invalid status code (404)"), std::string::npos) << check.errorText();
        }
    }
}

TEST_F(UpdaterDownloadTest, CancelledDownloadIsLogged) {
    // The log keeps the folder of its first use; this test's program folder is a fresh one.
    Logger::release();
    startLogCapture();
    m_server.put(updateTypeFolder(3, 4, installedTypeFolderName()) + "builds.txt", "1,2,7");
    int latest = 0;
    // The callback cancels by returning false. The list offers build 7, so the -1 below comes from
    // the cancelling and not from a lack of news.
    EXPECT_EQ(download().fetchLatestBuild(m_installed, [](int) { return false; }, latest),
              UpdaterDownload::Result::Cancelled);
    EXPECT_EQ(latest, -1);
    EXPECT_NE(readLogFile().find("user canceled download of updates"), std::string::npos);
}

// A server that announces or sends more than a list or the updater may hold is
// cut off, and what it sent does not stay in the cache folder.
TEST_F(UpdaterDownloadTest, ALyingServerIsCutOffAndLeavesNothingInTheCacheFolder) {
    struct Case {
        const char* what;
        const char* mode;
        bool updater;  // else the build list
        const char* error;
    };
    // 10737418240 is 10 × 1024³. The limits are 65536 bytes (64 KiB) for a build list and 67108864
    // (64 MiB) for the updater. An announced size is refused as such; without one, the bytes that
    // arrive have to be held to the limit.
    const Case cases[] = {
        {"a build list of 10 GiB announced", "huge", false, "is announced with 10737418240 bytes"},
        {"a build list without end", "endless", false, "more than the 65536 bytes"},
        {"an updater of 10 GiB announced", "huge", true, "is announced with 10737418240 bytes"},
        {"an updater without end", "endless", true, "more than the 67108864 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode becomes the first step of the request paths, which is how a case picks the
        // server's behaviour. download() must follow, because it reads this setting.
        setUpdateSettings(m_program, m_server.settingValue() + "/" + c.mode);
        auto check = download();
        int latest = 0;
        const auto result = c.updater ? check.fetchUpdater([](int) { return true; })
                                      : check.fetchLatestBuild(m_installed, [](int) { return true; }, latest);
        EXPECT_EQ(result, UpdaterDownload::Result::Failed);
        EXPECT_NE(check.errorText().find(c.error), std::string::npos) << check.errorText();
        // is_empty() throws for a missing folder, so the cache folder itself must exist and only
        // its contents must be gone.
        EXPECT_TRUE(fs::is_empty(m_work)) << "nothing of it is kept";
        EXPECT_FALSE(fs::exists(m_program / UpdaterFileName));
    }
}

TEST_F(UpdaterDownloadTest, KeepsAndStartsOnlyAVerifiedUpdater) {
    const std::string program = "#!/bin/sh\nexit 0\n";
    const TestSigningKey stranger;
    struct Case {
        const char* what;
        std::string served;     // the program as the server has it
        std::string signature;  // empty: none on the server
        bool trusted;           // the program folder trusts the publisher's key
        const char* reason;
    };
    // Each case spoils one condition: the bytes, the key, the signed path, the presence of a
    // signature, or the trust in the key. All must fail, each with its own reason.
    const Case cases[] = {
        {"changed after signing", program + "rm -rf /\n", m_key.sign(UpdaterRequest, program), true,
         "does not verify"},
        {"signed by another key", program, stranger.sign(UpdaterRequest, program), true, "does not verify"},
        {"signed for another path", program, m_key.sign("/autoupdatev3r5/Varnok.exe", program), true,
         "does not verify"},
        {"without a signature", program, "", true, "invalid status code (404)"},
        {"with no trusted key", program, m_key.sign(UpdaterRequest, program), false, "no trusted update key"},
    };
    // An updater of an earlier run stays as it is.
    writeFileText(m_program / "Varnok", "old");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.put(UpdaterRequest, c.served);
        // Signature and key file outlast a case, so both are set anew each time. Otherwise the
        // case without a signature would find the one left by the case before.
        if (c.signature.empty()) m_server.remove(UpdaterRequest + ".sig");
        else m_server.put(UpdaterRequest + ".sig", c.signature);
        if (c.trusted) m_key.installAsTrustedKey(m_program);
        else writeFileText(m_program / "update-keys.pub", "# none\n");

        auto fetch = download();
        EXPECT_EQ(fetch.fetchUpdater(nullptr), UpdaterDownload::Result::Failed);
        EXPECT_NE(fetch.errorText().find(c.reason), std::string::npos) << fetch.errorText();
        // The program is served as Varnok.exe but kept as Varnok. The old content shows that a
        // refused download never replaced it.
        EXPECT_EQ(readWholeFile(m_program / "Varnok"), "old");
        // An updater does lie in the folder, but it is not the one this object verified, so it
        // must not start.
        EXPECT_FALSE(fetch.startUpdater());
    }

    // Verified: saved executable, and started.
    m_key.installAsTrustedKey(m_program);
    m_server.putSigned(UpdaterRequest, program, m_key);
    auto fetch = download();
    EXPECT_FALSE(fetch.startUpdater()) << "nothing fetched yet";
    ASSERT_EQ(fetch.fetchUpdater(nullptr), UpdaterDownload::Result::Done) << fetch.errorText();
    EXPECT_EQ(readWholeFile(m_program / "Varnok"), program);
    // HTTP carries no file mode, so the download has to set the execute permission itself.
    EXPECT_EQ(fs::status(m_program / "Varnok").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    // A file changed after the check is not started.
    writeFileText(m_program / "Varnok", program + "# changed\n");
    // Starting checks the file again rather than relying on the earlier fetch. With the verified
    // bytes back in place it starts; rewriting a file in place keeps its mode, so it is still
    // executable.
    EXPECT_FALSE(fetch.startUpdater());
    writeFileText(m_program / "Varnok", program);
    EXPECT_TRUE(fetch.startUpdater()) << fetch.errorText();
}

// The whole road of an update: the plotter's check finds the build, fetches and
// verifies the real updater and starts it; the updater waits while the plotter
// still holds its mutex, then installs the build.
TEST_F(UpdaterDownloadTest, StartedUpdaterInstallsTheBuildOnceThePlotterHasEnded) {
    m_server.putSigned(UpdaterRequest, readWholeFile(VARNOK_PATH), m_key);
    // Build 7 has two archives: one replaces notes.txt and adds a file in a new folder, the other
    // holds a script whose Unix mode 0755 sits in the upper 16 bits of its attributes. keep.txt is
    // in neither and must survive.
    publishBuild(m_server, m_key, 3, 4, 7,
                 {{"a.zip", makeZipArchive("add('notes.txt', b'new notes')\nadd('charts/new.dat', b'chart')")},
                  {"b.zip", makeZipArchive("add('tools/run.sh', b'#!/bin/sh\\n', system=3, attr=0o100755 << 16)")}});
    writeFileText(m_program / "notes.txt", "old notes");
    writeFileText(m_program / "keep.txt", "kept");

    // The test plays the plotter by holding its mutex. The pointer allows it to be released in the
    // middle of the test.
    auto plotterMutex = std::make_unique<zelvo::platform::NamedMutex>(MainProgramMutexName);
    ASSERT_TRUE(plotterMutex->owned());
    auto check = download();
    int latest = -1;
    ASSERT_EQ(check.fetchLatestBuild(m_installed, nullptr, latest), UpdaterDownload::Result::Done);
    ASSERT_EQ(latest, 7);
    ASSERT_EQ(check.fetchUpdater(nullptr), UpdaterDownload::Result::Done) << check.errorText();
    // Taken after the fetch, so the new updater is already part of the picture and only an
    // installation could change it.
    const auto beforeInstall = snapshotFolder(m_program);

    // The output lies outside the program folder; inside it, the file would show up as a change in
    // the snapshot.
    const fs::path output = freshDir("varnok") / "stderr.txt";
    {
        // The block gives the test its own standard error back right after the start, while the
        // updater keeps the file it inherited.
        StandardErrorToFile redirect(output);
        ASSERT_TRUE(check.startUpdater()) << check.errorText();
    }
    // This message shows that the updater has noticed the held mutex. Comparing earlier could pass
    // merely because it had not got that far.
    ASSERT_TRUE(eventually([&] { return readWholeFile(output).find("Zelvo+ Running!") != std::string::npos; }))
        << readWholeFile(output);
    EXPECT_EQ(snapshotFolder(m_program), beforeInstall) << "nothing is installed while the plotter runs";

    // Releasing the mutex is what lets the updater go on.
    plotterMutex.reset();
    ASSERT_TRUE(eventually([&] { return readWholeFile(output).find("Done: Your Zelvo+ has now been updated.") != std::string::npos; }))
        << readWholeFile(output);
    // The updater holds the mutex until it has ended.
    zelvo::platform::NamedMutex afterwards(MainProgramMutexName);
    // The "Done" message appears while the updater is still running, so the files are checked only
    // once the mutex can be taken.
    ASSERT_TRUE(eventually([&] { return afterwards.tryAcquire(); }));

    EXPECT_EQ(readWholeFile(m_program / "notes.txt"), "new notes");
    EXPECT_EQ(readWholeFile(m_program / "charts" / "new.dat"), "chart");
    EXPECT_EQ(readWholeFile(m_program / "keep.txt"), "kept");
    EXPECT_EQ(fs::status(m_program / "tools" / "run.sh").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    // The working folders and the journal of the installation must be gone after a successful run.
    for (const char* leftover : {".varnok-staging", ".varnok-backup", ".varnok-journal"})
        EXPECT_FALSE(fs::exists(m_program / leftover)) << leftover;
}
