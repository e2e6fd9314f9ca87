// What the store says it saved is on the disk when it says so, not only in the
// page cache: every file a user edit changed was synced in its final state before
// the call returned. Bulk writes in a batch sync each file once at its end; track
// points are synced within a few seconds of their append, by a thread of the
// store's own. The syncs are observed (FileCallObserver), not timed.
#include "FastPlot/FastBitmap.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastNote.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlotTestSupport.h"
#include "FileCallObserver.h"
#include "platform/Clock.h"
#include "platform/DiskFullNotice.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace fastplot_test;
namespace fs = std::filesystem;

namespace {

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FastPlotDBSync : public ::testing::Test {
protected:
    void SetUp() override {
        base = restartStore();
        map = FastPlotDB::createNewMap("Disk", 0);
        ASSERT_FALSE(map.empty());
    }
    void TearDown() override { stopRecording(); }

    fs::path folder() const { return base / map; }
    // Every file of the map folder with its bytes.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder()))
            if (entry.is_regular_file()) files[entry.path().filename().string()] = contentsOf(entry.path().string());
        return files;
    }
    void startRecording() { FileCallObserver::startRecording(); }
    void stopRecording() { FileCallObserver::stopRecording(); }
    int syncCount() { return FileCallObserver::syncCount(); }
    bool syncedAsItIs(const fs::path& path) { return FileCallObserver::syncedAsItIs(path); }
    bool folderSynced(const fs::path& path) { return FileCallObserver::folderSynced(path); }
    // Runs the edit while syncs are recorded and checks that every file of the
    // map it changed or made was synced in its final state.
    void expectDurable(const char* what, const std::function<bool()>& edit) {
        SCOPED_TRACE(what);
        const std::map<std::string, std::string> before = snapshot();
        startRecording();
        ASSERT_TRUE(edit());
        stopRecording();
        int changed = 0;
        for (const auto& [name, bytes] : snapshot()) {
            const auto old = before.find(name);
            if (old != before.end() && old->second == bytes) continue;
            ++changed;
            EXPECT_TRUE(syncedAsItIs(folder() / name)) << name << " changed but is not on the disk as it is";
        }
        EXPECT_GT(changed, 0) << "the edit changed no file";
    }

    fs::path base;
    std::string map;
};

FastPoint buoy() {
    FastPoint point = makePoint(56.1, 10.2);
    point.attributes.symbolActive = true;
    point.attributes.symbol = 65;
    return point;
}

TEST_F(FastPlotDBSync, EveryUserEditIsOnTheDiskWhenTheStoreSaysItIsDone) {
    FastPoint point = buoy();
    FastLine line = makeLine({{56.0, 10.0}, {56.1, 10.1}});
    FastBitmap picture;
    picture.setFileName("harbour.png");
    picture.setAnchorPoint1(BitmapAnchorPoint{GeoPos(56.0, 10.0), 0, 0});
    picture.setAnchorPoint2(BitmapAnchorPoint{GeoPos(55.9, 10.2), 39, 29});

    const struct {
        const char* what;
        std::function<bool()> edit;
    } edits[] = {
        {"add a point", [&] { return FastPlotDB::addFastPoint(map, point); }},
        {"change a point and give it a note",
         [&] {
             point.setText("Wreck");
             return FastPlotDB::updateFastPoint(map, point, std::string("Mast above water"));
         }},
        {"change the note", [&] { return FastPlotDB::updateFastPoint(map, point, std::string("Mast gone")); }},
        {"add a line", [&] { return FastPlotDB::addFastLine(map, line); }},
        {"move a vertex",
         [&] {
             line.setPointPos(1, GeoPos(56.2, 10.3));
             return FastPlotDB::updateFastLine(map, line);
         }},
        {"change the line's pen",
         [&] {
             FastLineAttributeUpdate update;
             update.lineAttributes = UserLineAttributes(0, 3, ColorRGBA(0, 160, 0, 255));
             update.noteText = "Channel";
             return FastPlotDB::updateFastLineAttributes(map, line.getId(), update);
         }},
        {"add a picture", [&] { return FastPlotDB::addFastBitmap(map, picture); }},
        {"change its scales",
         [&] {
             picture.setMaxScale(80000);
             return FastPlotDB::updateFastBitmap(map, picture);
         }},
        {"delete the point", [&] { return FastPlotDB::deleteFastPoint(map, point.getId()); }},
        {"delete the line", [&] { return FastPlotDB::deleteFastLine(map, line.getId()); }},
        {"delete the picture", [&] { return FastPlotDB::deleteFastBitmap(map, picture.getId()); }},
    };
    for (const auto& e : edits) expectDurable(e.what, e.edit);
}

