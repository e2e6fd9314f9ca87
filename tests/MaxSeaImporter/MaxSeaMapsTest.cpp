/*
 * Checks the import of MaxSea plot files without parsing a real one. The table tests call the
 * static conversions for symbols, colours, pens and file times directly. The import tests queue
 * objects in a fake reader, let MaxSeaMaps read them and create a map, then compare lines, user
 * points and notes read back from the store. The failure tests make the reader stop at different
 * stages and check both the error text and what had already been read, since a partial map is
 * still stored before the exception is thrown.
 */
#include "MaxSeaImporter/MaxSeaMaps.h"

#include "Exceptions/ZelvoCException.h"
#include "FakeMaxSeaPlotReader.h"
#include "ImportTestSupport.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/UserLineAttributes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace import_test;

namespace {

// The bytes are only a filler, because the fake reader supplies the objects. The file must exist
// all the same, since the importer checks that before it turns to the reader, and its stem becomes
// the map name.
std::filesystem::path makePlotFile(const std::string& name = "Fangst.ptf") {
    const auto path = zelvo::test::freshDir("ptf") / name;
    writeFile(path, std::string("plot file bytes"));
    return path;
}

// Opaque unless told otherwise, as plot file colours are stored with alpha 255.
ColorRGBA mapRgba(int r, int g, int b, int a = 255) {
    return ColorRGBA(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
                     static_cast<std::uint8_t>(a));
}

} // namespace

TEST(MaxSeaTablesTest, SymbolCodesMapThroughTheTable) {
    // Codes 100 and 702 are the ends of the table and give 61 and 218; their neighbours 99 and
    // 703, like -1, fall back to 0. Several codes in between, such as 135, 140 and 309, share
    // symbol 108.
    const struct {
        int code;
        int symbol;
    } cases[] = {{99, 0},    {703, 0},   {-1, 0},    {100, 61},  {103, 1},   {119, 54},  {120, 151},
                 {134, 155}, {135, 108}, {140, 108}, {146, 108}, {160, 196}, {179, 65},  {309, 108},
                 {600, 153}, {603, 249}, {612, 36},  {613, 108}, {699, 108}, {700, 32},  {701, 195},
                 {702, 218}};
    for (const auto& c : cases) EXPECT_EQ(MaxSeaMaps::convertSymbolCode(c.code), c.symbol) << c.code;
}

