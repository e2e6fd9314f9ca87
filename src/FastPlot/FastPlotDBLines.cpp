// The store's operations on lines: user lines, tracks and routes in "lines.dat"
// and in the track files of a map.
#include "FastPlot/FastPlotDB.h"

#include "Exceptions/SEHException.h"
#include "Exceptions/ZelvoCException.h"
#include "FastPlot/FastPlotDBState.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettings.h"
#include "Utility/FileUtility.h"
#include "platform/TempFile.h"

#include <QPainter>

#include <cstring>

namespace {

constexpr int kFarAway = 2147483647;

// Header walk: calls visit(start, headerBytes, count) for each record until it
// returns true (the record was handled) or the file ends; the points are skipped.
// Returns: 1 visited, 0 the walk ended, -1 a header could not be read, -2 a count.
template <typename Visit>
int headerWalk(std::FILE* file, Visit visit) {
    RecordWalk walk(file);
    while (walk.next()) {
        const std::int64_t start = filePosition(file);
        std::uint8_t header[kLineHeaderSize];
        if (!readBytes(file, header, sizeof header)) return -1;
        std::uint8_t countBytes[4];
        if (!readBytes(file, countBytes, sizeof countBytes)) return -2;
        const std::int32_t count = record::getInt32(countBytes);
        if (visit(start, header, count)) return 1;
        if (!skipLinePoints(file, count)) return 0;
    }
    return 0;
}

std::int32_t headerId(const std::uint8_t* header) { return record::getInt32(header + 4); }

void collectIds(std::FILE* file, std::vector<std::int32_t>& ids) {
    headerWalk(file, [&](std::int64_t, const std::uint8_t* header, std::int32_t) {
        if (headerId(header) != -1) ids.push_back(headerId(header));
        return false;
    });
}

std::unique_ptr<FastLine> findLine(std::FILE* file, std::int32_t lineId, bool inRouteMap) {
    std::int64_t found = -1;
    headerWalk(file, [&](std::int64_t start, const std::uint8_t* header, std::int32_t) {
        if (headerId(header) != lineId) return false;
        found = start;
        return true;
    });
    if (found < 0 || !seekTo(file, found)) return nullptr;
    return std::make_unique<FastLine>(file, inRouteMap);
}

bool flushed(std::FILE* file) { return std::fflush(file) == 0 && !std::ferror(file); }

// Reads the line records of a map: visit(file) runs on "lines.dat" past its
// header, then on each track file, until it returns true. A "lines.dat" that
// opens but has no readable header ends the search before the track files.
template <typename Visit>
void searchLineFiles(const char* function, const std::string& mapName, Visit visit) {
    const std::string path = FastPlotDB::getLinesFilePath(mapName);
    if (FilePtr file = openFile(path, "rb")) {
        FastPlotFileHeader header;
        if (!readFileHeader(file.get(), header)) {
            storeLog(function, "error, could not read header from: " + path);
            return;
        }
        if (visit(file.get())) return;
    } else {
        storeLog(function, "error, could not open file: " + path);
    }
    for (const std::string& track : FastPlotDB::getTrackFilePaths(mapName)) {
        FilePtr file = openStoreFile(function, track, "rb");
        if (!file) continue;
        storeLog(function, "starting to search track file");
        const bool done = visit(file.get());
        storeLog(function, "done searching track file");
        if (done) return;
    }
}

} // namespace

std::vector<std::int32_t> FastPlotDB::getFastLines(const std::string& mapName) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    std::vector<std::int32_t> ids;
    searchLineFiles("FastPlotDB::getFastLines", mapName, [&](std::FILE* file) {
        collectIds(file, ids);
        return false;
    });
    return ids;
}

