/*
 * Checks the manager of POL tidal stream areas, mostly against a fake library that holds made-up
 * areas by file path and logs the calls it gets. An area is added with its data file and takes
 * over the manager's date, time and pressure. computeGrid then selects the areas in the order they
 * were added and lets each fill the points it can compute, so the order of addArea calls decides
 * the result. Other tests cover the stored settings, the attached tides dialog and the clock
 * passed to the constructor.
 */
#include "TidalStreams/POLHydroManager.h"

#include "EngineDoubles/FakeTidalStreamLibrary.h"
#include "Registry/Registry.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <fstream>

using zelvo::test::freshDir;

namespace {

// Must be the key the manager itself uses, since the first test plants values here and reads back
// what the manager wrote.
constexpr char kKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\POL Hydro Manager";

// addArea refuses a path without a file, so the fake areas need real files too. The temporary
// stream closes at the end of its statement, so the text is on disk before the path is returned.
std::string makeFile(const std::string& name) {
    const std::string path = (freshDir("areas") / name).string();
    std::ofstream(path) << "made-up stream data";
    return path;
}

// Two areas overlapping in 55..56 N, 8..9 E.
struct TwoAreas {
    fake::FakeTidalStreamLibrary library;
    ScopedTidalStreamLibrary installed{library};
    std::string first = makeFile("first.dat");
    std::string second = makeFile("second.dat");

    // Speed and water level differ between the two areas, so a computed point shows which of them
    // wrote it. The map keys are the paths the tests later hand to addArea.
    TwoAreas() {
        fake::StreamArea a;
        a.north = 56.0, a.south = 54.0, a.west = 7.0, a.east = 9.0;
        a.values.speed = 1.0;
        a.values.waterLevel = 0.5;
        fake::StreamArea b;
        b.north = 57.0, b.south = 55.0, b.west = 8.0, b.east = 10.0;
        b.values.speed = 2.0;
        b.values.waterLevel = 0.7;
        library.areas[first] = a;
        library.areas[second] = b;
    }
};

TidalStreamGridPoint at(double latitude, double longitude) {
    TidalStreamGridPoint point;
    point.latitude = latitude;
    point.longitude = longitude;
    return point;
}

} // namespace

TEST(POLHydroManagerTest, DensityAndLengthComeFromTheSettingsAndGoBackWhenTheManagerGoes) {
    const struct {
        const char* stored;  // nullptr: missing
        int expected;
    } cases[] = {{nullptr, 1}, {"0", 0}, {"2", 2}, {"7", 1}, {"-1", 1}};
    // The missing case has to come first: each manager writes both values as it goes, so a later
    // round would find something stored. 0 to 2 are accepted and anything else becomes 1, so after
    // the round with 7 the settings hold 1.
    for (const auto& c : cases) {
        if (c.stored != nullptr) {
            writeRegistryInt(kKey, "grid density", std::stoi(c.stored));
            writeRegistryInt(kKey, "arrow length", std::stoi(c.stored));
        }
        {
            POLHydroManager manager;
            EXPECT_EQ(manager.getGridDensity(), c.expected) << (c.stored ? c.stored : "missing");
            EXPECT_EQ(manager.getArrowLength(), c.expected);
        }
        // No case expects -5, so a read that left the variable untouched would show up below.
        int density = -5;
        int length = -5;
        EXPECT_TRUE(readRegistryInt(kKey, "grid density", density));
        EXPECT_TRUE(readRegistryInt(kKey, "arrow length", length));
        EXPECT_EQ(density, c.expected) << "a manager without changes still writes both values";
        EXPECT_EQ(length, c.expected);
    }
    {
        POLHydroManager manager;
        manager.setGridDensity(2);
        manager.setArrowLength(0);
    }
    POLHydroManager next;
    EXPECT_EQ(next.getGridDensity(), 2) << "the next library starts with the values in force";
    EXPECT_EQ(next.getArrowLength(), 0);
}

