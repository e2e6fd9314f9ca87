/*
 * Builds quad trees of soundings and checks their shape, statistics, queries and cache file. An
 * insertion runs from the root at level 0 to a leaf at level 7, creates the cells it lacks and
 * updates the statistics of each cell on the way, while only the leaf lists the file offset.
 * Removal takes the same path and deletes subtrees whose count has fallen to zero, but keeps the
 * root. The helpers find a leaf by position, compare two trees and pass a tree through a file,
 * which the last tests damage on purpose.
 */
#include "DepthDB/QTreeCell.h"

#include "DepthDB/DepthCell.h"
#include "DepthDBFixture.h"
#include "Exceptions/ZelvoCException.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::unique_ptr<QTreeCell> newRoot() { return std::make_unique<QTreeCell>(0, -90.0, -180.0, 90.0, 180.0); }

using depthtest::rectOf;

// The path from the root to the leaf of a position.
std::vector<const QTreeCell*> pathTo(const QTreeCell& root, double lat, double lon) {
    std::vector<const QTreeCell*> path{&root};
    const QTreeCell* cell = &root;
    while (cell->level < QTreeCell::LeafLevel) {
        const QTreeCell* next = nullptr;
        if (lat >= cell->centreLat)
            next = lon >= cell->centreLon ? cell->northEast.get() : cell->northWest.get();
        else
            next = lon < cell->centreLon ? cell->southWest.get() : cell->southEast.get();
        if (!next) break;
        path.push_back(next);
        cell = next;
    }
    return path;
}

void expectSameTree(const QTreeCell& a, const QTreeCell& b) {
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.south, b.south);
    EXPECT_EQ(a.west, b.west);
    EXPECT_EQ(a.north, b.north);
    EXPECT_EQ(a.east, b.east);
    EXPECT_EQ(a.stats.valid, b.stats.valid);
    EXPECT_EQ(a.stats.count, b.stats.count);
    EXPECT_EQ(a.stats.sums.depth, b.stats.sums.depth);
    EXPECT_EQ(a.stats.sums.latitude, b.stats.sums.latitude);
    EXPECT_EQ(a.offsets, b.offsets);
    const std::unique_ptr<QTreeCell>* ca[] = {&a.northEast, &a.northWest, &a.southWest, &a.southEast};
    const std::unique_ptr<QTreeCell>* cb[] = {&b.northEast, &b.northWest, &b.southWest, &b.southEast};
    for (int i = 0; i < 4; ++i) {
        // Both children must be present or both absent before they are dereferenced. ASSERT leaves
        // only this call of the recursion; the callers go on with the remaining quadrants.
        ASSERT_EQ(static_cast<bool>(*ca[i]), static_cast<bool>(*cb[i]));
        if (*ca[i]) expectSameTree(**ca[i], **cb[i]);
    }
}

std::string writeTree(const QTreeCell& root) {
    const std::string path = (zelvo::test::freshDir("qtc") / "depths.qtc").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const std::int32_t version = 2;
    // The 4-byte version stands in front of the root and is not written by QTreeCell::write;
    // readTree takes it off again and hands it to read.
    std::fwrite(&version, 4, 1, f);
    EXPECT_TRUE(root.write(f, 2));
    std::fclose(f);
    return path;
}

std::unique_ptr<QTreeCell> readTree(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::int32_t version = 0;
    EXPECT_EQ(std::fread(&version, 4, 1, f), 1u);
    auto root = std::make_unique<QTreeCell>();
    try {
        root->read(f, version);
    } catch (...) {
        // Without this a failed read would leave the file open, and the damage test writes to the
        // same path again and again.
        std::fclose(f);
        throw;
    }
    std::fclose(f);
    return root;
}

} // namespace

