// The presentation library's depth caches: the depth cell and the list of
// editable soundings in view, their build, cap and warning, and their drop
// with the view.
#include "DepthDB/DepthCell.h"
#include "DepthDB/DepthDB.h"
#include "PresLib/PresLibTestSupport.h"
#include "Registry/SettingsPaths.h"
#include "support/TestEnv.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace preslibtest;

namespace {

// Checks the two caches the library builds from DepthDB for the current view: the averaged depth
// cell and the list of editable soundings. Soundings are made from client points, stored in a
// database in a fresh directory, and read back through the library. Both results are kept while
// the view stands and built again after it changes, so a test has to move the view to see new
// data. The window type counts the warnings the library sends when the list is too long.
class WarningWindow : public CountingWindow {
public:
    void warnTooManyDepthDBEntries() override { ++warnings; }
    int warnings = 0;
};

class DepthCaches : public ::testing::Test {
protected:
    // The path is set before the test first asks for the DepthDB instance. The view is set here as
    // well because soundingAt converts pixels with the view of the moment, so a later zoom would
    // put the same pixels elsewhere. The warning window takes the place of the one the fixture
    // attached.
    void SetUp() override {
        setDepthPath(zelvo::test::freshDir("depths").string() + "/");
        f.library->setChartWindow(&window);
        f.library->setMapScaleAndCentre(35000.0, GeoPos(56.0, 8.0));
    }
    // The DepthDB instance is shared by the whole process. Dropping it lets the next test open its
    // own directory instead of inheriting these soundings.
    void TearDown() override { DepthDB::nukeInstance(); }
    // A failed ASSERT_TRUE leaves only this helper; the calling test is marked as failed but runs
    // on.
    void add(const std::vector<DepthRecord>& soundings) { ASSERT_TRUE(DepthDB::getInstance()->addDepths(soundings)); }
    GeoPos at(int x, int y) const { return f.library->client2Geo(QPoint(x, y)); }
    DepthRecord soundingAt(int x, int y, double depth) const {
        const GeoPos p = at(x, y);
        return DepthRecord(p.getLat(), p.getLon(), depth);
    }

