// Downloads on a thread of their own, against servers that answer well, stall,
// trickle or send more than a file may hold. The test's own thread stands for
// the GUI thread: it is never held up, whatever the server does.
#include "Internet/BackgroundDownload.h"

#include "LocalServer.h"
#include "TransferTestSupport.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>

namespace fs = std::filesystem;
using namespace zelvo::test;
using namespace std::chrono_literals;

namespace {

class BackgroundDownloadTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        bypassProxies();
        s_root = new fs::path(freshDir("web"));
        writeFile(*s_root / "chart.bin", serverPattern(300000));
        s_server = new LocalServer("http_server.py", {s_root->string()});
    }
    static void TearDownTestSuite() {
        delete s_server;
        delete s_root;
    }

    // Waits for the end as a caller with a window does: in short waits between
    // which it does its own work (here: counts them).
    static int waitsUntilFinished(BackgroundDownload& download) {
        int waits = 0;
        while (!download.waitFor(50ms)) ++waits;
        return waits;
    }

    fs::path m_local = freshDir("download");
    static fs::path* s_root;
    static LocalServer* s_server;
};
fs::path* BackgroundDownloadTest::s_root = nullptr;
LocalServer* BackgroundDownloadTest::s_server = nullptr;

} // namespace

TEST_F(BackgroundDownloadTest, FetchesTheFilesWhileTheCallerGoesOn) {
    BackgroundDownload download(s_server->address());
    download.addFile("/chart.bin", (m_local / "chart.bin").string(), 300000);
    download.addFile("/slow/20000", (m_local / "slow.bin").string());
    download.start();
    const int waits = waitsUntilFinished(download);
    EXPECT_GT(waits, 0) << "the slow file took the caller several waits, not one blocked call";
    EXPECT_FALSE(download.hasFailed()) << download.errorText();
    EXPECT_EQ(download.progress(), 100.0);
    EXPECT_EQ(readFile(m_local / "chart.bin"), serverPattern(300000));
    EXPECT_EQ(readFile(m_local / "slow.bin"), serverPattern(20000));
}

// A server that takes the request and never answers holds nobody up; the
// caller's cancel ends the download.
TEST_F(BackgroundDownloadTest, AServerThatNeverAnswersIsCancelledAtOnce) {
    BackgroundDownload download(s_server->address());
    download.addFile("/stall/builds.txt", (m_local / "builds.txt").string());
    download.start();
    EXPECT_FALSE(download.waitFor(300ms)) << "the server has not answered";
    EXPECT_FALSE(download.isFinished());
    download.cancel();
    ASSERT_TRUE(download.waitFor(30s));
    EXPECT_TRUE(download.hasFailed());
    EXPECT_TRUE(download.wasCancelled());
    EXPECT_NE(download.errorText().find("cancelled"), std::string::npos) << download.errorText();
}

// The stall time bounds a server that never answers, the total time one that
// keeps the connection alive with a trickle of header lines or of bytes.
TEST_F(BackgroundDownloadTest, StallAndTotalTimeEndAServerThatStallsOrTrickles) {
    struct Case {
        const char* path;
        TransferLimits limits;
        const char* error;
    };
    const Case cases[] = {
        {"/stall/builds.txt", {1.0, 0.0}, "Timeout was reached"},
        {"/tricklehead/builds.txt", {5.0, 2.0}, "took longer than 2 s"},
        {"/trickle/builds.txt", {5.0, 2.0}, "took longer than 2 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        BackgroundDownload download(s_server->address(), c.limits);
        download.addFile(c.path, (m_local / "builds.txt").string());
        download.start();
        ASSERT_TRUE(download.waitFor(60s)) << "the bounds end it";
        EXPECT_TRUE(download.hasFailed());
        EXPECT_FALSE(download.wasCancelled());
        EXPECT_NE(download.errorText().find(c.error), std::string::npos) << download.errorText();
    }
}

// More than a file may hold, announced or sent, is refused, and what arrived of
// it does not stay on the disk.
TEST_F(BackgroundDownloadTest, AFileLargerThanItMayBeIsRefusedAndNotKept) {
    struct Case {
        const char* path;
        const char* error;
    };
    const Case cases[] = {
        {"/huge/list.txt", "is announced with 10737418240 bytes"},
        {"/endless/list.txt", "more than the 1048576 bytes"},
        {"/chart.bin", "is announced with 300000 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const fs::path local = m_local / "list.txt";
        BackgroundDownload download(s_server->address());
        download.addFile(c.path, local.string(), c.path == std::string("/chart.bin") ? 299999 : 1024 * 1024);
        download.start();
        ASSERT_TRUE(download.waitFor(60s));
        EXPECT_TRUE(download.hasFailed());
        EXPECT_NE(download.errorText().find(c.error), std::string::npos) << download.errorText();
        EXPECT_FALSE(fs::exists(local));
    }
}

TEST_F(BackgroundDownloadTest, EndingItUnderWayWaitsForItsThread) {
    auto download = std::make_unique<BackgroundDownload>(s_server->address());
    download->addFile("/trickle/builds.txt", (m_local / "builds.txt").string());
    download->start();
    EXPECT_FALSE(download->waitFor(200ms));
    download.reset();  // cancels and joins: nothing runs on after it
    SUCCEED();
}
