/*
 * Checks the viewer on its own: setting it up, converting between pixels and positions, choosing a
 * band for a scale, and reading and applying the palette file. createEngine takes the system, maps
 * and attribute folders and returns 0 or the code of the step that failed. Once it has succeeded,
 * a new centre, scale or palette column reaches the engine's map at once, which the double
 * records. Without a map the viewer still projects plainly from the centre and scale it was given.
 */
#include "CM93e2/CM93e2Viewer.h"

#include "Cm93TestWorld.h"
#include "platform/ScreenMetrics.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zelvo::test;

namespace {
// The colour table keeps red in the lowest byte and the palette keeps blue there, so the two
// change places: 0x090807 becomes 0x070809.
std::uint32_t rgbOf(std::uint32_t colorRef) {
    return ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF);
}
} // namespace

// The attribute folder is checked before the maps folder, so with both missing the code is 2 and
// not 3. A failure up to the map leaves no dictionary, presentation, database or map, not even
// those made before the failing step. Code 8 is the exception: the palette file is read after the
// map is made, and the engine's parts stay in place.
TEST(CM93e2ViewerTest, SetUpGivesTheCodeOfTheFirstFailingStep) {
    const struct {
        bool attr, maps, system;
        int failAt;
        bool palette;
        int expected;
        bool dictionary, presentation, database, map;
    } cases[] = {
        {true, true, true, 0, true, 0, true, true, true, true},
        {false, false, true, 0, true, 2, false, false, false, false},  // attr and maps missing: 2
        {true, false, true, 0, true, 3, false, false, false, false},
        {true, true, false, 0, true, 4, false, false, false, false},
        {true, true, true, 5, true, 5, false, false, false, false},
        {true, true, true, 6, true, 6, false, false, false, false},
        {true, true, true, 9, true, 9, false, false, false, false},
        {true, true, true, 10, true, 10, false, false, false, false},
        {true, true, true, 0, false, 8, true, true, true, true},  // palette file missing: after the map
    };
    for (const auto& c : cases) {
        Cm93World world;
        // The double fails at the step with this number, which is also the code expected back; 0
        // lets every step pass.
        world.engine.failAt = c.failAt;
        if (!c.palette) std::filesystem::remove(world.folders.system + "ECPALETT.INI");
        const std::string missing = freshDir("gone").string() + "/nothing/";
        CM93e2Viewer viewer(world.engine);
        const int code = viewer.createEngine(c.system ? world.folders.system : missing,
                                             c.maps ? world.folders.maps : missing,
                                             c.attr ? world.folders.attr : missing);
        EXPECT_EQ(code, c.expected) << c.failAt;
        EXPECT_EQ(viewer.hasDictionary(), c.dictionary) << c.expected;
        EXPECT_EQ(viewer.hasPresentation(), c.presentation) << c.expected;
        EXPECT_EQ(viewer.hasDatabase(), c.database) << c.expected;
        EXPECT_EQ(viewer.getMap() != nullptr, c.map) << c.expected;
        EXPECT_EQ(viewer.getPalette() != nullptr, c.expected == 0) << c.expected;
    }
}

TEST(CM93e2ViewerTest, FoldersOfAnyLengthReachTheEngineWhole) {
    Cm93World world;
    // One name of 360 characters would exceed the limit of common file systems, so the length
    // comes from three nested folders. The total is past the 260 characters of Windows' MAX_PATH,
    // where a fixed buffer would cut the path short.
    const std::string deep = freshDir("deep").string() + "/" + std::string(120, 'a') + "/" + std::string(120, 'b') +
                             "/" + std::string(120, 'c') + "/";
    std::filesystem::create_directories(deep + "attr");
    std::filesystem::create_directories(deep + "maps");
    CM93e2Viewer viewer(world.engine);
    ASSERT_GT(deep.size(), 360u);
    EXPECT_EQ(viewer.createEngine(world.folders.system, deep + "maps/", deep + "attr/"), 0);
    EXPECT_EQ(world.engine.foldersGiven,
              (std::vector<std::string>{deep + "attr/", deep + "attr/", deep + "maps/"}));
}

