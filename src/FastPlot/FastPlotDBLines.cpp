// The store's operations on lines: user lines, tracks and routes in "lines.dat"
// and in the track files of a map.
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/BandPainting.h"

#include "Exceptions/SEHException.h"
#include "Exceptions/ZelvoCException.h"
#include "FastPlot/FastPlotDBState.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettings.h"
#include "Utility/ParallelTasks.h"
#include "Utility/FileUtility.h"
#include "platform/TempFile.h"

#include <QPainter>
#include <QPen>
#include <QRect>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <latch>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kFarAway = 2147483647;

// Opens "lines.dat" for a search and checks its header; logs the store's texts. A
// file that opens but has no readable header counts as read (null, headerRead
// false).
FilePtr openLinesForSearch(const char* function, const std::string& path, bool& headerRead) {
    headerRead = true;
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        storeLog(function, "error, could not open file: " + path);
        return nullptr;
    }
    std::uint8_t header[kFileHeaderSize];
    if (!readAt(file.get(), 0, header, sizeof header)) {
        storeLog(function, "error, could not read header from: " + path);
        headerRead = false;
        return nullptr;
    }
    return file;
}

// Reads the line of an index record in one piece; null when the record no longer
// holds it (the file changed behind the index).
std::unique_ptr<FastLine> readIndexedLine(std::FILE* file, const LineFileIndex::Record& r, bool inRouteMap) {
    // One buffer of the store serves the reads (all under the data lock), so that
    // reading a map's lines back does not allocate a record's worth each time;
    // longer records get one of their own.
    const std::size_t size = static_cast<std::size_t>(r.length());
    std::vector<std::uint8_t> own;
    std::vector<std::uint8_t>& bytes = size <= (1u << 20) ? storeState().lineBuffer : own;
    if (bytes.size() < size) bytes.resize(size);
    if (!readAt(file, r.offset, bytes.data(), size)) return nullptr;
    auto line = std::make_unique<FastLine>(bytes.data(), size, inRouteMap);
    if (line->getId() != r.id || line->getNumberOfPoints() != std::max(r.count, 0)) return nullptr;
    return line;
}

// The line with the id in "lines.dat", through the map's index; the index is made
// again once when the record it names no longer holds the line.
std::unique_ptr<FastLine> findInLinesFile(const std::string& path, std::FILE* file, std::int32_t lineId,
                                          bool inRouteMap) {
    for (bool remake : {false, true}) {
        LineFileIndex* index = lineIndexOf(path, file, remake);
        if (!index) return nullptr;
        const LineFileIndex::Record* r = index->find(lineId);
        if (!r) return nullptr;
        if (auto line = readIndexedLine(file, *r, inRouteMap)) return line;
    }
    return nullptr;
}

// The live lines of a track file (no header, records from offset 0).
std::vector<std::int32_t> trackFileIds(std::FILE* file) {
    std::vector<std::int32_t> ids;
    LineFileIndex index;
    if (!index.build(file, 0)) return ids;
    for (const LineFileIndex::Record& r : index.records())
        if (r.id != -1) ids.push_back(r.id);
    return ids;
}

std::unique_ptr<FastLine> findInTrackFile(std::FILE* file, std::int32_t lineId, bool inRouteMap) {
    LineFileIndex index;
    if (!index.build(file, 0)) return nullptr;
    const LineFileIndex::Record* r = index.find(lineId);
    return r ? readIndexedLine(file, *r, inRouteMap) : nullptr;
}

// Searches the track files of a map in turn until visit(file) returns true.
template <typename Visit>
void searchTrackFiles(const char* function, const std::string& mapName, Visit visit) {
    for (const std::string& track : FastPlotDB::getTrackFilePaths(mapName)) {
        FilePtr file = openStoreFile(function, track, "rb");
        if (!file) continue;
        storeLog(function, "starting to search track file");
        const bool done = visit(file.get());
        storeLog(function, "done searching track file");
        if (done) return;
    }
}

