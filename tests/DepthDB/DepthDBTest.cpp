/*
 * Checks the depth database as a whole: the depth file, the quadtree index over it and the cache
 * of that index on disk. The depth file holds a 4-byte version and then 28-byte records, so record
 * k starts at 4 + 28 * k, and the index refers to records by these offsets. A change removes the
 * cache and a shutdown writes it again; a start without a usable cache rebuilds the index from the
 * depth file. The tests break into this cycle at different points by cutting files short, limiting
 * their size or removing the cache, and then compare file, index and grids.
 */
#include "DepthDB/DepthDB.h"

#include "DepthDBFixture.h"
#include "LanguageManager/LanguageManager.h"
#include "TestChartView.h"
#include "support/ProcessLimits.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <random>

using namespace depthtest;

namespace {

using zelvo::test::ScopedFileSizeLimit;

// The grid as the plain algorithm makes it: every record of every leaf that meets
// the rectangle, read one by one.
std::unique_ptr<DepthCell> bruteForceGrid(DepthDB& db, int n, const GeoPosRect& rect) {
    // The rectangle is given by its corners, but DepthCell wants south and west plus height and
    // width.
    const double south = rect.getBottomRight().getLat();
    const double west = rect.getTopLeft().getLon();
    auto cell = std::make_unique<DepthCell>(n, south, west, rect.getTopLeft().getLat() - south,
                                            rect.getBottomRight().getLon() - west);
    std::vector<std::int32_t> offsets;
    // The offsets cover whole leaves and so include soundings outside the rectangle; addDepth
    // refuses those, and it does not count deleted ones.
    db.getFileOffsets(rect, offsets);
    for (const std::int32_t offset : offsets) {
        DepthRecord r;
        if (db.getDepthDBData(r, offset)) cell->addDepth(r);
    }
    return cell;
}

// Sums are compared exactly, not within a tolerance. Rounding depends on the order of addition, so
// both grids must add the soundings of a bin in the same order.
void expectSameGrid(const DepthCell& a, const DepthCell& b) {
    ASSERT_EQ(a.binCount, b.binCount);
    for (int i = 0; i < a.binCount; ++i) {
        EXPECT_EQ(a.getBin(i).count, b.getBin(i).count) << "bin " << i;
        EXPECT_EQ(a.getBin(i).sums.depth, b.getBin(i).sums.depth) << "bin " << i;
        EXPECT_EQ(a.getBin(i).sums.latitude, b.getBin(i).sums.latitude) << "bin " << i;
        EXPECT_EQ(a.getBin(i).sums.longitude, b.getBin(i).sums.longitude) << "bin " << i;
    }
}

} // namespace

TEST_F(DepthDBFixture, FirstStartCreatesFolderEmptyFileAndEmptyIndex) {
    const fs::path fresh = folder / "new";
    // dat() and qtc() build on this member, so it has to follow the database into the new folder.
    folder = fresh;
    useFolder(fresh);
    DepthDB::getInstance();
    ASSERT_TRUE(fs::is_directory(fresh));
    // Version 2 as a little-endian 32-bit integer, with no records behind it.
    EXPECT_EQ(fileBytes(dat()), (std::vector<unsigned char>{2, 0, 0, 0}));
    // The version and an empty root: level, bounds, bin, offset count, four flags.
    EXPECT_EQ(fs::file_size(qtc()), 4u + 36 + 62 + 4 + 4);
    EXPECT_EQ(debug, "qTree nodes  = 1\nqTree leaves = 0\n\n");
    EXPECT_EQ(DepthDB::depthFileName, fresh.string() + "/depths.dat");
    // Even an empty database goes through one index build, which ends at 100 percent.
    EXPECT_EQ(progress.titles, std::vector<std::string>{"Building the depth database index"});
    EXPECT_EQ(progress.lastPositions.back(), 100);
}

