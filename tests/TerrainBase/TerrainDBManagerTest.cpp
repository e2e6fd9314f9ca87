/*
 * Runs the tile manager against freshly made folders and checks what it leaves on disk and what it
 * answers. The constructor does much of the work under test: it clears caches by the stored
 * version number and indexes the folder into a map of tile limits, so files and settings have to
 * be in place before a manager is built. Heights are looked up through that map, and a draw
 * decides which loaded tiles may be freed. The static name and index functions are tested without
 * a manager.
 */
#include "TerrainBase/TerrainDBManager.h"

#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "TerrainBase/TerrainDB.h"
#include "TerrainBase/TerrainLimit.h"
#include "TerrainBase/TerrainTestSupport.h"
#include "Vector2D/GeoPosRect.h"
#include "platform/SettingsStore.h"
#include "Exceptions/LogFileTestSupport.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace zelvo::test;

namespace {

// The separator at the end belongs to the folder text: the keys of global tiles are this text with
// the file name directly appended.
std::string managerFolderText(const std::filesystem::path& folder) { return folder.string() + "/"; }

// Binary mode keeps the bytes as they are on platforms that translate line ends, which the golden
// comparison needs.
std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One byte is no valid tile, so such a file serves only where its name or existence is tested and
// no height is read from it.
void touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

} // namespace

