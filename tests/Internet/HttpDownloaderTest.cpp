/*
 * Runs an HttpDownloader against a local HTTP server process whose special paths answer slowly,
 * cut short or without a length. Files are queued with addFile and fetched by calling downloadStep
 * until it returns false, which says that no data arrived in that step, not that something failed.
 * The tests then compare the local files, the records, the progress and the exact error text. The
 * server and its folder are shared by the whole suite, while the download folder is new for each
 * test.
 */
#include "Internet/HttpDownloader.h"

#include "LocalServer.h"
#include "TransferTestSupport.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace zelvo::test;

namespace {

class HttpDownloaderTest : public testing::Test {
protected:
    // Runs once before the first test, so tests must leave the served files unchanged. The server
    // gets the folder's path as its argument, so the folder is made first.
    static void SetUpTestSuite() {
        bypassProxies();
        s_root = new fs::path(freshDir("web"));
        fs::create_directories(*s_root / "autoupdate" / "CM93e2 NT-MAX");
        writeFile(*s_root / "chart.bin", serverPattern(3000));
        writeFile(*s_root / "empty.txt", "");
        writeFile(*s_root / "autoupdate" / "CM93e2 NT-MAX" / "builds.txt", "29,32,30");
        s_server = new LocalServer("http_server.py", {s_root->string()});
    }
    static void TearDownTestSuite() {
        delete s_server;
        delete s_root;
    }

    // Steps as the kernel does, while data arrives; returns the number of steps.
    static int stepWhileData(HttpDownloader& downloader, double budget = 0.1) {
        // Counting starts at 1 because the last step, the one that returns false, is a step too.
        // The bound of 500 ends the loop should data never stop.
        int steps = 1;
        while (downloader.downloadStep(budget) && steps < 500) ++steps;
        return steps;
    }

    // GoogleTest builds a new fixture object for each test, so this initializer gives each one a
    // fresh folder.
    fs::path m_local = freshDir("download");
    // Pointers let the suite's set-up and tear-down decide when the server process starts and
    // ends; a plain static object would start it before main.
    static fs::path* s_root;
    static LocalServer* s_server;
};
fs::path* HttpDownloaderTest::s_root = nullptr;
LocalServer* HttpDownloaderTest::s_server = nullptr;

} // namespace

TEST_F(HttpDownloaderTest, DownloadsFilesIntoLocalFiles) {
    HttpDownloader downloader(s_server->address());
    EXPECT_TRUE(downloader.isFinished()) << "nothing queued";
    downloader.addFile("/chart.bin", (m_local / "chart.bin").string());
    // The path is passed with its space as it stands; the caller does not have to encode it.
    downloader.addFile("/autoupdate/CM93e2 NT-MAX/builds.txt", (m_local / "builds.txt").string());
    EXPECT_FALSE(downloader.isFinished());
    EXPECT_EQ(downloader.getProgress(), 100.0) << "nothing expected before any request";

    stepWhileData(downloader);
    EXPECT_TRUE(downloader.isFinished());
    EXPECT_FALSE(downloader.hasFailed()) << downloader.getErrorText();
    EXPECT_EQ(downloader.getErrorText(), "");
    EXPECT_EQ(readFile(m_local / "chart.bin"), serverPattern(3000));
    EXPECT_EQ(readFile(m_local / "builds.txt"), "29,32,30");
    EXPECT_EQ(downloader.records()[0].bytesTransferred, 3000u);
    // The expected size is known only from the server's answer, which is why progress had no total
    // to measure against before the first step.
    EXPECT_EQ(downloader.records()[0].expectedBytes, 3000u);
    EXPECT_EQ(downloader.getProgress(), 100.0);
}

// A 404 ends only its own record. Its local file has already been created by then and stays empty:
// the body of the error answer is not written into it.
TEST_F(HttpDownloaderTest, MissingFileIsReportedAndLeavesAnEmptyLocalFile) {
    HttpDownloader downloader(s_server->address());
    downloader.addFile("/missing.txt", (m_local / "missing.txt").string());
    downloader.addFile("/chart.bin", (m_local / "chart.bin").string());
    stepWhileData(downloader);

    EXPECT_TRUE(downloader.hasFailed());
    EXPECT_EQ(downloader.getErrorText(),
              "failed opening file: /missing.txt\r\ninvalid status code (404) for file: /missing.txt\r\n");
    EXPECT_TRUE(fs::exists(m_local / "missing.txt"));
    EXPECT_EQ(fs::file_size(m_local / "missing.txt"), 0u);
    EXPECT_EQ(readFile(m_local / "chart.bin"), serverPattern(3000)) << "the other file still arrives";
    EXPECT_TRUE(downloader.isFinished());
}