// The upgrade drops the deleted record and the 10 loose bytes, so two records remain and the file
// measures 4 + 2 * 28 = 60 bytes. The version 1 records gain type 0.
TEST_F(DepthDBFixture, Version1FileIsUpgradedKeepingValidRecordsInOrder) {
    DepthRecord a(55.1, 11.1, 12.5), deleted(55.2, 11.2, DeletedDepth), b(-33.9, 18.4, 200.0);
    writeDepthFile(dat(), 1, {a, deleted, b}, 10); // an interrupted append at the end
    DepthDB::getInstance();
    std::int32_t version = 0;
    const auto records = readDepthFile(dat(), &version);
    EXPECT_EQ(version, 2);
    EXPECT_EQ(fs::file_size(dat()), 4u + 2 * 28);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].latitude, a.latitude);
    EXPECT_EQ(records[0].depth, a.depth);
    EXPECT_EQ(std::memcmp(records[0].scramble, a.scramble, 3), 0);
    EXPECT_EQ(records[1].longitude, b.longitude);
    EXPECT_EQ(records[0].type, 0);
    EXPECT_EQ(records[1].type, 0);
    EXPECT_EQ(indexedCount(), 2);
    EXPECT_EQ(progress.titles.front(), "Upgrading the depth database");
    // No temporary file stays behind.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
    // The two files are the depth file and the cached index.
    EXPECT_EQ(files, 2);
}

// The upgrade has to write a new file and put it in place only when it is complete; otherwise a
// full disk would cost the navigator the old records.
TEST_F(DepthDBFixture, FailedUpgradeLeavesTheVersion1FileUntouched) {
    std::vector<DepthRecord> records;
    for (int i = 0; i < 50; ++i) records.emplace_back(55.0 + i * 0.01, 11.0, 10.0 + i);
    writeDepthFile(dat(), 1, records);
    const auto before = fileBytes(dat());
    {
        // The new file cannot grow beyond 100 bytes: the upgrade fails.
        ScopedFileSizeLimit limit(100);
        // The upgraded file would need 4 + 50 * 28 = 1404 bytes, so it runs into the limit after a
        // few records.
        DepthDB::getInstance();
    }
    EXPECT_EQ(fileBytes(dat()), before);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) files += entry.path().filename() == "depths.dat" ? 0 : 1;
    EXPECT_EQ(files, 0) << "no temporary or cache file left";
    // The next start upgrades it.
    restart();
    // The limit ended with its scope, so the same file can now be upgraded in full.
    EXPECT_EQ(fs::file_size(dat()), 4u + 50 * 28);
}

// Follows one sounding through the whole cycle: appended to the file, entered in the index, cache
// removed, cache written at shutdown and read at the next start.
TEST_F(DepthDBFixture, AddDepthAppendsIndexesDropsTheCacheAndWritesItAtExit) {
    DepthDB* db = DepthDB::getInstance();
    ASSERT_TRUE(fs::exists(qtc()));
    ASSERT_TRUE(db->addDepth(DepthRecord(55.5, 11.25, 12.0)));
    EXPECT_EQ(fs::file_size(dat()), 4u + 28);
    // The cache goes with the first change already. After a crash there is then no outdated index
    // that a later start could take for the current one.
    EXPECT_FALSE(fs::exists(qtc()));
    std::vector<std::int32_t> offsets;
    db->getFileOffsets(rectOf(55.4, 11.2, 55.6, 11.3), offsets);
    EXPECT_EQ(offsets, std::vector<std::int32_t>{4});
    ASSERT_TRUE(db->addDepth(DepthRecord(55.51, 11.26, 14.0)));
    EXPECT_EQ(indexedCount(), 2);

    db = restart();
    EXPECT_TRUE(fs::exists(qtc()));
    // restart() clears the debug text after the shutdown, and a rebuild would have written its
    // node counts there.
    EXPECT_EQ(debug, "") << "the index came from the cache, not from a rebuild";
    offsets.clear();
    db->getFileOffsets(rectOf(55.4, 11.2, 55.6, 11.3), offsets);
    EXPECT_EQ(offsets, (std::vector<std::int32_t>{4, 32}));
    DepthRecord r;
    ASSERT_TRUE(db->getDepthDBData(r, 32));
    EXPECT_EQ(r.depth, 14.0);
    // Records start at 4 and 32. Offset 33 is one byte into the second, and 60 is where a third
    // would begin.
    EXPECT_FALSE(db->getDepthDBData(r, 33)) << "not the start of a record";
    EXPECT_FALSE(db->getDepthDBData(r, 60)) << "beyond the last record";
}

