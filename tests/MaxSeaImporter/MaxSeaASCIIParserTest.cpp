/*
 * Checks the MaxSea text import from single fields up to stored maps. Coordinates and record lines
 * are parsed directly from strings, while the import tests write an object file and a point file,
 * read both with one parser and create a map from them. What they assert is then read back from
 * the store by map name, so parsing, grouping into lines and storing are covered together. Those
 * tests restart the store first, and the last test feeds the parser files it must refuse within a
 * memory bound.
 */
#include "MaxSeaImporter/MaxSeaASCIIParser.h"

#include "ImportTestSupport.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace import_test;

namespace {

// Narrows plain int literals to the byte channels of ColorRGBA, so the expectations below need no
// casts.
ColorRGBA rgba(int r, int g, int b, int a) {
    return ColorRGBA(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
                     static_cast<std::uint8_t>(a));
}

// A point line: object id, latitude and longitude texts, then the rest as given.
std::string pointLine(int objectId, const std::string& rest = "0\t1-1-05\t00:00:00\t0\t0\t15") {
    // The literals are split after \xB0 because a hex escape takes in as many hex digits as
    // follow; written in one piece, the 40 of the minutes would become part of the escape. The
    // byte is the degree sign in Latin-1.
    return std::to_string(objectId) + "\t55\xB0" "40,1234 N\t010\xB0" "05,0000 E\t" + rest;
}

// The two files of one export, which share a folder and a stem.
struct Export {
    std::filesystem::path objects;
    std::filesystem::path points;
};

// The stem matters to callers: the map is named after it, as the "Marks" export shows.
Export writeExport(const std::string& objectText, const std::string& pointText, const std::string& name = "Export") {
    const auto folder = zelvo::test::freshDir("ascii");
    Export e{folder / (name + ".obj"), folder / (name + ".pts")};
    writeFile(e.objects, objectText);
    writeFile(e.points, pointText);
    return e;
}

// Uses EXPECT rather than ASSERT because a fatal gtest assertion returns without a value and so
// cannot stand in a function that returns a string. A failed read is therefore reported and the
// map is still created.
std::string importExport(const Export& e, std::int32_t folder = 0) {
    MaxSeaASCIIParser parser;
    EXPECT_TRUE(parser.readObjects(e.objects.string()));
    EXPECT_TRUE(parser.readPoints(e.points.string()));
    return parser.createFastPlotMap(folder);
}

} // namespace