    MercatorFixture f;
    WarningWindow window;
};

TEST(DepthCellLevel, WideViewsTakeTheIndexAveragesNarrowOnesTheRecords) {
    // The rows at 140 and 141 degrees pin where the level falls from 7 to 6.
    struct Case {
        double viewWidthDegrees;
        int level;
    } cases[] = {{0.01, 7}, {10.0, 7}, {140.0, 7}, {141.0, 6}, {180.0, 6}, {360.0, 5}};
    for (const Case& c : cases) EXPECT_EQ(PresLib::depthCellQTreeLevel(c.viewWidthDegrees), c.level) << c.viewWidthDegrees;
}

TEST_F(DepthCaches, EditableSoundingsAreTheValidOnesInViewWithTheirPointsAndOffsets) {
    add({soundingAt(100, 200, 12.5), soundingAt(-300, 200, 8.0), soundingAt(700, 600, 3.25),
         soundingAt(150, 150, 9.0)});
    // The first record starts 4 bytes into the file and the rest follow in the order added, so the
    // sounding with index n lies at 4 + n * recordSize. Index 3, at pixel (150, 150), is the one
    // deleted.
    const std::int32_t version = 4;
    const auto recordSize = static_cast<std::int32_t>(DepthRecord::fileSize(CurrentDepthFileVersion));
    DepthDB::getInstance()->deleteDepths(std::vector<std::int32_t>{version + 3 * recordSize});
    const std::vector<DepthDBEditInfo>& infos = f.library->getDepthDBEditInfos();
    ASSERT_EQ(infos.size(), 2u) << "the one outside the view and the deleted one are left out";
    EXPECT_FALSE(f.library->hasTooManyDepthDBEditInfos());
    struct Expected {
        QPoint point;
        std::int32_t offset;
        double depth;
    } expected[] = {{QPoint(100, 200), version, 12.5}, {QPoint(700, 600), version + 2 * recordSize, 3.25}};
    for (const Expected& e : expected) {
        // Entries are looked up by file offset, so the test does not depend on the order of the
        // list.
        const auto found = std::find_if(infos.begin(), infos.end(),
                                        [&](const DepthDBEditInfo& i) { return i.fileOffset == e.offset; });
        ASSERT_NE(found, infos.end()) << e.offset;
        EXPECT_DOUBLE_EQ(found->depth, e.depth);
        DepthRecord stored;
        ASSERT_TRUE(DepthDB::getInstance()->getDepthDBData(stored, found->fileOffset));
        EXPECT_DOUBLE_EQ(stored.depth, e.depth);
        // The stored position's client point; the file's precision leaves it
        // within a pixel each way of where the sounding was made.
        EXPECT_EQ(found->clientPoint, f.library->latLon2Client(stored.latitude, stored.longitude));
        EXPECT_LE((found->clientPoint - e.point).manhattanLength(), 2);
    }

    add({soundingAt(500, 400, 20.0)});
    EXPECT_EQ(f.library->getDepthDBEditInfos().size(), 2u) << "kept while the view stands";
    // The zoom out brings in the new sounding at the centre but not the one made at x -300: its
    // 800 pixels from the centre shrink to about 778, still more than the 500 to the edge.
    f.library->setMapScale(36000.0);
    EXPECT_EQ(f.library->getDepthDBEditInfos().size(), 3u) << "built again for the new view";
    EXPECT_EQ(window.warnings, 0);
}

TEST_F(DepthCaches, ListStopsAtItsCapAndWarnsAboveOneToTwentyThousandEachTimeItIsBuilt) {
    const GeoPos centre = f.library->getMapCentre();
    std::vector<DepthRecord> soundings;
    // The grid has 200 latitudes by 200 longitudes, plus ten more points. It reaches only 0.002
    // degrees of latitude and 0.003 of longitude from the centre, so the soundings stay in view
    // even at 1:20000.
    for (int i = 0; i < 40010; ++i)
        soundings.emplace_back(centre.getLat() + 0.002 * (i % 200 - 100) / 100.0,
                               centre.getLon() + 0.003 * (i / 200 - 100) / 100.0, 5.0);
    add(soundings);
    // The warnings add up over the rows, as one window serves them all. 1:20000 is still quiet,
    // 1:20001 brings the first.
    struct Case {
        double scale;
        int warnings;
    } cases[] = {{20000.0, 0}, {20001.0, 1}, {50000.0, 2}};
    for (const Case& c : cases) {
        f.library->setMapScaleAndCentre(c.scale, centre);
        EXPECT_EQ(f.library->getDepthDBEditInfos().size(), PresLib::MaxDepthDBEditInfos) << c.scale;
        EXPECT_TRUE(f.library->hasTooManyDepthDBEditInfos()) << c.scale;
        // A second request for the same view must use the kept list; building it again would raise
        // the count checked next.
        f.library->getDepthDBEditInfos();
        EXPECT_EQ(window.warnings, c.warnings) << c.scale;
    }
}

TEST_F(DepthCaches, DepthCellAveragesTheSoundingsInViewOnceAPerView) {
    add({soundingAt(110, 110, 10.0), soundingAt(111, 111, 20.0), soundingAt(800, 700, 4.0)});
    DepthCell* cell = f.library->getDepthCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->binsPerSide, 32) << "Depth Cell Resolution";
    std::vector<double> depths;
    // The two soundings one pixel apart share a bin and average to 15, while the lone one keeps
    // its 4. Empty bins are skipped, and sorting makes the bin order irrelevant.
    for (int i = 0; i < cell->binCount; ++i)
        if (cell->getBin(i).count > 0) depths.push_back(cell->getBin(i).getAverage().depth);
    std::sort(depths.begin(), depths.end());
    EXPECT_EQ(depths, (std::vector<double>{4.0, 15.0}));
    EXPECT_EQ(f.library->getDepthCell(), cell) << "kept while the view stands";
    f.library->setMapScale(40000.0);
    DepthCell* rebuilt = f.library->getDepthCell();
    // Only the presence of a new cell is checked. Its address proves nothing, since a new object
    // may lie where the old one was.
    ASSERT_NE(rebuilt, nullptr);

    // An empty client area gives a null pointer, which callers of getDepthCell must expect.
    f.library->setClientRect(RECT{0, 0, 0, 0});
    EXPECT_EQ(f.library->getDepthCell(), nullptr) << "no view, no cell";
}

} // namespace
