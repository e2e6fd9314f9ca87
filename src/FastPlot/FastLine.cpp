/*
 * Turns the fixed-size binary records of chart lines into editable objects and back, and measures
 * and searches those objects. A record is a header, a point count and the points; the header has
 * to be decoded first, because its key bytes unscramble the latitude and longitude of the points
 * behind it. Ordinary lines are taken only when the file holds the points their count promises,
 * while recorded tracks go through a tolerant path that salvages the whole points. Editing and
 * measuring then work on the point list in memory, and encoding rebuilds the record from the
 * header and that list. The screen searches project positions through the view and compare squared
 * pixel distances.
 */
#include "FastPlot/FastLine.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/LineBounds.h"
#include "FastPlot/ClientPoints.h"
#include "GuiUtility/APIUtility.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/RouteDrawing.h"
#include "FastPlot/UserPlotSettings.h"
#include "Utility/NumericHelpers.h"
#include "Vector2D/Datum.h"
#include "Vector2D/GeoPosPolygon.h"
#include "Vector2D/Mercator.h"
#include "Vector2D/NavigationMath.h"
#include "Vector2D/Vector2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>

namespace {

const char* const kReadFunction = "FastLine::FastLine";

void logLine(const std::string& message) { ZELVO_LOG(kReadFunction, message); }

// The poles themselves are moved inwards, since a Mercator chart has no finite place for them:
// 90.0 becomes 89.9999. The 180 degree meridian is allowed, so 180.0 stays and 180.5 becomes
// 180.0. A NaN fails each comparison and passes through unchanged.
void clampLatLon(double& lat, double& lon) {
    if (lat >= 90.0) lat = 89.9999;
    else if (lat <= -90.0) lat = -89.9999;
    if (lon > 180.0) lon = 180.0;
    else if (lon < -180.0) lon = -180.0;
}

bool isUsableNumber(double value) { return isValidNumber(value); }

bool isAllZeros(const std::uint8_t* bytes, std::size_t size) {
    return std::all_of(bytes, bytes + size, [](std::uint8_t byte) { return byte == 0; });
}

// Whether a point image of a track is one the recorder wrote whole. A recorded
// point always has a date (its day, month and year bytes are never 0) and a
// position: a stored latitude or longitude is never eight zero bytes, even on
// the equator or the meridian, where the key bytes show through the scrambling
// (a line whose three key bytes are all 0, one in 16 million, cannot tell). A
// block the disk never wrote, or lost, reads as zeros, and so does the part of
// a point cut by the block's edge: those points hold made-up places and times.
bool isWholeTrackPoint(const std::uint8_t* point, const KeyBytes& key) {
    const std::uint8_t* time = point + 40;
    // Bytes 7 to 9 of the time stamp are bytes 47 to 49 of the point. This cheap test comes first
    // and is the only one that counts when the key is all zero.
    if (time[7] == 0 || time[8] == 0 || time[9] == 0) return false;
    if (isAllZeros(key.data(), key.size())) return true;
    return !isAllZeros(point, 8) && !isAllZeros(point + 8, 8);
}

} // namespace

// ---- header and points ------------------------------------------------------

FastLineHeader::FastLineHeader()
    : keyBytes(drawKeyBytes()),
      lineAttributes(UserLineAttributes::Solid, UserLineAttributes::Thin, ColorRGBA(255, 0, 0, 127)),
      brushAttributes(UserLineBrushAttributes::NoFill, ColorRGBA(255, 0, 0, 127), ColorRGBA(32, 0, 0, 127)),
      storedCodes{lineAttributes.getLineStyle(), lineAttributes.getWidthCode(), brushAttributes.getFillStyle()} {}

namespace {

// The stored code when the attributes still say what it says, else the
// attributes' own value.
std::int32_t codeToWrite(std::int32_t stored, std::int32_t current, void (*normalise)(std::int32_t&)) {
    // Runs the raw code through the same setter that decoding uses. If that still gives the
    // current value, nobody has changed the attribute and the raw code goes back unaltered.
    // Suppose the setter turns a stored 99 into 0: while the attribute is 0, 99 is written again;
    // once it is set to 2, 2 is written.
    std::int32_t meaning = stored;
    normalise(meaning);
    return meaning == current ? stored : current;
}

// Lets the attribute class do the normalising, so the rule for unknown codes stays in its setter
// and cannot drift from what decode() gets.
void normaliseLineStyle(std::int32_t& code) {
    UserLineAttributes a;
    a.setLineStyle(code);
    code = a.getLineStyle();
}

void normaliseWidthCode(std::int32_t& code) {
    UserLineAttributes a;
    a.setWidthCode(code);
    code = a.getWidthCode();
}

void normaliseFillStyle(std::int32_t& code) {
    UserLineBrushAttributes b;
    b.setFillStyle(code);
    code = b.getFillStyle();
}

} // namespace