// Searches the track files of a map for one line until visit(file) returns true:
// first the file known to hold it, then, when that one does not (any more), all
// of them in turn. The file that held it is remembered.
template <typename Visit>
bool searchTrackFilesFor(const char* function, const std::string& mapName, std::int32_t lineId, const char* mode,
                         Visit visit) {
    auto search = [&](const std::string& track, FilePtr file) {
        storeLog(function, "starting to search track file");
        const bool done = visit(file.get(), file);
        storeLog(function, "done searching track file");
        if (done) learnTrackFile(mapName, lineId, track);
        return done;
    };
    std::unordered_map<std::int32_t, std::string>& known = storeState().trackFiles[mapName];
    if (const auto hint = known.find(lineId); hint != known.end()) {
        const std::string track = hint->second;
        known.erase(hint);
        if (FilePtr file = openFile(track, mode); file && search(track, std::move(file))) return true;
    }
    for (const std::string& track : FastPlotDB::getTrackFilePaths(mapName)) {
        FilePtr file = openStoreFile(function, track, mode);
        if (file && search(track, std::move(file))) return true;
    }
    return false;
}

// Rewrites the line of an index record. The same number of points goes over the
// stored record; another number is appended as a new copy before the old one is
// marked deleted, so that whenever the process ends one whole copy is there.
bool rewriteLineRecord(std::FILE* file, LineFileIndex& index, const LineFileIndex::Record& stored, const FastLine& line,
                       bool setCleaningFlag) {
    const char* const function = "FastPlotDB::_updateFastLine";
    const std::string idText = std::to_string(line.getId());
    auto failed = [&](const char* text) {
        storeLog(function, text);
        storeLog(function, "lineId: " + idText);
        return false;
    };
    storeLog(function, "line found");
    if (line.getNumberOfPoints() == 0) return failed("error, failed to write line");
    const std::vector<std::uint8_t> bytes = line.encode();
    if (stored.count == line.getNumberOfPoints()) {
        storeLog(function, "overwriting existing line");
        if (!writeAt(file, stored.offset, bytes.data(), bytes.size())) return failed("error, failed to write line");
        return true;
    }
    const std::int64_t oldOffset = stored.offset;
    const std::int64_t end = index.wholeEnd();
    if (!appendWhole(file, end, bytes.data(), bytes.size())) return failed("error, failed to write line");
    storeLog(function, "line appended");
    storeLog(function, "deleting line");
    std::uint8_t deleted[4];
    record::putInt32(deleted, -1);
    if (!writeAt(file, oldOffset + 4, deleted, sizeof deleted)) {
        // Without the old copy marked, the new one is taken back: one copy stays.
        truncateFile(file, end);
        return failed("error, failed to write line attributes");
    }
    index.appended(line.getId(), line.getNumberOfPoints());
    index.markDeleted(oldOffset);
    storeLog(function, "line deleted");
    if (setCleaningFlag) {
        if (!setNeedsCleaningFlag(file, 1) || std::fflush(file) != 0) {
            storeLog(function, "error, failed to update cleaning flag");
            return false;
        }
        storeLog(function, "header updated");
    }
    return true;
}

// The header rewrite of the line of an index record.
bool rewriteLineHeader(const std::string& mapName, std::FILE* file, const LineFileIndex::Record& stored,
                       const FastLineAttributeUpdate& update) {
    const char* const function = "FastPlotDB::_updateFastLineAttributes";
    std::uint8_t header[kLineHeaderSize];
    if (!readAt(file, stored.offset, header, sizeof header)) {
        storeLog(function, "lineId: " + std::to_string(stored.id));
        return false;
    }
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
    if (!writeAt(file, stored.offset, header, sizeof header)) {
        storeLog(function, "lineId: " + std::to_string(stored.id));
        return false;
    }
    return true;
}

