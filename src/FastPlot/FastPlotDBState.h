#pragma once
// The store's process-wide state, shared by the source files of FastPlotDB.
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/FastPlotMapInfo.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/LineFileIndex.h"
#include "FastPlot/RecordingTracks.h"
#include "FastPlot/TrackSyncWorker.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct FastPlotDBState {
    std::string baseFolder;
    // Ordered byte-wise by map name.
    std::map<std::string, std::unique_ptr<FastPlotMapInfo>> mapInfo;
    std::string activeMap;
    std::string arpaMap;
    std::vector<std::string> showMaps;
    std::vector<FastPoint> paintQueue;
    // Where the records of each map's "lines.dat" lie, by the file's path.
    std::map<std::string, LineFileIndex> lineIndexes;
    // Which track file holds a line, by map and line id: learnt when a track
    // starts or a search finds it, and checked each time it is used, so that a
    // map recording a thousand tracks does not open each of them to find one.
    std::map<std::string, std::unordered_map<std::int32_t, std::string>> trackFiles;
    // The tracks being recorded in this run. A file that holds nothing but the
    // track its recorder is recording is drawn by the recorder from the points
    // it holds, over the chart, so the map's own painting leaves it out: it
    // would read and draw every point of it again on the GUI thread at each
    // change of the view.
    RecordingTracks recordingTracks;
    // The bytes of the line record being read (records up to a megabyte).
    std::vector<std::uint8_t> lineBuffer;
    // Files of track recording written and not yet handed to the sync worker.
    PendingTrackSyncs pendingTrackSyncs;
    // Made when the first is handed over; joined at the release of the store.
    std::unique_ptr<TrackSyncWorker> trackSyncWorker;
    std::recursive_mutex dataLock;
    std::recursive_mutex mapListLock;
};

FastPlotDBState& storeState();

using StoreLock = std::lock_guard<std::recursive_mutex>;

// The store's two locks in their one order: the data lock, then the map-list
// lock. Whatever needs both takes them so (the start-up restores the roles of
// the maps under the data lock); a thread that took them the other way round
// while another starts the store would wait for it for ever.
class StoreLocks {
public:
    explicit StoreLocks(FastPlotDBState& s) : m_data(s.dataLock), m_list(s.mapListLock) {}

private:
    StoreLock m_data;
    StoreLock m_list;
};

// One log line of the store under the operation's name.
void storeLog(const char* function, const std::string& message);
// A continuation line: the label indented so that it ends in the column where the
// first line's message text ends.
void storeLogContinuation(const char* function, const std::string& firstText, const std::string& label,
                          const std::string& value);
// The first line the text and the map name, the continuation line the id under
// its label, e.g. "lineId: ".
void storeLogWithId(const char* function, const std::string& text, const std::string& mapName, const char* idLabel,
                    std::int32_t id);

// The index of the open "lines.dat" at the path, made again when the file is not
// the one it was made from (or when remake is asked); null when the file cannot
// be read. Taken under the data lock.
LineFileIndex* lineIndexOf(const std::string& path, std::FILE* file, bool remake = false);

// Deals with what lies after the last whole record of "lines.dat" before anything
// is written there: those bytes, from a whole line head on, are kept beside it in
// "lines.dat.cut" (a free name like it), the whole records among them stay in the
// file, the rest is cut off. Older live copies of a line are marked deleted.
// The file must not be open for writing.
bool salvageLinesFileTail(const char* function, const std::string& path);

// True when the data file's header can be read and is of a version this program
// knows (0 or 1): only then may its records be cut or written to.
bool isKnownDataFile(const std::string& path);

// The live line with the id in the map's "lines.dat" (not in its track files);
// null when the file holds no such line or cannot be read.
std::unique_ptr<FastLine> storedLinesFileLine(const std::string& mapName, std::int32_t lineId);

// The live lines with the ids in the map's "lines.dat" (not in its track files),
// in the order of the ids; null for an id the file does not hold. One open of
// the file for them all.
std::vector<std::unique_ptr<FastLine>> storedLinesFileLines(const std::string& mapName,
                                                            const std::vector<std::int32_t>& lineIds);

// Takes a new line id of the map for a track being started: the counter of
// "lines.dat" is written, and its sync is left to the caller. A failure leaves
// the errno of the call that failed in error (0 when the file's header was not
// one to take an id from).
bool takeTrackLineId(const std::string& mapName, std::int32_t& id, int& error);

// Raises the id counter of the map's "lines.dat" to the id when it is below it,
// so that a line stored under an id the counter has not reached (a track ended
// into a file put back from a backup) keeps it to itself.
bool raiseLineIdCounter(const std::string& mapName, std::int32_t lineId);

// The track file of a map that holds the line, as far as the store knows.
void learnTrackFile(const std::string& mapName, std::int32_t lineId, const std::string& trackFilePath);
// Forgets the lines of a track file that is gone (or of every track file of the
// map when the path is empty).
void forgetTrackFile(const std::string& mapName, const std::string& trackFilePath);
// The same for several track files at once.
void forgetTrackFiles(const std::string& mapName, const std::vector<std::string>& trackFilePaths);
// The track files of a renamed map, known at their new place.
void moveTrackFiles(const std::string& oldName, const std::string& newName);
// The name of a track file in its map's folder, as the tracks being recorded
// are known by.
std::string trackFileName(const std::string& trackFilePath);
// A track file that holds only the track its recorder is recording, from the
// track's start until it ends (see FastPlotDBState::recordingTracks).
bool isRecordedTrackFile(const std::string& mapName, const std::string& trackFilePath);

// Opens a data file of the store; logs failText and the path when it cannot.
FilePtr openStoreFile(const char* function, const std::string& path, const char* mode,
                      const char* failText = "error, could not open the file: ");

// Takes the next ids of an open data file: the first is the header's nextAvail
// before (points) or after (the other files) its increment by one; the header,
// raised by the count, is written back and flushed.
bool takeNewId(const char* function, std::FILE* file, const std::string& path, bool idBeforeIncrement,
               std::int32_t& id, std::int32_t count = 1);

// Stores the note text of a point or line whose record holds storedNoteId: that
// note is rewritten, or a new one is made when there is none and the text is not
// empty. noteId becomes the note the object refers to; a failure is logged and
// leaves it as it was when no note existed.
void storeObjectNote(const char* function, const std::string& mapName, std::int32_t storedNoteId,
                     const std::string& text, std::int32_t& noteId);