TEST(POLHydroManagerTest, WhereAreasOverlapTheLaterOneDecides) {
    TwoAreas world;
    POLHydroManager manager;
    ASSERT_EQ(manager.addArea("POL HYDRO 1", world.first, ""), 0);
    ASSERT_EQ(manager.addArea("POL HYDRO 2", world.second, ""), 0);
    // In order: a point inside both areas, one only in the first, one only in the second, and one
    // in neither. An area leaves the points outside its bounds as they are, which is why the
    // second point keeps the first area's 1.0.
    std::vector<TidalStreamGridPoint> grid{at(55.5, 8.5), at(54.5, 7.5), at(56.5, 9.5), at(50.0, 0.0)};
    EXPECT_TRUE(manager.needsRecompute());
    manager.computeGrid(grid);
    EXPECT_FALSE(manager.needsRecompute());
    EXPECT_EQ(grid[0].valid, 1);
    EXPECT_DOUBLE_EQ(grid[0].speed, 2.0) << "both compute: the second area's values stand";
    EXPECT_EQ(grid[1].valid, 1);
    EXPECT_DOUBLE_EQ(grid[1].speed, 1.0) << "only the first computes: its values stand";
    EXPECT_DOUBLE_EQ(grid[1].waterLevel, 0.5);
    EXPECT_DOUBLE_EQ(grid[2].speed, 2.0);
    EXPECT_EQ(grid[3].valid, 0) << "no area computes the point";

    // A later area that fails at a point both can compute marks it invalid.
    world.library.areas[world.second].computeResult = 3;
    std::vector<TidalStreamGridPoint> again{at(55.5, 8.5), at(54.5, 7.5)};
    // needsRecompute is false by now, yet the new grid is computed: the flag informs the caller
    // and does not hold computeGrid back. At 55.5 N, 8.5 E the first area succeeds and the second
    // then fails with 3, which clears valid; 54.5 N, 7.5 E lies outside the second area and stays
    // valid.
    manager.computeGrid(again);
    EXPECT_EQ(again[0].valid, 0);
    EXPECT_EQ(again[1].valid, 1);
}

TEST(POLHydroManagerTest, AnAreaThatCannotBeSelectedIsSkippedAndNotDrawn) {
    TwoAreas world;
    world.library.areas[world.second].selectResult = -2;
    POLHydroManager manager;
    manager.addArea("POL HYDRO 1", world.first, "");
    manager.addArea("POL HYDRO 2", world.second, "");
    std::vector<TidalStreamGridPoint> grid{at(55.5, 8.5), at(56.5, 9.5)};
    // Drops whatever was logged while the areas were added, so that the comparison sees the calls
    // of computeGrid alone.
    world.library.log.clear();
    manager.computeGrid(grid);
    // After the failed selection the library still holds the first area: no
    // point may be computed with its data for the second.
    const std::vector<std::string> expected{"select " + world.first, "computable", "compute 1.1.2000 0:0:0 1010",
                                            "computable", "select " + world.second};
    // The first area can compute 55.5 N, 8.5 E and does so with the manager's starting date and
    // pressure. The next "computable" is the query for 56.5 N, 9.5 E, outside its bounds, so no
    // compute follows. The log ends at the failed selection.
    EXPECT_EQ(world.library.log, expected);
    EXPECT_EQ(grid[0].valid, 1);
    EXPECT_DOUBLE_EQ(grid[0].speed, 1.0);
    EXPECT_EQ(grid[1].valid, 0);

    const auto rects = manager.getCoverageRects();
    ASSERT_EQ(rects.size(), 1u) << "an area without coverage is not drawn";
    EXPECT_EQ(rects[0].second, "POL HYDRO 1");
    EXPECT_DOUBLE_EQ(rects[0].first.getTopLeft().getLat(), 56.0);
    EXPECT_DOUBLE_EQ(rects[0].first.getTopLeft().getLon(), 7.0);
    EXPECT_DOUBLE_EQ(rects[0].first.getBottomRight().getLat(), 54.0);
    EXPECT_DOUBLE_EQ(rects[0].first.getBottomRight().getLon(), 9.0);
}

