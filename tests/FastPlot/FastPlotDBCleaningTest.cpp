// Cleaning and repair of map files, and the recording of tracks.
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlotTestSupport.h"
#include "Vector2D/Datum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>

using namespace fastplot_test;
namespace fs = std::filesystem;

namespace {

class FastPlotDBCleaning : public ::testing::Test {
protected:
    void SetUp() override {
        base = restartStore();
        map = FastPlotDB::createNewMap("Kort", 0);
    }
    std::string file(const char* name) const { return (base / map / name).string(); }

    fs::path base;
    std::string map;
};

FastLinePointData trackPoint(double lat, double lon) { return FastLinePointData(GeoPos(lat, lon)); }

} // namespace

TEST_F(FastPlotDBCleaning, ForcedCleaningKeepsRealLinesAndPoints) {
    FastLine single = makeLine({{56, 10}});
    ASSERT_TRUE(FastPlotDB::addFastLine(map, single));
    FastLine arctic = makeLine({{81, 10}, {85, 20}});
    ASSERT_TRUE(FastPlotDB::addFastLine(map, arctic));
    FastLine ordinary = makeLine({{56, 10}, {56, 11}});
    ASSERT_TRUE(FastPlotDB::addFastLine(map, ordinary));
    struct PointCase {
        bool symbol;
        bool text;
        bool depth;
        double metres;
        bool kept;
    };
    const PointCase points[] = {
        {false, false, true, 0.0, false},
        {false, false, true, 0.5, true},
        {true, false, true, 0.0, true},
        {false, true, false, 0.0, true},
    };
    std::vector<std::int32_t> kept;
    for (const PointCase& c : points) {
        FastPoint p = makePoint(56, 10);
        p.attributes.symbolActive = c.symbol;
        p.attributes.textActive = c.text;
        p.attributes.depthActive = c.depth;
        p.attributes.depth = c.metres;
        ASSERT_TRUE(FastPlotDB::addFastPoint(map, p));
        if (c.kept) kept.push_back(p.getId());
    }
    std::string errors;
    ASSERT_TRUE(FastPlotDB::cleanMap(map, errors, true, nullptr));
    EXPECT_EQ(errors, "");
    EXPECT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{arctic.getId(), ordinary.getId()}));
    for (std::int32_t id = 0; id < 4; ++id) {
        const bool expected = std::find(kept.begin(), kept.end(), id) != kept.end();
        EXPECT_EQ(FastPlotDB::getFastPoint(map, id) != nullptr, expected) << id;
    }
    // Ids are never handed out twice.
    EXPECT_EQ(int32At(readFile(file("points.dat")), 4), 4);
    EXPECT_EQ(int32At(readFile(file("lines.dat")), 4), 3);
}

TEST_F(FastPlotDBCleaning, OnlyMarkedFilesAreRewrittenWithoutForce) {
    FastPoint p = makePoint(56, 10);
    p.attributes.symbolActive = true;
    ASSERT_TRUE(FastPlotDB::addFastPoint(map, p));
    FastPoint q = makePoint(56, 11);
    q.attributes.symbolActive = true;
    ASSERT_TRUE(FastPlotDB::addFastPoint(map, q));
    const auto unchanged = readFile(file("points.dat"));
    std::string errors;
    ASSERT_TRUE(FastPlotDB::cleanMap(map, errors, false, nullptr));
    EXPECT_EQ(readFile(file("points.dat")), unchanged);
    ASSERT_TRUE(FastPlotDB::deleteFastPoint(map, p.getId()));
    ASSERT_TRUE(FastPlotDB::cleanMap(map, errors, false, nullptr));
    const auto cleaned = readFile(file("points.dat"));
    EXPECT_EQ(cleaned.size(), 12u + 129u);
    EXPECT_EQ(cleaned[8], 0);
    EXPECT_EQ(int32At(cleaned, 12), q.getId());
}

// A file whose header cannot be read (an empty file, or a header cut short) is
// set aside whole and a new empty one takes its place, as a newer program's file
// is, but without a word to the user: it held no record.
TEST_F(FastPlotDBCleaning, UnreadableFilesAreSetAside) {
    writeFile(file("lines.dat"), {});
    writeFile(file("notes.dat"), {1, 0, 0});
    writeFile(file("points.dat"), {1, 0, 0, 0, 5});
    std::string errors;
    EXPECT_FALSE(FastPlotDB::cleanMap(map, errors, false, nullptr));
    EXPECT_EQ(readFile(file("lines-1.dat")), std::vector<std::uint8_t>{});
    EXPECT_EQ(readFile(file("notes-1.dat")), (std::vector<std::uint8_t>{1, 0, 0}));
    EXPECT_EQ(readFile(file("points-1.dat")), (std::vector<std::uint8_t>{1, 0, 0, 0, 5}));
    for (const char* name : {"lines.dat", "notes.dat", "points.dat"})
        EXPECT_EQ(readFile(file(name)), (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})) << name;
    EXPECT_EQ(errors, "");
    FastPoint point = makePoint(56.5, 10.5);
    EXPECT_TRUE(FastPlotDB::addFastPoint(map, point));
    FastNote note(-1, "note");
    EXPECT_TRUE(FastPlotDB::addFastNote(map, note));
}

