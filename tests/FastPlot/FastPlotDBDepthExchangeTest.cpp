// Soundings out of user maps and XYZ text files into the depth database.
#include "DepthDB/DepthDB.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlotTestSupport.h"
#include "Registry/SettingsPaths.h"
#include "platform/MessageBox.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace fastplot_test;
namespace fs = std::filesystem;

namespace {

// Checks both directions soundings travel: out of a map's lines, track and points through
// extractDepths, and from text files through the plain and UTM importers into the depth database.
// The fixture gives each test a new map and its own depth folder. Importer tests write a file,
// import it and read the records back with stored(), which parses depths.dat directly instead of
// asking DepthDB. Refused input shows in the return value, the log and a record count that did not
// grow.
struct Sounding {
    double lat, lon, depth;
};

class FastPlotDBDepthExchange : public ::testing::Test {
protected:
    // The depth path has to be set before getInstance(), so that the instance made here works in
    // this test's folder; TearDown drops it again for the next test.
    void SetUp() override {
        base = restartStore();
        map = FastPlotDB::createNewMap("Dybder", 0);
        depths = zelvo::test::freshDir("depths");
        setDepthPath(depths.string() + "/");
        DepthDB::getInstance();
    }
    void TearDown() override { DepthDB::nukeInstance(); }
    zelvo::platform::ScriptedMessageBoxes boxes;

