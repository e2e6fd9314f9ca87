/*
 * Runs ZlibEngine::decompressFile on real files in a fresh directory and checks the result code,
 * what the engine reports through its virtual hooks, and the bytes left in the destination. The
 * sources are built on the spot: repeatable text is packed with zlib, sometimes damaged or cut,
 * and written to disk. RecordingEngine overrides the hooks, keeps what they are given and can
 * raise the abort flag from inside a run. Its records grow from run to run, so a test that reuses
 * an engine clears a record before comparing it again.
 */
#include "Zip/ZlibEngine.h"

#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;
using zelvo::test::freshDir;

namespace {

// Far above what the runs below inflate to.
constexpr std::uint64_t Bound = 16u * 1024 * 1024;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Text that compresses, but not to almost nothing, so that it spans several blocks.
std::string sampleText(std::size_t size) {
    // The fixed seed gives the same text on each run, so block counts and sizes do not vary
    // between runs.
    std::mt19937 random(7);
    std::string text;
    text.reserve(size);
    while (text.size() < size) text += "depth " + std::to_string(random() % 100000) + " m\n";
    // The loop overshoots by part of a line; the cut makes the length exact.
    text.resize(size);
    return text;
}

std::string compressed(const std::string& data) {
    // size goes in as the room available, the worst case for this input, and compress2 sets it to
    // the length really used.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                        static_cast<uLong>(data.size()), 9),
              Z_OK);
    // Without this the unused room would stay behind the stream as zero bytes.
    out.resize(size);
    return out;
}

class RecordingEngine : public ZlibEngine {
public:
    void reportProgress(int percent) override {
        progress.push_back(percent);
        // The current call is already counted: with abortAtCall at 2, the flag goes up during the
        // second report. Zero never aborts.
        if (abortAtCall > 0 && static_cast<int>(progress.size()) == abortAtCall) m_abort = 1;
    }
    void reportStatus(const std::string& status) override { statuses.push_back(status); }
    std::vector<int> progress;
    std::vector<std::string> statuses;
    int abortAtCall = 0;
};

struct InflateCase {
    const char* what;
    std::string source;
    int result;
    const char* status;
    // The destination holds the inflated bytes in full (or a prefix of them).
    bool complete;
};

} // namespace

TEST(ZlibEngineTest, InflatesFilesAndReportsEachOutcome) {
    const std::string text = sampleText(50000);
    const std::string packed = compressed(text);
    std::string corrupt = packed;
    // Starts past the two-byte zlib header, so the damage hits the packed data and not the header.
    // XOR with a nonzero value changes each of the 30 bytes.
    for (std::size_t i = 10; i < 40; ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);

    // Input that ends before the stream does gives Z_BUF_ERROR, whether half of it is there or
    // none; bytes after the stream's end do no harm.
    const std::vector<InflateCase> cases = {
        {"complete stream with trailing bytes", packed + "trailing junk", 0, "Success", true},
        {"truncated stream", packed.substr(0, packed.size() / 2), Z_BUF_ERROR, "Zlib Error", false},
        {"corrupt stream", corrupt, Z_DATA_ERROR, "Zlib Error", false},
        {"empty source", std::string(), Z_BUF_ERROR, "Zlib Error", false},
    };
    const fs::path dir = freshDir("zlib");
    RecordingEngine engine; // one engine for every run: runs leave nothing behind
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine.progress.clear();
        engine.statuses.clear();
        writeFile(dir / "in.kdt", c.source);
        EXPECT_EQ(engine.decompressFile(dir / "in.kdt", dir / "out.dat", Bound), c.result);
        EXPECT_EQ(engine.statuses, std::vector<std::string>{c.status});
        ASSERT_FALSE(engine.progress.empty());
        const std::string out = readFile(dir / "out.dat");
        if (c.complete) {
            EXPECT_EQ(out, text);
        } else {
            // The first case leaves the full text in out.dat, so this also fails if a later run
            // keeps the old contents.
            EXPECT_LT(out.size(), text.size());
            EXPECT_EQ(out, text.substr(0, out.size()));
        }
    }
}

