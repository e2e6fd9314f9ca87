/*
 * Checks the on-disk form of single soundings and the running averages built from them. Records go
 * through encode or write into a buffer or a temporary file, and the raw bytes are compared with
 * those of the doubles in memory before or instead of reading them back. The bin tests add and
 * remove records and follow the count, the sums and the flags valid and dirty. Version 2 of the
 * format adds a type byte at the end of a record, so the round-trip tests run over both versions.
 */
#include "DepthDB/DepthRecord.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

// Closing in the destructor covers a failed ASSERT that leaves a test early. The default mode w+b
// lets one handle write a record and, after a rewind, read it back.
struct TempFileHandle {
    explicit TempFileHandle(const char* mode = "w+b") {
        path = (zelvo::test::freshDir("rec") / "r.bin").string();
        file = std::fopen(path.c_str(), mode);
    }
    ~TempFileHandle() {
        if (file) std::fclose(file);
    }
    std::vector<unsigned char> bytes() {
        // A second stream reads the file, so bytes still buffered in the first must reach the file
        // before. The first stream keeps its position, which is why tests rewind before they read
        // through it.
        std::fflush(file);
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    std::string path;
    std::FILE* file = nullptr;
};

std::vector<unsigned char> doubleBytes(double v) {
    std::vector<unsigned char> out(8);
    std::memcpy(out.data(), &v, 8);
    return out;
}

// Replaces the scramble bytes set by the constructor with three different non-zero values, so that
// a swapped or skipped byte shows in the output. Type 1 can be told from the default 0.
DepthRecord sample() {
    DepthRecord r(56.123456789, -7.987654321, 23.5);
    r.scramble[0] = 0x5A;
    r.scramble[1] = 0xC3;
    r.scramble[2] = 0x0F;
    r.type = 1;
    return r;
}

} // namespace

TEST(DepthRecordTest, NewRecordsHaveTypeZeroAndTheirOwnScrambleBytes) {
    DepthRecord blank;
    EXPECT_EQ(blank.type, 0);
    EXPECT_EQ(blank.latitude, 0.0);
    EXPECT_EQ(blank.depth, 0.0);
    // Fresh bytes per record: among many records the bytes are not all alike.
    bool differ = false;
    DepthRecord first(1, 2, 3);
    // Two records may get the same three bytes by chance, so one difference in up to 20 tries is
    // enough.
    for (int i = 0; i < 20 && !differ; ++i) {
        DepthRecord other(1, 2, 3);
        differ = std::memcmp(first.scramble, other.scramble, 3) != 0;
    }
    EXPECT_TRUE(differ);
}

// The file layout: scramble bytes, both coordinates with only bytes 3..5 changed,
// the plain depth, the type byte last (version 2 only).
TEST(DepthRecordTest, Version2LayoutIs28BytesWithOnlyCoordinateBytes3To5Scrambled) {
    const DepthRecord r = sample();
    TempFileHandle f;
    ASSERT_TRUE(r.write(f.file, 2));
    const auto bytes = f.bytes();
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[1], 0xC3);
    EXPECT_EQ(bytes[2], 0x0F);
    const auto lat = doubleBytes(r.latitude);
    const auto lon = doubleBytes(r.longitude);
    const auto depth = doubleBytes(r.depth);
    for (int i = 0; i < 8; ++i) {
        // XOR leaves a byte unchanged only for a scramble byte of 0, and sample() has none, so
        // these must differ. Latitude starts at 3, longitude at 3 + 8 = 11, depth at 19 and the
        // type at 27.
        if (i >= 3 && i <= 5) {
            EXPECT_NE(bytes[3 + i], lat[i]) << "latitude byte " << i;
            EXPECT_NE(bytes[11 + i], lon[i]) << "longitude byte " << i;
        } else {
            EXPECT_EQ(bytes[3 + i], lat[i]) << "latitude byte " << i;
            EXPECT_EQ(bytes[11 + i], lon[i]) << "longitude byte " << i;
        }
        EXPECT_EQ(bytes[19 + i], depth[i]) << "depth byte " << i;
    }
    EXPECT_EQ(bytes[27], 1);
}

