/*
 * Runs an FtpUploader against a real FTP server process on this machine and checks the server's
 * folder directly on the disk. A file is queued with addFile and moved along by repeated calls of
 * uploadStep, each with a small time budget; it is stored under a temporary name and then renamed
 * to its own. The tests therefore look at three things after stepping: the final files, temporary
 * names left behind, and the uploader's records and error text. Two tests start a server of their
 * own whose count files show how often it was contacted.
 */
#include "Internet/FtpUploader.h"

#include "LocalServer.h"
#include "TransferTestSupport.h"
#include "support/TestEnv.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace zelvo::test;

namespace {

// Polls the condition every 50 ms until it holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is asked before the clock, so it runs at least once, and a condition that does
    // work, such as an upload step, is driven by this loop.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Each test gets its own empty folders and its own server, so files and refused logins of one test
// cannot reach another.
class FtpUploaderTest : public testing::Test {
protected:
    void SetUp() override {
        bypassProxies();
        m_root = freshDir("ftp-root");
        m_local = freshDir("ftp-local");
        m_server = std::make_unique<LocalServer>("ftp_server.py", std::vector<std::string>{m_root.string()});
    }

    static int countDone(const FtpUploader& uploader) {
        const auto& records = uploader.records();
        // A record is also done when its file was skipped or failed, so this counts settled files,
        // not successful ones.
        return static_cast<int>(std::count_if(records.begin(), records.end(), [](const auto& r) { return r.done; }));
    }

    // Steps until finished; checks that no step completes more than one file
    // (skipped files aside).
    static int stepUntilFinished(FtpUploader& uploader, double budget = 0.1, bool onePerStep = true) {
        int steps = 0;
        // The bound of 1000 steps turns an uploader that never finishes into a failed check
        // instead of a hanging test. Callers therefore still have to check the outcome.
        while (!uploader.isFinished() && steps < 1000) {
            const int before = countDone(uploader);
            uploader.uploadStep(budget);
            if (onePerStep) {
                EXPECT_LE(countDone(uploader), before + 1) << "one file per step";
            }
            ++steps;
        }
        return steps;
    }

    // Reads the folder the server serves, not a listing over FTP, so it needs no connection of its
    // own. It goes into subfolders because a temporary file lies beside its final name.
    std::vector<std::string> temporaryFilesOnServer() const {
        std::vector<std::string> left;
        for (const auto& item : fs::recursive_directory_iterator(m_root))
            if (item.path().filename().string().find(FtpUploader::TemporarySuffix) != std::string::npos)
                left.push_back(item.path().string());
        return left;
    }

    fs::path m_root;
    fs::path m_local;
    std::unique_ptr<LocalServer> m_server;
};

} // namespace

TEST_F(FtpUploaderTest, NothingQueuedIsFinishedAtOnce) {
    FtpUploader uploader(m_server->address(), "skipper", "secret");
    EXPECT_TRUE(uploader.isFinished());
    // False here means that nothing is left to do; only hasFailed tells it from an error.
    EXPECT_FALSE(uploader.uploadStep(0.1));
    EXPECT_FALSE(uploader.hasFailed());
}

TEST_F(FtpUploaderTest, FilesArriveUnderTheirNamesOnePerStep) {
    writeFile(m_local / "chart.png", serverPattern(5000));
    writeFile(m_local / "targets.html", "<table></table>");
    writeFile(m_local / "empty.txt", "");
    // The older file under the same name makes the final rename a replacement, which the test
    // checks below.
    writeFile(m_root / "chart.png", "an older picture");
    fs::create_directories(m_root / "web");

    FtpUploader uploader(m_server->address(), "skipper", "secret");
    uploader.addFile("chart.png", (m_local / "chart.png").string());
    // The space in the name and the folder in front of it must both survive the upload; the folder
    // was created above, on the server's side.
    uploader.addFile("web/targets table.html", (m_local / "targets.html").string());
    uploader.addFile("empty.txt", (m_local / "empty.txt").string());
    EXPECT_FALSE(uploader.isFinished());

    const int steps = stepUntilFinished(uploader);
    // At most one file is completed in a step, so three files need at least three.
    EXPECT_GE(steps, 3);
    EXPECT_FALSE(uploader.hasFailed()) << uploader.getErrorText();
    EXPECT_EQ(readFile(m_root / "chart.png"), serverPattern(5000)) << "the rename replaces the older file";
    EXPECT_EQ(readFile(m_root / "web" / "targets table.html"), "<table></table>");
    EXPECT_TRUE(fs::exists(m_root / "empty.txt"));
    EXPECT_EQ(fs::file_size(m_root / "empty.txt"), 0u);
    EXPECT_TRUE(temporaryFilesOnServer().empty());
    EXPECT_EQ(uploader.records()[0].temporaryRemoteName, "chart.png_zqtmp");
    EXPECT_EQ(uploader.records()[0].bytesTransferred, 5000u);
    EXPECT_FALSE(uploader.uploadStep(0.1)) << "nothing left to do";
}

