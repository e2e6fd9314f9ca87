// Operations on the user objects inside an area drawn on the chart: changing
// their pens, fills and point settings, deleting them, and copying or moving them
// into other maps through the clipboard map "__CLIPBOARD_".
//
// Only "lines.dat" and "points.dat" take part; the copy to the clipboard also
// reads the track files. Routes (line type 4 and above) are never selected.
#include "FastPlot/FastPlotDB.h"

#include "FastPlot/FastPlotDBState.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "Utility/FileUtility.h"
#include "Vector2D/GeoPosPolygon.h"
#include "platform/TempFile.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr std::int32_t kLineKinds = FastPlotDB::AREA_OWNSHIP_TRACKS | FastPlotDB::AREA_LINES |
                                    FastPlotDB::AREA_ARPA_TRACKS | FastPlotDB::AREA_AIS_TRACKS;
constexpr std::int32_t kPointKinds =
    FastPlotDB::AREA_SYMBOLS | FastPlotDB::AREA_EVENT_MARKS | FastPlotDB::AREA_TEXTS | FastPlotDB::AREA_DEPTHS;

// The kind bit of a line type; routes and unknown types have none.
std::int32_t lineKindBit(std::int32_t lineType) {
    switch (lineType) {
    case LINE_TYPE_LINE: return FastPlotDB::AREA_LINES;
    case LINE_TYPE_TRACK: return FastPlotDB::AREA_OWNSHIP_TRACKS;
    case LINE_TYPE_ARPA_TRACK: return FastPlotDB::AREA_ARPA_TRACKS;
    case LINE_TYPE_AIS_TRACK: return FastPlotDB::AREA_AIS_TRACKS;
    default: return 0;
    }
}

bool isSelectableLine(const FastLine& line, std::int32_t kinds) {
    return line.getLineType() >= 0 && line.getLineType() < LINE_TYPE_ROUTE && (lineKindBit(line.getLineType()) & kinds) != 0;
}

// A line the copy takes: live, of a selected kind, wholly inside the area.
bool isCopiedLine(const FastLine& line, std::int32_t kinds, const GeoPosPolygon& area) {
    return line.getId() != -1 && isSelectableLine(line, kinds) && line.isInsideArea(area);
}

bool isInArea(const FastPoint& point, const GeoPosPolygon& area) { return area.contains(point.getPosition()); }

// A point the copy takes: an event mark by its own kind, any other point by a part
// it shows.
bool isCopiedPoint(const FastPoint& point, std::int32_t kinds, const GeoPosPolygon& area) {
    if (point.getId() == -1 || !isInArea(point, area)) return false;
    const FastPointAttributes& a = point.attributes;
    if (a.eventMark) return (kinds & FastPlotDB::AREA_EVENT_MARKS) != 0;
    return ((kinds & FastPlotDB::AREA_SYMBOLS) && a.symbolActive) || ((kinds & FastPlotDB::AREA_TEXTS) && a.textActive) ||
           ((kinds & FastPlotDB::AREA_DEPTHS) && a.depthActive);
}

// Whether every object that should have arrived somewhere did; a move deletes its
// sources only when nothing was lost on the way.
struct Tally {
    bool complete = true;
};

// Rewrites a data file through a temporary file beside it. copy() writes the
// records that stay after the header and may change the header (the id counter);
// the header is written again when it is done. The data file is replaced in one
// rename, so whatever fails, it is either the old file or the new one.
bool rewriteDataFile(const char* function, const std::string& path,
                     const std::function<bool(std::FILE*, std::FILE*, FastPlotFileHeader&)>& copy) {
    FilePtr source = openStoreFile(function, path, "rb", "error, could not open file: ");
    if (!source) return false;
    FastPlotFileHeader header;
    if (!seekTo(source.get(), 0) || !readFileHeader(source.get(), header)) {
        storeLog(function, "error, could not read header from: " + path);
        return false;
    }
    std::unique_ptr<zelvo::platform::TempFile> temp;
    try {
        temp = std::make_unique<zelvo::platform::TempFile>(toNativePath(folderOf(path)), "~area", ".tmp");
    } catch (const std::exception&) {
        storeLog(function, "error, could not open file: " + folderOf(path) + "~area.tmp");
        return false;
    }
    std::FILE* target = temp->stream();
    bool ok = writeFileHeader(target, header) && seekToEnd(target) && copy(source.get(), target, header);
    if (std::ferror(source.get())) ok = false;
    ok = ok && writeFileHeader(target, header);
    source.reset();
    std::string error;
    if (!ok || !temp->commitTo(toNativePath(path), &error)) {
        storeLog(function, "error, could not write the new file: " + path + " " + error);
        return false;
    }
    return true;
}