TEST_F(FastPlotDBSync, ANewMapIsOnTheDiskWithItsFilesAndItsFolder) {
    startRecording();
    const std::string created = FastPlotDB::createNewMap("Harbour", 0);
    stopRecording();
    ASSERT_FALSE(created.empty());
    for (const auto& entry : fs::directory_iterator(base / created))
        EXPECT_TRUE(syncedAsItIs(entry.path())) << entry.path();
    EXPECT_TRUE(folderSynced(base / created));
    EXPECT_TRUE(folderSynced(base));
}

TEST_F(FastPlotDBSync, ABatchSyncsEachFileOnceAtItsEndInItsFinalState) {
    const fs::path points = folder() / "points.dat";
    startRecording();
    {
        SyncBatch batch;
        for (int i = 0; i < 50; ++i) {
            FastPoint point = makePoint(56.0 + i * 0.001, 10.0);
            ASSERT_TRUE(FastPlotDB::addFastPoint(map, point));
        }
        {
            // An inner batch hands its files to the outer one.
            SyncBatch inner;
            FastNote note(-1, "Fiskeplads");
            ASSERT_TRUE(FastPlotDB::addFastNote(map, note));
        }
        EXPECT_EQ(syncCount(), 0) << "nothing is synced before the batch ends";
        EXPECT_TRUE(batch.finish());
    }
    stopRecording();
    EXPECT_TRUE(syncedAsItIs(points));
    EXPECT_TRUE(syncedAsItIs(folder() / "notes.dat"));
    EXPECT_EQ(syncCount(), 2) << "one sync per file written";
    EXPECT_EQ(fs::file_size(points), static_cast<std::uintmax_t>(kFileHeaderSize + 50 * kPointRecordSize));
}

TEST_F(FastPlotDBSync, RepairAtStartSyncsOnlyAFileItChanged) {
    FastLine line = makeLine({{56.0, 10.0}, {56.1, 10.1}});
    ASSERT_TRUE(FastPlotDB::addFastLine(map, line));
    const fs::path lines = folder() / "lines.dat";
    const std::string sound = contentsOf(lines.string());

    startRecording();
    ASSERT_TRUE(FastPlotDB::cutPartialRecords(map));
    stopRecording();
    EXPECT_EQ(syncCount(), 0) << "a sound map is only read";

    // A few bytes of a line head cut short: they are cut off and the cut is on the disk.
    {
        std::ofstream out(lines, std::ios::binary | std::ios::app);
        out << "abc";
    }
    startRecording();
    ASSERT_TRUE(FastPlotDB::cutPartialRecords(map));
    stopRecording();
    EXPECT_EQ(contentsOf(lines.string()), sound);
    EXPECT_TRUE(syncedAsItIs(lines));
}

