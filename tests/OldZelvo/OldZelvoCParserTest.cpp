/*
 * Checks the import of KLW files into the FastPlot store, from the symbol table and the depth-text
 * helper up to whole files built byte by byte. KlwWriter lays down a header and records, the
 * fixture saves them in a fresh folder, and an OldZelvoCParser is driven over them. The call order
 * is readInfFile, then setProgressWindow where progress is wanted, then parse until isDone. A
 * point record stands alone, while segments are collected and joined into lines when reading ends,
 * so stopping, cancelling or cutting the input affects the two differently. Results are read back
 * from the store by the parser's map name.
 */
#include "OldZelvo/OldZelvoCParser.h"

#include "Exceptions/ZelvoCException.h"
#include "FastPlot/DosColors.h"
#include "KernalSettings/KernalSettings.h"
#include "MaxSeaImporter/ImportTestSupport.h"
#include "Utility/ProfileFile.h"
#include "ZelvoDialog/CProgressWnd.h"
#include "platform/Clock.h"
#include "support/HostileFiles.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <fstream>

using namespace import_test;

namespace {

// Narrows int literals to the bytes ColorRGBA takes, so each value must lie in 0 to 255. The
// expected colours below carry alpha 127 for lines and 255 for points.
ColorRGBA parserRgba(int r, int g, int b, int a) {
    return ColorRGBA(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
                     static_cast<std::uint8_t>(a));
}

// KLW data files: the 17-byte header, then records.
struct KlwWriter : ByteWriter {
    // One byte and four 32-bit integers give 1 + 4 * 4 = 17 bytes, so the first record starts at
    // offset 17. The percentage worked out in the progress test depends on that.
    KlwWriter() { u8(1).i32(2).i32(3).i32(4).i32(5); }

    // The four bytes that start every kind of record: kind, year, day, month, with the day before
    // the month. The year is a single byte that comes back unchanged in the time stamps, 100 as
    // 100.
    KlwWriter& head(int kind, int year = 100, int day = 15, int month = 6) {
        u8(kind).u8(year).u8(day).u8(month);
        return *this;
    }
    // A record of 26 bytes: the head, the chain number, pen and colour, then start and end
    // position. Segments sharing a chain number are candidates for joining; the direction from
    // first to second position matters. Kind 1 is a plain segment and kind 2 an area segment.
    KlwWriter& segment(float lat1, float lon1, float lat2, float lon2, std::int32_t chain = 1, int kind = 1,
                       int pen = 0, int colour = 4, int day = 15) {
        head(kind, 100, day);
        i32(chain).u8(pen).u8(colour).f32(lat1).f32(lon1).f32(lat2).f32(lon2);
        return *this;
    }
    // A record of 14 bytes: the head, colour, symbol code and position. The colour byte comes
    // before the code in the file, the reverse of the parameter order.
    KlwWriter& symbol(float lat, float lon, int code, int colour = 2, int day = 15, int month = 6) {
        head(4, 99, day, month);
        u8(colour).u8(code).f32(lat).f32(lon);
        return *this;
    }
    // Serves kinds 8 and 16, which share a layout but differ in what happens to a text that is no
    // depth: kind 8 keeps it as a text point, kind 16 stores nothing.
    KlwWriter& shortText(int kind, float lat, float lon, const std::string& text, int colour = 3) {
        head(kind);
        u8(colour).f32(lat).f32(lon).u8(0).field(text, 8);
        return *this;
    }
    // Kind 32 carries its own length in one byte, so the text must not exceed 255 bytes; beyond
    // that the length would wrap while raw still wrote everything, and the next record would be
    // read from the wrong offset.
    KlwWriter& longText(float lat, float lon, const std::string& text, int colour = 5) {
        head(32);
        u8(colour).f32(lat).f32(lon).u8(static_cast<int>(text.size())).raw(text);
        return *this;
    }
};

class OldZelvoCParserTest : public ::testing::Test {
protected:
    // The tests that expect getMapNames to be empty need a store without maps from earlier tests.
    // Folder 3 is the value the chain test later finds on its imported map.
    void SetUp() override {
        restartStore();
        folder = zelvo::test::freshDir("klw");
        KernalSettings::getInstance()->setActiveKDTMapFolder(3);
    }

