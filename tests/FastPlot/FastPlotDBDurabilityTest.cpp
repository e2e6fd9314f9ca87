// What the store said it saved is there afterwards, whole and once: appends that
// a kill or a full disk cut short leave nothing behind that later records could
// be lost after, and a track that was being moved into "lines.dat" when the
// program ended arrives there once.
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlotTestSupport.h"
#include "FileCallObserver.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

using namespace fastplot_test;
namespace fs = std::filesystem;

namespace {

class FastPlotDBDurability : public ::testing::Test {
protected:
    void SetUp() override {
        base = restartStore();
        map = FastPlotDB::createNewMap("Varig", 0);
    }
    std::string file(const std::string& name) const { return (base / map / name).string(); }
    std::uint64_t sizeOf(const std::string& name) const { return readFile(file(name)).size(); }

    fs::path base;
    std::string map;
};

FastLine longLine(int points, double lat) {
    FastLine line;
    for (int i = 0; i < points; ++i) line.appendPoint(GeoPos(lat + i * 1e-4, 10.0 + i * 1e-4));
    return line;
}

// One kind of record the store appends: how to add one, and how to tell that the
// one added under an id reads back as it was stored.
struct Kind {
    const char* what;
    const char* fileName;
    std::int64_t cutInto; // bytes of the interrupted append that reach the file
    std::int64_t whole;   // of them, the whole records
    std::function<std::int32_t(const std::string& map)> add;
    std::function<bool(const std::string& map, std::int32_t id)> readsBack;
};

std::vector<Kind> kinds() {
    return {
        {"a long line", "lines.dat", 84 + 56 * 300, 0,
         [](const std::string& m) {
             FastLine line = longLine(2000, 56.0);
             return FastPlotDB::addFastLine(m, line) ? line.getId() : -1;
         },
         [](const std::string& m, std::int32_t id) {
             auto line = FastPlotDB::getFastLine(m, id);
             return line && line->getNumberOfPoints() == 2000;
         }},
        {"a point", "points.dat", 60, 0,
         [](const std::string& m) {
             FastPoint point = makePoint(56.5, 11.5);
             point.setText("Vrag");
             return FastPlotDB::addFastPoint(m, point) ? point.getId() : -1;
         },
         [](const std::string& m, std::int32_t id) {
             auto point = FastPlotDB::getFastPoint(m, id);
             return point && point->getText() == "Vrag";
         }},
        {"a batch of points", "points.dat", 129 * 40 + 7, 129 * 40,
         [](const std::string& m) {
             std::vector<FastPoint> points(100, makePoint(56.5, 11.5));
             for (FastPoint& p : points) p.setText("Garn");
             return FastPlotDB::addFastPoints(m, points) ? points.back().getId() : -1;
         },
         [](const std::string& m, std::int32_t id) {
             auto point = FastPlotDB::getFastPoint(m, id);
             return point && point->getText() == "Garn";
         }},
        {"a note", "notes.dat", 100, 0,
         [](const std::string& m) {
             FastNote note(-1, "Pas på nettet");
             return FastPlotDB::addFastNote(m, note) ? note.getId() : -1;
         },
         [](const std::string& m, std::int32_t id) {
             std::string text;
             return FastPlotDB::getNote(m, id, text) && text == "Pas på nettet";
         }},
    };
}

} // namespace

TEST_F(FastPlotDBDurability, AnAppendKilledHalfwayIsCutOffAtTheNextStart) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.what);
        const std::int32_t first = kind.add(map);
        ASSERT_NE(first, -1);
        const std::uint64_t before = sizeOf(kind.fileName);
        ASSERT_TRUE(killedWhenAFileReaches(before + static_cast<std::uint64_t>(kind.cutInto), [&] { kind.add(map); }));
        // The record was cut short, and nothing told the store to clean the file.
        const auto cut = readFile(file(kind.fileName));
        ASSERT_EQ(cut.size(), before + static_cast<std::uint64_t>(kind.cutInto));
        ASSERT_EQ(cut[8], 0);

        // Back to the last whole record.
        reopenStore();
        EXPECT_EQ(sizeOf(kind.fileName), before + static_cast<std::uint64_t>(kind.whole));
        const std::int32_t next = kind.add(map);
        ASSERT_NE(next, -1);
        EXPECT_TRUE(kind.readsBack(map, first));
        EXPECT_TRUE(kind.readsBack(map, next));
    }
    // Only whole lines are listed: the first, and the one added after the restart
    // (the id of the killed append is used up).
    const std::vector<std::int32_t> lines = FastPlotDB::getFastLines(map);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], lines[0] + 2);
}

