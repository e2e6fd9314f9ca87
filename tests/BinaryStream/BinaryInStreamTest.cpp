/*
 * Tests how BinaryInStream reads zero-terminated texts and fixed-size values from a stream it does
 * not own. The two differ on short input: a text without its zero throws, while a short fixed-size
 * value only sets the stream's error flags. Looking at the underlying stream afterwards shows how
 * many bytes a read consumed.
 */
#include "BinaryStream/BinaryInStream.h"

#include "Exceptions/BinaryStreamException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

namespace {

std::istringstream bytes(const std::string& data) { return std::istringstream(data, std::ios::in | std::ios::binary); }

} // namespace

TEST(BinaryInStreamTest, ZeroTerminatedTexts) {
    struct Case {
        std::string data;
        std::string text;
        int next; // the byte after the zero, -1 at the end
    };
    // Lengths are given explicitly because a plain literal would end at its first zero.
    const Case cases[] = {
        {std::string("AB\0C", 4), "AB", 'C'},
        {std::string("\0X", 2), "", 'X'},
        {std::string("\xB0N\0", 3), "\xB0N", -1}, // bytes are taken as they stand
        {std::string(5000, 'k') + std::string(1, '\0'), std::string(5000, 'k'), -1},
    };
    for (const Case& c : cases) {
        auto in = bytes(c.data);
        BinaryInStream stream(in);
        // The old content must be replaced, which matters most for the empty text, where no
        // character is stored.
        std::string text = "old";
        stream.read(text);
        EXPECT_EQ(text, c.text);
        // The next byte shows that the zero was consumed and nothing after it.
        EXPECT_EQ(in.get(), c.next == -1 ? std::char_traits<char>::eof() : c.next);
    }
}

TEST(BinaryInStreamTest, EndOfDataInsideATextThrows) {
    for (const std::string& data : {std::string("AB"), std::string()}) {
        auto in = bytes(data);
        BinaryInStream stream(in);
        std::string text;
        try {
            stream.read(text);
            FAIL() << "nothing thrown for \"" << data << "\"";
        } catch (const BinaryStreamException& e) {
            // What was read before the end stays in the text: "AB", or nothing for empty data.
            EXPECT_EQ(text, data);
            EXPECT_EQ(e.getFile(), "ZelvoCLibrary/BinaryStream/BinaryInStream");
            EXPECT_EQ(e.getFunction(), "BinaryInStream::read");
            EXPECT_EQ(e.getLine(), 70);
            EXPECT_THAT(e.getReport(), ::testing::StartsWith("BinaryStreamException : ZelvoCException:\n"));
            EXPECT_THAT(e.getReport(), ::testing::EndsWith("\nMessage = unexpected eof"));
        }
    }
}

TEST(BinaryInStreamTest, FailedStreamEndsATextInsteadOfLooping) {
    auto in = bytes(std::string("AB\0", 3));
    // The zero is there but cannot be reached: a failed stream delivers no more bytes and does not
    // set eof, so a loop that waits only for one of those would never end.
    in.setstate(std::ios::failbit);
    BinaryInStream stream(in);
    std::string text;
    EXPECT_THROW(stream.read(text), BinaryStreamException);
}

TEST(BinaryInStreamTest, FixedSizeValuesInMemoryOrder) {
    // 15 bytes: 4 + 8 + 1 + 2. In little-endian order 01 02 03 04 gives 0x04030201, and FE FF
    // gives 0xFFFE, which is -2 as a signed 16-bit value.
    const std::string data("\x01\x02\x03\x04"
                           "\x00\x00\x00\x00\x00\x00\xF8\x3F" // 1.5
                           "\xFF"
                           "\xFE\xFF",
                           15);
    auto in = bytes(data);
    BinaryInStream stream(in);
    std::int32_t i = 0;
    double d = 0;
    std::uint8_t b = 0;
    std::int16_t s = 0;
    stream.read(i);
    stream.read(d);
    stream.read(b);
    stream.read(s);
    EXPECT_EQ(i, 0x04030201);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(b, 0xFF);
    EXPECT_EQ(s, -2);
    EXPECT_TRUE(in.good());
    // Reading does not move the index; only setIndex() changes it in these tests.
    EXPECT_EQ(stream.getIndex(), 0);
}

TEST(BinaryInStreamTest, ShortFixedSizeReadFailsTheStreamWithoutThrowing) {
    // Two bytes for a four-byte value: the caller has to look at the stream to notice, as nothing
    // is thrown.
    auto in = bytes(std::string("\x01\x02", 2));
    BinaryInStream stream(in);
    std::int32_t value = 0;
    EXPECT_NO_THROW(stream.read(value));
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(stream.getStream().eof());
}

TEST(BinaryInStreamTest, WrapperLeavesTheStreamOpenAndCarriesTheIndex) {
    auto in = bytes(std::string("\x07\x08", 2));
    {
        BinaryInStream stream(in);
        EXPECT_EQ(stream.getIndex(), 0);
        // The index is only a number carried along. Setting it to 17 does not seek, so the next
        // byte read is still the first.
        stream.setIndex(17);
        EXPECT_EQ(stream.getIndex(), 17);
        std::uint8_t first = 0;
        stream.read(first);
        EXPECT_EQ(first, 7);
    }
    EXPECT_EQ(in.get(), 8);
}
