// Byte layouts of the user-map files: every record kind is written and read
// back, and its size and field offsets are checked against the file format.
#include "FastPlot/FastBitmap.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastNote.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/RecordImages.h"
#include "FastPlotTestSupport.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

using namespace fastplot_test;

namespace {

// Checks the stored form of file headers, points, lines, notes, pictures and description texts
// down to single bytes. A layout test fills an object, lets it write itself through writeAndRead
// and compares the bytes at literal offsets, so a moved field fails here even if writer and reader
// still agree with each other. Other tests hand whole, shortened or altered bytes to the reading
// side and check which values survive. Tests that look for log messages call startLogCapture
// before the read that causes them. The key-byte test at the end reseeds the generator that
// drawKeyByte steps through, so its draws depend on the seeding call just before them.
std::string tempPath(const std::string& name) { return (zelvo::test::freshDir("records") / name).string(); }

// Writes with the given writer and returns the file's bytes.
template <typename Writer>
std::vector<std::uint8_t> writeAndRead(Writer writer) {
    const std::string path = tempPath("record.bin");
    FilePtr file = openFile(path, "wb");
    // EXPECT and not ASSERT, because the ASSERT macros leave with a plain return, which does not
    // compile in a function that returns a vector.
    EXPECT_TRUE(writer(file.get()));
    // Written bytes may still sit in the stream's buffer, so the file is finished before readFile
    // opens it by its path.
    EXPECT_TRUE(finishWriting(file));
    return readFile(path);
}

// Two digits make one byte, in file order, so the 32-bit number 1 is written "01000000". The loop
// stops when either digit of a pair is the terminator, which drops an odd last digit. A pair that
// does not start with a hex digit makes std::stoi throw.
std::vector<std::uint8_t> hexBytes(const char* hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return bytes;
}

// Nearly every field gets a value that differs from its neighbours and from the defaults of a new
// point. Two swapped fields, or one that was never read, therefore show up in the comparisons.
FastPoint distinctPoint() {
    FastPoint p;
    p.setId(42);
    p.setPosition(GeoPos(55.123456789, -12.987654321, true, 17.5));
    TimeStamp t;
    t.hour = 13;
    t.minute = 14;
    t.second = 15;
    t.day = 16;
    t.month = 7;
    t.year = 124;
    p.setTimeStamp(t);
    FastPointAttributes& a = p.attributes;
    a.symbolActive = true;
    a.eventMark = true;
    a.symbol = 99;
    a.symbolColor = ColorRGBA(1, 2, 3, 4);
    a.textActive = true;
    a.setText("Vrag");
    a.textSize = 2;
    a.horizontalAlignment = 0;
    a.verticalAlignment = 3;
    a.textColor = ColorRGBA(5, 6, 7, 8);
    a.depthActive = true;
    a.depth = 23.75;
    a.depthColor = ColorRGBA(9, 10, 11, 12);
    a.noteId = 77;
    // Fixed key bytes make the scrambled position reproducible: the expected latitude and
    // longitude bytes in the layout test hold for these three values.
    a.keyBytes = {0x5A, 0xC3, 0x0F};
    return p;
}

} // namespace

TEST(FileHeader, NewDataFileIsTwelveBytesVersionOne) {
    const std::string path = tempPath("points.dat");
    ASSERT_TRUE(FastPlotDB::createNewDataFile(path));
    // Three 32-bit words, low byte first: 1, 0 and 0.
    EXPECT_EQ(readFile(path), hexBytes("010000000000000000000000"));
}

TEST(FileHeader, CleaningFlagKeepsTheRestOfItsWord) {
    const std::string path = tempPath("lines.dat");
    // The bytes AA BB CC after the flag are there to be preserved. Storing the flag as a whole
    // 32-bit word would turn them into zeros.
    writeFile(path, hexBytes("0100000007000000" "00AABBCC"));
    // Mode "r+b" changes the file in place; "wb" would empty it before the flag is set.
    FilePtr file = openFile(path, "r+b");
    ASSERT_TRUE(setNeedsCleaningFlag(file.get(), 1));
    ASSERT_TRUE(finishWriting(file));
    EXPECT_EQ(readFile(path), hexBytes("0100000007000000" "01AABBCC"));
}

