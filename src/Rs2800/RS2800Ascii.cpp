/*
 * Turns a text file of chart points into polylines and stores these as user lines in a new map.
 * readFile hands each text line to parsePointLine, drops what does not parse or has another kind,
 * and gathers runs of one line number in the member lines. createFastPlotMap works from that list,
 * so readFile has to come first.
 */
#include "Rs2800/RS2800Ascii.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/FileUtility.h"

#include <cmath>
#include <cstdio>
#include <fstream>

RS2800Ascii::RS2800Ascii(const std::string& n) : name(n) {}

RS2800Ascii::~RS2800Ascii() = default;

// The outputs are written only once all eleven fields have scanned, so a rejected line leaves them
// unchanged. For example "41,7,0,55d30.6,N,012d15.0,W" gives kind 41, line number 7, latitude
// 55.51 and longitude -12.25.
bool RS2800Ascii::parsePointLine(const std::string& text, std::int32_t& kind, std::int32_t& lineNumber,
                                 GeoPos& position) {
    int k = 0, number = 0, unused = 0, latDegrees = 0, lonDegrees = 0;
    char latSeparator = 0, lonSeparator = 0, latHemisphere = 0, lonHemisphere = 0;
    float latMinutes = 0.0f, lonMinutes = 0.0f;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%02d%c%f,%c,%03d%c%f,%c", &k, &number, &unused, &latDegrees,
                    &latSeparator, &latMinutes, &latHemisphere, &lonDegrees, &lonSeparator, &lonMinutes,
                    &lonHemisphere) != 11)
        return false;
    double lat = std::fabs(latDegrees + static_cast<double>(latMinutes) / 60.0);
    // A letter other than S here, or W below, counts as north or east.
    if (latHemisphere == 'S' || latHemisphere == 's') lat = -lat;
    double lon = std::fabs(lonDegrees + static_cast<double>(lonMinutes) / 60.0);
    if (lonHemisphere == 'W' || lonHemisphere == 'w') lon = -lon;
    kind = k;
    lineNumber = number;
    position = GeoPos(lat, lon, true, 0.0);
    return true;
}

bool RS2800Ascii::readFile(const std::string& path) {
    if (!fileExists(path)) {
        ZELVO_LOG("RS2800Ascii::readFile", "error, file doesn't exist: " + path);
        return false;
    }
    std::ifstream in;
    const FileReadStatus opened = openRegularFile(in, toNativePath(path));
    if (opened != FileReadStatus::Read) {
        ZELVO_LOG("RS2800Ascii::readFile", "error, failed opening the file: " + path);
        if (opened == FileReadStatus::NotRegularFile)
            ZELVO_LOG("RS2800Ascii::readFile", "error, it is " + fileReadProblem(opened));
        return false;
    }
    std::unique_ptr<RS2800Line> current;
    std::string text;
    BoundedLineReader reader(in, LongestLine);
    for (;;) {
        const BoundedLineReader::Status status = reader.next(text);
        if (status == BoundedLineReader::Status::TooLong) {
            ZELVO_LOG("RS2800Ascii::readFile", "error, line " + std::to_string(reader.lineNumber() + 1) +
                                                   " is longer than " + std::to_string(LongestLine) +
                                                   " characters, this is no RS-2800 file: " + path);
            // Polylines finished before the long line go too, so a rejected file leaves nothing to
            // turn into a map.
            lines.clear();
            return false;
        }
        if (status != BoundedLineReader::Status::Line) break;
        if (text.empty()) continue;
        std::int32_t kind = 0, lineNumber = 0;
        GeoPos position;
        if (!parsePointLine(text, kind, lineNumber, position)) continue;
        if (kind < 40 || kind > 43) continue;
        // Another line number closes the polyline; the move leaves current null, which makes the
        // next test start a fresh one. Numbers 7, 7, 8, 7 give three polylines, since a returning
        // number is not joined to its earlier run.
        if (current && current->lineNumber != lineNumber) lines.push_back(std::move(current));
        if (!current) {
            current = std::make_unique<RS2800Line>();
            current->lineNumber = lineNumber;
            current->kind = kind;
        }
        current->positions.push_back(position);
    }
    // No further line number follows to close the last polyline.
    if (current) lines.push_back(std::move(current));
    return true;
}

std::string RS2800Ascii::createFastPlotMap(std::int32_t folderIndex) {
    // The name handed back is the one the later calls must use.
    const std::string mapName = FastPlotDB::createNewMap(name, folderIndex);
    FastPlotDB::setMapDescription(mapName, "Importeret RS-2800 ASCII kort: '" + name + "'");
    for (const auto& line : lines) {
        if (line->positions.size() < 2) continue;
        FastLine fastLine;
        fastLine.setLineType(line->kind == 41 ? LINE_TYPE_TRACK : LINE_TYPE_LINE);
        for (const GeoPos& position : line->positions) fastLine.appendPoint(position);
        FastPlotDB::addFastLine(mapName, fastLine);
    }
    return mapName;
}