TEST(CM93e2ViewerTest, TheStandInEngineFailsAtTheDictionary) {
    Cm93Folders folders;
    folders.writePalette(simplePalette());
    CM93e2Viewer viewer;  // the installed stand-in
    EXPECT_EQ(viewer.createEngine(folders.system, folders.maps, folders.attr), 5);
    EXPECT_FALSE(viewer.hasDictionary());
    // These calls come after the failed setup and must still take effect, since the plain
    // projection depends on them. Half of 800 by 600 puts the centre at (400, 300).
    viewer.setClientRect(0, 0, 800, 600);
    viewer.setScale(50000);
    viewer.setCentre(56.0, 8.0);
    EXPECT_EQ(viewer.getMap(), nullptr) << "no map without the engine";
    // Positions still follow a plain projection of the same centre and scale.
    double latitude = 0.0, longitude = 0.0;
    viewer.screenToGeo(400, 300, latitude, longitude);
    EXPECT_NEAR(latitude, 56.0, 1e-6);
    EXPECT_NEAR(longitude, 8.0, 1e-6);
    int x = 0, y = 0;
    // (500, 200) is 100 right and 100 up of the centre, so both latitude and longitude must grow.
    // The way back may be one pixel off through rounding.
    viewer.screenToGeo(500, 200, latitude, longitude);
    viewer.geoToScreen(latitude, longitude, x, y);
    EXPECT_NEAR(x, 500, 1);
    EXPECT_NEAR(y, 200, 1);
    EXPECT_GT(latitude, 56.0);
    EXPECT_GT(longitude, 8.0);
}

TEST(CM93e2ViewerTest, ScaleIsKeptInRangeAndChoosesTheBand) {
    Cm93World world;
    CM93e2Viewer viewer(world.engine);
    // The scale is held between 100 and 40000000. A band's number may lie on either side of the
    // scale: 13334, just over two thirds of 20000, takes that band, while 40000000 takes 20000000.
    const struct {
        double scale;
        double kept;
        std::uint32_t band;
    } cases[] = {{50, 100, 7500},          {50000000, 40000000, 20000000}, {4999, 4999, 7500},
                 {13334, 13334, 20000},    {2000000, 2000000, 3000000},     {13333334, 13333334, 20000000},
                 {50000, 50000, 50000},    {150000, 150000, 200000}};
    for (const auto& c : cases) {
        viewer.setScale(c.scale);
        EXPECT_DOUBLE_EQ(viewer.getScale(), c.kept);
        EXPECT_EQ(viewer.getScaleBand(), c.band) << c.scale;
    }
}

TEST(CM93e2ViewerTest, MapsFollowCentreScaleAndScreen) {
    Cm93World world;
    // 1200 pixels over the 400 mm set below are 3 per millimetre, or 3000 dots per metre.
    const zelvo::platform::ScopedScreenPixelsOverride screen(1200, 900);
    CM93e2Viewer viewer(world.engine);
    viewer.setScreenSize(400, 300);
    ASSERT_EQ(viewer.createEngine(world.folders.system, world.folders.maps, world.folders.attr), 0);
    EXPECT_EQ(viewer.getDotsPerMetreX(), 3000);
    EXPECT_EQ(world.engine.lastDotsPerMetreX, 3000);
    viewer.setClientRect(0, 0, 800, 600);
    EXPECT_EQ(viewer.clientCentre(), QPoint(400, 300));
    viewer.setCentre(56.0, 8.0);
    EXPECT_EQ(world.engine.lastMapCentre, (cm93::GeoPoint{cm93::deg2nrm(8.0), cm93::deg2nrm(56.0)}));
    // The engine gets a whole number with the fraction cut off: 75000.7 gives 75000, where
    // rounding would give 75001.
    viewer.setScale(75000.7);
    EXPECT_EQ(world.engine.lastMapScale, 75000u);
    // 10 pixels right and 20 up of the centre.
    double latitude = 0.0, longitude = 0.0;
    viewer.screenToGeo(410, 280, latitude, longitude);
    EXPECT_NEAR(longitude, cm93::nrm2deg(cm93::deg2nrm(8.0) + 10 * fake::FakeCm93Engine::UnitsPerPixel), 1e-9);
    EXPECT_NEAR(latitude, cm93::nrm2deg(cm93::deg2nrm(56.0) + 20 * fake::FakeCm93Engine::UnitsPerPixel), 1e-9);
    int x = 0, y = 0;
    viewer.geoToScreen(latitude, longitude, x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(410, 280));
}