TEST(PointRecord, LayoutOfEveryField) {
    const FastPoint p = distinctPoint();
    const auto bytes = writeAndRead([&](std::FILE* f) { return p.write(f); });
    ASSERT_EQ(bytes.size(), 129u);
    EXPECT_EQ(int32At(bytes, 0), 42);
    // The scrambled latitude and longitude as this program stores them.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 4, bytes.begin() + 12), hexBytes("b29c9b340e804b40"));
    // The record is packed without alignment gaps: this double starts at 12 and the one for the
    // depth at 106. Fields have to be copied bytewise, not reached through a cast pointer.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 12, bytes.begin() + 20), hexBytes("6ce5c0dcf73a29c0"));
    EXPECT_EQ(doubleAt(bytes, 20), 17.5);
    // Four zero bytes, then one byte each for hour 13, minute 14, second 15, day 16, month 7 and
    // year 124 (0d 0e 0f 10 07 7c), then two more zero bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 28, bytes.begin() + 40), hexBytes("000000000d0e0f10077c0000"));
    // The text field runs from 52 to 84, which is 32 characters and a terminator; "Vrag" fills 52
    // to 55 and ends with the zero at 56. The next field, the text size, follows at 85.
    const std::vector<std::pair<std::size_t, std::uint8_t>> bytesAt = {
        {40, 1}, {41, 1}, {42, 99}, {47, 1}, {48, 2}, {49, 3}, {50, 4}, {51, 1}, {52, 'V'}, {55, 'g'}, {56, 0},
        {101, 5}, {102, 6}, {103, 7}, {104, 8}, {105, 1}, {118, 9}, {119, 10}, {120, 11}, {121, 12},
        {126, 0x5A}, {127, 0xC3}, {128, 0x0F}};
    for (const auto& [offset, value] : bytesAt) EXPECT_EQ(bytes[offset], value) << "offset " << offset;
    for (std::size_t reserved : {43u, 97u, 114u}) EXPECT_EQ(int32At(bytes, reserved), 0) << "offset " << reserved;
    EXPECT_EQ(int32At(bytes, 85), 2);
    EXPECT_EQ(int32At(bytes, 89), 0);
    EXPECT_EQ(int32At(bytes, 93), 3);
    EXPECT_EQ(doubleAt(bytes, 106), 23.75);
    EXPECT_EQ(int32At(bytes, 122), 77);
}

TEST(PointRecord, ReadsBackWhatWasWrittenAndWritingLeavesThePointAsItWas) {
    const FastPoint p = distinctPoint();
    const std::string path = tempPath("points.bin");
    {
        FilePtr file = openFile(path, "wb");
        ASSERT_TRUE(p.write(file.get()));
        ASSERT_TRUE(finishWriting(file));
    }
    // Only the bytes in the file are scrambled. The point in memory must still hold its plain
    // position after write, or a later use of the same object would work with scrambled
    // coordinates.
    EXPECT_DOUBLE_EQ(p.getLat(), 55.123456789);
    FilePtr file = openFile(path, "rb");
    const FastPoint q(file.get());
    EXPECT_EQ(q.getId(), 42);
    // Exact equality, without the tolerance of EXPECT_DOUBLE_EQ: scrambling and unscrambling must
    // give back the very same number.
    EXPECT_EQ(q.getLat(), p.getLat());
    EXPECT_EQ(q.getLon(), p.getLon());
    EXPECT_EQ(q.getHeight(), 17.5);
    EXPECT_EQ(q.getPosition().getLat(), p.getLat());
    EXPECT_EQ(q.getTimeStamp().day, 16);
    EXPECT_EQ(q.getTimeStamp().year, 124);
    EXPECT_EQ(q.getText(), "Vrag");
    EXPECT_EQ(q.attributes.symbol, 99);
    EXPECT_EQ(q.attributes.symbolColor, ColorRGBA(1, 2, 3, 4));
    EXPECT_EQ(q.attributes.depthColor, ColorRGBA(9, 10, 11, 12));
    EXPECT_EQ(q.attributes.depth, 23.75);
    EXPECT_EQ(q.attributes.noteId, 77);
    EXPECT_EQ(q.attributes.keyBytes, p.attributes.keyBytes);
}