TEST(QTreeCellTest, ConstructorOrdersBoundsAndComputesCentre) {
    // The bounds are given north before south and east before west, and must come out sorted. The
    // centre is the mean of each pair: (0 + 10) / 2 = 5 and (4 + 20) / 2 = 12.
    QTreeCell cell(3, 10.0, 20.0, 0.0, 4.0);
    EXPECT_EQ(cell.south, 0.0);
    EXPECT_EQ(cell.north, 10.0);
    EXPECT_EQ(cell.west, 4.0);
    EXPECT_EQ(cell.east, 20.0);
    EXPECT_EQ(cell.centreLat, 5.0);
    EXPECT_EQ(cell.centreLon, 12.0);
    EXPECT_EQ(cell.rect.getTopLeft().getLat(), 10.0);
    EXPECT_EQ(cell.rect.getBottomRight().getLon(), 20.0);
}

TEST(QTreeCellTest, FirstSoundingCreatesSevenCellsAllCountingIt) {
    auto root = newRoot();
    root->insert(55.5, 11.25, 12.0, 4);
    // countNodes includes the root: 1 + 7 new cells, one for each level below it.
    EXPECT_EQ(root->countNodes(), 8);
    EXPECT_EQ(root->countLeaves(), 1);
    const auto path = pathTo(*root, 55.5, 11.25);
    ASSERT_EQ(path.size(), 8u);
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(path[i]->level, static_cast<int>(i));
        EXPECT_EQ(path[i]->stats.count, 1);
        EXPECT_TRUE(path[i]->offsets.empty() == (i < 7));
    }
    const QTreeCell& leaf = *path.back();
    EXPECT_EQ(leaf.offsets, std::vector<std::int32_t>{4});
    // Seven halvings of the globe: 180 / 128 = 1.40625 degrees of latitude and 360 / 128 = 2.8125
    // of longitude.
    EXPECT_DOUBLE_EQ(leaf.north - leaf.south, 1.40625);
    EXPECT_DOUBLE_EQ(leaf.east - leaf.west, 2.8125);
    EXPECT_TRUE(leaf.south <= 55.5 && 55.5 < leaf.north);
}

TEST(QTreeCellTest, QuadrantRuleAtCentreLinesAndGlobeEdges) {
    struct Case {
        double lat, lon;
        double leafSouth, leafWest, leafNorth, leafEast;
    };
    // (0, 0) lies on the centre lines of several levels and goes north-east.
    const Case cases[] = {
        {0.0, 0.0, 0.0, 0.0, 1.40625, 2.8125},
        {90.0, 10.0, 88.59375, 8.4375, 90.0, 11.25},
        {-30.0, -180.0, -30.9375, -180.0, -29.53125, -177.1875},
    };
    // The pole lies at or above every centre line and so ends in the top row, 90 - 1.40625 =
    // 88.59375, without a case of its own. For longitude 10, 10 / 2.8125 = 3.6, so the leaf starts
    // at 3 * 2.8125 = 8.4375.
    for (const Case& c : cases) {
        auto root = newRoot();
        root->insert(c.lat, c.lon, 5.0, 4);
        const auto path = pathTo(*root, c.lat, c.lon);
        ASSERT_EQ(path.size(), 8u) << c.lat << " " << c.lon;
        const QTreeCell& leaf = *path.back();
        EXPECT_DOUBLE_EQ(leaf.south, c.leafSouth) << c.lat << " " << c.lon;
        EXPECT_DOUBLE_EQ(leaf.west, c.leafWest) << c.lat << " " << c.lon;
        EXPECT_DOUBLE_EQ(leaf.north, c.leafNorth) << c.lat << " " << c.lon;
        EXPECT_DOUBLE_EQ(leaf.east, c.leafEast) << c.lat << " " << c.lon;
    }
    auto root = newRoot();
    root->insert(0.0, 0.0, 5.0, 4);
    EXPECT_TRUE(root->northEast);
    EXPECT_FALSE(root->southWest);
}