// Freezes the fixed assignment of scramble bytes to coordinate bytes: files
// written by earlier builds must stay readable.
TEST(DepthRecordTest, ScrambleAssignmentIsFrozen) {
    const DepthRecord r = sample();
    unsigned char bytes[28];
    r.encode(bytes, 2);
    const auto lat = doubleBytes(r.latitude);
    const auto lon = doubleBytes(r.longitude);
    EXPECT_EQ(bytes[3 + 3], lat[3] ^ 0x5A);
    EXPECT_EQ(bytes[3 + 4], lat[4] ^ 0xC3);
    EXPECT_EQ(bytes[3 + 5], lat[5] ^ 0x0F);
    // Longitude takes the scramble bytes in the order 2, 0, 1, while latitude takes them as 0, 1,
    // 2.
    EXPECT_EQ(bytes[11 + 3], lon[3] ^ 0x0F);
    EXPECT_EQ(bytes[11 + 4], lon[4] ^ 0x5A);
    EXPECT_EQ(bytes[11 + 5], lon[5] ^ 0xC3);
}

TEST(DepthRecordTest, WrittenAndReadBackBitForBitInBothVersions) {
    for (int version : {1, 2}) {
        const DepthRecord r = sample();
        TempFileHandle f;
        ASSERT_TRUE(r.write(f.file, version));
        EXPECT_EQ(f.bytes().size(), DepthRecord::fileSize(version));
        std::rewind(f.file);
        DepthRecord back;
        ASSERT_TRUE(back.read(f.file, version));
        EXPECT_EQ(std::memcmp(&back.latitude, &r.latitude, 8), 0);
        EXPECT_EQ(std::memcmp(&back.longitude, &r.longitude, 8), 0);
        EXPECT_EQ(back.depth, r.depth);
        EXPECT_EQ(std::memcmp(back.scramble, r.scramble, 3), 0);
        // A version-1 record carries no type: a new record keeps its 0.
        EXPECT_EQ(back.type, version >= 2 ? 1 : 0) << "version " << version;
    }
}

TEST(DepthRecordTest, SamePositionWithOtherScrambleBytesGivesOtherFileBytes) {
    DepthRecord a = sample();
    DepthRecord b = sample();
    // Scramble byte 0 goes into latitude byte 3 and longitude byte 4, byte 2 into latitude byte 5
    // and longitude byte 3, so both coordinates change in the file.
    b.scramble[0] ^= 0xFF;
    b.scramble[2] ^= 0x11;
    unsigned char ea[28], eb[28];
    a.encode(ea, 2);
    b.encode(eb, 2);
    EXPECT_NE(std::memcmp(ea + 3, eb + 3, 8), 0);
    EXPECT_NE(std::memcmp(ea + 11, eb + 11, 8), 0);
    EXPECT_EQ(std::memcmp(ea + 19, eb + 19, 8), 0);
}

TEST(DepthRecordTest, ShortReadReportsFalseAndKeepsTheFieldsNotRead) {
    const DepthRecord r = sample();
    TempFileHandle f;
    unsigned char bytes[28];
    r.encode(bytes, 2);
    std::fwrite(bytes, 1, 15, f.file); // scramble bytes and latitude only
    std::rewind(f.file);
    // The 15 bytes end after the first 4 of longitude. Longitude and depth must therefore keep the
    // 2.0 and 3.0 given here, with no half-read value stored.
    DepthRecord back(1.0, 2.0, 3.0);
    EXPECT_FALSE(back.read(f.file, 2));
    EXPECT_EQ(back.latitude, r.latitude);
    EXPECT_EQ(back.longitude, 2.0);
    EXPECT_EQ(back.depth, 3.0);
}

TEST(DepthRecordTest, ValidityTable) {
    struct Case {
        double lat, lon, depth;
        int type;
        bool valid;
    };
    // The rows sit close to the limits: latitude passes at 89.9 and fails at 89.95, depth must lie
    // strictly between -40000 and 40000, and types 0 to 2 pass while 3 and above fail.
    const Case cases[] = {
        {89.9, 10, 5, 0, true},      {-89.9, -180, 5, 0, true}, {89.95, 10, 5, 0, false},
        {10, 180.0001, 5, 0, false}, {10, 10, -40000, 0, false}, {10, 10, 40000, 0, false},
        {10, 10, 39999.99, 0, true}, {10, 10, -39999.99, 1, true}, {10, 10, 5, 2, true},
        {10, 10, 5, 3, false},       {10, 10, 5, 4, false},     {10, 10, 5, 200, false},
    };
    for (const Case& c : cases) {
        DepthRecord r(c.lat, c.lon, c.depth);
        r.type = static_cast<std::uint8_t>(c.type);
        EXPECT_EQ(r.isValid(), c.valid) << c.lat << " " << c.lon << " " << c.depth << " type " << c.type;
    }
}

