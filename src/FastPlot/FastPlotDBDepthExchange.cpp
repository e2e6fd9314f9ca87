// The two roads from outside into the depth database through the user-map store:
// the soundings held in a user map (depth points, and lines and tracks with a
// depth per point), and text files of soundings in geographic or UTM coordinates.
#include "FastPlot/FastPlotDB.h"

#include "DepthDB/DepthDB.h"
#include "FastPlot/FastPlotDBState.h"
#include "FastPlot/FastPlotFile.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/FileUtility.h"
#include "Vector2D/UTM.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

// The texts of one kind of XYZ file.
struct XyzTexts {
    const char* function;
    const char* missing;
    const char* unreadable;
    const char* parseError;
    const char* rangeError;
};

constexpr XyzTexts kGeographicTexts{
    "FastPlotDB::importXyzDepthData", "error, the xyz file didn't exist: ",
    "error, could not open the xyz file for reading: ", "error, error parsing data from xyz data file: ",
    "error, value out of range in xyz data file: "};
constexpr XyzTexts kUtmTexts{
    "FastPlotDB::importUTMXyzDepthData", "error, the utm xyz file didn't exist: ",
    "error, could not open the utm xyz file for reading: ", "error, error parsing data from utm xyz data file: ",
    "error, value out of range in utm xyz data file: "};

// No XYZ line comes near this, whatever columns follow the three numbers: a
// longer line (or none at all, as in a file of zeros) is no XYZ text.
constexpr std::size_t LongestXyzLine = 65536;

bool isBlank(const std::string& line) {
    for (char c : line)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// The first three numbers of a line, separated by white space (anything after the
// third is ignored), read in full double precision.
bool readThreeNumbers(const std::string& line, double values[3]) {
    const char* p = line.c_str();
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        values[i] = std::strtod(p, &end);
        if (end == p) return false;
        if (i < 2 && *end != '\0' && !std::isspace(static_cast<unsigned char>(*end))) return false;
        p = end;
    }
    return true;
}

// A sounding the depth database can hold: a real position and a depth in its range.
bool isUsableSounding(double latitude, double longitude, double depth) {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0 && isDepthInRange(depth);
}

void logLineFailure(const XyzTexts& texts, const char* text, const std::string& path, std::uint64_t lineNumber) {
    const std::string first = std::string(text) + path;
    storeLog(texts.function, first);
    storeLogContinuation(texts.function, text, "line: ", std::to_string(lineNumber));
}

// Reads an XYZ file line by line; toPosition turns the first two numbers into a
// latitude and longitude (false: the pair is no position). Every usable line
// gives one sounding; the whole list goes to the depth database in one call.
template <typename ToPosition>
bool importXyz(const XyzTexts& texts, const std::string& path, ToPosition toPosition) {
    if (!fileExists(path)) {
        storeLog(texts.function, texts.missing + path);
        return false;
    }
    std::ifstream in;
    const FileReadStatus opened = openRegularFile(in, toNativePath(path));
    if (opened == FileReadStatus::NotRegularFile) {
        storeLog(texts.function, texts.unreadable + path);
        storeLogContinuation(texts.function, texts.unreadable, "reason: ", fileReadProblem(opened));
        return false;
    }
    if (opened != FileReadStatus::Read) {
        storeLog(texts.function, texts.unreadable + path);
        return false;
    }
    std::vector<DepthRecord> list;
    std::string line;
    BoundedLineReader lines(in, LongestXyzLine);
    for (;;) {
        const BoundedLineReader::Status status = lines.next(line);
        if (status == BoundedLineReader::Status::TooLong) {
            // Not a file of soundings (or one whose end is lost): nothing of it is taken.
            storeLog(texts.function, texts.unreadable + path);
            storeLogContinuation(texts.function, texts.unreadable, "reason: ",
                                 "line " + std::to_string(lines.lineNumber() + 1) + " is longer than " +
                                     std::to_string(LongestXyzLine) + " characters");
            return false;
        }
        if (status == BoundedLineReader::Status::Unreadable) {
            storeLog(texts.function, texts.unreadable + path);
            return false;
        }
        if (status != BoundedLineReader::Status::Line) break;
        if (isBlank(line)) continue;
        double values[3];
        if (!readThreeNumbers(line, values)) {
            logLineFailure(texts, texts.parseError, path, lines.lineNumber());
            continue;
        }
        double latitude = 0.0, longitude = 0.0;
        if (!toPosition(values[0], values[1], latitude, longitude) || !isUsableSounding(latitude, longitude, values[2])) {
            logLineFailure(texts, texts.rangeError, path, lines.lineNumber());
            continue;
        }
        list.emplace_back(latitude, longitude, values[2]);
    }
    // The depth database logs its own failure; the import reports it.
    return DepthDB::getInstance()->addDepths(list);
}

} // namespace

bool FastPlotDB::extractDepths(const std::string& mapName, std::vector<DepthPoint>& list) {
    const char* const function = "FastPlotDB::extractDepths";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const bool inRouteMap = isRouteMapName(mapName);
    const std::string linesPath = getLinesFilePath(mapName);
    if (FilePtr file = openFile(linesPath, "rb")) {
        if (seekTo(file.get(), kFileHeaderSize)) extractDepthsFromLineFile(file.get(), inRouteMap, list);
    } else {
        storeLog(function, "error, could not open the file: " + linesPath);
    }
    for (const std::string& track : getTrackFilePaths(mapName)) {
        FilePtr file = openStoreFile(function, track, "rb");
        if (!file) continue;
        extractDepthsFromLineFile(file.get(), inRouteMap, list);
    }
    const std::string pointsPath = getPointsFilePath(mapName);
    FilePtr file = openStoreFile(function, pointsPath, "rb");
    if (!file) return true;
    if (!seekTo(file.get(), kFileHeaderSize)) return true;
    RecordWalk walk(file.get());
    while (walk.next()) {
        const FastPoint point(file.get());
        // Every position counts: soundings are taken wherever the map has them.
        if (point.getId() != -1) point.getDepthRecord(list);
    }
    return true;
}

bool FastPlotDB::importXyzDepthData(const std::string& path) {
    return importXyz(kGeographicTexts, path, [](double x, double y, double& latitude, double& longitude) {
        longitude = x;
        latitude = y;
        return true;
    });
}

bool FastPlotDB::importUTMXyzDepthData(const std::string& path, std::int32_t zoneNumber, char latitudeBand) {
    const char* const function = kUtmTexts.function;
    const char band = static_cast<char>(std::toupper(static_cast<unsigned char>(latitudeBand)));
    // Zones 1 to 60 and the bands C to X (without I and O): anything else would put
    // every sounding of the file in a wrong place.
    if (zoneNumber < 1 || zoneNumber > 60 || band < 'C' || band > 'X' || band == 'I' || band == 'O') {
        storeLog(function, "error, not a UTM zone: " + std::to_string(zoneNumber) + std::string(1, latitudeBand));
        return false;
    }
    char zone[8];
    std::snprintf(zone, sizeof zone, "%02d%c", static_cast<int>(zoneNumber), band);
    const std::string zoneText = zone;
    return importXyz(kUtmTexts, path, [&](double easting, double northing, double& latitude, double& longitude) {
        if (!std::isfinite(easting) || !std::isfinite(northing) || easting <= 0.0 || easting >= 1000000.0 ||
            northing < 0.0 || northing > 10000000.0)
            return false;
        utmToLatLonWGS84(zoneText, easting, northing, latitude, longitude);
        return true;
    });
}