TEST_F(FastPlotDBSync, TrackPointsReachTheDiskWithinAFewSecondsOffTheThreadThatRecords) {
    zelvo::platform::ScopedClockOverride clock(1000);
    const std::thread::id recording = std::this_thread::get_id();
    FastLinePointData first(GeoPos(56.0, 10.0));
    startRecording();
    const std::int32_t id = FastPlotDB::startOwnShipTracking(map, first);
    ASSERT_NE(id, -1);
    const fs::path track = FastPlotDB::getVesselTrackFilePath(map);
    // A started track, its name in the folder and the new line id go to the disk
    // with the heartbeat's next pass, as soon as the store's sync thread gets to them.
    FastPlotDB::waitForTrackSyncs();
    EXPECT_FALSE(syncedAsItIs(track)) << "the start hands nothing over itself";
    FastPlotDB::syncTrackFiles();
    FastPlotDB::waitForTrackSyncs();
    EXPECT_TRUE(syncedAsItIs(track));
    EXPECT_TRUE(folderSynced(track.parent_path()));
    EXPECT_TRUE(syncedAsItIs(folder() / "lines.dat"));

    ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, FastLinePointData(GeoPos(56.001, 10.0))));
    clock.advance(FastPlotDB::trackHandOverMs - 1);
    ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, FastLinePointData(GeoPos(56.002, 10.0))));
    FastPlotDB::syncTrackFiles();
    FastPlotDB::waitForTrackSyncs();
    EXPECT_FALSE(syncedAsItIs(track)) << "appends within the interval wait";

    // The interval since the first unsynced append has passed: the heartbeat hands it over.
    clock.advance(1);
    FastPlotDB::syncTrackFiles();
    FastPlotDB::waitForTrackSyncs();
    EXPECT_TRUE(syncedAsItIs(track));

    // Appends hand nothing over themselves, also after the interval: the
    // heartbeat's pass takes every point appended by then.
    ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, FastLinePointData(GeoPos(56.003, 10.0))));
    clock.advance(FastPlotDB::trackHandOverMs);
    ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, FastLinePointData(GeoPos(56.004, 10.0))));
    FastPlotDB::waitForTrackSyncs();
    EXPECT_FALSE(syncedAsItIs(track));
    FastPlotDB::syncTrackFiles();
    FastPlotDB::waitForTrackSyncs();
    EXPECT_TRUE(syncedAsItIs(track));
    EXPECT_EQ(FileCallObserver::syncCountOn(recording), 0) << "recording waits for no disk";
    EXPECT_GT(syncCount(), 0);

    // Ending the track moves it into "lines.dat", which is synced before the call returns.
    ASSERT_TRUE(FastPlotDB::endOwnShipTracking(map));
    stopRecording();
    EXPECT_TRUE(syncedAsItIs(folder() / "lines.dat"));
    const auto line = FastPlotDB::getFastLine(map, id);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->getNumberOfPoints(), 5);
}

// A thousand targets recorded at their own paces (a point every 5 to 10 s, a
// hundred and more track files changed a second), with the heartbeat at its
// slowest (every third of a second), on a disk whose every sync takes the
// time the row gives (none; 10 ms as on a memory card): every point, the first
// of each track too, is on the disk within trackSyncMs of its append, and none
// of the syncs is made by the recording thread. The syncs are not made: the
// test keeps the disk's time itself, one sync after the other, each starting
// when it is handed over or when the one before it is done.
struct SlowDisk {
    const char* what;
    long syncMs;
};

class FastPlotDBSlowDiskSync : public FastPlotDBSync, public ::testing::WithParamInterface<SlowDisk> {};

