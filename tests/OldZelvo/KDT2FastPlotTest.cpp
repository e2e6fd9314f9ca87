/*
 * Converts plot files built byte by byte and reads the resulting maps back from FastPlotDB. A test
 * composes a stream with KdtWriter in the layout of a chosen version, write() stores it packed as
 * a .kdt file, and convert() or convertFailing() runs the converter on it. The converter inflates
 * the file to a temporary one and reads that whole before it makes a map, so a refusal is judged
 * by its message, an empty temporary folder and an unchanged store. The store and TMPDIR belong to
 * the whole process, so SetUp has to prepare both before a converter runs.
 */
#include "OldZelvo/KDT2FastPlot.h"

#include "Exceptions/KDTReadException.h"
#include "KdtFixture.h"
#include "MaxSeaImporter/ImportTestSupport.h"
#include "ZelvoDialog/CProgressWnd.h"
#include "Utility/FileUtility.h"
#include "platform/Clock.h"
#include "support/HostileFiles.h"
#include "support/ProcessLimits.h"
#include "support/SmallDisk.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <zlib.h>

using namespace import_test;
using namespace kdt_test;

namespace {

// Lets the expected colours be written as plain numbers. They have to lie between 0 and 255, since
// the casts keep just the low byte.
ColorRGBA rgba(int r, int g, int b, int a) {
    return ColorRGBA(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
                     static_cast<std::uint8_t>(a));
}

// Counts without overlap, as the search goes on behind each hit. The part must not be empty,
// because its length is what moves the search forward.
int countOccurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// A zlib stream of that many zero bytes, packed a thousand to one.
std::string deflatedZeros(std::uint64_t count) {
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    // One block of a megabyte is fed again and again, so a stream of any size can be made without
    // holding its contents in memory.
    const std::string zeros(1u << 20, '\0');
    std::string packed;
    char out[65536];
    for (std::uint64_t left = count;;) {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
        left -= take;
        // zlib declares its input pointer without const but only reads from it, which makes the
        // cast harmless.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(take);
        int result = Z_OK;
        // A full output buffer means deflate may have more to give, so it is called again with the
        // same input. A partly filled one means that the block is used up.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            // Z_FINISH goes with the last block alone. For 2.5 MB the blocks are 1, 1 and 0.5 MB,
            // and with the third `left` is 0 and the stream is closed.
            result = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            packed.append(out, sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
        if (left == 0 && result == Z_STREAM_END) break;
    }
    deflateEnd(&stream);
    return packed;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The lengths are compared first, because the subtraction would wrap around for a text shorter
    // than its ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A map of one point (text, symbol, depth and a note) and one track of two vertices.
std::string sampleStream(std::int32_t version) {
    KdtWriter w(version);
    // The escapes are single bytes, æøå in Latin-1. The tests expect them back as UTF-8, so the
    // sample also covers the change of encoding. The last number is the count of objects and must
    // match what follows.
    w.header(29, "Beskrivelse \xE6\xF8\xE5", 2);
    // The 3 announces the sub-objects chained behind it: text, symbol and depth. Were it wrong,
    // the reader would take the next bytes for something else.
    w.pointHead(55.5, 10.25, "Note \xE6", 3).userText("Mark", 2, 0, 2).userSymbol(77, 1).userDepth(42.5);
    w.lineHead(1, "Spor", false, 2).vertex(56.0, 11.0, true).vertex(56.5, 11.5, true);
    return w.bytes();
}

// Gives each test an empty store, a folder for its input and a separate one for temporary files.
class KDT2FastPlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        restartStore();
        // Taken after the restart, so it lists what an empty store has in its folder by itself.
        // expectNoMapMade compares with this and not with an empty folder.
        storeAtStart = storeFolderEntries();
        folder = zelvo::test::freshDir("kdt");
        // A folder of its own for the temporary file makes a leftover easy to see: whatever is in
        // it after an import was left by the converter.
        tempFolder = zelvo::test::freshDir("tmp");
        ::setenv("TMPDIR", tempFolder.c_str(), 1);
    }

    // The name comes without its extension. It is also what the error messages call the map, for
    // instance "userMap = Bad" for Bad.kdt.
    std::filesystem::path write(const std::string& name, const std::string& stream) {
        const auto path = folder / (name + ".kdt");
        writeKdt(path, stream);
        return path;
    }

    // Converts and returns the map name; a failure fails the test.
    std::string convert(const std::filesystem::path& path, const std::string& mapName = "Imported") {
        KDT2FastPlot converter(path.string(), mapName, 2);
        converter.doConvert();
        // The converter is asked for the name, so a caller reads the map that was really made.
        // EveryVersionIsReadInItsOwnLayout asks for "Imported" nine times and still finds one
        // point and one line in each map.
        return converter.getMapName();
    }

    // Converts a file that must fail; the exception's message and the map name.
    std::pair<std::string, std::string> convertFailing(const std::filesystem::path& path) {
        // The wanted name "Failing" differs from the name of the file, so a message that names the
        // map shows that it goes by the file.
        KDT2FastPlot converter(path.string(), "Failing", 0);
        try {
            converter.doConvert();
        } catch (const KDTReadException& e) {
            // Checked here so that each expected failure in the tests below also proves the
            // cleaning up.
            EXPECT_TRUE(std::filesystem::is_empty(tempFolder)) << "the inflated temporary file was left behind";
            return {e.getMessage(), converter.getMapName()};
        }
        ADD_FAILURE() << "no KDTReadException for " << path;
        return {"", converter.getMapName()};
    }

    // Takes names rather than a count, so a folder that replaced another one would show as well.
    static std::set<std::string> storeFolderEntries() {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FastPlotDB::getBaseFolder()))
            names.insert(entry.path().filename().string());
        return names;
    }
    // A refused file leaves the store as it was: no map folder, no map listed.
    void expectNoMapMade() const {
        EXPECT_TRUE(FastPlotDB::getMapNames(-1).empty());
        EXPECT_EQ(storeFolderEntries(), storeAtStart);
    }

    std::filesystem::path folder;
    std::filesystem::path tempFolder;
    std::set<std::string> storeAtStart;
};

} // namespace

