// Recording of own-ship and target tracks: a track being recorded is one line
// record in a file of its own; when it ends, its line moves into "lines.dat".
#include "FastPlot/FastPlotDB.h"

#include "FastPlot/FastPlotDBState.h"
#include "FastPlot/FastPlotFile.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/FileUtility.h"
#include "platform/Clock.h"
#include "platform/DiskFullNotice.h"
#include "platform/TempFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// Every line record of a track file, in file order, with the whole points a
// power cut left of the last one; false when the file could not be read to its
// end.
bool readTrackLines(std::FILE* file, bool inRouteMap, std::vector<FastLine>& lines) {
    RecordWalk walk(file);
    while (walk.next()) lines.emplace_back(file, inRouteMap, FastLine::ReadAs::RecordedTrack);
    return std::ferror(file) == 0;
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

// Where the records of a track file end. A track only ever grows at its end: a
// new track appends its line record, a new point appends its 56 bytes and then
// raises the point count of the last record. An append cut short leaves bytes
// after the last whole record; they are cut off before the next append.
struct TrackFileEnd {
    std::int64_t end = 0;        // end of the last record, its points counted by lastCount
    std::int64_t lastStart = -1; // start of the last line record; -1 none
    std::int32_t lastCount = 0;  // points of the last record present in the file
    KeyBytes key{};
    bool readable = false;
};

TrackFileEnd findTrackFileEnd(const std::string& path, const char* function, bool logIds) {
    TrackFileEnd result;
    FilePtr file = openFile(path, "rb");
    if (!file) return result;
    result.readable = true;
    const std::int64_t length = fileLength(file.get());
    std::int64_t position = 0;
    while (length - position >= kLineHeadSize && seekTo(file.get(), position)) {
        std::uint8_t header[kLineHeaderSize];
        std::int32_t count = 0;
        if (!readLineHead(file.get(), header, count)) break;
        if (logIds) storeLog(function, "read line with lineId: " + std::to_string(record::getInt32(header + 4)));
        const std::int64_t present = (length - position - kLineHeadSize) / kLinePointSize;
        result.lastStart = position;
        result.key = {header[12], header[13], header[14]};
        std::int64_t points = count;
        if (count <= 0 || count > present) {
            // A count that cannot be right: the record's points are those the file
            // holds up to the next line record, as reading the track takes them.
            std::vector<std::uint8_t> rest(static_cast<std::size_t>(length - position - kLineHeadSize));
            if (!readBytes(file.get(), rest.data(), rest.size())) {
                result.readable = false;
                break;
            }
            points = trackPointsBeforeNextLine(rest.data(), static_cast<std::int64_t>(rest.size()));
        }
        result.lastCount = static_cast<std::int32_t>(points);
        position += kLineHeadSize + points * kLinePointSize;
        result.end = position;
    }
    return result;
}

// The same recorded track: a line's key bytes are drawn at random when it is
// made, and its first point is where and when the recording began. Id and point
// count alone are not enough: a lines file put back from a backup hands ids out
// again.
bool isSameTrack(const FastLine& a, const FastLine& b) {
    if (a.getLineType() != b.getLineType() || a.getHeader().keyBytes != b.getHeader().keyBytes) return false;
    if (a.getNumberOfPoints() == 0 || b.getNumberOfPoints() == 0) return false;
    const FastLinePointData& p = a.getPointData(0);
    const FastLinePointData& q = b.getPointData(0);
    std::uint8_t pTime[kTimeStampImageSize];
    std::uint8_t qTime[kTimeStampImageSize];
    encodeTimeStamp(pTime, p.time);
    encodeTimeStamp(qTime, q.time);
    return p.lat == q.lat && p.lon == q.lon && std::memcmp(pTime, qTime, sizeof pTime) == 0;
}

bool writeAt(int fd, const void* data, std::size_t size, std::int64_t offset) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

// A track that could not be extended for want of a disk that takes the write
// is told to the navigator, once (DiskFullNotice.h): as a full disk when the
// map's disk is full, else as a map folder that cannot be written (a memory
// card the system made read-only). A track write that went through counts as
// recorded. error: the errno of the failed call.
void noteTrackWrite(bool written, const std::string& trackFilePath, int error) {
    using namespace zelvo::platform;
    const std::filesystem::path folder = toNativePath(trackFilePath).parent_path().lexically_normal();
    if (written)
        noteRecorded(Unrecorded::Tracks);
    else if (isDiskFullError(error) || hasNoSpaceLeft(folder))
        noteDiskFull(Unrecorded::Tracks);
    else
        noteWriteFailed(Unrecorded::Tracks, folder);
}

// What a track start came to: the new line id, or what failed.
struct TrackStart {
    enum class Failure {
        None,
        NoLineId,            // no new id from the map's "lines.dat"
        LeftTrackUnreadable, // a track file left in the map could not be read
        TrackNotWritten,     // the track file could not be made or written
    };
    std::int32_t id = -1;
    Failure failure = Failure::None;
    std::string path; // the file that failed
    int error = 0;    // the errno of the call that failed; 0 none
};

// The system refused the write itself: a folder or file that cannot be
// written, or a disk that fails.
bool isWriteRefused(int error) { return error == EROFS || error == EACCES || error == EPERM || error == EIO; }

// A track that could not be started is told to the navigator, once, by what
// failed: a full disk, a map folder that cannot be written, or else the file
// the start could not do without (a map deleted as the track started leaves
// no "lines.dat" to take its id from).
void noteTrackStart(const TrackStart& start) {
    using namespace zelvo::platform;
    if (start.id >= 0) {
        noteRecorded(Unrecorded::Tracks);
        return;
    }
    const std::filesystem::path file = toNativePath(start.path).lexically_normal();
    if (start.failure != TrackStart::Failure::LeftTrackUnreadable) {
        if (isDiskFullError(start.error) || hasNoSpaceLeft(file.parent_path())) {
            noteDiskFull(Unrecorded::Tracks);
            return;
        }
        if (isWriteRefused(start.error)) {
            noteWriteFailed(Unrecorded::Tracks, file.parent_path());
            return;
        }
    }
    const char* failure = start.failure == TrackStart::Failure::NoLineId              ? "str_TRACK_START_NO_LINE_ID"
                          : start.failure == TrackStart::Failure::LeftTrackUnreadable ? "str_TRACK_START_TRACK_FILE_UNREADABLE"
                                                                                      : "str_TRACK_START_TRACK_FILE_NOT_MADE";
    noteCannotStart(Unrecorded::Tracks, failure, file, start.error);
}

// Whether a track file is there, looked for without opening it: at the close a
// thousand recorders each ask for theirs, and a file is opened once, to be read.
bool isTrackFileThere(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(toNativePath(path), error);
}

// The descriptors the sync worker may hold at once: passes handed while it waits
// for a slow disk must not use up the descriptors the process may open.
constexpr std::size_t kMaxTrackSyncsInHand = 256;

// A pass syncs each of a few files of one file system on its own, which touches
// nothing else on that disk. More go with one sync of their whole file system:
// one wait for the disk instead of one per file, where each sync waits for the
// disk's own cache to be written (tens of milliseconds on a memory card) and a
// thousand tracked targets change a hundred and more track files a second.
constexpr std::size_t kOwnSyncsAtMost = 3;

// Hands one file of a pass to the worker: its data, and its folder with it when
// the file is new.
void handFile(TrackSyncWorker& worker, const PendingTrackSyncs::Due& file) {
    // The worker syncs what this descriptor reaches, wherever the file goes.
    FileDescriptor opened(::open(toNativePath(file.path).c_str(), O_RDONLY | O_CLOEXEC));
    if (!opened.isOpen()) {
        // A track that ended meanwhile has gone into "lines.dat", which was synced.
        if (errno != ENOENT) storeLog("FastPlotDB::syncTrackFiles", "error, could not sync the track file to the disk: " + file.path);
        return;
    }
    worker.hand(file.path, std::move(opened), TrackSyncWorker::Sync::FileData);
    if (!file.withFolder) return;
    const std::string folder = toNativePath(file.path).parent_path().string();
    FileDescriptor folderOpened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderOpened.isOpen()) worker.hand(folder, std::move(folderOpened), TrackSyncWorker::Sync::Folder);
    else storeLog("FastPlotDB::syncTrackFiles", "error, could not sync the folder to the disk: " + folder);
}