// Opens "lines.dat" to write a record at its end. Bytes after its last whole
// record (an append cut short, or the records behind a damaged point count) are
// dealt with as at start-up first, so the new record never cuts them off.
FilePtr openLinesToAppend(const char* function, const std::string& path) {
    FilePtr file = openStoreFile(function, path, "r+b");
    if (!file) return nullptr;
    FastPlotFileHeader header;
    if (readAt(file.get(), 0, &header.version, sizeof header.version) && static_cast<std::uint32_t>(header.version) > 1u) {
        // A newer program's file is not written to; the next cleaning sets it aside.
        storeLog(function, "error, the lines file was written by a newer program, version = " +
                               std::to_string(header.version) + ": " + path);
        return nullptr;
    }
    const LineFileIndex* index = lineIndexOf(path, file.get());
    if (!index || index->wholeEnd() >= fileLength(file.get())) return file;
    file.reset();
    storeState().lineIndexes.erase(path);
    if (!salvageLinesFileTail(function, path)) storeLog(function, "error, could not deal with the end of: " + path);
    return openStoreFile(function, path, "r+b");
}

// Appends line records to "lines.dat" in one write, all whole or none at all;
// the index follows.
bool appendToLinesFile(const std::string& path, std::FILE* file, const std::vector<const FastLine*>& lines) {
    LineFileIndex* index = lineIndexOf(path, file);
    if (!index) return false;
    std::vector<std::uint8_t> bytes;
    for (const FastLine* line : lines) {
        const std::vector<std::uint8_t> record = line->encode();
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    if (!appendWhole(file, index->wholeEnd(), bytes.data(), bytes.size())) {
        index->forget();
        return false;
    }
    for (const FastLine* line : lines) index->appended(line->getId(), line->getNumberOfPoints());
    index->setIdentity(FileIdentity::of(file));
    return true;
}

} // namespace

std::vector<std::unique_ptr<FastLine>> storedLinesFileLines(const std::string& mapName,
                                                            const std::vector<std::int32_t>& lineIds) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    std::vector<std::unique_ptr<FastLine>> lines(lineIds.size());
    const std::string path = FastPlotDB::getLinesFilePath(mapName);
    FilePtr file = openFile(path, "rb");
    FastPlotFileHeader header;
    if (!file || !readFileHeader(file.get(), header)) return lines;
    for (std::size_t i = 0; i < lineIds.size(); ++i)
        lines[i] = findInLinesFile(path, file.get(), lineIds[i], FastPlotDB::isRouteMapName(mapName));
    return lines;
}

std::unique_ptr<FastLine> storedLinesFileLine(const std::string& mapName, std::int32_t lineId) {
    return std::move(storedLinesFileLines(mapName, {lineId}).front());
}

bool raiseLineIdCounter(const std::string& mapName, std::int32_t lineId) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = FastPlotDB::getLinesFilePath(mapName);
    FilePtr file = openFile(path, "r+b");
    FastPlotFileHeader header;
    if (!file || !readFileHeader(file.get(), header)) return false;
    if (header.nextAvail >= lineId) return true;
    storeLog("FastPlotDB::_endTracking", "the line id counter is raised to: " + std::to_string(lineId));
    header.nextAvail = lineId;
    return writeFileHeader(file.get(), header) && finishWriting(file);
}

std::vector<std::int32_t> FastPlotDB::getFastLines(const std::string& mapName) {
    const char* const function = "FastPlotDB::getFastLines";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    std::vector<std::int32_t> ids;
    const std::string path = getLinesFilePath(mapName);
    bool headerRead = true;
    if (FilePtr file = openLinesForSearch(function, path, headerRead)) {
        if (const LineFileIndex* index = lineIndexOf(path, file.get()))
            for (const LineFileIndex::Record& r : index->records())
                if (r.id != -1) ids.push_back(r.id);
    }
    if (!headerRead) return ids;
    searchTrackFiles(function, mapName, [&](std::FILE* file) {
        const std::vector<std::int32_t> found = trackFileIds(file);
        ids.insert(ids.end(), found.begin(), found.end());
        return false;
    });
    return ids;
}