TEST(MaxSeaTablesTest, PaletteIsTheColourCubeWithRampsAndClampsOutsideNumbers) {
    // Entries 0 to 214 follow 36 * r + 6 * g + b, where each digit runs from 0 (full) to 5 (none).
    // So 53 = 36 * 1 + 6 * 2 + 5 gives red 206, green 156, blue 0. Entry 215 would be black in
    // that cube but starts the ramps instead: ten entries each of red, green, blue and grey, from
    // 239 down to 16, then black at 255. Green can differ from red by one at the same step, as in
    // entry 47 with 206 and 207. Numbers below 0 act as 0 and those above 255 as 255.
    const struct {
        int number;
        ColorRGBA colour;
    } cases[] = {
        {0, mapRgba(255, 255, 255)},   {1, mapRgba(255, 255, 206)},   {5, mapRgba(255, 255, 0)},
        {35, mapRgba(255, 0, 0)},      {36, mapRgba(206, 255, 255)},  {47, mapRgba(206, 207, 0)},
        {48, mapRgba(206, 156, 255)},  {53, mapRgba(206, 156, 0)},    {54, mapRgba(206, 101, 255)},
        {107, mapRgba(156, 0, 0)},     {214, mapRgba(0, 0, 49)},      {215, mapRgba(239, 0, 0)},
        {224, mapRgba(16, 0, 0)},      {225, mapRgba(0, 239, 0)},     {234, mapRgba(0, 16, 0)},
        {235, mapRgba(0, 0, 239)},     {244, mapRgba(0, 0, 16)},      {245, mapRgba(239, 239, 239)},
        {246, mapRgba(222, 223, 222)}, {254, mapRgba(16, 16, 16)},    {255, mapRgba(0, 0, 0)},
        {-1, mapRgba(255, 255, 255)},  {-1000, mapRgba(255, 255, 255)}, {256, mapRgba(0, 0, 0)},
        {99999, mapRgba(0, 0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(MaxSeaMaps::getPaletteColor(c.number), c.colour) << c.number;
    // The reference form has blue in the high byte and red in the low one, as in a Windows
    // COLORREF: entry 1 is (255, 255, 206), which gives CE, FF, FF.
    EXPECT_EQ(MaxSeaMaps::getPaletteColorRef(1), 0xCEFFFFu);
    EXPECT_EQ(MaxSeaMaps::getPaletteColor(35, 77).alpha, 77);
}

TEST(MaxSeaTablesTest, LineTypesGiveTheirPens) {
    // Types 11, 14 and 15 have pens of their own; the others tried here, negative ones included,
    // get style 0 and width 1.
    const struct {
        int lineType;
        int style;
        int width;
    } cases[] = {{11, 0, 0}, {14, 0, 2}, {15, 2, 1}, {12, 0, 1}, {0, 0, 1}, {-3, 0, 1}};
    for (const auto& c : cases) {
        PointSpec spec;
        spec.lineType = c.lineType;
        spec.colour = 35;
        // Starts with a colour no case expects, so a call that left the colour alone would be
        // noticed. The alpha of 4 must be replaced as well.
        UserLineAttributes attributes(UserLineAttributes::Dash, UserLineAttributes::Thin, mapRgba(1, 2, 3, 4));
        MaxSeaMaps::lineTypeToPen(makePoint(spec), attributes);
        EXPECT_EQ(attributes.getLineStyle(), c.style) << c.lineType;
        EXPECT_EQ(attributes.getWidthCode(), c.width) << c.lineType;
        EXPECT_EQ(attributes.getColour(), mapRgba(255, 0, 0, 255)) << c.lineType;
    }
}

TEST(MaxSeaTablesTest, FileTimesBecomeTimeStamps) {
    // A file time counts units of 100 nanoseconds from 1601 in two 32-bit halves, low half first.
    // The stamp's year counts from 1900, so 2007 is 107, while month and day count from 1.
    TimeStamp stamp;
    // 1 June 2007 12:30:15 UTC.
    ASSERT_TRUE(MaxSeaMaps::convertFileTime(FileTime{static_cast<std::uint32_t>(128251746150000000ull),
                                                     static_cast<std::uint32_t>(128251746150000000ull >> 32)},
                                            stamp));
    EXPECT_EQ(stamp.year, 107);
    EXPECT_EQ(stamp.month, 6);
    EXPECT_EQ(stamp.day, 1);
    EXPECT_EQ(stamp.hour, 12);
    EXPECT_EQ(stamp.minute, 30);
    EXPECT_EQ(stamp.second, 15);

    // The dates sit at calendar edges: a leap day in a century year, the last day of a year and
    // the day after a February of 29 days. 2155 is the last year that fits, since 2155 - 1900 =
    // 255 fills the byte.
    const struct {
        int year, month, day, hour, minute, second;
    } cases[] = {{2000, 2, 29, 23, 59, 59}, {1999, 12, 31, 0, 0, 0}, {2024, 3, 1, 6, 7, 8}, {2155, 12, 31, 1, 2, 3}};
    for (const auto& c : cases) {
        const std::uint64_t t = fileTimeOf(c.year, c.month, c.day, c.hour, c.minute, c.second);
        ASSERT_TRUE(MaxSeaMaps::convertFileTime(FileTime{static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(t >> 32)},
                                                stamp));
        EXPECT_EQ(stamp.year, static_cast<std::uint8_t>(c.year - 1900)) << c.year;
        EXPECT_EQ(stamp.month, c.month);
        EXPECT_EQ(stamp.day, c.day);
        EXPECT_EQ(stamp.hour, c.hour);
        EXPECT_EQ(stamp.minute, c.minute);
        EXPECT_EQ(stamp.second, c.second);
    }

    // Windows refuses file times with the top bit set: the stamp stays.
    TimeStamp kept(90, 3, 4);
    const TimeStamp before = kept;
    EXPECT_FALSE(MaxSeaMaps::convertFileTime(FileTime{0, 0x80000000u}, kept));
    EXPECT_EQ(kept.year, before.year);
    EXPECT_EQ(kept.day, before.day);
}

// gtest builds a new fixture for each test, so objects queued in one reader never reach another
// test. The store is restarted for the same reason.
class MaxSeaMapsTest : public ::testing::Test {
protected:
    void SetUp() override { restartStore(); }
    FakeMaxSeaPlotReader reader;
};

TEST_F(MaxSeaMapsTest, LineIsSplitWhereItsColourChangesAndCarriesSpeedsDepthsAndTheLastName) {
    // Ten points one second and 0.01 degrees apart make up one line object. The colour changes at
    // k = 3, and the other properties sit on single points so that each can be traced to its place
    // after the split.
    FakeObject line{makeObject(10), {}};
    for (int k = 0; k < 10; ++k) {
        PointSpec s;
        s.lat = 55.0f + 0.01f * static_cast<float>(k);
        s.lon = 10.0f;
        s.colour = k < 3 ? 35 : 215;
        s.lineType = 14;
        s.fileTime = fileTimeOf(2007, 6, 1, 12, 30, k);
        // With both speeds present, speed332 wins and the point is stored with 6.25; at k = 7 only
        // speed324 is flagged, so its 3.0 is used.
        if (k == 1) {
            s.flags = MaxSeaPointRecord::Speed324Present | MaxSeaPointRecord::Speed332Present |
                      MaxSeaPointRecord::DepthPresent;
            s.speed324 = 4.5f;
            s.speed332 = 6.25f;
            s.depth = 42.5f;
        }
        if (k == 2) {
            s.flags = MaxSeaPointRecord::NamePresent | MaxSeaPointRecord::TextPresent;
            s.name = "first name";
            s.text = "B\xF8je";
        }
        if (k == 7) {
            s.flags = MaxSeaPointRecord::NamePresent | MaxSeaPointRecord::Speed324Present;
            s.name = "Havn \xE6";
            s.speed324 = 3.0f;
        }
        line.points.push_back(makePoint(s));
    }
    reader.objects.push_back(line);

    MaxSeaMaps importer(reader);
    const auto path = makePlotFile();
    ASSERT_TRUE(importer.readMaxSeaMap(path.string()));
    // The reader must be released once after a successful read too, not only after a failure.
    EXPECT_EQ(reader.unloads, 1);
    EXPECT_TRUE(reader.loadedWithFile);
    // The map takes its name from the file, not from the last argument.
    const std::string map = importer.createFastPlotMap(0, nullptr, 100, "Import");
    EXPECT_EQ(map, "Fangst");
    EXPECT_EQ(description(map), "Importeret kort: 'Fangst'");

    const auto lines = readLines(map);
    ASSERT_EQ(lines.size(), 2u);
    // The point where the colour changes belongs to both pieces, so that no gap shows: k = 0 to 3
    // makes 4 points and k = 3 to 9 makes 7, which is 11 out of 10.
    ASSERT_EQ(lines[0].getNumberOfPoints(), 4);
    ASSERT_EQ(lines[1].getNumberOfPoints(), 7);
    EXPECT_DOUBLE_EQ(lines[0].getPointData(3).lat, lines[1].getPointData(0).lat);
    EXPECT_EQ(lines[0].getHeader().lineAttributes.getColour(), mapRgba(255, 0, 0));
    EXPECT_EQ(lines[1].getHeader().lineAttributes.getColour(), mapRgba(239, 0, 0));
    EXPECT_EQ(lines[0].getHeader().lineAttributes.getWidthCode(), 2);
    EXPECT_EQ(lines[0].getLineType(), 0);

    EXPECT_DOUBLE_EQ(lines[0].getPointData(1).getSpeed(), 6.25);
    EXPECT_DOUBLE_EQ(lines[0].getPointData(1).getDepth(), 42.5);
    EXPECT_DOUBLE_EQ(lines[0].getPointData(0).getSpeed(), 0.0);
    // Indices in the second piece are shifted by 3: index 4 is k = 7 with its speed, and index 2
    // below is k = 5 with second 5.
    EXPECT_DOUBLE_EQ(lines[1].getPointData(4).getSpeed(), 3.0);
    const TimeStamp& t = lines[1].getPointData(2).time;
    EXPECT_EQ(t.year, 107);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.second, 5);

    // The note goes to the last piece only, with the last name met.
    EXPECT_EQ(lines[0].getNoteId(), -1);
    EXPECT_EQ(noteText(map, lines[1].getNoteId()), "Havn æ");

    // Only the point with a text became a user point.
    const auto points = readPoints(map);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].getText(), "Bøje");
    EXPECT_TRUE(points[0].attributes.textActive);
    EXPECT_TRUE(points[0].attributes.symbolActive);
    // The name at this point went towards the note of the line, where a later one replaced it, so
    // the user point itself has none.
    EXPECT_EQ(points[0].attributes.noteId, -1);
}