TEST(PointRecord, NewPointDefaults) {
    const FastPoint p;
    EXPECT_EQ(p.getId(), -1);
    EXPECT_EQ(p.attributes.symbol, 65);
    EXPECT_EQ(p.attributes.symbolColor, ColorRGBA(255, 0, 0, 200));
    EXPECT_EQ(p.attributes.textSize, 1);
    EXPECT_EQ(p.attributes.horizontalAlignment, 1);
    EXPECT_EQ(p.attributes.verticalAlignment, 1);
    EXPECT_EQ(p.attributes.noteId, -1);
    EXPECT_FALSE(p.attributes.symbolActive || p.attributes.textActive || p.attributes.depthActive);
}

TEST(PointRecord, OutOfRangeValuesAreClampedWhenRead) {
    // Latitude 95 and height 20000 in the file itself.
    FastPoint p = distinctPoint();
    std::uint8_t bytes[129];
    p.encode(bytes);
    double lat = 95.0;
    double lon = -200.0;
    // The bad values are scrambled with the record's own key bytes, so that the reader, undoing
    // this, really meets 95 and -200. Stored plainly they would come out as some other numbers.
    scramblePosition(lat, lon, p.attributes.keyBytes);
    std::memcpy(bytes + 4, &lat, 8);
    std::memcpy(bytes + 12, &lon, 8);
    const double height = 20000.0;
    std::memcpy(bytes + 20, &height, 8);
    const double depth = -16000.0;
    std::memcpy(bytes + 106, &depth, 8);
    const std::string path = tempPath("clamp.bin");
    writeFile(path, std::vector<std::uint8_t>(bytes, bytes + 129));
    FilePtr file = openFile(path, "rb");
    const FastPoint q(file.get());
    // Two different rules apply. Latitude and longitude go to the nearest limit, so -200 becomes
    // -180 and is not wrapped round to 160, while a height or depth outside its range becomes 0.
    EXPECT_EQ(q.getLat(), 89.9999);
    EXPECT_EQ(q.getLon(), -180.0);
    EXPECT_EQ(q.getHeight(), 0.0);
    EXPECT_EQ(q.attributes.depth, 0.0);
}

TEST(PointRecord, TextIsCutToThirtyTwoCharacters) {
    FastPoint p;
    p.setText(std::string(40, 'x'));
    EXPECT_EQ(p.getText(), std::string(32, 'x'));
    std::uint8_t bytes[129];
    p.encode(bytes);
    // The last character lies at 83 and the terminator at 84, directly before the text size at 85.
    // One character more would leave the field without its end.
    EXPECT_EQ(bytes[52 + 31], 'x');
    EXPECT_EQ(bytes[52 + 32], 0);
    // A character of several bytes is never split.
    p.setText(std::string(31, 'a') + "\xC3\xA6");
    // 31 letters and a character of two bytes make 33 bytes, one too many, so the whole character
    // goes and 31 bytes remain.
    EXPECT_EQ(p.getText(), std::string(31, 'a'));
}