// Rewrites "lines.dat" of a map: deleted lines and lines of fewer than minPoints
// points are dropped; every other line is handed to keep(), which changes it and
// says whether it stays.
bool rewriteLines(const char* function, const std::string& mapName, int minPoints,
                  const std::function<bool(FastLine&)>& keep,
                  const std::function<bool(std::FILE*, FastPlotFileHeader&)>& finish = {}) {
    const bool inRouteMap = FastPlotDB::isRouteMapName(mapName);
    return rewriteDataFile(function, FastPlotDB::getLinesFilePath(mapName),
                           [&](std::FILE* source, std::FILE* target, FastPlotFileHeader& header) {
                               RecordWalk walk(source);
                               while (walk.next()) {
                                   FastLine line(source, inRouteMap);
                                   if (line.getId() == -1 || line.getNumberOfPoints() < minPoints) continue;
                                   if (!keep(line)) continue;
                                   if (!line.write(target)) return false;
                               }
                               return !finish || finish(target, header);
                           });
}

// Rewrites "points.dat" of a map: deleted records are dropped; every other point
// is handed to keep(), which changes it and says whether it stays.
bool rewritePoints(const char* function, const std::string& mapName, const std::function<bool(FastPoint&)>& keep) {
    return rewriteDataFile(function, FastPlotDB::getPointsFilePath(mapName),
                           [&](std::FILE* source, std::FILE* target, FastPlotFileHeader&) {
                               RecordWalk walk(source);
                               while (walk.next()) {
                                   FastPoint point(source);
                                   if (point.getId() == -1) continue;
                                   if (!keep(point)) continue;
                                   if (!point.write(target)) return false;
                               }
                               return true;
                           });
}

// Copies an object's note from one map into another: the id of the copy, -1 when
// the object has no note or its note cannot be read. A note that was read but could
// not be stored is a loss.
std::int32_t copyNote(const std::string& fromMap, std::int32_t noteId, const std::string& toMap, Tally& tally) {
    if (noteId == -1) return -1;
    std::string text;
    if (!FastPlotDB::getNote(fromMap, noteId, text) || text.empty()) return -1;
    FastNote note(-1, text);
    if (!FastPlotDB::addFastNote(toMap, note)) {
        tally.complete = false;
        return -1;
    }
    return note.getId();
}

bool storeLineCopy(FastLine& line, const std::string& fromMap, const std::string& toMap, Tally& tally) {
    line.setNoteId(copyNote(fromMap, line.getNoteId(), toMap, tally));
    if (FastPlotDB::addFastLine(toMap, line)) return true;
    tally.complete = false;
    return false;
}

// Copies of points go into their map in batches, each with one open of its file.
class PointCopies {
public:
    PointCopies(const std::string& fromMap, const std::string& toMap, Tally& tally)
        : fromMap(fromMap), toMap(toMap), tally(tally) {}
    ~PointCopies() { store(); }
    PointCopies(const PointCopies&) = delete;
    PointCopies& operator=(const PointCopies&) = delete;

    void add(FastPoint& point) {
        point.attributes.noteId = copyNote(fromMap, point.attributes.noteId, toMap, tally);
        pending.push_back(point);
        if (pending.size() >= 4096) store();
    }

private:
    void store() {
        if (!FastPlotDB::addFastPoints(toMap, pending)) tally.complete = false;
        pending.clear();
    }

    const std::string& fromMap;
    const std::string& toMap;
    Tally& tally;
    std::vector<FastPoint> pending;
};