TEST_F(KDT2FastPlotTest, Version7MapIsConvertedWithEveryField) {
    const std::string map = convert(write("Sample", sampleStream(7)));
    EXPECT_EQ(map, "Imported");
    // The temporary file has to go after a success too, not just after a refusal.
    EXPECT_TRUE(std::filesystem::is_empty(tempFolder));
    EXPECT_EQ(description(map), "Beskrivelse æøå");
    std::int32_t folderIndex = -1;
    ASSERT_TRUE(FastPlotDB::getMapFolderIndex(map, folderIndex));
    EXPECT_EQ(folderIndex, 2);

    const auto points = readPoints(map);
    ASSERT_EQ(points.size(), 1u);
    const FastPoint& p = points[0];
    EXPECT_NEAR(p.getLat(), 55.5, 1e-9);
    EXPECT_NEAR(p.getLon(), 10.25, 1e-9);
    EXPECT_EQ(p.getTimeStamp().hour, 10);
    EXPECT_EQ(p.getTimeStamp().day, 4);
    EXPECT_EQ(p.getTimeStamp().year, 106);
    const FastPointAttributes& a = p.attributes;
    EXPECT_TRUE(a.textActive);
    EXPECT_EQ(p.getText(), "Mark");
    EXPECT_EQ(a.textSize, 2);
    EXPECT_EQ(a.horizontalAlignment, 0);
    EXPECT_EQ(a.verticalAlignment, 2);
    EXPECT_EQ(a.textColor, rgba(1, 2, 3, 4));
    EXPECT_TRUE(a.symbolActive);
    EXPECT_EQ(a.symbol, 77);
    EXPECT_TRUE(a.eventMark);
    EXPECT_EQ(a.symbolColor, rgba(5, 6, 7, 8));
    EXPECT_TRUE(a.depthActive);
    EXPECT_DOUBLE_EQ(a.depth, 42.5);
    EXPECT_EQ(a.depthColor, rgba(9, 10, 11, 12));
    // The point holds just the id of its note; the text is kept by the map and looked up there.
    EXPECT_EQ(noteText(map, a.noteId), "Note æ");

    const auto lines = readLines(map);
    ASSERT_EQ(lines.size(), 1u);
    const FastLine& line = lines[0];
    EXPECT_EQ(line.getLineType(), 1);
    EXPECT_EQ(noteText(map, line.getNoteId()), "Spor");
    EXPECT_EQ(line.getHeader().depthActive, 1);
    EXPECT_DOUBLE_EQ(line.getHeader().depth, 12.5);
    EXPECT_EQ(line.getHeader().lineAttributes.getLineStyle(), 3);
    EXPECT_EQ(line.getHeader().lineAttributes.getWidthCode(), 2);
    EXPECT_EQ(line.getHeader().lineAttributes.getColour(), rgba(20, 30, 40, 50));
    EXPECT_FALSE(line.isClosed());
    // An open line gets this brush instead of one from the file. The closed line in
    // PolylineVariants comes back with style 7 and colours of its own.
    EXPECT_EQ(line.getHeader().brushAttributes.getFillStyle(), -1);
    EXPECT_EQ(line.getHeader().brushAttributes.getForeColour(), rgba(255, 0, 0, 127));
    EXPECT_EQ(line.getHeader().brushAttributes.getBackColour(), rgba(32, 0, 0, 127));
    ASSERT_EQ(line.getNumberOfPoints(), 2);
    EXPECT_NEAR(line.getPointData(1).lat, 56.5, 1e-9);
    EXPECT_NEAR(line.getPointData(1).lon, 11.5, 1e-9);
    EXPECT_DOUBLE_EQ(line.getPointData(0).getSpeed(), 5.5);
    EXPECT_DOUBLE_EQ(line.getPointData(0).getDepth(), 33.0);
    EXPECT_EQ(line.getPointData(0).time.year, 107);
    EXPECT_EQ(line.getPointData(0).time.second, 3);
}