// The first of the files that lies on the device (one may have ended since it
// was looked at, and its name been taken by a file elsewhere), with its folder.
std::pair<FileDescriptor, std::string> openOneOn(dev_t device, const std::vector<const PendingTrackSyncs::Due*>& files) {
    for (const PendingTrackSyncs::Due* file : files) {
        FileDescriptor opened(::open(toNativePath(file->path).c_str(), O_RDONLY | O_CLOEXEC));
        struct stat status {};
        if (opened.isOpen() && ::fstat(opened.get(), &status) == 0 && status.st_dev == device)
            return {std::move(opened), toNativePath(file->path).parent_path().string()};
    }
    return {};
}

// Hands the files of track recording written since the last pass to the sync
// worker (made when first needed) once one of them is due, or all of them
// with all: by the file system they lie on, each of a few on its own, more
// with one sync of their file system, made through one of them.
void handOverTrackSyncs(bool all) {
    FastPlotDBState& s = storeState();
    if (s.pendingTrackSyncs.empty()) return;
    if (!s.trackSyncWorker) s.trackSyncWorker = std::make_unique<TrackSyncWorker>();
    TrackSyncWorker& worker = *s.trackSyncWorker;
    if (worker.waiting() >= kMaxTrackSyncsInHand) return;
    const std::vector<PendingTrackSyncs::Due> pass = s.pendingTrackSyncs.takePass(zelvo::platform::clockMs(), all);
    std::map<dev_t, std::vector<const PendingTrackSyncs::Due*>> byFileSystem;
    for (const PendingTrackSyncs::Due& file : pass) {
        struct stat status {};
        if (::stat(toNativePath(file.path).c_str(), &status) == 0) byFileSystem[status.st_dev].push_back(&file);
        else if (errno != ENOENT) storeLog("FastPlotDB::syncTrackFiles", "error, could not sync the track file to the disk: " + file.path);
    }
    for (const auto& [device, files] : byFileSystem) {
        if (files.size() > kOwnSyncsAtMost) {
            // Through one of the files themselves: a folder above them found by
            // its path may lie on another file system (a map folder mounted from
            // elsewhere), whose sync would leave theirs unsynced.
            // (Named by the file's folder: the file's own name is dropped when
            // its track ends, and the sync is for the others too.)
            auto [opened, folder] = openOneOn(device, files);
            if (opened.isOpen()) {
                worker.hand(folder, std::move(opened), TrackSyncWorker::Sync::FileSystem);
                continue;
            }
            storeLog("FastPlotDB::syncTrackFiles", "error, could not open a track file to sync the track files: " +
                                                       files.front()->path);
        }
        for (const PendingTrackSyncs::Due* file : files) handFile(worker, *file);
    }
}

} // namespace