// 0 means added, 1 a missing data file and 14 a missing second file; an empty second path is
// accepted. A refused area leaves the list unchanged.
TEST(POLHydroManagerTest, AddingChecksTheFilesAndCopiesDateTimeAndPressure) {
    TwoAreas world;
    POLHydroManager manager;
    EXPECT_EQ(manager.addArea("POL HYDRO 1", (freshDir() / "missing.dat").string(), ""), 1);
    EXPECT_EQ(manager.addArea("POL HYDRO 1", world.first, (freshDir() / "missing.are").string()), 14);
    EXPECT_TRUE(manager.getAreas().empty());
    // Set before the area is added, so the values checked below can only have come from the copy
    // made in addArea. setDate takes day, month, year.
    manager.setDate(24, 12, 2021, false);
    manager.setTime(13, 14, 15, false);
    ASSERT_EQ(manager.addArea("POL HYDRO 1", world.first, ""), 0);
    const POLHydro& area = manager.getAreas().front();
    EXPECT_EQ(area.getDay(), 24);
    EXPECT_EQ(area.getYear(), 2021);
    EXPECT_EQ(area.getMinute(), 14);
    EXPECT_DOUBLE_EQ(area.getPressure(), 1010.0);
    manager.setDate(1, 2, 2022, false);
    EXPECT_EQ(manager.getAreas().front().getMonth(), 2) << "later changes reach every area";
}

namespace {
// Keeps the arguments of each call in the dialog's order, which starts with the year, whereas the
// manager's setDate starts with the day.
struct RecordingTidesDialog : TidesDialogView {
    std::vector<std::vector<int>> shown;
    void setDateTime(int year, int month, int day, int hour, int minute, int second, int flag) override {
        shown.push_back({year, month, day, hour, minute, second, flag});
    }
};
} // namespace

TEST(POLHydroManagerTest, TheTidesDialogIsShownChangesOnlyWhenAskedAndAttached) {
    POLHydroManager manager;
    manager.setDate(3, 4, 2020, true);  // nothing attached: nothing called
    RecordingTidesDialog dialog;
    manager.attachTidesDialog(&dialog);
    manager.setDate(5, 6, 2021, false);
    manager.setTime(7, 8, 9, false);
    EXPECT_TRUE(dialog.shown.empty());
    // A shown change passes on the whole date and time, so the date set silently above appears
    // here together with the new time.
    manager.setTime(10, 11, 12, true);
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0], (std::vector<int>{2021, 6, 5, 10, 11, 12, 0}));
    manager.detachTidesDialog();
    manager.setDate(1, 1, 2001, true);
    EXPECT_EQ(dialog.shown.size(), 1u);
}

TEST(POLHydroManagerTest, NowIsOneReadingOfTheClock) {
    int readings = 0;
    // 31 Dec 2021 23:59:59 UTC.
    POLHydroManager manager([&] {
        ++readings;
        return std::time_t{1640995199};
    });
    // Discards any reading made by the constructor. The clock returns the same second each time,
    // so only the count can reveal a second reading; with a real clock, two readings around
    // midnight could pair the old date with the new day's time.
    readings = 0;
    manager.setDateTimeToNow();
    EXPECT_EQ(readings, 1);
    int d, m, y, h, mi, s;
    manager.getDate(d, m, y);
    manager.getTime(h, mi, s);
    EXPECT_EQ((std::vector<int>{d, m, y, h, mi, s}), (std::vector<int>{31, 12, 2021, 23, 59, 59}));
    EXPECT_TRUE(manager.needsRecompute());
}

TEST(POLHydroManagerTest, WithoutTheLibraryNoStreamIsComputedOrDrawn) {
    POLHydroManager manager;  // the stand-in library is installed
    // Adding succeeds without a working library because the file exists; the lack shows only as
    // invalid points and an empty coverage list.
    ASSERT_EQ(manager.addArea("POL HYDRO 1", makeFile("CS3_10HC.dat"), ""), 0);
    std::vector<TidalStreamGridPoint> grid{at(55.5, 8.5)};
    manager.computeGrid(grid);
    EXPECT_EQ(grid[0].valid, 0);
    EXPECT_TRUE(manager.getCoverageRects().empty());
}