TEST_F(FastPlotDBDurability, AFailedAppendIsCutBackAtOnce) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.what);
        const std::int32_t first = kind.add(map);
        ASSERT_NE(first, -1);
        const std::uint64_t before = sizeOf(kind.fileName);
        {
            // The disk fills up in the middle of the record.
            ScopedFileSizeLimit full(before + static_cast<std::uint64_t>(kind.cutInto));
            EXPECT_EQ(kind.add(map), -1);
        }
        EXPECT_EQ(sizeOf(kind.fileName), before);
        // Space came back: what is acknowledged now is found, and so is the rest.
        const std::int32_t next = kind.add(map);
        ASSERT_NE(next, -1);
        EXPECT_TRUE(kind.readsBack(map, first));
        EXPECT_TRUE(kind.readsBack(map, next));
    }
    // No record with a made-up id appeared among the points.
    const auto points = readFile(file("points.dat"));
    ASSERT_EQ((points.size() - 12) % 129, 0u);
    for (std::size_t at = 12; at < points.size(); at += 129) EXPECT_GE(int32At(points, at), 0);
}

TEST_F(FastPlotDBDurability, ALineRewrittenLongerIsThereWhenTheAppendIsKilled) {
    FastLine line = longLine(3, 56.0);
    ASSERT_TRUE(FastPlotDB::addFastLine(map, line));
    FastLine after = longLine(2, 57.0);
    ASSERT_TRUE(FastPlotDB::addFastLine(map, after));
    const std::uint64_t before = sizeOf("lines.dat");
    FastLine longer = longLine(2000, 56.0);
    longer.setId(line.getId());
    ASSERT_TRUE(killedWhenAFileReaches(before + 84 + 56 * 10, [&] { FastPlotDB::updateFastLine(map, longer); }));
    // Before any restart the line still reads as it was stored, and the one after it too.
    EXPECT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{line.getId(), after.getId()}));
    EXPECT_EQ(FastPlotDB::getFastLine(map, line.getId())->getNumberOfPoints(), 3);
    reopenStore();
    EXPECT_EQ(sizeOf("lines.dat"), before);
    ASSERT_TRUE(FastPlotDB::updateFastLine(map, longer));
    EXPECT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{after.getId(), line.getId()}));
    EXPECT_EQ(FastPlotDB::getFastLine(map, line.getId())->getNumberOfPoints(), 2000);
}

TEST_F(FastPlotDBDurability, AnUpdateCutShortKeepsOneCopyOfTheLine) {
    FastLine line = longLine(3, 56.0);
    ASSERT_TRUE(FastPlotDB::addFastLine(map, line));
    // The new copy was appended, then the process ended before the old one was
    // marked deleted: two live records carry the id.
    FastLine longer = longLine(5, 56.0);
    longer.setId(line.getId());
    ASSERT_TRUE(FastPlotDB::_appendFastLine(map, longer));
    reopenStore();
    EXPECT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{line.getId()}));
    EXPECT_EQ(FastPlotDB::getFastLine(map, line.getId())->getNumberOfPoints(), 5);
    // The older copy was marked deleted, so the start-up cleaning took it out.
    EXPECT_EQ(sizeOf("lines.dat"), 12u + 84u + 56u * 5u);
}

