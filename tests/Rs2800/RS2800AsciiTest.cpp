/*
 * Checks the import of RS-2800 ASCII plots, from the scan of one point line to the stored plot
 * map. pointLine makes the text, importText writes it to a file and takes it through readFile and
 * createFastPlotMap, and the tests read the finished map back from the plot store. The fixture
 * restarts that store before each of its tests, because the maps end up in it. The two tests
 * without the fixture make no map: one scans bare text, the other looks at what readFile refuses.
 */
#include "Rs2800/RS2800Ascii.h"

#include "MaxSeaImporter/ImportTestSupport.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

using namespace import_test;

namespace {

// A point line of the given kind and line number at 55°30.000'N 010°15.000'E
// moved north by `step` minutes.
std::string pointLine(int kind, int number, int step = 0) {
    // A step of 2 gives "55 32.000,N". Steps must stay below 30, or the minutes would reach 60.
    char text[96];
    std::snprintf(text, sizeof text, "%d,%d,0,55 %06.3f,N,010 15.000,E", kind, number, 30.0 + step);
    return text;
}

// A failed read is reported but does not stop the helper: the ASSERT macros need a function
// returning void, so EXPECT is used and the map is still made.
std::string importText(const std::string& content, const std::string& name = "Plot") {
    const auto path = zelvo::test::freshDir("rsl") / (name + ".rsl");
    writeFile(path, content);
    RS2800Ascii importer(name);
    EXPECT_TRUE(importer.readFile(path.string()));
    return importer.createFastPlotMap(0);
}

} // namespace

TEST(RS2800PointLineTest, ScansDegreesAndDecimalMinutesWithHemispheres) {
    // Degrees and minutes may be parted by a blank or a colon, and the hemisphere letter may be
    // lower case. The letter alone sets the sign: "-5 00.000,s" is -5 and "-10 00.000,E" is +10.
    // 05 06.600 S becomes -(5 + 6.6 / 60) = -5.11. Text after the last letter is ignored, but a
    // missing letter refuses the line.
    const struct {
        std::string text;
        bool scans;
        int kind, number;
        double lat, lon;
    } cases[] = {
        {"41,3,0,55 30.000,N,010 15.000,E", true, 41, 3, 55.5, 10.25},
        {"40,1,7,55:30.000,s,010:15.000,w", true, 40, 1, -55.5, -10.25},
        {"42,2,0,-5 00.000,s,-10 00.000,E", true, 42, 2, -5.0, 10.0},
        {"43,9,0,05 06.600,S,179 59.400,W,Name of the mark", true, 43, 9, -5.11, -179.99},
        {"40,1,0,55 30.000,N,010 15.000", false, 0, 0, 0, 0},
        {"40,1,0,", false, 0, 0, 0, 0},
        {"text", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::int32_t kind = 0, number = 0;
        GeoPos position;
        ASSERT_EQ(RS2800Ascii::parsePointLine(c.text, kind, number, position), c.scans) << c.text;
        if (!c.scans) continue;
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_NEAR(position.getLat(), c.lat, 1e-5) << c.text;
        EXPECT_NEAR(position.getLon(), c.lon, 1e-5) << c.text;
    }
}

class RS2800AsciiTest : public ::testing::Test {
protected:
    void SetUp() override { restartStore(); }
};

// One line ends in CR LF and the others in LF; both must scan alike. Kind 41 is stored as line
// type 1.
TEST_F(RS2800AsciiTest, ConsecutivePointLinesOfOneNumberFormOneLine) {
    const std::string map = importText(pointLine(41, 1, 0) + "\n" + pointLine(41, 1, 1) + "\r\n" +
                                           pointLine(41, 1, 2) + "\n",
                                       "Track");
    EXPECT_EQ(map, "Track");
    EXPECT_EQ(description(map), "Importeret RS-2800 ASCII kort: 'Track'");
    const auto lines = readLines(map);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].getNumberOfPoints(), 3);
    EXPECT_EQ(lines[0].getLineType(), 1);
    EXPECT_NEAR(lines[0].getPointData(2).lat, 55.0 + 32.0 / 60.0, 1e-6);
    EXPECT_NEAR(lines[0].getPointData(2).lon, 10.25, 1e-6);
    EXPECT_DOUBLE_EQ(lines[0].getPointData(0).getDepth(), 0.0);
    EXPECT_DOUBLE_EQ(lines[0].getPointData(0).getSpeed(), 0.0);
    EXPECT_TRUE(readPoints(map).empty());
}