TEST(DepthRecordTest, SourceNames) {
    const std::pair<int, const char*> names[] = {{0, "user"},     {1, "common db"}, {2, "C-Map"},  {3, "SRTM"},
                                                 {4, "exported"}, {5, "unknown"},   {-1, "unknown"}};
    for (const auto& [type, name] : names) EXPECT_EQ(depthSourceName(type), name) << type;
}

TEST(DepthBinTest, AveragesRemovesAndBecomesInvalidAgain) {
    DepthBin bin;
    EXPECT_FALSE(bin.valid);
    EXPECT_TRUE(bin.dirty);
    EXPECT_THROW(bin.getAverage(), std::invalid_argument);

    const DepthRecord shallow(50.0, 10.0, 10.0);
    const DepthRecord deep(52.0, 12.0, 20.0);
    bin.addDepth(shallow);
    bin.addDepth(deep);
    EXPECT_EQ(bin.count, 2);
    EXPECT_DOUBLE_EQ(bin.getAverage().depth, 15.0);
    EXPECT_DOUBLE_EQ(bin.getAverage().latitude, 51.0);
    EXPECT_DOUBLE_EQ(bin.getAverage().longitude, 11.0);
    EXPECT_FALSE(bin.dirty);

    // Removal subtracts from the sums and marks the average as stale: (10 + 20 - 20) / 1 = 10.
    bin.removeDepth(deep);
    EXPECT_TRUE(bin.dirty);
    EXPECT_DOUBLE_EQ(bin.getAverage().depth, 10.0);
    EXPECT_DOUBLE_EQ(bin.getAverage().latitude, 50.0);

    bin.removeDepth(shallow);
    EXPECT_FALSE(bin.valid);
    EXPECT_EQ(bin.count, 0);
    EXPECT_EQ(bin.sums.depth, 0.0);
    EXPECT_THROW(bin.getAverage(), std::invalid_argument);
    // Nothing more to remove.
    bin.removeDepth(shallow);
    // Removing from an empty bin must not take the count to -1.
    EXPECT_EQ(bin.count, 0);
}

TEST(DepthBinTest, DepthsOutsideTheOpenRangeAreLeftOut) {
    for (double depth : {40000.0, -40000.0, -50000.0, 1e300}) {
        DepthBin bin;
        bin.addDepth(DepthRecord(50, 10, depth));
        EXPECT_FALSE(bin.valid) << depth;
        EXPECT_EQ(bin.count, 0) << depth;
    }
    DepthBin bin;
    bin.addDepth(DepthRecord(50, 10, 7));
    // A depth that adding leaves out must be left out on removal too, or the count would drop for
    // a sounding it never included.
    bin.removeDepth(DepthRecord(50, 10, 40000));
    EXPECT_EQ(bin.count, 1);
}

TEST(DepthBinTest, FileFormIs62BytesInVersion2And60InVersion1AndReadsBack) {
    for (int version : {1, 2}) {
        DepthBin bin;
        bin.addDepth(DepthRecord(50, 10, 10));
        bin.addDepth(DepthRecord(51, 11, 30));
        // Computes an average of 20 and clears dirty, so the next sounding leaves a bin whose
        // stored average and sums disagree.
        bin.getAverage();
        bin.addDepth(DepthRecord(52, 12, 50)); // dirty again
        TempFileHandle f;
        ASSERT_TRUE(bin.write(f.file, version));
        const auto bytes = f.bytes();
        // One valid byte, a 4-byte count, one dirty byte and two records, average and sums: 6 + 2
        // * 28 = 62, or 6 + 2 * 27 = 60 without the type bytes.
        ASSERT_EQ(bytes.size(), version >= 2 ? 62u : 60u);
        EXPECT_EQ(bytes[0], 1);
        std::int32_t count;
        std::memcpy(&count, bytes.data() + 1, 4);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(bytes[5], 1);
        std::rewind(f.file);
        DepthBin back;
        ASSERT_TRUE(back.read(f.file, version));
        EXPECT_EQ(back.valid, bin.valid);
        EXPECT_EQ(back.count, bin.count);
        EXPECT_EQ(back.dirty, bin.dirty);
        EXPECT_EQ(back.average.depth, bin.average.depth);
        EXPECT_EQ(back.sums.latitude, bin.sums.latitude);
        EXPECT_EQ(back.sums.depth, bin.sums.depth);
        // Comes last because getAverage clears dirty. The restored flag makes it work from the
        // sums: (10 + 30 + 50) / 3 = 30.
        EXPECT_DOUBLE_EQ(back.getAverage().depth, 30.0);
    }
}
