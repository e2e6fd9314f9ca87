// Tracks grow at the end of their file, keep what an earlier run or a failed end
// left behind, and find a lines file to go to even when the old one was damaged.
#include "FastPlot/FastPlotBackup.h"
#include "FastPlot/FastPlotDB.h"
#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlotTestSupport.h"
#include "FileCallObserver.h"
#include "Registry/SettingsPaths.h"
#include "platform/DiskFullNotice.h"
#include "support/ReadOnlyFolder.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

using namespace fastplot_test;
namespace fs = std::filesystem;

namespace {

class FastPlotDBTracking : public ::testing::Test {
protected:
    void SetUp() override {
        base = restartStore();
        map = FastPlotDB::createNewMap("Spor", 0);
    }
    std::string file(const char* name) const { return (base / map / name).string(); }

    fs::path base;
    std::string map;
};

FastLinePointData trackingPoint(double lat, double lon, double depth = 0.0) {
    FastLinePointData p{GeoPos(lat, lon)};
    p.setDepth(depth);
    return p;
}

ino_t inodeOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_ino;
}

// The points of a line as latitudes.
std::vector<double> trackLatitudes(const FastLine& line) {
    std::vector<double> out;
    for (int i = 0; i < line.getNumberOfPoints(); ++i) out.push_back(line.getPointPos(i).getLat());
    return out;
}

// A track file's head and each point in it, in bytes.
constexpr std::size_t TrackHead = 84;
constexpr std::size_t TrackPoint = 56;

// An own-ship track recorded in a map of its own, as its recorder left it in
// "vessel.trk": the file's bytes, and the latitudes of its points.
struct RecordedTrack {
    std::string map;
    std::string path;
    std::int32_t id = 0;
    std::vector<double> latitudes;
    std::vector<std::uint8_t> bytes;
};

// Records the points (the first starts the track) in a new map of the name.
void recordOwnShipTrack(const fs::path& base, const std::string& name, const std::vector<GeoPos>& points,
                        RecordedTrack& track) {
    track.map = FastPlotDB::createNewMap(name, 0);
    track.path = (base / track.map / "vessel.trk").string();
    ASSERT_FALSE(points.empty());
    track.id = FastPlotDB::startOwnShipTracking(track.map, trackingPoint(points[0].getLat(), points[0].getLon()));
    ASSERT_GT(track.id, 0);
    track.latitudes = {points[0].getLat()};
    for (std::size_t i = 1; i < points.size(); ++i) {
        track.latitudes.push_back(points[i].getLat());
        ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(track.map, trackingPoint(points[i].getLat(), points[i].getLon())));
    }
    track.bytes = readFile(track.path);
    ASSERT_EQ(track.bytes.size(), TrackHead + points.size() * TrackPoint);
}

// The track as the next start finds it in "lines.dat", its file then gone;
// none (a failure) when it is not there.
std::unique_ptr<FastLine> trackAfterTheNextStart(const RecordedTrack& track) {
    reopenStore();
    EXPECT_FALSE(fs::exists(track.path));
    std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(track.map, track.id);
    if (!line) ADD_FAILURE() << "the track is not in lines.dat";
    return line;
}

} // namespace

TEST_F(FastPlotDBTracking, APointIsAppendedToTheFileItself) {
    const std::int32_t id = FastPlotDB::startOwnShipTracking(map, trackingPoint(56.0, 10));
    ASSERT_GT(id, 0);
    const std::string path = file("vessel.trk");
    for (int i = 1; i <= 3; ++i) {
        const auto before = readFile(path);
        const ino_t inode = inodeOf(path);
        ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, trackingPoint(56.0 + i * 0.01, 10, 20.0 + i)));
        const auto after = readFile(path);
        ASSERT_EQ(after.size(), before.size() + 56u);
        // Same file, same bytes, only the point count in front of the points grew.
        EXPECT_EQ(inodeOf(path), inode);
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + 80, after.begin()));
        EXPECT_EQ(int32At(after, 80), i + 1);
        EXPECT_TRUE(std::equal(before.begin() + 84, before.end(), after.begin() + 84));
    }
    auto recorded = FastPlotDB::getFastLine(map, id);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(trackLatitudes(*recorded), (std::vector<double>{56.0, 56.01, 56.02, 56.03}));
    EXPECT_DOUBLE_EQ(recorded->getPointData(3).getDepth(), 23.0);
}

TEST_F(FastPlotDBTracking, WhatAnInterruptedAppendLeftIsCutOffAtTheNextPoint) {
    struct Damage {
        const char* what;
        std::size_t trailingBytes;  // bytes of a point cut short after the last record
        std::int32_t storedCount;   // the count written in the record (0: the true one)
    };
    const Damage cases[] = {
        {"half a point after the line", 30, 0},
        {"a whole point not yet counted", 56, 0},
        {"a count naming a point that never arrived", 20, 4},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        FastPlotDB::endAllTracking(map);
        const std::int32_t id = FastPlotDB::startOwnShipTracking(map, trackingPoint(56.0, 10));
        ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, trackingPoint(56.1, 10)));
        ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, trackingPoint(56.2, 10)));
        auto bytes = readFile(file("vessel.trk"));
        ASSERT_EQ(bytes.size(), 84u + 3 * 56u);
        bytes.insert(bytes.end(), d.trailingBytes, 0x5A);
        if (d.storedCount) std::memcpy(bytes.data() + 80, &d.storedCount, 4);
        writeFile(file("vessel.trk"), bytes);

        ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, trackingPoint(56.3, 10)));
        EXPECT_EQ(readFile(file("vessel.trk")).size(), 84u + 4 * 56u);
        ASSERT_TRUE(FastPlotDB::endOwnShipTracking(map));
        auto line = FastPlotDB::getFastLine(map, id);
        ASSERT_TRUE(line);
        EXPECT_EQ(trackLatitudes(*line), (std::vector<double>{56.0, 56.1, 56.2, 56.3}));
    }
}