    // The file name without its extension becomes the map name, as Chains.klw gives the map
    // Chains. Writing the same name again replaces the file.
    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = folder / (name + ".klw");
        writeFile(path, bytes);
        return path;
    }

    // Runs an import as the user-map dialog does; the map name.
    std::string import(const std::filesystem::path& path, const Datum& datum = defaultWGS84Datum()) {
        OldZelvoCParser parser(path.string(), datum);
        parser.readInfFile();
        parser.setProgressWindow(nullptr, 100, "");
        // Bounds the loop, so a parser that never reports being done fails the test's expectations
        // instead of hanging it.
        int guard = 0;
        while (!parser.isDone() && ++guard < 100000) parser.parse();
        return parser.getMapName();
    }

    std::filesystem::path folder;
};

} // namespace

TEST(KlwSymbolTest, CodesMapThroughTheTable) {
    const struct {
        int code, symbol;
    } cases[] = {{0, 158}, {1, 103}, {15, 94}, {16, 95}, {137, 97}, {215, 181}, {222, 65}, {239, 255}, {254, 98}, {255, 0}};
    for (const auto& c : cases) EXPECT_EQ(convertKlwSymbol(static_cast<std::uint8_t>(c.code)), c.symbol) << c.code;
}

TEST(KlwDepthTextTest, NumberAndUnit) {
    // The case of the unit letter matters: F is fathoms, 12.5 * 1.8288 = 22.86 m, and f is feet, 3
    // * 0.3048 = 0.9144 m. A number without a unit, a unit without a number and a decimal comma
    // are all refused.
    const struct {
        std::string text;
        bool depth;
        double metres;
    } cases[] = {
        {"12.5 F", true, 22.86}, {"3 f", true, 0.9144}, {"7m", true, 7.0}, {" 7   m", true, 7.0},
        {"-2.5m", true, -2.5},   {"7 x", false, 0},      {"7", false, 0},   {"m", false, 0},
        {"", false, 0},          {"12,5 m", false, 0},
    };
    for (const auto& c : cases) {
        double metres = -1.0;
        ASSERT_EQ(OldZelvoCParser::parseDepthText(c.text, metres), c.depth) << c.text;
        if (c.depth) {
            EXPECT_NEAR(metres, c.metres, 1e-5) << c.text;
        }
    }
}

TEST(KlwProfileTest, ReadsAKeyOfASectionLikeTheWindowsProfileReader) {
    const auto path = zelvo::test::freshDir("inf") / "A.INF";
    // The wrong value in [Other] comes first, so a reader that ignored sections would return it.
    // The right entry differs in case, has blanks around section name, key and value, and is
    // quoted; all of that must be seen through.
    writeFile(path, std::string("; comment\r\n[Other]\r\nDESCRIPTION=wrong\r\n[ general ]\r\n  Description =  \"Quoted\"  \r\n"));
    EXPECT_EQ(readProfileString(path.string(), "GENERAL", "DESCRIPTION", "x"), "Quoted");
    EXPECT_EQ(readProfileString(path.string(), "GENERAL", "MISSING", "x"), "x");
    EXPECT_EQ(readProfileString(path.string(), "NONE", "DESCRIPTION", "d"), "d");
    EXPECT_EQ(readProfileString((path.parent_path() / "none.inf").string(), "GENERAL", "DESCRIPTION", ""), "");
}