TEST_F(KDT2FastPlotTest, EveryVersionIsReadInItsOwnLayout) {
    // Each row tells what its version can carry: the description comes with 2, the depth of a line
    // with 4, the text size with 5, the event mark with 6 and the speed with 7. Below that the
    // reader fills in a default, such as text size 1. Versions 0 and -5 are read like version 1.
    // The point count is 1 in each row, so the vertices of the line do not turn up as points.
    const struct {
        std::int32_t version;
        bool description;
        std::int32_t textSize;
        bool eventMark;
        bool lineDepth;
        double speed;
        std::size_t points;
    } cases[] = {
        {-5, false, 1, false, false, 0.0, 1}, {0, false, 1, false, false, 0.0, 1},
        {1, false, 1, false, false, 0.0, 1},  {2, true, 1, false, false, 0.0, 1},
        {3, true, 1, false, false, 0.0, 1},   {4, true, 1, false, true, 0.0, 1},
        {5, true, 2, false, true, 0.0, 1},    {6, true, 2, true, true, 0.0, 1},
        {7, true, 2, true, true, 5.5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        const std::string map = convert(write("v" + std::to_string(c.version), sampleStream(c.version)));
        EXPECT_EQ(description(map), c.description ? "Beskrivelse æøå" : "");
        const auto points = readPoints(map);
        ASSERT_EQ(points.size(), c.points);
        EXPECT_EQ(points[0].attributes.textSize, c.textSize);
        EXPECT_EQ(points[0].attributes.eventMark, c.eventMark);
        // The symbol follows the text in the stream, so a text read with a field too many or too
        // few would spoil it. The second vertex further down does the same for the line.
        EXPECT_EQ(points[0].attributes.symbol, 77);
        const auto lines = readLines(map);
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].getNumberOfPoints(), 2);
        EXPECT_EQ(lines[0].getHeader().depthActive, c.lineDepth ? 1 : 0);
        EXPECT_NEAR(lines[0].getPointData(1).lat, 56.5, 1e-9);
        EXPECT_DOUBLE_EQ(lines[0].getPointData(0).getSpeed(), c.speed);
    }
}