TEST_F(FastPlotDBTracking, ANewTrackNeverReplacesOneThatCouldNotEnd) {
    struct Recorder {
        const char* what;
        const char* fileName;
        std::function<std::int32_t(const std::string&, const FastLinePointData&)> start;
        std::function<bool(const std::string&, const FastLinePointData&)> add;
        std::function<bool(const std::string&)> end;
    };
    const Recorder recorders[] = {
        {"own ship", "vessel.trk", FastPlotDB::startOwnShipTracking, FastPlotDB::addOwnShipTrackPoint,
         FastPlotDB::endOwnShipTracking},
        {"target 7", "arpa007.trk",
         [](const std::string& m, const FastLinePointData& p) {
             return FastPlotDB::startArpaTracking(m, 7, p, LINE_TYPE_AIS_TRACK);
         },
         [](const std::string& m, const FastLinePointData& p) { return FastPlotDB::addArpaTrackPoint(m, 7, p); },
         [](const std::string& m) { return FastPlotDB::endArpaTracking(m, 7); }},
    };
    for (const Recorder& r : recorders) {
        SCOPED_TRACE(r.what);
        // Lines enough that "lines.dat" is larger than any track file below.
        for (int i = 0; i < 4; ++i) {
            FastLine filler = makeLine({{50, 1}, {50, 2}, {50, 3}});
            ASSERT_TRUE(FastPlotDB::addFastLine(map, filler));
        }
        const std::int32_t first = r.start(map, trackingPoint(56.0, 10));
        ASSERT_TRUE(r.add(map, trackingPoint(56.1, 10)));
        std::int32_t second = -1;
        {
            // The disk is full: the first track cannot move into "lines.dat".
            ScopedFileSizeLimit full(readFile(file("lines.dat")).size());
            second = r.start(map, trackingPoint(57.0, 11));
        }
        ASSERT_GT(second, first);
        ASSERT_TRUE(r.add(map, trackingPoint(57.1, 11)));
        ASSERT_TRUE(r.end(map));
        EXPECT_FALSE(fs::exists(file(r.fileName)));
        auto old = FastPlotDB::getFastLine(map, first);
        auto current = FastPlotDB::getFastLine(map, second);
        ASSERT_TRUE(old && current);
        EXPECT_EQ(trackLatitudes(*old), (std::vector<double>{56.0, 56.1}));
        EXPECT_EQ(trackLatitudes(*current), (std::vector<double>{57.0, 57.1}));
    }
}

// A power cut can leave a track file whose point count reached the disk before
// its last points did, or whose size did before its bytes (those read as zeros).
// The next start keeps every whole point the file holds, moves them into
// "lines.dat" and removes the file only then; a point of nothing but zeros is
// no recorded point and is dropped, a point recorded at 0 N 0 E is not.
TEST_F(FastPlotDBTracking, APowerCutLeavesEveryWholePointOfATrackAndNoneMadeOfZeros) {
    struct Cut {
        const char* what;
        std::int32_t countRaisedBy;
        std::size_t zeroedPoints;   // the last points' bytes read as zeros
        std::size_t trailingBytes;  // bytes of a point cut short after them
        bool lastAtZeroZero;        // the last point was recorded at 0 N 0 E
        std::size_t keptPoints;
    };
    const Cut cuts[] = {
        {"the count raised by 2", 2, 0, 0, false, 19},
        {"the count raised by 2 and part of the next point", 2, 0, 30, false, 19},
        {"the last point zeros", 0, 1, 0, false, 18},
        {"the count raised by 2 over two points of zeros", 2, 2, 0, false, 19},
        {"the last two counted points zeros", 0, 2, 0, false, 17},
        {"the last point recorded at 0 N 0 E", 0, 0, 0, true, 19},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        std::vector<GeoPos> points;
        for (int i = 0; i < 19; ++i)
            points.push_back(cut.lastAtZeroZero && i == 18 ? GeoPos(0.0, 0.0) : GeoPos(56.0 + i * 0.01, 10.0));
        RecordedTrack track;
        ASSERT_NO_FATAL_FAILURE(recordOwnShipTrack(base, std::string("Strøm ") + cut.what, points, track));
        std::vector<std::uint8_t>& bytes = track.bytes;
        const std::int32_t count = 19 + cut.countRaisedBy;
        std::memcpy(bytes.data() + 80, &count, 4);
        const std::size_t counted = std::min<std::size_t>(count, 19 + cut.zeroedPoints);
        bytes.resize(TrackHead + counted * TrackPoint, 0);
        std::fill(bytes.end() - static_cast<std::ptrdiff_t>(cut.zeroedPoints * TrackPoint), bytes.end(), 0);
        bytes.insert(bytes.end(), cut.trailingBytes, 0x5A);
        writeFile(track.path, bytes);

        const std::unique_ptr<FastLine> line = trackAfterTheNextStart(track);
        if (!line) continue;
        std::vector<double> latitudes = track.latitudes;
        latitudes.resize(cut.keptPoints);
        EXPECT_EQ(trackLatitudes(*line), latitudes);
        const TimeStamp last = line->getPointData(line->getNumberOfPoints() - 1).time;
        EXPECT_GE(last.day, 1);
        EXPECT_GE(last.month, 1);
    }
}

