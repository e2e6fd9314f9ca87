// The store's operations on points, notes and pictures.
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/BandPainting.h"
#include "FastPlot/GlyphSprites.h"

#include "FastPlot/FastPlotDBState.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettings.h"

#include "Utility/FileUtility.h"

#include <QPainter>

#include <unistd.h>

namespace {

// Finds, adds, rewrites, marks deleted, searches and paints records in a map's points, notes and
// raster files, each a header followed by records of one fixed size. An operation on these files
// opens its file anew and walks the records from the header on; no offsets are kept between calls.
// The data lock is held from before the file is opened until the work is done, except that
// _addFastNote and _updateFastNote leave locking to their caller. Deleting overwrites a record's
// id with -1, so -1 never names a record. Points waiting in the paint queue are in memory only and
// are guarded by the map-list lock instead.
constexpr int kPointFarAway = 2147483647;

// Opens a data file and reads its header; logs the store's texts on failure.
FilePtr openWithHeader(const char* function, const std::string& path, const char* mode, const char* openMessage) {
    // openStoreFile logs its own failure with openMessage, so a null file needs no second log line
    // here.
    FilePtr file = openStoreFile(function, path, mode, openMessage);
    if (!file) return nullptr;
    FastPlotFileHeader header;
    // Reading the header also leaves the file at the first record. Callers start their RecordWalk
    // right after this call without seeking, so nothing may move the position in between.
    if (!seekTo(file.get(), 0) || !readFileHeader(file.get(), header)) {
        storeLog(function, "error, could not read header from: " + path);
        return nullptr;
    }
    return file;
}

void logPointFailure(const char* function, const char* text, const std::string& mapName, std::int32_t id) {
    storeLogWithId(function, text, mapName, "fastPointId: ", id);
}

// Walks the 40-byte position parts of "points.dat" from offset 12 to the record
// of the id; its start offset, or -1 when it is not there, -2 after a read error.
std::int64_t findPointRecord(const char* function, std::FILE* file, const std::string& mapName, std::int32_t id,
                             std::uint8_t* positionPart) {
    // Callers may hand over the file at any position, since the walk sets its own start. A failed
    // seek counts as "not there", not as a read error, and is not logged.
    if (!seekTo(file, kFileHeaderSize)) return -1;
    RecordWalk walk(file);
    while (walk.next()) {
        const std::int64_t start = filePosition(file);
        if (!readBytes(file, positionPart, kPointPositionPartSize)) {
            logPointFailure(function, "error, failed to read point data for map: ", mapName, id);
            return -2;
        }
        // On a match the file stands just behind the position part, at the first byte of the
        // attributes. updateFastPoint relies on this to read the stored attributes without a seek;
        // a caller that wants to write the record has to go back to the returned offset first.
        if (record::getInt32(positionPart) == id) return start;
        // Only the attributes are skipped, because the position part has just been read; together
        // the two parts make up one record. Skipping a different amount would put every later id
        // at the wrong offset.
        if (!seekBy(file, kPointAttributePartSize)) return -1;
    }
    return -1;
}

// The start offset of the bitmap record with the id in an open "raster.dat", or -1.
std::int64_t findBitmapRecord(std::FILE* file, const std::string& folder, std::int32_t id) {
    if (!seekTo(file, kFileHeaderSize)) return -1;
    RecordWalk walk(file);
    while (walk.next()) {
        const std::int64_t start = filePosition(file);
        // Constructing the FastBitmap reads the record and so moves the file to the next one. The
        // offset is therefore taken before it, and callers must seek back to it before writing.
        if (FastBitmap(folder, file).getId() == id) return start;
    }
    return -1;
}

} // namespace

// ---- reading by id ------------------------------------------------------------------

bool FastPlotDB::getNote(const std::string& mapName, std::int32_t noteId, std::string& text) {
    // Records marked deleted carry the id -1, so a search for -1 would hand back the first deleted
    // one. getFastPoint and getFastBitmap refuse it for the same reason.
    if (noteId == -1) return false;
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    FilePtr file = openWithHeader("FastPlotDB::getNote", getNotesFilePath(mapName), "rb", "error, could not open file: ");
    if (!file) return false;
    RecordWalk walk(file.get());
    FastNote note;
    while (walk.next()) {
        // One FastNote is reused for the whole walk, each read replacing the note before it. The
        // caller's text is assigned only on a match, so it keeps its old value when false is
        // returned.
        note.read(file.get());
        if (note.getId() == noteId) {
            text = note.getText();
            return true;
        }
    }
    return false;
}