TEST_F(FastPlotDBDurability, ATrackHandedOverWhenTheProgramEndedIsStoredOnce) {
    FastLinePointData point{GeoPos(56.0, 10.0)};
    const std::int32_t id = FastPlotDB::startOwnShipTracking(map, point);
    ASSERT_GT(id, 0);
    for (int i = 1; i <= 3; ++i) {
        point.setPos(GeoPos(56.0 + i * 0.01, 10.0));
        ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, point));
    }
    // Killed right after the track reached "lines.dat", before its file was removed.
    ASSERT_TRUE(killedWhenAFileReaches(~0ull, [&] {
        FastPlotDB::_appendFastLine(map, *FastPlotDB::getFastLine(map, id));
        ::raise(SIGKILL);
    }));
    ASSERT_TRUE(fs::exists(file("vessel.trk")));
    reopenStore();
    EXPECT_FALSE(fs::exists(file("vessel.trk")));
    EXPECT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{id}));
    EXPECT_EQ(FastPlotDB::getFastLine(map, id)->getNumberOfPoints(), 4);
}

// The close with many targets ends their tracks together. Killed at any point of
// it, every track is afterwards either still in its file or whole in "lines.dat",
// and the next start stores each point once.
TEST_F(FastPlotDBDurability, TracksEndingTogetherWhenTheProgramIsKilledAreStoredOnce) {
    constexpr int Targets = 40;
    const auto pointsOf = [](int target) { return 1 + target % 5; };
    const auto recordSize = [&](int target) { return static_cast<std::uint64_t>(84 + 56 * pointsOf(target)); };
    struct KillPoint {
        const char* what;
        int wholeRecords; // killed in the write to "lines.dat", after this many records (-1: not in the write)
        int removal;      // else killed before the nth track file goes
    };
    const KillPoint points[] = {
        {"in the first record written to the lines file", 0, 0},
        {"after some whole records, in the next", 7, 0},
        {"in the last record", Targets - 1, 0},
        {"after the lines file was synced, before any track file went", -1, 1},
        {"halfway through the removal of the track files", -1, Targets / 2},
        {"before the last track file went", -1, Targets},
    };
    for (const KillPoint& kill : points) {
        SCOPED_TRACE(kill.what);
        const std::string name = FastPlotDB::createNewMap("Luk", 0);
        std::vector<int> targets;
        std::map<std::int32_t, std::vector<double>> recorded;
        for (int n = 1; n <= Targets; ++n) {
            const std::int32_t id =
                FastPlotDB::startArpaTracking(name, n, FastLinePointData(GeoPos(55.0 + n * 0.01, 10.0)), LINE_TYPE_AIS_TRACK);
            ASSERT_NE(id, -1);
            std::vector<double>& lons = recorded[id];
            lons.push_back(10.0);
            for (int i = 1; i < pointsOf(n); ++i) {
                ASSERT_TRUE(FastPlotDB::addArpaTrackPoint(name, n, FastLinePointData(GeoPos(55.0 + n * 0.01, 10.0 + i * 0.001))));
                lons.push_back(10.0 + i * 0.001);
            }
            targets.push_back(n);
        }
        // No sync is under way when the child is forked.
        FastPlotDB::waitForTrackSyncs();
        const std::string lines = (base / name / "lines.dat").string();
        std::uint64_t limit = ~0ull;
        if (kill.wholeRecords >= 0) {
            limit = readFile(lines).size() + 30;
            for (int n = 1; n <= kill.wholeRecords; ++n) limit += recordSize(n);
        }
        ASSERT_TRUE(killedWhenAFileReaches(limit, [&] {
            if (kill.removal > 0) FileCallObserver::killAtRemoval(kill.removal, ".trk");
            FastPlotDB::endArpaTracking(name, targets);
        }));
        const std::size_t left = FastPlotDB::getTrackFilePaths(name).size();
        if (kill.wholeRecords >= 0) EXPECT_EQ(left, static_cast<std::size_t>(Targets));
        else EXPECT_EQ(left, static_cast<std::size_t>(Targets - kill.removal + 1));

        reopenStore();
        EXPECT_TRUE(FastPlotDB::getTrackFilePaths(name).empty());
        std::map<std::int32_t, std::vector<double>> stored;
        for (const std::int32_t id : FastPlotDB::getFastLines(name)) {
            const std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(name, id);
            ASSERT_TRUE(line) << id;
            EXPECT_EQ(stored.count(id), 0u) << "line " << id << " stored twice";
            std::vector<double>& lons = stored[id];
            for (int i = 0; i < line->getNumberOfPoints(); ++i) lons.push_back(line->getPointPos(i).getLon());
        }
        EXPECT_EQ(stored, recorded);
    }
}