TEST_F(DepthDBFixture, RebuildAfterACrashSkipsThePartialLastRecordAndLaterAppendsStayAligned) {
    // A crash: records on disk, no cache, the last append cut short.
    writeDepthFile(dat(), 2, {DepthRecord(55.1, 11.4, 10.0), DepthRecord(55.2, 11.5, 20.0)}, 13);
    DepthDB* db = DepthDB::getInstance();
    EXPECT_EQ(indexedCount(), 2);
    // Both soundings share one leaf. The tree has seven levels below the root, so the path to that
    // leaf is eight nodes, root and leaf included.
    EXPECT_EQ(debug, "qTree nodes  = 8\nqTree leaves = 1\n\n");
    ASSERT_TRUE(db->addDepth(DepthRecord(55.3, 11.6, 30.0)));
    // The 13 leftover bytes began at offset 60. Appending behind them would have put this record,
    // and those after it, off the 28-byte grid that a rebuild reads by.
    EXPECT_EQ(fs::file_size(dat()), 4u + 3 * 28) << "the partial record was overwritten";
    std::vector<std::int32_t> offsets;
    db->getFileOffsets(rectOf(55, 11, 56, 12), offsets);
    EXPECT_EQ(offsets, (std::vector<std::int32_t>{4, 32, 60}));

    // Another crash: the cache is gone again; the rebuild reads every record right.
    DepthDB::nukeInstance();
    // The shutdown just wrote a cache, so it is removed to force a rebuild from the records alone.
    fs::remove(qtc());
    db = DepthDB::getInstance();
    const auto records = readDepthFile(dat());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].depth, 30.0);
    EXPECT_EQ(indexedCount(), 3);
    // 10 + 20 + 30 = 60: each record was read whole and counted once.
    EXPECT_DOUBLE_EQ(DepthDB::getQTreeRoot()->stats.sums.depth, 60.0);
}