TEST(PointRecord, RecordCutShortKeepsDefaultsForWhatIsMissing) {
    const FastPoint p = distinctPoint();
    std::uint8_t bytes[129];
    p.encode(bytes);
    const std::string path = tempPath("short.bin");
    // The cut at 60 falls inside the text field. Everything up to 51 is complete, but the text
    // size at 85 and the note id at 122 are gone, so the defaults 1 and -1 appear where the record
    // held 2 and 77.
    writeFile(path, std::vector<std::uint8_t>(bytes, bytes + 60));
    {
        FilePtr file = openFile(path, "rb");
        const FastPoint q(file.get());
        EXPECT_EQ(q.getId(), 42);
        EXPECT_EQ(q.getHeight(), 17.5);
        EXPECT_TRUE(q.attributes.symbolActive);
        EXPECT_EQ(q.attributes.textSize, 1);
        EXPECT_EQ(q.attributes.noteId, -1);
    }
    // Thirty bytes hold the id, latitude, longitude and height, which end at 28, but only the
    // start of the time stamp.
    writeFile(path, std::vector<std::uint8_t>(bytes, bytes + 30));
    FilePtr file = openFile(path, "rb");
    FastPoint r;
    // A false result does not mean an untouched point: the id read before the cut has already been
    // taken over.
    EXPECT_FALSE(r.readPositionPart(file.get()));
    EXPECT_EQ(r.getId(), 42);
}

TEST(LineRecord, LayoutOfHeaderAndPoints) {
    FastLine line;
    FastLineHeader& h = line.getHeader();
    h.lineId = 9;
    h.lineType = LINE_TYPE_ARPA_TRACK;
    h.keyBytes = {1, 2, 3};
    h.noteId = 4;
    h.depthActive = 1;
    h.depth = 12.5;
    h.closeLine = 1;
    h.lineAttributes = UserLineAttributes(3, 2, ColorRGBA(10, 20, 30, 40));
    h.brushAttributes = UserLineBrushAttributes(5, ColorRGBA(50, 60, 70, 80), ColorRGBA(90, 100, 110, 120));
    FastLinePointData p(GeoPos(10.5, 20.25, true, 3.0));
    p.setDepth(7.5);
    p.setSpeed(6.25);
    p.time.hour = 1;
    p.time.year = 120;
    line.appendPointData(p);
    line.appendPoint(GeoPos(11.0, 21.0));
    const auto bytes = writeAndRead([&](std::FILE* f) { return line.write(f); });
    // The header takes 84 bytes and each point 56, so the second point starts at 140 and the file
    // ends at 196.
    ASSERT_EQ(bytes.size(), 84u + 2 * 56u);
    // The marker has its top bit set and would be negative as a signed number, hence the cast
    // before the comparison.
    EXPECT_EQ(static_cast<std::uint32_t>(int32At(bytes, 0)), 0xA1FE1365u);
    EXPECT_EQ(int32At(bytes, 4), 9);
    EXPECT_EQ(int32At(bytes, 8), 2);
    EXPECT_EQ(bytes[12], 1);
    EXPECT_EQ(bytes[13], 2);
    EXPECT_EQ(bytes[14], 3);
    // The three key bytes are followed by one zero byte, which puts the note id at 16.
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(int32At(bytes, 16), 4);
    EXPECT_EQ(int32At(bytes, 20), 1);
    EXPECT_EQ(doubleAt(bytes, 24), 12.5);
    EXPECT_EQ(int32At(bytes, 32), 1);
    EXPECT_EQ(int32At(bytes, 36), 0);
    EXPECT_EQ(int32At(bytes, 40), 3);
    EXPECT_EQ(int32At(bytes, 44), 2);
    // A colour is stored as four zero bytes followed by red, green, blue and alpha in one byte
    // each: 10, 20, 30, 40 become 0a 14 1e 28. The two brush colours below follow the same
    // pattern.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 48, bytes.begin() + 56), hexBytes("000000000a141e28"));
    EXPECT_EQ(int32At(bytes, 56), 0);
    EXPECT_EQ(int32At(bytes, 60), 5);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 64, bytes.begin() + 80), hexBytes("00000000323c4650" "000000005a646e78"));
    EXPECT_EQ(int32At(bytes, 80), 2);
    double lat = doubleAt(bytes, 84);
    double lon = doubleAt(bytes, 92);
    // Scrambling is its own inverse, so the call that hides a position also recovers it. The key
    // bytes come from the line header, not from the point.
    scramblePosition(lat, lon, {1, 2, 3});
    EXPECT_EQ(lat, 10.5);
    EXPECT_EQ(lon, 20.25);
    EXPECT_EQ(doubleAt(bytes, 100), 3.0);
    EXPECT_EQ(doubleAt(bytes, 108), 7.5);
    EXPECT_EQ(doubleAt(bytes, 116), 6.25);
    EXPECT_EQ(int32At(bytes, 124), 0);
    // The point's time stamp takes six bytes from 128, hour first and year last at 133. The zero
    // word at 136 then completes the 56 bytes.
    EXPECT_EQ(bytes[128], 1);
    EXPECT_EQ(bytes[133], 120);
    EXPECT_EQ(int32At(bytes, 136), 0);

    const std::string path = tempPath("line.bin");
    writeFile(path, bytes);
    FilePtr file = openFile(path, "rb");
    // With false, the constructor takes bytes 24 to 39 of each point as depth and speed; with
    // true, as for the route map, they are a waypoint name.
    const FastLine back(file.get(), false);
    ASSERT_EQ(back.getNumberOfPoints(), 2);
    EXPECT_EQ(back.getId(), 9);
    EXPECT_EQ(back.getHeader().brushAttributes, h.brushAttributes);
    EXPECT_EQ(back.getHeader().lineAttributes, h.lineAttributes);
    EXPECT_EQ(back.getPointData(0).getDepth(), 7.5);
    EXPECT_EQ(back.getPointData(0).getSpeed(), 6.25);
    EXPECT_EQ(back.getPointPos(1).getLat(), 11.0);
}