TEST(QTreeCellTest, DeletedDepthIsListedButNotCountedAndItsPathGoesOnRemoval) {
    auto root = newRoot();
    // 40000 is just outside the depths that a bin counts. The cells are still created and the leaf
    // lists the offset, but the counts stay at 0.
    root->insert(55.0, 11.0, 40000.0, 4);
    EXPECT_EQ(root->countNodes(), 8);
    EXPECT_EQ(pathTo(*root, 55.0, 11.0).back()->offsets, std::vector<std::int32_t>{4});
    EXPECT_EQ(root->stats.count, 0);
    root->removeDepth(55.0, 11.0, 40000.0);
    EXPECT_EQ(root->countNodes(), 1);
    EXPECT_FALSE(root->northEast);
}

TEST(QTreeCellTest, RemovingTheLastSoundingBelowAChildDeletesTheSubtreeOnly) {
    auto root = newRoot();
    root->insert(55.0, 11.0, 10.0, 4);  // north-east
    root->insert(-20.0, -40.0, 30.0, 32); // south-west
    root->removeDepth(55.0, 11.0, 10.0);
    // The north-east count went from 1 to 0, so that child goes with everything below it. The root
    // still counts the south-west sounding and keeps it.
    EXPECT_FALSE(root->northEast);
    EXPECT_TRUE(root->southWest);
    EXPECT_EQ(root->stats.count, 1);
    EXPECT_DOUBLE_EQ(root->stats.getAverage().depth, 30.0);
    root->removeDepth(-20.0, -40.0, 30.0);
    EXPECT_EQ(root->stats.count, 0);
    EXPECT_FALSE(root->stats.valid);
    EXPECT_EQ(root->countNodes(), 1);
}

TEST(QTreeCellTest, LeafKeepsOffsetsOfRemovedSoundingsWhileOthersRemain) {
    auto root = newRoot();
    root->insert(55.0, 11.0, 10.0, 4);
    root->insert(55.01, 11.01, 20.0, 32);
    root->removeDepth(55.0, 11.0, 10.0);
    const QTreeCell& leaf = *pathTo(*root, 55.0, 11.0).back();
    // removeDepth gets a position and a depth but no offset, so the leaf still lists 4 next to 32.
    // The offset list can therefore be longer than the count.
    EXPECT_EQ(leaf.offsets, (std::vector<std::int32_t>{4, 32}));
    EXPECT_EQ(leaf.stats.count, 1);
}

TEST(QTreeCellTest, ReinsertCountsAgainWithoutListingTheOffsetTwice) {
    auto root = newRoot();
    root->insert(55.0, 11.0, 10.0, 4);
    root->insert(55.01, 11.01, 20.0, 32);
    root->removeDepth(55.0, 11.0, 10.0);
    // The offset is still listed from the first insertion, so only the statistics change: (12 +
    // 20) / 2 = 16.
    root->reinsert(55.0, 11.0, 12.0, 4);
    const QTreeCell& leaf = *pathTo(*root, 55.0, 11.0).back();
    EXPECT_EQ(leaf.offsets, (std::vector<std::int32_t>{4, 32}));
    EXPECT_EQ(root->stats.count, 2);
    EXPECT_DOUBLE_EQ(root->stats.getAverage().depth, 16.0);
    // The only sounding of a leaf: removal deletes the leaf, reinsertion lists it again.
    auto single = newRoot();
    single->insert(55.0, 11.0, 10.0, 4);
    single->removeDepth(55.0, 11.0, 10.0);
    single->reinsert(55.0, 11.0, 12.0, 4);
    EXPECT_EQ(pathTo(*single, 55.0, 11.0).back()->offsets, std::vector<std::int32_t>{4});
}