// Patches an intact cache at one place per pass. Both damages leave the length of the file as it
// was, so only a check of the values can find them.
TEST_F(DepthDBFixture, DamagedCacheIsReportedOnceAndRebuilt) {
    writeDepthFile(dat(), 2, {DepthRecord(55.1, 11.1, 10.0), DepthRecord(-20, -40, 20.0)});
    DepthDB::getInstance();
    DepthDB::nukeInstance();
    const auto sound = fileBytes(qtc());
    const std::int32_t negative = -100000;
    const struct {
        const char* what;
        std::size_t at;
        const void* bytes;
        std::size_t size;
    } damages[] = {
        {"the root's north equal to its south", 24, sound.data() + 8, 8},
        // A cache that loaded with this level would let the next sounding grow the
        // tree by as many levels.
        {"the root a hundred thousand levels above the leaves", 4, &negative, 4},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        auto bytes = sound;
        // Behind the 4-byte version come the level at 4 and then south, west, north and east as
        // doubles at 8, 16, 24 and 32. Copying the bytes at 8 to 24 gives the root no height.
        std::memcpy(bytes.data() + d.at, d.bytes, d.size);
        {
            std::ofstream out(qtc(), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        boxes.clear();
        // No instance is running at this point, so the shutdown inside restart() does not write a
        // good cache over the damaged one.
        DepthDB* db = restart();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "Error");
        EXPECT_EQ(boxes.boxes()[0].text,
                  "The index file of the depth database is damaged. The index is rebuilt from the depth file.");
        EXPECT_EQ(indexedCount(), 2);
        std::vector<std::int32_t> offsets;
        db->getFileOffsets(rectOf(-90, -180, 90, 180), offsets);
        EXPECT_EQ(offsets.size(), 2u);
        EXPECT_FALSE(debug.empty()) << "rebuilt";
        // The next sounding adds at most one cell per level.
        const int cells = DepthDB::getQTreeRoot()->countNodes();
        ASSERT_TRUE(db->addDepth(DepthRecord(10.0, 10.0, 5.0)));
        // A new path from the root to a leaf needs at most seven cells, as the root is there
        // already.
        EXPECT_LE(DepthDB::getQTreeRoot()->countNodes(), cells + 7);
        DepthDB::nukeInstance();
        // The extra sounding is removed again by writing the file anew, so that the next pass also
        // starts from the two records the intact cache describes.
        writeDepthFile(dat(), 2, {DepthRecord(55.1, 11.1, 10.0), DepthRecord(-20, -40, 20.0)});
    }
}

TEST_F(DepthDBFixture, TemporaryFilesOfUnfinishedWritesGoAtStart) {
    DepthDB::getInstance();
    DepthDB::nukeInstance();
    // A name must consist of "~depths", six more characters and one of the three endings. The kept
    // names miss by having none of the six, five of them, another beginning or another ending.
    const char* const stale[] = {"~depthsA1b2C3.qtc", "~depthsXyZ789.dat", "~depths000aaa.tmp"};
    const char* const kept[] = {"~depths.qtc", "~depthsA1b2C.qtc", "export.dat", "~depthsA1b2C3.txt"};
    for (const char* name : stale) std::ofstream(folder / name) << "x";
    for (const char* name : kept) std::ofstream(folder / name) << "x";
    restart();
    for (const char* name : stale) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
}

TEST_F(DepthDBFixture, DeleteByOffsetMarksTheRecordInPlace) {
    DepthDB* db = DepthDB::getInstance();
    const DepthRecord original(55.1, 11.1, 10.0);
    db->addDepth(original);
    db->addDepth(DepthRecord(55.2, 11.2, 20.0));
    const auto size = fs::file_size(dat());
    db->deleteDepths(std::vector<std::int32_t>{4});
    // The record keeps its place and the file its size, because removing bytes would shift the
    // offsets of the records behind it.
    EXPECT_EQ(fs::file_size(dat()), size);
    DepthRecord r;
    ASSERT_TRUE(db->getDepthDBData(r, 4));
    EXPECT_EQ(r.depth, DeletedDepth);
    EXPECT_EQ(r.latitude, original.latitude);
    EXPECT_EQ(std::memcmp(r.scramble, original.scramble, 3), 0);
    EXPECT_EQ(indexedCount(), 1);
    // The statistics lose the deleted depth together with its count: the remaining sum of 20 over
    // one sounding gives 20.
    EXPECT_DOUBLE_EQ(DepthDB::getQTreeRoot()->stats.sums.depth / indexedCount(), 20.0);
}

TEST_F(DepthDBFixture, FilterDeletesOnlyDepthsStrictlyInsideTheRangeAndTheArea) {
    DepthDB* db = DepthDB::getInstance();
    const double inside[] = {0.5, 4.9, 0.0, 5.0, 7.0};
    for (int i = 0; i < 5; ++i) db->addDepth(DepthRecord(55.0 + 0.01 * i, 11.0, inside[i]));
    db->addDepth(DepthRecord(56.5, 11.0, 2.0)); // outside the area
    // The limits are passed with the higher one first. Between 0 and 5, both excluded, lie 0.5 and
    // 4.9; the depths 0.0 and 5.0 sit on the limits and stay, and 2.0 is in range but outside the
    // area.
    db->filterDepths(box(54.9, 10.9, 55.5, 11.1), 5.0, 0.0);
    const auto records = readDepthFile(dat());
    ASSERT_EQ(records.size(), 6u);
    const double expected[] = {DeletedDepth, DeletedDepth, 0.0, 5.0, 7.0, 2.0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(records[i].depth, expected[i]) << i;
    EXPECT_EQ(indexedCount(), 4);

    // Without limits the area alone decides, so the three survivors inside go too and just the
    // sounding at 56.5 is left.
    db->deleteDepths(box(54.9, 10.9, 55.5, 11.1));
    const auto after = readDepthFile(dat());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(after[i].depth, DeletedDepth) << i;
    EXPECT_EQ(after[5].depth, 2.0);
    EXPECT_EQ(indexedCount(), 1);
}

// An update has to take the old depth out of the sums and put the new one in without listing the
// record twice. 10 and 20 become 30 and 20, so the sum is 50 and the average 25.
TEST_F(DepthDBFixture, UpdatingADepthKeepsTheIndexStatisticsRight) {
    DepthDB* db = DepthDB::getInstance();
    db->addDepth(DepthRecord(55.1, 11.1, 10.0));
    db->addDepth(DepthRecord(55.1001, 11.1001, 20.0));
    ASSERT_TRUE(db->updateDepth(4, 30.0));
    // Captures db by reference, because the pointer is replaced by each restart below.
    auto check = [&](const char* when) {
        EXPECT_EQ(indexedCount(), 2) << when;
        EXPECT_DOUBLE_EQ(DepthDB::getQTreeRoot()->stats.sums.depth, 50.0) << when;
        auto grid = db->createDepthCell(4, rectOf(55, 11, 56, 12));
        EXPECT_EQ(grid->getBin(0).count, 2) << when << ": the record is listed once";
        EXPECT_DOUBLE_EQ(grid->getBin(0).getAverage().depth, 25.0) << when;
        // This grid is made from cell averages at level 7, the leaf level, and not from the
        // records, so it shows that the statistics stored in the leaf are right too.
        auto averaged = db->createDepthCellFromQTree(4, rectOf(55, 11, 56, 12), 7);
        EXPECT_DOUBLE_EQ(averaged->getBin(0).getAverage().depth, 25.0) << when;
    };
    check("after the update");
    db = restart();
    check("after a restart from the cache");
    DepthDB::nukeInstance();
    fs::remove(qtc());
    db = DepthDB::getInstance();
    check("after a rebuild");

    // The only sounding of its leaf: its leaf goes and comes back.
    db->addDepth(DepthRecord(-20.0, -40.0, 5.0));
    // The third record starts at 4 + 2 * 28 = 60.
    ASSERT_TRUE(db->updateDepth(60, 6.0));
    std::vector<std::int32_t> offsets;
    db->getFileOffsets(rectOf(-21, -41, -19, -39), offsets);
    EXPECT_EQ(offsets, std::vector<std::int32_t>{60});
    EXPECT_FALSE(db->updateDepth(61, 6.0)) << "not a record";
}

// A sounding may enter the index only after its record is wholly on disk; otherwise the index
// would point at bytes that are not there.
TEST_F(DepthDBFixture, AFailedWriteIsReportedAndNotIndexed) {
    DepthDB* db = DepthDB::getInstance();
    ASSERT_TRUE(db->addDepth(DepthRecord(55.1, 11.4, 10.0)));
    {
        // Room for 10 more bytes only: the record is cut short.
        ScopedFileSizeLimit limit(fs::file_size(dat()) + 10);
        EXPECT_FALSE(db->addDepth(DepthRecord(55.2, 11.2, 20.0)));
        // The batch fails in the same way: its first record already does not fit into the 10
        // bytes.
        EXPECT_FALSE(db->addDepths({DepthRecord(55.3, 11.3, 30.0), DepthRecord(55.4, 11.4, 40.0)}));
    }
    EXPECT_EQ(indexedCount(), 1);
    std::vector<std::int32_t> offsets;
    db->getFileOffsets(rectOf(55, 11, 56, 12), offsets);
    EXPECT_EQ(offsets, std::vector<std::int32_t>{4});
    // The cut-off record stays behind as 10 loose bytes after the first one, 42 bytes in all.
    EXPECT_EQ(fs::file_size(dat()), 4u + 28 + 10);

    ASSERT_TRUE(db->addDepth(DepthRecord(55.5, 11.5, 50.0)));
    offsets.clear();
    db->getFileOffsets(rectOf(55, 11, 56, 12), offsets);
    // With the limit gone, the next sounding is written at 32 over the loose bytes, which keeps
    // the records aligned for the rebuild that follows.
    EXPECT_EQ(offsets, (std::vector<std::int32_t>{4, 32}));
    DepthDB::nukeInstance();
    fs::remove(qtc());
    DepthDB::getInstance();
    const auto records = readDepthFile(dat());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].depth, 50.0);
    EXPECT_EQ(indexedCount(), 2);
}

