// What the store says it saved is on the disk when it says so, not only in the
// page cache: every file a user edit changed was synced in its final state before
// the call returned. Bulk writes in a batch sync each file once at its end; track
// points are synced within a few seconds of their append.
#include "FastPlot/FastBitmap.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastNote.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlotTestSupport.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

using namespace fastplot_test;
namespace fs = std::filesystem;

namespace {

// A file by its device and inode: what a sync of any descriptor of it reaches.
using FileKey = std::pair<dev_t, ino_t>;

struct SyncLog {
    std::mutex lock;
    bool recording = false;
    // The bytes each file held when it was last synced (folders: empty).
    std::map<FileKey, std::string> synced;
    int count = 0;
};

SyncLog& syncLog() {
    static SyncLog log;
    return log;
}

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void recordSync(int fd) {
    SyncLog& log = syncLog();
    std::lock_guard<std::mutex> guard(log.lock);
    if (!log.recording) return;
    struct stat status {};
    if (::fstat(fd, &status) != 0) return;
    ++log.count;
    // What the file holds now is what this sync puts on the disk.
    log.synced[{status.st_dev, status.st_ino}] =
        S_ISREG(status.st_mode) ? contentsOf("/proc/self/fd/" + std::to_string(fd)) : std::string();
}

template <typename Function>
Function realFunction(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// Every sync of this test program passes here on its way to the C library.
extern "C" int fdatasync(int fd) {
    static const auto real = realFunction<int (*)(int)>("fdatasync");
    recordSync(fd);
    return real(fd);
}

extern "C" int fsync(int fd) {
    static const auto real = realFunction<int (*)(int)>("fsync");
    recordSync(fd);
    return real(fd);
}

namespace {

std::optional<FileKey> keyOf(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileKey{status.st_dev, status.st_ino};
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
    void startRecording() {
        std::lock_guard<std::mutex> guard(syncLog().lock);
        syncLog().synced.clear();
        syncLog().count = 0;
        syncLog().recording = true;
    }
    void stopRecording() {
        std::lock_guard<std::mutex> guard(syncLog().lock);
        syncLog().recording = false;
    }
    int syncCount() {
        std::lock_guard<std::mutex> guard(syncLog().lock);
        return syncLog().count;
    }
    // The file was synced while it held exactly what it holds now.
    bool syncedAsItIs(const fs::path& path) {
        const std::optional<FileKey> key = keyOf(path);
        std::lock_guard<std::mutex> guard(syncLog().lock);
        if (!key) return false;
        const auto found = syncLog().synced.find(*key);
        return found != syncLog().synced.end() && found->second == contentsOf(path.string());
    }
    bool folderSynced(const fs::path& path) {
        const std::optional<FileKey> key = keyOf(path);
        std::lock_guard<std::mutex> guard(syncLog().lock);
        return key && syncLog().synced.count(*key) == 1;
    }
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

TEST_F(FastPlotDBSync, TrackPointsReachTheDiskWithinAFewSecondsNotAtEveryAppend) {
    zelvo::platform::ScopedClockOverride clock(1000);
    FastLinePointData first(GeoPos(56.0, 10.0));
    startRecording();
    const std::int32_t id = FastPlotDB::startOwnShipTracking(map, first);
    ASSERT_NE(id, -1);
    const fs::path track = FastPlotDB::getVesselTrackFilePath(map);
    EXPECT_TRUE(syncedAsItIs(track)) << "a started track is on the disk at once";
    EXPECT_TRUE(folderSynced(track.parent_path()));

    ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, FastLinePointData(GeoPos(56.001, 10.0))));
    clock.advance(FastPlotDB::trackSyncMs - 1);
    ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, FastLinePointData(GeoPos(56.002, 10.0))));
    FastPlotDB::syncTrackFiles();
    EXPECT_FALSE(syncedAsItIs(track)) << "appends within the interval wait";

    // The interval since the first unsynced append has passed: the heartbeat syncs.
    clock.advance(1);
    FastPlotDB::syncTrackFiles();
    EXPECT_TRUE(syncedAsItIs(track));

    // An append after the interval is synced by the append itself.
    ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, FastLinePointData(GeoPos(56.003, 10.0))));
    EXPECT_FALSE(syncedAsItIs(track));
    clock.advance(FastPlotDB::trackSyncMs);
    ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, FastLinePointData(GeoPos(56.004, 10.0))));
    EXPECT_TRUE(syncedAsItIs(track));

    // Ending the track moves it into "lines.dat", which is synced at once.
    ASSERT_TRUE(FastPlotDB::endOwnShipTracking(map));
    stopRecording();
    EXPECT_TRUE(syncedAsItIs(folder() / "lines.dat"));
    const auto line = FastPlotDB::getFastLine(map, id);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->getNumberOfPoints(), 5);
}

} // namespace