namespace {

TrackStart startTrack(const std::string& mapName, const std::string& trackFilePath, const FastLinePointData& firstPoint,
                      const UserLineAttributes& lineAttributes, std::int32_t lineType) {
    const char* const function = "FastPlotDB::_startTracking";
    TrackStart start;
    const auto failed = [&](TrackStart::Failure failure, const std::string& path, int error) {
        start.id = -1;
        start.failure = failure;
        start.path = path;
        start.error = error;
        return start;
    };
    std::int32_t id = -1;
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    int error = 0;
    if (!takeTrackLineId(mapName, id, error)) {
        storeLog(function, "error, could not generate new line id for map: " + mapName);
        return failed(TrackStart::Failure::NoLineId, FastPlotDB::getLinesFilePath(mapName), error);
    }
    // The new counter goes to the disk with the track.
    s.pendingTrackSyncs.add(FastPlotDB::getLinesFilePath(mapName), zelvo::platform::clockMs());
    FastLine line;
    line.setId(id);
    line.setLineType(lineType);
    line.setLineAttributes(lineAttributes);
    line.appendPointData(firstPoint);
    // A track file still in the map keeps its lines: the new track is appended
    // after them, and ending the track moves them all into "lines.dat".
    const bool existed = isTrackFileThere(trackFilePath);
    errno = 0;
    const TrackFileEnd end = existed ? findTrackFileEnd(trackFilePath, function, false) : TrackFileEnd{};
    if (existed) {
        if (!end.readable) {
            error = errno;
            storeLog(function, "error, could not read the track file left in the map: " + trackFilePath);
            return failed(TrackStart::Failure::LeftTrackUnreadable, trackFilePath, error);
        }
        storeLog(function, "the map still has a track file, the new track follows its lines: " + trackFilePath);
    }
    FileDescriptor file(::open(toNativePath(trackFilePath).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (!file.isOpen()) {
        error = errno;
        logTrackFile(function, "error, could not create tracking file for map: ",
                     "                              track file name: ", mapName, trackFilePath);
        return failed(TrackStart::Failure::TrackNotWritten, trackFilePath, error);
    }
    const std::vector<std::uint8_t> bytes = line.encode();
    if (::ftruncate(file.get(), static_cast<off_t>(end.end)) != 0 ||
        !writeAt(file.get(), bytes.data(), bytes.size(), end.end)) {
        error = errno;
        storeLog(function, "fatal error: could not write line to file: " + trackFilePath);
        if (::ftruncate(file.get(), static_cast<off_t>(end.end)) == 0 && !existed)
            std::remove(toNativePath(trackFilePath).c_str());
        return failed(TrackStart::Failure::TrackNotWritten, trackFilePath, error);
    }
    // The first point of a track goes to the disk, with the file's name in its
    // folder, with the next pass: it is not waited for here.
    s.pendingTrackSyncs.add(trackFilePath, zelvo::platform::clockMs(), !existed);
    learnTrackFile(mapName, id, trackFilePath);
    // Lines left in an older file are the map's to draw; a file of the new
    // track alone is drawn by its recorder.
    s.recordingTracks.start(mapName, trackFileName(trackFilePath), id, !existed);
    start.id = id;
    return start;
}

} // namespace

std::int32_t FastPlotDB::_startTracking(const std::string& mapName, const std::string& trackFilePath,
                                        const FastLinePointData& firstPoint, const UserLineAttributes& lineAttributes,
                                        std::int32_t lineType) {
    return startTrack(mapName, trackFilePath, firstPoint, lineAttributes, lineType).id;
}

namespace {

using TrackAppend = FastPlotDB::TrackPointResult;

void logNotRecording(const char* function, const std::string& mapName, const std::string& trackFilePath) {
    logTrackFile(function, "error, cant add trackpoint, it seems that tracking has not been started? mapName: ",
                 "                                                                   trackFileName: ", mapName,
                 trackFilePath);
}

// Appends the point to the track being recorded in the file; error gets the
// errno of a failure. Whether the track is being recorded is what the store
// knows, asked under the same lock as the append is made.
TrackAppend appendTrackPoint(const std::string& mapName, const std::string& trackFilePath,
                             const FastLinePointData& point, int& error) {
    const char* const function = "FastPlotDB::_addTrackPoint";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    error = 0;
    const std::string fileName = trackFileName(trackFilePath);
    if (!s.recordingTracks.isRecording(mapName, fileName)) {
        logNotRecording(function, mapName, trackFilePath);
        return TrackAppend::NotRecording;
    }
    // The point is written after the last record, then the count of that record
    // takes it in: the file never holds less than before, whatever fails.
    FileDescriptor file(::open(toNativePath(trackFilePath).c_str(), O_RDWR | O_CLOEXEC));
    if (!file.isOpen()) {
        error = errno;
        logTrackFile(function, "error, could not open tracking file for map: ", "                            track file name: ",
                     mapName, trackFilePath);
        if (error != ENOENT) return TrackAppend::Failed;
        // Taken away behind the store's back: that track is recorded no more.
        s.recordingTracks.end(mapName, fileName);
        return TrackAppend::NotRecording;
    }
    const TrackFileEnd end = findTrackFileEnd(trackFilePath, function, true);
    if (!end.readable) {
        error = errno;
        storeLog(function, "error, could not read the track file: " + trackFilePath);
        return TrackAppend::Failed;
    }
    if (end.lastStart < 0) {
        storeLog(function, "error, no track line in the file: " + trackFilePath);
        s.recordingTracks.end(mapName, fileName);
        return TrackAppend::NotRecording;
    }
    std::uint8_t pointBytes[kLinePointSize];
    point.encode(pointBytes, end.key);
    std::uint8_t countBytes[4];
    record::putInt32(countBytes, end.lastCount + 1);
    const bool written = ::ftruncate(file.get(), static_cast<off_t>(end.end)) == 0 &&
                         writeAt(file.get(), pointBytes, sizeof pointBytes, end.end) &&
                         writeAt(file.get(), countBytes, sizeof countBytes, end.lastStart + kLineHeaderSize);
    if (!written) {
        error = errno;
        storeLog(function, "fatal error: could not write line to file: " + trackFilePath);
        if (::ftruncate(file.get(), static_cast<off_t>(end.end)) != 0)
            storeLog(function, "error, could not cut the track file back to: " + std::to_string(end.end));
        return TrackAppend::Failed;
    }
    // The oldest point not yet handed over sets when the file is.
    s.pendingTrackSyncs.add(trackFilePath, zelvo::platform::clockMs() + FastPlotDB::trackHandOverMs);
    return TrackAppend::Added;
}

// Appends a recorder's point. Only a write that went through or failed tells
// the navigator of the disk: a track that is not being recorded (any more) is
// no fault of the disk, and must not use up the notice a failing disk needs.
TrackAppend addRecordedTrackPoint(const std::string& mapName, const std::string& trackFilePath,
                                  const FastLinePointData& point) {
    int error = 0;
    const TrackAppend appended = appendTrackPoint(mapName, trackFilePath, point, error);
    if (appended != TrackAppend::NotRecording) noteTrackWrite(appended == TrackAppend::Added, trackFilePath, error);
    return appended;
}

} // namespace

bool FastPlotDB::_addTrackPoint(const std::string& mapName, const std::string& trackFilePath, const FastLinePointData& point) {
    int error = 0;
    return appendTrackPoint(mapName, trackFilePath, point, error) == TrackAppend::Added;
}

void FastPlotDB::syncTrackFiles(bool all) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    handOverTrackSyncs(all);
    while (all && !s.pendingTrackSyncs.empty()) {
        s.trackSyncWorker->waitUntilSynced();
        handOverTrackSyncs(true);
    }
    if (all) waitForTrackSyncs();
}

void FastPlotDB::waitForTrackSyncs() {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    if (s.trackSyncWorker) s.trackSyncWorker->waitUntilSynced();
}

bool FastPlotDB::setRecordedTrackNote(const std::string& mapName, std::int32_t lineId, const std::string& text) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    SyncBatch batch;
    FastLineAttributeUpdate update;
    update.noteText = text;
    const bool updated = updateFastLineAttributes(mapName, lineId, update);
    // The files it wrote go to the disk as the track's points do.
    std::vector<std::string> written = {getNotesFilePath(mapName), getLinesFilePath(mapName)};
    if (const auto map = s.trackFiles.find(mapName); map != s.trackFiles.end())
        if (const auto track = map->second.find(lineId); track != map->second.end()) written.push_back(track->second);
    const long due = zelvo::platform::clockMs() + trackHandOverMs;
    for (const std::string& path : written)
        if (batch.take(toNativePath(path).string())) s.pendingTrackSyncs.add(path, due);
    return batch.finish() && updated;
}