// Walks the file from its first record and builds a full FastPoint for each one until the id
// matches, so the cost grows with the place of the point in the file. The caller owns the returned
// copy; changing it does not touch the file until it goes through updateFastPoint. Null stands for
// a bad id, a file that cannot be opened and an id that is not found alike.
std::unique_ptr<FastPoint> FastPlotDB::getFastPoint(const std::string& mapName, std::int32_t pointId) {
    if (pointId == -1) return nullptr;
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    FilePtr file =
        openWithHeader("FastPlotDB::getFastPoint", getPointsFilePath(mapName), "rb", "error, could not open file: ");
    if (!file) return nullptr;
    RecordWalk walk(file.get());
    while (walk.next()) {
        auto point = std::make_unique<FastPoint>(file.get());
        if (point->getId() == pointId) return point;
    }
    return nullptr;
}

// Works like getFastPoint, but each FastBitmap also gets the map's folder. The folder path is
// worked out once before the walk.
std::unique_ptr<FastBitmap> FastPlotDB::getFastBitmap(const std::string& mapName, std::int32_t bitmapId) {
    if (bitmapId == -1) return nullptr;
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    FilePtr file =
        openWithHeader("FastPlotDB::getFastBitmap", getRasterFilePath(mapName), "rb", "error, could not open file: ");
    if (!file) return nullptr;
    const std::string folder = getMapFolderPath(mapName);
    RecordWalk walk(file.get());
    while (walk.next()) {
        auto bitmap = std::make_unique<FastBitmap>(folder, file.get());
        if (bitmap->getId() == bitmapId) return bitmap;
    }
    return nullptr;
}

// ---- adding -----------------------------------------------------------------------------

namespace {

// The end of the whole records of an open data file of fixed-size records, -1
// when its length cannot be taken.
std::int64_t recordsEnd(std::FILE* file, std::int64_t recordSize) {
    // Bytes still in the stream's buffer, such as a header just written, are pushed out first so
    // that the length taken next includes them. With two and a half records behind the header, the
    // result is the end of the second, and the half record is overwritten or cut off by the
    // caller.
    if (std::fflush(file) != 0) return -1;
    const std::int64_t length = fileLength(file);
    return length < 0 ? -1 : wholeRecordsEnd(length, recordSize);
}

// Appends points or notes at the end of their data file under the next ids of the
// file's header, in one piece: the header is written first (a failure after it only
// uses ids up), then the records go in whole or not at all.
template <typename Record>
bool appendWithNewIds(const char* function, const std::string& path, const char* openFailText, bool idBeforeIncrement,
                      Record* records, std::size_t count, std::int64_t recordSize, const std::string& writeFailure) {
    FilePtr file = openStoreFile(function, path, "r+b", openFailText);
    if (!file) return false;
    std::int32_t firstId = -1;
    // Reserves count ids at once. With nextAvail at 7, three points get 7, 8 and 9 and the header
    // goes to 10. A note, whose id is taken after the increment, gets 8 and leaves the header at
    // 8. The flag has to stay the same for a given file, or ids could be handed out twice.
    if (!takeNewId(function, file.get(), path, idBeforeIncrement, firstId, static_cast<std::int32_t>(count)))
        return false;
    std::vector<std::uint8_t> bytes(count * static_cast<std::size_t>(recordSize));
    for (std::size_t i = 0; i < count; ++i) {
        // The ids are set in the caller's own objects before anything is written, and they stay
        // there if the write fails. Callers must go by the return value, not by whether a record
        // has an id.
        records[i].setId(firstId + static_cast<std::int32_t>(i));
        records[i].encode(bytes.data() + i * static_cast<std::size_t>(recordSize));
    }
    const std::int64_t end = recordsEnd(file.get(), recordSize);
    // The steps run in this order and stop at the first failure: a known end, the records in one
    // piece, then finishWriting. Only when all three succeed do the new records count as stored.
    if (end < 0 || !appendWhole(file.get(), end, bytes.data(), bytes.size()) || !finishWriting(file)) {
        storeLog(function, writeFailure);
        return false;
    }
    return true;
}

} // namespace

// On success the point carries the id it was stored under.
bool FastPlotDB::addFastPoint(const std::string& mapName, FastPoint& point) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getPointsFilePath(mapName);
    return appendWithNewIds("FastPlotDB::addFastPoint", path, "error, could not open the file: ", true, &point, 1,
                            kPointRecordSize, "fatal error: could not write point to file: " + path);
}