TEST_F(KDT2FastPlotTest, PointsAreStoredOnlyWithSymbolDepthOrText) {
    KdtWriter w(7);
    w.header(3, "", 6);
    w.pointHead(1, 1, "dropped note", 1).userText("");          // empty text only: not stored
    w.pointHead(2, 2, "dropped note", 1).i32(6);                 // empty sub-object only
    w.pointHead(3, 3, "", 1).userDepth(20000.0);                 // depth out of range becomes 0
    w.pointHead(4, 4, "", 1).userText(std::string(40, 'x'));     // text cut to 32 characters
    w.pointHead(5, 5, "", 2).userSymbol(10).userSymbol(11);      // the later sub-object wins
    w.pointHead(6, 6, "", 0);                                    // nothing at all
    const std::string map = convert(write("Points", w.bytes()));
    const auto points = readPoints(map);
    // The points at 1, 2 and 6 are gone, so index 0 is the one at 3, index 1 the one at 4 and
    // index 2 the one at 5.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(points[0].attributes.depthActive);
    EXPECT_DOUBLE_EQ(points[0].attributes.depth, 0.0);
    EXPECT_EQ(points[1].getText(), std::string(32, 'x'));
    EXPECT_EQ(points[2].attributes.symbol, 11);
    // No note was made for the points that were dropped.
    std::string text;
    // Note 1 would be the first one made. A lookup that fails and one that finds an empty text
    // both count as no note, and the text is looked at just when the lookup succeeded.
    EXPECT_FALSE(FastPlotDB::getNote(map, 1, text) && !text.empty());
}

TEST_F(KDT2FastPlotTest, PolylineVariants) {
    KdtWriter w(7);
    w.header(0, "", 5);
    // The two last numbers are a speed and a depth out of range; both read back as 0 below, and
    // the vertex itself is kept.
    w.lineHead(7, "bad type", false, 1).vertex(1, 1, true, 2000.0, -20000.0);  // type 7 becomes a track
    w.lineHead(0, "no points", false, 0);                                    // not stored, no note
    w.lineHead(2, "", true, 2).vertex(2, 2, false).vertex(3, 3, false);      // closed ARPA track
    w.lineHead(0, "", false, 1).vertex(4, 4, false);                         // no speed for type 0
    // A point behind the lines shows that the reader stayed in step: it would be missing or
    // damaged if the line without vertices or the one without speed had been read with the wrong
    // length.
    w.pointHead(9, 9, "", 1).userSymbol(3);
    const std::string map = convert(write("Lines", w.bytes()));
    const auto lines = readLines(map);
    // Four lines went in. The one without vertices is dropped, so index 1 is the closed one and
    // index 2 the one of type 0.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].getLineType(), 1);
    EXPECT_DOUBLE_EQ(lines[0].getPointData(0).getSpeed(), 0.0);
    EXPECT_DOUBLE_EQ(lines[0].getPointData(0).getDepth(), 0.0);
    EXPECT_EQ(noteText(map, lines[0].getNoteId()), "bad type");

    EXPECT_EQ(lines[1].getLineType(), 2);
    EXPECT_TRUE(lines[1].isClosed());
    // An empty name makes no note, and the line then has -1 for its id.
    EXPECT_EQ(lines[1].getNoteId(), -1);
    EXPECT_EQ(lines[1].getHeader().brushAttributes.getFillStyle(), 7);
    EXPECT_EQ(lines[1].getHeader().brushAttributes.getForeColour(), rgba(60, 70, 80, 90));
    EXPECT_EQ(lines[1].getHeader().brushAttributes.getBackColour(), rgba(100, 110, 120, 130));

    EXPECT_EQ(lines[2].getLineType(), 0);
    EXPECT_EQ(readPoints(map).size(), 1u);
    // Only one note exists: the one of the first line.
    std::string text;
    EXPECT_FALSE(FastPlotDB::getNote(map, 2, text) && !text.empty());
}

TEST_F(KDT2FastPlotTest, Version2VerticesAreWholePointsAndThoseWithContentAreStoredToo) {
    KdtWriter w(2);
    // One object in the header although four heads follow: the three points belong to the line,
    // whose head announces them.
    w.header(11, "", 1);
    w.lineHead(0, "", false, 3);
    w.pointHead(1.0, 2.0, "", 0);
    w.pointHead(1.5, 2.5, "vertex note", 1).userSymbol(42);
    w.pointHead(2.0, 3.0, "", 0);
    const std::string map = convert(write("V2", w.bytes()));
    const auto lines = readLines(map);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].getNumberOfPoints(), 3);
    EXPECT_NEAR(lines[0].getPointData(1).lat, 1.5, 1e-9);
    EXPECT_NEAR(lines[0].getPointData(1).height, 3.5, 1e-9);
    EXPECT_EQ(lines[0].getPointData(1).time.minute, 20);
    const auto points = readPoints(map);
    // The middle vertex is used twice, as part of the line and as a point with its symbol and
    // note. The other two have no sub-object and stay vertices only.
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].attributes.symbol, 42);
    EXPECT_EQ(noteText(map, points[0].attributes.noteId), "vertex note");
}