std::unique_ptr<FastLine> FastPlotDB::getFastLine(const std::string& mapName, std::int32_t lineId) {
    const char* const function = "FastPlotDB::getFastLine";
    if (lineId == -1) return nullptr;
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const bool inRouteMap = isRouteMapName(mapName);
    const std::string path = getLinesFilePath(mapName);
    bool headerRead = true;
    if (FilePtr file = openLinesForSearch(function, path, headerRead)) {
        if (auto line = findInLinesFile(path, file.get(), lineId, inRouteMap)) return line;
    }
    if (!headerRead) return nullptr;
    std::unique_ptr<FastLine> line;
    searchTrackFilesFor(function, mapName, lineId, "rb", [&](std::FILE* file, FilePtr&) {
        line = findInTrackFile(file, lineId, inRouteMap);
        return line != nullptr;
    });
    return line;
}

bool FastPlotDB::addFastLine(const std::string& mapName, FastLine& line) {
    const char* const function = "FastPlotDB::addFastLine";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    if (line.getNumberOfPoints() == 0) return false;
    // The new id and the line go to the disk in one sync of "lines.dat".
    SyncBatch batch;
    std::int32_t id = -1;
    if (!generateNewLineId(mapName, id)) {
        storeLog(function, "error, could not generate new line id for map: " + mapName);
        return false;
    }
    const std::string path = getLinesFilePath(mapName);
    FilePtr file = openLinesToAppend(function, path);
    if (!file) return false;
    line.setId(id);
    storeLog(function, "lineId: " + std::to_string(id));
    if (!appendToLinesFile(path, file.get(), {&line}) || !finishWriting(file) || !batch.finish()) {
        storeLog(function, "fatal error: could not write line to file: " + path);
        return false;
    }
    storeLog(function, "line added");
    return true;
}

bool FastPlotDB::_appendFastLine(const std::string& mapName, const FastLine& line) {
    return _appendFastLines(mapName, {&line});
}

bool FastPlotDB::_appendFastLines(const std::string& mapName, const std::vector<const FastLine*>& lines) {
    const char* const function = "FastPlotDB::_appendFastLine";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string first = "appending line to map: ";
    for (const FastLine* line : lines) {
        storeLog(function, first + mapName);
        storeLogContinuation(function, first, "lineId: ", std::to_string(line->getId()));
        if (line->getNumberOfPoints() == 0) {
            storeLog(function, "no points in line, line not appended");
            return false;
        }
    }
    const std::string path = getLinesFilePath(mapName);
    FilePtr file = openLinesToAppend(function, path);
    if (!file) return false;
    if (!appendToLinesFile(path, file.get(), lines) || !finishWriting(file)) {
        storeLog(function, "fatal error: could not write line to file: " + path);
        return false;
    }
    storeLog(function, "line appended");
    return true;
}

bool FastPlotDB::_updateFastLine(std::FILE* file, const FastLine& line, bool setCleaningFlag) {
    const char* const function = "FastPlotDB::_updateFastLine";
    storeLog(function, "updating line");
    storeLog(function, "searching for line with lineId: " + std::to_string(line.getId()));
    const std::int64_t first = filePosition(file);
    LineFileIndex index;
    if (first < 0 || !index.build(file, first)) {
        storeLog(function, "error, failed to read line attributes");
        storeLog(function, "lineId: " + std::to_string(line.getId()));
        return false;
    }
    const LineFileIndex::Record* stored = index.find(line.getId());
    if (!stored) {
        storeLog(function, "line not found");
        return false;
    }
    return rewriteLineRecord(file, index, *stored, line, setCleaningFlag);
}

