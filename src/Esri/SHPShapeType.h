#pragma once
// The records of a shapefile's main file. Each record is a big-endian header of
// record number and content length (in 16-bit words) and its content; the reader
// keeps to that length, so a damaged record never moves the start of the next.
#include <QBrush>

#include <cstdint>
#include <cstdio>
#include <vector>

class PlotView;
class QPainter;

// Turns a shape's coordinates (longitude, latitude) into pixels of the picture
// being painted.
class ShapeCoordinateConverter {
public:
    virtual ~ShapeCoordinateConverter() = default;
    virtual int lonToColumn(double longitude) const = 0;
    virtual int latToRow(double latitude) const = 0;
};

class SHPShapeType {
public:
    virtual ~SHPShapeType() = default;

    // Draws the shape as lines on the chart.
    virtual void drawOnChart(QPainter& painter, const PlotView& view) const = 0;
    // Fills the shape into a picture: its first part with firstPart, the others
    // with furtherParts; pixels are the converter's divided by the factor.
    virtual void paint(QPainter& painter, const ShapeCoordinateConverter& converter, int factor,
                       const QBrush& furtherParts, const QBrush& firstPart) const = 0;
    // Reads the content of the record (its bytes as the header announced them).
    virtual bool readContent(const std::uint8_t* content, std::size_t length) = 0;

    // Reads the record at `position`, where the file stands, and moves both to
    // the start of the next record. The records end at `end` (the file's end or,
    // when it is sooner, the end its header gives). False when the header cannot
    // be read ("error reading header" in the log), when the record runs past the
    // end, when it is too short to hold a shape type, or when its content is
    // refused. After one of the first three nothing after it can be read:
    // `position` is then `end`.
    bool read(std::FILE* file, std::uint64_t& position, std::uint64_t end);

    std::int32_t recordNumber = 0;
    // In 16-bit words.
    std::int32_t contentLength = 0;
};

// A polygon with heights: parts (rings) given by the index of their first point,
// the points as longitude and latitude, and the heights; measures when the record
// carries them.
class SHPPolygonZ : public SHPShapeType {
public:
    struct XY {
        double x = 0.0;
        double y = 0.0;
    };

    void drawOnChart(QPainter& painter, const PlotView& view) const override;
    void paint(QPainter& painter, const ShapeCoordinateConverter& converter, int factor,
               const QBrush& furtherParts, const QBrush& firstPart) const override;
    // A null shape (type 0) is refused. Counts that the content cannot hold,
    // part starts outside the points and points that are no numbers (NaN or
    // infinite) are refused before anything is taken.
    bool readContent(const std::uint8_t* content, std::size_t length) override;

    // Content bytes of a record with n parts and m points, without and with measures.
    static std::size_t contentSize(std::int64_t parts, std::int64_t points, bool withMeasures);

    std::int32_t shapeType = 0;
    double box[4] = {0, 0, 0, 0};
    std::int32_t numParts = 0;
    std::int32_t numPoints = 0;
    std::vector<std::int32_t> parts;
    std::vector<XY> points;
    double zRange[2] = {0, 0};
    std::vector<double> zValues;
    bool hasMeasures = false;
    double mRange[2] = {0, 0};
    std::vector<double> mValues;

private:
    // The points of part i as painted: from its start up to, not including, the
    // next part's start; the last part stops before the shape's last point.
    void partRange(int part, int& first, int& end) const;
};