TEST(LineRecord, NewLineDefaults) {
    const FastLine line;
    const FastLineHeader& h = line.getHeader();
    EXPECT_EQ(h.lineId, -1);
    EXPECT_EQ(h.noteId, -1);
    EXPECT_EQ(h.lineAttributes.getColour(), ColorRGBA(255, 0, 0, 127));
    EXPECT_EQ(h.brushAttributes.getFillStyle(), -1);
    EXPECT_EQ(h.brushAttributes.getForeColour(), ColorRGBA(255, 0, 0, 127));
    EXPECT_EQ(h.brushAttributes.getBackColour(), ColorRGBA(32, 0, 0, 127));
}

TEST(LineRecord, LineWithoutPointsIsNeverWritten) {
    const FastLine line;
    const std::string path = tempPath("empty.bin");
    FilePtr file = openFile(path, "wb");
    // Not even the 84 header bytes may be written. Opening with "wb" has already created the file,
    // so it is found empty, not missing.
    EXPECT_FALSE(line.write(file.get()));
    finishWriting(file);
    EXPECT_TRUE(readFile(path).empty());
}

TEST(LineRecord, DamagedPointCountsGiveALineWithoutPoints) {
    FastLine line = makeLine({{1, 1}, {2, 2}});
    line.setId(5);
    // The line is encoded once with two points, 196 bytes in all, and the loop alters nothing but
    // the count at 80.
    std::vector<std::uint8_t> bytes = line.encode();
    startLogCapture();
    struct Case {
        std::int32_t count;
        bool logsUnexpectedEof;
    };
    // A count of 0 or less has no points; a count far beyond the file is not
    // allocated but taken as the end of the file.
    for (const Case c : {Case{0, false}, Case{-5, false}, Case{0x7FFFFFFF, true}, Case{3, true}}) {
        record::putInt32(bytes.data() + 80, c.count);
        const std::string path = tempPath("count.bin");
        writeFile(path, bytes);
        FilePtr file = openFile(path, "rb");
        const FastLine back(file.get(), false);
        EXPECT_EQ(back.getNumberOfPoints(), 0) << c.count;
        // The id comes from the header, which is intact, so it survives even though the points are
        // dropped.
        EXPECT_EQ(back.getId(), 5);
        if (c.logsUnexpectedEof) {
            // After a count that does not fit, the file must count as finished, so that a loop
            // reading line after line stops instead of taking point data for the next header.
            EXPECT_FALSE(isBeforeEndOfFile(file.get())) << c.count;
        }
    }
    EXPECT_NE(readLogFile().find("error, could not read linepoints, lineId: 5"), std::string::npos);
    EXPECT_NE(readLogFile().find("nPoints: 2147483647"), std::string::npos);
    EXPECT_NE(readLogFile().find("error, encountered unexpected eof"), std::string::npos);
}