bool FastPlotDB::updateFastLine(const std::string& mapName, const FastLine& line) {
    const char* const function = "FastPlotDB::updateFastLine";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getLinesFilePath(mapName);
    FilePtr file = openLinesToAppend(function, path);
    if (!file) return false;
    storeLog("FastPlotDB::_updateFastLine", "updating line");
    storeLog("FastPlotDB::_updateFastLine", "searching for line with lineId: " + std::to_string(line.getId()));
    LineFileIndex* index = lineIndexOf(path, file.get());
    const LineFileIndex::Record* stored = index ? index->find(line.getId()) : nullptr;
    if (stored) {
        const LineFileIndex::Record found = *stored;
        const bool rewritten = rewriteLineRecord(file.get(), *index, found, line, true);
        index->setIdentity(FileIdentity::of(file.get()));
        if (rewritten) {
            storeLog(function, "line updated in line file");
            return finishWriting(file);
        }
        index->forget();
    } else {
        storeLog("FastPlotDB::_updateFastLine", "line not found");
    }
    file.reset();
    bool written = false;
    const bool found = searchTrackFilesFor(function, mapName, line.getId(), "r+b", [&](std::FILE* track, FilePtr& open) {
        if (!_updateFastLine(track, line, false)) return false;
        storeLog(function, "line updated in track file");
        written = finishWriting(open);
        return true;
    });
    if (found) return written;
    storeLogWithId(function, "error, line could not be updated, it was not found in map: ", mapName, "lineId: ",
                   line.getId());
    return false;
}

bool FastPlotDB::_updateFastLineAttributes(const std::string& mapName, std::FILE* file, bool seekPastHeader,
                                           std::int32_t lineId, const FastLineAttributeUpdate& update) {
    const char* const function = "FastPlotDB::_updateFastLineAttributes";
    if (!file) return false;
    const std::int64_t first = seekPastHeader ? kFileHeaderSize : filePosition(file);
    LineFileIndex index;
    if (first < 0 || !index.build(file, first)) {
        storeLog(function, "lineId: " + std::to_string(lineId));
        return false;
    }
    const LineFileIndex::Record* stored = index.find(lineId);
    return stored && rewriteLineHeader(mapName, file, *stored, update);
}

bool FastPlotDB::updateFastLineAttributes(const std::string& mapName, std::int32_t lineId,
                                          const FastLineAttributeUpdate& update) {
    const char* const function = "FastPlotDB::updateFastLineAttributes";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getLinesFilePath(mapName);
    if (FilePtr file = openFile(path, "r+b")) {
        LineFileIndex* index = lineIndexOf(path, file.get());
        const LineFileIndex::Record* stored = index ? index->find(lineId) : nullptr;
        if (stored && rewriteLineHeader(mapName, file.get(), *stored, update)) {
            index->setIdentity(FileIdentity::of(file.get()));
            return finishWriting(file);
        }
    } else {
        storeLog(function, "error, could not open the file: " + path);
    }
    bool written = false;
    const bool found = searchTrackFilesFor(function, mapName, lineId, "r+b", [&](std::FILE* track, FilePtr& open) {
        if (!_updateFastLineAttributes(mapName, track, false, lineId, update)) return false;
        written = finishWriting(open);
        return true;
    });
    return found && written;
}