// Needs kLineHeaderSize bytes at out. They are cleared first because the fields leave gaps, such
// as byte 15 and bytes 36 to 39, which would otherwise carry whatever the buffer held before.
void FastLineHeader::encode(std::uint8_t* out) const {
    std::memset(out, 0, kLineHeaderSize);
    record::putUInt32(out, marker);
    record::putInt32(out + 4, lineId);
    record::putInt32(out + 8, lineType);
    std::memcpy(out + 12, keyBytes.data(), 3);
    record::putInt32(out + 16, noteId);
    record::putInt32(out + 20, depthActive);
    record::putDouble(out + 24, depth);
    record::putInt32(out + 32, closeLine);
    record::putInt32(out + 40, codeToWrite(storedCodes[0], lineAttributes.getLineStyle(), normaliseLineStyle));
    record::putInt32(out + 44, codeToWrite(storedCodes[1], lineAttributes.getWidthCode(), normaliseWidthCode));
    encodeColor(out + 48, lineAttributes.getColour());
    record::putInt32(out + 60, codeToWrite(storedCodes[2], brushAttributes.getFillStyle(), normaliseFillStyle));
    encodeColor(out + 64, brushAttributes.getForeColour());
    encodeColor(out + 72, brushAttributes.getBackColour());
}

// Mirrors encode() offset by offset, so a change to one needs the same change in the other. The
// marker is taken over without being compared; the key bytes read here are the ones each point of
// the line must be decoded with.
void FastLineHeader::decode(const std::uint8_t* in) {
    marker = record::getUInt32(in);
    lineId = record::getInt32(in + 4);
    lineType = record::getInt32(in + 8);
    std::memcpy(keyBytes.data(), in + 12, 3);
    noteId = record::getInt32(in + 16);
    depthActive = record::getInt32(in + 20);
    depth = record::getDouble(in + 24);
    closeLine = record::getInt32(in + 32);
    // The raw codes are kept beside the attributes because the setters may change them;
    // codeToWrite() needs both to give an untouched record its own codes back.
    storedCodes = {record::getInt32(in + 40), record::getInt32(in + 44), record::getInt32(in + 60)};
    lineAttributes.setLineStyle(storedCodes[0]);
    lineAttributes.setWidthCode(storedCodes[1]);
    ColorRGBA color;
    decodeColor(in + 48, color);
    lineAttributes.setColour(color);
    brushAttributes.setFillStyle(storedCodes[2]);
    decodeColor(in + 64, color);
    brushAttributes.setForeColour(color);
    decodeColor(in + 72, color);
    brushAttributes.setBackColour(color);
}

FastLinePointData::FastLinePointData(const GeoPos& position) { setPos(position); }

// Replaces the position and height only: a moved point keeps its time and its depth, speed or name
// bytes.
void FastLinePointData::setPos(const GeoPos& position) {
    lat = position.getLat();
    lon = position.getLon();
    height = position.getHeight();
}


// The name lives in the same bytes as depth and speed, so a point holds either the one or the
// others, and the bytes alone do not tell which.
std::string FastLinePointData::getName() const { return record::getStoredText(depthSpeed.data(), depthSpeed.size()); }

void FastLinePointData::setName(const std::string& name) {
    // Clearing first removes the tail of a longer old name: "Bay" copied over "Harbour" would
    // otherwise read "Baybour". It also wipes a depth and speed held in these bytes.
    depthSpeed.fill(0);
    const std::string cut = record::cutText(name, kNameLength);
    std::memcpy(depthSpeed.data(), cut.data(), cut.size());
}

// Both coordinates must be in place as plain doubles before the scrambling, which works on their
// bytes. Height, name bytes and time stay readable. Bytes 52 to 55 belong to no field and are
// zeroed so that equal points give equal records.
void FastLinePointData::encode(std::uint8_t* out, const KeyBytes& key) const {
    record::putDouble(out, lat);
    record::putDouble(out + 8, lon);
    scramblePositionBytes(out, out + 8, key);
    record::putDouble(out + 16, height);
    std::memcpy(out + 24, depthSpeed.data(), depthSpeed.size());
    encodeTimeStamp(out + 40, time);
    std::memset(out + 52, 0, 4);
}