namespace {

enum class TrackLineMove { Moved, AlreadyThere, Failed };

// Moves one line of a track file into "lines.dat" with the store's single-line
// calls, for what a batch of new lines cannot take: a line stored before (a
// hand-over cut short), or one whose id another line holds.
TrackLineMove moveTrackLine(const std::string& mapName, FastLine& line) {
    const char* const function = "FastPlotDB::_endTracking";
    const std::unique_ptr<FastLine> stored = storedLinesFileLine(mapName, line.getId());
    if (stored && isSameTrack(*stored, line)) {
        // A hand-over cut short between the append and the removal of the track
        // file has moved the line already: it is not stored twice.
        if (stored->getNumberOfPoints() == line.getNumberOfPoints()) {
            storeLogWithId(function, "the line is in the lines file already, map: ", mapName, "lineId: ", line.getId());
            return TrackLineMove::AlreadyThere;
        }
        return FastPlotDB::updateFastLine(mapName, line) ? TrackLineMove::Moved : TrackLineMove::Failed;
    }
    if (stored) {
        // Another line holds the id (a lines file put back from a backup handed
        // it out again): the track is stored under a new one.
        std::int32_t id = -1;
        if (!FastPlotDB::generateNewLineId(mapName, id)) return TrackLineMove::Failed;
        storeLogWithId(function, "another line holds the id of the track, it gets a new one, map: ", mapName,
                       "lineId: ", id);
        line.setId(id);
    }
    return FastPlotDB::_appendFastLine(mapName, line) && raiseLineIdCounter(mapName, line.getId()) ? TrackLineMove::Moved
                                                                                                   : TrackLineMove::Failed;
}

} // namespace