TEST(ZlibEngineTest, ProgressRisesBlockByBlockToTheEnd) {
    const fs::path dir = freshDir("zlib");
    writeFile(dir / "in", compressed(sampleText(200000)));
    RecordingEngine engine;
    ASSERT_EQ(engine.decompressFile(dir / "in", dir / "out", Bound), 0);
    // A single report of 100 would pass the checks below without showing any steps.
    ASSERT_GT(engine.progress.size(), 3u);
    // Neighbouring blocks may round to the same percentage, so equal values pass.
    for (std::size_t i = 1; i < engine.progress.size(); ++i) EXPECT_GE(engine.progress[i], engine.progress[i - 1]);
    EXPECT_EQ(engine.progress.back(), 100);

    writeFile(dir / "empty", "");
    engine.progress.clear();
    engine.decompressFile(dir / "empty", dir / "out", Bound);
    EXPECT_EQ(engine.progress, std::vector<int>{100});
}

TEST(ZlibEngineTest, AbortFromTheProgressHookStopsTheRun) {
    const fs::path dir = freshDir("zlib");
    const std::string text = sampleText(200000);
    writeFile(dir / "in", compressed(text));
    RecordingEngine engine;
    engine.abortAtCall = 2;
    EXPECT_EQ(engine.decompressFile(dir / "in", dir / "out", Bound), ZlibEngine::AbortedResult);
    EXPECT_EQ(engine.statuses, std::vector<std::string>{"User Abort"});
    EXPECT_LT(readFile(dir / "out").size(), text.size());

    // The flag is cleared by the next run.
    engine.abortAtCall = 0;
    engine.statuses.clear();
    EXPECT_EQ(engine.decompressFile(dir / "in", dir / "out", Bound), 0);
    EXPECT_EQ(readFile(dir / "out"), text);
}

TEST(ZlibEngineTest, MissingSourceOrUnwritableDestinationFailsWithoutInflating) {
    const fs::path dir = freshDir("zlib");
    writeFile(dir / "in", compressed("abc"));
    ZlibEngine engine;
    EXPECT_NE(engine.decompressFile(dir / "missing", dir / "out", Bound), 0);
    // A missing source must be noticed before the destination is created.
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_NE(engine.decompressFile(dir / "in", dir / "no-such-folder" / "out", Bound), 0);
    EXPECT_EQ(engine.decompressFile(dir / "in", dir / "out", Bound), 0);
}

TEST(ZlibEngineTest, AStreamThatInflatesPastTheBoundStopsThere) {
    const fs::path dir = freshDir("zlib");
    // Zeros pack a thousand to one: 4 KB inflate to 4 MB.
    const std::string zeros(4u * 1024 * 1024, '\0');
    writeFile(dir / "in", compressed(zeros));
    struct Case {
        std::uint64_t bound;
        int result;
        const char* status;
    };
    // The bound is inclusive: 4194304 bytes fit a bound of 4194304, but not one of 4194303.
    const Case cases[] = {
        {zeros.size(), 0, "Success"},
        {zeros.size() - 1, ZlibEngine::TooLargeResult, "Output Too Large"},
        {100000, ZlibEngine::TooLargeResult, "Output Too Large"},
        {0, ZlibEngine::TooLargeResult, "Output Too Large"},
    };
    RecordingEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        engine.statuses.clear();
        EXPECT_EQ(engine.decompressFile(dir / "in", dir / "out", c.bound), c.result);
        EXPECT_EQ(engine.statuses, std::vector<std::string>{c.status});
        EXPECT_LE(fs::file_size(dir / "out"), c.bound);
    }
}

TEST(ZlibEngineTest, ASourceThatIsNoRegularFileIsNotOpened) {
    using namespace zelvo::test;
    const fs::path dir = freshDir("zlib");
    // Opening a FIFO to read normally blocks until a writer comes, so the engine has to check the
    // file type first.
    const FifoWithLateWriter fifo(dir / "fifo.kdt");
    // /dev/zero never ends, and the link to it shows that the type checked is the target's.
    const fs::path sources[] = {fifo.path(), "/dev/zero", linkToDevZero(dir / "zero.kdt")};
    for (const fs::path& source : sources) {
        SCOPED_TRACE(source);
        RecordingEngine engine;
        EXPECT_EQ(engine.decompressFile(source, dir / "out", Bound), Z_ERRNO);
        EXPECT_EQ(engine.statuses, std::vector<std::string>{"not a regular file"});
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
    EXPECT_FALSE(fifo.readerWaited());
}
