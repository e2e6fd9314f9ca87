#pragma once
// Every polyline of the user-map store: drawn lines and areas (type 0), own-ship
// tracks (1), ARPA and AIS target tracks (2, 3) and routes (4, kept in the route
// map, where each point carries the waypoint name).
//
// Line record = 80-byte header + int32 point count + 56 bytes per point.
// Header: 0 marker | 4 id | 8 type | 12..14 key bytes | 16 note id |
//   20 depth active | 24 depth | 32 close line | 40 line style | 44 width code |
//   48 line colour image | 60 fill style | 64 fill colour image |
//   72 fill background colour image (36..39 and 56..59 reserved, 15 padding).
// Point: 0 latitude | 8 longitude | 16 height | 24 depth | 32 speed |
//   40 time-stamp image | 52 padding; bytes 3-5 of latitude and longitude are
//   scrambled with the line's key. In the route map bytes 24..39 hold the name.
#include "DepthDB/DepthRecord.h"
#include "FastPlot/RecordImages.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/GeoPos.h"
#include "Vector2D/GeoPosRect.h"
#include "Vector2D/UserLineAttributes.h"
#include "Vector2D/UserLineBrushAttributes.h"

#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DatumTransform;
class GeoPosPolygon;
class PlotView;
class QPainter;
class QPen;
struct RoutePictures;
struct RouteDrawingSettings;
struct RouteDrawingState;

enum FastLineType : std::int32_t {
    LINE_TYPE_LINE = 0,
    LINE_TYPE_TRACK = 1,
    LINE_TYPE_ARPA_TRACK = 2,
    LINE_TYPE_AIS_TRACK = 3,
    LINE_TYPE_ROUTE = 4,
};

struct FastLineHeader {
    static constexpr std::uint32_t kMarker = 0xA1FE1365u;

    // The defaults of a new line, with fresh key bytes.
    FastLineHeader();
    void encode(std::uint8_t* out) const;
    void decode(const std::uint8_t* in);

    std::uint32_t marker = kMarker;
    std::int32_t lineId = -1;
    std::int32_t lineType = LINE_TYPE_LINE;
    KeyBytes keyBytes;
    std::int32_t noteId = -1;
    std::int32_t depthActive = 0;
    double depth = 0.0;
    std::int32_t closeLine = 0;
    // Normalised as the attribute setters do: what the line is drawn with.
    UserLineAttributes lineAttributes;
    UserLineBrushAttributes brushAttributes;

private:
    // The line style, width code and fill style as stored. A code out of range
    // (a width code of 7, a fill style of 99) is drawn as its normalised value
    // but written back as it was, unless the attributes were changed since.
    std::array<std::int32_t, 3> storedCodes;
};

class FastLinePointData {
public:
    static constexpr std::size_t kNameLength = 16;

    // Zero position, depth and speed, the current time.
    FastLinePointData() = default;
    explicit FastLinePointData(const GeoPos& position);

    GeoPos getPos() const { return GeoPos(lat, lon, true, height); }
    void setPos(const GeoPos& position);
    double getDepth() const { return doubleAt(0); }
    void setDepth(double metres) { std::memcpy(depthSpeed.data(), &metres, 8); }
    double getSpeed() const { return doubleAt(8); }
    void setSpeed(double knots) { std::memcpy(depthSpeed.data() + 8, &knots, 8); }
    // The 16 bytes of depth and speed read as a waypoint name (route map only).
    std::string getName() const;
    void setName(const std::string& name);

    void encode(std::uint8_t* out, const KeyBytes& key) const;
    void decode(const std::uint8_t* in, const KeyBytes& key);

    double lat = 0.0;
    double lon = 0.0;
    double height = 0.0;
    // Depth and speed doubles, or the waypoint name, as stored.
    std::array<std::uint8_t, 16> depthSpeed{};
    TimeStamp time;

private:
    double doubleAt(std::size_t at) const {
        double value;
        std::memcpy(&value, depthSpeed.data() + at, 8);
        return value;
    }
};