TEST_P(FastPlotDBSlowDiskSync, EveryPointOfAThousandTracksIsOnTheDiskWithinTheIntervalAndNoneWaitsForIt) {
    constexpr int Targets = 1000;
    constexpr long HeartbeatMs = 333;
    constexpr long RunMs = 180'000;
    const long syncMs = GetParam().syncMs;
    zelvo::platform::ScopedClockOverride clock(1000);
    const long startMs = clock.now();
    const std::thread::id recording = std::this_thread::get_id();
    struct Target {
        long periodMs;
        long nextMs;
        std::vector<long> appendedMs; // when each point (the first too) was written
        std::vector<long> onDiskMs;   // when each point was on the disk
    };
    std::vector<Target> targets;
    for (int n = 1; n <= Targets; ++n) {
        const long period = 5000 + (n % 11) * 500;
        targets.push_back({period, clock.now() + (n % 30) * HeartbeatMs, {}, {}});
    }
    // The disk: a sync handed over at t is done at syncMs after t, or after the
    // sync before it when that one is not done by t. What it puts on the disk
    // is what the files held when it was handed over.
    std::mutex diskLock;
    long diskFreeMs = 0;
    int syncCalls = 0;
    struct FakeDisk {
        FakeDisk() { FileCallObserver::fakeSyncs(true); }
        ~FakeDisk() {
            FileCallObserver::watchSyncs({});
            FileCallObserver::fakeSyncs(false);
        }
    } fakeDisk;
    FileCallObserver::watchSyncs([&](const std::vector<FileCallObserver::SyncedFile>& files) {
        std::lock_guard<std::mutex> held(diskLock);
        diskFreeMs = std::max(diskFreeMs, clock.now()) + syncMs;
        ++syncCalls;
        for (const FileCallObserver::SyncedFile& file : files) {
            const std::string name = file.path.filename().string();
            int n = 0;
            if (std::sscanf(name.c_str(), "arpa%d.trk", &n) != 1 || n < 1 || n > Targets || file.bytes.size() < 84u) continue;
            const std::vector<std::uint8_t> head(file.bytes.begin(), file.bytes.begin() + 84);
            const std::size_t present = (file.bytes.size() - 84u) / 56u;
            const std::size_t points = std::min(present, static_cast<std::size_t>(std::max(int32At(head, 80), 0)));
            std::vector<long>& onDisk = targets[static_cast<std::size_t>(n - 1)].onDiskMs;
            while (onDisk.size() < points) onDisk.push_back(diskFreeMs);
        }
    });

    startRecording();
    while (clock.now() - startMs < RunMs) {
        for (std::size_t i = 0; i < targets.size(); ++i) {
            Target& target = targets[i];
            if (clock.now() < target.nextMs) continue;
            const int n = static_cast<int>(i) + 1;
            const FastLinePointData point(GeoPos(56.0 + n * 1e-4, 10.0 + target.appendedMs.size() * 1e-4));
            if (target.appendedMs.empty())
                ASSERT_NE(FastPlotDB::startArpaTracking(map, n, point, LINE_TYPE_AIS_TRACK), -1);
            else
                ASSERT_TRUE(FastPlotDB::addArpaTrackPoint(map, n, point));
            target.appendedMs.push_back(clock.now());
            target.nextMs += target.periodMs;
        }
        FastPlotDB::syncTrackFiles();
        // The syncs handed over so far are taken up before the clock moves on.
        FastPlotDB::waitForTrackSyncs();
        clock.advance(HeartbeatMs);
    }
    stopRecording();

    // The wait of each point old enough to have had to be on the disk by the end.
    std::vector<long> waits;
    int late = 0;
    for (const Target& target : targets)
        for (std::size_t k = 0; k < target.appendedMs.size(); ++k) {
            if (clock.now() - target.appendedMs[k] < FastPlotDB::trackSyncMs) continue;
            const long wait = k < target.onDiskMs.size() ? target.onDiskMs[k] - target.appendedMs[k]
                                                         : clock.now() - target.appendedMs[k];
            waits.push_back(wait);
            late += wait > FastPlotDB::trackSyncMs;
        }
    ASSERT_FALSE(waits.empty());
    std::sort(waits.begin(), waits.end());
    const auto at = [&](double share) { return waits[static_cast<std::size_t>(share * (waits.size() - 1))]; };
    std::printf("%s: %zu points, %.1f syncs a second, wait for the disk median %ld ms, p99 %ld ms, max %ld ms\n",
                GetParam().what, waits.size(), syncCalls * 1000.0 / RunMs, at(0.5), at(0.99), waits.back());
    EXPECT_EQ(late, 0) << "points not on the disk trackSyncMs after their append; p99 " << at(0.99) << " ms";
    EXPECT_LE(waits.back(), FastPlotDB::trackSyncMs);
    EXPECT_EQ(FileCallObserver::syncCountOn(recording), 0);
}