// The copy of one line file's selected lines into the clipboard map.
bool copyLineFileToClipboard(std::FILE* file, const std::string& path, const std::string& sourceMap, std::int32_t kinds,
                             const GeoPosPolygon& area, Tally& tally) {
    const char* const function = "FastPlotDB::copySelectedAreaLinesToClipboard";
    if (fileNameOf(path) == "lines.dat") {
        FastPlotFileHeader header;
        if (!seekTo(file, 0) || !readFileHeader(file, header)) {
            storeLog(function, "error, could not read header from: " + path);
            tally.complete = false;
            return false;
        }
    }
    const bool inRouteMap = FastPlotDB::isRouteMapName(sourceMap);
    RecordWalk walk(file);
    while (walk.next()) {
        FastLine line(file, inRouteMap);
        if (!isCopiedLine(line, kinds, area)) continue;
        storeLineCopy(line, sourceMap, FastPlotDB::clipboardMapName, tally);
    }
    if (std::ferror(file)) tally.complete = false;
    return true;
}

bool copyLinesToClipboard(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area, bool withTracks,
                          Tally& tally) {
    const char* const function = "FastPlotDB::copySelectedAreaLinesToClipboard";
    if ((kinds & kLineKinds) == 0) return false;
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = FastPlotDB::getLinesFilePath(mapName);
    if (FilePtr file = openFile(path, "rb")) {
        copyLineFileToClipboard(file.get(), path, mapName, kinds, area, tally);
    } else {
        storeLog(function, "error, could not open file: " + path);
        tally.complete = false;
    }
    if (!withTracks) return true;
    for (const std::string& track : FastPlotDB::getTrackFilePaths(mapName)) {
        FilePtr file = openStoreFile(function, track, "rb");
        if (!file) continue;
        copyLineFileToClipboard(file.get(), track, mapName, kinds, area, tally);
    }
    return true;
}

// Copies the points of the source map that take() selects into the target map.
// False when the header of "points.dat" cannot be read; a file that does not open
// is logged and leaves the tally incomplete when missingIsIncomplete.
bool copyPointFile(const char* function, const std::string& source, const std::string& target,
                   bool missingIsIncomplete, const std::function<bool(const FastPoint&)>& take, Tally& tally) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = FastPlotDB::getPointsFilePath(source);
    FilePtr file = openStoreFile(function, path, "rb", "error, could not open file: ");
    if (!file) {
        if (missingIsIncomplete) tally.complete = false;
        return true;
    }
    FastPlotFileHeader header;
    if (!seekTo(file.get(), 0) || !readFileHeader(file.get(), header)) {
        storeLog(function, "error, could not read header from: " + path);
        tally.complete = false;
        return false;
    }
    PointCopies copies(source, target, tally);
    RecordWalk walk(file.get());
    while (walk.next()) {
        FastPoint point(file.get());
        if (take(point)) copies.add(point);
    }
    if (std::ferror(file.get())) tally.complete = false;
    return true;
}

bool copyPointsToClipboard(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area, Tally& tally) {
    if ((kinds & kPointKinds) == 0) return false;
    return copyPointFile("FastPlotDB::copySelectedAreaPointsToClipboard", mapName, FastPlotDB::clipboardMapName, true,
                         [&](const FastPoint& point) { return isCopiedPoint(point, kinds, area); }, tally);
}

bool copyObjectsToClipboard(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area, bool withTracks,
                            Tally& tally) {
    const char* const function = "FastPlotDB::copySelectedAreaObjectsToClipboard";
    const bool lines = copyLinesToClipboard(mapName, kinds, area, withTracks, tally);
    if (!lines) storeLog(function, "error, could not move the selected area lines file for map: " + mapName);
    const bool points = copyPointsToClipboard(mapName, kinds, area, tally);
    if (!points) storeLog(function, "error, could not move the selected area points file for map: " + mapName);
    return lines || points;
}

// Which clipboard ids to paste; all when empty.
using IdFilter = std::function<bool(std::int32_t)>;

bool pasteLineFile(std::FILE* file, const std::string& target, const IdFilter& wanted, Tally& tally) {
    const bool inRouteMap = FastPlotDB::isRouteMapName(target);
    RecordWalk walk(file);
    while (walk.next()) {
        FastLine line(file, inRouteMap);
        if (line.getId() == -1 || line.getNumberOfPoints() == 0) continue;
        if (wanted && !wanted(line.getId())) continue;
        storeLineCopy(line, FastPlotDB::clipboardMapName, target, tally);
    }
    if (std::ferror(file)) tally.complete = false;
    return true;
}