// Inline, with the clamps: every point of every line read passes here.
inline void FastLinePointData::decode(const std::uint8_t* in, const KeyBytes& key) {
    // The scrambling changes bytes in place, so it gets copies and the input stays as it was.
    // encode() makes the same call with the same key, one routine serving both directions; a key
    // from another line's header would give wrong positions.
    std::uint8_t latBytes[8];
    std::uint8_t lonBytes[8];
    std::memcpy(latBytes, in, 8);
    std::memcpy(lonBytes, in + 8, 8);
    scramblePositionBytes(latBytes, lonBytes, key);
    std::memcpy(&lat, latBytes, 8);
    std::memcpy(&lon, lonBytes, 8);
    height = record::getDouble(in + 16);
    std::memcpy(depthSpeed.data(), in + 24, depthSpeed.size());
    decodeTimeStamp(in + 40, time);
}

// ---- reading and writing ------------------------------------------------------

bool readLineHead(std::FILE* file, std::uint8_t* headerBytes, std::int32_t& count) {
    // On success the file stands at the first point. The count is handed over as stored, possibly
    // negative or far too large, so it needs checking before use; on failure it is not assigned.
    if (!readBytes(file, headerBytes, kLineHeaderSize)) return false;
    std::uint8_t countBytes[4];
    if (!readBytes(file, countBytes, 4)) return false;
    count = record::getInt32(countBytes);
    return true;
}

// A count of zero or less takes no bytes. The product is formed in 64 bits, as a large 32-bit
// count times the point size would overflow an int. A count reaching past the end moves to the
// end, so that no later read starts inside the points.
bool skipLinePoints(std::FILE* file, std::int32_t count) {
    if (count <= 0) return true;
    const std::int64_t bytes = static_cast<std::int64_t>(count) * kLinePointSize;
    if (bytes > bytesRemaining(file)) return seekToEnd(file);
    return seekBy(file, bytes);
}

FastLine::FastLine() = default;

// A constructor cannot report failure, so what was read shows in the object: without a header
// everything keeps its defaults, and without a count the header is decoded but there are no
// points.
FastLine::FastLine(std::FILE* file, bool inRouteMap, ReadAs readAs) {
    std::uint8_t headerBytes[kLineHeaderSize];
    if (!readBytes(file, headerBytes, sizeof headerBytes)) {
        logLine("error, could not read attributes");
        if (std::feof(file)) logLine("error, encountered unexpected eof");
        return;
    }
    header.decode(headerBytes);
    std::uint8_t countBytes[4];
    if (!readBytes(file, countBytes, sizeof countBytes)) {
        logLine("error, could not read nPoints, lineId: " + std::to_string(header.lineId));
        if (std::feof(file)) logLine("error, encountered unexpected eof");
        return;
    }
    readPoints(file, record::getInt32(countBytes), inRouteMap, readAs);
}

void FastLine::readPoints(std::FILE* file, std::int32_t count, bool inRouteMap, ReadAs readAs) {
    // This branch must stay ahead of the test for an empty count, because for a recorded track a
    // count of zero or less is a reason to look for the points and not to stop.
    if (readAs == ReadAs::RecordedTrack) {
        readTrackPoints(file, count, inRouteMap);
        return;
    }
    if (count <= 0) return;
    const std::string countLine = "                                            nPoints: " + std::to_string(count);
    // A damaged count must not decide how much memory is taken: the points have to
    // be in the file.
    const std::int64_t needed = static_cast<std::int64_t>(count) * kLinePointSize;
    if (needed > bytesRemaining(file)) {
        logLine("error, could not read linepoints, lineId: " + std::to_string(header.lineId));
        logLine(countLine);
        logLine("error, encountered unexpected eof");
        // With a wrong count the start of the next record is unknown, so the rest is given up
        // instead of being read as records from the middle of the points.
        seekToEnd(file);
        return;
    }
    std::unique_ptr<std::uint8_t[]> buffer = readPointBytes(file, needed, countLine);
    if (buffer) decodePoints(buffer.get(), count, inRouteMap);
}

// Returns null after logging the reason, which callers take as a line without points. The text
// with the count is passed in so that both failures log it in the same form.
std::unique_ptr<std::uint8_t[]> FastLine::readPointBytes(std::FILE* file, std::int64_t size, const std::string& countLine) {
    // Read over at once, so left uninitialised.
    std::unique_ptr<std::uint8_t[]> buffer;
    try {
        buffer = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        logLine("error, linePointDataBuffer = new FastLinePointData[nPoints]; threw an exception, lineId: " +
                std::to_string(header.lineId));
        logLine(countLine);
        // Too little memory for one line does not end the file: stepping over its points leaves
        // the next record readable.
        seekBy(file, size);
        return nullptr;
    }
    if (!readBytes(file, buffer.get(), static_cast<std::size_t>(size))) {
        logLine("error, could not read linepoints, lineId: " + std::to_string(header.lineId));
        logLine(countLine);
        if (std::feof(file)) logLine("error, encountered unexpected eof");
        return nullptr;
    }
    return buffer;
}