// A bad sector or a block the disk lost reads as zeros: it can take the point
// count of a track (0 or a nonsense number), whole points anywhere in it, or
// part of a point at the block's edge. The next start moves every point the
// recorder wrote whole into "lines.dat", whatever the count says, and none that
// it did not (no date, or zeros where the position was), wherever it lies.
TEST_F(FastPlotDBTracking, ADamagedTrackFileKeepsEveryWholePointAndNoTornOne) {
    struct Damage {
        const char* what;
        std::optional<std::int32_t> count;           // written over the stored count
        std::vector<std::pair<std::size_t, std::size_t>> zeros; // byte ranges within the points read as zeros
        bool pointAddedAfter;                        // a point is recorded after the damage, before the end
        std::vector<int> dropped;                    // the points left out
    };
    const auto pointBytes = [](std::size_t point, std::size_t from, std::size_t to) {
        return std::pair{point * TrackPoint + from, point * TrackPoint + to};
    };
    const Damage damages[] = {
        {"the count reads 0", 0, {}, false, {}},
        {"the count reads -5", -5, {}, false, {}},
        {"the count reads 0 and a point follows", 0, {}, true, {}},
        {"a point of zeros in the middle", std::nullopt, {pointBytes(7, 0, TrackPoint)}, false, {7}},
        {"a block of zeros across three points", std::nullopt, {pointBytes(4, 44, TrackPoint), pointBytes(5, 0, TrackPoint), pointBytes(6, 0, 12)}, false, {4, 5, 6}},
        {"the last point cut after its latitude", std::nullopt, {pointBytes(19, 12, TrackPoint)}, false, {19}},
        {"the last point without its year", std::nullopt, {pointBytes(19, 49, TrackPoint)}, false, {19}},
        {"a point whose position reads as zeros", std::nullopt, {pointBytes(9, 0, 20)}, false, {9}},
        {"the count reads 0 over a torn last point", 0, {pointBytes(19, 12, TrackPoint)}, false, {19}},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::vector<GeoPos> points;
        for (int i = 0; i < 20; ++i) points.emplace_back(56.0 + i * 0.01, 10.0 + i * 0.01);
        RecordedTrack track;
        ASSERT_NO_FATAL_FAILURE(recordOwnShipTrack(base, std::string("Sektor ") + damage.what, points, track));
        std::vector<std::uint8_t>& bytes = track.bytes;
        if (damage.count) std::memcpy(bytes.data() + 80, &*damage.count, 4);
        for (const auto& [from, to] : damage.zeros)
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(TrackHead + from),
                      bytes.begin() + static_cast<std::ptrdiff_t>(TrackHead + to), 0);
        writeFile(track.path, bytes);
        std::vector<double> latitudes = track.latitudes;
        if (damage.pointAddedAfter) {
            latitudes.push_back(57.0);
            ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(track.map, trackingPoint(57.0, 11.0)));
        }

        const std::unique_ptr<FastLine> line = trackAfterTheNextStart(track);
        if (!line) continue;
        for (auto it = damage.dropped.rbegin(); it != damage.dropped.rend(); ++it)
            latitudes.erase(latitudes.begin() + *it);
        EXPECT_EQ(trackLatitudes(*line), latitudes);
        for (int i = 0; i < line->getNumberOfPoints(); ++i) {
            EXPECT_NEAR(line->getPointPos(i).getLon(), 10.0 + (line->getPointPos(i).getLat() - 56.0), 1e-9) << i;
            EXPECT_GE(line->getPointData(i).time.day, 1) << i;
        }
    }
}