bool FastPlotDB::deleteFastLine(const std::string& mapName, std::int32_t lineId) {
    const char* const function = "FastPlotDB::deleteFastLine";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getLinesFilePath(mapName);
    FilePtr file = openStoreFile(function, path, "r+b");
    if (!file) return false;
    auto logWithId = [&](const char* text) { storeLogWithId(function, text, mapName, "lineId: ", lineId); };
    LineFileIndex* index = lineIndexOf(path, file.get());
    if (!index) {
        logWithId("error, failed to read line attributes for map: ");
        return false;
    }
    const LineFileIndex::Record* stored = index->find(lineId);
    if (!stored) return false;
    const std::int64_t offset = stored->offset;
    std::uint8_t deleted[4];
    record::putInt32(deleted, -1);
    if (!writeAt(file.get(), offset + 4, deleted, sizeof deleted)) {
        logWithId("error, failed to write line attributes for map: ");
        return false;
    }
    index->markDeleted(offset);
    if (!setNeedsCleaningFlag(file.get(), 1) || std::fflush(file.get()) != 0) {
        storeLog(function, "error, failed to update cleaning flag for map: " + mapName);
        index->forget();
        return false;
    }
    index->setIdentity(FileIdentity::of(file.get()));
    if (!finishWriting(file)) {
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

namespace {

// A map of millions of points is painted in turns of about this many, not
// read whole first.
constexpr std::size_t kBandBatchPoints = std::size_t{1} << 17;

// A line read ahead for painting in bands: its pen, its points in client
// pixels and the rectangle its pixels lie in.
struct BandLine {
    FastLine line;
    QPen pen;
    std::vector<QPoint> client;
    QRect reach;
};

QRect reachOf(const FastLine& line, const QPen& pen, const std::vector<QPoint>& client) {
    if (client.empty()) return {};
    int left = client.front().x(), right = left, top = client.front().y(), bottom = top;
    for (const QPoint& p : client) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // Half the pen and the antialiased edge; a note marker stands 16 pixels
    // right and down from a point of the line.
    const int margin = static_cast<int>(pen.widthF() / 2.0) + 2;
    const int marker = line.getNoteId() != -1 ? 16 : 0;
    return QRect(QPoint(left - margin, top - margin), QPoint(right + margin + marker, bottom + margin + marker));
}

// Lines read ahead for painting in bands, about kBandBatchPoints points.
struct LineBatch {
    std::vector<BandLine> lines;
    std::size_t points = 0;
    // A route drawn as a line of an ordinary map gets its decorations (texts)
    // from what only the GUI thread may use: its batch is painted there alone.
    bool route = false;
};

// Reads the lines painted in the view into the batch until it is full; false
// when the file has ended.
bool readBatch(RecordWalk& walk, std::FILE* file, const PlotView& view, LineBatch& batch) {
    while (walk.next()) {
        FastLine line(file, false);
        if (!line.isPaintedIn(view, false)) continue;
        batch.points += line.getPoints().size();
        batch.route = batch.route || line.getLineType() == LINE_TYPE_ROUTE;
        QPen pen = line.createPen();
        batch.lines.push_back(BandLine{std::move(line), std::move(pen), {}, QRect()});
        if (batch.points >= kBandBatchPoints) return true;
    }
    return false;
}

// Puts the lines of the batch in client pixels, each thread taking the next
// line no thread has taken.
void placeLines(LineBatch& batch, const PlotView& view, std::atomic<std::size_t>& next) {
    for (std::size_t i = next++; i < batch.lines.size(); i = next++) {
        BandLine& l = batch.lines[i];
        l.client = l.line.clientPoints(view);
        l.reach = reachOf(l.line, l.pen, l.client);
    }
}

// Each band paints the lines of the batch that reach into it.
void paintBatch(QPainter& painter, const PlotView& view, const LineBatch& batch, int bands) {
    BandPainting::paint(painter, batch.route ? 1 : bands, [&](QPainter& band, const QRect& rows) {
        for (const BandLine& l : batch.lines)
            if (l.reach.intersects(rows)) l.line.paintClientPoints(band, view, l.pen, l.client, rows, false, false);
    });
}

} // namespace

// The lines of a lines file painted in bands, in file order, a batch at a
// time. The first batch is read and put in client pixels on a worker thread
// while the thread that started it goes on (painting nothing meanwhile);
// finish paints them all.
class FastLinesPainting {
public:
    FastLinesPainting(FilePtr file, QPainter& painter, const PlotView& view, int bands)
        : m_file(std::move(file)), m_walk(m_file.get()), m_painter(painter), m_view(view), m_bands(bands) {
        // Made here once: the threads only read them.
        UserPlotSettings::getNoteMarkerBitmap();
        m_view.intersectsView(GeoPosRect(GeoPos(0.0, 0.0), GeoPos(0.0, 0.0)));
        m_reading = StartedTasks(1, [this](int) {
            // Counted down however the reading ends: finish waits for it.
            try {
                m_more = readBatch(m_walk, m_file.get(), m_view, m_first);
            } catch (...) {
                m_read.count_down();
                throw;
            }
            m_read.count_down();
            placeLines(m_first, m_view, m_nextToPlace);
        });
    }
    FastLinesPainting(const FastLinesPainting&) = delete;
    FastLinesPainting& operator=(const FastLinesPainting&) = delete;

    void finish() {
        if (m_finished) return;
        m_finished = true;
        // The lines the worker has not put in client pixels yet are shared.
        m_read.wait();
        placeLines(m_first, m_view, m_nextToPlace);
        m_reading.wait();
        paintBatch(m_painter, m_view, m_first, m_bands);
        m_first = LineBatch();
        while (m_more) {
            LineBatch batch;
            m_more = readBatch(m_walk, m_file.get(), m_view, batch);
            std::atomic<std::size_t> next{0};
            runTasksInParallel(m_bands, [&](int) { placeLines(batch, m_view, next); });
            paintBatch(m_painter, m_view, batch, m_bands);
        }
    }

private:
    FilePtr m_file;
    RecordWalk m_walk;
    QPainter& m_painter;
    const PlotView& m_view;
    int m_bands;
    LineBatch m_first;
    bool m_more = false;
    bool m_finished = false;
    // Counted down once the first batch is read.
    std::latch m_read{1};
    std::atomic<std::size_t> m_nextToPlace{0};
    // Ended before anything it uses.
    StartedTasks m_reading;
};

bool FastPlotDB::paintFastLines(const std::string& mapName, QPainter& painter, const PlotView& view) {
    // The lines file is read on a worker between the two steps: nothing may change it.
    StoreLock data(storeState().dataLock);
    const std::unique_ptr<FastLinesPainting> painting = _startFastLines(mapName, painter, view);
    _finishFastLines(mapName, painting.get());
    return true;
}

bool FastPlotDB::paintFastMap(const std::string& mapName, QPainter& painter, const PlotView& view) {
    // The lines file is read on a worker meanwhile: nothing may change it.
    StoreLock data(storeState().dataLock);
    bool painted = paintFastBitmaps(mapName, painter, view);
    const std::unique_ptr<FastLinesPainting> lines = _startFastLines(mapName, painter, view);
    const auto settle = [&] { _finishFastLines(mapName, lines.get()); };
    painted = _paintFastPoints(mapName, painter, view, settle) && painted;
    // Without a points file nothing has painted the lines yet.
    settle();
    return painted;
}

void FastPlotDB::_finishFastLines(const std::string& mapName, FastLinesPainting* painting) {
    if (!painting) return;
    try {
        painting->finish();
    } catch (const SEHException&) {
        throw;
    } catch (...) {
        storeLog("FastPlotDB::paintFastLines", "error, caught exception when painting map: " + mapName);
        throw ZelvoCException(__FILE__, "FastPlotDB::paintFastLines", __LINE__, "caught an unexpected exception");
    }
}

std::unique_ptr<FastLinesPainting> FastPlotDB::_startFastLines(const std::string& mapName, QPainter& painter,
                                                               const PlotView& view) {
    const char* const function = "FastPlotDB::paintFastLines";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const bool inRouteMap = isRouteMapName(mapName);
    for (const std::string& track : getTrackFilePaths(mapName)) {
        if (isRecordedTrackFile(mapName, track)) continue;
        FilePtr file = openStoreFile(function, track, "rb");
        if (!file) continue;
        RecordWalk walk(file.get());
        while (walk.next()) FastLine(file.get(), inRouteMap).paint(painter, view, false, false);
    }
    const std::string path = getLinesFilePath(mapName);
    FilePtr file = openFile(path, "rb");
    if (!file) return {};
    FastPlotFileHeader header;
    if (!readFileHeader(file.get(), header)) {
        storeLog(function, "error, could not read header from: " + path);
        return {};
    }
    try {
        // Routes and tracks in colours draw with what only the GUI thread may use.
        const int bands =
            inRouteMap || UserPlotSettings::getTrackColorMode() != 0 ? 1 : BandPainting::bandsFor(painter);
        if (bands > 1) return std::make_unique<FastLinesPainting>(std::move(file), painter, view, bands);
        RecordWalk walk(file.get());
        while (walk.next()) FastLine(file.get(), inRouteMap).paint(painter, view, false, false);
    } catch (const SEHException&) {
        throw;
    } catch (...) {
        storeLog(function, "error, caught exception when painting map: " + mapName);
        throw ZelvoCException(__FILE__, function, __LINE__, "caught an unexpected exception");
    }
    return {};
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