std::unique_ptr<FastLine> FastPlotDB::getFastLine(const std::string& mapName, std::int32_t lineId) {
    if (lineId == -1) return nullptr;
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const bool inRouteMap = isRouteMapName(mapName);
    std::unique_ptr<FastLine> line;
    searchLineFiles("FastPlotDB::getFastLine", mapName, [&](std::FILE* file) {
        line = findLine(file, lineId, inRouteMap);
        return line != nullptr;
    });
    return line;
}

bool FastPlotDB::addFastLine(const std::string& mapName, FastLine& line) {
    const char* const function = "FastPlotDB::addFastLine";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    if (line.getNumberOfPoints() == 0) return false;
    std::int32_t id = -1;
    if (!generateNewLineId(mapName, id)) {
        storeLog(function, "error, could not generate new line id for map: " + mapName);
        return false;
    }
    const std::string path = getLinesFilePath(mapName);
    FilePtr file = openStoreFile(function, path, "r+b");
    if (!file) return false;
    line.setId(id);
    storeLog(function, "lineId: " + std::to_string(id));
    if (!seekToEnd(file.get()) || !line.write(file.get()) || !finishWriting(file)) {
        storeLog(function, "fatal error: could not write line to file: " + path);
        return false;
    }
    storeLog(function, "line added");
    return true;
}

bool FastPlotDB::_appendFastLine(const std::string& mapName, const FastLine& line) {
    const char* const function = "FastPlotDB::_appendFastLine";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string first = "appending line to map: ";
    storeLog(function, first + mapName);
    storeLogContinuation(function, first, "lineId: ", std::to_string(line.getId()));
    if (line.getNumberOfPoints() == 0) {
        storeLog(function, "no points in line, line not appended");
        return false;
    }
    const std::string path = getLinesFilePath(mapName);
    FilePtr file = openStoreFile(function, path, "r+b");
    if (!file) return false;
    if (!seekToEnd(file.get()) || !line.write(file.get()) || !finishWriting(file)) {
        storeLog(function, "fatal error: could not write line to file: " + path);
        return false;
    }
    storeLog(function, "line appended");
    return true;
}

bool FastPlotDB::_updateFastLine(std::FILE* file, const FastLine& line, bool setCleaningFlag) {
    const char* const function = "FastPlotDB::_updateFastLine";
    const std::string idText = std::to_string(line.getId());
    storeLog(function, "updating line");
    storeLog(function, "searching for line with lineId: " + idText);
    std::int64_t start = -1;
    std::int32_t storedCount = 0;
    std::uint8_t storedHeader[kLineHeaderSize];
    const int walked = headerWalk(file, [&](std::int64_t at, const std::uint8_t* header, std::int32_t count) {
        if (headerId(header) != line.getId()) return false;
        start = at;
        storedCount = count;
        std::memcpy(storedHeader, header, sizeof storedHeader);
        return true;
    });
    if (walked == -1 || walked == -2) {
        storeLog(function, walked == -1 ? "error, failed to read line attributes" : "error, failed to read the number of linepoints");
        storeLog(function, "lineId: " + idText);
        return false;
    }
    if (start < 0) {
        storeLog(function, "line not found");
        return false;
    }
    storeLog(function, "line found");
    if (!seekTo(file, start)) return false;
    if (storedCount == line.getNumberOfPoints()) {
        storeLog(function, "overwriting existing line");
        if (!line.write(file) || !flushed(file)) {
            storeLog(function, "error, failed to write line");
            storeLog(function, "lineId: " + idText);
            return false;
        }
        return true;
    }
    // Another point count: the old copy is marked deleted and the new one appended,
    // so that no other record has to move.
    record::putInt32(storedHeader + 4, -1);
    storeLog(function, "deleting line");
    if (!writeBytes(file, storedHeader, sizeof storedHeader) || !flushed(file)) {
        storeLog(function, "error, failed to write line attributes");
        storeLog(function, "lineId: " + idText);
        return false;
    }
    storeLog(function, "line deleted");
    if (!seekToEnd(file) || !line.write(file) || !flushed(file)) {
        storeLog(function, "error, failed to write line");
        storeLog(function, "lineId: " + idText);
        return false;
    }
    storeLog(function, "line appended");
    if (setCleaningFlag) {
        if (!setNeedsCleaningFlag(file, 1) || !flushed(file)) {
            storeLog(function, "error, failed to update cleaning flag");
            return false;
        }
        storeLog(function, "header updated");
    }
    return true;
}