TEST_F(DepthDBFixture, AnUnreadableDepthFileIsNeverReplaced) {
    // The depth file is a link to a drive that is not there.
    fs::create_symlink(folder / "missing-drive" / "depths.dat", dat());
    // The link exists but its target does not. Taking this for a first start would put an empty
    // database in place of records that may come back with the drive.
    DepthDB* db = DepthDB::getInstance();
    EXPECT_TRUE(fs::is_symlink(dat()));
    EXPECT_FALSE(fs::exists(folder / "missing-drive"));
    // Without a readable depth file new soundings are refused too, since they could not be stored
    // anywhere.
    EXPECT_FALSE(db->addDepth(DepthRecord(55.1, 11.1, 10.0)));
    DepthDB::nukeInstance();
    EXPECT_TRUE(fs::is_symlink(dat()));
    // A cached empty index would hide the soundings once the drive is back.
    EXPECT_FALSE(fs::exists(qtc())) << "no empty index for a file that was not read";
}

TEST_F(DepthDBFixture, RecordsWithoutAUsablePositionOrDepthAreNotStored) {
    DepthDB* db = DepthDB::getInstance();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(db->addDepth(DepthRecord(nan, 11.0, 10.0)));
    // A batch with unusable records returns false but still stores the usable ones: here the first
    // and the last, with depths 10 and 20 and so an average of 15.
    EXPECT_FALSE(db->addDepths({DepthRecord(55.0, 11.0, 10.0), DepthRecord(95.0, 11.0, 10.0),
                                DepthRecord(55.0, 181.0, 10.0), DepthRecord(55.0, 11.0, nan),
                                DepthRecord(56.0, 12.0, 20.0)}));
    EXPECT_EQ(fs::file_size(dat()), 4u + 2 * 28);
    EXPECT_EQ(indexedCount(), 2);
    EXPECT_DOUBLE_EQ(DepthDB::getQTreeRoot()->stats.sums.depth / indexedCount(), 15.0);
}