// Pictures survive from version 2 on and the index only from version 3 on. Whatever was stored
// before, the manager leaves 3 behind, so the next one built finds its caches current.
TEST(TerrainDBManagerTest, CacheVersionClearsPicturesAndIndexOnce) {
    struct Case {
        const char* name;
        int version; // -1: no value
        bool picturesKept;
        bool indexKept;
    };
    const Case cases[] = {
        {"no value", -1, false, false},
        {"version 1", 1, false, false},
        {"version 2", 2, true, false},
        {"version 3", 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zelvo::platform::SettingsStore::instance().deleteKey("");
        const std::filesystem::path global = freshDir("global"), srtm = freshDir("srtm");
        setTopologyPath(managerFolderText(global));
        setSrtmTopologyPath(managerFolderText(srtm));
        // With -1 the value is not written at all, which has to behave like an outdated version.
        if (c.version >= 0) writeRegistryDword(TerrainBaseRegistryKey, "version", static_cast<DWORD>(c.version));
        touch(global / "N6E9T5Ea-4.png");
        touch(srtm / "N55E008-16.png");
        touch(srtm / "fileIndex.dat");
        // Building the manager is the whole action under test; the clearing happens in its
        // constructor.
        TerrainDBManager manager(SrtmTileKind, managerFolderText(srtm));
        // The manager is built for the SRTM folder, yet the pictures of the global folder go by
        // the same version, so both folders are checked.
        EXPECT_EQ(std::filesystem::exists(global / "N6E9T5Ea-4.png"), c.picturesKept);
        EXPECT_EQ(std::filesystem::exists(srtm / "N55E008-16.png"), c.picturesKept);
        EXPECT_EQ(std::filesystem::exists(srtm / "fileIndex.dat"), c.indexKept);
        DWORD stored = 0;
        EXPECT_TRUE(readRegistryDword(TerrainBaseRegistryKey, "version", stored));
        EXPECT_EQ(stored, 3u);
    }
}

TEST(TerrainDBManagerTest, TileNamesAndTheirCells) {
    // An SRTM tile is named by its south-west corner, latitude in two digits and longitude in
    // three: N55E008 covers 55 to 56 N and 8 to 9 E.
    EXPECT_EQ(TerrainDBManager::hgtName(55, 8), "N55E008.hgt");
    EXPECT_EQ(TerrainDBManager::hgtName(-12, -77), "S12W077.hgt");
    // Each cell has six possible archives that differ in the last letter. Here the longitude comes
    // first, the reverse of the tile name.
    EXPECT_EQ(TerrainDBManager::waterBodyArchiveNames(55, 8),
              (std::vector<std::string>{"e008n55a.zip", "e008n55e.zip", "e008n55f.zip", "e008n55i.zip", "e008n55n.zip",
                                        "e008n55s.zip"}));
    EXPECT_EQ(TerrainDBManager::waterBodyArchiveNames(-1, -1).front(), "w001s01a.zip");
    // The global names are frozen: the tiles on disk carry them.
    struct Global {
        int north, west;
        const char* name;
    };
    // Global tiles are named by their north-west corner, unlike the SRTM names, so the first
    // argument is the northern edge.
    const Global globals[] = {{60, 0, "N6E9T5Ea.daz"},
                              {90, -180, "N9WRT8Wq.daz"},
                              {-80, 170, "S8EQT9Er.daz"},
                              {0, -10, "N0WAT1E9.daz"}};
    for (const Global& g : globals) EXPECT_EQ(TerrainDBManager::globalTileName(g.north, g.west), g.name);

    struct Parse {
        const char* name;
        bool ok;
        int lat, lon;
    };
    // Parsing ignores case. In S00W001 the southern sign has no effect on 0, so the latitude is
    // plain 0 while the longitude is -1.
    const Parse parses[] = {{"N55E008.hgt", true, 55, 8},  {"s12w077.hgt", true, -12, -77},
                            {"S00W001.hgt", true, 0, -1},  {"X55E008.hgt", false, 0, 0},
                            {"N5.hgt", false, 0, 0},       {"readme.hgt", false, 0, 0}};
    for (const Parse& p : parses) {
        int lat = 0, lon = 0;
        EXPECT_EQ(TerrainDBManager::parseHgtName(p.name, lat, lon), p.ok) << p.name;
        // The outputs are compared only for accepted names; what a refused name leaves in them is
        // not laid down here.
        if (p.ok) {
            EXPECT_EQ(lat, p.lat) << p.name;
            EXPECT_EQ(lon, p.lon) << p.name;
        }
    }
}

TEST(TerrainDBManagerTest, FoldersAreIndexedByKind) {
    const std::filesystem::path srtm = freshDir("srtm");
    // Water bodies present, so nothing is fetched.
    for (const char* name : {"N55E008.hgt", "s12w077.hgt", "X1.hgt", "readme.txt", "e008n55a.shp", "w077s12e.shp"})
        touch(srtm / name);
    TerrainDBManager tiles(SrtmTileKind, managerFolderText(srtm));
    // Of the six files only two are tiles: X1.hgt has the ending but no readable cell, and text
    // and shapefiles are passed over.
    ASSERT_EQ(tiles.getTileMap().size(), 2u);
    const TerrainLimit& n55 = *tiles.getTileMap().at("N55E008.hgt");
    EXPECT_EQ(std::vector<double>({n55.north, n55.west, n55.south, n55.east}), std::vector<double>({56, 8, 55, 9}));
    // The key keeps the spelling found on disk. The name gives the southern edge, so -12 has its
    // northern edge at -11, not at -13.
    const TerrainLimit& s12 = *tiles.getTileMap().at("s12w077.hgt");
    EXPECT_EQ(std::vector<double>({s12.north, s12.west, s12.south, s12.east}), std::vector<double>({-11, -77, -12, -76}));

    const std::filesystem::path global = freshDir("global");
    std::filesystem::copy_file(fixture("terrain/N6E9T5Ea.daz"), global / "N6E9T5Ea.daz");
    TerrainDBManager world(GlobalTileKind, managerFolderText(global));
    ASSERT_EQ(world.getTileMap().size(), 1u);
    const TerrainLimit& cell = *world.getTileMap().begin()->second;
    // Global tiles are keyed by their full path, while the SRTM tiles above are keyed by the bare
    // file name.
    EXPECT_EQ(world.getTileMap().begin()->first, managerFolderText(global) + "N6E9T5Ea.daz");
    EXPECT_EQ(std::vector<double>({cell.north, cell.west, cell.south, cell.east}), std::vector<double>({60, 0, 50, 10}));
    // The 10 degree tile has 30 samples a degree, so this point is row 15, column 15: 15 * 10 - 15
    // = 135.
    EXPECT_EQ(world.getElevation(59.5, 0.5), 135);
    EXPECT_EQ(world.getElevation(45, 5), 0) << "outside every tile";
    // Only SRTM managers download.
    world.downloadArea(GeoPosRect(GeoPos(60, 0), GeoPos(50, 10)));
    EXPECT_EQ(world.getTileMap().size(), 1u);
}

TEST(TerrainDBManagerTest, SharedEdgeIsAnsweredByTheTileThatSortsFirst) {
    const std::filesystem::path srtm = freshDir("srtm");
    writeHgt(srtm / "N55E008.hgt", constant(100));
    writeHgt(srtm / "N55E009.hgt", constant(200));
    touch(srtm / "e008n55a.shp");
    touch(srtm / "e009n55a.shp");
    TerrainDBManager manager(SrtmTileKind, managerFolderText(srtm));
    // 9.0 E is the last column of one tile and the first of the other. The map is searched in key
    // order, so N55E008 answers before N55E009.
    EXPECT_EQ(manager.getElevation(55.5, 9.0), 100);
    EXPECT_EQ(manager.getElevation(55.5, 9.001), 200);
}

TEST(TerrainDBManagerTest, TilesUnusedByADrawAreFreedOnlyFromTenTilesOn) {
    for (const int count : {9, 10}) {
        SCOPED_TRACE(std::to_string(count) + " tiles");
        const std::filesystem::path global = freshDir("global");
        // The tiles lie side by side from 0 E eastwards, each 10 degrees wide between 60 and 50 N.
        for (int i = 0; i < count; ++i) writeDaz(global / TerrainDBManager::globalTileName(60, i * 10), constant(5));
        TerrainDBManager manager(GlobalTileKind, managerFolderText(global));
        ASSERT_EQ(manager.getTileMap().size(), static_cast<std::size_t>(count));
        // Asking for a height at each centre loads the tile, so that there is something to free.
        for (int i = 0; i < count; ++i) EXPECT_EQ(manager.getElevation(55, i * 10 + 5), 5);
        // A draw of a view far away from every tile uses none of them.
        QImage image(50, 50, QImage::Format_ARGB32);
        QPainter painter(&image);
        const MercatorTestView view(-40, -100, 10, image.rect());
        // Drawing a tile that is out of view leaves it marked as unused, and freeUnusedTiles goes
        // by that mark, so the draw has to come first.
        for (TerrainLimit* tile : manager.getTiles()) tile->draw(painter, view);
        manager.freeUnusedTiles();
        // With nine tiles all stay loaded although none was used; with ten all of them go.
        for (TerrainLimit* tile : manager.getTiles()) EXPECT_EQ(tile->isLoaded(), count < 10);
    }
}

TEST(TerrainDBManagerTest, AreaAsksForItsCellsTilesAndWaterBodies) {
    const std::filesystem::path srtm = freshDir("srtm");
    touch(srtm / "N55E008.hgt");
    touch(srtm / "e008n55a.shp");
    TerrainDBManager manager(SrtmTileKind, managerFolderText(srtm));
    // The rectangle crosses 55 N and 8 E and so touches four cells, listed from south to north and
    // within a row from west to east.
    const std::vector<std::string> names = manager.namesForArea(GeoPosRect(GeoPos(55.5, 7.5), GeoPos(54.5, 8.5)));
    std::vector<std::string> expected;
    for (const auto& [lat, lon] : std::vector<std::pair<int, int>>{{54, 7}, {54, 8}, {55, 7}, {55, 8}}) {
        // The tile already on disk is left out, but the six archives of its cell are still listed:
        // 3 tiles and 4 * 6 archives make 27 names.
        if (!(lat == 55 && lon == 8)) expected.push_back(TerrainDBManager::hgtName(lat, lon));
        for (const std::string& archive : TerrainDBManager::waterBodyArchiveNames(lat, lon)) expected.push_back(archive);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names.size(), 3u + 24u);
}

TEST(TerrainDBManagerTest, IndexFileGoldenBytesAndDamagedRecords) {
    const std::filesystem::path folder = freshDir("index");
    const std::string path = (folder / "fileIndex.dat").string();
    // The set sorts "/b" before "/srtm/A.zip", so the file starts with the shorter record whatever
    // order the names are given in.
    ASSERT_TRUE(TerrainDBManager::writeFileIndex(path, {"/srtm/A.zip", "/b"}));
    // Records in set order, each an int32 length and the bytes mixed with 0x5A.
    const std::string golden("\x02\x00\x00\x00\x75\x38"
                             "\x0b\x00\x00\x00\x75\x29\x28\x2e\x37\x75\x1b\x74\x20\x33\x2a",
                             21);
    // Two records of 4 + 2 and 4 + 11 bytes make 21. The golden string needs that explicit length,
    // since its zero bytes would otherwise end it early.
    EXPECT_EQ(bytesOf(path), golden);

    std::set<std::string> files;
    TerrainDBManager::readFileIndex(path, files);
    EXPECT_EQ(files, (std::set<std::string>{"/srtm/A.zip", "/b"}));

    // A record of length 0 is skipped and the next four bytes are a length again;
    // a record longer than the rest of the file ends the reading.
    std::string damaged = std::string("\0\0\0\0", 4) + golden.substr(0, 6) + std::string("\x50\x00\x00\x00\x75", 5);
    // The damaged file holds a zero length, the intact six-byte record of "/b", and a length of 80
    // with a single byte behind it. Only the middle record can be read.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    // Emptied so that the names of the intact file cannot stand in for a failed second reading.
    files.clear();
    TerrainDBManager::readFileIndex(path, files);
    EXPECT_EQ(files, (std::set<std::string>{"/b"}));
}

TEST(TerrainDBManagerTest, AnIndexThatIsNoIndexIsNotRead) {
    const std::filesystem::path folder = freshDir("index");
    // Built before the loop, so the growth it reports covers the reading of all three kinds.
    const PeakMemoryGrowth memory;
    // Opening a FIFO can block, /dev/zero never ends and a sparse file can claim a huge size, so
    // reading until the end is no option for any of them.
    for (const HostileKind kind : {HostileKind::Fifo, HostileKind::LinkToDevZero, HostileKind::SparseZeros}) {
        SCOPED_TRACE(hostileName(kind));
        // The capture restarts for each kind, so a line logged for an earlier one cannot satisfy
        // the check.
        startLogCapture();
        const std::filesystem::path path = placeHostileFile(kind, folder / "fileIndex.dat");
        std::set<std::string> files;
        TerrainDBManager::readFileIndex(path.string(), files);
        EXPECT_TRUE(files.empty());
        EXPECT_NE(readLogFile().find("error, the index " + path.string() + " is "), std::string::npos);
    }
    EXPECT_LT(memory.bytes(), RefusalMemoryBound);
}