TEST_F(KDT2FastPlotTest, VersionAboveSevenIsRefused) {
    // What follows the version is well formed, so the number alone is the reason for the refusal.
    KdtWriter w(8);
    w.header(0, "never read", 1);
    w.pointHead(1, 1, "", 1).userSymbol(1);
    const auto [message, map] = convertFailing(write("Future", w.bytes()));
    // rfind with position 0 can match at the start only, which makes it a test for the beginning
    // of the message.
    EXPECT_EQ(message.rfind("reading of kdt files is NOT FORWARD compatible!\nuserMap = \"Future\" is saved in KDT "
                            "version 8, but this version of Zelvo+ can only read up to version 7",
                            0),
              0u)
        << message;
    // The name of the map stands three times at the end, the same number that the `contexts`
    // column of the next test asks for.
    EXPECT_TRUE(endsWith(message, "\nuserMap = Future\nuserMap = Future\nuserMap = Future")) << message;
    expectNoMapMade();
}

// A file is read whole before its map is made: one refused on the way, after
// objects that could be read, leaves no map with part of it, nor an empty one.
TEST_F(KDT2FastPlotTest, BadIdsFailWithTheirMessagesAndMakeNoMap) {
    // The id in front of a vertex depends on the version: 1 is expected in version 1 and 7 in
    // version 3. Each of the two is therefore given the other's id. In version 5 the same mistake
    // is reported with the message of the polyline.
    const struct {
        const char* name;
        std::int32_t version;
        std::function<void(KdtWriter&)> objects;
        std::string message;
        int contexts;
    } cases[] = {
        {"unknown object", 7, [](KdtWriter& w) { w.i32(9); }, "error reading UserMap", 3},
        {"unknown sub-object", 7, [](KdtWriter& w) { w.pointHead(1, 1, "", 1).i32(8); }, "error reading UserPoint", 3},
        {"version 3 vertex", 3, [](KdtWriter& w) { w.lineHead(0, "", false, 1).i32(1); },
         "unexpected objectId, objectId = 1, expected 7", 3},
        {"version 1 vertex", 1, [](KdtWriter& w) { w.lineHead(0, "", false, 1).i32(7); },
         "unexpected objectId, objectId = 7, expected 1", 3},
        {"version 5 vertex", 5, [](KdtWriter& w) { w.lineHead(0, "", false, 1).i32(1); }, "error reading UserPolyLine", 3},
        {"count beyond the objects", 7, [](KdtWriter&) {}, "error reading UserMap", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KdtWriter w(c.version);
        // The header promises three objects. In the last case nothing follows the good point, so
        // the reader runs into the end of the data while looking for the second.
        w.header(5, "", 3);
        // A good point comes first in each case. An import that stored objects while still reading
        // would leave it behind in a map, which expectNoMapMade would find.
        w.pointHead(7, 7, "kept", 1).userSymbol(1);
        c.objects(w);
        const auto [message, map] = convertFailing(write("Bad", w.bytes()));
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        EXPECT_EQ(countOccurrences(message, "\nuserMap = Bad"), c.contexts) << message;
        expectNoMapMade();
    }
}

TEST_F(KDT2FastPlotTest, EndOfDataInsideTheHeaderText) {
    KdtWriter w(7);
    // Written by hand instead of with header(), so that the data ends in the middle of the header
    // text.
    w.i32(7).raw("Zelvo user m");
    const auto [message, map] = convertFailing(write("Short", w.bytes()));
    EXPECT_EQ(message, "error reading UserMap, userMap = Short\nuserMap = Short\nuserMap = Short");
    expectNoMapMade();
}

// Every cut of a complete stream, even inside the last fixed-width field, is an
// import error: a shortened map is never reported as imported.
TEST_F(KDT2FastPlotTest, EveryTruncationIsAnError) {
    // Version 2 has whole points as vertices and version 7 has the newest layout, so the cuts fall
    // into both kinds of vertex.
    for (const std::int32_t version : {2, 7}) {
        const std::string stream = sampleStream(version);
        // The complete stream has to import first. Otherwise a sample that is wrong in itself
        // would make all the cuts below fail for another reason.
        convert(write("Whole", stream));
        for (std::size_t length = 0; length < stream.size(); ++length) {
            SCOPED_TRACE("version " + std::to_string(version) + ", " + std::to_string(length) + " of " +
                         std::to_string(stream.size()) + " bytes");
            // The shortened stream is packed afresh, so it inflates without complaint and the
            // error has to come from reading the objects.
            const auto [message, map] = convertFailing(write("Cut", stream.substr(0, length)));
            EXPECT_NE(message.find("\nuserMap = Cut"), std::string::npos) << message;
            // expectNoMapMade cannot be used here, as the map of the complete stream is in the
            // store. The name the converter ended with is looked up instead.
            EXPECT_FALSE(FastPlotDB::mapExists(map)) << "a map of part of the file";
        }
    }
}

TEST_F(KDT2FastPlotTest, FilesThatAreNoCompleteZlibStreamAreRefused) {
    const std::string packed = deflate(sampleStream(7));
    // These go to disk as they are, not packed by write(). A zlib stream ends with a check value
    // of four bytes: with two of them missing, all the data can still be inflated but not
    // verified, and that has to be refused too.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"plain bytes", sampleStream(7)},
        {"packed stream cut short", packed.substr(0, packed.size() / 2)},
        {"packed stream without its check value", packed.substr(0, packed.size() - 2)},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / "Broken.kdt";
        writeRaw(path, c.bytes);
        const auto [message, map] = convertFailing(path);
        EXPECT_EQ(message.rfind("error when preparing to read UserMap: Broken\nthe file could not be inflated: ", 0),
                  0u)
            << message;
        expectNoMapMade();
    }
    // A file that is not there fails in the same step and with the same opening words. The reason
    // after them is left unchecked.
    const auto [message, map] = convertFailing(folder / "Missing.kdt");
    EXPECT_NE(message.find("error when preparing to read UserMap: Missing"), std::string::npos);
    expectNoMapMade();
}