TEST_F(FtpUploaderTest, LargeFileContinuesAcrossManyShortSteps) {
    const std::string big = serverPattern(3 * 1024 * 1024);
    writeFile(m_local / "big.bin", big);
    FtpUploader uploader(m_server->address(), "skipper", "secret");
    uploader.addFile("big.bin", (m_local / "big.bin").string());
    // With a budget of 0.001 the 3145728 bytes must span several steps, so the transfer has to
    // resume where the last step left it. Comparing the whole content would show a piece lost or
    // sent twice between steps.
    const int steps = stepUntilFinished(uploader, 0.001);
    EXPECT_GT(steps, 1);
    EXPECT_FALSE(uploader.hasFailed()) << uploader.getErrorText();
    EXPECT_EQ(readFile(m_root / "big.bin"), big);
    EXPECT_TRUE(temporaryFilesOnServer().empty());
}

TEST_F(FtpUploaderTest, MissingLocalFileIsSkippedAndReported) {
    writeFile(m_local / "present.txt", "here");
    FtpUploader uploader(m_server->address(), "skipper", "secret");
    const fs::path missing = m_local / "missing.txt";
    uploader.addFile("missing.txt", missing.string());
    uploader.addFile("present.txt", (m_local / "present.txt").string());
    // The check of one file per step is off: the missing file is settled without a transfer, so
    // the next one may be completed in the same step.
    stepUntilFinished(uploader, 0.1, false);
    EXPECT_FALSE(fs::exists(m_root / "missing.txt"));
    EXPECT_TRUE(temporaryFilesOnServer().empty());
    EXPECT_EQ(readFile(m_root / "present.txt"), "here");
    EXPECT_TRUE(uploader.hasFailed());
    // The text is compared as a whole, so it also shows that the second file added no error.
    EXPECT_EQ(uploader.getErrorText(), "could not open local file: " + missing.string() + "\r\n");
}

// A server that cannot be reached is no failure of the file: the record stays open, and the
// refusal flag, which is kept for logins, stays unset.
TEST_F(FtpUploaderTest, AnAbsentServerIsTriedAgainEveryStep) {
    writeFile(m_local / "chart.png", "png");
    FtpUploader uploader("127.0.0.1:" + std::to_string(unusedPort()), "skipper", "secret");
    uploader.addFile("chart.png", (m_local / "chart.png").string());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(uploader.uploadStep(0.1));
    EXPECT_FALSE(uploader.isFinished());
    EXPECT_FALSE(uploader.records()[0].done);
    EXPECT_FALSE(uploader.isLoginRefused());
}

// A server that refuses the login is not asked again at every step: the next
// try waits a pause, and the file stays queued for it.
TEST_F(FtpUploaderTest, ARefusedLoginIsTriedAgainOnlyAfterAPause) {
    const fs::path connections = freshDir("ftp-count") / "connections";
    // This server replaces the fixture's for the test, since only it was told to write its number
    // of connections to a file.
    LocalServer server("ftp_server.py", {m_root.string(), (m_root.parent_path() / "unused-status").string(),
                                         "--connections", connections.string()});
    const auto connectionsMade = [&] {
        // The number stays -1 while the file does not exist, so that cannot be taken for a count
        // of zero connections.
        int count = -1;
        std::ifstream(connections) >> count;
        return count;
    };
    writeFile(m_local / "chart.png", "png");
    FtpUploader uploader(server.address(), "skipper", "wrong password");
    uploader.addFile("chart.png", (m_local / "chart.png").string());
    // Connecting and logging in may take several short steps, so the loop runs until the refusal
    // is known, at most 100 times.
    for (int i = 0; i < 100 && !uploader.isLoginRefused(); ++i) EXPECT_FALSE(uploader.uploadStep(0.1));
    ASSERT_TRUE(uploader.isLoginRefused());
    ASSERT_EQ(connectionsMade(), 1);
    // These steps come directly after the refusal and so fall within the pause; the unchanged
    // count proves that they opened no connection.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(uploader.uploadStep(0.1));
    EXPECT_EQ(connectionsMade(), 1) << "steps during the pause leave the server alone";
    EXPECT_FALSE(uploader.isFinished());
    EXPECT_FALSE(uploader.records()[0].done);
    // After the pause it is tried again.
    EXPECT_TRUE(waitUntil(
        [&] {
            // The uploader does its work inside uploadStep, so the wait itself has to keep
            // stepping or the second try would never come.
            uploader.uploadStep(0.1);
            return connectionsMade() >= 2;
        },
        std::chrono::seconds(60)));
    EXPECT_TRUE(uploader.isLoginRefused());
    EXPECT_FALSE(fs::exists(m_root / "chart.png"));
    EXPECT_TRUE(temporaryFilesOnServer().empty());
}