TEST_F(OldZelvoCParserTest, SegmentsOfAChainAreJoinedEndToEnd) {
    KlwWriter w;
    // B->C, A->B, C->D of chain 1 (dates 2, 1, 3); A->B and C->B of chain 2.
    w.segment(55.1f, 10.1f, 55.2f, 10.2f, 1, 1, 0, 4, 2);
    w.segment(55.0f, 10.0f, 55.1f, 10.1f, 1, 1, 0, 4, 1);
    w.segment(55.2f, 10.2f, 55.3f, 10.3f, 1, 1, 219, 9, 3);
    w.segment(56.0f, 11.0f, 56.1f, 11.1f, 2);
    w.segment(56.2f, 11.2f, 56.1f, 11.1f, 2);
    const std::string map = import(write("Chains", w.bytes));
    EXPECT_EQ(map, "Chains");
    std::int32_t folderIndex = -1;
    ASSERT_TRUE(FastPlotDB::getMapFolderIndex(map, folderIndex));
    EXPECT_EQ(folderIndex, 3);

    const auto lines = readLines(map);
    ASSERT_EQ(lines.size(), 3u);
    const FastLine& abcd = lines[0];
    ASSERT_EQ(abcd.getNumberOfPoints(), 4);
    const float lats[] = {55.0f, 55.1f, 55.2f, 55.3f};
    // A vertex takes the date of the segment that starts there, and the last vertex that of the
    // segment ending there. Hence A, B and C have days 1, 2 and 3, and D repeats 3.
    const int days[] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        // The input is already WGS84, so the positions must come through as the exact float
        // values, without a datum shift.
        EXPECT_DOUBLE_EQ(abcd.getPointData(i).lat, static_cast<double>(lats[i])) << i;
        EXPECT_EQ(abcd.getPointData(i).time.day, days[i]) << i;
        EXPECT_EQ(abcd.getPointData(i).time.hour, 0);
        EXPECT_EQ(abcd.getPointData(i).time.year, 100);
    }
    // Pen and colour come from the tail segment.
    EXPECT_EQ(abcd.getHeader().lineAttributes.getLineStyle(), 1);
    EXPECT_EQ(abcd.getHeader().lineAttributes.getWidthCode(), 2);
    EXPECT_EQ(abcd.getHeader().lineAttributes.getColour(), parserRgba(0, 0, 112, 127));
    EXPECT_FALSE(abcd.isClosed());
    EXPECT_EQ(abcd.getLineType(), 0);

    // Segments are never reversed: A->B and C->B stay two lines.
    EXPECT_EQ(lines[1].getNumberOfPoints(), 2);
    EXPECT_EQ(lines[2].getNumberOfPoints(), 2);
    EXPECT_EQ(lines[1].getHeader().lineAttributes.getLineStyle(), 0);
    EXPECT_EQ(lines[1].getHeader().lineAttributes.getWidthCode(), 0);
    EXPECT_EQ(lines[1].getHeader().lineAttributes.getColour(), parserRgba(252, 20, 20, 127));
}

TEST_F(OldZelvoCParserTest, AnAreaSegmentClosesItsLineAndPolarRecordsAreDropped) {
    KlwWriter w;
    w.segment(10.0f, 1.0f, 10.5f, 1.0f, 5, 1);
    // One kind 2 segment anywhere in the chain is enough to close the line. The third segment
    // returns to the start, and that repeated vertex is kept, giving 4 points from 3 segments.
    w.segment(10.5f, 1.0f, 10.5f, 1.5f, 5, 2);
    w.segment(10.5f, 1.5f, 10.0f, 1.0f, 5, 1);
    // The limit is a latitude of 89 degrees or more, north or south, and one such end drops the
    // whole segment. That leaves chains 5 and 7 as the two lines.
    w.segment(89.0f, 0.0f, 0.0f, 0.0f, 6);      // dropped
    w.segment(0.0f, 0.0f, -89.5f, 0.0f, 6);     // dropped
    w.segment(88.99f, 0.0f, 88.0f, 0.0f, 7);    // kept
    w.symbol(89.0f, 0.0f, 1);                   // dropped
    w.symbol(-88.99f, 0.0f, 1);                 // kept
    const std::string map = import(write("Area", w.bytes));
    const auto lines = readLines(map);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].isClosed());
    EXPECT_EQ(lines[0].getNumberOfPoints(), 4);
    EXPECT_FALSE(lines[1].isClosed());
    EXPECT_EQ(readPoints(map).size(), 1u);
}