// A track file may hold a line record after the one whose count was lost (a
// track started in a map whose track could not end): the points of the first
// stop where the second record begins, and both tracks are kept whole.
TEST_F(FastPlotDBTracking, ALostCountStopsAtTheNextTrackInTheFile) {
    const std::int32_t first = FastPlotDB::startArpaTracking(map, 1, trackingPoint(56.0, 10.0), LINE_TYPE_AIS_TRACK);
    const std::int32_t second = FastPlotDB::startArpaTracking(map, 2, trackingPoint(55.0, 9.0), LINE_TYPE_AIS_TRACK);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    for (int i = 1; i < 6; ++i) {
        ASSERT_TRUE(FastPlotDB::addArpaTrackPoint(map, 1, trackingPoint(56.0 + i * 0.01, 10.0)));
        ASSERT_TRUE(FastPlotDB::addArpaTrackPoint(map, 2, trackingPoint(55.0 + i * 0.01, 9.0)));
    }
    std::vector<std::uint8_t> bytes = readFile(file("arpa001.trk"));
    const std::vector<std::uint8_t> next = readFile(file("arpa002.trk"));
    std::memset(bytes.data() + 80, 0, 4);
    bytes.insert(bytes.end(), next.begin(), next.end());
    writeFile(file("arpa001.trk"), bytes);
    fs::remove(file("arpa002.trk"));

    reopenStore();
    EXPECT_TRUE(FastPlotDB::getTrackFilePaths(map).empty());
    const std::unique_ptr<FastLine> one = FastPlotDB::getFastLine(map, first);
    const std::unique_ptr<FastLine> two = FastPlotDB::getFastLine(map, second);
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    std::vector<double> ones{56.0};
    std::vector<double> twos{55.0};
    for (int i = 1; i < 6; ++i) {
        ones.push_back(56.0 + i * 0.01);
        twos.push_back(55.0 + i * 0.01);
    }
    EXPECT_EQ(trackLatitudes(*one), ones);
    EXPECT_EQ(trackLatitudes(*two), twos);
}

TEST_F(FastPlotDBTracking, TracksAcrossRestartsKeepTheirPointsAndIds) {
    const std::int32_t first = FastPlotDB::startOwnShipTracking(map, trackingPoint(56.0, 10));
    ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, trackingPoint(56.1, 10)));
    const std::int32_t target = FastPlotDB::startArpaTracking(map, 12, trackingPoint(55.0, 9), LINE_TYPE_ARPA_TRACK);
    reopenStore();
    // The program ended while recording: start-up finishes both tracks.
    EXPECT_TRUE(FastPlotDB::getTrackFilePaths(map).empty());
    EXPECT_FALSE(FastPlotDB::addOwnShipTrackPoint(map, trackingPoint(56.2, 10)));
    const std::int32_t second = FastPlotDB::startOwnShipTracking(map, trackingPoint(56.2, 10));
    EXPECT_GT(second, target);
    ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, trackingPoint(56.3, 10)));
    reopenStore();
    // Track files end in name order: "arpa012.trk" before "vessel.trk".
    EXPECT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{target, first, second}));
    EXPECT_EQ(trackLatitudes(*FastPlotDB::getFastLine(map, first)), (std::vector<double>{56.0, 56.1}));
    EXPECT_EQ(trackLatitudes(*FastPlotDB::getFastLine(map, second)), (std::vector<double>{56.2, 56.3}));
    EXPECT_EQ(FastPlotDB::getFastLine(map, target)->getLineType(), LINE_TYPE_ARPA_TRACK);
}

TEST_F(FastPlotDBTracking, ADamagedLinesFileMakesRoomForANewOne) {
    const std::vector<std::uint8_t> damaged[] = {{}, {1, 0, 0, 0, 7}};
    for (const auto& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        const std::string name = FastPlotDB::createNewMap("Skadet", 0);
        const std::string folder = (base / name).string() + "/";
        FastLine kept = makeLine({{56, 10}, {56, 11}});
        ASSERT_TRUE(FastPlotDB::addFastLine(name, kept));
        const std::int32_t track = FastPlotDB::startOwnShipTracking(name, trackingPoint(56.0, 10));
        ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(name, trackingPoint(56.1, 10)));
        writeFile(folder + "lines.dat", bytes);

        std::string errors;
        EXPECT_FALSE(FastPlotDB::cleanMap(name, errors, false, nullptr));
        // The damaged file is kept aside; the track found a new file to go to.
        EXPECT_EQ(readFile(folder + "lines-1.dat"), bytes);
        EXPECT_FALSE(fs::exists(folder + "vessel.trk"));
        auto line = FastPlotDB::getFastLine(name, track);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->getNumberOfPoints(), 2);
        // New ids start above the track's, and tracks record again.
        FastLine later = makeLine({{57, 10}, {57, 11}});
        ASSERT_TRUE(FastPlotDB::addFastLine(name, later));
        EXPECT_EQ(later.getId(), track + 1);
        EXPECT_GT(FastPlotDB::startOwnShipTracking(name, trackingPoint(58, 10)), later.getId());
        EXPECT_TRUE(FastPlotDB::cleanMap(name, errors, false, nullptr));
        EXPECT_EQ(FastPlotDB::getFastLines(name).size(), 3u);
        EXPECT_EQ(errors, "");
    }
}