TEST(LineRecord, HeaderCutShortIsLogged) {
    startLogCapture();
    const std::string path = tempPath("short.bin");
    // The cut at 40 lies within the 84-byte header. The zero bytes would give id 0 at offset 4, so
    // the -1 expected below shows that a partly read line header is not taken over, unlike a point
    // cut short.
    writeFile(path, std::vector<std::uint8_t>(40, 0));
    FilePtr file = openFile(path, "rb");
    const FastLine back(file.get(), false);
    EXPECT_EQ(back.getNumberOfPoints(), 0);
    EXPECT_EQ(back.getId(), -1);
    EXPECT_NE(readLogFile().find("error, could not read attributes"), std::string::npos);
}

TEST(LineRecord, WaypointNamesSurviveOnlyInTheRouteMap) {
    FastLine route = makeLine({{1, 1}, {2, 2}});
    route.setPointName(0, "ABCDEFGHIJKLMNOP");
    route.setPointName(1, "Hvide Sande havn og mere");
    const auto bytes = writeAndRead([&](std::FILE* f) { return route.write(f); });
    const std::string path = tempPath("route.bin");
    writeFile(path, bytes);
    {
        FilePtr file = openFile(path, "rb");
        const FastLine back(file.get(), true);
        EXPECT_EQ(back.getPointName(0), "ABCDEFGHIJKLMNOP");
        // A name has 16 bytes. "Hvide Sande havn" fills them exactly, as the sixteen letters of
        // the first name do, so the reader cannot rely on a terminator.
        EXPECT_EQ(back.getPointName(1), "Hvide Sande havn");
        // An index past the last point gives an empty name.
        EXPECT_EQ(back.getPointName(2), "");
    }
    FilePtr file = openFile(path, "rb");
    const FastLine plain(file.get(), false);
    for (int i = 0; i < 2; ++i) {
        const double depth = plain.getPointData(i).getDepth();
        const double speed = plain.getPointData(i).getSpeed();
        // The letters of the names lie where depth and speed are read as doubles, and could give
        // any number at all. The reader must still deliver values within these limits.
        EXPECT_TRUE(depth >= -15000.0 && depth <= 15000.0) << depth;
        EXPECT_TRUE(speed >= -100.0 && speed <= 100.0) << speed;
    }
}

TEST(NoteRecord, LayoutAndLengthLimit) {
    const FastNote note(7, std::string(300, 'n'));
    EXPECT_EQ(note.getText(), std::string(255, 'n'));
    const auto bytes = writeAndRead([&](std::FILE* f) { return note.write(f); });
    ASSERT_EQ(bytes.size(), 260u);
    EXPECT_EQ(int32At(bytes, 0), 7);
    EXPECT_EQ(bytes[4], 'n');
    // With the id in front, 255 characters fill 4 to 258, and the last of the 260 bytes is left
    // for the terminator.
    EXPECT_EQ(bytes[258], 'n');
    EXPECT_EQ(bytes[259], 0);

    const std::string path = tempPath("note.bin");
    // Two bytes are less than the id alone.
    writeFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 2));
    FilePtr file = openFile(path, "rb");
    FastNote back(3, "old");
    EXPECT_FALSE(back.read(file.get()));
    // A failed read also clears what the note held before: id 3 and "old" are gone, so a caller
    // cannot go on using stale contents.
    EXPECT_EQ(back.getId(), -1);
    EXPECT_EQ(back.getText(), "");
}

