// Backups of the user maps into the rings of day, week and month folders.
#include "FastPlot/FastPlotBackup.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlotTestSupport.h"
#include "Registry/SettingsPaths.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace fastplot_test;
namespace fs = std::filesystem;

namespace {

// SetUp builds a store with one map that holds a point, a picture and a track being recorded, next
// to two folders that must stay out of the backup. The tests run backupUserPlotData for chosen
// dates and compare the ring folders with the store byte by byte. The date is passed in as
// numbers, so the clock plays no part.
class FastPlotBackup : public ::testing::Test {
protected:
    void SetUp() override {
        base = restartStore();
        // The last folder, "Backup", is not made here; the backup has to create it itself.
        backup = zelvo::test::freshDir("backup") / "Backup";
        setBackupPath(backup.string() + "/");
        map = FastPlotDB::createNewMap("Fiskeri", 0);
        addPoint(56, 10);
        // The bytes need not form a readable picture, since a backup copies the content without
        // looking into it.
        writeFile((base / map / "vrag.png").string(), {0x89, 'P', 'N', 'G', 1, 2, 3});
        FastPlotDB::startOwnShipTracking(map, FastLinePointData(GeoPos(56, 10)));
        // This folder has a points.dat, so it is not for lack of one that the backup must pass it
        // over. "Tom" below is the opposite case, a folder with nothing in it.
        fs::create_directories(base / "Gammel.");
        writeFile((base / "Gammel." / "points.dat").string(), {1, 0, 0, 0});
        fs::create_directories(base / "Tom");
    }
    void addPoint(double lat, double lon) {
        FastPoint p = makePoint(lat, lon);
        p.attributes.symbolActive = true;
        ASSERT_TRUE(FastPlotDB::addFastPoint(map, p));
    }
    std::string mapFile(const char* name) const { return (base / map / name).string(); }
    // Returns the stamp file as raw bytes, so a trailing line break would make the comparisons
    // fail.
    std::string stampIn(const fs::path& ring) const {
        const auto bytes = readFile((ring / "TimeStamp.txt").string());
        return std::string(bytes.begin(), bytes.end());
    }

    fs::path base;
    fs::path backup;
    std::string map;
};

} // namespace

TEST(FastPlotBackupNames, RingFoldersFollowTheDate) {
    // Both ends of each range are listed, as that is where an off-by-one would show. The last
    // folder takes only the days 29 to 31.
    const std::pair<int, const char*> weekly[] = {{1, "dag 1-7"},   {7, "dag 1-7"},   {8, "dag 8-14"},   {14, "dag 8-14"},
                                                  {15, "dag 15-21"}, {21, "dag 15-21"}, {22, "dag 22-28"}, {28, "dag 22-28"},
                                                  {29, "dag 29-31"}, {30, "dag 29-31"}, {31, "dag 29-31"}};
    for (const auto& [day, name] : weekly) EXPECT_EQ(getBackupFolderNameWeekly(day), name) << day;
    EXPECT_EQ(getBackupFolderNameDaily(1), "dag 1");
    EXPECT_EQ(getBackupFolderNameDaily(31), "dag 31");
    EXPECT_EQ(getBackupFolderNameMonthly(3), "måned 3");
    EXPECT_EQ(getBackupFolderNameMonthly(12), "måned 12");
    // The order is year, day, month without leading zeros. With the year in it, the stamp differs
    // when the same date comes round again.
    EXPECT_EQ(makeBackupTimeStamp(2026, 3, 5), "2026-5/3");
}

