// Symbol filters: their rules, their ".psf" files, the match against one point and
// the pass over a map's points.
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/SymbolFilter.h"
#include "FastPlot/SymbolFilterRules.h"
#include "FastPlotTestSupport.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace fastplot_test;
namespace fs = std::filesystem;

namespace {

// Exercises symbol filters on three levels: as text files, against a single point, and over the
// stored points of a map. Expected rules are built with rule(), which takes each colour kind next
// to its colour, whereas a line of the file lists both kinds first and then both colours. The file
// tests compare whole rules after reading, the point test compares symbol and colour after
// applySymbolFilter, and the map test compares points.dat byte by byte before and after the pass.
std::string writeText(const std::string& text) {
    const fs::path path = zelvo::test::freshDir("psf") / "filter.psf";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the path is returned. Binary mode keeps the line ends exactly as given, including the
    // one with "\r\n".
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

std::string filterTextOf(const std::string& path) {
    const auto bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(SymbolFilterFile, ReadsFullAndShortRulesAndTheFirstLineOfASymbolWins) {
    const std::string path = writeText("65, 66\n"
                                       "65, 70, 2, 1, 0000ff, 00ff00\n"
                                       "12, 13, 2, 1, 00ff00, 0000ff\r\n"
                                       "no rule here\n"
                                       "300, 1\n"
                                       "7, 8, 9\n"
                                       "-1, 2, colour\n");
    SymbolFilter filter("test");
    ASSERT_TRUE(filter.read(path));
    // Seven lines give four rules, for 65, 12, 44 and 255. The second line for 65, the line of
    // words and the line of three numbers add nothing.
    ASSERT_EQ(filter.getRules().size(), 4u);
    EXPECT_EQ(*filter.findRule(65), rule(65, 66));
    // The carriage return at the end of this line must not spoil its last colour.
    EXPECT_EQ(*filter.findRule(12), rule(12, 13, 2, 0x00FF00, 1, 0x0000FF));
    // Symbols are kept modulo 256; a line of exactly two numbers is a short rule,
    // one of three numbers is none.
    EXPECT_EQ(*filter.findRule(44), rule(44, 1));
    // -1 becomes 255. The word after the second comma is no number, so the line still counts as
    // one of exactly two numbers.
    EXPECT_EQ(*filter.findRule(255), rule(255, 2));
    EXPECT_EQ(filter.findRule(7), nullptr);
    // 70 occurs only as a target, and rules are looked up by the symbol they start from.
    EXPECT_EQ(filter.findRule(70), nullptr);
}

TEST(SymbolFilterFile, WritesOneLinePerRuleInSymbolOrderAndReadsItBack) {
    SymbolFilter filter("skriv");
    EXPECT_TRUE(filter.addRule(rule(70, 71, 1, 0x123456, 2, 0xABCDEF)));
    EXPECT_TRUE(filter.addRule(rule(12, 200)));
    // A symbol has at most one rule. The second one for 12 is refused and the first, leading to
    // 200, stays, as the written file shows.
    EXPECT_FALSE(filter.addRule(rule(12, 13)));
    const std::string path = (zelvo::test::freshDir("psf") / "skriv.psf").string();
    ASSERT_TRUE(filter.write(path));
    EXPECT_EQ(filterTextOf(path), "12, 200, 0, 0, 0000ff, 0000ff\n"
                            "70, 71, 1, 2, 123456, abcdef\n");
    SymbolFilter back("skriv");
    // This rule must be gone after the read: a successful read replaces the rules and does not add
    // to them.
    back.addRule(rule(1, 2));
    ASSERT_TRUE(back.read(path));
    EXPECT_EQ(back.getRules(), filter.getRules());

    // A file that cannot be read leaves the filter as it was.
    EXPECT_FALSE(back.read(path + ".missing"));
    EXPECT_EQ(back.getRules(), filter.getRules());
    back.removeRule(12);
    back.clear();
    EXPECT_TRUE(back.isEmpty());
}

TEST(SymbolFilterMatch, TheColourConditionDecides) {
    struct Case {
        const char* what;
        SymbolFilterRule rule;
        ColorRGBA pointColor;
        bool changed;
        ColorRGBA colorAfter;
    };
    // Rule colours carry red in the lowest byte, so this red is 0x0000FF and 0x804020 means red
    // 0x20, green 0x40, blue 0x80. They have no alpha; the point keeps its own 200.
    const ColorRGBA red(255, 0, 0, 200);
    const ColorRGBA nearRed(254, 0, 0, 200);
    const Case cases[] = {
        {"any colour", rule(65, 66), red, true, red},
        {"exact colour", rule(65, 66, 2, 0x0000FF), red, true, red},
        {"exact colour, one step off", rule(65, 66, 2, 0x0000FF), nearRed, false, nearRed},
        {"same palette colour", rule(65, 66, 1, 0x0000FF), nearRed, true, nearRed},
        {"another palette colour", rule(65, 66, 1, 0x00FF00), red, false, red},
        {"unknown kind", rule(65, 66, 3, 0x0000FF), red, false, red},
        {"to a palette colour", rule(65, 66, 0, 0, 1, 0x00FF00), red, true, ColorRGBA(0, 255, 0, 200)},
        {"to an exact colour", rule(65, 66, 0, 0, 2, 0x804020), red, true, ColorRGBA(0x20, 0x40, 0x80, 200)},
        {"rule of another symbol", rule(70, 66), red, false, red},
    };
    // Kind 0 accepts any colour, 1 compares palette colours and 2 the exact colour. So 254, 0, 0
    // passes for red under kind 1 but not under kind 2, and the unknown kind 3 matches nothing. As
    // a target, kind 0 leaves the colour alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SymbolFilter filter;
        filter.addRule(c.rule);
        FastPoint p = makePoint(56, 10);
        p.attributes.symbolColor = c.pointColor;
        p.setText("tekst");
        EXPECT_EQ(p.applySymbolFilter(filter), c.changed);
        EXPECT_EQ(p.attributes.symbol, c.changed ? 66 : 65);
        EXPECT_EQ(p.attributes.symbolColor, c.colorAfter);
        EXPECT_EQ(p.getText(), "tekst");
    }
}

TEST(SymbolFilterMap, ChangedPointsAreRewrittenInPlace) {
    const fs::path base = restartStore();
    const std::string map = FastPlotDB::createNewMap("Filter", 0);
    const int symbols[] = {65, 66, 65, 65};
    std::vector<FastPoint> points;
    for (int i = 0; i < 4; ++i) {
        FastPoint p = makePoint(56 + i * 0.1, 10);
        p.attributes.symbol = static_cast<std::uint8_t>(symbols[i]);
        p.attributes.symbolActive = true;
        ASSERT_TRUE(FastPlotDB::addFastPoint(map, p));
        // Copied after the point was added, since its id is needed below for deleting and looking
        // up.
        points.push_back(p);
    }
    ASSERT_TRUE(FastPlotDB::deleteFastPoint(map, points[2].getId()));
    const std::string path = (base / map / "points.dat").string();
    // Taken after the deletion, so that any difference found later comes from the filter alone.
    const auto before = readFile(path);

    SymbolFilter filter;
    filter.addRule(rule(65, 90));
    ASSERT_TRUE(FastPlotDB::applySymbolFilter(map, filter));
    const auto after = readFile(path);
    ASSERT_EQ(after.size(), before.size());
    // Header and the deleted record untouched; in the changed records only the symbol byte.
    const std::size_t deleted = 12 + 2 * 129;
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 12, after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + deleted, before.begin() + deleted + 129, after.begin() + deleted));
    for (int i : {0, 1, 3}) {
        const std::size_t at = 12 + static_cast<std::size_t>(i) * 129;
        // This covers the scrambled position and the key bytes at 126 to 128 as well: rewriting a
        // point must not give it new key bytes.
        for (std::size_t k = 0; k < 129; ++k)
            if (k != 42) {
                EXPECT_EQ(after[at + k], before[at + k]) << i << " byte " << k;
            }
        // Offset 42 is the symbol byte. Point 1 had 66 from the start and no rule applies to it.
        EXPECT_EQ(after[at + 42], i == 1 ? 66 : 90);
    }
    EXPECT_EQ(FastPlotDB::getFastPoint(map, points[3].getId())->getLat(), points[3].getLat());