bool FastPlotDB::_endTracking(const std::string& mapName, const std::string& trackFilePath) {
    return _endTrackFiles(mapName, {trackFilePath});
}

bool FastPlotDB::_endTrackFiles(const std::string& mapName, const std::vector<std::string>& trackFilePaths,
                                std::vector<FastLine>* ended) {
    const char* const function = "FastPlotDB::_endTracking";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    // Ended, a track no longer has a recorder to draw it: whatever stays of it
    // in a track file is the map's again.
    for (const std::string& path : trackFilePaths) s.recordingTracks.release(mapName, trackFileName(path));
    struct Ending {
        std::string path;
        std::vector<FastLine> lines;
        std::vector<FastLine> kept;
    };
    std::vector<Ending> endings;
    bool allRead = true;
    for (const std::string& path : trackFilePaths) {
        FilePtr file = openFile(path, "rb");
        if (!file) {
            // A track whose file is gone is recorded no more.
            if (errno == ENOENT) s.recordingTracks.end(mapName, trackFileName(path));
            logTrackFile(function, "error, could not open tracking file for map: ",
                         "                            track file name: ", mapName, path);
            allRead = false;
            continue;
        }
        Ending ending{path, {}, {}};
        if (!readTrackLines(file.get(), isRouteMapName(mapName), ending.lines)) {
            // Lines not read are lines not moved: the file stays for a later end.
            storeLog(function, "error, could not read the tracking file to its end: " + path);
            allRead = false;
            continue;
        }
        endings.push_back(std::move(ending));
    }
    if (endings.empty()) return allRead;

    // The lines "lines.dat" does not hold yet go there in one write; the others,
    // and a second line with an id already taken in the batch, one by one after
    // it. A track file goes only once its lines are safe in "lines.dat": a kill
    // before leaves it whole beside what was moved, and ending it again then
    // stores nothing twice. Every write to "lines.dat" is synced once, at the end.
    SyncBatch batch;
    std::vector<std::int32_t> ids;
    for (const Ending& ending : endings)
        for (const FastLine& line : ending.lines)
            if (line.getId() != -1) ids.push_back(line.getId());
    const std::vector<std::unique_ptr<FastLine>> stored = storedLinesFileLines(mapName, ids);
    std::vector<std::pair<Ending*, FastLine*>> fresh;
    std::vector<std::pair<Ending*, FastLine*>> single;
    std::set<std::int32_t> freshIds;
    std::size_t at = 0;
    for (Ending& ending : endings)
        for (FastLine& line : ending.lines) {
            if (line.getId() == -1) continue;
            const bool isNew = !stored[at++] && line.getNumberOfPoints() > 0 && freshIds.insert(line.getId()).second;
            (isNew ? fresh : single).emplace_back(&ending, &line);
        }
    std::vector<const FastLine*> freshLines;
    std::int32_t highestId = 0;
    for (const auto& [ending, line] : fresh) {
        freshLines.push_back(line);
        highestId = std::max(highestId, line->getId());
    }
    std::vector<FastLine*> moved;
    if (!freshLines.empty() && !(_appendFastLines(mapName, freshLines) && raiseLineIdCounter(mapName, highestId))) {
        // Too much for the disk at once: as many as fit go one by one.
        single.insert(single.begin(), fresh.begin(), fresh.end());
    } else {
        for (const auto& [ending, line] : fresh) moved.push_back(line);
    }
    for (const auto& [ending, line] : single) {
        if (moveTrackLine(mapName, *line) != TrackLineMove::Failed) {
            moved.push_back(line);
            continue;
        }
        storeLogWithId(function, "error, could not append line to map: ", mapName, "lineId: ", line->getId());
        if (line->getNumberOfPoints() > 0) ending->kept.push_back(*line);
    }
    if (!batch.finish()) {
        // What was moved may not be on the disk: every track file stays as it is.
        storeLog(function, "error, could not sync the lines file to the disk: " + getLinesFilePath(mapName));
        return false;
    }

    std::vector<std::string> removed;
    for (Ending& ending : endings) {
        removed.push_back(ending.path);
        if (ending.kept.empty()) {
            std::remove(toNativePath(ending.path).c_str());
        } else {
            std::vector<const FastLine*> left;
            for (const FastLine& line : ending.kept) left.push_back(&line);
            bool created = false;
            writeTrackFile(ending.path, left, created);
        }
        s.pendingTrackSyncs.forget(ending.path);
        if (s.trackSyncWorker) s.trackSyncWorker->drop(ending.path);
        s.recordingTracks.end(mapName, trackFileName(ending.path));
    }
    forgetTrackFiles(mapName, removed);
    if (ended)
        for (FastLine* line : moved) ended->push_back(std::move(*line));
    return allRead;
}