bool FastPlotDB::updateFastLine(const std::string& mapName, const FastLine& line) {
    const char* const function = "FastPlotDB::updateFastLine";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getLinesFilePath(mapName);
    FilePtr file = openStoreFile(function, path, "r+b");
    if (!file) return false;
    if (seekTo(file.get(), kFileHeaderSize) && _updateFastLine(file.get(), line, true)) {
        storeLog(function, "line updated in line file");
        return finishWriting(file);
    }
    file.reset();
    for (const std::string& track : getTrackFilePaths(mapName)) {
        FilePtr trackFile = openStoreFile(function, track, "r+b");
        if (!trackFile) continue;
        if (_updateFastLine(trackFile.get(), line, false)) {
            storeLog(function, "line updated in track file");
            return finishWriting(trackFile);
        }
    }
    storeLogWithId(function, "error, line could not be updated, it was not found in map: ", mapName, "lineId: ",
                   line.getId());
    return false;
}

bool FastPlotDB::_updateFastLineAttributes(const std::string& mapName, std::FILE* file, bool seekPastHeader,
                                           std::int32_t lineId, const FastLineAttributeUpdate& update) {
    const char* const function = "FastPlotDB::_updateFastLineAttributes";
    if (!file) return false;
    if (seekPastHeader && !seekTo(file, kFileHeaderSize)) return false;
    std::int64_t start = -1;
    std::uint8_t header[kLineHeaderSize];
    std::int32_t lastId = lineId;
    const int walked = headerWalk(file, [&](std::int64_t at, const std::uint8_t* stored, std::int32_t) {
        lastId = headerId(stored);
        if (lastId != lineId) return false;
        start = at;
        std::memcpy(header, stored, sizeof header);
        return true;
    });
    if (walked == -1) {
        storeLog(function, "lineId: " + std::to_string(lineId));
        return false;
    }
    if (walked == -2) {
        storeLog(function, "lineId: " + std::to_string(lastId));
        return false;
    }
    if (start < 0) return false;

    if (update.noteText) {
        std::int32_t noteId = record::getInt32(header + 16);
        storeObjectNote(function, mapName, noteId, *update.noteText, noteId);
        record::putInt32(header + 16, noteId);
    }
    if (update.depthActive) header[20] = *update.depthActive ? 1 : 0;
    if (update.depth) record::putDouble(header + 24, *update.depth);
    if (update.closeLine) header[32] = *update.closeLine ? 1 : 0;
    if (update.lineAttributes || update.brushAttributes) {
        // The attribute objects are written whole, through the header encoder.
        FastLineHeader fields;
        if (update.lineAttributes) fields.lineAttributes = *update.lineAttributes;
        if (update.brushAttributes) fields.brushAttributes = *update.brushAttributes;
        std::uint8_t encoded[kLineHeaderSize];
        fields.encode(encoded);
        if (update.lineAttributes) std::memcpy(header + 36, encoded + 36, 20);
        if (update.brushAttributes) std::memcpy(header + 56, encoded + 56, 24);
    }
    if (!seekTo(file, start) || !writeBytes(file, header, sizeof header) || !flushed(file)) {
        storeLog(function, "lineId: " + std::to_string(lineId));
        return false;
    }
    return true;
}