TEST_F(RS2800AsciiTest, RunsKindsAndJunkLines) {
    const std::string content = pointLine(42, 1, 0) + "\n" + pointLine(42, 1, 1) + "\n" +
                                "\n"                                  // empty
                                "not a point line\n" +                // does not scan
                                pointLine(44, 1, 5) + "\n" +          // other kinds are ignored
                                pointLine(39, 2, 5) + "\n" +          //   and break no run
                                pointLine(41, 2, 2) + "\n" + pointLine(40, 2, 3) + "\n" +
                                pointLine(43, 1, 4) + "\n";           // a single point: no line
    RS2800Ascii importer("Runs");
    const auto path = zelvo::test::freshDir("rsl") / "Runs.rsl";
    writeFile(path, content);
    ASSERT_TRUE(importer.readFile(path.string()));
    // Runs follow the line number, not the kind: 42 and 42 with number 1, then 41 and 40 with
    // number 2, then 43 with number 1 again. The last one opens a third run, although number 1 was
    // used before, since only neighbouring lines are joined.
    ASSERT_EQ(importer.getLines().size(), 3u);
    EXPECT_EQ(importer.getLines()[1]->kind, 41);
    EXPECT_EQ(importer.getLines()[2]->positions.size(), 1u);

    const std::string map = importer.createFastPlotMap(4);
    const auto lines = readLines(map);
    // The importer keeps the run of one position, but the map leaves it out, so three runs give
    // two lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].getNumberOfPoints(), 2);
    EXPECT_EQ(lines[0].getLineType(), 0);
    EXPECT_EQ(lines[1].getNumberOfPoints(), 2);
    EXPECT_EQ(lines[1].getLineType(), 1);  // kind of the first point line of the run
    std::int32_t folder = -1;
    ASSERT_TRUE(FastPlotDB::getMapFolderIndex(map, folder));
    EXPECT_EQ(folder, 4);
}

TEST_F(RS2800AsciiTest, MissingFileIsLoggedAndGivesAnEmptyMap) {
    startLogCapture();
    const std::string path = (zelvo::test::freshDir("rsl") / "gone.rsl").string();
    RS2800Ascii importer("gone");
    EXPECT_FALSE(importer.readFile(path));
    EXPECT_NE(readLogFile().find("error, file doesn't exist: " + path), std::string::npos);
    const std::string map = importer.createFastPlotMap(0);
    EXPECT_TRUE(FastPlotDB::mapExists(map));
    EXPECT_TRUE(readLines(map).empty());
}

TEST(RS2800AsciiHostileTest, WhatIsNoRs2800TextIsRefused) {
    const std::filesystem::path folder = zelvo::test::freshDir("hostile");
    const zelvo::test::PeakMemoryGrowth memory;
    std::vector<std::filesystem::path> paths;
    // The overlong line stands between two good ones, so the test also shows that the point
    // scanned before it is not kept.
    writeFile(folder / "long.rsl",
              pointLine(41, 1) + "\n" + zelvo::test::endlessLine(RS2800Ascii::LongestLine + 1) + "\n" + pointLine(41, 1, 1) + "\n");
    paths.push_back(folder / "long.rsl");
    for (const zelvo::test::HostileKind kind : zelvo::test::allHostileKinds())
        paths.push_back(zelvo::test::placeHostileFile(kind, folder / (zelvo::test::hostileStem(kind) + ".rsl"),
                                                      pointLine(41, 1) + "\n"));
    for (const std::filesystem::path& path : paths) {
        RS2800Ascii importer("Plot");
        EXPECT_FALSE(importer.readFile(path.string())) << path;
        EXPECT_TRUE(importer.getLines().empty()) << path;
    }
    EXPECT_LT(memory.bytes(), zelvo::test::RefusalMemoryBound);
}