    // The soundings in the depth file, in file order.
    std::vector<Sounding> stored() const {
        // A file that cannot be opened and one without records both give an empty list, so an
        // empty result only says that no sounding was stored.
        std::vector<Sounding> out;
        std::FILE* f = std::fopen((depths / "depths.dat").c_str(), "rb");
        if (!f) return out;
        std::int32_t version = 0;
        if (std::fread(&version, 4, 1, f) == 1) {
            DepthRecord r;
            while (r.read(f, version)) out.push_back({r.latitude, r.longitude, r.depth});
        }
        std::fclose(f);
        return out;
    }
    std::string writeText(const std::string& name, const std::string& text) const {
        const fs::path path = zelvo::test::freshDir("xyz") / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path base;
    fs::path depths;
    std::string map;
};

FastPoint depthPoint(double lat, double lon, double depth) {
    FastPoint p = makePoint(lat, lon);
    p.attributes.depthActive = true;
    p.attributes.depth = depth;
    return p;
}

FastLine soundedLine(const std::vector<Sounding>& points) {
    FastLine line;
    for (const Sounding& s : points) {
        FastLinePointData p{GeoPos(s.lat, s.lon)};
        p.setDepth(s.depth);
        line.appendPointData(p);
    }
    return line;
}

} // namespace

TEST_F(FastPlotDBDepthExchange, EverySoundingOfAMapIsExtractedWhereverItLies) {
    // Of this line only 8.5 is expected: a depth of 0.0 on a line point yields no sounding,
    // whereas the single point of depth 0 further down does.
    FastLine line = soundedLine({{56, 10, 0.0}, {56.1, 10, 8.5}});
    ASSERT_TRUE(FastPlotDB::addFastLine(map, line));
    FastLine wholeLineDepth = soundedLine({{56, 11, 4}, {56.1, 11, 5}});
    // soundedLine() leaves the header alone; with depthActive set there, neither 4 nor 5 is
    // expected in the result.
    wholeLineDepth.getHeader().depthActive = 1;
    ASSERT_TRUE(FastPlotDB::addFastLine(map, wholeLineDepth));
    FastLine deletedLine = soundedLine({{56, 12, 4}, {56.1, 12, 5}});
    ASSERT_TRUE(FastPlotDB::addFastLine(map, deletedLine));
    ASSERT_TRUE(FastPlotDB::deleteFastLine(map, deletedLine.getId()));
    FastLinePointData trackStart{GeoPos(70, 20)};
    trackStart.setDepth(150);
    FastPlotDB::startOwnShipTracking(map, trackStart);

    const Sounding points[] = {{56, 10, 3}, {56, 16, 4}, {56, -5, 5}, {60, 10, 6}, {40, 10, 7}, {-33.9, 151.2, 8}, {56, 10.5, 0}};
    for (const Sounding& s : points) {
        FastPoint p = depthPoint(s.lat, s.lon, s.depth);
        ASSERT_TRUE(FastPlotDB::addFastPoint(map, p));
    }
    FastPoint noDepth = makePoint(56, 10);
    ASSERT_TRUE(FastPlotDB::addFastPoint(map, noDepth));
    FastPoint deleted = depthPoint(56, 10, 9);
    ASSERT_TRUE(FastPlotDB::addFastPoint(map, deleted));
    ASSERT_TRUE(FastPlotDB::deleteFastPoint(map, deleted.getId()));

    std::vector<DepthPoint> list;
    ASSERT_TRUE(FastPlotDB::extractDepths(map, list));
    // Lines first, then the track, then the points.
    std::vector<double> got;
    for (const DepthPoint& d : list) got.push_back(d.depth);
    EXPECT_EQ(got, (std::vector<double>{8.5, 150, 3, 4, 5, 6, 7, 8, 0}));
    // Index 7 is the point of depth 8: the line's 8.5 and the track's 150 take places 0 and 1, and
    // the points start at 2.
    EXPECT_DOUBLE_EQ(list[7].latitude, -33.9);
    EXPECT_DOUBLE_EQ(list[7].longitude, 151.2);
    for (const DepthPoint& d : list) EXPECT_EQ(d.type, 0);
}

TEST_F(FastPlotDBDepthExchange, XyzLinesBecomeSoundingsInFullPrecision) {
    const std::string path = writeText("depths.xyz", "8.5 56.25 12.3\r\n"
                                                     "\n"
                                                     "8,5 56,25 12,3\n"
                                                     "  10.123456789\t55.987654321   7.25 metres\n"
                                                     "200 56 5\n"
                                                     "9 95 5\n"
                                                     "9 57 nan\n"
                                                     "9 57\n"
                                                     "-9.5 -57.000001 3");
    startLogCapture();
    ASSERT_TRUE(FastPlotDB::importXyzDepthData(path));
    const auto s = stored();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].lat, 56.25);
    EXPECT_EQ(s[0].lon, 8.5);
    EXPECT_EQ(s[0].depth, 12.3);
    // EXPECT_EQ compares exactly, so this value would fail here had it passed through a float on
    // its way to the file.
    EXPECT_EQ(s[1].lat, 55.987654321);
    EXPECT_EQ(s[1].lon, 10.123456789);
    EXPECT_EQ(s[2].lat, -57.000001);
    const std::string log = readLogFile();
    const std::string parse = "error, error parsing data from xyz data file: " + path;
    const std::string range = "error, value out of range in xyz data file: " + path;
    for (const auto& [text, line] :
         std::vector<std::pair<std::string, int>>{{parse, 3}, {range, 5}, {range, 6}, {range, 7}, {parse, 8}}) {
        EXPECT_NE(log.find(text), std::string::npos) << text;
        EXPECT_NE(log.find("line: " + std::to_string(line) + "\n"), std::string::npos) << line;
    }
    EXPECT_EQ(log.find("line: 2\n"), std::string::npos);
}

