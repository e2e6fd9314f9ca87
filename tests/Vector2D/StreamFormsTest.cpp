/*
 * Pins the byte forms in which positions, time stamps and line attributes are stored, and how
 * reading them fails. Values are written to string streams, compared byte by byte and read back.
 * Positions depend on a scramble index kept by the stream object, so reader and writer must both
 * start fresh and handle the values in the same order. Two kinds of failure are kept apart: data
 * that ends early only marks the stream as failed, while a source that throws leads to a
 * KDTReadException.
 */
#include "BinaryStream/BinaryInStream.h"
#include "BinaryStream/BinaryOutStream.h"
#include "Exceptions/KDTReadException.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/ColorRGBA.h"
#include "Vector2D/GeoPos.h"
#include "Vector2D/PositionScramble.h"
#include "Vector2D/UserLineAttributes.h"
#include "Vector2D/UserLineBrushAttributes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Unsigned bytes let a value such as 0xC8 compare equal whether or not plain char is signed.
Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A byte source whose read of a chosen byte throws.
class ThrowingBuffer : public std::streambuf {
public:
    // No get area is ever set up, so each byte request reaches the two overrides below and the
    // throw comes at exactly the chosen byte.
    ThrowingBuffer(std::string data, std::size_t throwAt) : data(std::move(data)), throwAt(throwAt) {}

protected:
    // Looks at the current byte without moving on. The throw is tested before the end of data, so
    // a position equal to the size throws too.
    int_type underflow() override {
        if (pos == throwAt) throw std::runtime_error("device gone");
        if (pos >= data.size()) return traits_type::eof();
        // The conversion keeps a 0xFF byte from being mistaken for end of file.
        return traits_type::to_int_type(data[pos]);
    }
    // The inherited version would take the byte from the get area, which doesn't exist here, so
    // this one has to advance the position itself. It stays put at the end of data.
    int_type uflow() override {
        const int_type c = underflow();
        if (!traits_type::eq_int_type(c, traits_type::eof())) ++pos;
        return c;
    }

private:
    std::string data;
    std::size_t throwAt;
    std::size_t pos = 0;
};

// The order is part of the fixture: each position is scrambled according to the ones before it, so
// reordering or inserting an entry changes the bytes that follow.
const GeoPos kGoldenPositions[] = {GeoPos(55.5, 12.25, true, 10.0), GeoPos(-33.9, 18.4, true, 0.0),
                                   GeoPos(0.0, 0.0, true, -5.5), GeoPos(89.999, -179.999, true, 1234.5)};