TEST(BitmapRecord, LayoutOfEveryField) {
    FastBitmap bitmap;
    bitmap.setId(3);
    bitmap.setNoteId(8);
    bitmap.setAnchorPoint1({GeoPos(56.5, 8.25, true, 0.0), 10, 20});
    bitmap.setAnchorPoint2({GeoPos(56.0, 9.5, true, 0.0), 300, 400});
    bitmap.setMinScale(5000);
    bitmap.setFileName("havn.png");
    const auto bytes = writeAndRead([&](std::FILE* f) { return bitmap.write(f); });
    ASSERT_EQ(bytes.size(), 541u);
    EXPECT_EQ(int32At(bytes, 0), 3);
    EXPECT_EQ(int32At(bytes, 4), 8);
    EXPECT_EQ(doubleAt(bytes, 16), 56.5);
    EXPECT_EQ(doubleAt(bytes, 24), 8.25);
    // Each anchor takes 128 bytes, the first from 8 and the second from 136. Within an anchor the
    // latitude is at 8, the longitude at 16 and the two pixel coordinates at 120 and 124.
    EXPECT_EQ(int32At(bytes, 8 + 120), 10);
    EXPECT_EQ(int32At(bytes, 8 + 124), 20);
    EXPECT_EQ(doubleAt(bytes, 144), 56.0);
    EXPECT_EQ(doubleAt(bytes, 152), 9.5);
    EXPECT_EQ(int32At(bytes, 136 + 120), 300);
    EXPECT_EQ(int32At(bytes, 136 + 124), 400);
    EXPECT_EQ(doubleAt(bytes, 264), 5000.0);
    // Not set by this test, so the value here is the default of a new picture.
    EXPECT_EQ(doubleAt(bytes, 272), 20000000.0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 280)), "havn.png");
    EXPECT_EQ(bytes[540], 0);
    for (std::size_t reserved : {8u, 40u, 136u, 168u}) EXPECT_EQ(doubleAt(bytes, reserved), 0.0) << reserved;

    const std::string path = tempPath("raster.bin");
    writeFile(path, bytes);
    FilePtr file = openFile(path, "rb");
    // The folder is handed in by the caller and is not part of the record; getFileName gives back
    // the bare name without it.
    const FastBitmap back("/maps/A/", file.get());
    EXPECT_EQ(back.getId(), 3);
    EXPECT_EQ(back.getAnchorPoint2().y, 400);
    EXPECT_EQ(back.getAnchorPoint1().position.getLon(), 8.25);
    EXPECT_EQ(back.getFileName(), "havn.png");
}

TEST(BitmapRecord, PictureWithoutFileNameIsNeverWritten) {
    FastBitmap bitmap;
    const std::string path = tempPath("raster.bin");
    FilePtr file = openFile(path, "wb");
    EXPECT_FALSE(bitmap.write(file.get()));
    finishWriting(file);
    EXPECT_TRUE(readFile(path).empty());
}

TEST(BitmapRecord, FieldsAfterACutAreKeptAtTheirDefaults) {
    FastBitmap bitmap;
    bitmap.setId(3);
    bitmap.setMinScale(5000);
    bitmap.setFileName("x.png");
    auto bytes = writeAndRead([&](std::FILE* f) { return bitmap.write(f); });
    // The cut falls inside the double at 264 to 271. A half-read value is discarded, so the
    // default 1000 appears instead of 5000, and the file name from 280 on stays empty.
    bytes.resize(270);
    const std::string path = tempPath("raster.bin");
    writeFile(path, bytes);
    startLogCapture();
    FilePtr file = openFile(path, "rb");
    const FastBitmap back("", file.get());
    EXPECT_EQ(back.getId(), 3);
    EXPECT_EQ(back.getMinScale(), 1000.0);
    EXPECT_EQ(back.getFileName(), "");
    EXPECT_NE(readLogFile().find("error, could not read minScale"), std::string::npos);
}