TEST_F(MaxSeaMapsTest, PointAndTextObjectsBecomeUserPoints) {
    // Object type 20 is read as a line. With one point it is too short to be stored as such, yet
    // the text must not be lost with it.
    PointSpec lonely;
    lonely.lat = 56.0f;
    lonely.lon = 11.0f;
    lonely.flags = MaxSeaPointRecord::TextPresent;
    lonely.text = "ALONE";
    reader.objects.push_back({makeObject(20), {makePoint(lonely)}});

    // A type 0 object, whose name becomes a note instead of visible text. The negative longitude
    // checks that western positions keep their sign.
    PointSpec named;
    named.lat = 57.5f;
    named.lon = -3.25f;
    named.symbol = 100;
    named.colour = 36;
    named.flags = MaxSeaPointRecord::NamePresent;
    named.name = "Vrag";
    named.fileTime = fileTimeOf(2003, 7, 2, 19, 19, 59);
    reader.objects.push_back({makeObject(0), {makePoint(named)}});

    // The stored text is the point text, " - " and the object text, cut to 32 characters:
    // "12345678 - " takes 11, which leaves 21 for the object text. The separator stays even when
    // the point has no text. The colour number comes from the object and is clamped to the
    // palette, and an alignment of 7 ends up as 2.
    const struct {
        int alignment;
        int colour;
        std::string objectText;
        std::string pointText;
        std::string expected;
        int expectedAlignment;
        ColorRGBA expectedColour;
    } texts[] = {
        {0, 35, "Net", "", " - Net", 0, mapRgba(255, 0, 0)},
        {1, 999, "Line", "AB", "AB - Line", 1, mapRgba(0, 0, 0)},
        {7, -4, "A very long object text of more than thirty-two", "12345678",
         "12345678 - A very long object te", 2, mapRgba(255, 255, 255)},
    };
    for (const auto& t : texts) {
        PointSpec s;
        s.lat = 58.0f;
        s.lon = 12.0f;
        // The reader marks optional fields by flag, so an empty text is queued as absent rather
        // than present and empty.
        s.flags = t.pointText.empty() ? 0 : MaxSeaPointRecord::TextPresent;
        s.text = t.pointText;
        reader.objects.push_back({makeObject(2, t.alignment, t.colour, t.objectText), {makePoint(s)}});
    }
    // A text object without a text of its own keeps the point's text.
    PointSpec plain;
    plain.flags = MaxSeaPointRecord::TextPresent;
    plain.text = "ONLY";
    reader.objects.push_back({makeObject(2, 0, 35, ""), {makePoint(plain)}});
    // Ignored and unknown objects are read and never imported.
    reader.objects.push_back({makeObject(1), {makePoint(named)}});
    reader.objects.push_back({makeObject(33), {makePoint(named), makePoint(named)}});

    // Must come before the import, because the unknown object type is logged while the file is
    // being read.
    startLogCapture();
    MaxSeaMaps importer(reader);
    ASSERT_TRUE(importer.readMaxSeaMap(makePlotFile("Mixed.ptf").string()));
    EXPECT_EQ(importer.getOtherItems().size(), 2u);
    EXPECT_EQ(importer.getLines().size(), 1u);
    EXPECT_NE(readLogFile().find("unknown MaxSea object: myptfobject.objtype = 33"), std::string::npos);
    EXPECT_NE(readLogFile().find("found in file: "), std::string::npos);
    const std::string map = importer.createFastPlotMap(2, nullptr, 100, "");

    EXPECT_TRUE(readLines(map).empty());
    const auto points = readPoints(map);
    // One from the short line, one named point, three from the table and the plain text, in the
    // order they were queued. The loop below therefore starts at index 2.
    ASSERT_EQ(points.size(), 6u);
    // The single-point line gives no line, but its text point is stored.
    EXPECT_EQ(points[0].getText(), "ALONE");

    const FastPoint& p = points[1];
    EXPECT_FLOAT_EQ(static_cast<float>(p.getLat()), 57.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(p.getLon()), -3.25f);
    EXPECT_TRUE(p.attributes.symbolActive);
    EXPECT_EQ(p.attributes.symbol, 61);
    EXPECT_EQ(p.attributes.symbolColor, mapRgba(206, 255, 255));
    EXPECT_FALSE(p.attributes.textActive);
    EXPECT_EQ(noteText(map, p.attributes.noteId), "Vrag");
    EXPECT_EQ(p.getTimeStamp().year, 103);
    EXPECT_EQ(p.getTimeStamp().month, 7);
    EXPECT_EQ(p.getTimeStamp().minute, 19);

    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const FastPoint& q = points[2 + i];
        EXPECT_TRUE(q.attributes.textActive) << i;
        EXPECT_EQ(q.getText(), texts[i].expected) << i;
        EXPECT_EQ(q.attributes.horizontalAlignment, texts[i].expectedAlignment) << i;
        EXPECT_EQ(q.attributes.textColor, texts[i].expectedColour) << i;
    }
    EXPECT_EQ(points[5].getText(), "ONLY");
}