TEST(QTreeCellTest, OffsetsInRectFollowLeafOrderNorthEastFirst) {
    auto root = newRoot();
    root->insert(-20.0, -40.0, 5.0, 4);  // south-west
    root->insert(20.0, -40.0, 5.0, 32);  // north-west
    root->insert(20.0, 40.0, 5.0, 60);   // north-east
    root->insert(-20.0, 40.0, 5.0, 88);  // south-east
    root->insert(20.0, 40.001, 5.0, 116); // north-east, same leaf as 60
    std::vector<std::int32_t> all;
    root->getOffsetsInRect(rectOf(-90, -180, 90, 180), all);
    // Quadrants come in the order north-east, north-west, south-west, south-east, whatever the
    // order of insertion; within a leaf the offsets keep the order in which they were added. The
    // offsets are 28 apart, the size of a version-2 record.
    EXPECT_EQ(all, (std::vector<std::int32_t>{60, 116, 32, 4, 88}));
    std::vector<std::int32_t> none;
    root->getOffsetsInRect(rectOf(60, 100, 61, 101), none);
    EXPECT_TRUE(none.empty());
    std::vector<std::int32_t> partly;
    root->getOffsetsInRect(rectOf(19.9, 39.9, 20.1, 40.1), partly);
    EXPECT_EQ(partly, (std::vector<std::int32_t>{60, 116}));
}

TEST(QTreeCellTest, AveragesOfLevelLimitGoIntoTheGrid) {
    auto root = newRoot();
    // Two level-3 cells in the north-east, one in the south-west.
    root->insert(10.0, 10.0, 10.0, 4);
    root->insert(11.0, 11.0, 20.0, 32);
    root->insert(40.0, 100.0, 50.0, 60);
    root->insert(-40.0, -100.0, 70.0, 88);
    DepthCell world(64, -90, -180, 180, 360);
    // At level 3 a cell spans 22.5 by 45 degrees, so the soundings at (10, 10) and (11, 11) share
    // one and give the average 15. The other two have a cell each, which makes three averages in
    // the grid.
    root->addAveragesToDepthCell(rectOf(-90, -180, 90, 180), 3, world);
    int valid = 0;
    double total = 0.0;
    for (int i = 0; i < world.binCount; ++i)
        if (world.getBin(i).valid) {
            ++valid;
            total += world.getBin(i).getAverage().depth;
        }
    EXPECT_EQ(valid, 3);
    EXPECT_DOUBLE_EQ(total, 15.0 + 50.0 + 70.0);
    DepthCell overall(4, -90, -180, 180, 360);
    root->addAveragesToDepthCell(rectOf(-90, -180, 90, 180), 0, overall);
    int bins = 0;
    for (int i = 0; i < overall.binCount; ++i)
        if (overall.getBin(i).valid) {
            ++bins;
            // Level 0 uses the root's own sums, which weigh every sounding alike: (10 + 20 + 50 +
            // 70) / 4 = 37.5. The mean of the three level-3 averages would be 45.
            EXPECT_DOUBLE_EQ(overall.getBin(i).getAverage().depth, 37.5);
        }
    EXPECT_EQ(bins, 1);
}

TEST(QTreeCellTest, CacheFileLayoutOfAOneSoundingTree) {
    auto root = newRoot();
    root->insert(55.5, 11.25, 12.0, 4);
    const std::string path = writeTree(*root);
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // Version, then 8 cells: 36 bytes of level and bounds, a 62-byte bin, the
    // offset count and 4 child flags each, and one offset in the leaf.
    ASSERT_EQ(bytes.size(), 4u + 8u * (36 + 62 + 4 + 4) + 4u);
    std::int32_t version, level;
    double south, west, north, east;
    std::memcpy(&version, bytes.data(), 4);
    std::memcpy(&level, bytes.data() + 4, 4);
    std::memcpy(&south, bytes.data() + 8, 8);
    std::memcpy(&west, bytes.data() + 16, 8);
    std::memcpy(&north, bytes.data() + 24, 8);
    std::memcpy(&east, bytes.data() + 32, 8);
    EXPECT_EQ(version, 2);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(south, -90.0);
    EXPECT_EQ(west, -180.0);
    EXPECT_EQ(north, 90.0);
    EXPECT_EQ(east, 180.0);
    EXPECT_EQ(bytes[40], 1);                 // stats valid
    std::uint32_t count;
    std::memcpy(&count, bytes.data() + 40 + 62, 4);
    EXPECT_EQ(count, 0u);                    // the root lists no offset
    EXPECT_EQ(bytes[40 + 62 + 4], 1);        // north-east present, its subtree follows
    std::int32_t childLevel;
    std::memcpy(&childLevel, bytes.data() + 40 + 62 + 5, 4);
    // Flags and subtrees alternate: the child's cell begins at 107, right after its flag and
    // before the root's next flag.
    EXPECT_EQ(childLevel, 1);
    // The root's other three flags close the file.
    EXPECT_EQ(bytes[bytes.size() - 3], 0);
    EXPECT_EQ(bytes[bytes.size() - 2], 0);
    EXPECT_EQ(bytes[bytes.size() - 1], 0);
}