namespace {

// Whether the track of the file is being recorded, with the line id when it is
// given (-1: any), as the store knows it.
bool isRecordingTrack(const std::string& mapName, const std::string& trackFilePath, std::int32_t lineId) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string fileName = trackFileName(trackFilePath);
    return lineId == -1 ? s.recordingTracks.isRecording(mapName, fileName)
                        : s.recordingTracks.isRecording(mapName, fileName, lineId);
}

// Ends the track of the file when the file is there; one taken away behind the
// store's back is recorded no more.
bool endTrackFile(const std::string& mapName, const std::string& trackFilePath) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    if (isTrackFileThere(trackFilePath)) return FastPlotDB::_endTracking(mapName, trackFilePath);
    s.recordingTracks.end(mapName, trackFileName(trackFilePath));
    return false;
}

std::int32_t startRecordedTrack(const std::string& mapName, const std::string& trackFilePath,
                                const FastLinePointData& firstPoint, const char* settingsKey, std::int32_t lineType) {
    const TrackStart start = startTrack(mapName, trackFilePath, firstPoint, trackLineAttributes(settingsKey), lineType);
    noteTrackStart(start);
    return start.id;
}

} // namespace

std::int32_t FastPlotDB::startOwnShipTracking(const std::string& mapName, const FastLinePointData& firstPoint) {
    endOwnShipTracking(mapName);
    return startRecordedTrack(mapName, getVesselTrackFilePath(mapName), firstPoint, ownShipTrackerKey, LINE_TYPE_TRACK);
}