// The grid for a zoomed-in view may take shortcuts within a leaf, so it is compared bin by bin
// with the plain reading of bruteForceGrid.
TEST_F(DepthDBFixture, ZoomedInGridEqualsReadingEveryRecordOfTheLeaves) {
    DepthDB* db = DepthDB::getInstance();
    // A fixed seed repeats the same sequence of random numbers on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(55.0, 56.4), lon(11.3, 14.0), depth(2.0, 80.0);
    std::vector<DepthRecord> batch;
    for (int i = 0; i < 3000; ++i) batch.emplace_back(lat(random), lon(random), depth(random));
    ASSERT_TRUE(db->addDepths(batch));
    // Marks the first and the eleventh record as deleted, so both ways of making the grid have to
    // pass over them.
    db->deleteDepths(std::vector<std::int32_t>{4, 4 + 28 * 10});
    // A leaf border runs at latitude 56.25 and another at longitude 14.0625. The first view lies
    // inside one leaf, the second crosses the latitude border and the third crosses both.
    const GeoPosRect views[] = {rectOf(55.5, 12.0, 55.6, 12.2), rectOf(55.0, 11.25, 56.3, 14.0),
                                rectOf(56.0, 13.9, 56.5, 14.2)};
    for (int pass = 0; pass < 2; ++pass) {
        for (const GeoPosRect& view : views)
            for (int n : {4, 32}) expectSameGrid(*db->createDepthCell(n, view), *bruteForceGrid(*db, n, view));
        db = restart(); // second pass: the index from the cache, without positions
    }
    // Soundings logged later are found as well: a few while the leaf is small
    // enough to be looked through, enough to have it sorted, and a few more after.
    std::uniform_real_distribution<double> nearLat(55.45, 55.65), nearLon(11.95, 12.25);
    // The soundings fall in and just around the first view, so some are inside the rectangle and
    // others share its leaf but must be left out.
    for (int added : {30, 4200, 30}) {
        SCOPED_TRACE(added);
        batch.clear();
        for (int i = 0; i < added; ++i) batch.emplace_back(nearLat(random), nearLon(random), depth(random));
        ASSERT_TRUE(db->addDepths(batch));
        expectSameGrid(*db->createDepthCell(32, views[0]), *bruteForceGrid(*db, 32, views[0]));
    }
}