TEST(QTreeCellTest, WrittenTreeReadsBackTheSame) {
    auto root = newRoot();
    // The two points near (-33.9, 18.4) share a leaf, and 40000 is listed but not counted, so that
    // leaf has two offsets and a count of 1. Both kinds of state must survive the file.
    const double points[][3] = {{55.5, 11.25, 12}, {55.6, 11.3, 14}, {-33.9, 18.4, 40000}, {-33.9, 18.5, 200},
                                {0, 0, 1},         {89, 179, 3000}};
    std::int32_t offset = 4;
    for (const auto& p : points) {
        root->insert(p[0], p[1], p[2], offset);
        offset += 28;
    }
    const auto back = readTree(writeTree(*root));
    expectSameTree(*root, *back);
    EXPECT_EQ(back->countNodes(), root->countNodes());
    EXPECT_EQ(back->countLeaves(), root->countLeaves());
}

TEST(QTreeCellTest, DamagedOrTruncatedCacheThrows) {
    auto root = newRoot();
    root->insert(55.5, 11.25, 12.0, 4);
    const std::string path = writeTree(*root);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The same path is opened for writing below, so the reader is closed first.
    in.close();

    auto expectDamaged = [&](const std::vector<char>& content, const char* what) {
        {
            // The inner block ends the stream's life, which flushes and closes the file before
            // readTree opens it.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
        }
        try {
            readTree(path);
            // Reached only if readTree returned normally. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << what << ": no exception";
        } catch (const ZelvoCException& e) {
            EXPECT_EQ(e.getMessage(), "fatal error in depth db quad tree index file.") << what;
            EXPECT_EQ(e.getFunction(), "QTreeCell::read") << what;
        }
    };
    std::vector<char> equalBounds = bytes;
    // Copies south over north, which leaves the root with no height. Each case damages its own
    // copy of the good bytes.
    std::memcpy(equalBounds.data() + 24, equalBounds.data() + 8, 8); // north = south
    expectDamaged(equalBounds, "equal bounds");
    // Levels: the root's at 4, its north-east child's right after the root (which
    // lists no offsets) at 4 + 36 + 62 + 4 + 1.
    const struct {
        // A root must be at level 0 or deeper but not below the leaves at level 7, and a child
        // must lie deeper than its parent, again no further than the leaves. Each row breaks one
        // of these limits.
        const char* what;
        std::size_t at;
        std::int32_t level;
    } levels[] = {{"root below level 0", 4, -1000}, {"root below the leaves", 4, 8},
                  {"child on its parent's level", 107, 0}, {"child far below the leaves", 107, 100}};
    for (const auto& l : levels) {
        std::vector<char> wrongLevel = bytes;
        std::memcpy(wrongLevel.data() + l.at, &l.level, 4);
        expectDamaged(wrongLevel, l.what);
    }
    // The last byte is the root's south-east flag, so even the final single-byte read must notice
    // the end of the file.
    expectDamaged(std::vector<char>(bytes.begin(), bytes.end() - 1), "last byte missing");
    expectDamaged(std::vector<char>(bytes.begin(), bytes.end() - 120), "truncated in a cell");
}