bool FastPlotDB::addOwnShipTrackPoint(const std::string& mapName, const FastLinePointData& point) {
    return appendOwnShipTrackPoint(mapName, point) == TrackPointResult::Added;
}

FastPlotDB::TrackPointResult FastPlotDB::appendOwnShipTrackPoint(const std::string& mapName,
                                                                 const FastLinePointData& point) {
    return addRecordedTrackPoint(mapName, getVesselTrackFilePath(mapName), point);
}

bool FastPlotDB::isRecordingOwnShipTrack(const std::string& mapName, std::int32_t lineId) {
    return isRecordingTrack(mapName, getVesselTrackFilePath(mapName), lineId);
}

bool FastPlotDB::endOwnShipTracking(const std::string& mapName) { return endTrackFile(mapName, getVesselTrackFilePath(mapName)); }

std::int32_t FastPlotDB::startArpaTracking(const std::string& mapName, int targetNumber, const FastLinePointData& firstPoint,
                                           std::int32_t lineType) {
    // A track of the same number left in the map is finished first, not overwritten.
    endArpaTracking(mapName, targetNumber);
    return startRecordedTrack(mapName, getArpaTrackFilePath(mapName, targetNumber), firstPoint, arpaTrackerKey, lineType);
}

bool FastPlotDB::addArpaTrackPoint(const std::string& mapName, int targetNumber, const FastLinePointData& point) {
    return appendArpaTrackPoint(mapName, targetNumber, point) == TrackPointResult::Added;
}