TEST_F(FastPlotDBTracking, EndingATrackIntoALinesFilePutBackFromTheBackupRingKeepsBothLines) {
    // The user line may have as many points as the track, or another number.
    for (const int userPoints : {3, 2}) {
        SCOPED_TRACE(userPoints);
        const std::string name = FastPlotDB::createNewMap("Tilbage", 0);
        const std::string folder = (base / name).string() + "/";
        FastLine first = makeLine({{55.0, 9.0}, {55.1, 9.1}});
        ASSERT_TRUE(FastPlotDB::addFastLine(name, first));
        // The night's backup, made by the backup ring into its folder of the day.
        const fs::path ring = zelvo::test::freshDir("ring") / "Backup";
        ASSERT_TRUE(setBackupPath(ring.string() + "/"));
        ASSERT_TRUE(backupUserPlotData(2026, 5, 3, 0));
        const fs::path saved = ring / getBackupFolderNameDaily(3) / name / "lines.dat";
        ASSERT_TRUE(fs::exists(saved));

        const std::int32_t track = FastPlotDB::startOwnShipTracking(name, trackingPoint(56.0, 10.0));
        for (double lat : {56.1, 56.2}) ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(name, trackingPoint(lat, 10.0)));
        // The navigator puts the lines file of the backup back, and draws a line:
        // the counter of the old file hands out the track's id again.
        fs::copy_file(saved, folder + "lines.dat", fs::copy_options::overwrite_existing);
        std::vector<std::pair<double, double>> drawn;
        for (int i = 0; i < userPoints; ++i) drawn.emplace_back(54.0 + i * 0.1, 8.0);
        FastLine user = makeLine(drawn);
        ASSERT_TRUE(FastPlotDB::addFastLine(name, user));
        ASSERT_EQ(user.getId(), track);

        ASSERT_TRUE(FastPlotDB::endOwnShipTracking(name));
        const auto expectBoth = [&] {
            const std::vector<std::int32_t> ids = FastPlotDB::getFastLines(name);
            ASSERT_EQ(ids.size(), 3u);
            EXPECT_EQ(ids[0], first.getId());
            EXPECT_EQ(ids[1], user.getId());
            const std::unique_ptr<FastLine> drawnLine = FastPlotDB::getFastLine(name, user.getId());
            ASSERT_TRUE(drawnLine);
            EXPECT_EQ(drawnLine->getLineType(), LINE_TYPE_LINE);
            EXPECT_EQ(trackLatitudes(*drawnLine).size(), static_cast<std::size_t>(userPoints));
            EXPECT_DOUBLE_EQ(trackLatitudes(*drawnLine)[0], 54.0);
            const std::unique_ptr<FastLine> ended = FastPlotDB::getFastLine(name, ids[2]);
            ASSERT_TRUE(ended);
            EXPECT_EQ(ended->getLineType(), LINE_TYPE_TRACK);
            EXPECT_EQ(trackLatitudes(*ended), (std::vector<double>{56.0, 56.1, 56.2}));
            EXPECT_GT(ids[2], user.getId());
        };
        expectBoth();
        EXPECT_FALSE(fs::exists(folder + "vessel.trk"));
        reopenStore();
        expectBoth();
        // The counter has passed every id in the file.
        FastLine later = makeLine({{57.0, 11.0}, {57.1, 11.1}});
        ASSERT_TRUE(FastPlotDB::addFastLine(name, later));
        EXPECT_GT(later.getId(), FastPlotDB::getFastLines(name)[2]);
    }
}

TEST_F(FastPlotDBTracking, ALineOfATrackBeingRecordedIsLookedUpInItsOwnFile) {
    std::vector<std::int32_t> ids;
    for (int target = 1; target <= 30; ++target)
        ids.push_back(FastPlotDB::startArpaTracking(map, target, trackingPoint(55.0 + target * 0.01, 10.0), LINE_TYPE_AIS_TRACK));
    const std::int32_t id = ids[24];
    const auto searchedFiles = [] {
        std::size_t files = 0;
        for (const zelvo::test::LogLine& line : zelvo::test::readLogLines())
            if (line.function == "FastPlotDB::getFastLine" && line.message == "starting to search track file") ++files;
        return files;
    };
    const auto lookUp = [&] {
        startLogCapture();
        std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(map, id);
        return std::pair{std::move(line), searchedFiles()};
    };

    auto [line, files] = lookUp();
    ASSERT_TRUE(line);
    EXPECT_EQ(files, 1u);
    line->appendPointData(trackingPoint(55.3, 10.1));
    ASSERT_TRUE(FastPlotDB::updateFastLine(map, *line));
    FastLineAttributeUpdate details;
    details.noteText = "Navn     : SKIB 25";
    ASSERT_TRUE(FastPlotDB::updateFastLineAttributes(map, id, details));
    std::tie(line, files) = lookUp();
    ASSERT_TRUE(line);
    EXPECT_EQ(files, 1u);
    EXPECT_EQ(line->getNumberOfPoints(), 2);
    std::string note;
    ASSERT_TRUE(FastPlotDB::getNote(map, line->getNoteId(), note));
    EXPECT_EQ(note, "Navn     : SKIB 25");

    // Another program moves the track to another file: it is searched for, and
    // then known there.
    fs::rename(file("arpa025.trk"), file("arpa099.trk"));
    std::tie(line, files) = lookUp();
    ASSERT_TRUE(line);
    EXPECT_GT(files, 1u);
    std::tie(line, files) = lookUp();
    ASSERT_TRUE(line);
    EXPECT_EQ(files, 1u);
    fs::remove(file("arpa099.trk"));
    std::tie(line, files) = lookUp();
    EXPECT_FALSE(line);
    Logger::enableLogging(false);
}