TEST_F(FastPlotDBDepthExchange, UtmLinesAreTakenInTheirZone) {
    // Easting 500000 is the central meridian of a zone, for zone 32 that is 32 * 6 - 183 = 9
    // degrees east, and northing 0 in a northern band is the equator. The third line's easting is
    // out of range and adds nothing, yet the import as a whole succeeds.
    const std::string path = writeText("utm.xyz", "500000 6200000 10\n"
                                                  "500000 0 20\n"
                                                  "1500000 6200000 30\n");
    ASSERT_TRUE(FastPlotDB::importUTMXyzDepthData(path, 32, 'U'));
    const std::string south = writeText("south.xyz", "500000 6200000 40\n");
    // Southern northings count from 10000000 at the equator, so 6200000 lies 3800000 m south of
    // it, near 34.3 degrees south. The lower-case band is accepted, and the record lands after the
    // two from the first file.
    ASSERT_TRUE(FastPlotDB::importUTMXyzDepthData(south, 32, 'h'));
    const auto s = stored();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_NEAR(s[0].lon, 9.0, 1e-9);
    EXPECT_NEAR(s[0].lat, 55.9, 0.1);
    EXPECT_NEAR(s[1].lat, 0.0, 1e-9);
    EXPECT_EQ(s[1].depth, 20);
    // A band below N is the southern hemisphere.
    EXPECT_NEAR(s[2].lat, -34.3, 0.1);
    EXPECT_NEAR(s[2].lon, 9.0, 1e-9);

    for (const auto& [zone, band] : std::vector<std::pair<int, char>>{{0, 'U'}, {61, 'U'}, {32, 'I'}, {32, 'Y'}, {32, 'A'}})
        EXPECT_FALSE(FastPlotDB::importUTMXyzDepthData(path, zone, band)) << zone << band;
    EXPECT_EQ(stored().size(), 3u);
}

TEST_F(FastPlotDBDepthExchange, FilesThatCannotBeReadAreReported) {
    startLogCapture();
    const std::string missing = (zelvo::test::freshDir("xyz") / "none.xyz").string();
    EXPECT_FALSE(FastPlotDB::importXyzDepthData(missing));
    EXPECT_FALSE(FastPlotDB::importUTMXyzDepthData(missing, 32, 'U'));
    const std::string folder = zelvo::test::freshDir("xyz").string();
    EXPECT_FALSE(FastPlotDB::importXyzDepthData(folder));
    const std::string log = readLogFile();
    EXPECT_NE(log.find("error, the xyz file didn't exist: " + missing), std::string::npos);
    EXPECT_NE(log.find("error, the utm xyz file didn't exist: " + missing), std::string::npos);

    // A file without a single usable line is read; it adds nothing.
    const std::string junk = writeText("junk.xyz", "depth soundings\nlon lat depth\n");
    EXPECT_TRUE(FastPlotDB::importXyzDepthData(junk));
    EXPECT_TRUE(stored().empty());
}

TEST_F(FastPlotDBDepthExchange, WhatIsNoXyzTextIsRefusedWhole) {
    const fs::path folder = zelvo::test::freshDir("hostile");
    // Measuring starts before the files are built, so the bound at the end covers making them as
    // well as refusing them.
    const zelvo::test::PeakMemoryGrowth memory;
    // In long.xyz a good sounding comes before the 70000-character line, so an importer that
    // stored lines as it read them would leave a record behind.
    std::vector<std::string> paths = {
        writeText("long.xyz", "8.5 56.25 12.3\n8.5 56.25 " + zelvo::test::endlessLine(70000, '1') + "\n9 56 4\n")};
    for (const zelvo::test::HostileKind kind : zelvo::test::allHostileKinds())
        paths.push_back(zelvo::test::placeHostileFile(kind, folder / (zelvo::test::hostileStem(kind) + ".xyz"),
                                                      "8.5 56.25 12.3\n")
                            .string());
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        startLogCapture();
        EXPECT_FALSE(FastPlotDB::importXyzDepthData(path));
        EXPECT_FALSE(FastPlotDB::importUTMXyzDepthData(path, 32, 'U'));
        const std::string log = readLogFile();
        EXPECT_NE(log.find("error, could not open the xyz file for reading: " + path), std::string::npos) << log;
        EXPECT_NE(log.find("error, could not open the utm xyz file for reading: " + path), std::string::npos) << log;
    }
    EXPECT_TRUE(stored().empty()) << "nothing of a refused file reaches the depth database";
    EXPECT_LT(memory.bytes(), zelvo::test::RefusalMemoryBound);
}