TEST_F(FastPlotBackup, EveryMapFileButTheTracksIsCopied) {
    // The arguments are year, month, day and interval; 0 selects the daily ring, so the 5th goes
    // to "dag 5".
    ASSERT_TRUE(backupUserPlotData(2026, 3, 5, 0));
    const fs::path ring = backup / "dag 5";
    EXPECT_EQ(stampIn(ring), "2026-5/3");
    EXPECT_TRUE(readBackupTimeStamp(ring.string(), "2026-5/3"));
    for (const char* name : {"points.dat", "lines.dat", "notes.dat", "raster.dat", "description.dat", "folderindex.dat",
                             "vrag.png"})
        EXPECT_EQ(readFile((ring / map / name).string()), readFile(mapFile(name))) << name;
    EXPECT_FALSE(fs::exists(ring / map / "vessel.trk"));
    // The route map was not set up by this test, yet it is backed up like the user's own map.
    EXPECT_TRUE(fs::exists(ring / FastPlotDB::routeMapName / "lines.dat"));
    EXPECT_FALSE(fs::exists(ring / "Gammel."));
    EXPECT_FALSE(fs::exists(ring / "Tom"));
}

TEST_F(FastPlotBackup, AFolderIsFilledOnceADayAndReusedWhenTheDateComesRound) {
    ASSERT_TRUE(backupUserPlotData(2026, 3, 5, 0));
    const auto first = readFile(mapFile("points.dat"));
    // The extra point makes the store differ from the backup, so a second copy on the same day
    // would be noticed.
    addPoint(57, 11);
    // Twelve hours later, the same day: nothing is copied.
    ASSERT_TRUE(backupUserPlotData(2026, 3, 5, 0));
    EXPECT_EQ(readFile((backup / "dag 5" / map / "points.dat").string()), first);
    // The 5th of the next month takes the same folder again.
    ASSERT_TRUE(backupUserPlotData(2026, 4, 5, 0));
    EXPECT_EQ(readFile((backup / "dag 5" / map / "points.dat").string()), readFile(mapFile("points.dat")));
    EXPECT_EQ(stampIn(backup / "dag 5"), "2026-5/4");
}

TEST_F(FastPlotBackup, WeeklyAndMonthlyRings) {
    struct Run {
        int year, month, day, interval;
        const char* folder;
        const char* stamp;
    };
    // Interval 1 is weekly and 2 monthly, while the unknown value 7 falls back to daily. The 29th
    // and 31st of January share a folder but not a stamp, so the later day replaces the earlier
    // one.
    const Run runs[] = {
        {2026, 1, 29, 1, "dag 29-31", "2026-29/1"}, {2026, 1, 31, 1, "dag 29-31", "2026-31/1"},
        {2026, 2, 7, 1, "dag 1-7", "2026-7/2"},     {2026, 2, 8, 1, "dag 8-14", "2026-8/2"},
        {2026, 12, 24, 2, "måned 12", "2026-24/12"}, {2027, 1, 9, 7, "dag 9", "2027-9/1"},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.stamp);
        // A new point before each run makes points.dat different every time, so the comparison
        // below fails if an old copy was left in the folder.
        addPoint(50 + r.day * 0.01, 10);
        ASSERT_TRUE(backupUserPlotData(r.year, r.month, r.day, r.interval));
        EXPECT_EQ(stampIn(backup / r.folder), r.stamp);
        EXPECT_EQ(readFile((backup / r.folder / map / "points.dat").string()), readFile(mapFile("points.dat")));
    }
}

TEST_F(FastPlotBackup, AFailedCopyWritesNoStampSoTheNextCheckTriesAgain) {
    for (int i = 0; i < 30; ++i) addPoint(56 + i * 0.01, 10);
    {
        // The limit makes a file write fail midway, like a full disk. It ends with this block,
        // before the next attempt.
        ScopedFileSizeLimit full(2000);
        EXPECT_FALSE(backupUserPlotData(2026, 3, 5, 0));
    }
    // The stamp may be written only after all files are copied. Written earlier, it would mark the
    // half-filled folder as done and the second call would skip it for the rest of the day.
    EXPECT_FALSE(fs::exists(backup / "dag 5" / "TimeStamp.txt"));
    ASSERT_TRUE(backupUserPlotData(2026, 3, 5, 0));
    EXPECT_EQ(stampIn(backup / "dag 5"), "2026-5/3");
    EXPECT_EQ(readFile((backup / "dag 5" / map / "points.dat").string()), readFile(mapFile("points.dat")));
}