TEST_F(FastPlotDBCleaning, RepairDropsDamageAndFindsTheRecordsAfterIt) {
    std::vector<FastPoint> points;
    for (int i = 0; i < 4; ++i) {
        FastPoint p = makePoint(56 + i * 0.1, 10);
        p.attributes.symbolActive = true;
        ASSERT_TRUE(FastPlotDB::addFastPoint(map, p));
        points.push_back(p);
    }
    EXPECT_FALSE(FastPlotDB::repairPointsFile(map));
    auto bytes = readFile(file("points.dat"));
    // 7 bytes of rubbish before the second record, and the last record cut short
    // (an append that did not finish).
    bytes.insert(bytes.begin() + 12 + 129, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    bytes.resize(bytes.size() - 129 + 60);
    writeFile(file("points.dat"), bytes);
    EXPECT_TRUE(FastPlotDB::repairPointsFile(map));
    // The records behind the rubbish are found again. The first goes with the
    // rubbish: bytes put into its end would have left the same file.
    EXPECT_EQ(readFile(file("points.dat")).size(), 12u + 2 * 129u);
    EXPECT_FALSE(FastPlotDB::getFastPoint(map, points[0].getId()));
    EXPECT_FALSE(FastPlotDB::getFastPoint(map, points[3].getId()));
    for (std::size_t i = 1; i < 3; ++i)
        EXPECT_TRUE(FastPlotDB::getFastPoint(map, points[i].getId())) << points[i].getId();
}

// At the ends of the file a repair keeps only records written into it, byte for
// byte: where a record cut short (its first k bytes) has a whole one behind it,
// where bytes were put into the first or the last record or taken out across
// the last two, and where the end of the last record is zeros (what a power cut
// leaves where the data never reached the disk), also with zeros running on
// past it.
TEST_F(FastPlotDBCleaning, RepairKeepsOnlyRecordsWrittenIntoTheFileAtItsEnds) {
    constexpr std::size_t kCount = 6;
    constexpr std::size_t kRecord = 129;
    // Written at one moment whatever the clock says, with keys of its own
    // rather than drawn ones: which of the bytes past a record's damage still
    // read as a sound record hangs on its time stamp and on its key.
    std::tm moment{};
    moment.tm_year = 126;
    moment.tm_mon = 11;
    moment.tm_mday = 17;
    moment.tm_hour = 12;
    moment.tm_min = 0;
    moment.tm_sec = 30;
    for (std::size_t i = 0; i < kCount; ++i) {
        FastPoint p = makePoint(56.1 + 0.037 * static_cast<double>(i), 10.2 + 0.053 * static_cast<double>(i));
        p.attributes.symbolActive = true;
        p.setTimeStamp(TimeStamp(moment));
        p.attributes.keyBytes = {static_cast<std::uint8_t>(0x35 + 17 * i), static_cast<std::uint8_t>(0xA6 - 29 * i),
                                 static_cast<std::uint8_t>(0x5B + 41 * i)};
        ASSERT_TRUE(FastPlotDB::addFastPoint(map, p));
    }
    const std::vector<std::uint8_t> sound = readFile(file("points.dat"));
    ASSERT_EQ(sound.size(), 12 + kCount * kRecord);
    const auto at = [](std::size_t record) { return static_cast<std::ptrdiff_t>(12 + record * kRecord); };
    std::vector<std::vector<std::uint8_t>> written;
    for (std::size_t i = 0; i < kCount; ++i) written.emplace_back(sound.begin() + at(i), sound.begin() + at(i + 1));

    // The records that must be kept, and one that may go with the damage just
    // after it: bytes put into its end would have left the same file.
    struct Case {
        std::string what;
        std::vector<std::uint8_t> bytes;
        std::vector<std::size_t> keep;
        std::optional<std::size_t> mayGo;
    };
    std::vector<Case> cases;
    for (std::size_t k = 1; k < kRecord; ++k) {
        std::vector<std::uint8_t> bytes = sound;
        bytes.erase(bytes.begin() + at(kCount - 2) + static_cast<std::ptrdiff_t>(k), bytes.begin() + at(kCount - 1));
        cases.push_back({"the record before the last cut short to " + std::to_string(k) + " bytes", bytes,
                         {0, 1, 2, kCount - 1}, kCount - 3});
    }
    // Bytes put into the first or the last record: that record is no written one.
    for (const std::size_t inserted : {1u, 7u, 64u, 128u, 200u})
        for (std::size_t k = 1; k < kRecord; k += 3) {
            const std::vector<std::uint8_t> rubbish(inserted, static_cast<std::uint8_t>(0x5A + k));
            std::vector<std::uint8_t> first = sound;
            first.insert(first.begin() + at(0) + static_cast<std::ptrdiff_t>(k), rubbish.begin(), rubbish.end());
            cases.push_back({std::to_string(inserted) + " bytes put into the first record at " + std::to_string(k),
                             first, {1, 2, 3, 4, kCount - 1}, std::nullopt});
            std::vector<std::uint8_t> last = sound;
            last.insert(last.begin() + at(kCount - 1) + static_cast<std::ptrdiff_t>(k), rubbish.begin(), rubbish.end());
            cases.push_back({std::to_string(inserted) + " bytes put into the last record at " + std::to_string(k), last,
                             {0, 1, 2, 3}, kCount - 2});
        }
    // Bytes taken out from inside the record before the last to inside the last.
    // (Where just a record's length is taken out, what is left is whole records
    // that nothing tells from written ones.)
    for (std::size_t k = 1; k < kRecord; k += 5)
        for (std::size_t j = 3; j < kRecord; j += 5) {
            std::vector<std::uint8_t> bytes = sound;
            bytes.erase(bytes.begin() + at(kCount - 2) + static_cast<std::ptrdiff_t>(k),
                        bytes.begin() + at(kCount - 1) + static_cast<std::ptrdiff_t>(j));
            cases.push_back({"taken out from byte " + std::to_string(k) + " of the record before the last to byte " +
                                 std::to_string(j) + " of the last",
                             bytes, {0, 1, 2}, kCount - 3});
        }
    // A record whose last key byte or two are zeros cannot be told from one that
    // has such a key.
    for (const std::size_t past : {0u, 100u})
        for (std::size_t j = 0; j < kRecord - 2; ++j) {
            std::vector<std::uint8_t> bytes = sound;
            std::fill(bytes.begin() + at(kCount - 1) + static_cast<std::ptrdiff_t>(j), bytes.end(), 0);
            bytes.resize(bytes.size() + past, 0);
            cases.push_back({"zeros from byte " + std::to_string(j) + " of the last record and " +
                                 std::to_string(past) + " bytes past it",
                             bytes, {0, 1, 2, 3, 4}, std::nullopt});
        }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file("points.dat"), c.bytes);
        EXPECT_TRUE(FastPlotDB::repairPointsFile(map));
        const std::vector<std::uint8_t> repaired = readFile(file("points.dat"));
        ASSERT_EQ((repaired.size() - 12) % kRecord, 0u);
        // The written records kept, by number; kCount stands for a record no one wrote.
        std::vector<std::size_t> kept;
        for (std::size_t offset = 12; offset < repaired.size(); offset += kRecord) {
            const std::vector<std::uint8_t> record(repaired.begin() + static_cast<std::ptrdiff_t>(offset),
                                                   repaired.begin() + static_cast<std::ptrdiff_t>(offset + kRecord));
            const auto found = std::find(written.begin(), written.end(), record);
            EXPECT_NE(found, written.end()) << "a record no one wrote, at " << offset << " of the repaired file";
            kept.push_back(static_cast<std::size_t>(found - written.begin()));
        }
        std::vector<std::size_t> expected = c.keep;
        if (c.mayGo && std::find(kept.begin(), kept.end(), *c.mayGo) != kept.end()) expected.push_back(*c.mayGo);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected);
    }
}

