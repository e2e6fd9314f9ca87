// Recording of own-ship and target tracks: a track being recorded is one line
// record in a file of its own; when it ends, its line moves into "lines.dat".
#include "FastPlot/FastPlotDB.h"

#include "FastPlot/FastPlotDBState.h"
#include "FastPlot/FastPlotFile.h"
#include "Utility/FileUtility.h"
#include "platform/TempFile.h"

#include <cstdio>
#include <string>

namespace {

UserLineAttributes trackLineAttributes(const char* key) {
    UserLineAttributes attributes(UserLineAttributes::Solid, UserLineAttributes::Thin, ColorRGBA(255, 0, 0, 127));
    attributes.readFromRegistry(key, "line settings");
    return attributes;
}

void logTrackFile(const char* function, const char* first, const char* second, const std::string& mapName,
                  const std::string& path) {
    storeLog(function, first + mapName);
    storeLog(function, second + path);
}

// Every line record of a track file, in file order.
std::vector<FastLine> readTrackLines(std::FILE* file, bool inRouteMap, const char* function, bool logIds) {
    std::vector<FastLine> lines;
    RecordWalk walk(file);
    while (walk.next()) {
        lines.emplace_back(file, inRouteMap);
        if (logIds) storeLog(function, "read line with lineId: " + std::to_string(lines.back().getId()));
    }
    return lines;
}

// Writes the lines as the whole new content of a track file, through a temporary
// file beside it: the old track stays when the write fails.
bool writeTrackFile(const std::string& path, const std::vector<const FastLine*>& lines, bool& created) {
    created = false;
    std::string contents;
    for (const FastLine* line : lines) {
        const std::vector<std::uint8_t> bytes = line->encode();
        contents.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    try {
        zelvo::platform::AtomicFileWriter writer(toNativePath(path));
        created = true;
        return writer.write(contents) && writer.commit();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::int32_t FastPlotDB::_startTracking(const std::string& mapName, const std::string& trackFilePath,
                                        const FastLinePointData& firstPoint, const UserLineAttributes& lineAttributes,
                                        std::int32_t lineType) {
    const char* const function = "FastPlotDB::_startTracking";
    std::int32_t id = -1;
    if (!generateNewLineId(mapName, id)) {
        storeLog(function, "error, could not generate new line id for map: " + mapName);
        return -1;
    }
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    FastLine line;
    line.setId(id);
    line.setLineType(lineType);
    line.setLineAttributes(lineAttributes);
    line.appendPointData(firstPoint);
    bool created = false;
    if (!writeTrackFile(trackFilePath, {&line}, created)) {
        if (!created)
            logTrackFile(function, "error, could not create tracking file for map: ",
                         "                              track file name: ", mapName, trackFilePath);
        else storeLog(function, "fatal error: could not write line to file: " + trackFilePath);
        return -1;
    }
    return id;
}

bool FastPlotDB::_addTrackPoint(const std::string& mapName, const std::string& trackFilePath, const FastLinePointData& point) {
    const char* const function = "FastPlotDB::_addTrackPoint";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    if (!fileExists(trackFilePath)) {
        logTrackFile(function, "error, cant add trackpoint, it seems that tracking has not been started? mapName: ",
                     "                                                                   trackFileName: ", mapName,
                     trackFilePath);
        return false;
    }
    FilePtr file = openFile(trackFilePath, "rb");
    if (!file) {
        logTrackFile(function, "error, could not open tracking file for map: ", "                            track file name: ",
                     mapName, trackFilePath);
        return false;
    }
    std::vector<FastLine> lines = readTrackLines(file.get(), isRouteMapName(mapName), function, true);
    file.reset();
    if (lines.empty()) {
        storeLog(function, "error, no track line in the file: " + trackFilePath);
        return false;
    }
    FastLine& line = lines.back();
    line.appendPointData(point);
    bool created = false;
    if (!writeTrackFile(trackFilePath, {&line}, created)) {
        if (!created)
            logTrackFile(function, "error, could not create tracking file for map: ",
                         "                              track file name: ", mapName, trackFilePath);
        else storeLog(function, "fatal error: could not write line to file: " + trackFilePath);
        return false;
    }
    return true;
}

bool FastPlotDB::_endTracking(const std::string& mapName, const std::string& trackFilePath) {
    const char* const function = "FastPlotDB::_endTracking";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    FilePtr file = openFile(trackFilePath, "rb");
    if (!file) {
        logTrackFile(function, "error, could not open tracking file for map: ", "                            track file name: ",
                     mapName, trackFilePath);
        return false;
    }
    const std::vector<FastLine> lines = readTrackLines(file.get(), isRouteMapName(mapName), function, false);
    file.reset();
    // The track file goes only once its lines are safe in "lines.dat"; a line that
    // could not be moved stays in it for the next attempt.
    std::vector<const FastLine*> kept;
    for (const FastLine& line : lines) {
        if (line.getId() == -1) continue;
        if (!_appendFastLine(mapName, line)) {
            const std::string first = "error, could not append line to map: ";
            storeLog(function, first + mapName);
            storeLogContinuation(function, first, "lineId: ", std::to_string(line.getId()));
            if (line.getNumberOfPoints() > 0) kept.push_back(&line);
        }
    }
    bool created = false;
    if (kept.empty()) std::remove(toNativePath(trackFilePath).c_str());
    else writeTrackFile(trackFilePath, kept, created);
    return true;
}

std::int32_t FastPlotDB::startOwnShipTracking(const std::string& mapName, const FastLinePointData& firstPoint) {
    endOwnShipTracking(mapName);
    return _startTracking(mapName, getVesselTrackFilePath(mapName), firstPoint, trackLineAttributes(ownShipTrackerKey),
                          LINE_TYPE_TRACK);
}

bool FastPlotDB::addOwnShipTrackPoint(const std::string& mapName, const FastLinePointData& point) {
    return _addTrackPoint(mapName, getVesselTrackFilePath(mapName), point);
}

bool FastPlotDB::endOwnShipTracking(const std::string& mapName) {
    const std::string path = getVesselTrackFilePath(mapName);
    if (!fileExists(path)) return false;
    return _endTracking(mapName, path);
}

std::int32_t FastPlotDB::startArpaTracking(const std::string& mapName, int targetNumber, const FastLinePointData& firstPoint,
                                           std::int32_t lineType) {
    // A track of the same number left in the map is finished first, not overwritten.
    endArpaTracking(mapName, targetNumber);
    return _startTracking(mapName, getArpaTrackFilePath(mapName, targetNumber), firstPoint,
                          trackLineAttributes(arpaTrackerKey), lineType);
}

bool FastPlotDB::addArpaTrackPoint(const std::string& mapName, int targetNumber, const FastLinePointData& point) {
    return _addTrackPoint(mapName, getArpaTrackFilePath(mapName, targetNumber), point);
}

bool FastPlotDB::endArpaTracking(const std::string& mapName, int targetNumber) {
    const std::string path = getArpaTrackFilePath(mapName, targetNumber);
    if (!fileExists(path)) return false;
    return _endTracking(mapName, path);
}

bool FastPlotDB::endAllArpaTracking(const std::string& mapName) {
    const std::string vessel = toNativePath(getVesselTrackFilePath(mapName)).lexically_normal().string();
    for (const std::string& path : getTrackFilePaths(mapName)) {
        if (toNativePath(path).lexically_normal().string() == vessel) continue;
        _endTracking(mapName, path);
    }
    return true;
}

bool FastPlotDB::endAllTracking(const std::string& mapName) {
    for (const std::string& path : getTrackFilePaths(mapName)) _endTracking(mapName, path);
    return true;
}
