#pragma once
// One sounding of the depth database and the running average of many.
//
// File form of a record (little-endian, IEEE doubles):
//   0  3 scramble bytes
//   3  8 latitude, bytes 3..5 combined with the scramble bytes
//  11  8 longitude, bytes 3..5 combined with the scramble bytes
//  19  8 depth, plain
//  27  1 source type (only in files of version 2 and later)
// A record is 27 bytes in a version-1 file and 28 bytes from version 2 on.
// "depths.dat" and the depth exchange files are an int32 version followed by
// records back to back; a record is addressed by the byte offset of its start.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class DepthRecord {
public:
    // Fresh scramble bytes, type 0 and zero values.
    DepthRecord();
    // Fresh scramble bytes, type 0 (a user sounding).
    DepthRecord(double latitude, double longitude, double depth);

    // Writes the file form of the version at the file's position; true when every
    // byte was written.
    bool write(std::FILE* file, int version) const;
    // Reads the file form of the version and removes the scrambling; the type is
    // read only from version 2 on. After a short read the fields not read keep
    // their values. True when the whole record was read.
    bool read(std::FILE* file, int version);

    // The file form in memory: encode fills fileSize(version) bytes, decode reads
    // them (the type only from version 2 on).
    void encode(unsigned char* bytes, int version) const;
    void decode(const unsigned char* bytes, int version);

    // |latitude| <= 89.9, |longitude| <= 180, -40000 < depth < 40000 and type 0, 1 or 2.
    bool isValid() const;

    // Bytes of one record in a file of the version: 27 below version 2, else 28.
    static std::size_t fileSize(int version) { return version >= 2 ? 28u : 27u; }

    std::uint8_t scramble[3];
    std::uint8_t type = 0;
    double latitude = 0.0;
    double longitude = 0.0;
    double depth = 0.0;
};

// The depth the database writes over a deleted record.
inline constexpr double DeletedDepth = 40000.0;
// The version of every depth file this program creates.
inline constexpr std::int32_t CurrentDepthFileVersion = 2;

// True for -40000 < depth < 40000: the depths that averages count.
inline bool isDepthInRange(double depth) { return depth > -DeletedDepth && depth < DeletedDepth; }

// Source types of a record.
enum DepthSourceType : std::uint8_t {
    DepthSourceUser = 0,
    DepthSourceCommonDB = 1,
    DepthSourceCMap = 2,
    DepthSourceSRTM = 3,
    DepthSourceExported = 4,
};

// "user", "common db", "C-Map", "SRTM", "exported", else "unknown".
std::string depthSourceName(int type);

// The record as the user-plot store builds it for the depth database.
using DepthPoint = DepthRecord;

// Counts soundings and averages their positions and depths. Only depths inside
// (-40000, 40000) are counted; the average is worked out lazily.
class DepthBin {
public:
    DepthBin();

    void addDepth(const DepthRecord& record);
    void removeDepth(const DepthRecord& record);
    // The same for a sounding given by its three values.
    void addDepth(double latitude, double longitude, double depth);
    void removeDepth(double latitude, double longitude, double depth);
    // The average; throws std::invalid_argument("trying to get invalid depth")
    // when no sounding is counted.
    DepthRecord& getAverage();

    // File form: valid (1 byte), count (int32), dirty (1 byte), average and sums
    // as records of the version: 60 bytes in version 1, 62 from version 2 on.
    bool write(std::FILE* file, int version) const;
    bool read(std::FILE* file, int version);
    static std::size_t fileSize(int version) { return 6 + 2 * DepthRecord::fileSize(version); }

    bool valid = false;
    std::int32_t count = 0;
    bool dirty = true;
    DepthRecord average;
    DepthRecord sums;
};