INSTANTIATE_TEST_SUITE_P(Disks, FastPlotDBSlowDiskSync,
                         ::testing::Values(SlowDisk{"syncs at once", 0}, SlowDisk{"each sync 10 ms", 10}),
                         [](const ::testing::TestParamInfo<SlowDisk>& info) {
                             return info.param.syncMs == 0 ? std::string("SyncsAtOnce") : std::string("EachSync10Ms");
                         });

// A target's AIS details, written into the note of its track as it is recorded,
// reach the disk as its points do, not on the recording thread.
TEST_F(FastPlotDBSync, TheDetailsOfATrackBeingRecordedReachTheDiskAsItsPointsDo) {
    zelvo::platform::ScopedClockOverride clock(1000);
    const std::int32_t id = FastPlotDB::startArpaTracking(map, 7, FastLinePointData(GeoPos(56.0, 10.0)), LINE_TYPE_AIS_TRACK);
    ASSERT_NE(id, -1);
    FastPlotDB::waitForTrackSyncs();
    const fs::path track = FastPlotDB::getArpaTrackFilePath(map, 7);
    startRecording();
    for (const char* details : {"Navn     : SKIB 7", "Navn     : SKIB 7\nDest     : AARHUS"}) {
        SCOPED_TRACE(details);
        ASSERT_TRUE(FastPlotDB::setRecordedTrackNote(map, id, details));
        EXPECT_EQ(syncCount(), 0);
        clock.advance(FastPlotDB::trackHandOverMs);
        FastPlotDB::syncTrackFiles();
        FastPlotDB::waitForTrackSyncs();
        EXPECT_TRUE(syncedAsItIs(track));
        EXPECT_TRUE(syncedAsItIs(folder() / "notes.dat"));
        EXPECT_EQ(FileCallObserver::syncCountOn(std::this_thread::get_id()), 0);
        std::string note;
        ASSERT_TRUE(FastPlotDB::getNote(map, FastPlotDB::getFastLine(map, id)->getNoteId(), note));
        EXPECT_EQ(note, details);
        startRecording();
    }
}

// Points waiting for their sync when their map is renamed are synced in the file
// at its new place.
TEST_F(FastPlotDBSync, PointsWaitingWhenTheirMapIsRenamedAreSyncedWhereTheMapWent) {
    zelvo::platform::ScopedClockOverride clock(1000);
    ASSERT_NE(FastPlotDB::startArpaTracking(map, 3, FastLinePointData(GeoPos(56.0, 10.0)), LINE_TYPE_AIS_TRACK), -1);
    FastPlotDB::waitForTrackSyncs();
    ASSERT_TRUE(FastPlotDB::addArpaTrackPoint(map, 3, FastLinePointData(GeoPos(56.1, 10.0))));
    std::string error;
    ASSERT_TRUE(FastPlotDB::renameMap(map, "Omdøbt", error)) << error;
    startRecording();
    clock.advance(FastPlotDB::trackHandOverMs);
    FastPlotDB::syncTrackFiles();
    FastPlotDB::waitForTrackSyncs();
    stopRecording();
    EXPECT_TRUE(syncedAsItIs(FastPlotDB::getArpaTrackFilePath("Omdøbt", 3)));
}