TEST_F(MaxSeaMapsTest, ReaderFailuresKeepWhatWasReadAndReachTheNavigator) {
    PointSpec s;
    s.lat = 55.0f;
    s.lon = 10.0f;
    s.symbol = 140;
    const auto p = makePoint(s);

    // The arrange function prepares the fake reader; points and lines are the counts that must be
    // in the map although the import failed.
    struct Case {
        const char* name;
        std::function<void(FakeMaxSeaPlotReader&)> arrange;
        std::string error;
        std::size_t points;
        std::size_t lines;
    };
    const Case cases[] = {
        {"load refused", [](FakeMaxSeaPlotReader& r) { r.acceptLoad = false; }, "cannot load file", 0, 0},
        {"header refused", [](FakeMaxSeaPlotReader& r) { r.acceptHeader = false; }, "error reading header", 0, 0},
        {"point fails",
         [&](FakeMaxSeaPlotReader& r) {
             // The line object fails at its third point. The two points read before that still
             // make a line, the user point before it is kept, and the object after it is never
             // reached. Points inside a line do not become user points for their symbol alone, so
             // the count stays 1.
             r.objects.push_back({makeObject(0), {p}});
             r.objects.push_back({makeObject(10), {p, p, p}, 2});
             r.objects.push_back({makeObject(0), {p}});
         },
         "error reading point", 1, 1},
        {"object fails",
         [&](FakeMaxSeaPlotReader& r) {
             // The index counts from 0, so the first object is read and the second one fails.
             r.objects.push_back({makeObject(0), {p}});
             r.objects.push_back({makeObject(0), {p}});
             r.failAtObject = 1;
         },
         "error reading object", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMaxSeaPlotReader fake;
        c.arrange(fake);
        const auto path = makePlotFile("Broken.ptf");
        MaxSeaMaps importer(fake);
        EXPECT_FALSE(importer.readMaxSeaMap(path.string()));
        EXPECT_EQ(importer.getErrorText(), c.error);
        // Checked before the same fake is used again below; a failed read must release the reader
        // as well.
        EXPECT_EQ(fake.unloads, 1);

        // The static import must report the failure by throwing, but only after it has stored what
        // was read. Reaching the line after the call is therefore a failure in itself.
        try {
            MaxSeaMaps::importPlotFile(path.string(), 0, nullptr, 100, "", fake);
            ADD_FAILURE() << "an incomplete import was reported as imported";
        } catch (const ZelvoCException& e) {
            EXPECT_NE(e.getMessage().find(c.error), std::string::npos) << e.getMessage();
            EXPECT_NE(e.getMessage().find(path.string()), std::string::npos);
            const auto at = e.getMessage().find("user map: ");
            ASSERT_NE(at, std::string::npos);
            // The map name is the end of the message, 10 characters after the start of "user map:
            // ". It is taken from there because the store is not restarted between the cases and
            // each imports a file called "Broken", so the name cannot be assumed.
            const std::string map = e.getMessage().substr(at + 10);
            EXPECT_EQ(description(map), "Importeret kort: 'Broken'");
            EXPECT_EQ(readPoints(map).size(), c.points);
            EXPECT_EQ(readLines(map).size(), c.lines);
        }
    }
}

TEST_F(MaxSeaMapsTest, TheProgramsReaderCannotReadAndSaysSo) {
    const auto path = makePlotFile("Any.ptf");
    // Without a reader argument the importer uses its built-in one, which refuses to load. The
    // user gets an error instead of an empty map that looks imported.
    MaxSeaMaps importer;
    EXPECT_FALSE(importer.readMaxSeaMap(path.string()));
    EXPECT_EQ(importer.getErrorText(), "cannot load file");
    EXPECT_THROW(MaxSeaMaps::importPlotFile(path.string(), 0, nullptr, 100, ""), ZelvoCException);

    MaxSeaMaps missing(reader);
    EXPECT_FALSE(missing.readMaxSeaMap((zelvo::test::freshDir() / "none.ptf").string()));
    EXPECT_EQ(missing.getErrorText(), "cannot open specified file\n");
    // The missing file is noticed before the reader is asked to load anything. The error text
    // differs from a refused load, and its line break is part of it.
    EXPECT_EQ(reader.loads, 0);
}

TEST_F(MaxSeaMapsTest, ACompleteFileImportsWithoutAnError) {
    PointSpec s;
    s.lat = 55.0f;
    s.lon = 10.0f;
    // Two points in one type 0 object give two user points, not a line.
    reader.objects.push_back({makeObject(0), {makePoint(s), makePoint(s)}});
    const std::string map = MaxSeaMaps::importPlotFile(makePlotFile("Good.ptf").string(), 0, nullptr, 100, "", reader);
    EXPECT_EQ(map, "Good");
    EXPECT_EQ(readPoints(map).size(), 2u);
}