// Reads either the promised points or, when the count cannot hold, the whole rest of the file, and
// then finds where the points stop. Afterwards the torn points are dropped and only the remaining
// ones are decoded.
void FastLine::readTrackPoints(std::FILE* file, std::int32_t count, bool inRouteMap) {
    const std::string countLine = "                                            nPoints: " + std::to_string(count);
    const std::int64_t remaining = bytesRemaining(file);
    // A count that cannot be right (none or fewer, or more points than the file
    // holds) is damage, a zeroed block or a count written before the points: the
    // points are what the file holds, up to the next line record or its end.
    const bool countHolds = count > 0 && static_cast<std::int64_t>(count) * kLinePointSize <= remaining;
    const std::int64_t size = countHolds ? static_cast<std::int64_t>(count) * kLinePointSize : remaining;
    if (size <= 0) return;
    std::unique_ptr<std::uint8_t[]> buffer = readPointBytes(file, size, countLine);
    if (!buffer) return;
    std::int64_t present = static_cast<std::int64_t>(count);
    if (!countHolds) {
        // The file now stands at its end, since the whole rest was read. If ten points' worth of
        // bytes came in and a line marker follows the fourth point, four are kept and the seek
        // below goes back by six points, onto that marker, so that the next line is read normally.
        present = trackPointsBeforeNextLine(buffer.get(), size);
        logLine("the point count of the track does not match the file, lineId: " + std::to_string(header.lineId));
        logLine(countLine + ", whole points kept: " + std::to_string(present));
        // The bytes after the points are the next record, or what is left of a
        // point cut short, which ends the file.
        if (present * kLinePointSize + kLineHeadSize <= size &&
            record::getUInt32(buffer.get() + present * kLinePointSize) == FastLineHeader::kMarker)
            seekBy(file, present * kLinePointSize - size);
    }
    // Points the recorder did not write whole are left out wherever they lie.
    std::int32_t kept = 0;
    for (std::int64_t i = 0; i < present; ++i) {
        const std::uint8_t* point = buffer.get() + i * kLinePointSize;
        if (!isWholeTrackPoint(point, header.keyBytes)) continue;
        // Whole points are closed up inside the buffer. With point 2 of 0 to 3 torn, point 3 moves
        // into slot 2 and kept ends at 3. kept never runs ahead of i, so no point is overwritten
        // before it has been looked at.
        if (kept != i) std::memmove(buffer.get() + kept * kLinePointSize, point, kLinePointSize);
        ++kept;
    }
    if (kept < present)
        logLine("points not written whole left out of the track, lineId: " + std::to_string(header.lineId) +
                ", points: " + std::to_string(present - kept));
    decodePoints(buffer.get(), kept, inRouteMap);
}

// Looks for a marker only at whole multiples of the point size, where the next record begins if
// the points before it are complete. A tail shorter than one point is not counted, and a marker at
// the very start gives 0.
std::int64_t trackPointsBeforeNextLine(const std::uint8_t* bytes, std::int64_t size) {
    // A point starts with the low bytes of its latitude, which read as the marker
    // of a line header for one latitude in four billion.
    std::int64_t points = 0;
    for (; (points + 1) * kLinePointSize <= size; ++points) {
        const std::int64_t at = points * kLinePointSize;
        // A marker counts only if a full line head still fits behind it; with fewer bytes left
        // there is no record to read there.
        if (size - at >= kLineHeadSize && record::getUInt32(bytes + at) == FastLineHeader::kMarker) break;
    }
    return points;
}

// In a route map the bytes of depth and speed are left alone, as they can hold the point's name
// and a reset would destroy letters. Elsewhere a value out of range becomes 0 and is not cut to
// the limit: a depth of 20000 gives 0, not 15000.
inline void FastLine::clampPoint(FastLinePointData& p, bool inRouteMap) const {
    clampLatLon(p.lat, p.lon);
    if (inRouteMap) return;
    const double depth = p.getDepth();
    if (depth < -15000.0 || depth > 15000.0) p.setDepth(0.0);
    const double speed = p.getSpeed();
    if (speed < -100.0 || speed > 100.0) p.setSpeed(0.0);
}

// Replaces the current points. The header must be decoded already, the count must not be negative
// and the bytes must hold that many points, because nothing is checked here; the callers do that.
// A count of 0 leaves the line empty.
void FastLine::decodePoints(const std::uint8_t* bytes, std::int32_t count, bool inRouteMap) {
    // Copies of one blank point: a new point reads the clock, and the decoding
    // overwrites every field anyway.
    static const FastLinePointData blank;
    points.clear();
    points.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        FastLinePointData& p = points.emplace_back(blank);
        p.decode(bytes + i * kLinePointSize, header.keyBytes);
        clampPoint(p, inRouteMap);
    }
}

