#include "Vector2D/AngleSectorSet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace {

using Sectors = std::vector<AngleSector>;

Sectors merged(std::initializer_list<AngleSector> raw) {
    MergedSectorList list;
    for (const AngleSector& s : raw) list.addSector(s.first, s.second);
    return list.getMergedSectors();
}

TEST(AngleSectorSetTest, MergesOverlappingTouchingAndWrappedSectors) {
    struct Case {
        std::initializer_list<AngleSector> raw;
        Sectors expected;
    } cases[] = {
        {{{10, 20}, {20, 30}}, {{10, 30}}},                 // touching
        {{{10, 20}, {5, 30}}, {{5, 30}}},                   // swallowed
        {{{10, 20}, {40, 50}}, {{10, 20}, {40, 50}}},       // apart, in order
        {{{40, 50}, {10, 20}, {15, 45}}, {{10, 50}}},       // a bridge joins two
        {{{350, 10}}, {{350, 10}}},                         // across north, joined again
        {{{100, 102}}, {{98.5, 103.5}}},                    // narrow: widened to 5 about its middle
        {{{45, 45}}, {{42.5, 47.5}}},
        {{{359, 1}}, {{357.5, 2.5}}},
        {{{-30, 30}}, {{330, 30}}},
        {{{390, 400}}, {{30, 40}}},
        {{{340, 355}, {350, 20}, {15, 30}}, {{340, 30}}},
    };
    for (const Case& c : cases) EXPECT_EQ(merged(c.raw), c.expected);
}

TEST(AngleSectorSetTest, PiecesBeforeTheJoinAreSplitAtNorth) {
    AngleSectorSet set(true, 5.0, 2.5);
    set.addSector(350, 10);
    EXPECT_EQ(set.getSectors(), (Sectors{{350, 360}, {0, 10}}));
    EXPECT_EQ(set.joinWrappedSector(), (Sectors{{350, 10}}));

    AngleSectorSet plain(false, 5.0, 2.5);
    plain.addSector(100, 101);
    EXPECT_EQ(plain.getSectors(), (Sectors{{100, 101}})); // no widening when it is off
}

TEST(AngleSectorSetTest, WideClockwiseSectorsStayWide) {
    // 10 clockwise to 300 is 290 degrees wide, not a narrow sector.
    EXPECT_EQ(merged({{10, 300}}), (Sectors{{10, 300}}));
    EXPECT_DOUBLE_EQ(sectorSweep({10, 300}), 290.0);
    EXPECT_DOUBLE_EQ(sectorSweep({350, 10}), 20.0);
}

TEST(AngleSectorSetTest, AFullCircleStaysAFullCircle) {
    const Sectors full{{0, 360}};
    EXPECT_EQ(merged({{0, 180}, {180, 360}}), full);
    EXPECT_EQ(merged({{0, 360}}), full);
    EXPECT_EQ(merged({{90, 300}, {250, 100}}), full);
    EXPECT_DOUBLE_EQ(sectorSweep(full[0]), 360.0);

    // Merging again (a further sector arrives) keeps it whole.
    MergedSectorList list;
    list.addSector(0, 200);
    list.addSector(190, 360);
    EXPECT_EQ(list.getMergedSectors(), full);
    list.addSector(45, 46);
    EXPECT_EQ(list.getMergedSectors(), full);
}

TEST(AngleSectorSetTest, MergedListMergesOnceAndAgainAfterAnAddition) {
    MergedSectorList list;
    EXPECT_TRUE(list.getMergedSectors().empty());
    EXPECT_TRUE(list.isMerged());
    list.addSector(350, 10);
    EXPECT_FALSE(list.isMerged());
    const Sectors first = list.getMergedSectors();
    EXPECT_EQ(first, (Sectors{{350, 10}}));
    EXPECT_EQ(list.getMergedSectors(), first); // no second merge changes anything
    list.addSector(5, 20);
    EXPECT_EQ(list.getMergedSectors(), (Sectors{{350, 20}}));
    list.addSector(100, 110);
    EXPECT_EQ(list.getMergedSectors(), (Sectors{{350, 20}, {100, 110}}));
}

} // namespace

namespace {

// A sector that ends exactly at north, or a bearing a hair below 0 that the modulo
// rounds up to 360, leaves no empty piece at north behind: merging the list again
// (another sector arrives) must give the same union, not a phantom sector.
TEST(AngleSectorSetTest, BearingsAtNorthLeaveNoPhantomSectorOnTheNextMerge) {
    auto sorted = [](Sectors s) {
        std::sort(s.begin(), s.end());
        return s;
    };
    struct Case {
        std::initializer_list<AngleSector> raw;
        Sectors expected;
    } cases[] = {
        {{{350, 0}, {100, 200}, {340, 355}}, {{100, 200}, {340, 360}}},
        {{{350, 360}}, {{350, 360}}},
        {{{-1e-20, 10}}, {{0, 10}}},          // starts a hair west of north
        {{{350, -1e-20}}, {{350, 360}}},      // ends a hair west of north
        {{{-1e-20, -1e-20}}, {{357.5, 2.5}}}, // a bearing, not the whole circle
    };
    for (const Case& c : cases) {
        MergedSectorList list;
        for (const AngleSector& s : c.raw) list.addSector(s.first, s.second);
        EXPECT_EQ(sorted(list.getMergedSectors()), sorted(c.expected));
        list.addSector(270, 280); // far from north and from every sector above
        Sectors again = c.expected;
        again.emplace_back(270, 280);
        EXPECT_EQ(sorted(list.getMergedSectors()), sorted(again));
    }

    AngleSectorSet plain(false, 5.0, 2.5);
    plain.addSector(-1e-20, -1e-20);
    EXPECT_EQ(plain.joinWrappedSector(), (Sectors{{0, 0}})); // a bearing without widening, never the full circle
}

} // namespace