// Stores all points with one open of the file, one header update and one write, which gives them
// consecutive ids in the order of the vector. An empty vector succeeds without opening the file or
// using up an id.
bool FastPlotDB::addFastPoints(const std::string& mapName, std::vector<FastPoint>& points) {
    if (points.empty()) return true;
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getPointsFilePath(mapName);
    return appendWithNewIds("FastPlotDB::addFastPoints", path, "error, could not open the file: ", true, points.data(),
                            points.size(), kPointRecordSize, "fatal error: could not write points to file: " + path);
}

// Takes no lock, so the caller must hold the data lock; addFastNote takes it, and updateFastPoint
// holds it when it gets here through storeObjectNote. An empty text is not refused here; both of
// those callers rule it out first.
bool FastPlotDB::_addFastNote(const std::string& mapName, FastNote& note) {
    return appendWithNewIds("FastPlotDB::_addFastNote", getNotesFilePath(mapName), "error, could note open the file: ",
                            false, &note, 1, kNoteRecordSize, "fatal error: could write note to file: " + mapName);
}

bool FastPlotDB::addFastNote(const std::string& mapName, FastNote& note) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    if (note.getText().empty()) return false;
    return _addFastNote(mapName, note);
}

// Takes the id first, then writes the record behind the last whole one. The two writes to
// "raster.dat" happen through separate steps, and the batch joins their syncs. The bitmap has its
// new id even when the record could not be stored.
bool FastPlotDB::addFastBitmap(const std::string& mapName, FastBitmap& bitmap) {
    const char* const function = "FastPlotDB::addFastBitmap";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    // The new id and the picture go to the disk in one sync of "raster.dat".
    SyncBatch batch;
    std::int32_t id = -1;
    if (!generateNewBitmapId(mapName, id)) {
        storeLog(function, "error, could not generate new bitmap id for map: " + mapName);
        return false;
    }
    const std::string path = getRasterFilePath(mapName);
    FilePtr file = openStoreFile(function, path, "r+b");
    if (!file) return false;
    // Must come before the write, because the record is written with the id the bitmap holds at
    // that moment.
    bitmap.setId(id);
    storeLog(function, "bitmapId: " + std::to_string(id));
    // A record cut short by an earlier failure is cut off, and so is this one when
    // it cannot be written whole.
    const std::int64_t end = recordsEnd(file.get(), kBitmapRecordSize);
    // The cut comes before the write so that the new record starts on a record boundary; behind a
    // leftover half record, it and every later one would be read shifted.
    const bool placed = end >= 0 && truncateFile(file.get(), end) && seekTo(file.get(), end);
    if (!placed || !bitmap.write(file.get()) || !finishWriting(file) || !batch.finish()) {
        // The file is closed before it is cut by its path. Closing flushes what the stream still
        // buffers, so the truncate removes those bytes too; the other way round they could land
        // behind the cut. The end taken earlier is reused, which leaves exactly the records that
        // were whole before this call.
        file.reset();
        if (end >= 0) ::truncate(toNativePath(path).c_str(), static_cast<off_t>(end));
        storeLog(function, "fatal error: could not write bitmap to file: " + path);
        return false;
    }
    storeLog(function, "bitmap added");
    return true;
}

// ---- rewriting in place ----------------------------------------------------------------------

bool FastPlotDB::updateFastPoint(const std::string& mapName, FastPoint& point, const std::optional<std::string>& noteText) {
    const char* const function = "FastPlotDB::updateFastPoint";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    // Without this check the search would match the first record marked deleted and overwrite it.
    if (point.getId() == -1) {
        storeLog(function, "error, can not update a FastPoint with an invalid id");
        return false;
    }
    const std::string path = getPointsFilePath(mapName);
    FilePtr file = openStoreFile(function, path, "r+b");
    if (!file) return false;
    std::uint8_t positionPart[kPointPositionPartSize];
    const std::int64_t start = findPointRecord(function, file.get(), mapName, point.getId(), positionPart);
    // The read error behind -2 has already been logged by findPointRecord, while -1 has not, hence
    // the separate branches.
    if (start == -2) return false;
    if (start < 0) {
        storeLog(function, "point not found and not updated");
        return false;
    }
    // With a note text, the note id in the file wins over the one in the point passed in, and a
    // new note's id is put into the point. Without one, the point's own noteId is written as it
    // stands, so the caller must have it right.
    if (noteText) {
        FastPointAttributes stored;
        // Reads straight on from where findPointRecord stopped, just behind the position part.
        if (!stored.read(file.get())) {
            logPointFailure(function, "error, failed to read attributes for map: ", mapName, point.getId());
            return false;
        }
        // The point keeps the note it has in the file.
        storeObjectNote(function, mapName, stored.noteId, *noteText, point.attributes.noteId);
    }
    // Goes back to the start of the record and writes both parts. The seek is also what C streams
    // require between reading and writing on the same file. The note has been dealt with by now,
    // so the record goes out with its final noteId; a failed note is only logged and does not keep
    // the point from being written.
    if (!seekTo(file.get(), start) || !point.write(file.get()) || !finishWriting(file)) {
        logPointFailure(function, "error, failed to write point data for map: ", mapName, point.getId());
        return false;
    }
    storeLog(function, "point updated");
    return true;
}