    fs::remove(path);
    EXPECT_FALSE(FastPlotDB::applySymbolFilter(map, filter));
}

TEST(SymbolFilterFile, WhatIsNoFilterFileIsRefused) {
    const fs::path folder = zelvo::test::freshDir("hostile");
    const zelvo::test::PeakMemoryGrowth memory;
    // Valid rules stand before and after a line that exceeds the limit. The whole file must be
    // refused, not just that line.
    std::vector<fs::path> paths = {writeText("65, 66\n" + zelvo::test::endlessLine(SymbolFilter::LongestLine + 1, ' ') +
                                             "\n12, 13\n")};
    for (const zelvo::test::HostileKind kind : zelvo::test::allHostileKinds())
        paths.push_back(zelvo::test::placeHostileFile(kind, folder / (zelvo::test::hostileStem(kind) + ".psf"),
                                                      "65, 66\n"));
    for (const fs::path& path : paths) {
        SymbolFilter filter("test");
        ASSERT_TRUE(filter.addRule(rule(1, 2)));
        EXPECT_FALSE(filter.read(path.string())) << path;
        // Finding 65 here would mean that rules read before the fault had been taken over into the
        // filter.
        EXPECT_EQ(filter.findRule(65), nullptr) << path;
    }
    // Measured from before the files were made until after the last read, so the bound covers all
    // the refusals together.
    EXPECT_LT(memory.bytes(), zelvo::test::RefusalMemoryBound);
}