TEST_F(FastPlotDBCleaning, DatumConversionShiftsEveryPosition) {
    FastPoint p = makePoint(56, 10);
    p.attributes.symbolActive = true;
    ASSERT_TRUE(FastPlotDB::addFastPoint(map, p));
    FastLine line = makeLine({{56, 10}, {56, 11}});
    ASSERT_TRUE(FastPlotDB::addFastLine(map, line));
    DatumTransform transform;
    ASSERT_EQ(transform.setByNames("European 1950", "International 1924",
                                   "MEAN FOR Austria, Denmark, France, W Germany, Netherlands, Switzerland", "WGS 1984",
                                   "WGS 84", "Global Definition"),
              0);
    std::string errors;
    ASSERT_TRUE(FastPlotDB::cleanAndRepairMap(map, errors, &transform));
    const GeoPos shifted = transform.transform(GeoPos(56, 10));
    EXPECT_NEAR(FastPlotDB::getFastPoint(map, p.getId())->getLat(), shifted.getLat(), 1e-12);
    EXPECT_NEAR(FastPlotDB::getFastLine(map, line.getId())->getPointPos(0).getLon(), shifted.getLon(), 1e-12);
    EXPECT_NE(shifted.getLon(), 10.0);
}

TEST_F(FastPlotDBCleaning, TracksGrowPointByPointAndEndInTheLinesFile) {
    startLogCapture();
    EXPECT_FALSE(FastPlotDB::addOwnShipTrackPoint(map, trackPoint(56, 10)));
    EXPECT_NE(readLogFile().find("error, cant add trackpoint, it seems that tracking has not been started? mapName: Kort"),
              std::string::npos);
    const std::int32_t id = FastPlotDB::startOwnShipTracking(map, trackPoint(56, 10));
    ASSERT_EQ(id, 1);
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(FastPlotDB::addOwnShipTrackPoint(map, trackPoint(56 + i * 0.01, 10)));
    EXPECT_EQ(readFile(file("vessel.trk")).size(), 84u + 4 * 56u);
    ASSERT_TRUE(FastPlotDB::endOwnShipTracking(map));
    EXPECT_FALSE(fs::exists(file("vessel.trk")));
    auto line = FastPlotDB::getFastLine(map, id);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->getNumberOfPoints(), 4);
    EXPECT_EQ(line->getLineType(), LINE_TYPE_TRACK);
    EXPECT_FALSE(FastPlotDB::endOwnShipTracking(map));
}