TEST_F(HttpDownloaderTest, EmptyFileIsDoneAfterOneStep) {
    HttpDownloader downloader(s_server->address());
    downloader.addFile("/empty.txt", (m_local / "empty.txt").string());
    // A successful download can return false at its very first step, so a caller must ask
    // isFinished and hasFailed for the outcome.
    EXPECT_FALSE(downloader.downloadStep(0.1)) << "no data arrived";
    EXPECT_TRUE(downloader.isFinished());
    EXPECT_FALSE(downloader.hasFailed()) << downloader.getErrorText();
    EXPECT_EQ(downloader.getProgress(), 100.0);
    EXPECT_TRUE(fs::exists(m_local / "empty.txt"));
}

TEST_F(HttpDownloaderTest, SlowServerIsFollowedAcrossSeveralTimeSlices) {
    HttpDownloader downloader(s_server->address());
    downloader.addFile("/slow/20000", (m_local / "slow.bin").string());
    int stepsWithData = 0;
    double lastProgress = 0.0;
    bool sawPartialProgress = false;
    // Steps by hand instead of through stepWhileData, to read the progress after each slice: it
    // may never fall, and must be seen strictly between 0 and 100 at least once.
    while (downloader.downloadStep(0.1) && stepsWithData < 500) {
        ++stepsWithData;
        const double progress = downloader.getProgress();
        EXPECT_GE(progress, lastProgress);
        sawPartialProgress = sawPartialProgress || (progress > 0.0 && progress < 100.0);
        lastProgress = progress;
    }
    // 40 pieces 40 ms apart cannot arrive within a few 0.1 s slices.
    EXPECT_GE(stepsWithData, 5);
    EXPECT_TRUE(sawPartialProgress);
    EXPECT_TRUE(downloader.isFinished());
    EXPECT_FALSE(downloader.hasFailed()) << downloader.getErrorText();
    EXPECT_EQ(readFile(m_local / "slow.bin"), serverPattern(20000));
    EXPECT_EQ(downloader.getProgress(), 100.0);
}

TEST_F(HttpDownloaderTest, IncompleteOrUnreachableTransfersAreReportedAsFailed) {
    struct Case {
        const char* what;
        std::string server;
        const char* path;
        // Only the start of the message is fixed here; the rest is the text of the exception and
        // may vary.
        const char* errorStart;
    };
    const Case cases[] = {
        {"fewer bytes than announced", s_server->address(), "/short/10000", "exception caught: "},
        {"server down", "127.0.0.1:" + std::to_string(unusedPort()), "/chart.bin",
         "remote file: /chart.bincaused an exception: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpDownloader downloader(c.server);
        downloader.addFile(c.path, (m_local / "file.bin").string());
        stepWhileData(downloader);
        // A failed transfer counts as finished as well, so a caller looping on isFinished comes to
        // an end.
        EXPECT_TRUE(downloader.isFinished());
        EXPECT_TRUE(downloader.hasFailed());
        EXPECT_EQ(downloader.getErrorText().rfind(c.errorStart, 0), 0u) << downloader.getErrorText();
        EXPECT_EQ(downloader.getErrorText().substr(downloader.getErrorText().size() - 2), "\r\n");
    }
}

// Without an announced length there is no total to divide by, yet the progress must still read 100
// once the file is complete.
TEST_F(HttpDownloaderTest, LengthNotAnnouncedStillArrivesWhole) {
    HttpDownloader downloader(s_server->address());
    downloader.addFile("/unsized/5000", (m_local / "unsized.bin").string());
    stepWhileData(downloader);
    EXPECT_FALSE(downloader.hasFailed()) << downloader.getErrorText();
    EXPECT_EQ(readFile(m_local / "unsized.bin"), serverPattern(5000));
    EXPECT_EQ(downloader.getProgress(), 100.0);
}

TEST_F(HttpDownloaderTest, LocalFileThatCannotBeCreatedStopsTheRemainingRequests) {
    HttpDownloader downloader(s_server->address());
    // The parent folder does not exist, so the file cannot be created.
    const fs::path unwritable = m_local / "no-such-folder" / "chart.bin";
    downloader.addFile("/chart.bin", unwritable.string());
    downloader.addFile("/empty.txt", (m_local / "empty.txt").string());
    // Unlike a 404, a local error stops the whole queue: the second file is neither requested nor
    // created, and the downloader still counts as finished.
    stepWhileData(downloader);
    EXPECT_TRUE(downloader.hasFailed());
    EXPECT_EQ(downloader.getErrorText(), "could not open local file: " + unwritable.string() + "\r\n");
    EXPECT_FALSE(fs::exists(m_local / "empty.txt")) << "later records are not opened";
    EXPECT_TRUE(downloader.isFinished());
}

TEST_F(HttpDownloaderTest, RequestsAskForAFreshAnswer) {
    HttpDownloader downloader(s_server->address());
    downloader.addFile("/headers", (m_local / "headers.txt").string());
    stepWhileData(downloader);
    // The server answers this path with the request headers it received, so the downloaded file
    // shows what the downloader sent.
    const std::string headers = readFile(m_local / "headers.txt");
    EXPECT_NE(headers.find("Cache-Control: no-cache"), std::string::npos) << headers;
}