bool pasteLines(const std::string& target, const IdFilter& wanted, Tally& tally) {
    const char* const function = "FastPlotDB::copyClipboardLinesToMap";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = FastPlotDB::getLinesFilePath(FastPlotDB::clipboardMapName);
    if (FilePtr file = openFile(path, "rb")) {
        FastPlotFileHeader header;
        if (!seekTo(file.get(), 0) || !readFileHeader(file.get(), header)) {
            storeLog(function, "error, could not read header from: " + path);
            tally.complete = false;
            return false;
        }
        pasteLineFile(file.get(), target, wanted, tally);
    } else {
        storeLog(function, "error, could not open file: " + path);
    }
    for (const std::string& track : FastPlotDB::getTrackFilePaths(FastPlotDB::clipboardMapName)) {
        FilePtr file = openFile(track, "rb");
        if (!file) {
            storeLog(function, "error, could not open the file: " + track);
            tally.complete = false;
            continue;
        }
        pasteLineFile(file.get(), target, wanted, tally);
    }
    return true;
}

bool pastePoints(const std::string& target, const IdFilter& wanted, Tally& tally) {
    return copyPointFile("FastPlotDB::copyClipboardPointsToMap", FastPlotDB::clipboardMapName, target, false,
                         [&](const FastPoint& point) {
                             return point.getId() != -1 && (!wanted || wanted(point.getId()));
                         },
                         tally);
}

// The id counter of a data file (its header's nextAvail); 0 when unreadable.
std::int32_t nextAvailOf(const std::string& path) {
    FilePtr file = openFile(path, "rb");
    FastPlotFileHeader header;
    if (!file || !readFileHeader(file.get(), header)) return 0;
    return header.nextAvail;
}

// Takes the objects a move copied out of its source map: the lines and the points
// the copy selects, each whole. Lines and points that were not copied stay as they
// are, so nothing leaves the map without arriving in the targets.
bool removeMovedObjects(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area) {
    const char* const function = "FastPlotDB::moveSelectedAreaObjects";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    bool any = false;
    if (kinds & kLineKinds) {
        if (rewriteLines(function, mapName, 2, [&](FastLine& line) { return !isCopiedLine(line, kinds, area); })) any = true;
        else storeLog(function, "error, could not delete the selected area lines file for map: " + mapName);
    }
    if (kinds & kPointKinds) {
        if (rewritePoints(function, mapName, [&](FastPoint& point) { return !isCopiedPoint(point, kinds, area); })) any = true;
        else storeLog(function, "error, could not delete the selected area points file for map: " + mapName);
    }
    return any;
}

std::vector<std::string> distinctMaps(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& name : names) {
        if (name == FastPlotDB::clipboardMapName) continue;
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    return out;
}