class FastLine {
public:
    FastLine();
    // How a record is read from a file.
    enum class ReadAs {
        // A record of a data file: a point count that runs past the end of the
        // file gives a line without points.
        Record,
        // The line of a track being recorded, as a power cut or a damaged disk may
        // have left it: its point count (or the file's size) reached the disk
        // before its last points did, or a block of it reads as zeros. A count of
        // none or fewer, or of more points than the file holds, gives the whole
        // points the file holds up to the next line record; points the recorder
        // did not write whole (no date, or zeros for a position) are left out
        // wherever they lie.
        RecordedTrack,
    };
    // Reads one line record at the file's position; failures are logged and give a
    // line without points. A point count that does not fit in the rest of the file
    // is never allocated: the read ends at the end of the file.
    FastLine(std::FILE* file, bool inRouteMap, ReadAs readAs = ReadAs::Record);
    // Decodes a record image already read; a count that runs past its end gives a
    // line without points.
    FastLine(const std::uint8_t* record, std::size_t size, bool inRouteMap);
    FastLine(const FastLine&) = default;
    FastLine& operator=(const FastLine&) = default;
    FastLine(FastLine&&) = default;
    FastLine& operator=(FastLine&&) = default;
    virtual ~FastLine() = default;

    // Nothing and false without points; else the whole record, true when written.
    bool write(std::FILE* file) const;
    // The record image (84 + 56 x count bytes).
    std::vector<std::uint8_t> encode() const;

    std::unique_ptr<FastLine> clone() const { return std::make_unique<FastLine>(*this); }

    FastLineHeader& getHeader() { return header; }
    const FastLineHeader& getHeader() const { return header; }
    std::int32_t getId() const { return header.lineId; }
    void setId(std::int32_t id) { header.lineId = id; }
    std::int32_t getLineType() const { return header.lineType; }
    void setLineType(std::int32_t type) { header.lineType = type; }
    std::int32_t getNoteId() const { return header.noteId; }
    void setNoteId(std::int32_t id) { header.noteId = id; }
    bool isClosed() const { return header.closeLine != 0; }
    void setCloseLine(bool closed) { header.closeLine = closed ? 1 : 0; }
    void setLineAttributes(const UserLineAttributes& a) { header.lineAttributes = a; }
    void setBrushAttributes(const UserLineBrushAttributes& b) { header.brushAttributes = b; }

    int getNumberOfPoints() const { return static_cast<int>(points.size()); }
    const std::vector<FastLinePointData>& getPoints() const { return points; }
    const FastLinePointData& getPointData(int i) const { return points[static_cast<std::size_t>(i)]; }
    GeoPos getPointPos(int i) const { return points[static_cast<std::size_t>(i)].getPos(); }
    bool setPointPos(int i, const GeoPos& pos);
    std::string getPointName(int i) const;
    void setPointName(int i, const std::string& name);

    bool appendPoint(const GeoPos& pos);
    bool prependPoint(const GeoPos& pos);
    void appendPositions(const std::vector<GeoPos>& positions);
    void appendPointData(const FastLinePointData& p) { points.push_back(p); }
    // After point i; false unless i < number of points - 1.
    bool insertPoint(int i, const GeoPos& pos);
    bool deletePoint(int i);
    void reversePoints();
    // A new line with points 0..i (same header); this line keeps i..last.
    std::unique_ptr<FastLine> splitAt(int i);
    // A new line with points 0..i-1; this line keeps i+1..last. At the first or last
    // index that point is removed and nothing is returned.
    std::unique_ptr<FastLine> splitAndRemoveAt(int i);
    // Every run of at least 2 consecutive points outside the polygon, as new lines
    // (header copied, id -1).
    std::vector<std::unique_ptr<FastLine>> cutOutArea(const GeoPosPolygon& polygon) const;
    bool isInsideArea(const GeoPosPolygon& polygon) const;
    void transformPoints(const DatumTransform& transform);
    // Drops points that lie within the tolerance (squared metres) of the chord
    // between kept points; mode 0 also keeps kept points within the distance of
    // each other, mode 1 (extra) tests the chord alone. True when the count changed.
    bool smoothen(double toleranceSq, int extraMode);
    // A coordinate that is no number (NaN, infinite, denormal): the record cannot be
    // a real line.
    bool hasInvalidPositions() const;

    GeoPosRect getBoundingRect() const;
    // Rhumb-line length in nautical miles from point i to point j.
    double getLength(int i, int j) const;
    double getTotalLength() const;
    // Signed area in square metres; 0 for 3 points or fewer.
    double getArea() const;
    bool findNearestPoint(const GeoPos& pos, int& index, double& distance, double& course) const;
    bool findNearestLegAhead(const GeoPos& pos, double direction, int& leg, double& distance, double& course) const;
    bool getPointScreenDistanceSq(const QPoint& clientPoint, const PlotView& view, int i, int& distanceSq) const;
    bool findNearestSegment(const QPoint& clientPoint, const PlotView& view, int& distanceSq, int& segment,
                            int& vertex) const;
    bool findSegmentNear(const QPoint& clientPoint, const PlotView& view, int& segment, int& distanceSq) const;
    bool isActiveRoute() const;
    // The soundings of the points (none when the line as a whole carries a depth).
    int extractDepths(std::vector<DepthRecord>& list) const;