// On a full disk no track can start; the navigator is to be told once that
// tracks are not recorded, not once per target.
TEST(FastPlotDBTrackingOnAFullDisk, TracksThatCannotBeRecordedAreToldOnce) {
    zelvo::test::SmallDisk disk(2 * 1024 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.error();
    using namespace zelvo::platform;
    forgetDiskFullNotices();
    FastPlotDB::release();
    setFastPlotPath((disk.folder() / "Plot").string() + "/");
    FastPlotDB::getInstance();
    const std::string map = FastPlotDB::createNewMap("AIS", 0);
    ASSERT_GT(FastPlotDB::startArpaTracking(map, 1, trackingPoint(56.0, 10.0), LINE_TYPE_TRACK), 0);
    EXPECT_TRUE(takeDiskFullNotices().empty());

    disk.fill();
    int started = 0;
    for (int target = 2; target <= 300; ++target)
        started += FastPlotDB::startArpaTracking(map, target, trackingPoint(56.0, 10.0 + target * 0.001),
                                                 LINE_TYPE_TRACK) > 0;
    EXPECT_EQ(started, 0);
    EXPECT_EQ(takeDiskFullNotices(), std::vector<Unrecorded>{Unrecorded::Tracks});
    for (int i = 0; i < 10; ++i) FastPlotDB::addArpaTrackPoint(map, 1, trackingPoint(56.1, 10.0 + i * 0.001));
    EXPECT_TRUE(takeDiskFullNotices().empty()) << "told once";

    disk.empty();
    EXPECT_GT(FastPlotDB::startArpaTracking(map, 400, trackingPoint(56.0, 10.5), LINE_TYPE_TRACK), 0);
    FastPlotDB::release();
    forgetDiskFullNotices();
}

// A map folder that cannot be written (a memory card the system made read-only
// after an error), before the track starts or while it is recorded: no track
// write goes through, the track file stays as it was, and the navigator is
// told once that tracks are not recorded, naming the folder, not as a full disk.
TEST(FastPlotDBTrackingInAReadOnlyFolder, TracksThatCannotBeWrittenAreToldOnce) {
    using namespace zelvo::platform;
    for (const bool whileRecording : {false, true}) {
        SCOPED_TRACE(whileRecording ? "made read-only while recording" : "read-only before the start");
        forgetDiskFullNotices();
        const fs::path base = restartStore();
        const std::string map = FastPlotDB::createNewMap("Kort", 0);
        const fs::path folder = (base / map).lexically_normal();
        const std::string track = (folder / "vessel.trk").string();
        if (whileRecording) {
            ASSERT_GT(FastPlotDB::startOwnShipTracking(map, trackingPoint(56.0, 10.0)), 0);
            ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, trackingPoint(56.1, 10.0)));
        }
        const std::vector<std::uint8_t> before = whileRecording ? readFile(track) : std::vector<std::uint8_t>{};
        std::optional<zelvo::test::ReadOnlyFolder> readOnly(std::in_place, folder);
        if (!readOnly->ok()) GTEST_SKIP() << readOnly->error();

        for (int i = 0; i < 20; ++i) {
            if (whileRecording)
                EXPECT_FALSE(FastPlotDB::addOwnShipTrackPoint(map, trackingPoint(56.2 + i * 0.01, 10.0)));
            else
                EXPECT_EQ(FastPlotDB::startOwnShipTracking(map, trackingPoint(56.2 + i * 0.01, 10.0)), -1);
            EXPECT_FALSE(FastPlotDB::startArpaTracking(map, i + 1, trackingPoint(55.0, 9.0), LINE_TYPE_AIS_TRACK) > 0);
        }
        EXPECT_EQ(takeWriteFailedNotices(), (std::vector<WriteFailedNotice>{{Unrecorded::Tracks, folder}}));
        EXPECT_TRUE(takeDiskFullNotices().empty());
        EXPECT_TRUE(takeWriteFailedNotices().empty()) << "told once";
        if (whileRecording) EXPECT_EQ(readFile(track), before);
        else EXPECT_FALSE(fs::exists(track));

        readOnly.reset();
        FastPlotDB::release();
    }
    forgetDiskFullNotices();
}