// For a zoomed-out view one averaged sounding per tree cell stands in for the records below it.
TEST_F(DepthDBFixture, ZoomedOutGridComesFromCellAverages) {
    DepthDB* db = DepthDB::getInstance();
    db->addDepths({DepthRecord(10, 10, 10), DepthRecord(11, 11, 20), DepthRecord(40, 100, 50), DepthRecord(-40, -100, 70)});
    // At level 3 a cell spans 22.5 degrees of latitude and 45 of longitude. (10, 10) and (11, 11)
    // share one, the other two soundings have their own, so three bins are filled.
    auto grid = db->createDepthCellFromQTree(64, rectOf(-90, -180, 90, 180), 3);
    int valid = 0;
    for (int i = 0; i < grid->binCount; ++i) valid += grid->getBin(i).valid ? 1 : 0;
    EXPECT_EQ(valid, 3);
    // Level 0 is the root alone, so everything merges into one average: (10 + 20 + 50 + 70) / 4 =
    // 37.5.
    auto root = db->createDepthCellFromQTree(2, rectOf(-90, -180, 90, 180), 0);
    int bins = 0;
    for (int i = 0; i < root->binCount; ++i)
        if (root->getBin(i).valid) {
            ++bins;
            EXPECT_DOUBLE_EQ(root->getBin(i).getAverage().depth, 37.5);
        }
    EXPECT_EQ(bins, 1);
}

TEST_F(DepthDBFixture, CoverageFillsTheLeavesWithSoundings) {
    DepthDB* db = DepthDB::getInstance();
    db->addDepth(DepthRecord(55.5, 11.5, 10.0)); // leaf 54.84375..56.25 x 11.25..14.0625
    // Ten degrees of latitude on 100 pixels and fifteen of longitude on 150 make ten pixels per
    // degree both ways.
    TestChartView view(50, 5, 60, 20, 150, 100);
    QImage image(150, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        db->paintCoverage(rectOf(50, 5, 60, 20), painter, view);
    }
    // The point lies a degree east of the sounding but in the same leaf, so it is coloured only if
    // the whole leaf is filled.
    const QPoint inside = view.latLon2Client(55.5, 12.5);
    const QRgb filled = image.pixel(inside);
    // The default brush of red 200 at half opacity over white gives about 227 for red and 127 for
    // green.
    EXPECT_GT(qRed(filled), 200);
    EXPECT_LT(qGreen(filled), 160);
    EXPECT_EQ(image.pixel(view.latLon2Client(52, 8)), qRgb(255, 255, 255));
}

// The upgrade lengthens the records from 27 to 28 bytes and so moves all but the first. An index
// made before it would send a reader to the wrong bytes.
TEST_F(DepthDBFixture, AnIndexCachedForAVersion1FileIsDroppedByTheUpgrade) {
    const DepthRecord a(55.1, 11.4, 10.0), b(55.2, 11.5, 20.0);
    writeDepthFile(dat(), 1, {a, b});
    {
        // The cache of the old layout: 27-byte records at 4 and 31.
        QTreeCell old(0, -90.0, -180.0, 90.0, 180.0);
        old.insert(a.latitude, a.longitude, a.depth, 4);
        old.insert(b.latitude, b.longitude, b.depth, 31);
        std::FILE* f = std::fopen(qtc().c_str(), "wb");
        // The cache carries the current version and is sound in itself, so nothing in it gives
        // away that its offsets belong to the old layout.
        const std::int32_t version = 2;
        std::fwrite(&version, 4, 1, f);
        old.write(f, 2);
        std::fclose(f);
    }
    DepthDB* db = DepthDB::getInstance();
    std::vector<std::int32_t> offsets;
    db->getFileOffsets(rectOf(55, 11.3, 56, 12), offsets);
    // The second record now starts at 4 + 28 = 32. Offset 31 would be the last byte of the first
    // one.
    EXPECT_EQ(offsets, (std::vector<std::int32_t>{4, 32}));
    DepthRecord r;
    ASSERT_TRUE(db->getDepthDBData(r, 32));
    EXPECT_EQ(r.depth, 20.0);
}