FastPlotDB::TrackPointResult FastPlotDB::appendArpaTrackPoint(const std::string& mapName, int targetNumber,
                                                              const FastLinePointData& point) {
    return addRecordedTrackPoint(mapName, getArpaTrackFilePath(mapName, targetNumber), point);
}

bool FastPlotDB::isRecordingArpaTrack(const std::string& mapName, int targetNumber, std::int32_t lineId) {
    return isRecordingTrack(mapName, getArpaTrackFilePath(mapName, targetNumber), lineId);
}

bool FastPlotDB::endArpaTracking(const std::string& mapName, int targetNumber) {
    return endTrackFile(mapName, getArpaTrackFilePath(mapName, targetNumber));
}

bool FastPlotDB::endArpaTracking(const std::string& mapName, const std::vector<int>& targetNumbers,
                                 std::vector<FastLine>* ended) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    std::vector<std::string> paths;
    for (const int targetNumber : targetNumbers) {
        std::string path = getArpaTrackFilePath(mapName, targetNumber);
        if (isTrackFileThere(path)) paths.push_back(std::move(path));
        else s.recordingTracks.end(mapName, trackFileName(path));
    }
    return !paths.empty() && _endTrackFiles(mapName, paths, ended);
}

namespace {

// Ends the track files of the map, and what the store records there whose file
// is gone (taken away behind its back): afterwards no track of those is being
// recorded there but one whose file could not be ended.
void endTracksOfMap(const std::string& mapName, bool ownShipToo) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string vessel = trackFileName(FastPlotDB::getVesselTrackFilePath(mapName));
    std::vector<std::string> paths = FastPlotDB::getTrackFilePaths(mapName);
    std::erase_if(paths, [&](const std::string& path) { return !ownShipToo && trackFileName(path) == vessel; });
    std::set<std::string> listed;
    for (const std::string& path : paths) listed.insert(trackFileName(path));
    for (const std::string& recorded : s.recordingTracks.fileNames(mapName))
        if (!listed.contains(recorded) && (ownShipToo || recorded != vessel)) s.recordingTracks.end(mapName, recorded);
    FastPlotDB::_endTrackFiles(mapName, paths);
}

} // namespace

bool FastPlotDB::endAllArpaTracking(const std::string& mapName) {
    endTracksOfMap(mapName, false);
    return true;
}

bool FastPlotDB::endAllTracking(const std::string& mapName) {
    endTracksOfMap(mapName, true);
    return true;
}