// A point for a track that is not being recorded (never started, or ended when
// its map stopped being the active or the ARPA map) is refused, but no write
// failed: the disk is not blamed, and the one notice stays for a folder that
// really cannot be written.
TEST(FastPlotDBTrackingInAReadOnlyFolder, APointForATrackNotBeingRecordedIsNoDiskFault) {
    using namespace zelvo::platform;
    forgetDiskFullNotices();
    const fs::path base = restartStore();
    const std::string map = FastPlotDB::createNewMap("Kort", 0);
    const fs::path folder = (base / map).lexically_normal();
    const struct {
        const char* name;
        std::function<std::int32_t()> start;
        std::function<bool(double)> add;
        std::function<bool()> end;
        std::function<bool()> recording;
    } tracks[] = {
        {"own ship", [&] { return FastPlotDB::startOwnShipTracking(map, trackingPoint(56.0, 10.0)); },
         [&](double lat) { return FastPlotDB::addOwnShipTrackPoint(map, trackingPoint(lat, 10.0)); },
         [&] { return FastPlotDB::endOwnShipTracking(map); }, [&] { return FastPlotDB::isRecordingOwnShipTrack(map); }},
        {"target", [&] { return FastPlotDB::startArpaTracking(map, 5, trackingPoint(55.0, 9.0), LINE_TYPE_AIS_TRACK); },
         [&](double lat) { return FastPlotDB::addArpaTrackPoint(map, 5, trackingPoint(lat, 9.0)); },
         [&] { return FastPlotDB::endArpaTracking(map, 5); }, [&] { return FastPlotDB::isRecordingArpaTrack(map, 5); }},
    };
    for (const auto& track : tracks) {
        SCOPED_TRACE(track.name);
        EXPECT_FALSE(track.recording());
        EXPECT_FALSE(track.add(56.1)) << "never started";
        ASSERT_GT(track.start(), 0);
        EXPECT_TRUE(track.recording());
        ASSERT_TRUE(track.end());
        EXPECT_FALSE(track.recording());
        EXPECT_FALSE(track.add(56.2)) << "ended";
    }
    EXPECT_TRUE(takeWriteFailedNotices().empty());
    EXPECT_TRUE(takeDiskFullNotices().empty());

    ASSERT_GT(tracks[0].start(), 0);
    zelvo::test::ReadOnlyFolder readOnly(folder);
    if (!readOnly.ok()) GTEST_SKIP() << readOnly.error();
    EXPECT_FALSE(tracks[0].add(56.3));
    EXPECT_EQ(takeWriteFailedNotices(), (std::vector<WriteFailedNotice>{{Unrecorded::Tracks, folder}}));
    ASSERT_TRUE(readOnly.makeWritable());
    FastPlotDB::release();
    forgetDiskFullNotices();
}