TEST_F(OldZelvoCParserTest, PointRecordsBecomeSymbolDepthAndTextPoints) {
    KlwWriter w;
    // Day 0 and month 0 are raised to 1, and day 32 and month 13 in the next record are lowered to
    // 31 and 12, so an impossible date still yields a point.
    w.symbol(55.0f, 10.0f, 137, 2, 0, 0);
    w.symbol(55.0f, 10.0f, 0, 14, 32, 13);
    w.shortText(8, 55.0f, 10.0f, "12.5 F", 4);
    w.shortText(8, 55.0f, 10.0f, "7 x");
    w.shortText(8, 55.0f, 10.0f, "B\xF8je 12");
    w.shortText(16, 55.0f, 10.0f, "7 m");
    w.shortText(16, 55.0f, 10.0f, "Mark");          // no depth: nothing stored
    w.longText(55.0f, 10.0f, "3 f");
    w.longText(55.0f, 10.0f, "A very long name of a mark by the harbour");
    // Only the 4 bytes of the head are consumed here. The symbol after it would be read from the
    // wrong offset if the parser skipped any other amount.
    w.head(3);                                     // unknown kind: its head only
    w.symbol(56.0f, 11.0f, 1);
    const std::string map = import(write("Points", w.bytes));

    const auto p = readPoints(map);
    // Eleven records give nine points: Mark and the record of unknown kind store nothing.
    ASSERT_EQ(p.size(), 9u);
    EXPECT_TRUE(p[0].attributes.symbolActive);
    EXPECT_EQ(p[0].attributes.symbol, 97);
    EXPECT_EQ(p[0].attributes.symbolColor, parserRgba(36, 252, 36, 255));
    EXPECT_EQ(p[0].getTimeStamp().day, 1);
    EXPECT_EQ(p[0].getTimeStamp().month, 1);
    EXPECT_EQ(p[0].getTimeStamp().year, 99);
    EXPECT_EQ(p[0].getTimeStamp().hour, 0);
    EXPECT_EQ(p[0].getTimeStamp().minute, 0);
    EXPECT_EQ(p[1].attributes.symbol, 158);
    EXPECT_EQ(p[1].getTimeStamp().day, 31);
    EXPECT_EQ(p[1].getTimeStamp().month, 12);

    EXPECT_TRUE(p[2].attributes.depthActive);
    EXPECT_NEAR(p[2].attributes.depth, 22.86, 1e-5);
    EXPECT_EQ(p[2].attributes.depthColor, parserRgba(252, 20, 20, 255));
    EXPECT_FALSE(p[2].attributes.textActive);
    EXPECT_TRUE(p[3].attributes.textActive);
    EXPECT_EQ(p[3].getText(), "7 x");
    EXPECT_EQ(p[3].attributes.textColor, parserRgba(0, 252, 252, 255));
    // The file holds the single byte F8 for the second letter, while the stored text is UTF-8.
    EXPECT_EQ(p[4].getText(), "Bøje 12");
    EXPECT_NEAR(p[5].attributes.depth, 7.0, 1e-9);
    EXPECT_NEAR(p[6].attributes.depth, 0.9144, 1e-6);
    // The text is cut to its first 32 characters.
    EXPECT_EQ(p[7].getText(), "A very long name of a mark by th");
    EXPECT_NEAR(p[8].getLat(), 56.0, 1e-6);
}

TEST_F(OldZelvoCParserTest, CompanionDescriptionIsFoundRegardlessOfCase) {
    KlwWriter w;
    w.symbol(1.0f, 1.0f, 1);
    const auto path = write("Harbour", w.bytes);
    // An opening brace in the description stands for a space, and the byte C5 is converted to
    // UTF-8 like the point texts.
    writeFile(folder / "harbour.inf", std::string("[GENERAL]\r\nDESCRIPTION=Havn{ved{\xC5rhus\r\n"));
    OldZelvoCParser parser(path.string(), defaultWGS84Datum());
    // True reports that the data file can be read, not that a description was found: the test with
    // the run of zeros gets true without any INF file.
    ASSERT_TRUE(parser.readInfFile());
    EXPECT_EQ(parser.getDescription(), "Havn ved Århus");
    EXPECT_EQ(description(parser.getMapName()), "Havn ved Århus");

    const std::string bare = import(write("Bare", w.bytes));
    EXPECT_EQ(description(bare), "");
}

