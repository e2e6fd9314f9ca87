/*
 * Reads the two text files of a MaxSea export into records and turns them into one user map.
 * readObjects and readPoints come first, in either order, because createFastPlotMap works on
 * nothing but the collected objects, points and file title. There each point looks up its object
 * by id and can become a user point, a corner of a user line, or both. Lines are stored as soon as
 * they end, user points in batches.
 */
#include "MaxSeaImporter/MaxSeaASCIIParser.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "MaxSeaImporter/MaxSeaMaps.h"
#include "Utility/Windows1252.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/FileUtility.h"
#include "Utility/NumericHelpers.h"
#include "Utility/StringUtility.h"
#include "Utility/TimeStamp.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unordered_map>

namespace {

// As the C library's atoi: leading blanks, an optional sign, decimal digits; no
// digits give 0. Values beyond the int32 range are held at its ends.
std::int32_t toInt(const std::string& text) {
    // strtol stops at the limits of long by itself. Where long has 64 bits the two tests below
    // bring the value into the int32 range, and where it has 32 bits they have nothing left to do:
    // "3000000000" gives 2147483647 either way.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<std::int32_t>(value);
}

// Text without a number gives 0, and reading stops at the first character that does not fit, so
// "12 m" gives 12.
double toDouble(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    splitString(line, '\t', fields);
    return fields;
}

// Reads the file line by line (LF or CR LF) and hands every non-empty line on.
// False for a file that cannot be opened or is no regular file, and for one
// with a line no MaxSea export has: that is no such file.
template <class Handle>
bool forEachLine(const std::string& path, Handle handle) {
    std::ifstream in;
    const FileReadStatus opened = openRegularFile(in, toNativePath(path));
    if (opened != FileReadStatus::Read) {
        // A missing file is told by the return value alone; the other refusals are also logged
        // with their reason.
        if (opened != FileReadStatus::Missing)
            ZELVO_LOG("MaxSeaASCIIParser::forEachLine", "error, " + path + " is " + fileReadProblem(opened));
        return false;
    }
    std::string line;
    BoundedLineReader lines(in, MaxSeaASCIIParser::LongestLine);
    for (;;) {
        const BoundedLineReader::Status status = lines.next(line);
        if (status == BoundedLineReader::Status::TooLong) {
            ZELVO_LOG("MaxSeaASCIIParser::forEachLine",
                      "error, line " + std::to_string(lines.lineNumber() + 1) + " of " + path + " is longer than " +
                          std::to_string(MaxSeaASCIIParser::LongestLine) + " characters, it is no MaxSea text file");
            // The lines before this one have already been handed on, so the caller keeps their
            // records although the result is false.
            return false;
        }
        if (status != BoundedLineReader::Status::Line) break;
        // An empty line would otherwise become a record with id 0, and an object of that kind
        // could be matched by points whose object id is 0.
        if (line.empty()) continue;
        handle(line);
    }
    return true;
}

// Scans a decimal integer as "%d" does (blanks skipped first); false without digits.
bool scanInt(const std::string& text, std::size_t& pos, long& value) {
    // pos must not lie beyond the end of the text. It moves on by what strtol consumed, blanks and
    // sign included, so that calls can follow one another through one text; without digits it
    // stays where it was and value is 0.
    const char* start = text.c_str() + pos;
    char* end = nullptr;
    value = std::strtol(start, &end, 10);
    if (end == start) return false;
    pos += static_cast<std::size_t>(end - start);
    return true;
}

} // namespace

MaxSeaObj::MaxSeaObj(const std::string& line) {
    // A short line is accepted: members whose field is missing keep their defaults. A line of
    // three fields sets id, number1 and close, and leaves number6 at 10 and the name empty. Field
    // 8 is passed over.
    const std::vector<std::string> f = splitFields(line);
    const std::size_t n = f.size();
    if (n > 0) id = toInt(f[0]);
    if (n > 1) number1 = toInt(f[1]);
    if (n > 2) close = toInt(f[2]);
    if (n > 3) number3 = toInt(f[3]);
    if (n > 4) number4 = toInt(f[4]);
    if (n > 5) number5 = toInt(f[5]);
    if (n > 6) number6 = toInt(f[6]);
    if (n > 7) number7 = toInt(f[7]);
    if (n > 9) name = windows1252ToUtf8(f[9]);
}