TEST(MaxSeaCoordinateTest, DegreesMinutesAndTenThousandthsWithHemisphere) {
    // The two letters passed in are the upper and lower case of the hemisphere that makes the
    // value negative. The four digits after the comma are ten-thousandths of a minute, hence the
    // divisor 60 * 10000 = 600000: 55 + 40/60 + 1234/600000 = 55.668723. The separator may be a
    // Latin-1 degree byte, a star, a space or a degree sign as typed in this source. A missing
    // fraction or hemisphere is accepted, and text without numbers gives 0.
    const struct {
        std::string text;
        char upper, lower;
        double value;
    } cases[] = {
        {"55\xB0" "40,1234 N", 'S', 's', 55.0 + 40.0 / 60.0 + 1234.0 / 600000.0},
        {"55\xB0" "40,1234 S", 'S', 's', -(55.0 + 40.0 / 60.0 + 1234.0 / 600000.0)},
        {"55\xB0" "40,1234 s", 'S', 's', -(55.0 + 40.0 / 60.0 + 1234.0 / 600000.0)},
        {"010\xB0" "05,0000 W", 'W', 'w', -(10.0 + 5.0 / 60.0)},
        {"010*05,0500 E", 'W', 'w', 10.0 + 5.0 / 60.0 + 500.0 / 600000.0},
        {"55°40,1234 N", 'S', 's', 55.0 + 40.0 / 60.0 + 1234.0 / 600000.0},
        {"12 30,0000 N", 'S', 's', 12.5},
        {"12\xB0" "30 S", 'S', 's', -12.5},
        {"12\xB0" "30,5000", 'S', 's', 12.5 + 5000.0 / 600000.0},
        {"", 'S', 's', 0.0},
        {"north", 'S', 's', 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(parseMaxSeaCoordinate(c.text, c.upper, c.lower), c.value, 1e-12) << c.text;
    // Compares with a number written out by hand, so the check does not rest on the same formula
    // as the table. It has six decimals, hence a tolerance of half the last one.
    EXPECT_NEAR(parseMaxSeaCoordinate("55\xB0" "40,1234 N", 'S', 's'), 55.668723, 5e-7);
}

TEST(MaxSeaRecordTest, ObjectLinesFillTheirFieldsFromZero) {
    // Fields are split at tabs and counted from zero: 7 is field 0, the closing flag is field 2
    // and the name is field 9, with the "x" of field 8 skipped. The Latin-1 byte E6 must arrive as
    // the character this source uses for it.
    const MaxSeaObj full("7\t3\t1\t4\t5\t6\t7\t8\tx\tN\xE6t A");
    EXPECT_EQ(full.id, 7);
    EXPECT_EQ(full.number1, 3);
    EXPECT_EQ(full.close, 1);
    EXPECT_EQ(full.number6, 7);
    EXPECT_EQ(full.number7, 8);
    EXPECT_EQ(full.name, "Næt A");

    // A leading space before the id is accepted and text in a number field gives 0. Fields the
    // line does not reach keep their defaults, which is 0 for close but 10 for number6.
    const MaxSeaObj shortLine(" 12\tabc");
    EXPECT_EQ(shortLine.id, 12);
    EXPECT_EQ(shortLine.number1, 0);
    EXPECT_EQ(shortLine.close, 0);
    EXPECT_EQ(shortLine.number6, 10);
    EXPECT_EQ(shortLine.name, "");

    // Nine fields end at index 8, one short of the name, so the last text must not be taken for
    // it.
    const MaxSeaObj nineFields("3\t2\t0\t0\t0\t0\t10\t0\tignored");
    EXPECT_EQ(nineFields.name, "");
}

TEST(MaxSeaRecordTest, PointLinesFillTheirFieldsFromZero) {
    // The date is read as day-month-year and the year stays as its two digits here; the century is
    // only settled when a point is stored. With ten fields the text lands in text1 and text2 stays
    // empty.
    const MaxSeaPoint p(pointLine(4, "12.5\t24-12-99\t13:14:15\t100\t35\t9\tTekst \xF8"));
    EXPECT_EQ(p.objectId, 4);
    EXPECT_NEAR(p.latitude, 55.668723, 5e-7);
    EXPECT_NEAR(p.longitude, 10.0 + 5.0 / 60.0, 1e-12);
    EXPECT_DOUBLE_EQ(p.depth, 12.5);
    EXPECT_EQ(p.day, 24);
    EXPECT_EQ(p.month, 12);
    EXPECT_EQ(p.year, 99);
    EXPECT_EQ(p.hour, 13);
    EXPECT_EQ(p.minute, 14);
    EXPECT_EQ(p.second, 15);
    EXPECT_EQ(p.symbolCode, 100);
    EXPECT_EQ(p.colorNumber, 35);
    EXPECT_EQ(p.number8, 9);
    EXPECT_EQ(p.text1, "Tekst ø");
    EXPECT_EQ(p.text2, "");

    // Empty coordinates and a depth that is no number give 0, while the absent date falls back to
    // day 1 of month 1 and the absent number8 to 15.
    const MaxSeaPoint few("9\t\t\tdeep");
    EXPECT_EQ(few.objectId, 9);
    EXPECT_DOUBLE_EQ(few.latitude, 0.0);
    EXPECT_DOUBLE_EQ(few.depth, 0.0);
    EXPECT_EQ(few.month, 1);
    EXPECT_EQ(few.day, 1);
    EXPECT_EQ(few.number8, 15);
}

// Restarts the store before each test, so maps left by one test cannot turn up in the next.
class MaxSeaASCIIParserTest : public ::testing::Test {
protected:
    void SetUp() override { restartStore(); }
};

TEST_F(MaxSeaASCIIParserTest, RunsOfPointsOfOneObjectBecomeLines) {
    // Objects 1 and 2 exist; 70 is in no object line.
    const std::string objects = "1\t2\t0\t0\t0\t0\t10\t0\t\n2\t2\t0\t0\t0\t0\t10\t0\t\n";
    // A run needs two neighbouring points of one object to become a line, so the single 2 in the
    // first case gives none but still ends the run before it. An unknown id is passed over once a
    // line has begun (1, 1, 70, 1 gives 3 points), but after a lone point it keeps that point out
    // (1, 70, 1, 1 gives 2).
    const struct {
        std::vector<int> objectIds;
        std::vector<int> lineSizes;
    } cases[] = {
        {{1, 1, 1, 2, 1, 1}, {3, 2}},
        {{1, 70, 1, 1}, {2}},
        {{1, 1, 70, 1}, {3}},
        {{1, 70}, {}},
        {{1, 2, 1, 2}, {}},
        {{1}, {}},
    };
    for (const auto& c : cases) {
        std::string points;
        for (const int id : c.objectIds) points += pointLine(id) + "\n";
        const std::string map = importExport(writeExport(objects, points));
        const auto lines = readLines(map);
        // Fatal on purpose: the loop below indexes both lists by the same i.
        ASSERT_EQ(lines.size(), c.lineSizes.size()) << points;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].getNumberOfPoints(), c.lineSizes[i]) << points;
            EXPECT_EQ(lines[i].getLineType(), 0);
        }
        // No point carries a symbol, text or depth: none is stored.
        EXPECT_TRUE(readPoints(map).empty());
    }
}