// Reads a record from memory by the strict rules and without logging. Fewer bytes than a line head
// leave a default line; a count that does not fit leaves the header without points. Bytes after
// the last point are ignored.
FastLine::FastLine(const std::uint8_t* record, std::size_t size, bool inRouteMap) {
    if (size < static_cast<std::size_t>(kLineHeadSize)) return;
    header.decode(record);
    const std::int32_t count = record::getInt32(record + kLineHeaderSize);
    // The size test above keeps the subtraction from going below zero, and the 64-bit product
    // keeps a huge count from wrapping round to one that seems to fit.
    if (count <= 0 || static_cast<std::int64_t>(count) * kLinePointSize >
                          static_cast<std::int64_t>(size) - kLineHeadSize)
        return;
    decodePoints(record + kLineHeadSize, count, inRouteMap);
}


// Produces the layout that the constructor from memory reads. The count comes from the point list
// itself, so the two cannot disagree; an empty line gives just the head with a count of 0.
std::vector<std::uint8_t> FastLine::encode() const {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kLineHeadSize + kLinePointSize * static_cast<std::int64_t>(points.size())));
    header.encode(bytes.data());
    record::putInt32(bytes.data() + kLineHeaderSize, static_cast<std::int32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i].encode(bytes.data() + kLineHeadSize + i * kLinePointSize, header.keyBytes);
    return bytes;
}

// An empty line writes nothing and returns false, so false does not always mean a failed write.
// The record goes out as one block.
bool FastLine::write(std::FILE* file) const {
    if (points.empty()) return false;
    const std::vector<std::uint8_t> bytes = encode();
    return writeBytes(file, bytes.data(), bytes.size());
}

// ---- editing --------------------------------------------------------------------

bool FastLine::setPointPos(int i, const GeoPos& pos) {
    if (i < 0 || i >= getNumberOfPoints()) return false;
    points[static_cast<std::size_t>(i)].setPos(pos);
    return true;
}

std::string FastLine::getPointName(int i) const {
    if (i < 0 || i >= getNumberOfPoints()) return {};
    return points[static_cast<std::size_t>(i)].getName();
}

void FastLine::setPointName(int i, const std::string& name) {
    if (i < 0 || i >= getNumberOfPoints()) return;
    points[static_cast<std::size_t>(i)].setName(name);
}

bool FastLine::appendPoint(const GeoPos& pos) {
    points.emplace_back(pos);
    return true;
}

bool FastLine::prependPoint(const GeoPos& pos) {
    points.insert(points.begin(), FastLinePointData(pos));
    return true;
}

void FastLine::appendPositions(const std::vector<GeoPos>& positions) {
    for (const GeoPos& pos : positions) points.emplace_back(pos);
}

// The index names the leg from point i to the next, and the new point splits it. With 3 points, 0
// and 1 are valid and 1 puts the new point at index 2; the last point starts no leg and is
// refused.
bool FastLine::insertPoint(int i, const GeoPos& pos) {
    if (i < 0 || i >= getNumberOfPoints() - 1) return false;
    points.insert(points.begin() + i + 1, FastLinePointData(pos));
    return true;
}

// May leave a single point or none at all; write() then refuses the empty line.
bool FastLine::deletePoint(int i) {
    if (i < 0 || i >= getNumberOfPoints()) return false;
    points.erase(points.begin() + i);
    return true;
}

// Whole points change places, so each keeps its own time and a reversed track runs backwards in
// time.
void FastLine::reversePoints() { std::reverse(points.begin(), points.end()); }

// Point i ends the returned part and also starts this line, so no gap appears. With 5 points and i
// = 2, the returned part gets 0 to 2 and this line keeps 2 to 4. Both have the same header, id
// included, until the caller changes one.
std::unique_ptr<FastLine> FastLine::splitAt(int i) {
    if (i < 0 || i >= getNumberOfPoints()) return nullptr;
    auto first = std::make_unique<FastLine>();
    first->header = header;
    first->points.assign(points.begin(), points.begin() + i + 1);
    points.erase(points.begin(), points.begin() + i);
    return first;
}

std::unique_ptr<FastLine> FastLine::splitAndRemoveAt(int i) {
    const int n = getNumberOfPoints();
    if (i < 0 || i >= n) return nullptr;
    // Removing an end point leaves nothing to split, so the line is only shortened. Null therefore
    // comes back here as well as for an index out of range. With 5 points and i = 2, the code
    // below returns points 0 and 1 and keeps 3 and 4.
    if (i == 0 || i == n - 1) {
        points.erase(points.begin() + i);
        return nullptr;
    }
    auto first = std::make_unique<FastLine>();
    first->header = header;
    first->points.assign(points.begin(), points.begin() + i);
    points.erase(points.begin(), points.begin() + i + 1);
    return first;
}

