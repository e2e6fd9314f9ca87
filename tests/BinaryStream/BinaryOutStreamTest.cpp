/*
 * Tests that BinaryOutStream writes values as their raw bytes, flushes when it is destroyed and
 * leaves the underlying stream usable. Each wrapper lives in its own block, so the checks run
 * after its destructor. The last test reads the bytes back through BinaryInStream.
 */
#include "BinaryStream/BinaryOutStream.h"

#include "BinaryStream/BinaryInStream.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

TEST(BinaryOutStreamTest, RawBytesInMemoryOrder) {
    std::ostringstream out(std::ios::out | std::ios::binary);
    {
        BinaryOutStream stream(out);
        EXPECT_EQ(stream.getIndex(), 0);
        stream.write(std::int32_t{0x04030201});
        stream.write(1.5);
        stream.write(std::uint8_t{0xFF});
        const std::string name = "Kort";
        // The extra 1 writes the closing zero too, so the total is 4 + 8 + 1 + 5 = 18 bytes.
        stream.write(name.c_str(), name.size() + 1);
    }
    EXPECT_EQ(out.str(), std::string("\x01\x02\x03\x04"
                                     "\x00\x00\x00\x00\x00\x00\xF8\x3F"
                                     "\xFF"
                                     "Kort\0",
                                     18));
}

TEST(BinaryOutStreamTest, DestructorFlushesAndLeavesTheFileOpen) {
    const auto path = zelvo::test::freshDir("out") / "values.bin";
    std::ofstream file(path, std::ios::out | std::ios::binary);
    {
        BinaryOutStream stream(file);
        stream.write(std::int32_t{-1});
    }
    // The file is still open, so its 4 bytes are on disk only because the wrapper flushed them.
    EXPECT_EQ(std::filesystem::file_size(path), 4u);
    ASSERT_TRUE(file.is_open());
    file.put('\x05');
    file.close();
    EXPECT_EQ(std::filesystem::file_size(path), 5u);
}

TEST(BinaryOutStreamTest, WhatIsWrittenReadsBack) {
    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        BinaryOutStream out(buffer);
        out.write(std::int32_t{-123456});
        out.write(63.4375f);
        const std::string text = "Sjælland";
        // Without the closing zero, the text read would swallow the first zero byte of the double
        // and shift the value after it.
        out.write(text.c_str(), text.size() + 1);
        out.write(-0.25);
    }
    BinaryInStream in(buffer);
    std::int32_t i = 0;
    float f = 0;
    std::string text;
    double d = 0;
    in.read(i);
    in.read(f);
    in.read(text);
    in.read(d);
    EXPECT_EQ(i, -123456);
    // 63.4375 and -0.25 are exact in binary, so they can be compared for equality.
    EXPECT_EQ(f, 63.4375f);
    EXPECT_EQ(text, "Sjælland");
    EXPECT_EQ(d, -0.25);
    EXPECT_TRUE(buffer.good());
}