TEST_F(OldZelvoCParserTest, MissingDataFileMakesNoMap) {
    OldZelvoCParser parser((folder / "none.klw").string(), defaultWGS84Datum());
    EXPECT_FALSE(parser.readInfFile());
    EXPECT_EQ(parser.getMapName(), "");
    // With nothing to read the import counts as complete, so a caller looping until isDone ends at
    // once.
    EXPECT_EQ(parser.getProgressPercent(), 100);
    EXPECT_FALSE(parser.parse());
    EXPECT_TRUE(parser.isDone());
    EXPECT_TRUE(FastPlotDB::getMapNames().empty());
}

TEST_F(OldZelvoCParserTest, WhatCannotBeAKlwFileMakesNoMap) {
    // Created before the loop, so the growth it measures covers all three refusals together.
    const zelvo::test::PeakMemoryGrowth memory;
    for (const zelvo::test::HostileKind kind : {zelvo::test::HostileKind::Fifo, zelvo::test::HostileKind::LinkToDevZero,
                                                 zelvo::test::HostileKind::SparseZeros}) {
        SCOPED_TRACE(zelvo::test::hostileName(kind));
        zelvo::test::startLogCapture();
        const std::filesystem::path path = zelvo::test::placeHostileFile(kind, folder / "hostile.klw");
        OldZelvoCParser parser(path.string(), defaultWGS84Datum());
        EXPECT_FALSE(parser.readInfFile());
        EXPECT_FALSE(parser.parse());
        EXPECT_TRUE(parser.isDone());
        EXPECT_NE(zelvo::test::readLogFile().find(kind == zelvo::test::HostileKind::SparseZeros
                                                      ? "error, the KLW file is larger than 268435456 bytes: "
                                                      : "error, the KLW file is not a regular file: "),
                  std::string::npos);
    }
    EXPECT_TRUE(FastPlotDB::getMapNames().empty());
    EXPECT_LT(memory.bytes(), zelvo::test::RefusalMemoryBound);
}

TEST_F(OldZelvoCParserTest, ARunOfZerosIsReadThroughAsRecordsOfNoKind) {
    // Zeros are records of kind 0: four bytes each, nothing stored, and the
    // record after them is read as any other.
    KlwWriter first;
    first.symbol(55.5f, 10.25f, 1);
    const std::filesystem::path path = write("zeros", first.bytes);
    // Grows the file by 4 MiB of zeros. As that is a multiple of 4, the zeros split evenly into
    // 1048576 heads and the appended record starts exactly where the next head is expected.
    std::filesystem::resize_file(path, first.bytes.size() + 4 * 1024 * 1024);
    // A plain ByteWriter, because KlwWriter would put a second 17-byte header in the middle of the
    // file. The bytes follow the layout of KlwWriter::symbol.
    ByteWriter second;
    second.u8(4).u8(99).u8(15).u8(6).u8(2).u8(1).f32(56.5f).f32(11.25f);
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(second.bytes.data()), static_cast<std::streamsize>(second.bytes.size()));
    OldZelvoCParser parser(path.string(), defaultWGS84Datum());
    ASSERT_TRUE(parser.readInfFile());
    int known = 0;
    while (!parser.isDone()) known += parser.parse() ? 1 : 0;
    EXPECT_EQ(known, 2);
    EXPECT_EQ(parser.getProgressPercent(), 100);
    EXPECT_EQ(readPoints(parser.getMapName()).size(), 2u);
}