// If the file can't be opened the result is an empty string, which the size check in the writing
// test reports.
std::string goldenFile() {
    std::ifstream in(VECTOR2D_GOLDEN_DIR "/geopos-stream.bin", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The scramble tables are frozen: files written with them are read only with them.
TEST(GeoPosStreamTest, WritesTheFrozenScrambledForm) {
    std::ostringstream out(std::ios::binary);
    {
        BinaryOutStream stream(out);
        // A single stream writes all four positions, so the scramble index runs on between them.
        // Four times three doubles of 8 bytes make the 96 bytes expected below.
        for (const GeoPos& p : kGoldenPositions) p.write(stream);
    }
    const std::string golden = goldenFile();
    ASSERT_EQ(golden.size(), 96u);
    EXPECT_EQ(bytesOf(out.str()), bytesOf(golden));
}

TEST(GeoPosStreamTest, ReadsTheFrozenFormBack) {
    std::istringstream in(goldenFile(), std::ios::binary);
    BinaryInStream stream(in);
    for (const GeoPos& expected : kGoldenPositions) {
        GeoPos p;
        p.read(stream);
        // Latitude and longitude have had an offset added and taken away again, so they may differ
        // by rounding. The height is stored unchanged and must match exactly.
        EXPECT_NEAR(p.getLat(), expected.getLat(), 1e-12);
        EXPECT_NEAR(p.getLon(), expected.getLon(), 1e-12);
        EXPECT_EQ(p.getHeight(), expected.getHeight());
        EXPECT_FALSE(p.isMercatorValid());
        EXPECT_FALSE(p.isCartesianValid());
    }
    EXPECT_FALSE(in.fail());
}

TEST(GeoPosStreamTest, EachPositionTakesTheNextTwoStepsOfTheChain) {
    std::ostringstream out(std::ios::binary);
    BinaryOutStream stream(out);
    const GeoPos p(10.0, 20.0, true, 3.0);
    p.write(stream);
    // A new stream starts at index 0. The first step serves the latitude and the second the
    // longitude; the height uses none, so two positions take four steps.
    const std::int32_t first = nextScrambleIndex(0);
    const std::int32_t second = nextScrambleIndex(first);
    EXPECT_EQ(stream.getIndex(), second);
    p.write(stream);
    EXPECT_EQ(stream.getIndex(), nextScrambleIndex(nextScrambleIndex(second)));

    const std::string bytes = out.str();
    ASSERT_EQ(bytes.size(), 48u);
    double lat1 = 0, lat2 = 0, height = 0;
    // Each position fills 24 bytes: latitude at 0, longitude at 8, height at 16. The second
    // latitude therefore starts at 24.
    std::memcpy(&lat1, bytes.data(), 8);
    std::memcpy(&height, bytes.data() + 16, 8);
    std::memcpy(&lat2, bytes.data() + 24, 8);
    EXPECT_EQ(lat1, 10.0 + static_cast<double>(scrambleOffset(first)));
    EXPECT_EQ(height, 3.0); // the height is plain
    EXPECT_NE(lat1, lat2);  // the same position scrambles differently the second time
}

TEST(GeoPosStreamTest, ReadDoesNotClampAndAShortReadLeavesTheStreamFailed) {
    std::ostringstream out(std::ios::binary);
    {
        // A latitude beyond the range, scrambled as a writer would.
        BinaryOutStream raw(out);
        // The offsets are those of the first and second step from index 0, which the reading
        // stream will take off again.
        const double bigLat = 95.0 + scrambleOffset(nextScrambleIndex(0));
        const double lon = 0.0 + scrambleOffset(nextScrambleIndex(nextScrambleIndex(0)));
        raw.write(bigLat);
        raw.write(lon);
        raw.write(0.0);
    }
    std::istringstream in(out.str(), std::ios::binary);
    BinaryInStream stream(in);
    GeoPos p;
    p.read(stream);
    EXPECT_NEAR(p.getLat(), 95.0, 1e-12);

    // Twelve bytes hold the latitude and half of the longitude. The height never arrives, so q
    // must keep its 3.0.
    std::istringstream shortIn(out.str().substr(0, 12), std::ios::binary);
    BinaryInStream shortStream(shortIn);
    GeoPos q(1.0, 2.0, true, 3.0);
    q.read(shortStream);
    EXPECT_TRUE(shortIn.fail());
    EXPECT_EQ(q.getHeight(), 3.0);
}

TEST(TimeStampStreamTest, SixPlainBytesBothWays) {
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so this is March 2008. The stored form
    // keeps 108 for the year but writes the month as 3, in the order hour, minute, second, day,
    // month, year.
    when.tm_year = 108;
    when.tm_mon = 2;
    when.tm_mday = 15;
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_sec = 9;
    const TimeStamp stamp(when);
    std::ostringstream out(std::ios::binary);
    {
        BinaryOutStream stream(out);
        stamp.write(stream);
    }
    EXPECT_EQ(bytesOf(out.str()), (Bytes{14, 5, 9, 15, 3, 108}));

    std::istringstream in(out.str(), std::ios::binary);
    BinaryInStream stream(in);
    // Starts from another date, so a read that changed nothing would show.
    TimeStamp back(100, 1, 1);
    back.read(stream);
    EXPECT_EQ(back.getDigitText(), "20080315140509");
}

TEST(TimeStampStreamTest, AThrowingStreamBecomesAKDTReadException) {
    ThrowingBuffer buffer(std::string("\x0E\x05\x09\x0F\x03\x6C", 6), 3);
    std::istream in(&buffer);
    // An istream catches what its buffer throws and sets badbit; it rethrows only if badbit is in
    // the exception mask. Without this line the error would not reach the read method as an
    // exception.
    in.exceptions(std::ios::badbit);
    BinaryInStream stream(in);
    TimeStamp stamp;
    try {
        stamp.read(stream);
        FAIL() << "no exception";
    } catch (const KDTReadException& e) {
        EXPECT_EQ(e.getMessage(), "error reading TimeStamp");
        EXPECT_EQ(e.getFunction(), "TimeStamp::read");
    }
}

TEST(LineAttributesStreamTest, TwelveBytesAndBack) {
    const UserLineAttributes line(3, 2, ColorRGBA(255, 128, 0, 200));
    std::ostringstream out(std::ios::binary);
    {
        BinaryOutStream stream(out);
        line.write(stream);
    }
    // Style and width are 32-bit integers with the low byte first, followed by one byte each for
    // red, green, blue and alpha. The brush form below has one integer and two colours, also 12
    // bytes.
    EXPECT_EQ(bytesOf(out.str()), (Bytes{3, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0x80, 0x00, 0xC8}));
    std::istringstream in(out.str(), std::ios::binary);
    BinaryInStream stream(in);
    UserLineAttributes back;
    back.read(stream);
    EXPECT_EQ(back, line);

    const UserLineBrushAttributes brush(52, ColorRGBA(1, 2, 3, 4), ColorRGBA(5, 6, 7, 8));
    std::ostringstream brushOut(std::ios::binary);
    {
        BinaryOutStream s(brushOut);
        brush.write(s);
    }
    EXPECT_EQ(bytesOf(brushOut.str()), (Bytes{52, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    std::istringstream brushIn(brushOut.str(), std::ios::binary);
    BinaryInStream s(brushIn);
    UserLineBrushAttributes brushBack;
    brushBack.read(s);
    EXPECT_EQ(brushBack, brush);
}

// Values out of range are replaced instead of rejected: style 9 becomes 0, width 7 becomes 1 and
// fill style 60 becomes -1.
TEST(LineAttributesStreamTest, ReadingNormalisesOddValues) {
    // Style 9, width 7, fill style 60.
    const std::string line("\x09\0\0\0\x07\0\0\0\x01\x02\x03\x04", 12);
    std::istringstream in(line, std::ios::binary);
    BinaryInStream stream(in);
    UserLineAttributes a;
    a.read(stream);
    EXPECT_EQ(a.getLineStyle(), 0);
    EXPECT_EQ(a.getWidthCode(), 1);

    // The length is passed because the literal contains zero bytes, at which a plain C string
    // would end.
    const std::string brush("\x3C\0\0\0\x01\x02\x03\x04\x05\x06\x07\x08", 12);
    std::istringstream brushIn(brush, std::ios::binary);
    BinaryInStream brushStream(brushIn);
    UserLineBrushAttributes b;
    b.read(brushStream);
    EXPECT_EQ(b.getFillStyle(), -1);
}

// Bytes 0 to 3 hold the style and 4 to 7 the width, so byte 9 falls in the colour. In the brush
// form the colours start at byte 4, and byte 10 falls in the second one. The outer read must not
// replace the colour's message with its own.
TEST(LineAttributesStreamTest, FailuresBecomeKDTReadExceptionsWithTheirOwnMessages) {
    struct Case {
        std::size_t throwAt;
        bool brush;
        const char* message;
        const char* function;
    } cases[] = {
        {1, false, "error reading UserLineAttributes", "UserLineAttributes::read"}, // inside the style
        {9, false, "error reading ColorRGBA", "ColorRGBA::read"}, // inside the colour: passes through unchanged
        {2, true, "error reading UserLineBrushAttributes", "UserLineBrushAttributes::read"},
        {10, true, "error reading ColorRGBA", "ColorRGBA::read"},
    };
    for (const Case& c : cases) {
        ThrowingBuffer buffer(std::string(12, '\x01'), c.throwAt);
        std::istream in(&buffer);
        in.exceptions(std::ios::badbit);
        BinaryInStream stream(in);
        try {
            if (c.brush) {
                UserLineBrushAttributes b;
                b.read(stream);
            } else {
                UserLineAttributes a;
                a.read(stream);
            }
            // Unlike FAIL, this doesn't return from the test, so the remaining cases still run.
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const KDTReadException& e) {
            EXPECT_EQ(e.getMessage(), c.message);
            EXPECT_EQ(e.getFunction(), c.function);
            // A find result of 0 means that the path begins with this text.
            EXPECT_EQ(e.getFile().find("ZelvoCLibrary/FastPlot/"), 0u) << e.getFile();
        }
    }
}

TEST(LineAttributesStreamTest, AShortReadRaisesNothingAndLeavesTheStreamFailed) {
    // Six bytes hold the whole style and half of the width. The stream has no exception mask, so
    // the shortage only sets its fail state, and the style already read remains.
    std::istringstream in(std::string("\x03\0\0\0\x02\0", 6), std::ios::binary);
    BinaryInStream stream(in);
    UserLineAttributes a;
    EXPECT_NO_THROW(a.read(stream));
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(a.getLineStyle(), 3);
}

} // namespace