// A track sync that finds the disk full tells the navigator once that tracks are
// not being recorded, as a write that finds it full does: a sync of each file,
// and one of the file system that holds many.
TEST_F(FastPlotDBSync, ATrackSyncThatFindsTheDiskFullIsToldOnce) {
    using namespace zelvo::platform;
    for (const int targets : {3, 12}) {
        SCOPED_TRACE(targets);
        forgetDiskFullNotices();
        const std::string name = FastPlotDB::createNewMap("Fuld " + std::to_string(targets), 0);
        const std::string below = (base / name).string();
        for (int n = 1; n <= targets; ++n)
            ASSERT_NE(FastPlotDB::startArpaTracking(name, n, FastLinePointData(GeoPos(56.0, 10.0 + n * 0.01)), LINE_TYPE_AIS_TRACK), -1);
        FastPlotDB::syncTrackFiles(true);
        ASSERT_TRUE(takeDiskFullNotices().empty());

        FileCallObserver::failSyncs(ENOSPC, [&](const std::string& path) { return path.starts_with(below); });
        startRecording();
        for (int round = 0; round < 2; ++round) {
            for (int n = 1; n <= targets; ++n)
                ASSERT_TRUE(FastPlotDB::addArpaTrackPoint(name, n, FastLinePointData(GeoPos(56.1 + round * 0.01, 10.0 + n * 0.01))));
            FastPlotDB::syncTrackFiles(true);
            EXPECT_EQ(takeDiskFullNotices(), round == 0 ? std::vector<Unrecorded>{Unrecorded::Tracks} : std::vector<Unrecorded>{})
                << "round " << round;
        }
        stopRecording();
        FileCallObserver::failSyncs(0);
        FastPlotDB::endAllArpaTracking(name);
    }
    forgetDiskFullNotices();
}

// A pass syncs each of a few track files on its own and many with one sync of
// the file system that holds them, made through their map's folder: what each
// file held when the pass was handed over is on the disk after it.
TEST_F(FastPlotDBSync, APassSyncsAFewFilesEachAndManyWithOneSync) {
    zelvo::platform::ScopedClockOverride clock(1000);
    for (const int targets : {1, 3, 4, 200}) {
        SCOPED_TRACE(targets);
        const std::string name = FastPlotDB::createNewMap("Pas " + std::to_string(targets), 0);
        for (int n = 1; n <= targets; ++n)
            ASSERT_NE(FastPlotDB::startArpaTracking(name, n, FastLinePointData(GeoPos(56.0, 10.0 + n * 0.01)), LINE_TYPE_AIS_TRACK), -1);
        FastPlotDB::syncTrackFiles(true);
        for (int n = 1; n <= targets; ++n)
            ASSERT_TRUE(FastPlotDB::addArpaTrackPoint(name, n, FastLinePointData(GeoPos(56.1, 10.0 + n * 0.01))));
        startRecording();
        clock.advance(FastPlotDB::trackHandOverMs);
        FastPlotDB::syncTrackFiles();
        FastPlotDB::waitForTrackSyncs();
        stopRecording();
        EXPECT_EQ(FileCallObserver::syncCallCount(), targets <= 3 ? targets : 1);
        for (int n = 1; n <= targets; ++n)
            EXPECT_TRUE(syncedAsItIs(FastPlotDB::getArpaTrackFilePath(name, n))) << n;
        FastPlotDB::endAllArpaTracking(name);
    }
}