// Copy or move from every source map to every target map. All sources are copied
// into the clipboard first, each remembering which clipboard ids came from it;
// then every target receives the objects of the other sources (never its own, so
// a map that is both source and target gets no duplicates); a move finally takes
// the objects out of the sources that are not targets themselves, and only when
// every object reached every target.
bool transferSelectedAreaObjects(const std::vector<std::string>& mapNames, std::int32_t kinds, const GeoPosPolygon& area,
                                 const std::vector<std::string>& targetMaps, bool move) {
    const char* const function = move ? "FastPlotDB::moveSelectedAreaObjects" : "FastPlotDB::copySelectedAreaObjects";
    struct Origin {
        std::string map;
        std::int32_t linesAfter;  // clipboard line ids in (linesAfter, linesUpTo]
        std::int32_t linesUpTo;
        std::int32_t pointsFrom;  // clipboard point ids in [pointsFrom, pointsBefore)
        std::int32_t pointsBefore;
    };
    const std::vector<std::string> sources = distinctMaps(mapNames);
    const std::vector<std::string> targets = distinctMaps(targetMaps);
    const std::string clipLines = FastPlotDB::getLinesFilePath(FastPlotDB::clipboardMapName);
    const std::string clipPoints = FastPlotDB::getPointsFilePath(FastPlotDB::clipboardMapName);

    FastPlotDB::resetClipboardMap();
    // Thousands of copied records: each file is synced once, at the batch's end.
    SyncBatch batch;
    Tally tally;
    bool result = false;
    std::vector<Origin> origins;
    for (const std::string& source : sources) {
        Origin origin{source, nextAvailOf(clipLines), 0, nextAvailOf(clipPoints), 0};
        // A track being recorded cannot leave its file, so a move leaves it alone.
        if (copyObjectsToClipboard(source, kinds, area, !move, tally)) result = true;
        origin.linesUpTo = nextAvailOf(clipLines);
        origin.pointsBefore = nextAvailOf(clipPoints);
        origins.push_back(origin);
    }
    for (const std::string& target : targets) {
        const Origin* own = nullptr;
        for (const Origin& origin : origins)
            if (origin.map == target) own = &origin;
        IdFilter lineFilter, pointFilter;
        if (own) {
            lineFilter = [own](std::int32_t id) { return id <= own->linesAfter || id > own->linesUpTo; };
            pointFilter = [own](std::int32_t id) { return id < own->pointsFrom || id >= own->pointsBefore; };
        }
        const bool lines = pasteLines(target, lineFilter, tally);
        const bool points = pastePoints(target, pointFilter, tally);
        if (lines || points) result = true;
    }
    // The copies are on the disk before a move takes the originals away.
    if (!batch.finish()) {
        storeLog(function, "error, the copied objects could not be synced to the disk");
        tally.complete = false;
    }
    if (move) {
        if (targets.empty()) {
            storeLog(function, "error, no target map, nothing was moved");
        } else if (!tally.complete) {
            storeLog(function, "error, not every object reached the target maps; the source maps are left unchanged");
        } else {
            for (const std::string& source : sources) {
                if (std::find(targets.begin(), targets.end(), source) != targets.end()) continue;
                if (removeMovedObjects(source, kinds, area)) result = true;
            }
        }
    }
    FastPlotDB::resetClipboardMap();
    return result;
}

} // namespace

bool FastPlotDB::updateSelectedAreaLines(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area,
                                         const UserLineAttributes& pen, bool keepCloseAndFill, bool closeLine,
                                         const UserLineBrushAttributes& fill, bool setWidth, bool setStyle,
                                         bool setColor) {
    if ((kinds & kLineKinds) == 0) return false;
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    return rewriteLines("FastPlotDB::updateSelectedAreaLines", mapName, 2, [&](FastLine& line) {
        if (!isSelectableLine(line, kinds) || !line.isInsideArea(area)) return true;
        UserLineAttributes& attributes = line.getHeader().lineAttributes;
        if (setWidth) attributes.setWidthCode(pen.getWidthCode());
        if (setStyle) attributes.setLineStyle(pen.getLineStyle());
        if (setColor) attributes.setColour(pen.getColour());
        if (!keepCloseAndFill) {
            line.setCloseLine(closeLine);
            line.setBrushAttributes(fill);
        }
        return true;
    });
}

bool FastPlotDB::updateSelectedAreaPoints(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area,
                                          const UserPlotSettingsAttributes& attributes) {
    if ((kinds & (kPointKinds | AREA_POINTS_FILE)) == 0) return false;
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    return rewritePoints("FastPlotDB::updateSelectedAreaPoints", mapName, [&](FastPoint& point) {
        const FastPointAttributes& a = point.attributes;
        const bool selected = ((kinds & AREA_SYMBOLS) && a.symbolActive) || ((kinds & AREA_EVENT_MARKS) && a.eventMark) ||
                              ((kinds & AREA_TEXTS) && a.textActive) || ((kinds & AREA_DEPTHS) && a.depthActive);
        if (selected && isInArea(point, area)) point.setAttributes(attributes);
        return true;
    });
}

bool FastPlotDB::deleteSelectedAreaPoints(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area) {
    if ((kinds & (kPointKinds | AREA_POINTS_FILE)) == 0) return false;
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    return rewritePoints("FastPlotDB::deleteSelectedAreaPoints", mapName, [&](FastPoint& point) {
        if (!isInArea(point, area)) return true;
        FastPointAttributes& a = point.attributes;
        if (a.eventMark) {
            if ((kinds & AREA_EVENT_MARKS) && a.symbolActive) {
                a.eventMark = false;
                a.symbolActive = false;
            }
        } else if (kinds & AREA_SYMBOLS) {
            a.symbolActive = false;
        }
        if (kinds & AREA_TEXTS) {
            a.textActive = false;
            a.setText("");
        }
        if (kinds & AREA_DEPTHS) a.depthActive = false;
        return a.symbolActive || a.textActive || a.depthActive;
    });
}