TEST_F(MaxSeaASCIIParserTest, PointsWithSymbolTextOrDepthBecomeUserPoints) {
    // A second object of id 2 changes nothing: a point belongs to the first.
    const std::string objects = "1\t2\t0\t0\t0\t0\t10\t0\t\n"
                                "2\t2\t0\t0\t0\t0\t10\t0\tx\tB\xF8je navn\n"
                                "2\t2\t1\t0\t0\t0\t10\t0\tx\tAndet navn\n";
    // Eight points and one empty line go in, and six user points must come out in file order. The
    // empty line and the last point, which has no symbol, text, depth or object name, leave
    // nothing behind, so stored[2] is the third point and not the blank line. One row ends in a
    // carriage return, which must not end up in the data.
    const std::string points =
        pointLine(1, "0.0\t1-1-05\t10:00:00\t0\t35\t15\tA\tB") + "\n" +       // text only
        pointLine(1, "0.5\t1-1-99\t10:00:00\t0\t35\t15") + "\r\n" +            // depth only
        "\r\n" +                                                               // empty line
        pointLine(1, "0\t31-12-79\t10:00:00\t99\t36\t15\t\t") + "\n" +       // symbol 99 -> 0
        pointLine(1, "0\t2-3-80\t10:00:00\t0\t35\t15\tLone") + "\n" +          // 10 fields: "Lone:"
        pointLine(2, "0\t1-1-05\t10:00:00\t0\t-1\t15\tA\tB") + "\n" +          // object name wins
        pointLine(2, "0\t1-1-05\t10:00:00\t0\t300\t15") + "\n" +               // name alone
        pointLine(1, "0\t1-1-05\t10:00:00\t0\t35\t15") + "\n";                 // nothing
    const std::string map = importExport(writeExport(objects, points, "Marks"));
    EXPECT_EQ(map, "Marks");
    EXPECT_EQ(description(map), "Importeret kort: 'Marks'");

    const auto stored = readPoints(map);
    ASSERT_EQ(stored.size(), 6u);
    const ColorRGBA red = rgba(255, 0, 0, 255);

    EXPECT_TRUE(stored[0].attributes.textActive);
    EXPECT_EQ(stored[0].getText(), "A:B");
    EXPECT_EQ(stored[0].attributes.textColor, red);
    // A depth of 0.0 counts as no depth, and a symbol code of 0 as no symbol.
    EXPECT_FALSE(stored[0].attributes.depthActive);
    EXPECT_FALSE(stored[0].attributes.symbolActive);
    // Stored years count from 1900 and two digits are split at 80: 05 becomes 105 and 79 becomes
    // 179, while 80 and 99 stay as they are. The rows with 79 and 80 hold both sides of that
    // border.
    EXPECT_EQ(stored[0].getTimeStamp().year, 105);

    EXPECT_TRUE(stored[1].attributes.depthActive);
    EXPECT_DOUBLE_EQ(stored[1].attributes.depth, 0.5);
    EXPECT_EQ(stored[1].attributes.depthColor, red);
    EXPECT_FALSE(stored[1].attributes.textActive);
    EXPECT_EQ(stored[1].getTimeStamp().year, 99);

    // Code 99 is not 0, so the symbol is active although it maps to symbol number 0; the flag, not
    // the number, tells whether there is one.
    EXPECT_TRUE(stored[2].attributes.symbolActive);
    EXPECT_EQ(stored[2].attributes.symbol, 0);
    EXPECT_EQ(stored[2].attributes.symbolColor, rgba(206, 255, 255, 255));
    EXPECT_EQ(stored[2].getTimeStamp().year, 179);
    EXPECT_EQ(stored[2].getTimeStamp().month, 12);
    EXPECT_EQ(stored[2].getTimeStamp().day, 31);

    // The two texts are joined with a colon even when the second is absent.
    EXPECT_EQ(stored[3].getText(), "Lone:");
    EXPECT_EQ(stored[3].getTimeStamp().year, 80);
    EXPECT_EQ(stored[3].getTimeStamp().month, 3);
    EXPECT_EQ(stored[3].getTimeStamp().day, 2);

    // A named object overrides the point's own "A:B", and its name alone is enough to make the
    // last point of object 2 a user point.
    EXPECT_EQ(stored[4].getText(), "Bøje navn");
    // Colour numbers outside the palette are clamped: -1 takes entry 0, white, and 300 takes entry
    // 255, black.
    EXPECT_EQ(stored[4].attributes.textColor, rgba(255, 255, 255, 255));
    EXPECT_EQ(stored[5].getText(), "Bøje navn");
    EXPECT_EQ(stored[5].attributes.textColor, rgba(0, 0, 0, 255));

    EXPECT_NEAR(stored[0].getLat(), 55.668723, 5e-7);
    EXPECT_NEAR(stored[0].getLon(), 10.0 + 5.0 / 60.0, 1e-9);

    // The four points of object 1 before object 2 form one line; the last one none.
    const auto lines = readLines(map);
    // Becoming a user point does not take a point out of its line, so the same points are counted
    // in both results.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].getNumberOfPoints(), 4);
    EXPECT_EQ(lines[1].getNumberOfPoints(), 2);
}