TEST(CM93e2ViewerTest, ThePaletteFileGivesFourColumnsPerColour) {
    Cm93World world;
    // Keys in any case of the section name, numbers 0..255 only; enough keys to
    // overflow a small buffer of key names.
    std::string text = "[ecPalette]\n0=255,0,0|200 , 0 , 0||10,10,10\n1=1,2|3,4,5\nx1=9,9,9\n7= 7 , 8 , 9 \n"
                       "300=1,1,1\n";
    for (int n = 100; n < 200; ++n) text += std::to_string(n) + "=" + std::to_string(n) + ",0,0\n";
    text += "[other]\n250=1,1,1\n";
    world.folders.writePalette(text);
    CM93e2Viewer viewer(world.engine);
    ASSERT_EQ(viewer.createEngine(world.folders.system, world.folders.maps, world.folders.attr), 0);
    // The count is the highest number plus one, 199 + 1, and not the number of keys. Key 300 is
    // out of range, and 250 stands in another section; taking it in would raise the count to 251.
    ASSERT_EQ(viewer.getColourCount(), 200) << "every numeric key counts, however many there are";
    const auto& table = viewer.getColourTable();
    EXPECT_EQ(table[0][0], 0x0000FFu);
    EXPECT_EQ(table[0][1], 0x0000C8u);
    EXPECT_EQ(table[0][2], 0x0A0A0Au) << "the empty piece between two separators is skipped";
    EXPECT_EQ(table[0][3], 0u);
    EXPECT_EQ(table[1][0], 0u) << "a piece without three numbers leaves black";
    // The piece 1,2 is invalid but still uses up column 0, so 3,4,5 lands in column 1. Red goes
    // into the lowest byte, hence 0x050403.
    EXPECT_EQ(table[1][1], 0x050403u);
    EXPECT_EQ(table[7][0], 0x090807u);
    for (int n = 2; n <= 6; ++n) EXPECT_EQ(table[static_cast<std::size_t>(n)][0], 0u) << n;
    EXPECT_EQ(table[199][0], 199u);
}

TEST(CM93e2ViewerTest, APaletteFileThatIsNoProfileFileIsAsGoodAsNone) {
    // Measuring starts before the loop, so the bound covers all three kinds. Opening a FIFO with
    // no writer can block, and /dev/zero has no end, so such files have to be turned down before
    // they are read whole.
    const PeakMemoryGrowth memory;
    for (const HostileKind kind : {HostileKind::Fifo, HostileKind::LinkToDevZero, HostileKind::SparseZeros}) {
        SCOPED_TRACE(hostileName(kind));
        Cm93World world;
        placeHostileFile(kind, world.folders.system + "ECPALETT.INI", "[ECPALETTE]\n0=255,0,0\n");
        CM93e2Viewer viewer(world.engine);
        EXPECT_EQ(viewer.createEngine(world.folders.system, world.folders.maps, world.folders.attr), 8)
            << "the code of a missing palette file";
        EXPECT_EQ(viewer.getPalette(), nullptr);
    }
    EXPECT_LT(memory.bytes(), RefusalMemoryBound);
}

TEST(CM93e2ViewerTest, PaletteEntriesFollowTheColumnAndTheEngineColourMap) {
    Cm93World world;
    CM93e2Viewer viewer(world.engine);
    ASSERT_EQ(viewer.createEngine(world.folders.system, world.folders.maps, world.folders.attr), 0);
    const cm93::Palette* palette = viewer.getPalette();
    ASSERT_NE(palette, nullptr);
    // Looks the colour up in the viewer's table and sets the top byte, the alpha, to fully opaque.
    const auto colour = [&](int n, int column) {
        return 0xFF000000u | rgbOf(viewer.getColourTable()[static_cast<std::size_t>(n)][column]);
    };
    // Colours 0..21 first; then the engine's colour numbers (12, 14, 21, 10 of
    // the double's map) fill 32..63, 64..95, 96..127 and 128..255.
    EXPECT_EQ((*palette)[5], colour(5, 0));
    EXPECT_EQ((*palette)[40], colour(12, 0));
    EXPECT_EQ((*palette)[70], colour(14, 0));
    EXPECT_EQ((*palette)[100], colour(21, 0));
    EXPECT_EQ((*palette)[255], colour(10, 0));
    // Entry 25 lies in the gap from 22 to 31, which neither the first colours nor the engine's map
    // fill.
    EXPECT_EQ((*palette)[25], 0xFF000000u) << "no colour of its own: black";

    // Noted before the column changes, so that the two setPaletteColumn calls below account for
    // the difference of 2. Returning early for an unchanged column would break this.
    const int maps = world.engine.mapsMade;
    viewer.setPaletteColumn(2);
    EXPECT_EQ(viewer.getCurrentColumn(), 2);
    EXPECT_EQ((*viewer.getPalette())[5], colour(5, 2)) << "the table is replaced in place";
    viewer.setPaletteColumn(2);
    EXPECT_EQ((*viewer.getPalette())[5], colour(5, 2));
    EXPECT_EQ(world.engine.mapsMade, maps + 2) << "the same column still rebuilds the map";
}