TEST_F(FastPlotDBCleaning, StartingAgainFinishesTheOldTrack) {
    const std::int32_t first = FastPlotDB::startOwnShipTracking(map, trackPoint(56, 10));
    const std::int32_t second = FastPlotDB::startOwnShipTracking(map, trackPoint(56, 11));
    EXPECT_NE(first, second);
    EXPECT_EQ(FastPlotDB::getFastLines(map), (std::vector<std::int32_t>{first, second}));
    EXPECT_TRUE(fs::exists(file("vessel.trk")));
}

TEST_F(FastPlotDBCleaning, TargetTracksHaveAFileEach) {
    EXPECT_FALSE(FastPlotDB::endArpaTracking(map, 7));
    FastPlotDB::startOwnShipTracking(map, trackPoint(56, 10));
    ASSERT_GT(FastPlotDB::startArpaTracking(map, 7, trackPoint(56, 10), LINE_TYPE_ARPA_TRACK), 0);
    ASSERT_GT(FastPlotDB::startArpaTracking(map, 1234, trackPoint(56, 10), LINE_TYPE_AIS_TRACK), 0);
    EXPECT_TRUE(fs::exists(file("arpa007.trk")));
    EXPECT_TRUE(fs::exists(file("arpa1234.trk")));
    ASSERT_TRUE(FastPlotDB::addArpaTrackPoint(map, 7, trackPoint(56.1, 10)));
    ASSERT_TRUE(FastPlotDB::endAllArpaTracking(map));
    EXPECT_FALSE(fs::exists(file("arpa007.trk")));
    EXPECT_FALSE(fs::exists(file("arpa1234.trk")));
    EXPECT_TRUE(fs::exists(file("vessel.trk")));
    ASSERT_TRUE(FastPlotDB::endAllTracking(map));
    EXPECT_FALSE(fs::exists(file("vessel.trk")));
    EXPECT_EQ(FastPlotDB::getFastLines(map).size(), 3u);
}

TEST_F(FastPlotDBCleaning, ChangingTheActiveMapFinishesItsTrack) {
    const std::string other = FastPlotDB::createNewMap("Andet", 0);
    FastPlotDB::setActiveMap(map);
    const std::int32_t id = FastPlotDB::startOwnShipTracking(map, trackPoint(56, 10));
    FastPlotDB::setActiveMap(other);
    EXPECT_FALSE(fs::exists(file("vessel.trk")));
    EXPECT_TRUE(FastPlotDB::getFastLine(map, id));
    EXPECT_FALSE(fs::exists(base / other / "vessel.trk"));
}

TEST_F(FastPlotDBCleaning, StartUpMovesLeftOverTracksIntoTheirMaps) {
    const std::int32_t id = FastPlotDB::startOwnShipTracking(map, trackPoint(56, 10));
    const auto points = readFile(file("points.dat"));
    reopenStore();
    EXPECT_FALSE(fs::exists(file("vessel.trk")));
    EXPECT_TRUE(FastPlotDB::getFastLine(map, id));
    EXPECT_EQ(readFile(file("points.dat")), points);
}

TEST_F(FastPlotDBCleaning, ATrackPointThatCannotBeWrittenLeavesTheTrackAsItWas) {
    FastPlotDB::startOwnShipTracking(map, trackPoint(56, 10));
    const auto before = readFile(file("vessel.trk"));
    {
        ScopedFileSizeLimit full(before.size());
        EXPECT_FALSE(FastPlotDB::addOwnShipTrackPoint(map, trackPoint(56.1, 10)));
    }
    EXPECT_EQ(readFile(file("vessel.trk")), before);
}