// Collects runs of neighbouring points outside the polygon and leaves this line unchanged. If
// points 2 and 4 of 0 to 6 lie inside, the parts are 0-1 and 5-6; point 3 stands alone and is
// dropped, as one point makes no line. Only points are tested, so a leg between two outside points
// is kept.
std::vector<std::unique_ptr<FastLine>> FastLine::cutOutArea(const GeoPosPolygon& polygon) const {
    std::vector<std::unique_ptr<FastLine>> parts;
    std::vector<FastLinePointData> run;
    auto flush = [&] {
        if (run.size() >= 2) {
            auto part = std::make_unique<FastLine>();
            part->header = header;
            // The parts must not share the original's id; -1 is the id that
            // findNearestLineInFile() passes over.
            part->header.lineId = -1;
            part->points = run;
            parts.push_back(std::move(part));
        }
        run.clear();
    };
    for (const FastLinePointData& p : points) {
        if (polygon.contains(p.lat, p.lon, p.height)) flush();
        else run.push_back(p);
    }
    // A run that reaches the last point meets no inside point to end it, so it is closed here.
    flush();
    return parts;
}

bool FastLine::isInsideArea(const GeoPosPolygon& polygon) const {
    // all_of is true for an empty range, which would report a line without points as inside any
    // area.
    if (points.empty()) return false;
    return std::all_of(points.begin(), points.end(),
                       [&](const FastLinePointData& p) { return polygon.contains(p.lat, p.lon, p.height); });
}

void FastLine::transformPoints(const DatumTransform& transform) {
    for (FastLinePointData& p : points) {
        const GeoPos shifted = transform.transform(p.getPos());
        p.setPos(shifted);
    }
}

bool FastLine::hasInvalidPositions() const {
    return std::any_of(points.begin(), points.end(), [](const FastLinePointData& p) {
        return !isUsableNumber(p.lat) || !isUsableNumber(p.lon) || !isUsableNumber(p.height);
    });
}

namespace {

// Squared distance (metres) of point m from the chord b-k on a local plane
// around the mean longitude of b and k.
double chordDistanceSq(const FastLinePointData& b, const FastLinePointData& k, const FastLinePointData& m) {
    constexpr double degToRad = std::numbers::pi / 180.0;
    const double meanLon = (b.lon + k.lon) / 2.0;
    // Each point's longitude is scaled by the cosine of its own latitude: at 60 degrees the cosine
    // is 0.5, so a degree east counts half as much as a degree north.
    auto project = [&](const FastLinePointData& p) {
        return Vector2D(degToRad * std::cos(p.lat * degToRad) * (p.lon - meanLon) * kEarthRadius,
                        degToRad * p.lat * kEarthRadius);
    };
    return project(m).distanceToSegmentSq(project(b), project(k));
}

double greatCircleMetres(const FastLinePointData& a, const FastLinePointData& b) {
    double course = 0.0;
    double distance = 0.0;
    GeoPos(a.lat, a.lon).greatCircleCourseDistanceTo(GeoPos(b.lat, b.lon), course, distance);
    return distance * kNauticalMile;
}

} // namespace

// Starting at a kept point b, stretches a chord over as many points as possible and keeps the last
// end that still fitted. If with 5 points 0-2 fits, 0-3 fails and 2-4 fits, then 0, 2 and 4
// remain. The tolerance is in square metres, so 100 allows 10 metres. True means points were
// dropped.
bool FastLine::smoothen(double toleranceSq, int extraMode) {
    const int n = getNumberOfPoints();
    if (n <= 2) return false;
    std::vector<FastLinePointData> kept{points[0]};
    int b = 0;
    for (;;) {
        int c = n - 1;
        if (n != b + 1 && n != b + 2) {
            // The next neighbour has nothing in between and is accepted untested, so c is at least
            // b + 1 and each round moves on. Without a stop, c keeps its start value, the last
            // point.
            for (int k = b + 2; k < n; ++k) {
                bool stop = false;
                // Mode 0 also limits the chord's own length by the same tolerance: with 10000, an
                // end 120 metres away gives 14400 and stops. Other modes look only at the skipped
                // points.
                if (extraMode == 0) {
                    const double d = greatCircleMetres(points[static_cast<std::size_t>(b)], points[static_cast<std::size_t>(k)]);
                    stop = d * d > toleranceSq;
                }
                for (int m = b + 1; !stop && m < k; ++m)
                    stop = chordDistanceSq(points[static_cast<std::size_t>(b)], points[static_cast<std::size_t>(k)],
                                           points[static_cast<std::size_t>(m)]) > toleranceSq;
                if (stop) {
                    c = k - 1;
                    break;
                }
            }
        }
        if (c <= b) return false;
        kept.push_back(points[static_cast<std::size_t>(c)]);
        if (c == n - 1) {
            // The sizes have to be compared before the move replaces the list.
            const bool changed = kept.size() != points.size();
            points = std::move(kept);
            return changed;
        }
        b = c;
    }
}