// Needs the data lock held by the caller, as the note functions it calls do not take it. Stored id
// 5 with an empty text rewrites note 5 as empty; stored id -1 with an empty text does nothing and
// leaves noteId alone; stored id -1 with some text adds a note and returns its id.
void storeObjectNote(const char* function, const std::string& mapName, std::int32_t storedNoteId,
                     const std::string& text, std::int32_t& noteId) {
    if (storedNoteId != -1) {
        // Set before the update is tried, so the object keeps its reference to the existing note
        // even if rewriting the text fails.
        noteId = storedNoteId;
        if (!FastPlotDB::_updateFastNote(mapName, FastNote(storedNoteId, text))) {
            const std::string first = "error, failed to update note for mapName: ";
            storeLog(function, first + mapName);
            storeLogContinuation(function, first, "noteId: ", std::to_string(storedNoteId));
            storeLogContinuation(function, first, "note: ", text);
        }
    } else if (!text.empty()) {
        FastNote note(-1, text);
        if (FastPlotDB::_addFastNote(mapName, note)) {
            noteId = note.getId();
        } else {
            const std::string first = "error, failed to add note for mapName: ";
            storeLog(function, first + mapName);
            storeLogContinuation(function, first, "note: ", text);
        }
    }
}

// Rewrites the note's record in place, which works because all note records have the same size.
// The caller must hold the data lock. Unlike updateFastNote it accepts an empty text, which is how
// storeObjectNote empties a note.
bool FastPlotDB::_updateFastNote(const std::string& mapName, const FastNote& note) {
    const char* const function = "FastPlotDB::_updateFastNote";
    const std::string path = getNotesFilePath(mapName);
    FilePtr file = openStoreFile(function, path, "r+b", "error, could note open the file: ");
    if (!file) return false;
    // An emptied note keeps its record and id; the flag in the file's header records that there is
    // something to clean up.
    if (note.getText().empty()) setNeedsCleaningFlag(file.get(), 1);
    // Setting the flag may have moved the file position, so the walk is started from an explicit
    // seek.
    if (!seekTo(file.get(), kFileHeaderSize)) return false;
    RecordWalk walk(file.get());
    FastNote stored;
    while (walk.next()) {
        const std::int64_t start = filePosition(file.get());
        stored.read(file.get());
        if (stored.getId() != note.getId()) continue;
        if (!seekTo(file.get(), start) || !note.write(file.get()) || !finishWriting(file)) {
            storeLog(function, "fatal error: could write note to file: " + mapName);
            return false;
        }
        return true;
    }
    // Reached when no record has the id. The cleaning flag may have been set above, so the file is
    // still finished properly although the result is false.
    finishWriting(file);
    return false;
}

// Refuses an empty text, so a note cannot be emptied this way.
bool FastPlotDB::updateFastNote(const std::string& mapName, const FastNote& note) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    if (note.getText().empty()) return false;
    return _updateFastNote(mapName, note);
}

bool FastPlotDB::updateFastBitmap(const std::string& mapName, const FastBitmap& bitmap) {
    const char* const function = "FastPlotDB::updateFastBitmap";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getRasterFilePath(mapName);
    FilePtr file = openStoreFile(function, path, "r+b");
    if (!file) return false;
    // The bitmap's own id picks the record, so it must be one that addFastBitmap or a read gave
    // it. A start below 0 means the id was not found and ends in the log line at the bottom.
    const std::int64_t start = findBitmapRecord(file.get(), getMapFolderPath(mapName), bitmap.getId());
    if (start >= 0) {
        if (!seekTo(file.get(), start) || !bitmap.write(file.get()) || !finishWriting(file)) {
            storeLog(function, "error, failed to write bitmap to map: " + mapName);
            return false;
        }
        return true;
    }
    storeLogWithId(function, "error, bitmap could not be updated, it was not found in map: ", mapName, "bitmapId: ",
                   bitmap.getId());
    return false;
}