TEST_F(MaxSeaASCIIParserTest, LineTakesColourAndCloseStateOfItsLastPoint) {
    // Eight fields per line are enough here; the third one, close, is 0 for object 1 and 1 for
    // object 2.
    const std::string objects = "1\t2\t0\t0\t0\t0\t10\t0\n"
                                "2\t2\t1\t0\t0\t0\t10\t0\n";
    const std::string points = pointLine(1, "0\t1-1-05\t0:0:0\t0\t35\t15") + "\n" +
                               pointLine(1, "0\t1-1-05\t0:0:0\t0\t215\t15") + "\n" +
                               pointLine(2, "0\t1-1-05\t0:0:0\t0\t225\t15") + "\n" +
                               pointLine(2, "0\t1-1-05\t0:0:0\t0\t235\t15") + "\n" +
                               pointLine(1, "0\t1-1-05\t0:0:0\t0\t35\t15") + "\n" +
                               pointLine(1, "0\t1-1-05\t0:0:0\t0\t35\t15") + "\n";
    const std::string map = importExport(writeExport(objects, points));
    const auto lines = readLines(map);
    ASSERT_EQ(lines.size(), 3u);

    const auto& open = lines[0].getHeader();
    // The first point has colour 35 and the last 215, and the line takes the last: palette entry
    // 215 is (239, 0, 0). The alpha of 127 comes from the importer, as the point lines hold none.
    EXPECT_EQ(open.lineAttributes.getColour(), rgba(239, 0, 0, 127));
    EXPECT_EQ(open.lineAttributes.getLineStyle(), 0);
    EXPECT_EQ(open.lineAttributes.getWidthCode(), 0);
    EXPECT_EQ(open.closeLine, 0);
    // An open object does not set the fill colours from its points, so these are the values in
    // force before a closed object was met.
    EXPECT_EQ(open.brushAttributes.getFillStyle(), -1);
    EXPECT_EQ(open.brushAttributes.getForeColour(), rgba(255, 0, 0, 127));
    EXPECT_EQ(open.brushAttributes.getBackColour(), rgba(32, 0, 0, 127));

    // Closing the object also sets both fill colours to that of its last point, entry 235, with
    // alpha 127 in front and 32 behind.
    const auto& closed = lines[1].getHeader();
    EXPECT_EQ(closed.closeLine, 1);
    EXPECT_EQ(closed.lineAttributes.getColour(), rgba(0, 0, 239, 127));
    EXPECT_EQ(closed.brushAttributes.getForeColour(), rgba(0, 0, 239, 127));
    EXPECT_EQ(closed.brushAttributes.getBackColour(), rgba(0, 0, 239, 32));

    // After a closed object the background alpha stays 32 and the fill colours stay.
    const auto& after = lines[2].getHeader();
    // Only part of the state carries over: the closing flag and the line colour are set anew,
    // while the background is still the blue of object 2 although both points here are red.
    EXPECT_EQ(after.closeLine, 0);
    EXPECT_EQ(after.lineAttributes.getColour(), rgba(255, 0, 0, 127));
    EXPECT_EQ(after.brushAttributes.getBackColour(), rgba(0, 0, 239, 32));
}