// The temporary name of a file whose upload failed is deleted beside the next
// steps: a step never waits for a new connection to the server for it. Here the
// server takes every connection after the first and never answers it.
TEST_F(FtpUploaderTest, TheCleanUpOfAFailedUploadNeverHoldsAStep) {
    const fs::path held = freshDir("ftp-held") / "held";
    LocalServer server("ftp_server.py", {m_root.string(), (m_root.parent_path() / "unused-status").string(),
                                         "--hold-from", "2", "--held", held.string()});
    writeFile(m_local / "chart.png", "new picture");
    writeFile(m_root / "chart.png", "older picture");
    FtpUploader uploader(server.address(), "deckhand", "secret");  // may store, may not rename
    uploader.addFile("chart.png", (m_local / "chart.png").string());
    stepUntilFinished(uploader);
    ASSERT_TRUE(uploader.isFinished());
    EXPECT_TRUE(uploader.hasFailed());
    // Connections after the first get no answer, so the temporary file can only have been deleted
    // over the one that stored it.
    EXPECT_TRUE(temporaryFilesOnServer().empty());
    EXPECT_EQ(readFile(m_root / "chart.png"), "older picture");
    // Both numbers start at -1, so a status file that is missing or cut short fails the check
    // below instead of passing as zero.
    int heldOpen = -1;
    int givenUp = -1;
    std::ifstream(held) >> heldOpen >> givenUp;
    EXPECT_EQ(givenUp, 0) << "no step waited out a connection that was never answered";
}

TEST_F(FtpUploaderTest, FailedRenameIsReportedAndTheOlderFileStays) {
    writeFile(m_local / "chart.png", "new picture");
    fs::create_directories(m_root / "taken");
    writeFile(m_root / "chart.png", "older picture");
    struct Case {
        const char* what;
        const char* user;
        const char* remote;
    };
    const Case cases[] = {
        {"user without rename permission", "deckhand", "chart.png"},
        {"name held by a folder", "skipper", "taken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FtpUploader uploader(m_server->address(), c.user, "secret");
        uploader.addFile(c.remote, (m_local / "chart.png").string());
        bool anyStepFailed = false;
        // The step stands on the right of |=, which does not short-circuit, so stepping goes on
        // after the first failure has been noted.
        for (int i = 0; i < 100 && !uploader.isFinished(); ++i) anyStepFailed |= !uploader.uploadStep(0.1);
        EXPECT_TRUE(uploader.isFinished());
        EXPECT_TRUE(anyStepFailed);
        EXPECT_TRUE(uploader.hasFailed());
        const std::string expected = std::string("could not rename ") + c.remote + "_zqtmp to " + c.remote;
        // Only the start is compared, for example "could not rename chart.png_zqtmp to chart.png";
        // what follows it is left open.
        EXPECT_EQ(uploader.getErrorText().rfind(expected, 0), 0u) << uploader.getErrorText();
        EXPECT_TRUE(temporaryFilesOnServer().empty());
    }
    EXPECT_EQ(readFile(m_root / "chart.png"), "older picture");
    EXPECT_TRUE(fs::is_directory(m_root / "taken"));
}

// FTP commands end at a line break, so this name, sent as it is, would end its own command and
// start a second one that deletes important.txt.
TEST_F(FtpUploaderTest, NamesWithLineBreaksAreRefused) {
    writeFile(m_local / "chart.png", "png");
    FtpUploader uploader(m_server->address(), "skipper", "secret");
    uploader.addFile("chart.png\r\nDELE important.txt", (m_local / "chart.png").string());
    writeFile(m_root / "important.txt", "keep");
    stepUntilFinished(uploader);
    EXPECT_TRUE(uploader.hasFailed());
    EXPECT_EQ(readFile(m_root / "important.txt"), "keep");
    // The one entry left is important.txt: nothing was stored, neither under the part before the
    // line break nor under a temporary name.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root), fs::directory_iterator()), 1);
}