// A file that inflates past what any plot file holds is refused as it passes
// the bound, without its temporary file; so is a file that is no regular file.
// The test's own file-size bound makes an import without a bound fail early.
TEST_F(KDT2FastPlotTest, WhatInflatesPastAnyPlotFileOrIsNoFileIsRefused) {
    const zelvo::test::FifoWithLateWriter fifo(folder / "Pipe.kdt");
    // One byte over the bound, the smallest size that has to be refused.
    writeRaw(folder / "Zeros.kdt", deflatedZeros(KDT2FastPlot::kMaxInflatedBytes + 1));
    const struct {
        std::filesystem::path path;
        const char* reason;
    } cases[] = {
        {folder / "Zeros.kdt", "it inflates to more than "},
        {fifo.path(), "not a regular file"},
    };
    // Lies 64 MB above the converter's own bound, so an import that keeps to its bound does not
    // get near it.
    const zelvo::test::ScopedFileSizeLimit limit(KDT2FastPlot::kMaxInflatedBytes + 64u * 1024 * 1024);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto [message, map] = convertFailing(c.path);
        EXPECT_NE(message.find("\nthe file could not be inflated: " + std::string(c.reason)), std::string::npos)
            << message;
        expectNoMapMade();
    }
    // Opening a pipe for reading normally waits for a writer. The converter must see what kind of
    // file it has before it comes to that, or an import could hang.
    EXPECT_FALSE(fifo.readerWaited());
}

// The temporary file never takes more than half the room left on its disk.
TEST_F(KDT2FastPlotTest, TheInflatedFileLeavesRoomOnItsDisk) {
    const zelvo::test::SmallDisk disk(16u * 1024 * 1024);
    // Where such a disk cannot be set up the test is skipped and gives the reason, as it could
    // prove nothing on a large disk.
    if (!disk.ok()) GTEST_SKIP() << disk.error();
    // The member is changed along with TMPDIR, because convertFailing looks there for a file left
    // behind.
    tempFolder = disk.folder();
    ::setenv("TMPDIR", tempFolder.c_str(), 1);
    // Four times the size of the disk, so neither the whole disk nor half of it could hold the
    // result.
    writeRaw(folder / "Zeros.kdt", deflatedZeros(64u * 1024 * 1024));
    // Measured while the folder is still empty, as the converter will find it. The message has to
    // contain exactly this number.
    const std::uintmax_t room = importRoom(tempFolder);
    // Makes sure that the small disk sets the bound here; with a larger value the refusal would
    // say nothing about the room left.
    ASSERT_LT(room, 16u * 1024 * 1024);
    const auto [message, map] = convertFailing(folder / "Zeros.kdt");
    EXPECT_NE(message.find("\nthe file could not be inflated: it inflates to more than " + std::to_string(room) +
                           " bytes"),
              std::string::npos)
        << message;
    expectNoMapMade();
}