    // Scans the line records of an open line file for the nearest shown line.
    static bool findNearestLineInFile(std::FILE* file, bool inRouteMap, const QPoint& clientPoint,
                                      const PlotView& view, std::int32_t& lineId, int& segment, int& vertex,
                                      int& bestDistSq, std::uint32_t typeMask);

    // Whether paint draws anything of the line in the view.
    bool isPaintedIn(const PlotView& view, bool force) const;
    // The pen the line is painted with, in the plot transparency of the moment.
    QPen createPen() const;
    // With pictures, a route is kept in them as drawn, line and decorations,
    // each drawn again only when something it is drawn from changes (the
    // caller keeps one set per view it paints the route into).
    void paint(QPainter& painter, const PlotView& view, bool selected, bool force,
               RoutePictures* pictures = nullptr) const;
    void paintWithPen(QPainter& painter, const PlotView& view, const QPen& pen, bool selected, bool force) const;
    // The points in the view's client pixels, in order.
    std::vector<QPoint> clientPoints(const PlotView& view) const;
    // paintWithPen with the points already in client pixels (from clientPoints);
    // with rows, only what reaches into those rows of the client area is drawn
    // (the painter is expected to be clipped to them).
    void paintClientPoints(QPainter& painter, const PlotView& view, const QPen& pen, const std::vector<QPoint>& client,
                           const std::optional<QRect>& rows, bool selected, bool force) const;
    // How far beyond the rows of paintClientPoints a line's shape is kept: half
    // the widest pen, its round join and the antialiased edge fit in it.
    static constexpr int kRowsMargin = 8;
    // The note marker paint draws for the line at that client pixel (the
    // first of its points inside the client area), when the line has a note
    // and note markers are shown.
    void paintNoteMarkerAt(QPainter& painter, const PlotView& view, const QPoint& client) const;
    // Whether lines of this type are shown now (routes: when forced or active).
    bool isTypeShown(bool force) const;
    // Whether the line is drawn as a track in colours now (the colour mode is
    // then that of the user-plot settings).
    bool isColoredTrack() const;

private:
    void readPoints(std::FILE* file, std::int32_t count, bool inRouteMap, ReadAs readAs);
    void readTrackPoints(std::FILE* file, std::int32_t count, bool inRouteMap);
    // The next `size` bytes of the file; none (logged) when they cannot be had.
    std::unique_ptr<std::uint8_t[]> readPointBytes(std::FILE* file, std::int64_t size, const std::string& countLine);
    void decodePoints(const std::uint8_t* bytes, std::int32_t count, bool inRouteMap);
    void clampPoint(FastLinePointData& p, bool inRouteMap) const;
    void paintOutline(QPainter& painter, const PlotView& view, const QPen& pen, const std::vector<QPoint>& client,
                      const std::optional<QRect>& rows, bool selected, bool force,
                      const std::function<void()>& paintColored, std::size_t strokeFrom = 0,
                      bool decorate = true) const;
    void paintColoredTrack(QPainter& painter, const std::vector<QPoint>& client, const QPen& pen) const;
    void paintRouteDecorations(QPainter& painter, const PlotView& view) const;
    enum class RouteDecorationParts { All, Limits, Labels };
    void drawRouteDecorations(QPainter& painter, const PlotView& view, const RouteDrawingState& state,
                              const RouteDrawingSettings& settings, RouteDecorationParts parts) const;

    FastLineHeader header;
    std::vector<FastLinePointData> points;
};

// The mask bit of "userplots to show" that shows a line type (routes: 0).
std::uint32_t lineTypeShowBit(std::int32_t lineType);

// Reads the 80-byte header and the point count at the file's position (header
// walks: the points are not read).
bool readLineHead(std::FILE* file, std::uint8_t* headerBytes, std::int32_t& count);
// Seeks over the points of a record whose count was just read; a count below 1
// skips nothing, a count beyond the end of the file stops at the end.
bool skipLinePoints(std::FILE* file, std::int32_t count);
// How many whole points of a track lie in the bytes that follow a line record's
// count before the next line record (or the end of the bytes), for a count that
// cannot be trusted.
std::int64_t trackPointsBeforeNextLine(const std::uint8_t* bytes, std::int64_t size);