// ---- measures and searches ------------------------------------------------------

GeoPosRect FastLine::getBoundingRect() const {
    LineBounds bounds;
    bounds.takeAll(points);
    if (header.lineType == LINE_TYPE_ROUTE) {
        if (const RouteDrawingSource* source = getRouteDrawingSource()) {
            const RouteDrawingState state = source->getNavigationState();
            if (state.useGhostPos && state.activeRoute == header.lineId)
                bounds.take(state.ghostPos.getLat(), state.ghostPos.getLon());
        }
    }
    return bounds.rect();
}

// Adds up the rhumb line legs between two points given in either order, with indices cut to the
// line. With 4 points, getLength(5, 1) becomes 1 to 3 and sums two legs. A closing leg back to the
// first point is not included.
double FastLine::getLength(int i, int j) const {
    if (j < i) std::swap(i, j);
    i = std::max(i, 0);
    j = std::min(j, getNumberOfPoints() - 1);
    double total = 0.0;
    for (int k = i; k < j; ++k) {
        double course = 0.0;
        double distance = 0.0;
        getPointPos(k).rhumbCourseDistanceTo(getPointPos(k + 1), course, distance);
        total += distance;
    }
    return total;
}

double FastLine::getTotalLength() const { return getNumberOfPoints() < 2 ? 0.0 : getLength(0, getNumberOfPoints() - 1); }

double FastLine::getArea() const {
    if (getNumberOfPoints() <= 3) return 0.0;
    GeoPosPolygon polygon;
    for (const FastLinePointData& p : points) polygon.addPoint(p.getPos());
    return polygon.getArea();
}

bool FastLine::findNearestPoint(const GeoPos& pos, int& index, double& distance, double& course) const {
    if (points.empty()) return false;
    for (int i = 0; i < getNumberOfPoints(); ++i) {
        double c = 0.0;
        double d = 0.0;
        pos.rhumbCourseDistanceTo(getPointPos(i), c, d);
        // The first point is taken whatever the caller's distance holds, so that value is no
        // search limit. On a tie the earlier point wins; for an empty line the outputs stay
        // untouched.
        if (i == 0 || d < distance) {
            index = i;
            distance = d;
            course = c;
        }
    }
    return true;
}

// A leg counts as ahead when its start lies less than 90 degrees to either side of the direction.
// The choice goes by the distance to the leg itself, but the distance and course handed back are
// those to its start point.
bool FastLine::findNearestLegAhead(const GeoPos& pos, double direction, int& leg, double& distance, double& course) const {
    bool found = false;
    double best = 0.0;
    for (int i = 0; i + 1 < getNumberOfPoints(); ++i) {
        double bearing = 0.0;
        double toStart = 0.0;
        const GeoPos start = getPointPos(i);
        pos.rhumbCourseDistanceTo(start, bearing, toStart);
        const double turn = angleDifference(direction, bearing);
        // Written as a negated range so that a NaN angle is skipped too.
        if (!(turn > -90.0 && turn < 90.0)) continue;
        double segCourse = 0.0;
        double segDistance = 0.0;
        pos.courseDistanceToSegment(start, getPointPos(i + 1), segCourse, segDistance);
        if (!found || segDistance < best) {
            found = true;
            best = segDistance;
            leg = i;
            distance = toStart;
            course = bearing;
        }
    }
    return found;
}

bool FastLine::getPointScreenDistanceSq(const QPoint& clientPoint, const PlotView& view, int i, int& distanceSq) const {
    if (i < 0 || i >= getNumberOfPoints()) return false;
    distanceSq = APIUtility::pointDistanceSq(toPOINT(clientPoint), toPOINT(view.geo2Client(getPointPos(i))));
    return true;
}

// The search starts at kMaxDistanceSq. If no segment is nearer, the result is still true with that
// distance, and segment and vertex keep the caller's values, so set them beforehand.
bool FastLine::findNearestSegment(const QPoint& clientPoint, const PlotView& view, int& distanceSq, int& segment,
                                  int& vertex) const {
    const int n = getNumberOfPoints();
    if (n < 2) return false;
    std::vector<POINT> client(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) client[static_cast<std::size_t>(i)] = toPOINT(view.geo2Client(getPointPos(i)));
    const POINT c = toPOINT(clientPoint);
    int best = kMaxDistanceSq;
    for (int k = 0; k + 1 < n && best > 0; ++k) {
        const POINT& a = client[static_cast<std::size_t>(k)];
        const POINT& b = client[static_cast<std::size_t>(k + 1)];
        const int d = APIUtility::distanceToSegmentSq(a, b, c);
        if (d < best) {
            best = d;
            segment = k;
            vertex = k;
            // The vertex is the nearer end of the segment, except on the last one, where it stays
            // at the start. With 4 points it is therefore at most 2.
            const bool lastSegment = k == n - 2;
            if (!lastSegment && APIUtility::pointDistanceSq(b, c) < APIUtility::pointDistanceSq(a, c))
                vertex = k + 1;
        }
    }
    distanceSq = best;
    return true;
}

