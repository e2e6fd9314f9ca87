/*
 * Turns lists of rings into shapefile bytes. recordContent lays out one record, shapefileBytes
 * puts an eight-byte head before each and a 100-byte header before them all, and writeShapefile
 * saves the result. Lengths are always taken from the bytes really built, so a false count makes a
 * record lie about its content but never about its size.
 */
#pragma once
// Builds shapefile main files byte by byte for the tests: polygon records with
// heights, optionally with measures, null records and records whose counts lie.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::test {

struct ShapePoint {
    double x = 0.0;
    double y = 0.0;
};

struct ShapeRecord {
    // Each ring's points, its first point repeated last.
    std::vector<std::vector<ShapePoint>> rings;
    bool withMeasures = false;
    // Wins over all other fields: the record becomes the shape type 0 and nothing else.
    bool null = false;
    // When set, the stored counts (the content stays as the rings make it).
    std::optional<int> claimedParts;
    std::optional<int> claimedPoints;
};

class ShapefileBytes {
public:
    void int32be(std::int32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
    void int32le(std::int32_t v) {
        for (int shift = 0; shift <= 24; shift += 8) bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
    // Copies the bytes in the machine's own order, which matches the format on little-endian
    // machines.
    void float64(double v) {
        const char* p = reinterpret_cast<const char*>(&v);
        bytes.append(p, 8);
    }
    std::string bytes;
};

inline std::string recordContent(const ShapeRecord& record) {
    ShapefileBytes c;
    if (record.null) {
        c.int32le(0);
        return c.bytes;
    }
    std::vector<int> starts;
    std::vector<ShapePoint> points;
    for (const auto& ring : record.rings) {
        // The index of the ring's first point among all points: two rings of five give 0 and 5.
        starts.push_back(static_cast<int>(points.size()));
        points.insert(points.end(), ring.begin(), ring.end());
    }
    c.int32le(15);
    for (int i = 0; i < 4; ++i) c.float64(0.0);
    c.int32le(record.claimedParts.value_or(static_cast<int>(starts.size())));
    c.int32le(record.claimedPoints.value_or(static_cast<int>(points.size())));
    for (int s : starts) c.int32le(s);
    for (const ShapePoint& p : points) {
        c.float64(p.x);
        c.float64(p.y);
    }
    c.float64(0.0);
    c.float64(10.0);
    // Heights count up from 0, so the last one is the number of points less one, which lets a test
    // recognise a record read from the wrong place.
    for (std::size_t i = 0; i < points.size(); ++i) c.float64(static_cast<double>(i));
    if (record.withMeasures) {
        c.float64(0.0);
        c.float64(1.0);
        for (std::size_t i = 0; i < points.size(); ++i) c.float64(0.5);
    }
    return c.bytes;
}

inline std::string shapefileBytes(std::int32_t shapeType, const std::vector<ShapeRecord>& records) {
    std::string body;
    int number = 1;
    for (const ShapeRecord& record : records) {
        const std::string content = recordContent(record);
        ShapefileBytes head;
        head.int32be(number++);
        // Lengths are in 16-bit words without the head: a single five-point ring without measures
        // takes 184 bytes and stores 92.
        head.int32be(static_cast<std::int32_t>(content.size() / 2));
        body += head.bytes + content;
    }
    ShapefileBytes header;
    header.int32be(9994);
    for (int i = 0; i < 5; ++i) header.int32be(0);
    // Unlike a record's length, this one includes the header's own 100 bytes.
    header.int32be(static_cast<std::int32_t>((100 + body.size()) / 2));
    header.int32le(1000);
    header.int32le(shapeType);
    for (int i = 0; i < 8; ++i) header.float64(0.0);
    return header.bytes + body;
}

inline void writeShapefile(const std::filesystem::path& path, std::int32_t shapeType,
                           const std::vector<ShapeRecord>& records) {
    std::ofstream(path, std::ios::binary) << shapefileBytes(shapeType, records);
}

// A closed square ring from (x0, y0) to (x1, y1), counter-clockwise.
inline std::vector<ShapePoint> squareRing(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

} // namespace zelvo::test