// ---- marking deleted ------------------------------------------------------------------------

bool FastPlotDB::deleteFastPoint(const std::string& mapName, std::int32_t pointId) {
    const char* const function = "FastPlotDB::deleteFastPoint";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getPointsFilePath(mapName);
    FilePtr file = openStoreFile(function, path, "r+b");
    if (!file) return false;
    std::uint8_t positionPart[kPointPositionPartSize];
    const std::int64_t start = findPointRecord(function, file.get(), mapName, pointId, positionPart);
    if (start < 0) return false;
    // The buffer still holds the 40 bytes findPointRecord read for this point, so everything but
    // the id is written back unchanged.
    record::putInt32(positionPart, -1);
    if (!seekTo(file.get(), start) || !writeBytes(file.get(), positionPart, sizeof positionPart) ||
        std::fflush(file.get()) != 0) {
        logPointFailure(function, "error, failed to write point data for map: ", mapName, pointId);
        return false;
    }
    // The flag follows the flushed record, so it is not set for a deletion that failed to go out.
    // If the flag fails, false is returned although the point is already marked.
    if (!setNeedsCleaningFlag(file.get(), 1) || !finishWriting(file)) {
        storeLog(function, "error, failed to update cleaning flag for map: " + mapName);
        return false;
    }
    return true;
}

bool FastPlotDB::deleteFastBitmap(const std::string& mapName, std::int32_t bitmapId) {
    const char* const function = "FastPlotDB::deleteFastBitmap";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getRasterFilePath(mapName);
    FilePtr file = openStoreFile(function, path, "r+b");
    if (!file) return false;
    const std::int64_t start = findBitmapRecord(file.get(), getMapFolderPath(mapName), bitmapId);
    if (start >= 0) {
        // Only the id changes; the rest of the record stays as it is.
        std::uint8_t deleted[4];
        record::putInt32(deleted, -1);
        // The id is the first field of a bitmap record, so writing four bytes at its start is
        // enough.
        if (!seekTo(file.get(), start) || !writeBytes(file.get(), deleted, sizeof deleted) || !finishWriting(file)) {
            storeLog(function, "error, failed to write bitmap to map: " + mapName);
            return false;
        }
        return true;
    }
    storeLogWithId(function, "error, bitmap could not be deleted, it was not found in map: ", mapName, "bitmapId: ",
                   bitmapId);
    return false;
}

// ---- searching and painting ------------------------------------------------------------------

bool FastPlotDB::findNearestFastPoint(const std::string& mapName, const QPoint& clientPoint, const PlotView& view,
                                      std::int32_t& pointId, int& distanceSq, std::uint32_t shownTypes) {
    const bool symbols = (shownTypes & UPT_SYMBOLS) != 0;
    const bool texts = (shownTypes & UPT_TEXTS) != 0;
    const bool depths = (shownTypes & UPT_DEPTHS) != 0;
    if (!symbols && !texts && !depths) return false;
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getPointsFilePath(mapName);
    FilePtr file = openStoreFile("FastPlotDB::findNearestFastPoint", path, "r+b");
    if (!file) return false;
    distanceSq = kPointFarAway;
    pointId = -1;
    if (!seekTo(file.get(), kFileHeaderSize)) return true;
    RecordWalk walk(file.get());
    while (walk.next()) {
        const FastPoint point(file.get());
        if (point.getId() == -1) continue;
        const FastPointAttributes& a = point.attributes;
        // A point counts if at least one of its active parts is of a shown type. One with a symbol
        // and a depth is still found when only depths are shown; one with only a text is not.
        if (!((a.symbolActive && symbols) || (a.textActive && texts) || (a.depthActive && depths))) continue;
        const int d = point.screenDistanceSq(clientPoint, &view);
        // The strict comparison lets the first stored point win a tie: distances 25, 9 and 9 give
        // the second point.
        if (d < distanceSq) {
            distanceSq = d;
            pointId = point.getId();
        }
    }
    return true;
}