bool FastPlotDB::updateFastLineAttributes(const std::string& mapName, std::int32_t lineId,
                                          const FastLineAttributeUpdate& update) {
    const char* const function = "FastPlotDB::updateFastLineAttributes";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getLinesFilePath(mapName);
    if (FilePtr file = openFile(path, "r+b")) {
        if (_updateFastLineAttributes(mapName, file.get(), true, lineId, update)) return finishWriting(file);
    } else {
        storeLog(function, "error, could not open the file: " + path);
    }
    for (const std::string& track : getTrackFilePaths(mapName)) {
        FilePtr file = openStoreFile(function, track, "r+b");
        if (!file) continue;
        if (_updateFastLineAttributes(mapName, file.get(), false, lineId, update)) return finishWriting(file);
    }
    return false;
}

bool FastPlotDB::deleteFastLine(const std::string& mapName, std::int32_t lineId) {
    const char* const function = "FastPlotDB::deleteFastLine";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getLinesFilePath(mapName);
    FilePtr file = openStoreFile(function, path, "r+b");
    if (!file) return false;
    if (!seekTo(file.get(), kFileHeaderSize)) return false;
    std::int64_t start = -1;
    std::uint8_t header[kLineHeaderSize];
    const int walked = headerWalk(file.get(), [&](std::int64_t at, const std::uint8_t* stored, std::int32_t) {
        if (headerId(stored) != lineId) return false;
        start = at;
        std::memcpy(header, stored, sizeof header);
        return true;
    });
    auto logWithId = [&](const char* text) { storeLogWithId(function, text, mapName, "lineId: ", lineId); };
    if (walked == -1) {
        logWithId("error, failed to read line attributes for map: ");
        return false;
    }
    if (walked == -2) {
        logWithId("error, failed to read the number of linepoints for map: ");
        return false;
    }
    if (start < 0) return false;
    record::putInt32(header + 4, -1);
    if (!seekTo(file.get(), start) || !writeBytes(file.get(), header, sizeof header) || !flushed(file.get())) {
        logWithId("error, failed to write line attributes for map: ");
        return false;
    }
    if (!setNeedsCleaningFlag(file.get(), 1) || !finishWriting(file)) {
        storeLog(function, "error, failed to update cleaning flag for map: " + mapName);
        return false;
    }
    return true;
}

bool FastPlotDB::findNearestFastLine(const std::string& mapName, const QPoint& clientPoint, const PlotView& view,
                                     std::int32_t& lineId, int& segment, int& pointIndex, int& distanceSq,
                                     std::uint32_t shownTypes) {
    const char* const function = "FastPlotDB::findNearestFastLine";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    distanceSq = kFarAway;
    lineId = -1;
    const bool inRouteMap = isRouteMapName(mapName);
    auto scan = [&](const std::string& path, std::int64_t firstRecord) {
        FilePtr file = openStoreFile(function, path, "rb");
        if (!file) return;
        if (!seekTo(file.get(), firstRecord)) return;
        FastLine::findNearestLineInFile(file.get(), inRouteMap, clientPoint, view, lineId, segment, pointIndex,
                                        distanceSq, shownTypes);
    };
    scan(getLinesFilePath(mapName), kFileHeaderSize);
    for (const std::string& track : getTrackFilePaths(mapName)) scan(track, 0);
    return true;
}

bool FastPlotDB::findNearestUserObject(const std::vector<std::string>& mapNames, const QPoint& clientPoint,
                                       const PlotView& view, UserObjectSelection& result, bool lines, bool points,
                                       bool pictures, std::uint32_t shownTypes) {
    result = UserObjectSelection{};
    if (!lines && !points && !pictures) return false;
    for (const std::string& map : mapNames) {
        if (lines) {
            std::int32_t id = -1;
            int segment = -1, vertex = -1, distance = kFarAway;
            if (findNearestFastLine(map, clientPoint, view, id, segment, vertex, distance, shownTypes) &&
                distance < result.distanceSq) {
                result = UserObjectSelection{map, id, vertex, -1, -1, distance};
                if (distance == 0) break;
            }
        }
        if (points) {
            std::int32_t id = -1;
            int distance = kFarAway;
            if (findNearestFastPoint(map, clientPoint, view, id, distance, shownTypes) && distance < result.distanceSq) {
                result = UserObjectSelection{map, -1, -1, id, -1, distance};
                if (distance == 0) break;
            }
        }
        if (pictures) {
            std::int32_t id = -1;
            int distance = kFarAway;
            if (findNearestFastBitmap(map, clientPoint, view, id, distance, shownTypes) && distance < result.distanceSq) {
                result = UserObjectSelection{map, -1, -1, -1, id, distance};
                if (distance == 0) break;
            }
        }
    }
    return result.distanceSq != kFarAway;
}