TEST_F(OldZelvoCParserTest, PositionsAreTakenFromTheInputDatumToWgs84) {
    KlwWriter w;
    w.symbol(55.0f, 10.0f, 1);
    w.segment(55.0f, 10.0f, 55.5f, 10.5f);
    const Datum* ed50 = nullptr;
    DatumsManager::getInstance();
    for (const Datum& d : DatumsManager::getDatums())
        if (d.name == "European 1950") {
            ed50 = &d;
            break;
        }
    ASSERT_NE(ed50, nullptr);
    DatumTransform expected;
    ASSERT_EQ(expected.setByNames(ed50->name, ed50->ellipsoid, ed50->region, "WGS 1984", "WGS 84", "Global Definition"),
              0);
    const GeoPos shifted = expected.transform(GeoPos(55.0, 10.0, true, 0.0));
    // Makes sure the transform moves the point noticeably. Without a real shift, an import that
    // ignored its datum would pass the checks below.
    ASSERT_GT(std::abs(shifted.getLat() - 55.0) + std::abs(shifted.getLon() - 10.0), 1e-5);

    const std::string map = import(write("Ed50", w.bytes), *ed50);
    const auto points = readPoints(map);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].getLat(), shifted.getLat(), 1e-9);
    EXPECT_NEAR(points[0].getLon(), shifted.getLon(), 1e-9);
    const auto lines = readLines(map);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].getPointData(0).lat, shifted.getLat(), 1e-5);
}

TEST_F(OldZelvoCParserTest, AFileCutInsideARecordIsAnImportErrorAndKeepsWhatCameBefore) {
    KlwWriter w;
    w.symbol(1.0f, 1.0f, 1);
    w.segment(2.0f, 2.0f, 3.0f, 3.0f);
    const std::size_t complete = w.bytes.size();
    w.symbol(4.0f, 4.0f, 1);
    const std::size_t recordStart = complete;
    // The complete part is 17 + 14 + 26 = 57 bytes, so the cuts run from 58 to 70 and leave 1 to
    // 13 bytes of the last symbol.
    for (std::size_t cut = recordStart + 1; cut < w.bytes.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const auto path = write("Cut", std::vector<std::uint8_t>(w.bytes.begin(), w.bytes.begin() + static_cast<long>(cut)));
        OldZelvoCParser parser(path.string(), defaultWGS84Datum());
        parser.readInfFile();
        bool threw = false;
        try {
            while (!parser.isDone()) parser.parse();
        } catch (const ZelvoCException& e) {
            threw = true;
            EXPECT_NE(e.getMessage().find("ends inside a record of kind 4 at offset " + std::to_string(recordStart)),
                      std::string::npos)
                << e.getMessage();
            EXPECT_NE(e.getMessage().find(parser.getMapName()), std::string::npos);
        }
        EXPECT_TRUE(threw);
        EXPECT_TRUE(parser.isDone());
        EXPECT_EQ(readPoints(parser.getMapName()).size(), 1u);
        // The segment has become a line although parse threw, so joining also takes place when
        // reading ends in an error.
        EXPECT_EQ(readLines(parser.getMapName()).size(), 1u);
    }

    // Stray bytes after the last record that cannot even hold a head carry nothing.
    KlwWriter tail;
    // The leading byte decides: a lone 26 is passed over, whereas the shortest cut above leaves a
    // lone 4, a known kind, and is an error.
    tail.symbol(1.0f, 1.0f, 1).u8(26);
    EXPECT_EQ(readPoints(import(write("Tail", tail.bytes))).size(), 1u);

    // A file shorter than its header.
    const auto tiny = write("Tiny", std::vector<std::uint8_t>(10, 0));
    OldZelvoCParser parser(tiny.string(), defaultWGS84Datum());
    // Returns false as for a missing file, but here parse throws instead of returning false.
    EXPECT_FALSE(parser.readInfFile());
    EXPECT_THROW(parser.parse(), ZelvoCException);
    EXPECT_TRUE(parser.isDone());
}

