/*
 * Steps through shapefile records and keeps the polygons with heights for drawing. The base class
 * reads the record header, checks the announced length against the bytes left, loads the content
 * into a buffer and hands it to readContent, which the polygon class fills in. The header fields
 * must be set before readContent runs, because the test for measures compares contentLength. The
 * filled members then feed two outputs: paint fills the rings into a scaled picture, drawOnChart
 * traces them as lines.
 */
#include "Esri/SHPShapeType.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastLine.h"
#include "Utility/ByteValues.h"
#include "Vector2D/ColorRGBA.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace {

constexpr std::size_t RecordHeaderSize = 8;

// `count` little-endian doubles from `at` on; `at` moves past them.
std::vector<double> doublesAt(const std::uint8_t* content, std::size_t& at, std::size_t count) {
    std::vector<double> values(count);
    for (double& v : values) {
        v = valueAt<double>(content, at);
        at += 8;
    }
    return values;
}

} // namespace

// The caller must keep position at or below end: the subtraction is unsigned and would wrap to a
// huge number of bytes left. Setting position to end on failure makes a further call fail at the
// header test at once.
bool SHPShapeType::read(std::FILE* file, std::uint64_t& position, std::uint64_t end) {
    std::uint8_t head[RecordHeaderSize];
    if (end - position < sizeof head || std::fread(head, 1, sizeof head, file) != sizeof head) {
        ZELVO_LOG("SHPShapeType::read", "error reading header");
        position = end;
        return false;
    }
    position += sizeof head;
    recordNumber = bigEndianValueAt<std::int32_t>(head, 0);
    contentLength = bigEndianValueAt<std::int32_t>(head, 4);

    const std::uint64_t left = end - position;
    // Widened to 64 bits before doubling, so the largest length cannot overflow. A header length
    // of 80 words gives 160 bytes.
    const std::uint64_t bytes = contentLength < 0 ? 0 : 2 * static_cast<std::uint64_t>(contentLength);
    if (contentLength < 0 || bytes > left) {
        ZELVO_LOG("SHPShapeType::read", "error, record " + std::to_string(recordNumber) + " runs past the end of the file");
        position = end;
        return false;
    }
    if (bytes < 4) {
        // Every record, a null one too, begins with its shape type: this is no
        // record, and what follows (a file cut or filled with zeros) is none either.
        ZELVO_LOG("SHPShapeType::read", "error, record " + std::to_string(recordNumber) +
                                            " holds no shape, the rest of the file is not read");
        position = end;
        return false;
    }
    std::vector<std::uint8_t> content(static_cast<std::size_t>(bytes));
    if (std::fread(content.data(), 1, content.size(), file) != content.size()) {
        ZELVO_LOG("SHPShapeType::read", "error reading record " + std::to_string(recordNumber));
        position = end;
        return false;
    }
    // Moved on before the content is judged, so a refused record, a null shape for instance, still
    // leaves position and file at the next header.
    position += bytes;
    return readContent(content.data(), content.size());
}

// One part and four points take 44 + 4 + 64 + 16 + 32 = 160 bytes, and 208 with measures. The
// 64-bit parameters keep the sum from overflowing for any pair of 32-bit counts that are not
// negative.
std::size_t SHPPolygonZ::contentSize(std::int64_t partCount, std::int64_t pointCount, bool withMeasures) {
    // type, box, part and point counts; parts; x and y; z range and values;
    // m range and values.
    const std::int64_t size = 44 + 4 * partCount + 16 * pointCount + 16 + 8 * pointCount +
                              (withMeasures ? 16 + 8 * pointCount : 0);
    return static_cast<std::size_t>(size);
}