bool FastPlotDB::paintFastLines(const std::string& mapName, QPainter& painter, const PlotView& view) {
    const char* const function = "FastPlotDB::paintFastLines";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const bool inRouteMap = isRouteMapName(mapName);
    for (const std::string& track : getTrackFilePaths(mapName)) {
        FilePtr file = openStoreFile(function, track, "rb");
        if (!file) continue;
        RecordWalk walk(file.get());
        while (walk.next()) FastLine(file.get(), inRouteMap).paint(painter, view, false, false);
    }
    const std::string path = getLinesFilePath(mapName);
    FilePtr file = openFile(path, "rb");
    if (!file) return true;
    FastPlotFileHeader header;
    if (!readFileHeader(file.get(), header)) {
        storeLog(function, "error, could not read header from: " + path);
        return true;
    }
    try {
        RecordWalk walk(file.get());
        while (walk.next()) FastLine(file.get(), inRouteMap).paint(painter, view, false, false);
    } catch (const SEHException&) {
        throw;
    } catch (...) {
        storeLog(function, "error, caught exception when painting map: " + mapName);
        throw ZelvoCException(__FILE__, function, __LINE__, "caught an unexpected exception");
    }
    return true;
}

bool FastPlotDB::smoothenLines(const std::string& mapName, double smoothingDistanceSq, int mode) {
    const char* const function = "FastPlotDB::smoothenLines";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getLinesFilePath(mapName);
    FilePtr source = openStoreFile(function, path, "rb", "error, could not open file: ");
    if (!source) return false;
    FastPlotFileHeader header;
    if (!readFileHeader(source.get(), header)) {
        storeLog(function, "error, could not read header from: " + path);
        return false;
    }
    // The new file is made beside the old one and renamed over it only when it is
    // complete: "lines.dat" is never missing, whatever fails.
    std::unique_ptr<zelvo::platform::TempFile> temp;
    try {
        temp = std::make_unique<zelvo::platform::TempFile>(toNativePath(getMapFolderPath(mapName)), "~lines", ".tmp");
    } catch (const std::exception&) {
        storeLog(function, "error, could not open file: " + getMapFolderPath(mapName) + "~lines.tmp");
        return false;
    }
    std::FILE* target = temp->stream();
    bool ok = writeFileHeader(target, header);
    bool changed = false;
    const bool inRouteMap = isRouteMapName(mapName);
    RecordWalk walk(source.get());
    while (ok && walk.next()) {
        FastLine line(source.get(), inRouteMap);
        if (line.getId() == -1 && line.getNumberOfPoints() <= 1) continue;
        // Only records that cannot be a real line are dropped; lines far north are
        // as valid as any other.
        if (line.hasInvalidPositions()) continue;
        if (line.smoothen(smoothingDistanceSq, mode)) changed = true;
        if (line.getNumberOfPoints() > 0) ok = line.write(target);
    }
    if (std::ferror(source.get())) ok = false;
    source.reset();
    std::string error;
    if (!ok || !temp->commitTo(toNativePath(path), &error)) {
        storeLog(function, "error, could not write the smoothed lines of map: " + mapName + " " + error);
        return false;
    }
    return changed;
}