TEST_F(KDT2FastPlotTest, ProgressIsShownAndACancelKeepsWhatWasRead) {
    KdtWriter w(7);
    w.header(0, "", 3);
    for (int i = 0; i < 3; ++i) w.pointHead(i, i, "", 1).userSymbol(i);
    const auto path = write("Many", w.bytes());

    zelvo::platform::ScopedClockOverride clock(10000);
    CProgressWnd progress(nullptr, "Import", true);
    progress.setPos(20);
    KDT2FastPlot converter(path.string(), "Many", 0);
    converter.setProgressWindow(&progress, 40, "Importerer kort");
    // Just over a third of a second, so the first look at the progress window is due for an
    // update. The cancel is set before the start and is noticed there.
    clock.advance(334);
    progress.cancelled = true;
    converter.doConvert();
    EXPECT_EQ(progress.text(), "Importerer kort\n" + path.string() + " 0 % færdig, 0 af ialt 3 plot indlæst");
    // At 0 percent the bar stays at the 20 it had before, so an import that is one step of several
    // does not throw it back.
    EXPECT_EQ(progress.getPos(), 20);
    // A cancel is not an error: the map is made with the one point read so far, while a refused
    // file leaves none.
    EXPECT_EQ(readPoints(converter.getMapName()).size(), 1u);
}

TEST_F(KDT2FastPlotTest, ProgressWaitsAThirdOfASecondBetweenUpdates) {
    KdtWriter w(7);
    w.header(0, "", 4);
    for (int i = 0; i < 4; ++i) w.pointHead(i, i, "", 1).userSymbol(i);
    const auto path = write("Slow", w.bytes());

    zelvo::platform::ScopedClockOverride clock(5000);
    CProgressWnd progress(nullptr, "Import", true);
    KDT2FastPlot converter(path.string(), "Slow", 0);
    converter.setProgressWindow(&progress, 100, "Caption");
    // One millisecond less than in the test before. The clock stands still during the conversion,
    // so no update falls due and the text stays empty, while all four points are still read.
    clock.advance(333);
    converter.doConvert();
    EXPECT_EQ(progress.text(), "");
    EXPECT_EQ(readPoints(converter.getMapName()).size(), 4u);
}

TEST_F(KDT2FastPlotTest, TheLogFollowsTheSteps) {
    KdtWriter w(7);
    w.header(0, "", 1);
    // Type 9 is unknown and is turned into a track, which brings the line about the converted type
    // into the log.
    w.lineHead(9, "", false, 1).vertex(1, 1, true);
    const auto path = write("Logged", w.bytes());
    startLogCapture();
    // Tracing is a switch for the whole process, so it is on for this conversion only and off
    // again before anything is checked.
    Logger::setTraceEnabled(true);
    convert(path);
    Logger::setTraceEnabled(false);
    const std::string log = readLogFile();
    // Holds the place of the last hit, and the next search starts there. The steps must therefore
    // appear in this order, but other lines may stand between them.
    std::size_t at = 0;
    for (const std::string line :
         {"converting kdt map to Fast map begins", "preparing, step-1 starts", "preparing, step-1, ends",
          "preparing, step-2 starts", "reading header", "reading header information starts", "number of objects = 1",
          "reading header information ends", "reading objects starts",
          "crappy userPolyLineType found and converted into an USERPOLYLINETYPE_TRACK in userMap = Logged",
          "reading objects ends", "preparing, step-2, ends", "converting kdt map to Fast map done"}) {
        at = log.find(line, at);
        // Stops at the first step that is missing, because without a hit there is no place from
        // which to look for the next.
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}