// Whether a track is being recorded is what the store knows of the tracks it
// started in this run and has not ended, not whether a file of its name lies
// in the map: a track file left by an earlier run (or put there by hand) is no
// track being recorded, and a point for it is refused.
TEST_F(FastPlotDBTracking, ATrackIsBeingRecordedFromItsStartUntilTheStoreEndsIt) {
    const std::string other = FastPlotDB::createNewMap("Andet", 0);
    const std::string left = FastPlotDB::createNewMap("Efterladt", 0);
    // A track file as an earlier run left it.
    ASSERT_GT(FastPlotDB::startArpaTracking(other, 9, trackingPoint(56.0, 10.0), LINE_TYPE_AIS_TRACK), 0);
    fs::copy_file(FastPlotDB::getArpaTrackFilePath(other, 9), FastPlotDB::getArpaTrackFilePath(left, 5));
    ASSERT_TRUE(FastPlotDB::endArpaTracking(other, 9));
    EXPECT_FALSE(FastPlotDB::isRecordingArpaTrack(left, 5)) << "a file left by an earlier run";
    EXPECT_FALSE(FastPlotDB::addArpaTrackPoint(left, 5, trackingPoint(56.1, 10.0)));

    const struct {
        const char* name;
        std::function<std::string()> change; // what happens after the start; the map the track is in then
        bool recording;
    } cases[] = {
        {"started", [&] { return map; }, true},
        {"its map stopped being the ARPA map",
         [&] {
             FastPlotDB::setARPAMap(other);
             return map;
         },
         false},
        {"the map's tracks ended",
         [&] {
             FastPlotDB::endAllTracking(map);
             return map;
         },
         false},
        {"its map renamed",
         [&] {
             std::string error;
             EXPECT_TRUE(FastPlotDB::renameMap(map, "Spor nu", error)) << error;
             return std::string("Spor nu");
         },
         true},
        {"its map deleted",
         [&] {
             EXPECT_TRUE(FastPlotDB::deleteMap(map));
             return map;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map = FastPlotDB::createNewMap("Spor", 0);
        FastPlotDB::setARPAMap(map);
        FastPlotDB::setActiveMap(map);
        const std::int32_t id = FastPlotDB::startArpaTracking(map, 5, trackingPoint(55.0, 9.0), LINE_TYPE_AIS_TRACK);
        const std::int32_t own = FastPlotDB::startOwnShipTracking(map, trackingPoint(55.0, 9.5));
        ASSERT_GT(id, 0);
        ASSERT_GT(own, 0);
        const std::string now = c.change();
        EXPECT_EQ(FastPlotDB::isRecordingArpaTrack(now, 5), c.recording);
        EXPECT_EQ(FastPlotDB::isRecordingArpaTrack(now, 5, id), c.recording);
        EXPECT_FALSE(FastPlotDB::isRecordingArpaTrack(now, 5, id + 100)) << "another line of the target";
        EXPECT_EQ(FastPlotDB::addArpaTrackPoint(now, 5, trackingPoint(55.1, 9.0)), c.recording);
        if (now != map) {
            EXPECT_FALSE(FastPlotDB::isRecordingArpaTrack(map, 5)) << "the old name";
        }
        FastPlotDB::setActiveMap("");
        FastPlotDB::setARPAMap("");
        if (FastPlotDB::mapExists(now)) {
            std::string error;
            ASSERT_TRUE(FastPlotDB::renameMap(now, "Spor " + std::string(c.name), error)) << error;
        }
    }
}

// A recorder's point costs no look at the track file's status: whether its
// track is being recorded is answered from what the store knows, under the lock
// the append takes.
TEST_F(FastPlotDBTracking, APointOfATrackBeingRecordedLooksAtNoFileStatus) {
    constexpr int Targets = 10;
    for (int n = 1; n <= Targets; ++n)
        ASSERT_GT(FastPlotDB::startArpaTracking(map, n, trackingPoint(56.0, 10.0 + n * 0.01), LINE_TYPE_AIS_TRACK), 0);
    FileCallObserver::startRecording();
    for (int round = 0; round < 10; ++round)
        for (int n = 1; n <= Targets; ++n) {
            ASSERT_TRUE(FastPlotDB::isRecordingArpaTrack(map, n));
            ASSERT_TRUE(FastPlotDB::addArpaTrackPoint(map, n, trackingPoint(56.1 + round * 0.01, 10.0 + n * 0.01)));
        }
    FileCallObserver::stopRecording();
    EXPECT_EQ(FileCallObserver::statCountOn(std::this_thread::get_id(),
                                            [](const std::string& path) { return path.ends_with(".trk"); }),
              0);
    for (int n = 1; n <= Targets; ++n)
        EXPECT_EQ(FastPlotDB::getFastLine(map, FastPlotDB::getFastLines(map)[static_cast<std::size_t>(n - 1)])
                      ->getNumberOfPoints(),
                  11);
}

// The plot folder gone while the program runs (a memory card taken out and put
// back without it): a new map makes the folders it needs, and takes a track.
TEST(FastPlotDBMapsOnACardPutBack, ANewMapMakesTheFoldersItNeeds) {
    for (const int levels : {1, 2}) {
        SCOPED_TRACE(levels == 1 ? "the plot folder gone" : "the folder above it gone too");
        const fs::path base = restartStore();
        fs::path gone = base;
        for (int i = 1; i < levels; ++i) gone = gone.parent_path();
        fs::remove_all(gone);
        const std::string map = FastPlotDB::createNewMap("Kort", 0);
        ASSERT_EQ(map, "Kort");
        for (const char* name : {"folderindex.dat", "description.dat", "raster.dat", "lines.dat", "points.dat", "notes.dat"})
            EXPECT_TRUE(fs::exists(base / map / name)) << name;
        EXPECT_TRUE(FastPlotDB::mapExists(map));
        EXPECT_GT(FastPlotDB::startOwnShipTracking(map, trackingPoint(56.0, 10.0)), 0);
        FastPlotDB::release();
    }
}

// A track that cannot start is told by what failed, once: not as a folder that
// cannot be written when the folder is not at fault.
TEST_F(FastPlotDBTracking, ATrackThatCannotStartIsToldByWhatFailed) {
    using namespace zelvo::platform;
    const struct {
        const char* name;
        std::function<void()> harm;          // done to the map before the start
        std::function<std::string()> file;   // the file the notice names
        const char* failure;
        int error;
    } cases[] = {
        {"the map deleted as the track starts", [&] { ASSERT_TRUE(FastPlotDB::deleteMap(map)); },
         [&] { return FastPlotDB::getLinesFilePath(map); }, "str_TRACK_START_NO_LINE_ID", ENOENT},
        {"a lines file that holds no header",
         [&] { fs::resize_file(FastPlotDB::getLinesFilePath(map), 5); },
         [&] { return FastPlotDB::getLinesFilePath(map); }, "str_TRACK_START_NO_LINE_ID", 0},
        {"a track file left in the map that cannot be read",
         [&] {
             const std::string other = FastPlotDB::createNewMap("Kilde", 0);
             ASSERT_GT(FastPlotDB::startArpaTracking(other, 5, trackingPoint(56.0, 10.0), LINE_TYPE_AIS_TRACK), 0);
             fs::copy_file(FastPlotDB::getArpaTrackFilePath(other, 5), FastPlotDB::getArpaTrackFilePath(map, 5));
             FastPlotDB::endAllTracking(other);
             const std::string unreadable = FastPlotDB::getArpaTrackFilePath(map, 5);
             FileCallObserver::failOpens(EACCES, [unreadable](const std::string& path) { return path == unreadable; });
         },
         [&] { return FastPlotDB::getArpaTrackFilePath(map, 5); }, "str_TRACK_START_TRACK_FILE_UNREADABLE", EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map = FastPlotDB::createNewMap("Mål", 0);
        forgetDiskFullNotices();
        c.harm();
        for (int attempt = 0; attempt < 3; ++attempt)
            EXPECT_EQ(FastPlotDB::startArpaTracking(map, 5, trackingPoint(55.0, 9.0), LINE_TYPE_AIS_TRACK), -1);
        FileCallObserver::failOpens(0);
        const CannotStartNotice expected{Unrecorded::Tracks, c.failure, fs::path(c.file()).lexically_normal(), c.error};
        EXPECT_EQ(takeCannotStartNotices(), std::vector<CannotStartNotice>{expected});
        EXPECT_TRUE(takeCannotStartNotices().empty()) << "told once";
        EXPECT_TRUE(takeWriteFailedNotices().empty()) << "the folder is not at fault";
        EXPECT_TRUE(takeDiskFullNotices().empty());
    }
    forgetDiskFullNotices();
}