// Projects points only as it walks, so an exact hit saves the rest. The distance to the first
// point is the value a segment has to beat; true with segment -1 means the click is exactly on
// that first point.
bool FastLine::findSegmentNear(const QPoint& clientPoint, const PlotView& view, int& segment, int& distanceSq) const {
    const int n = getNumberOfPoints();
    if (n < 2) return false;
    const POINT c = toPOINT(clientPoint);
    POINT previous = toPOINT(view.geo2Client(getPointPos(0)));
    int bestIndex = -1;
    int best = APIUtility::pointDistanceSq(previous, c);
    const bool firstHit = best == 0;
    for (int k = 0; k + 1 < n && best > 0; ++k) {
        const POINT next = toPOINT(view.geo2Client(getPointPos(k + 1)));
        const int d = APIUtility::distanceToSegmentSq(previous, next, c);
        if (d < best) {
            best = d;
            bestIndex = k;
        }
        previous = next;
    }
    segment = bestIndex;
    distanceSq = best;
    return bestIndex != -1 || firstHit;
}

bool FastLine::isActiveRoute() const {
    if (header.lineType != LINE_TYPE_ROUTE) return false;
    const RouteDrawingSource* source = getRouteDrawingSource();
    // Without the test for -1, a route that has no id would match an activeRoute of -1.
    return source && header.lineId != -1 && source->getNavigationState().activeRoute == header.lineId;
}

// Appends to the list without clearing it and returns how many were added. A depth near zero
// counts as no sounding, which also leaves out the values clampPoint() has reset. A line with
// depthActive set gives none.
int FastLine::extractDepths(std::vector<DepthRecord>& list) const {
    if (header.depthActive != 0) return 0;
    int added = 0;
    for (const FastLinePointData& p : points) {
        const double depth = p.getDepth();
        if (isNearlyZero(depth)) continue;
        list.emplace_back(p.lat, p.lon, depth);
        ++added;
    }
    return added;
}

std::uint32_t lineTypeShowBit(std::int32_t lineType) {
    switch (lineType) {
    case LINE_TYPE_TRACK: return UPT_TRACKS;
    case LINE_TYPE_ARPA_TRACK: return UPT_ARPA_TRACKS;
    case LINE_TYPE_AIS_TRACK: return UPT_AIS_TRACKS;
    // Routes have no show bit. A mask test with 0 fails for each mask, so callers must let routes
    // through separately, as findNearestLineInFile() does.
    case LINE_TYPE_ROUTE: return 0;
    default: return UPT_LINES;
    }
}

// bestDistSq is both limit and result: only a line nearer than the value passed in is recorded, so
// one search can continue from another's result. A mask without a line bit ends the search at
// once, for routes too.
bool FastLine::findNearestLineInFile(std::FILE* file, bool inRouteMap, const QPoint& clientPoint, const PlotView& view,
                                     std::int32_t& lineId, int& segment, int& vertex, int& bestDistSq,
                                     std::uint32_t typeMask) {
    constexpr std::uint32_t lineBits = UPT_LINES | UPT_TRACKS | UPT_ARPA_TRACKS | UPT_AIS_TRACKS;
    if ((typeMask & lineBits) == 0) return false;
    bool recorded = false;
    RecordWalk walk(file);
    while (walk.next()) {
        FastLine line(file, inRouteMap);
        if (line.getId() == -1) continue;
        const bool candidate = line.getLineType() == LINE_TYPE_ROUTE || (typeMask & lineTypeShowBit(line.getLineType())) != 0;
        // The rectangle test spares lines outside the view the projection of all their points.
        if (!candidate || !view.intersectsView(line.getBoundingRect())) continue;
        int distance = 0;
        int seg = -1;
        int vtx = -1;
        if (!line.findNearestSegment(clientPoint, view, distance, seg, vtx)) continue;
        // On equal distances the line that comes first in the file stays chosen. The outputs
        // change together, so they describe the same line.
        if (distance < bestDistSq) {
            bestDistSq = distance;
            lineId = line.getId();
            segment = seg;
            vertex = vtx;
            recorded = true;
        }
    }
    return recorded;
}
