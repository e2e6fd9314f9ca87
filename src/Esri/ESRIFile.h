#pragma once
// A shapefile's main file (".shp"), read at construction. Only polygons with
// heights (shape type 15) are read; the object keeps whatever shapes were read,
// whatever the outcome. Nothing throws: failures are log lines and a false result.
#include "Esri/SHPShapeType.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct ESRIFileHeader {
    // Big-endian in the file, converted when read.
    std::int32_t fileCode = 0;
    std::int32_t unused[5] = {0, 0, 0, 0, 0};
    // In 16-bit words, big-endian in the file, converted when read.
    std::int32_t fileLength = 0;
    std::int32_t version = 0;
    std::int32_t shapeType = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0, zMin = 0, zMax = 0, mMin = 0, mMax = 0;
};

class ESRIFile {
public:
    static constexpr std::int32_t PolygonZType = 15;
    static constexpr std::size_t HeaderSize = 100;
    // The largest file read: the water bodies of one elevation tile take a few
    // megabytes at most. A larger file is refused whole.
    static constexpr std::uint64_t MaxFileSize = 64u * 1024 * 1024;

    explicit ESRIFile(std::string path);
    ESRIFile(const ESRIFile&) = delete;
    ESRIFile& operator=(const ESRIFile&) = delete;

    // Reads the file's shapes; true when every record (of a polygon file) was
    // read, or the file holds another shape type (then no shapes are read).
    // False, with a log line and no shapes, for a path that is no regular
    // file or a file larger than MaxFileSize.
    bool readShapeFile();
    // Reads the 100-byte header; false when the file holds fewer bytes.
    bool readHeader(std::FILE* file);
    // Reads the records after the header up to the file's end or, when it is
    // sooner, the end the header's file length gives; false when any failed,
    // and when that length is shorter than the header itself. A record that
    // cannot be (no room for a shape type) ends the reading.
    bool readPolygonZ(std::FILE* file);

    // Every shape's paint, in file order.
    void paint(QPainter& painter, const ShapeCoordinateConverter& converter, int factor,
               const QBrush& furtherParts, const QBrush& firstPart) const;

    const std::string& getPath() const { return path; }
    const ESRIFileHeader& getHeader() const { return header; }
    const std::vector<std::unique_ptr<SHPShapeType>>& getShapes() const { return shapes; }
    // What readShapeFile gave at construction.
    bool wasReadCompletely() const { return readCompletely; }

private:
    std::string path;
    ESRIFileHeader header;
    std::vector<std::unique_ptr<SHPShapeType>> shapes;
    std::uint64_t fileSize = 0;
    bool readCompletely = false;
};