TEST_F(MaxSeaASCIIParserTest, MissingFilesAddNothingAndTheMapIsStillMade) {
    const auto folder = zelvo::test::freshDir("ascii");
    MaxSeaASCIIParser parser;
    // A failed object read does not stop the parser from reading points. The point is kept in
    // getPoints(), but object 1 is unknown, so it is not stored despite its depth of 3.
    EXPECT_FALSE(parser.readObjects((folder / "None.obj").string()));
    writeFile(folder / "None.pts", pointLine(1, "3\t1-1-05\t0:0:0\t0\t35\t15") + "\n");
    EXPECT_TRUE(parser.readPoints((folder / "None.pts").string()));
    EXPECT_EQ(parser.getFileTitle(), "None");
    ASSERT_EQ(parser.getPoints().size(), 1u);
    const std::string map = parser.createFastPlotMap(3);
    EXPECT_TRUE(readPoints(map).empty());
    // Starts at a value the import was not given, so the 3 checked below must come from the store.
    std::int32_t folderIndex = -1;
    ASSERT_TRUE(FastPlotDB::getMapFolderIndex(map, folderIndex));
    EXPECT_EQ(folderIndex, 3);
    EXPECT_EQ(description(map), "Importeret kort: 'None'");
}

TEST(MaxSeaASCIIHostileTest, WhatIsNoExportTextIsRefused) {
    const std::filesystem::path folder = zelvo::test::freshDir("hostile");
    // Created before the files are placed, so the bound checked at the end covers their making as
    // well as the refusals.
    const zelvo::test::PeakMemoryGrowth memory;
    std::vector<std::filesystem::path> paths;
    // The first line is a good one, so the refusal must come from the second, which is made from
    // LongestLine + 1. A valid start must not be enough for the file to be accepted.
    writeFile(folder / "long.pts",
              pointLine(1) + "\n" + zelvo::test::endlessLine(MaxSeaASCIIParser::LongestLine + 1, '\t') + "\n");
    paths.push_back(folder / "long.pts");
    for (const zelvo::test::HostileKind kind : zelvo::test::allHostileKinds())
        paths.push_back(zelvo::test::placeHostileFile(
            kind, folder / (zelvo::test::hostileStem(kind) + ".pts"), pointLine(1) + "\n"));
    // Both readers get the same path and must both return false. A new parser per path keeps one
    // refusal from influencing the next.
    for (const std::filesystem::path& path : paths) {
        MaxSeaASCIIParser parser;
        EXPECT_FALSE(parser.readObjects(path.string())) << path;
        EXPECT_FALSE(parser.readPoints(path.string())) << path;
    }
    EXPECT_LT(memory.bytes(), zelvo::test::RefusalMemoryBound);
}