MaxSeaPoint::MaxSeaPoint(const std::string& line) {
    const std::vector<std::string> f = splitFields(line);
    const std::size_t n = f.size();
    if (n > 0) objectId = toInt(f[0]);
    // South and west are the negative directions, so each call names the letter that turns its
    // value negative.
    if (n > 1) latitude = parseMaxSeaCoordinate(f[1], 'S', 's');
    if (n > 2) longitude = parseMaxSeaCoordinate(f[2], 'W', 'w');
    if (n > 3) depth = toDouble(f[3]);
    if (n > 4) {
        // The scan works on copies, since sscanf sets only the parts it could read and returns
        // their number. The text "24-12" gives 2, so day and month are taken and the year stays 0;
        // an empty text changes nothing.
        int d = day, m = month, y = year;
        const int got = std::sscanf(f[4].c_str(), "%d-%d-%d", &d, &m, &y);
        if (got >= 1) day = d;
        if (got >= 2) month = m;
        if (got >= 3) year = y;
    }
    // Scanned in the same way as the date. createFastPlotMap puts only the date into a point's
    // time stamp, so these values stay in the record.
    if (n > 5) {
        int h = hour, mi = minute, s = second;
        const int got = std::sscanf(f[5].c_str(), "%d:%d:%d", &h, &mi, &s);
        if (got >= 1) hour = h;
        if (got >= 2) minute = mi;
        if (got >= 3) second = s;
    }
    if (n > 6) symbolCode = toInt(f[6]);
    if (n > 7) colorNumber = toInt(f[7]);
    if (n > 8) number8 = toInt(f[8]);
    if (n > 9) text1 = windows1252ToUtf8(f[9]);
    if (n > 10) text2 = windows1252ToUtf8(f[10]);
}

double parseMaxSeaCoordinate(const std::string& text, char negativeUpper, char negativeLower) {
    std::size_t pos = 0;
    long degrees = 0, minutes = 0, decimals = 0;
    char letter = 0;
    if (scanInt(text, pos, degrees) && pos < text.size()) {
        // The separator: one byte, or one whole multi-byte character.
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
        if (scanInt(text, pos, minutes)) {
            if (pos < text.size() && text[pos] == ',') {
                ++pos;
                // The result can be ignored because decimals is 0 when no digits follow the comma.
                // The digits count as whole ten-thousandths of a minute, so half a minute has to
                // be written as 5000.
                scanInt(text, pos, decimals);
            }
            while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
            if (pos < text.size()) letter = text[pos];
        }
    }
    // A minute is 1/60 of a degree and a ten-thousandth of a minute 1/600000. Degrees 55, minutes
    // 40 and decimals 5000 give 55 + 0.666667 + 0.008333 = 55.675.
    const double value = static_cast<double>(degrees) + static_cast<double>(minutes) / 60.0 +
                         static_cast<double>(decimals) / 600000.0;
    // The sign is applied to the finished sum, because minutes and decimals count away from zero
    // together with the degrees.
    return (letter == negativeUpper || letter == negativeLower) ? -value : value;
}

bool MaxSeaASCIIParser::readObjects(const std::string& objectFilePath) {
    // Records are appended, so a second call on the same parser adds to those of the first.
    return forEachLine(objectFilePath, [this](const std::string& line) { objects.emplace_back(line); });
}

bool MaxSeaASCIIParser::readPoints(const std::string& pointFilePath) {
    // Set before the file is read, so the title is known even when reading fails.
    fileTitle = fileTitleOf(pointFilePath);
    return forEachLine(pointFilePath, [this](const std::string& line) { points.emplace_back(line); });
}