// A process forked while the store's sync thread is at work (as the tests that
// kill a child do) has no such thread: it records, and syncs on its own thread.
TEST_F(FastPlotDBDurability, AChildForkedWhileTracksAreSyncedRecordsAndSyncsOnItsOwn) {
    constexpr int Targets = 300;
    zelvo::platform::ScopedClockOverride clock(1000);
    for (int n = 1; n <= Targets; ++n)
        ASSERT_NE(FastPlotDB::startArpaTracking(map, n, FastLinePointData(GeoPos(56.0, 10.0 + n * 1e-3)), LINE_TYPE_AIS_TRACK), -1);
    FastPlotDB::waitForTrackSyncs();
    for (int n = 1; n <= Targets; ++n)
        ASSERT_TRUE(FastPlotDB::addArpaTrackPoint(map, n, FastLinePointData(GeoPos(56.1, 10.0 + n * 1e-3))));
    // The files are handed over just before the fork: the thread is busy with them.
    clock.advance(FastPlotDB::trackHandOverMs);
    FastPlotDB::syncTrackFiles();
    ASSERT_TRUE(killedWhenAFileReaches(~0ull, [&] {
        for (int n = 1; n <= Targets; ++n)
            if (!FastPlotDB::addArpaTrackPoint(map, n, FastLinePointData(GeoPos(56.2, 10.0 + n * 1e-3)))) return;
        FastPlotDB::syncTrackFiles(true);
        FastPlotDB::release();
        ::raise(SIGKILL);
    }));
    reopenStore();
    const std::vector<std::int32_t> lines = FastPlotDB::getFastLines(map);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(Targets));
    for (const std::int32_t id : lines) EXPECT_EQ(FastPlotDB::getFastLine(map, id)->getNumberOfPoints(), 3) << id;
}

TEST_F(FastPlotDBDurability, ADamagedCountInTheMiddleKeepsTheRecordsAfterIt) {
    FastLine first = longLine(3, 56.0);
    ASSERT_TRUE(FastPlotDB::addFastLine(map, first));
    const std::size_t second = readFile(file("lines.dat")).size();
    std::vector<std::int32_t> ids{first.getId()};
    for (int i = 0; i < 2; ++i) {
        FastLine line = longLine(3, 57.0 + i);
        ASSERT_TRUE(FastPlotDB::addFastLine(map, line));
        ids.push_back(line.getId());
    }
    auto bytes = readFile(file("lines.dat"));
    bytes[second + 80] = 0xFF; // the second line's count now runs far past the end
    const std::vector<std::uint8_t> after(bytes.begin() + static_cast<std::ptrdiff_t>(second), bytes.end());
    writeFile(file("lines.dat"), bytes);
    reopenStore();
    // The damaged bytes are kept beside the file as they were; the lines stay,
    // the damaged one with the points it holds.
    EXPECT_EQ(readFile(file("lines.dat.cut")), after);
    EXPECT_EQ(FastPlotDB::getFastLines(map), ids);
    for (std::int32_t id : ids) {
        const std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(map, id);
        ASSERT_TRUE(line) << id;
        EXPECT_EQ(line->getNumberOfPoints(), 3) << id;
    }
    FastLine next = longLine(2, 59.0);
    ASSERT_TRUE(FastPlotDB::addFastLine(map, next));
    EXPECT_EQ(FastPlotDB::getFastLine(map, next.getId())->getNumberOfPoints(), 2);
}

TEST_F(FastPlotDBDurability, TemporaryFilesOfUnfinishedWritesGoAtStart) {
    const char* const stale[] = {"~linesA1b2C3.tmp", "~cleanXyZ789.tmp", "~area000aaa.tmp", ".vessel.trk.Q1w2E3.tmp",
                                 ".description.dat.abcdef.tmp"};
    const char* const kept[] = {"~lines.tmp", "~linesA1b2C.tmp", "kort.png", ".vessel.trk.tmp"};
    for (const char* name : stale) writeFile(file(name), {1, 2, 3});
    for (const char* name : kept) writeFile(file(name), {1, 2, 3});
    reopenStore();
    for (const char* name : stale) EXPECT_FALSE(fs::exists(file(name))) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(file(name))) << name;
}