TEST(DescriptionFile, CountThenCharacters) {
    struct Case {
        std::string text;
        const char* hex;
    };
    // The count is a 32-bit number, low byte first, and the characters follow without a
    // terminator: ten letters give 0a000000 and ten bytes, 14 in all.
    for (const Case& c : {Case{"", "00000000"}, Case{"Limfjorden", "0a0000004c696d666a6f7264656e"}}) {
        const auto bytes = writeAndRead([&](std::FILE* f) { return FastPlotDB::_writeString(f, c.text); });
        EXPECT_EQ(bytes, hexBytes(c.hex)) << c.text;
        const std::string path = tempPath("description.dat");
        writeFile(path, bytes);
        FilePtr file = openFile(path, "rb");
        // The string starts with some text so that the empty case proves it is overwritten and not
        // just left alone.
        std::string back = "unchanged";
        EXPECT_TRUE(FastPlotDB::_readString(file.get(), back));
        EXPECT_EQ(back, c.text);
    }
}

TEST(DescriptionFile, CountsThatDoNotFitTheFileAreRefused) {
    const std::string path = tempPath("description.dat");
    // A negative count is the empty text; a count beyond the file is refused
    // before anything is allocated.
    writeFile(path, hexBytes("f6ffffff"));
    {
        FilePtr file = openFile(path, "rb");
        std::string back = "x";
        // The bytes f6 ff ff ff are -10. This counts as success and empties the string, while a
        // refused count below leaves it as it was.
        EXPECT_TRUE(FastPlotDB::_readString(file.get(), back));
        EXPECT_EQ(back, "");
    }
    // Both files hold a single character, behind a count of 2147483647 and of 5.
    for (const char* hex : {"ffffff7f41", "0500000041"}) {
        writeFile(path, hexBytes(hex));
        FilePtr file = openFile(path, "rb");
        std::string back = "kept";
        EXPECT_FALSE(FastPlotDB::_readString(file.get(), back)) << hex;
        EXPECT_EQ(back, "kept");
    }
}

// New records draw their key bytes from one seeded generator, the minimal
// standard one, from whichever thread makes them: every draw is one step of
// its sequence, none lost or repeated.
TEST(KeyBytes, DrawsFromThreadsAtOnceAreStepsOfTheSeededSequence) {
    constexpr int kThreads = 4;
    constexpr int kDraws = 5000;
    std::minstd_rand reference(12345u);
    // Which thread gets which step is left to chance, so the draws are compared as a multiset:
    // order is ignored, but how often each value occurs is not.
    std::multiset<int> expected;
    for (int i = 0; i < kThreads * kDraws; ++i) expected.insert(static_cast<int>((reference() >> 7) & 0xFFu));
    seedKeyByteGenerator(12345u);
    // The outer vector gets its full size before the threads start. Each thread then appends to
    // its own inner vector, so they share nothing but the generator.
    std::vector<std::vector<int>> drawn(kThreads);
    {
        // std::jthread joins in its destructor, so the end of this block waits for all draws
        // before they are collected.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&drawn, t] {
                for (int i = 0; i < kDraws; ++i) drawn[static_cast<std::size_t>(t)].push_back(drawKeyByte());
            });
    }
    std::multiset<int> got;
    for (const auto& d : drawn) got.insert(d.begin(), d.end());
    EXPECT_TRUE(got == expected);
    // One thread alone follows the sequence in order.
    seedKeyByteGenerator(7u);
    std::minstd_rand again(7u);
    // A key byte is bits 7 to 14 of the generator's value. Seed 7 first gives 7 * 48271 = 337897;
    // shifted right by 7 that is 2639, and its low eight bits are 79.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(drawKeyByte(), static_cast<std::uint8_t>((again() >> 7) & 0xFFu));
}