// Follows the same contract as findNearestFastPoint for outputs and return value, with
// hitDistanceSq deciding how far a picture is from the clicked position.
bool FastPlotDB::findNearestFastBitmap(const std::string& mapName, const QPoint& clientPoint, const PlotView& view,
                                       std::int32_t& bitmapId, int& distanceSq, std::uint32_t shownTypes) {
    if ((shownTypes & UPT_PICTURES) == 0) return false;
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getRasterFilePath(mapName);
    FilePtr file = openStoreFile("FastPlotDB::findNearestFastBitmap", path, "r+b");
    if (!file) return false;
    distanceSq = kPointFarAway;
    bitmapId = -1;
    if (!seekTo(file.get(), kFileHeaderSize)) return true;
    const std::string folder = getMapFolderPath(mapName);
    RecordWalk walk(file.get());
    while (walk.next()) {
        const FastBitmap bitmap(folder, file.get());
        if (bitmap.getId() == -1) continue;
        const int d = bitmap.hitDistanceSq(clientPoint, view);
        if (d < distanceSq) {
            distanceSq = d;
            bitmapId = bitmap.getId();
        }
    }
    return true;
}

bool FastPlotDB::paintFastPoints(const std::string& mapName, QPainter& painter, const PlotView& view) {
    return _paintFastPoints(mapName, painter, view, {});
}

bool FastPlotDB::_paintFastPoints(const std::string& mapName, QPainter& painter, const PlotView& view,
                                  const std::function<void()>& settle) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getPointsFilePath(mapName);
    FilePtr file = openFile(path, "rb");
    // A map without a readable points file simply has nothing to draw, so this is neither logged
    // nor reported as a failure.
    if (!file) return true;
    FastPlotFileHeader header;
    if (!readFileHeader(file.get(), header)) {
        storeLog("FastPlotDB::paintFastPoints", "error, could not read header from: " + path);
        return true;
    }
    // The glyphs of the points are blended in bands on threads at the end.
    GlyphSprites::Deferral deferral(painter, BandPainting::bandsFor(painter), settle);
    // Read in blocks of whole records: reading a map's tens of thousands of
    // points one record at a time costs more than painting some of them.
    constexpr std::size_t kBlockRecords = 512;
    // The block size is a multiple of the record size, so records never straddle two blocks.
    constexpr auto kRecord = static_cast<std::size_t>(kPointRecordSize);
    std::vector<std::uint8_t> block(kBlockRecords * kRecord);
    for (;;) {
        const std::size_t got = readAvailable(file.get(), block.data(), block.size());
        // The constructor is told how many bytes are left, since the last piece may be shorter
        // than a record. No record is skipped here, not even one marked deleted; what gets drawn
        // is up to FastPoint::paint.
        for (std::size_t at = 0; at < got; at += kRecord)
            FastPoint(block.data() + at, got - at).paint(painter, view, false);
        // A block that is not full marks the end of the file. 1000 points come as 512 and 488 and
        // stop there; 1024 points fill two blocks and need a third read that returns nothing.
        if (got < block.size()) break;
    }
    // The glyphs collected during the loop are drawn here, so the call has to come after the last
    // point and before the painter is used for anything else.
    deferral.flush();
    return true;
}

// Paints the pictures in file order, so where two overlap the one stored later lies on top. A
// missing file or unreadable header still gives true.
bool FastPlotDB::paintFastBitmaps(const std::string& mapName, QPainter& painter, const PlotView& view) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getRasterFilePath(mapName);
    FilePtr file = openFile(path, "rb");
    if (!file) return true;
    FastPlotFileHeader header;
    if (!readFileHeader(file.get(), header)) {
        storeLog("FastPlotDB::paintFastBitmaps", "error, could not read header from: " + path);
        return true;
    }
    const std::string folder = getMapFolderPath(mapName);
    RecordWalk walk(file.get());
    while (walk.next()) FastBitmap(folder, file.get()).paint(painter, view, false);
    return true;
}

// The answer holds only while the lock does; another thread may fill or empty the queue right
// after. paintQueuedPoints copes with an empty queue.
bool FastPlotDB::hasQueuedPoints() {
    FastPlotDBState& s = storeState();
    StoreLock list(s.mapListLock);
    return !s.paintQueue.empty();
}

// Draws each queued point once and then empties the queue, so a later repaint has to get the
// points from elsewhere. The lock covers both steps, so a point queued meanwhile by another thread
// is not cleared undrawn. As the data lock comes before this one, nothing called from here may
// take it.
void FastPlotDB::paintQueuedPoints(QPainter& painter, const PlotView& view) {
    FastPlotDBState& s = storeState();
    StoreLock list(s.mapListLock);
    for (const FastPoint& point : s.paintQueue) point.paint(painter, view, false);
    s.paintQueue.clear();
}
