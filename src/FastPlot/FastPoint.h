#pragma once
// A user point: a symbol, a text, a depth sounding or any mix of them at one
// position, optionally with a note. Stored as one 129-byte record of
// "points.dat": a 40-byte position part and an 89-byte attribute part.
//
// Record layout (offsets in the record):
//   0 int32 id (-1 deleted) | 4 latitude | 12 longitude | 20 height (doubles;
//   bytes 7-9 and 15-17 scrambled) | 28 time-stamp image
//   40 symbol active | 41 event mark | 42 symbol | 43 symbol colour image
//   51 text active | 52 text[33] | 85 text size | 89 horizontal alignment
//   93 vertical alignment | 97 text colour image | 105 depth active | 106 depth
//   114 depth colour image | 122 note id | 126..128 key bytes
#include "DepthDB/DepthRecord.h"
#include "FastPlot/RecordImages.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/ColorRGBA.h"
#include "Vector2D/GeoPos.h"

#include <QFont>
#include <QPoint>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class DatumTransform;
class PlotView;
class QPainter;
class SymbolFilter;
class UserPlotSettingsAttributes;

class FastPointAttributes {
public:
    static constexpr std::size_t kMaxTextLength = 32;

    // The defaults of a new point, with fresh key bytes.
    FastPointAttributes();

    // The 89 bytes of the attribute part; decode takes only the fields that lie
    // wholly within the first `available` bytes. After decoding the text ends at
    // 32 bytes (a text that is not UTF-8 is read as Windows-1252) and a depth
    // outside -15000..15000 becomes 0.
    void encode(std::uint8_t* out) const;
    void decode(const std::uint8_t* in, std::size_t available);
    // false at a short read (the fields that arrived are taken).
    bool read(std::FILE* file);

    void setText(const std::string& text);
    const std::string& getText() const { return text; }

    bool symbolActive = false;
    bool eventMark = false;
    std::uint8_t symbol = 65;
    ColorRGBA symbolColor{255, 0, 0, 200};
    bool textActive = false;
    std::int32_t textSize = 1;
    std::int32_t horizontalAlignment = 1;
    std::int32_t verticalAlignment = 1;
    ColorRGBA textColor{255, 0, 0, 200};
    bool depthActive = false;
    double depth = 0.0;
    ColorRGBA depthColor{255, 0, 0, 200};
    std::int32_t noteId = -1;
    KeyBytes keyBytes;

private:
    void takeStoredText(const std::string& field);

    // Mirrored into the 33-byte text field when written.
    std::string text;
    // The stored bytes of a Windows-1252 text that takes more than the field in
    // UTF-8: written back as they are while the text is not changed, so that no
    // character of it is cut off.
    std::string storedText;
};

class FastPoint {
public:
    // Id -1, zero position, the current time, default attributes, fresh key bytes.
    FastPoint();
    // Reads one record at the file's position: defaults for what is missing, the
    // position unscrambled and clamped.
    explicit FastPoint(std::FILE* file);
    // The same from the bytes of one record, of which size are there.
    FastPoint(const std::uint8_t* record, std::size_t size);
    FastPoint(const FastPoint&) = default;
    FastPoint& operator=(const FastPoint&) = default;
    virtual ~FastPoint() = default;

    // The whole record; true only when all 129 bytes went to the file.
    bool write(std::FILE* file) const;
    // The 40-byte position part; false at a short read.
    bool readPositionPart(std::FILE* file);
    // The record image (scrambled as on disk) and its reading.
    void encode(std::uint8_t* out) const;
    void decodePositionPart(const std::uint8_t* in, std::size_t available);

    std::int32_t getId() const { return pointId; }
    void setId(std::int32_t id) { pointId = id; }
    double getLat() const { return lat; }
    double getLon() const { return lon; }
    double getHeight() const { return height; }
    const GeoPos& getPosition() const { return position; }
    void setPosition(const GeoPos& pos);
    const TimeStamp& getTimeStamp() const { return timeStamp; }
    void setTimeStamp(const TimeStamp& stamp) { timeStamp = stamp; }

    // Latitude at or beyond +/-90 becomes +/-89.9999, longitude is held in
    // -180..180, a height outside -15000..15000 becomes 0.
    void clampPosition();
    void transformPosition(const DatumTransform& transform);

    void setText(const std::string& text) { attributes.setText(text); }
    const std::string& getText() const { return attributes.getText(); }
    // Takes the attributes for new points; event mark, note id and key bytes stay.
    void setAttributes(const UserPlotSettingsAttributes& a);
    void setSymbolColor(const ColorRGBA& c) { attributes.symbolColor = c; }
    void setTextColor(const ColorRGBA& c) { attributes.textColor = c; }
    void setDepthColor(const ColorRGBA& c) { attributes.depthColor = c; }

    // The repair test of "points.dat" (given its nextAvail).
    bool isValid(std::int32_t nextAvail) const;

    // Squared pixel distance from a client point to this point; 2147483647 without a view.
    int screenDistanceSq(const QPoint& screenPoint, const PlotView* view) const;

    // Appends the point's sounding when it carries a depth.
    bool getDepthRecord(std::vector<DepthRecord>& list) const;
    // Takes the symbol (and colour) of the filter's rule for its symbol when the
    // rule's colour condition holds; true when the point changed.
    bool applySymbolFilter(const SymbolFilter& filter);

    void paint(QPainter& painter, const PlotView& view, bool selected) const;
    void paintSymbol(QPainter& painter, const QPoint& point) const;
    void paintText(QPainter& painter, const QPoint& point) const;
    void paintDepth(QPainter& painter, const QPoint& point) const;

    FastPointAttributes attributes;

private:
    // A record of got bytes: defaults for what is missing, the position unscrambled and clamped.
    void decode(const std::uint8_t* bytes, std::size_t got);

    std::int32_t pointId = -1;
    double lat = 0.0;
    double lon = 0.0;
    double height = 0.0;
    TimeStamp timeStamp;
    GeoPos position;
};

// The depth label shared with the depth display: whole metres at the point, the
// decimal digits lowered and tucked under the right edge of the whole part.
void paintDepthLabel(QPainter& painter, const QPoint& screenPoint, double depth, int alpha, const ColorRGBA& color,
                     const QFont& font, int offset);