// The close of the program with a thousand targets being tracked: their lines go
// into "lines.dat" with a few opens of it and one sync, each track file is read
// once, and every point arrives, once.
TEST_F(FastPlotDBSync, AThousandTracksEndTogetherWithOneSyncOfTheLinesFile) {
    constexpr int Targets = 1000;
    const struct {
        const char* what;
        std::function<bool(const std::vector<int>&)> end;
    } closes[] = {
        {"the targets named", [&](const std::vector<int>& targets) { return FastPlotDB::endArpaTracking(map, targets); }},
        {"every target of the map", [&](const std::vector<int>&) { return FastPlotDB::endAllArpaTracking(map); }},
    };
    for (const auto& close : closes) {
        SCOPED_TRACE(close.what);
        std::vector<int> targets;
        std::map<std::int32_t, int> points;
        for (int n = 1; n <= Targets; ++n) {
            const std::int32_t id =
                FastPlotDB::startArpaTracking(map, n, FastLinePointData(GeoPos(56.0, 10.0 + n * 1e-4)), LINE_TYPE_AIS_TRACK);
            ASSERT_NE(id, -1);
            for (int i = 1; i <= n % 4; ++i)
                ASSERT_TRUE(FastPlotDB::addArpaTrackPoint(map, n, FastLinePointData(GeoPos(56.0 + i * 1e-3, 10.0 + n * 1e-4))));
            targets.push_back(n);
            points[id] = 1 + n % 4;
        }
        FastPlotDB::syncTrackFiles(true);
        const fs::path lines = folder() / "lines.dat";

        startRecording();
        ASSERT_TRUE(close.end(targets));
        stopRecording();
        EXPECT_EQ(syncCount(), 1);
        EXPECT_TRUE(syncedAsItIs(lines));
        EXPECT_LE(FileCallObserver::openCount([](const std::string& path) { return path.ends_with("/lines.dat"); }), 3);
        EXPECT_EQ(FileCallObserver::openCount([](const std::string& path) { return path.ends_with(".trk"); }), Targets);

        EXPECT_TRUE(FastPlotDB::getTrackFilePaths(map).empty());
        std::map<std::int32_t, int> stored;
        for (const std::int32_t id : FastPlotDB::getFastLines(map)) {
            if (points.count(id) == 0) continue;
            const std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(map, id);
            ASSERT_TRUE(line);
            EXPECT_EQ(stored.count(id), 0u) << "line " << id << " stored twice";
            stored[id] = line->getNumberOfPoints();
        }
        EXPECT_EQ(stored, points);
    }
}

} // namespace

// Maps whose folders are mounted from another file system than the folder that
// holds them (a card's folders bound into the plot folder): the one sync of
// many track files is made on the file system the files lie on, not on the one
// of a folder above them all.
TEST_F(FastPlotDBSync, ManyTrackFilesAreSyncedOnTheFileSystemTheyLieOn) {
    zelvo::test::SmallDisk disk(8u * 1024 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.error();
    struct Bound {
        fs::path at;
        ~Bound() {
            if (!at.empty()) ::umount2(at.c_str(), MNT_DETACH);
        }
    };
    std::vector<std::string> maps;
    std::vector<std::unique_ptr<Bound>> bound;
    for (const char* name : {"Nord", "Syd"}) {
        maps.push_back(FastPlotDB::createNewMap(name, 0));
        const fs::path there = disk.folder() / name;
        fs::copy(base / maps.back(), there, fs::copy_options::recursive);
        if (::mount(there.c_str(), (base / maps.back()).c_str(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "a folder cannot be bound here: " << std::strerror(errno);
        bound.push_back(std::make_unique<Bound>());
        bound.back()->at = base / maps.back();
    }
    zelvo::platform::ScopedClockOverride clock(1000);
    std::vector<std::string> tracks;
    for (const std::string& name : maps)
        for (int n = 1; n <= 2; ++n) {
            ASSERT_NE(FastPlotDB::startArpaTracking(name, n, FastLinePointData(GeoPos(56.0, 10.0 + n * 0.01)),
                                                    LINE_TYPE_AIS_TRACK),
                      -1);
            tracks.push_back(FastPlotDB::getArpaTrackFilePath(name, n));
        }
    FastPlotDB::syncTrackFiles(true);
    for (const std::string& name : maps)
        for (int n = 1; n <= 2; ++n)
            ASSERT_TRUE(FastPlotDB::addArpaTrackPoint(name, n, FastLinePointData(GeoPos(56.1, 10.0 + n * 0.01))));
    startRecording();
    FileCallObserver::noteFileSystemSyncsBelow(base);
    clock.advance(FastPlotDB::trackHandOverMs);
    FastPlotDB::syncTrackFiles();
    FastPlotDB::waitForTrackSyncs();
    stopRecording();
    FileCallObserver::noteFileSystemSyncsBelow({});
    EXPECT_EQ(FileCallObserver::syncCallCount(), 1);
    for (const std::string& track : tracks) EXPECT_TRUE(syncedAsItIs(track)) << track;
    for (const std::string& name : maps) FastPlotDB::endAllArpaTracking(name);
}