std::string MaxSeaASCIIParser::createFastPlotMap(std::int32_t folderIndex) {
    // The later database calls go by the name returned here, not by the file title.
    const std::string mapName = FastPlotDB::createNewMap(fileTitle, folderIndex);
    FastPlotDB::setMapDescription(mapName, "Importeret kort: '" + fileTitle + "'");

    // The attributes of the line being collected: those of its last point.
    ColorRGBA lineColor(255, 0, 0);
    bool closeLine = false;
    ColorRGBA fillColor(255, 0, 0);
    ColorRGBA fillBackground(32, 0, 0);
    std::uint8_t backgroundAlpha = 127;
    bool lineOpen = false;
    std::int32_t currentObjectId = 0;
    std::vector<FastLinePointData> linePoints;

    // Stores the collected points as one line if there are at least two. The list and the open
    // mark are reset in either case, so that the next object starts empty.
    auto storeLine = [&] {
        if (linePoints.size() > 1) {
            FastLine line;
            line.setLineType(LINE_TYPE_LINE);
            ColorRGBA colour = lineColor;
            colour.alpha = 127;
            line.setLineAttributes(UserLineAttributes(UserLineAttributes::Solid, UserLineAttributes::Thin, colour));
            line.setCloseLine(closeLine);
            ColorRGBA fore = fillColor;
            fore.alpha = 127;
            ColorRGBA back = fillBackground;
            back.alpha = backgroundAlpha;
            line.setBrushAttributes(UserLineBrushAttributes(UserLineBrushAttributes::NoFill, fore, back));
            for (const FastLinePointData& p : linePoints) line.appendPointData(p);
            FastPlotDB::addFastLine(mapName, line);
        }
        linePoints.clear();
        lineOpen = false;
    };

    // A point belongs to the first object of its id.
    std::unordered_map<std::int32_t, const MaxSeaObj*> objectsById;
    objectsById.reserve(objects.size());
    // emplace leaves an id that is already present alone, which is what makes the first object
    // win. The map points into objects, so that vector must not change while the map is in use.
    for (const MaxSeaObj& o : objects) objectsById.emplace(o.id, &o);

    // User points are stored in batches, each with one open of the points file.
    constexpr std::size_t kPointBatch = 4096;
    std::vector<FastPoint> pending;
    pending.reserve(std::min(points.size(), kPointBatch));
    auto storePoints = [&] {
        FastPlotDB::addFastPoints(mapName, pending);
        pending.clear();
    };

    for (std::size_t i = 0; i < points.size(); ++i) {
        const MaxSeaPoint& mp = points[i];
        const auto found = objectsById.find(mp.objectId);
        // Leaving here, before the line handling, means that a point without an object neither
        // ends an open line nor joins it.
        if (found == objectsById.end()) continue;
        const MaxSeaObj* object = found->second;

        FastPoint point;
        point.setPosition(GeoPos(mp.latitude, mp.longitude, true, 0.0));
        // The time stamp counts years from 1900, and two-digit years below 80 belong to the 2000s:
        // 24 becomes 124 for 2024, while 95 stays 95 for 1995.
        int year = mp.year & 0xFF;
        if (year < 80) year += 100;
        point.setTimeStamp(TimeStamp(year, mp.month & 0xFF, mp.day & 0xFF));
        const ColorRGBA colour = MaxSeaMaps::getPaletteColor(mp.colorNumber);

        FastPointAttributes& a = point.attributes;
        if (!mp.text1.empty() || !mp.text2.empty()) {
            a.textActive = true;
            point.setText(mp.text1 + ":" + mp.text2);
            a.textColor = colour;
        }
        // Comes after the point's own texts on purpose: an object's name replaces them.
        if (!object->name.empty()) {
            a.textActive = true;
            point.setText(object->name);
            a.textColor = colour;
        }
        // A depth of zero counts as no depth.
        if (!isNearlyZero(mp.depth)) {
            a.depthActive = true;
            a.depth = mp.depth;
            a.depthColor = colour;
        }
        if (mp.symbolCode != 0) {
            a.symbolActive = true;
            a.symbol = MaxSeaMaps::convertSymbolCode(mp.symbolCode);
            a.symbolColor = colour;
        }
        // A point with none of the three is not stored as a user point; it can still be a corner
        // of a line below.
        if (a.symbolActive || a.textActive || a.depthActive) {
            pending.push_back(point);
            if (pending.size() >= kPointBatch) storePoints();
        }

        // The order of these steps matters: a line of another object is stored first, then a new
        // one opens if the next point has the same id, and only then is the point added. The ids
        // 7, 7, 8, 9, 9 give a line of the first two points, none for 8 and a line of the last
        // two.
        if (lineOpen && mp.objectId != currentObjectId) storeLine();
        if (!lineOpen && i + 1 < points.size() && points[i + 1].objectId == mp.objectId) lineOpen = true;
        if (lineOpen) {
            linePoints.emplace_back(GeoPos(mp.latitude, mp.longitude, true, 0.0));
            lineColor = colour;
            if (object->close != 0) {
                closeLine = true;
                fillColor = colour;
                fillBackground = colour;
                backgroundAlpha = 32;
            } else {
                closeLine = false;
            }
        }
        currentObjectId = mp.objectId;
    }
    // No further point comes to end the last line, and the last batch is usually not full, so both
    // are stored here.
    if (lineOpen) storeLine();
    storePoints();
    return mapName;
}