bool FastPlotDB::deleteSelectedAreaLines(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area) {
    if ((kinds & kLineKinds) == 0) return false;
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    std::vector<std::unique_ptr<FastLine>> pieces;
    // The pieces outside the area are written into the new file with new ids, so
    // the file is replaced with every piece in it or not at all.
    return rewriteLines(
        "FastPlotDB::deleteSelectedAreaLines", mapName, 2,
        [&](FastLine& line) {
            if (!isSelectableLine(line, kinds)) return true;
            for (auto& piece : line.cutOutArea(area)) pieces.push_back(std::move(piece));
            return false;
        },
        [&](std::FILE* target, FastPlotFileHeader& header) {
            for (auto& piece : pieces) {
                header.nextAvail += 1;
                piece->setId(header.nextAvail);
                if (!piece->write(target)) return false;
            }
            return true;
        });
}

bool FastPlotDB::deleteSelectedAreaObjects(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area) {
    const char* const function = "FastPlotDB::deleteSelectedAreaObjects";
    const bool lines = deleteSelectedAreaLines(mapName, kinds, area);
    if (!lines) storeLog(function, "error, could not delete the selected area lines file for map: " + mapName);
    const bool points = deleteSelectedAreaPoints(mapName, kinds, area);
    if (!points) storeLog(function, "error, could not delete the selected area points file for map: " + mapName);
    return lines || points;
}

bool FastPlotDB::copySelectedAreaLinesToClipboard(const std::string& mapName, std::int32_t kinds,
                                                  const GeoPosPolygon& area) {
    Tally tally;
    return copyLinesToClipboard(mapName, kinds, area, true, tally);
}

bool FastPlotDB::copySelectedAreaLinesToClipboard(std::FILE* file, const std::string& path,
                                                  const std::string& sourceMapName, std::int32_t kinds,
                                                  const GeoPosPolygon& area) {
    Tally tally;
    return copyLineFileToClipboard(file, path, sourceMapName, kinds, area, tally);
}

bool FastPlotDB::copySelectedAreaPointsToClipboard(const std::string& mapName, std::int32_t kinds,
                                                   const GeoPosPolygon& area) {
    Tally tally;
    return copyPointsToClipboard(mapName, kinds, area, tally);
}

bool FastPlotDB::copySelectedAreaObjectsToClipboard(const std::string& mapName, std::int32_t kinds,
                                                    const GeoPosPolygon& area) {
    Tally tally;
    return copyObjectsToClipboard(mapName, kinds, area, true, tally);
}

bool FastPlotDB::copyClipboardLinesToMap(const std::string& targetMapName) {
    if (targetMapName == clipboardMapName) return false;
    Tally tally;
    return pasteLines(targetMapName, {}, tally);
}

bool FastPlotDB::copyClipboardPointsToMap(const std::string& targetMapName) {
    if (targetMapName == clipboardMapName) return false;
    Tally tally;
    return pastePoints(targetMapName, {}, tally);
}

bool FastPlotDB::copySelectedAreaObjects(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area,
                                         const std::vector<std::string>& targetMaps) {
    return transferSelectedAreaObjects({mapName}, kinds, area, targetMaps, false);
}

bool FastPlotDB::moveSelectedAreaObjects(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area,
                                         const std::vector<std::string>& targetMaps) {
    return transferSelectedAreaObjects({mapName}, kinds, area, targetMaps, true);
}

bool FastPlotDB::copySelectedAreaObjectsOfMaps(const std::vector<std::string>& mapNames, std::int32_t kinds,
                                               const GeoPosPolygon& area, const std::vector<std::string>& targetMaps) {
    return transferSelectedAreaObjects(mapNames, kinds, area, targetMaps, false);
}

bool FastPlotDB::moveSelectedAreaObjectsOfMaps(const std::vector<std::string>& mapNames, std::int32_t kinds,
                                               const GeoPosPolygon& area, const std::vector<std::string>& targetMaps) {
    return transferSelectedAreaObjects(mapNames, kinds, area, targetMaps, true);
}