bool SHPPolygonZ::readContent(const std::uint8_t* content, std::size_t length) {
    if (length < 4) return false;
    shapeType = valueAt<std::int32_t>(content, 0);
    if (shapeType == 0) return false;
    if (length < 44) {
        ZELVO_LOG("SHPPolygonZ::readContent", "error, record " + std::to_string(recordNumber) + " is too short");
        return false;
    }
    for (int i = 0; i < 4; ++i) box[i] = valueAt<double>(content, 4 + 8 * static_cast<std::size_t>(i));
    const std::int32_t partCount = valueAt<std::int32_t>(content, 36);
    const std::int32_t pointCount = valueAt<std::int32_t>(content, 40);
    // Negative counts are turned away first, before they reach the size formula or a cast to an
    // unsigned size. Passing the size test keeps the reads of parts, points and heights below
    // inside the content.
    if (partCount < 0 || pointCount < 0 || contentSize(partCount, pointCount, false) > length) {
        ZELVO_LOG("SHPPolygonZ::readContent", "error, record " + std::to_string(recordNumber) + " counts " +
                                                  std::to_string(partCount) + " parts and " +
                                                  std::to_string(pointCount) + " points, more than it holds");
        return false;
    }
    std::size_t at = 44;
    std::vector<std::int32_t> partStarts(static_cast<std::size_t>(partCount));
    for (std::int32_t& start : partStarts) {
        start = valueAt<std::int32_t>(content, at);
        at += 4;
        // A record without points can therefore have no parts. The order of the starts is not
        // checked here, so users of parts must cope with a start that lies below the one before.
        if (start < 0 || start >= pointCount) {
            ZELVO_LOG("SHPPolygonZ::readContent",
                      "error, record " + std::to_string(recordNumber) + " has a part outside its points");
            return false;
        }
    }
    std::vector<XY> taken(static_cast<std::size_t>(pointCount));
    for (XY& p : taken) {
        p.x = valueAt<double>(content, at);
        p.y = valueAt<double>(content, at + 8);
        at += 16;
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            ZELVO_LOG("SHPPolygonZ::readContent",
                      "error, record " + std::to_string(recordNumber) + " has a point that is no number");
            return false;
        }
    }
    // Counts, parts and points are replaced together, after the last check that can refuse the
    // record.
    numParts = partCount;
    numPoints = pointCount;
    parts = std::move(partStarts);
    points = std::move(taken);
    const std::vector<double> zBounds = doublesAt(content, at, 2);
    zRange[0] = zBounds[0];
    zRange[1] = zBounds[1];
    zValues = doublesAt(content, at, static_cast<std::size_t>(pointCount));
    // Measures count as present only when the header's length matches exactly: 104 words, or 208
    // bytes, for one part and four points. The second test keeps the reads inside the buffer when
    // the length passed in is smaller than the header's.
    hasMeasures = 2 * static_cast<std::uint64_t>(contentLength) == contentSize(partCount, pointCount, true) &&
                  length >= contentSize(partCount, pointCount, true);
    if (hasMeasures) {
        const std::vector<double> mBounds = doublesAt(content, at, 2);
        mRange[0] = mBounds[0];
        mRange[1] = mBounds[1];
        mValues = doublesAt(content, at, static_cast<std::size_t>(pointCount));
    }
    return true;
}

// With parts {0, 5} and 9 points, part 0 gives 0 to 5 and part 1 gives 5 to 8, end not included.
void SHPPolygonZ::partRange(int part, int& first, int& end) const {
    first = parts[static_cast<std::size_t>(part)];
    end = part + 1 < numParts ? parts[static_cast<std::size_t>(part) + 1] : numPoints - 1;
}

void SHPPolygonZ::paint(QPainter& painter, const ShapeCoordinateConverter& converter, int factor,
                        const QBrush& furtherParts, const QBrush& firstPart) const {
    if (factor < 1) factor = 1;
    painter.save();
    painter.setPen(Qt::NoPen);
    QPolygon polygon;
    for (int part = 0; part < numParts; ++part) {
        int first = 0, end = 0;
        partRange(part, first, end);
        // Fewer than three points enclose no area. The test also catches descending part starts,
        // where end - first is negative and could not be a polygon size.
        if (end - first <= 2) continue;
        polygon.resize(end - first);
        for (int i = first; i < end; ++i) {
            const XY& p = points[static_cast<std::size_t>(i)];
            // Integer division drops the remainder: column 7 with factor 2 lands on 3.
            polygon[i - first] = QPoint(converter.lonToColumn(p.x) / factor, converter.latToRow(p.y) / factor);
        }
        painter.setBrush(part == 0 ? firstPart : furtherParts);
        painter.drawPolygon(polygon, Qt::OddEvenFill);
    }
    painter.restore();
}

void SHPPolygonZ::drawOnChart(QPainter& painter, const PlotView& view) const {
    for (int part = 0; part < numParts; ++part) {
        const int first = parts[static_cast<std::size_t>(part)];
        const int end = part + 1 < numParts ? parts[static_cast<std::size_t>(part) + 1] : numPoints;
        // A fresh line for each part keeps the last point of one ring from being joined to the
        // first point of the next.
        FastLine line;
        UserLineAttributes attributes = line.getHeader().lineAttributes;
        attributes.setColour(part == 0 ? ColorRGBA(0, 0, 255) : ColorRGBA(0, 255, 0));
        line.getHeader().lineAttributes = attributes;
        for (int i = first; i < end; ++i) {
            const XY& p = points[static_cast<std::size_t>(i)];
            // Latitude goes first here, whereas the points hold longitude in x.
            line.appendPoint(GeoPos(p.y, p.x));
        }
        line.paint(painter, view, false, true);
    }
}
