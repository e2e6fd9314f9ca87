// Cleaning and repair of the record files of a map: the live records are copied
// into a new file beside the old one, which then takes the old file's place in
// one rename.
#include "FastPlot/FastPlotDB.h"

#include "FastPlot/FastPlotDBState.h"
#include "FastPlot/FastPlotFile.h"
#include "Utility/FileUtility.h"
#include "Utility/ZelvoTimer.h"
#include "Vector2D/Datum.h"
#include "ZelvoDialog/CProgressWnd.h"
#include "platform/TempFile.h"

#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>

namespace {

enum class DataKind { Notes, Lines, Points };

struct KindInfo {
    const char* function;
    const char* destroyedText;
};

KindInfo infoOf(DataKind kind) {
    switch (kind) {
    case DataKind::Notes: return {"FastPlotDB::cleanNotesFile", "notes file destroyed in map : "};
    case DataKind::Lines: return {"FastPlotDB::cleanLinesFile", "lines file destroyed in map : "};
    default: return {"FastPlotDB::cleanPointsFile", "points file destroyed in map: "};
    }
}

std::unique_ptr<zelvo::platform::TempFile> makeTempBeside(const std::string& path) {
    try {
        return std::make_unique<zelvo::platform::TempFile>(toNativePath(folderOf(path)), "~clean", ".tmp");
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Copies the records of one data file that cleaning keeps.
bool copyKeptRecords(DataKind kind, const std::string& mapName, std::FILE* source, std::FILE* target,
                     const DatumTransform* transform) {
    const bool inRouteMap = FastPlotDB::isRouteMapName(mapName);
    bool ok = true;
    while (ok && isBeforeEndOfFile(source)) {
        switch (kind) {
        case DataKind::Notes: {
            FastNote note;
            note.read(source);
            if (note.getId() != -1) ok = note.write(target);
            break;
        }
        case DataKind::Lines: {
            FastLine line(source, inRouteMap);
            // Only records that cannot be a real line are dropped; lines far north
            // are kept like any other.
            if (line.getId() == -1 || line.getNumberOfPoints() < 2 || line.hasInvalidPositions()) break;
            if (transform) line.transformPoints(*transform);
            ok = line.write(target);
            break;
        }
        case DataKind::Points: {
            FastPoint point(source);
            const FastPointAttributes& a = point.attributes;
            const bool emptyDepth = a.depthActive && a.depth == 0.0 && !a.symbolActive && !a.textActive;
            if (point.getId() == -1 || emptyDepth) break;
            if (transform) point.transformPosition(*transform);
            ok = point.write(target);
            break;
        }
        }
    }
    return ok && !std::ferror(source);
}

bool cleanFile(DataKind kind, const std::string& mapName, const std::string& path, std::string& errorText, bool force,
               const DatumTransform* transform) {
    const KindInfo info = infoOf(kind);
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    FilePtr source = openStoreFile(info.function, path, "rb", "error, could not open file: ");
    if (!source) return false;
    FastPlotFileHeader header;
    if (!seekTo(source.get(), 0) || !readFileHeader(source.get(), header)) {
        storeLog(info.function, "error, could not read header from: " + path);
        source.reset();
        if (kind == DataKind::Lines) FastPlotDB::disableFile(path);
        return false;
    }
    if (static_cast<std::uint32_t>(header.version) > 1u) {
        storeLog(info.function, "FATAL ERROR in map: " + mapName);
        storeLog(info.function, "unexpected version number, version = " + std::to_string(header.version));
        storeLog(info.function, "max version expected               = 1");
        source.reset();
        FastPlotDB::disableFile(path);
        errorText += std::string(info.destroyedText) + mapName + "\r\n";
        return false;
    }
    if (!force && header.needsCleaning() == 0) return true;

    auto temp = makeTempBeside(path);
    if (!temp) {
        storeLog(info.function, "error, could not open file: " + folderOf(path) + "~clean.tmp");
        return false;
    }
    header.setNeedsCleaning(0);
    std::string error;
    if (!writeFileHeader(temp->stream(), header) || !seekToEnd(temp->stream()) ||
        !copyKeptRecords(kind, mapName, source.get(), temp->stream(), transform)) {
        storeLog(info.function, "error, could not copy the records of: " + path);
        return false;
    }
    source.reset();
    if (!temp->commitTo(toNativePath(path), &error)) {
        storeLog(info.function, "error, could not replace the file: " + path + " " + error);
        return false;
    }
    return true;
}

} // namespace

bool FastPlotDB::cleanNotesFile(const std::string& mapName, std::string& errorText, bool force, const DatumTransform* transform) {
    return cleanFile(DataKind::Notes, mapName, getNotesFilePath(mapName), errorText, force, transform);
}

bool FastPlotDB::cleanLinesFile(const std::string& mapName, std::string& errorText, bool force, const DatumTransform* transform) {
    // A "lines.dat" whose header cannot be read is set aside before the tracks end,
    // and a new empty one takes its place, so the tracks and later lines of the map
    // still have a file to go to.
    const std::string path = getLinesFilePath(mapName);
    bool setAside = false;
    bool created = false;
    if (FilePtr file = openFile(path, "rb")) {
        FastPlotFileHeader header;
        if (!readFileHeader(file.get(), header)) {
            file.reset();
            storeLog("FastPlotDB::cleanLinesFile", "error, could not read header from: " + path);
            setAside = true;
            created = disableFile(path) && createNewDataFile(path);
            if (!created) storeLog("FastPlotDB::cleanLinesFile", "error, could not create lines file for map: " + mapName);
        }
    }
    if (created) {
        // The new counter starts above the ids of the tracks still to come in.
        FastPlotFileHeader header;
        for (std::int32_t id : getFastLines(mapName)) header.nextAvail = std::max(header.nextAvail, id);
        FilePtr file = openFile(path, "r+b");
        if (!file || !writeFileHeader(file.get(), header) || !finishWriting(file))
            storeLog("FastPlotDB::cleanLinesFile", "error, could not write header to: " + path);
    }
    endAllTracking(mapName);
    const bool cleaned = cleanFile(DataKind::Lines, mapName, path, errorText, force, transform);
    return cleaned && !setAside;
}

bool FastPlotDB::cleanPointsFile(const std::string& mapName, std::string& errorText, bool force, const DatumTransform* transform) {
    return cleanFile(DataKind::Points, mapName, getPointsFilePath(mapName), errorText, force, transform);
}

bool FastPlotDB::cleanMap(const std::string& mapName, std::string& errorText, bool force, const DatumTransform* transform) {
    const char* const function = "FastPlotDB::cleanMap";
    storeLog(function, "cleaning started, mapName = " + mapName);
    bool ok = true;
    if (!cleanNotesFile(mapName, errorText, force, transform)) {
        storeLog(function, "error, could not clean the notes file for map: " + mapName);
        ok = false;
    }
    if (!cleanLinesFile(mapName, errorText, force, transform)) {
        storeLog(function, "error, could not clean the lines file for map: " + mapName);
        ok = false;
    }
    if (!cleanPointsFile(mapName, errorText, force, transform)) {
        storeLog(function, "error, could not clean the points file for map: " + mapName);
        ok = false;
    }
    if (!fileExists(getDescriptionFilePath(mapName))) setMapDescription(mapName, "");
    storeLog(function, "cleaning done, mapName = " + mapName);
    return ok;
}

bool FastPlotDB::repairPointsFile(const std::string& mapName) {
    const char* const function = "FastPlotDB::repairPointsFile";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getPointsFilePath(mapName);
    FilePtr source = openStoreFile(function, path, "rb", "error, could not open file: ");
    if (!source) return false;
    const std::int64_t size = fileLength(source.get());
    FastPlotFileHeader header;
    if (!readFileHeader(source.get(), header)) {
        storeLog(function, "error, could not read header from: " + path);
        return false;
    }
    auto temp = makeTempBeside(path);
    if (!temp) {
        storeLog(function, "error, could not open file: " + folderOf(path) + "~clean.tmp");
        return false;
    }
    FastPlotFileHeader cleaned = header;
    cleaned.setNeedsCleaning(0);
    bool ok = writeFileHeader(temp->stream(), cleaned) && seekToEnd(temp->stream());
    bool repaired = false;
    while (ok && !std::feof(source.get()) && !std::ferror(source.get())) {
        const std::int64_t p = filePosition(source.get());
        if (p >= size) break;
        if (size - p < kPointRecordSize) {
            // A record cut short at the end of the file.
            repaired = true;
            break;
        }
        const FastPoint point(source.get());
        if (point.isValid(header.nextAvail)) {
            ok = point.write(temp->stream());
        } else {
            // Step one byte on, so that the next sound record is found after damage
            // of any length.
            repaired = true;
            ok = seekTo(source.get(), p + 1);
        }
    }
    if (std::ferror(source.get())) ok = false;
    source.reset();
    std::string error;
    if (!ok || !temp->commitTo(toNativePath(path), &error)) {
        storeLog(function, "error, could not replace the file: " + path + " " + error);
        return false;
    }
    return repaired;
}

bool FastPlotDB::cleanAndRepairMap(const std::string& mapName, std::string& errorText, const DatumTransform* transform) {
    const bool cleaned = cleanMap(mapName, errorText, true, transform);
    const bool repaired = repairPointsFile(mapName);
    return cleaned || repaired;
}

bool FastPlotDB::cleanAllMaps(CProgressWnd* progress, std::string& errorText) {
    ZelvoTimer stopwatch;
    // The progress window has no title setter of its own.
    if (progress && progress->hasWindow()) progress->window()->setWindowTitle(QStringLiteral("Renser kort"));
    const std::vector<std::string> names = getMapNames(-1);
    const int count = static_cast<int>(names.size());
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        if (progress && stopwatch.elapsedSeconds() > 0.3) {
            progress->setText("Renser kort %d af ialt %d\n%s", i + 1, count, name.c_str());
            progress->setPos(100 * i / count);
            progress->peekAndPump();
            stopwatch.restart();
        }
        if (!cleanMap(name, errorText, false, nullptr)) ok = false;
    }
    return ok;
}

namespace {

// True when the marker of a line record lies anywhere in the bytes after the
// first: then they hold more than the start of one record cut short.
bool holdsLaterRecords(const std::vector<std::uint8_t>& tail) {
    std::uint8_t marker[4];
    record::putUInt32(marker, FastLineHeader::kMarker);
    return tail.size() > 4 && std::search(tail.begin() + 1, tail.end(), marker, marker + 4) != tail.end();
}

// Cuts "lines.dat" back to its last whole record. A tail that is only the start
// of one record (an append cut short) goes; one that holds more records (a count
// damaged in the middle) is kept in a file beside it first.
bool cutLinesFileTail(const char* function, const std::string& path) {
    FilePtr file = openFile(path, "r+b");
    if (!file) return false;
    FastPlotFileHeader header;
    if (!readFileHeader(file.get(), header)) return false;
    LineFileIndex index;
    if (!index.build(file.get(), kFileHeaderSize)) return false;
    const std::int64_t length = fileLength(file.get());
    bool ok = true;
    if (length > index.wholeEnd()) {
        std::vector<std::uint8_t> tail(static_cast<std::size_t>(length - index.wholeEnd()));
        if (!readAt(file.get(), index.wholeEnd(), tail.data(), tail.size())) return false;
        if (holdsLaterRecords(tail)) {
            const std::string keep = makeUniqueFilePath(path + ".cut");
            if (!zelvo::platform::replaceFileAtomically(
                    toNativePath(keep), std::string_view(reinterpret_cast<const char*>(tail.data()), tail.size()))) {
                storeLog(function, "error, could not keep the damaged end of the lines file in: " + keep);
                return false;
            }
            storeLog(function, "the damaged end of the lines file is kept in: " + keep);
        }
        if (!truncateFile(file.get(), index.wholeEnd())) return false;
        storeLog(function, "a line record cut short was removed from the end of: " + path + ", bytes: " +
                               std::to_string(tail.size()));
    }
    // An update cut short leaves the new copy of a line after the old one, both
    // live: the newer one stays.
    std::map<std::int32_t, std::int64_t> live;
    bool marked = false;
    for (const LineFileIndex::Record& r : index.records()) {
        if (r.id == -1) continue;
        const auto [at, inserted] = live.emplace(r.id, r.offset);
        if (inserted) continue;
        std::uint8_t deleted[4];
        record::putInt32(deleted, -1);
        ok = writeAt(file.get(), at->second + 4, deleted, sizeof deleted) && ok;
        storeLog(function, "an older copy of a line was marked deleted, lineId: " + std::to_string(r.id));
        at->second = r.offset;
        marked = true;
    }
    if (marked) ok = setNeedsCleaningFlag(file.get(), 1) && ok;
    return finishWriting(file) && ok;
}

} // namespace

bool FastPlotDB::cutPartialRecords(const std::string& mapName) {
    const char* const function = "FastPlotDB::cutPartialRecords";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    bool ok = true;
    const std::pair<std::string, std::int64_t> fixed[] = {
        {getPointsFilePath(mapName), kPointRecordSize},
        {getNotesFilePath(mapName), kNoteRecordSize},
        {getRasterFilePath(mapName), kBitmapRecordSize},
    };
    for (const auto& [path, size] : fixed) {
        if (!fileExists(path)) continue;
        const std::int64_t cut = cutPartialRecord(toNativePath(path).string(), size);
        if (cut < 0) {
            storeLog(function, "error, could not cut the end of: " + path);
            ok = false;
        } else if (cut > 0) {
            storeLog(function, "a record cut short was removed from the end of: " + path + ", bytes: " + std::to_string(cut));
        }
    }
    const std::string lines = getLinesFilePath(mapName);
    if (fileExists(lines) && !cutLinesFileTail(function, lines)) {
        storeLog(function, "error, could not cut the end of: " + lines);
        ok = false;
    }
    s.lineIndexes.erase(lines);
    return ok;
}

bool FastPlotDB::disableFile(const std::string& path) {
    const char* const function = "FastPlotDB::disableFile";
    const std::string newPath = makeUniqueFilePath(path);
    storeLog(function, "FATAL ERROR, a fatal unrecovable error was detected in file: " + path);
    storeLog(function, "The file is renamed to an other file name                  : " + newPath);
    return std::rename(toNativePath(path).c_str(), toNativePath(newPath).c_str()) == 0;
}