TEST_F(OldZelvoCParserTest, ProgressTextsAndCancelStopsJoiningOnly) {
    KlwWriter w;
    for (int i = 0; i < 50; ++i) w.symbol(1.0f + static_cast<float>(i) * 0.01f, 1.0f, 1);
    w.segment(2.0f, 2.0f, 3.0f, 3.0f, 1);
    w.segment(4.0f, 4.0f, 5.0f, 5.0f, 2);
    const auto path = write("Progress", w.bytes);

    zelvo::platform::ScopedClockOverride clock(1000);
    CProgressWnd progress(nullptr, "Import", true);
    // The position already shown is the base that the import's share is added to.
    progress.setPos(10);
    OldZelvoCParser parser(path.string(), defaultWGS84Datum());
    parser.readInfFile();
    parser.setProgressWindow(&progress, 80, "Caption");
    clock.advance(334);
    ASSERT_TRUE(parser.parse());
    const int size = static_cast<int>(w.bytes.size());
    // After one parse the header and one symbol are read, 31 of 769 bytes, which gives 4 percent.
    // Both sizes are below 1 KB and show as 0.
    const int percent = (17 + 14) * 100 / size;
    EXPECT_EQ(progress.text(), path.string() + " " + std::to_string(percent) + " %, 0 KB af ialt 0 KB");
    // Reading fills only the first quarter of the share, hence 400 rather than 100. Here 4 * 80 /
    // 400 is 0 in integer division, so the bar stays at 10.
    EXPECT_EQ(progress.getPos(), percent * 80 / 400 + 10);

    // The user cancels while the data are read: every point is still stored, but
    // no chain is joined into a line.
    progress.cancelled = true;
    while (!parser.isDone()) parser.parse();
    EXPECT_EQ(readPoints(parser.getMapName()).size(), 50u);
    EXPECT_TRUE(readLines(parser.getMapName()).empty());
}

TEST_F(OldZelvoCParserTest, JoiningShowsItsProgress) {
    KlwWriter w;
    w.segment(2.0f, 2.0f, 3.0f, 3.0f, 1);
    w.segment(4.0f, 4.0f, 5.0f, 5.0f, 2);
    const auto path = write("Join", w.bytes);
    zelvo::platform::ScopedClockOverride clock(1000);
    CProgressWnd progress(nullptr, "Import", true);
    OldZelvoCParser parser(path.string(), defaultWGS84Datum());
    parser.readInfFile();
    parser.setProgressWindow(&progress, 100, "Caption");
    parser.parse();
    parser.parse();
    // Time moves only now, after both records are read, so the text to be checked comes from the
    // joining that the third call to parse performs.
    clock.advance(334);
    EXPECT_FALSE(parser.parse());
    EXPECT_TRUE(parser.isDone());
    EXPECT_EQ(progress.text(), "Caption\n" + path.string() + " samler kæde 0 af ialt 2");
    // Reading is complete and worth a quarter of 100, and no chain is joined yet.
    EXPECT_EQ(progress.getPos(), 25);
    EXPECT_EQ(readLines(parser.getMapName()).size(), 2u);
}

TEST_F(OldZelvoCParserTest, DestroyingAParserBeforeTheEndJoinsWhatWasRead) {
    KlwWriter w;
    w.segment(2.0f, 2.0f, 3.0f, 3.0f, 1);
    w.segment(3.0f, 3.0f, 4.0f, 4.0f, 1);
    w.symbol(5.0f, 5.0f, 1);
    const auto path = write("Early", w.bytes);
    std::string map;
    {
        OldZelvoCParser parser(path.string(), defaultWGS84Datum());
        parser.readInfFile();
        parser.parse();
        parser.parse();
        EXPECT_FALSE(parser.isDone());
        // Copied out because the map is examined after the parser is gone.
        map = parser.getMapName();
    }
    const auto lines = readLines(map);
    ASSERT_EQ(lines.size(), 1u);
    // The two segments share the vertex at 3.0, so the join made on destruction has 3 points
    // instead of 4. The symbol was never reached and leaves no point.
    EXPECT_EQ(lines[0].getNumberOfPoints(), 3);
    EXPECT_TRUE(readPoints(map).empty());
}
