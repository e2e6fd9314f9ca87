// The frame of the user-map store: start-up, the map table, creating, renaming
// and deleting maps, descriptions and folder indexes, the active, ARPA and shown
// maps, the id counters and the paths of the map files.
#include "FastPlot/FastPlotDB.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDBState.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/RecordImages.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"
#include "Utility/StringUtility.h"
#include "Utility/Windows1252.h"
#include "Utility/ZelvoTimer.h"
#include "ZelvoDialog/CProgressWnd.h"
#include "platform/TempFile.h"

#include <QApplication>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

const char* const kActiveMapValue = "active user map";
const char* const kArpaMapValue = "active arpa user map";
const char* const kOpenMapsValue = "open user maps";

// Holds the single store object. getInstance fills it and release empties it, so a getInstance
// after a release makes a new store.
std::unique_ptr<FastPlotDB>& instance() {
    static std::unique_ptr<FastPlotDB> db;
    return db;
}

// An empty display is allowed, and initialize tests for it before calling. As initialize runs
// inside the first getInstance, the display has to be set before that call for cleaning errors to
// be shown.
FastPlotFatalErrorDisplay& fatalErrorDisplay() {
    static FastPlotFatalErrorDisplay display;
    return display;
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

void writeOpenMaps(const std::vector<std::string>& maps) {
    writeRegistryString(ProductRegistryKey, kOpenMapsValue, joinStrings(maps, ','));
}

// Writes a small file of the map through a temporary file beside it, so that a
// failed write leaves the old file in place.
bool replaceMapFile(const std::string& path, const std::string& contents, bool& created) {
    // Tells the caller which step failed: it stays false when the temporary file could not be made
    // and is true when the write or the commit failed. setMapDescription picks its log text by it.
    created = false;
    std::unique_ptr<zelvo::platform::AtomicFileWriter> writer;
    try {
        writer = std::make_unique<zelvo::platform::AtomicFileWriter>(toNativePath(path));
    } catch (const std::exception&) {
        return false;
    }
    created = true;
    return writer->write(contents) && writer->commit();
}

// Goes through record::putInt32 so that the bytes match what record::getInt32 reads back from the
// small files.
std::string int32Bytes(std::int32_t value) {
    std::string bytes(4, '\0');
    record::putInt32(reinterpret_cast<std::uint8_t*>(bytes.data()), value);
    return bytes;
}

// The same layout as _writeString, a four-byte count and then the text without a terminator, but
// built in memory so that replaceMapFile can write it in one piece. "abc" becomes 7 bytes with the
// count 3.
std::string describedText(const std::string& text) { return int32Bytes(static_cast<std::int32_t>(text.size())) + text; }

// The temporary files the store's rewrites of a map's files make beside them.
bool isStoreTempFile(const std::string& name) {
    using zelvo::platform::isTempFileName;
    // initialize hands this test to the start-up removal of temporary files, so a pattern added
    // here must not match a data file of a map.
    return isTempFileName(name, "~lines", ".tmp") || isTempFileName(name, "~clean", ".tmp") ||
           isTempFileName(name, "~area", ".tmp") || !zelvo::platform::atomicWriteTarget(name).empty();
}

bool modificationTime(const std::string& path, std::int64_t& time) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return false;
    time = static_cast<std::int64_t>(status.st_mtime);
    return true;
}

} // namespace

// ---- state and logging ------------------------------------------------------------

FastPlotDBState& storeState() {
    // Made on the first call and kept apart from the FastPlotDB object, which is why release
    // clears its tables one by one instead of destroying it.
    static FastPlotDBState state;
    return state;
}

// A log line leaves errno as the failure that it reports set it: what the
// navigator is told of a failure is chosen by it after the line.
void storeLog(const char* function, const std::string& message) {
    const int error = errno;
    ZELVO_LOG(function, message);
    errno = error;
}

void storeLogContinuation(const char* function, const std::string& firstText, const std::string& label,
                          const std::string& value) {
    // Indents the label so that its value stands under the value of the line before: a first text
    // of 24 characters and a label of 4 give 20 spaces. A longer label gets none, as the unsigned
    // difference would wrap.
    const std::size_t indent = firstText.size() > label.size() ? firstText.size() - label.size() : 0;
    storeLog(function, std::string(indent, ' ') + label + value);
}

void storeLogWithId(const char* function, const std::string& text, const std::string& mapName, const char* idLabel,
                    std::int32_t id) {
    storeLog(function, text + mapName);
    storeLogContinuation(function, text, idLabel, std::to_string(id));
}

LineFileIndex* lineIndexOf(const std::string& path, std::FILE* file, bool remake) {
    // A path without an entry gets an empty one here, which build then fills. The returned pointer
    // leads into this table, so it must not be used after the entry is erased by a rename, a
    // delete or a release.
    LineFileIndex& index = storeState().lineIndexes[path];
    // Bytes still in the stream's buffer would not show in the file's identity, so they are
    // flushed before the comparison. A failed flush counts as a stale index and leads to a
    // rebuild.
    if (!remake && std::fflush(file) == 0 && index.isFor(FileIdentity::of(file))) return &index;
    if (index.build(file, kFileHeaderSize)) return &index;
    // A failed build must not leave an entry behind that a later call could take for a usable
    // index.
    storeState().lineIndexes.erase(path);
    return nullptr;
}

void learnTrackFile(const std::string& mapName, std::int32_t lineId, const std::string& trackFilePath) {
    // The id -1 stands for no line and gets no entry.
    if (lineId != -1) storeState().trackFiles[mapName][lineId] = trackFilePath;
}

void forgetTrackFile(const std::string& mapName, const std::string& trackFilePath) {
    // An empty path means all tracks of the map, which is how deleteMap calls it.
    if (trackFilePath.empty()) {
        storeState().trackFiles.erase(mapName);
        return;
    }
    forgetTrackFiles(mapName, {trackFilePath});
}

void moveTrackFiles(const std::string& oldName, const std::string& newName) {
    FastPlotDBState& s = storeState();
    const auto map = s.trackFiles.find(oldName);
    if (map == s.trackFiles.end()) return;
    // The new table is finished before the old entry is erased, as its paths are made from the old
    // ones. Only the file name of each path is kept; the folder is that of the new map name.
    std::unordered_map<std::int32_t, std::string> moved;
    for (const auto& [lineId, path] : map->second)
        moved.emplace(lineId, FastPlotDB::getMapFolderPath(newName) + trackFileName(path));
    s.trackFiles.erase(map);
    s.trackFiles[newName] = std::move(moved);
}

void forgetTrackFiles(const std::string& mapName, const std::vector<std::string>& trackFilePaths) {
    FastPlotDBState& s = storeState();
    const auto map = s.trackFiles.find(mapName);
    if (map == s.trackFiles.end()) return;
    std::set<fs::path> gone;
    // Both sides are normalised before they are compared, so "maps/./a/vessel.trk" and
    // "maps/a/vessel.trk" count as the same file. The comparison works on the text of the paths
    // and does not need the files to exist.
    for (const std::string& path : trackFilePaths) gone.insert(toNativePath(path).lexically_normal());
    std::erase_if(map->second, [&](const auto& entry) { return gone.count(toNativePath(entry.second).lexically_normal()) != 0; });
}

std::string trackFileName(const std::string& trackFilePath) { return toNativePath(trackFilePath).filename().string(); }

bool isRecordedTrackFile(const std::string& mapName, const std::string& trackFilePath) {
    // The lookup goes by map name and bare file name, so the folder part of the given path has no
    // influence.
    return storeState().recordingTracks.isAlone(mapName, trackFileName(trackFilePath));
}

// Returns an empty pointer on failure. The log line goes through storeLog, so the caller can still
// read the errno of the failed open, as generateNewId does.
FilePtr openStoreFile(const char* function, const std::string& path, const char* mode, const char* failText) {
    FilePtr file = openFile(path, mode);
    if (!file) storeLog(function, failText + path);
    return file;
}

// Reserves count ids by moving the header's counter and writing it back before any id is handed
// out. With nextAvail 7 and count 3 the file gets 10; the id is 7 when idBeforeIncrement is true
// and 8 otherwise, so the reserved ids are 7 to 9 or 8 to 10. On failure id is left untouched.
bool takeNewId(const char* function, std::FILE* file, const std::string& path, bool idBeforeIncrement,
               std::int32_t& id, std::int32_t count) {
    FastPlotFileHeader header;
    if (!seekTo(file, 0) || !readFileHeader(file, header)) {
        storeLog(function, "error, could not read header from: " + path);
        return false;
    }
    // A newer program's file that could not be set aside is not written to.
    if (static_cast<std::uint32_t>(header.version) > 1u) {
        // The unsigned comparison brings negative versions here as well: -1 becomes 4294967295.
        storeLog(function, "error, the file was written by a newer program, version = " +
                               std::to_string(header.version) + ": " + path);
        return false;
    }
    const std::int32_t before = header.nextAvail;
    header.nextAvail += count;
    // The flush makes a failed write show here, before the id is given out, and not at a later
    // close. It does not sync to the disk; that is left to the caller.
    if (!writeFileHeader(file, header) || std::fflush(file) != 0) {
        storeLog(function, "error, could not write header to: " + path);
        return false;
    }
    id = idBeforeIncrement ? before : before + 1;
    return true;
}

void setFastPlotFatalErrorDisplay(FastPlotFatalErrorDisplay display) { fatalErrorDisplay() = std::move(display); }

// ---- life cycle ----------------------------------------------------------------------

FastPlotDB* FastPlotDB::getInstance() {
    // The object is stored before initialize runs, so a getInstance call made during start-up
    // finds it and does not start a second initialization.
    if (!instance()) {
        instance().reset(new FastPlotDB());
        // The initializer of a function-local static runs once, so a store made again after a
        // release does not register a second handler.
        static const bool registered = [] {
            // The state is made first, so that it is destroyed only after the
            // release at exit has used it.
            storeState();
            std::atexit([] { FastPlotDB::release(); });
            return true;
        }();
        (void)registered;
        initialize();
    }
    return instance().get();
}

// Track files are synced while the tables that describe them are still filled; clearing first
// would lose what is to be synced. The data part and the list part are cleared under their own
// locks, one after the other. It can run more than once, by a direct call and again at exit, and
// then finds tables already emptied.
void FastPlotDB::release() {
    FastPlotDBState& s = storeState();
    {
        StoreLock data(s.dataLock);
        syncTrackFiles(true);
        s.trackSyncWorker.reset();
        s.mapInfo.clear();
        s.lineIndexes.clear();
        s.trackFiles.clear();
        s.recordingTracks.clear();
    }
    {
        StoreLock list(s.mapListLock);
        s.activeMap.clear();
        s.arpaMap.clear();
        s.showMaps.clear();
        s.paintQueue.clear();
    }
    instance().reset();
}

// Fills the map table from the folders on the disk, then cleans the maps, and only then restores
// the active, ARPA and shown maps. That order matters, because the setters check the names against
// the table and would drop every map if it were still empty.
void FastPlotDB::initialize() {
    const char* const function = "FastPlotDB::initialize";
    FastPlotDBState& s = storeState();

    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count() ^
                       std::chrono::system_clock::now().time_since_epoch().count();
    seedKeyByteGenerator(static_cast<std::uint32_t>(ticks));

    std::string base;
    getFastPlotPath(base);
    base = toNativePath(base).string();
    // Paths are made by plain concatenation of this folder and a map name, so the separator has to
    // be at its end.
    if (base.empty() || base.back() != '/') base += '/';
    s.baseFolder = base;
    if (!directoryExists(base)) {
        std::error_code error;
        fs::create_directory(toNativePath(base), error);
    }

    if (!directoryExists(base + routeMapName)) createNewMap(routeMapName, 0);

    const std::vector<std::string> folders = listFolderFolders(base + "*", false, false);
    // The progress window needs the widget application; without one (tools,
    // tests of lower layers) the store starts without it.
    std::unique_ptr<CProgressWnd> progress;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        progress = std::make_unique<CProgressWnd>(nullptr, "Initialiserer kort");
        progress->setCancelQuestion(false, "Du bør ikke afbryde denne process");
    }
    ZelvoTimer stopwatch;
    bool firstUpdate = true;

    // Held to the end of the function, while the methods called below lock dataLock again on the
    // same thread. The lock therefore has to allow nested locking by its owner.
    StoreLock data(s.dataLock);
    const int count = static_cast<int>(folders.size());
    for (int i = 0; i < count; ++i) {
        const std::string& folder = folders[static_cast<std::size_t>(i)];
        const std::string name = substringAfterLast(folder, '/');
        // Folders whose name begins with a dot are not taken as maps.
        if (name.empty() || name.front() == '.') continue;
        // The first map is shown at once, later ones only when more than 0.3 seconds have passed,
        // so that many small maps do not spend their time on repainting.
        if (progress && (firstUpdate || stopwatch.elapsedSeconds() > 0.3)) {
            firstUpdate = false;
            progress->setText("Initialiserer kort %d af ialt %d\n%s", i + 1, count, folder.c_str());
            // The position counts the maps already done: with 40 folders, the eleventh (i = 10)
            // shows 25.
            progress->setPos(100 * i / count);
            progress->peekAndPump();
            stopwatch.restart();
        }
        // What writes cut short by the end of the last run left: temporary files,
        // and records cut short at the ends of the data files.
        const std::size_t removed = zelvo::platform::removeTempFiles(toNativePath(getMapFolderPath(name)), isStoreTempFile);
        if (removed > 0)
            storeLog(function, "temporary files of unfinished writes removed in map: " + name + ", files: " + std::to_string(removed));
        // Comes before the size and the newest file time are read, so that the table describes the
        // files as they are after the cut.
        cutPartialRecords(name);
        // These values stay when a file cannot be read, so a damaged map is still entered in the
        // table and can be seen by its "-error-" text.
        std::string description = "-error-";
        std::uint32_t size = 0;
        std::int32_t folderIndex = -1;
        // A folder without a raster file gets an empty one. The existence test has to come first,
        // because createNewDataFile truncates what is there.
        if (!fileExists(getRasterFilePath(name)) && !createNewDataFile(getRasterFilePath(name)))
            storeLog(function, "error, could not create bitmaps file for map:" + name);
        if (!initialReadMapDescription(name, description))
            storeLog(function, "error, failed to read the map description for map: " + name);
        if (!initialReadMapFolderIndex(name, folderIndex))
            storeLog(function, "error, failed to read the map folder index for map: " + name);
        if (!getMapFileSize(name, size)) storeLog(function, "error, failed to read the map file size for map: " + name);
        // Kept as the age of the cached details; getMapDetails reads the files again once one of
        // them is newer.
        std::int64_t newest = 0;
        getNewestFileTime(name, newest);
        auto info = std::make_unique<FastPlotMapInfo>(name, description, size, folderIndex, newest);
        if (!s.mapInfo.emplace(name, std::move(info)).second)
            storeLog(function, "error, could not insert info about map into the mapInfo std::map, mapName: " + name);
    }

    if (progress) progress->setPos(100);
    // cleanAllMaps reports through this text, and an empty one means that there is nothing to
    // show. Errors do not stop the start-up.
    std::string errors;
    cleanAllMaps(progress.get(), errors);
    if (!errors.empty()) {
        storeLog(function, "FATAL ERROR occured when cleaning maps:");
        storeLog(function, errors);
        if (fatalErrorDisplay()) fatalErrorDisplay()("FATAL ERROR", "Fatal errors occured when cleaning maps:", errors);
    }
    if (progress) progress->DestroyWindow();
    progress.reset();

    std::string value;
    // A stored name whose map has gone is logged by the setter, which then leaves no map active
    // and writes that back to the registry.
    if (readRegistryString(ProductRegistryKey, kActiveMapValue, value)) setActiveMap(value);
    if (readRegistryString(ProductRegistryKey, kArpaMapValue, value)) setARPAMap(value);
    if (readRegistryString(ProductRegistryKey, kOpenMapsValue, value)) {
        std::vector<std::string> maps;
        splitString(value, ',', maps);
        setShowMaps(maps);
    }
}

// ---- maps ------------------------------------------------------------------------------

bool FastPlotDB::isRouteMapName(const std::string& mapName) { return startsWith(mapName, routeMapPrefix); }

bool FastPlotDB::isValidMapName(const std::string& mapName) {
    // The explicit length 3 brings the zero character into the set; without it the string would
    // end before it. The separators are refused because "a/b" would name a folder inside another
    // map, and "." and ".." would name the base folder or its parent.
    return !mapName.empty() && mapName != "." && mapName != ".." &&
           mapName.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool FastPlotDB::mapExists(const std::string& mapName) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    // The answer comes from the table, not from the disk, so a folder copied in while the program
    // runs is unknown until the next start-up.
    return s.mapInfo.count(mapName) != 0;
}

std::vector<std::string> FastPlotDB::getMapNames(std::int32_t folderIndex) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    std::vector<std::string> names;
    for (const auto& [name, info] : s.mapInfo) {
        // The test goes by prefix, so any name that merely begins with the clipboard map's name is
        // left out too.
        if (startsWith(name, routeMapPrefix) || startsWith(name, clipboardMapName)) continue;
        // A folderIndex of -1 selects the maps of all folders.
        if (folderIndex != -1 && info->getFolderIndex() != folderIndex) continue;
        names.push_back(name);
    }
    return names;
}

// Returns the name the map really got, or an empty string on failure. It is taken from the unique
// folder path and can differ from wantedName, so callers have to go on with the returned name.
std::string FastPlotDB::createNewMap(const std::string& wantedName, std::int32_t folderIndex) {
    const char* const function = "FastPlotDB::createNewMap";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    if (!isValidMapName(wantedName)) {
        storeLog(function, "error, invalid map name: " + wantedName);
        return {};
    }
    std::string folder = makeUniqueFolderPath(s.baseFolder + wantedName);
    // With a separator left at the end, substringAfterLast would find an empty name.
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    const std::string name = substringAfterLast(folder, '/');

    // The base folder with it when that has gone (a memory card taken out and
    // put back without it).
    std::error_code error;
    // create_directories also returns false when the folder already exists, so an existing folder
    // is never taken over as a new map.
    if (!fs::create_directories(toNativePath(folder), error)) {
        storeLog(function, "fatal error, could not mkdir(d): d = " + folder);
        return {};
    }

    if (FilePtr file = openFile(getFolderIndexFilePath(name), "wb")) {
        const std::string bytes = int32Bytes(folderIndex);
        writeBytes(file.get(), bytes.data(), bytes.size());
        finishWriting(file);
    }

    const std::string descriptionPath = getDescriptionFilePath(name);
    if (FilePtr file = openFile(descriptionPath, "wb")) {
        if (!_writeString(file.get(), "") || !finishWriting(file))
            storeLog(function, "error, could not write empty description to file: " + descriptionPath);
    } else {
        storeLog(function, "error, could not create map description file: " + descriptionPath);
    }

    // Without one of these files the creation ends before the map enters the table. The folder
    // index and the description above are not required in this way.
    const std::pair<std::string, const char*> dataFiles[] = {
        {getRasterFilePath(name), "error, could not create bitmaps file for map:"},
        {getLinesFilePath(name), "error, could not create lines file for map:"},
        {getPointsFilePath(name), "error, could not create points file for map:"},
        {getNotesFilePath(name), "error, could not create notes file for map:"},
    };
    for (const auto& [path, message] : dataFiles) {
        if (!createNewDataFile(path)) {
            storeLog(function, message + wantedName);
            return {};
        }
    }
    // The files are on the disk; their names in the new folder, and the folder in
    // the base folder, have to be as well.
    if (!zelvo::platform::syncFolder(toNativePath(folder)) || !zelvo::platform::syncFolder(toNativePath(s.baseFolder)))
        storeLog(function, "error, could not sync the new map's folder to the disk: " + folder);

    // Read after all files are written, so that getMapDetails does not take the new map's own
    // files for a later change.
    std::int64_t newest = 0;
    getNewestFileTime(name, newest);
    auto info = std::make_unique<FastPlotMapInfo>(name, "", 0, folderIndex, newest);
    if (!s.mapInfo.emplace(name, std::move(info)).second)
        storeLog(function, "error, could not insert info about map into the mapInfo std::map, mapName: " + name);
    return name;
}

// The folder is moved on the disk first, and the tables, the roles and the registry follow only
// when that has worked. A refused or failed move therefore leaves the map as it was under its old
// name, with the reason in errorText.
bool FastPlotDB::renameMap(const std::string& oldName, const std::string& newName, std::string& errorText) {
    const char* const function = "FastPlotDB::renameMap";
    if (!mapExists(oldName)) {
        errorText = "Der findes ingen kort der hedder " + quoted(oldName);
        return false;
    }
    // A name with a path separator or a dot folder would move the map out of the
    // base folder.
    if (!isValidMapName(newName)) {
        errorText = "Kortnavnet er ugyldigt: " + quoted(newName);
        return false;
    }
    if (mapExists(newName)) {
        errorText = "Der findes allerede et kort der hedder " + quoted(newName);
        return false;
    }

    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    // Looked up again, because mapExists gave its lock back and another thread may have removed
    // the map before the lock above was taken.
    auto entry = s.mapInfo.find(oldName);
    if (entry == s.mapInfo.end()) {
        errorText = "Der findes ingen kort der hedder " + quoted(oldName);
        return false;
    }
    const fs::path from = toNativePath(s.baseFolder + oldName);
    const fs::path to = toNativePath(s.baseFolder + newName);
    int code = 0;
    std::error_code exists;
    // rename would silently replace an empty folder of the new name, so an existing target is
    // refused beforehand. It borrows EACCES to get the matching text below.
    if (fs::exists(to, exists)) code = EACCES;
    else if (std::rename(from.c_str(), to.c_str()) != 0) code = errno;
    // Track points waiting for their sync are in the files at their new place.
    if (code == 0) s.pendingTrackSyncs.moveFolder(getMapFolderPath(oldName), getMapFolderPath(newName));
    if (code != 0) {
        switch (code) {
        case ENOENT: errorText = "File or path specified by 'oldname' not found."; break;
        case EACCES:
            errorText = "File or directory specified by 'newname' already exists or could not be created (invalid path); "
                        "or 'oldname' is a directory and 'newname' specifies a different path.";
            break;
        case EINVAL: errorText = "Name contains invalid characters."; break;
        default: errorText = "unknown error"; break;
        }
        return false;
    }

    // Taken out of the entry before the erase, which would otherwise destroy it. The same object
    // goes back in under the new name.
    std::unique_ptr<FastPlotMapInfo> info = std::move(entry->second);
    s.mapInfo.erase(entry);
    // The index is kept under the file's path, which no longer exists. lineIndexOf builds one for
    // the new path when it is next asked for.
    s.lineIndexes.erase(getLinesFilePath(oldName));
    // The tracks being recorded go on in their files at the new place, whole.
    moveTrackFiles(oldName, newName);
    s.recordingTracks.renameMap(oldName, newName);
    info->setName(newName);
    if (!s.mapInfo.emplace(newName, std::move(info)).second) {
        storeLog(function, "error, could not insert info about map into the mapInfo std::map, newMapName: " + newName);
        return false;
    }

    // The map keeps its roles under its new name.
    StoreLock list(s.mapListLock);
    // The list lock is taken here while the data lock is still held. Code that needs both has to
    // keep to this order, or two threads could wait for each other.
    if (s.activeMap == oldName) {
        s.activeMap = newName;
        writeRegistryString(ProductRegistryKey, kActiveMapValue, s.activeMap);
    }
    if (s.arpaMap == oldName) {
        s.arpaMap = newName;
        writeRegistryString(ProductRegistryKey, kArpaMapValue, s.arpaMap);
    }
    // The name is exchanged in place, so the map keeps its position among the shown maps.
    auto shown = std::find(s.showMaps.begin(), s.showMaps.end(), oldName);
    if (shown != s.showMaps.end()) {
        *shown = newName;
        writeOpenMaps(s.showMaps);
    }
    return true;
}

// The map leaves the tables first, and its files are removed afterwards under the same locks.
// False means an unknown map or something left on the disk; in the second case the map is gone
// from the tables all the same.
bool FastPlotDB::deleteMap(const std::string& mapName) {
    FastPlotDBState& s = storeState();
    StoreLocks locks(s);
    auto entry = s.mapInfo.find(mapName);
    if (entry == s.mapInfo.end()) return false;
    s.mapInfo.erase(entry);
    s.lineIndexes.erase(getLinesFilePath(mapName));
    forgetTrackFile(mapName, "");
    s.recordingTracks.forgetMap(mapName);
    if (s.activeMap == mapName) s.activeMap.clear();
    if (s.arpaMap == mapName) s.arpaMap.clear();

    bool ok = true;
    const std::string folder = getMapFolderPath(mapName);
    // A file that cannot be removed does not stop the loop, so as much as possible is deleted.
    for (const std::string& file : listFolderFiles(folder + "*.*", false, false))
        if (std::remove(toNativePath(file).c_str()) != 0) ok = false;
    std::error_code error;
    // Removes only an empty folder, so a file or a subfolder left inside makes this fail as well.
    if (!fs::remove(toNativePath(s.baseFolder + mapName), error)) ok = false;
    return ok;
}

void FastPlotDB::resetClipboardMap() {
    // The result is not looked at, since there may be no clipboard map yet.
    deleteMap(clipboardMapName);
    createNewMap(clipboardMapName, 0);
}

bool FastPlotDB::getMapDescription(const std::string& mapName, std::string& description) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    auto entry = s.mapInfo.find(mapName);
    if (entry == s.mapInfo.end()) return false;
    description = entry->second->getDescription();
    return true;
}

bool FastPlotDB::setMapDescription(const std::string& mapName, const std::string& description) {
    const char* const function = "FastPlotDB::setMapDescription";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const std::string path = getDescriptionFilePath(mapName);
    bool created = false;
    // The file comes first and the table after it, so a failed write leaves both with the old
    // description.
    if (!replaceMapFile(path, describedText(description), created)) {
        storeLog(function, created ? "fatal error, could not write data to the file: " + path
                                   : "error, could open the file: " + path);
        return false;
    }
    auto entry = s.mapInfo.find(mapName);
    if (entry != s.mapInfo.end()) entry->second->setDescription(description);
    return true;
}

// Answers from the table without reading the file. For an unknown map it returns false and leaves
// folderIndex untouched.
bool FastPlotDB::getMapFolderIndex(const std::string& mapName, std::int32_t& folderIndex) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    auto entry = s.mapInfo.find(mapName);
    if (entry == s.mapInfo.end()) return false;
    folderIndex = entry->second->getFolderIndex();
    return true;
}

bool FastPlotDB::setMapFolderIndex(const std::string& mapName, std::int32_t folderIndex) {
    const char* const function = "FastPlotDB::setMapFolderIndex";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    auto entry = s.mapInfo.find(mapName);
    // The map has to be in the table before anything is written, so no file is made for an unknown
    // name.
    if (entry == s.mapInfo.end()) return false;
    const std::string path = getFolderIndexFilePath(mapName);
    bool created = false;
    if (!replaceMapFile(path, int32Bytes(folderIndex), created)) {
        storeLog(function, "error, could not open / create file: " + path);
        return false;
    }
    entry->second->setFolderIndex(folderIndex);
    return true;
}

// Reads the file and not the table; start-up uses it, and so does getRealMapDetails to refresh a
// map. On failure the description keeps what the caller put there, which is how "-error-"
// survives.
bool FastPlotDB::initialReadMapDescription(const std::string& mapName, std::string& description) {
    const char* const function = "FastPlotDB::initialReadMapDescription";
    const std::string path = getDescriptionFilePath(mapName);
    FilePtr file = openFile(path, "rb");
    if (!file) {
        storeLog(function, "error, could not open / create file: " + path);
        return false;
    }
    if (!_readString(file.get(), description)) {
        storeLog(function, "error, could not read description from file: " + path);
        return false;
    }
    return true;
}

bool FastPlotDB::initialReadMapFolderIndex(const std::string& mapName, std::int32_t& folderIndex) {
    const char* const function = "FastPlotDB::initialReadMapFolderIndex";
    const std::string path = getFolderIndexFilePath(mapName);
    FilePtr file = openFile(path, "rb");
    if (!file) {
        storeLog(function, "error, could not open / create file: " + path);
        return false;
    }
    // Read into a separate buffer, so a file of fewer than four bytes leaves the caller's
    // folderIndex as it was.
    std::uint8_t bytes[4];
    if (!readBytes(file.get(), bytes, 4)) {
        storeLog(function, "error, could not read map folder index from file: " + path);
        return false;
    }
    folderIndex = record::getInt32(bytes);
    return true;
}

bool FastPlotDB::getMapFileSize(const std::string& mapName, std::uint32_t& size) {
    // Points and lines alone make up the size; notes, raster, description and folder index are not
    // counted.
    size = getFileSize(getPointsFilePath(mapName)) + getFileSize(getLinesFilePath(mapName));
    return true;
}

// Sets time to the newest of the files that could be read, or to 0 when there were none, and
// returns false if one was missing. getMapDetails takes that false as a reason to stay with its
// cached details.
bool FastPlotDB::getNewestFileTime(const std::string& mapName, std::int64_t& time) {
    const char* const function = "FastPlotDB::getNewestFileTime";
    const std::string paths[] = {getDescriptionFilePath(mapName), getNotesFilePath(mapName),
                                 getRasterFilePath(mapName),      getLinesFilePath(mapName),
                                 getPointsFilePath(mapName),      getFolderIndexFilePath(mapName)};
    bool ok = true;
    std::int64_t newest = 0;
    for (const std::string& path : paths) {
        std::int64_t t = 0;
        if (!modificationTime(path, t)) {
            storeLog(function, "error, could not get fileTime for the file: " + path);
            ok = false;
            continue;
        }
        newest = std::max(newest, t);
    }
    time = newest;
    return ok;
}

// Reads everything from the files, starting from placeholder values. A part that fails is logged
// and keeps its placeholder, and the result is true even then.
bool FastPlotDB::getRealMapDetails(const std::string& mapName, FastPlotMapDetails& details) {
    const char* const function = "FastPlotDB::getRealMapDetails";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    details.name = mapName;
    details.description = "-error-";
    details.folderIndex = -1;
    details.fileSize = 0;
    details.newestFileTime = 0;
    if (!initialReadMapDescription(mapName, details.description))
        storeLog(function, "error, failed to read the map description for map: " + mapName);
    if (!initialReadMapFolderIndex(mapName, details.folderIndex))
        storeLog(function, "error, failed to read the map folder index for map: " + mapName);
    if (!getMapFileSize(mapName, details.fileSize))
        storeLog(function, "error, failed to read the map file size for map: " + mapName);
    getNewestFileTime(mapName, details.newestFileTime);
    return true;
}

bool FastPlotDB::getMapDetails(const std::string& mapName, FastPlotMapDetails& details, bool cachedOnly) {
    const char* const function = "FastPlotDB::getMapDetails";
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    auto entry = s.mapInfo.find(mapName);
    if (entry == s.mapInfo.end()) return false;
    FastPlotMapInfo& info = *entry->second;
    std::int64_t newest = 0;
    // The order of the tests matters: cachedOnly comes first and avoids touching the disk. With a
    // cached time of 1000, files no newer than 1000 give the cached details, while one at 1005
    // leads to a new read whose result replaces them.
    if (cachedOnly || !getNewestFileTime(mapName, newest) || newest <= info.getNewestFileTime()) {
        details = info.getDetails();
        return true;
    }
    FastPlotMapDetails fresh;
    if (getRealMapDetails(mapName, fresh)) info.setDetails(fresh);
    else storeLog(function, "error, could not get the real map details for map: " + mapName);
    details = info.getDetails();
    return true;
}

// Goes through all the maps even after one has failed, and returns true when at least one was
// smoothed. An empty list gives false.
bool FastPlotDB::smoothenMaps(const std::vector<std::string>& mapNames, double smoothingDistanceSq, int mode) {
    bool any = false;
    for (const std::string& name : mapNames)
        if (smoothenLines(name, smoothingDistanceSq, mode)) any = true;
    return any;
}

// ---- active, ARPA and shown maps ---------------------------------------------------------

bool FastPlotDB::getActiveMap(std::string& mapName) {
    FastPlotDBState& s = storeState();
    StoreLock list(s.mapListLock);
    // An empty name means that no map is active.
    mapName = s.activeMap;
    return true;
}

bool FastPlotDB::getARPAMap(std::string& mapName) {
    FastPlotDBState& s = storeState();
    StoreLock list(s.mapListLock);
    mapName = s.arpaMap;
    return true;
}

bool FastPlotDB::setActiveMap(const std::string& mapName) {
    FastPlotDBState& s = storeState();
    StoreLocks locks(s);
    // Ends the tracking in the old map while its name is still known. This happens even when the
    // same map is set again.
    if (!s.activeMap.empty()) endOwnShipTracking(s.activeMap);
    s.activeMap = mapName;
    if (!mapName.empty() && !mapExists(mapName)) {
        storeLog("FastPlotDB::setActiveMap", "error, could not set active map; it doesn't exist? activeMap = " + mapName);
        s.activeMap.clear();
    }
    // Writes the name that was kept, not the one asked for, so an unknown map stores an empty
    // value. The function returns true in that case too.
    writeRegistryString(ProductRegistryKey, kActiveMapValue, s.activeMap);
    return true;
}

bool FastPlotDB::setARPAMap(const std::string& mapName) {
    FastPlotDBState& s = storeState();
    StoreLocks locks(s);
    // As with the active map, the tracks of the old map are ended before its name is replaced,
    // here those of all ARPA targets.
    if (!s.arpaMap.empty()) endAllArpaTracking(s.arpaMap);
    s.arpaMap = mapName;
    if (!mapName.empty() && !mapExists(mapName)) {
        storeLog("FastPlotDB::setARPAMap", "error, could not set ARPA map; it doesn't exist? arpaMap = " + mapName);
        s.arpaMap.clear();
    }
    writeRegistryString(ProductRegistryKey, kArpaMapValue, s.arpaMap);
    return true;
}

bool FastPlotDB::getShowMaps(std::vector<std::string>& mapNames) {
    FastPlotDBState& s = storeState();
    StoreLock list(s.mapListLock);
    mapNames = s.showMaps;
    return true;
}

bool FastPlotDB::setShowMap(const std::string& mapName, bool show) {
    // Asked before the list lock is taken, because mapExists takes the data lock, and renameMap
    // takes the two in the order data, then list.
    if (!mapExists(mapName)) {
        storeLog("FastPlotDB::setShowMap", "error, can not set showmap status for a nonexisting map!?, mapName: " + mapName);
        return false;
    }
    FastPlotDBState& s = storeState();
    StoreLock list(s.mapListLock);
    auto entry = std::find(s.showMaps.begin(), s.showMaps.end(), mapName);
    // Showing a map twice does not enter it twice. Hiding the active or the ARPA map is passed
    // over, and the call still returns true.
    if (show) {
        if (entry == s.showMaps.end()) s.showMaps.push_back(mapName);
    } else if (entry != s.showMaps.end() && mapName != s.activeMap && mapName != s.arpaMap) {
        s.showMaps.erase(entry);
    }
    writeOpenMaps(s.showMaps);
    return true;
}

bool FastPlotDB::setShowMaps(const std::vector<std::string>& mapNames) {
    std::vector<std::string> existing;
    // Names are checked before the list lock is taken, as each check takes the data lock. Unknown
    // names are logged and dropped, and the others keep their order.
    for (const std::string& name : mapNames) {
        if (mapExists(name)) existing.push_back(name);
        else storeLog("FastPlotDB::setShowMaps", "error, non existing showmap, mapName: " + name);
    }
    FastPlotDBState& s = storeState();
    StoreLock list(s.mapListLock);
    s.showMaps = existing;
    writeOpenMaps(s.showMaps);
    return true;
}

void FastPlotDB::queuePointForPaint(const FastPoint& point) {
    FastPlotDBState& s = storeState();
    // The queue belongs to the list lock, under which release also empties it, so queueing a point
    // does not wait for work done under the data lock.
    StoreLock list(s.mapListLock);
    s.paintQueue.push_back(point);
}

// ---- files, ids and paths -------------------------------------------------------------------

bool FastPlotDB::createNewDataFile(const std::string& path) {
    const char* const function = "FastPlotDB::createNewDataFile";
    // Mode "wb" empties an existing file. initialize therefore calls this only for a missing
    // raster file, and createNewMap only inside a folder it has just made.
    FilePtr file = openFile(path, "wb");
    if (!file) {
        storeLog(function, "fatal error, could not open file: " + path);
        return false;
    }
    if (!writeFileHeader(file.get(), FastPlotFileHeader{}) || !finishWriting(file)) {
        storeLog(function, "fatal error, could not write header for the file: " + path);
        return false;
    }
    return true;
}

namespace {
// Takes the next id of the file; with durable false the new counter reaches the
// file system, and its sync is left to the caller. A failure leaves its errno in
// error when given (0 when no call of the system failed).
bool generateNewId(const char* function, const std::string& path, std::int32_t& id, bool durable = true,
                   int* error = nullptr) {
    FastPlotDBState& s = storeState();
    StoreLock data(s.dataLock);
    const auto failed = [&] {
        // Still the errno of the failed call, because storeLog restores it after writing its line.
        if (error) *error = errno;
        return false;
    };
    // Successful calls do not reset errno, so it is cleared before each step; otherwise an old
    // value could be reported as the cause of this failure.
    errno = 0;
    FilePtr file = openStoreFile(function, path, "r+b");
    if (!file) return failed();
    // The index of "lines.dat" stays valid through the store's own change of the
    // counter; one that was not is made again when next used.
    const auto index = s.lineIndexes.find(path);
    // Has to be found out before the counter is written, because that write changes the file and
    // with it the identity the index is compared with.
    const bool indexCurrent = index != s.lineIndexes.end() && index->second.isFor(FileIdentity::of(file.get()));
    std::int32_t taken = -1;
    errno = 0;
    // The false selects the counter's value after the increment: a stored 41 gives the id 42.
    if (!takeNewId(function, file.get(), path, false, taken)) return failed();
    // takeNewId has flushed the header, so the identity read here includes the change. Without
    // this step each new id would force a rebuild of the index.
    if (indexCurrent) index->second.setIdentity(FileIdentity::of(file.get()));
    errno = 0;
    // release hands the stream over to fclose, so that its result can be checked and the pointer
    // does not close it a second time.
    if (!(durable ? finishWriting(file) : std::fclose(file.release()) == 0)) {
        storeLog(function, "error, could not write header to: " + path);
        return failed();
    }
    // Set only after the close has worked. After a failure the counter in the file may already
    // have moved on, which skips a number but does not give one out twice.
    id = taken;
    return true;
}
} // namespace

bool takeTrackLineId(const std::string& mapName, std::int32_t& id, int& error) {
    error = 0;
    // Passes durable as false, so the caller has to see to the sync of "lines.dat". The value in
    // error is 0 on success.
    return generateNewId("FastPlotDB::generateNewLineId", FastPlotDB::getLinesFilePath(mapName), id, false, &error);
}

bool FastPlotDB::generateNewLineId(const std::string& mapName, std::int32_t& id) {
    return generateNewId("FastPlotDB::generateNewLineId", getLinesFilePath(mapName), id);
}

bool FastPlotDB::generateNewBitmapId(const std::string& mapName, std::int32_t& id) {
    // Bitmap ids come from the counter in the header of "raster.dat" and line ids from that of
    // "lines.dat", so the same number can occur in both.
    return generateNewId("FastPlotDB::generateNewBitmapId", getRasterFilePath(mapName), id);
}

bool FastPlotDB::_readString(std::FILE* file, std::string& text) {
    std::uint8_t countBytes[4];
    if (!readBytes(file, countBytes, 4)) return false;
    const std::int32_t count = record::getInt32(countBytes);
    // A zero or negative count is read as an empty text and counts as success.
    if (count < 1) {
        text.clear();
        return true;
    }
    // The count decides the allocation only when that many bytes are in the file.
    if (count > bytesRemaining(file)) {
        storeLog("FastPlotDB::_readString", "error, the string is longer than its file, stringsize = " + std::to_string(count));
        return false;
    }
    // Filled apart from text, so a read that fails leaves the caller's string unchanged.
    std::string buffer(static_cast<std::size_t>(count), '\0');
    if (!readBytes(file, buffer.data(), buffer.size())) return false;
    // Descriptions of maps made by earlier programs are in Windows-1252.
    text = utf8OrWindows1252ToUtf8(buffer);
    return true;
}

bool FastPlotDB::_writeString(std::FILE* file, const std::string& text) {
    // Counts bytes, not characters: an "å" in UTF-8 counts as two. An empty text is stored as the
    // count 0, which _readString turns back into an empty string; createNewMap starts its
    // descriptions this way.
    const std::string count = int32Bytes(static_cast<std::int32_t>(text.size()));
    if (!writeBytes(file, count.data(), count.size())) {
        storeLog("FastPlotDB::_writeString", "error, could not write number of chars, nChars = " + std::to_string(text.size()));
        return false;
    }
    if (!writeBytes(file, text.data(), text.size())) {
        storeLog("FastPlotDB::_writeString", "error, failed to write string chars");
        return false;
    }
    return true;
}

// Empty until initialize has set it, and ending in a separator from then on.
const std::string& FastPlotDB::getBaseFolder() { return storeState().baseFolder; }

// Only joins strings and does not check that the map exists. A path kept from before a rename
// points to the old folder, so paths have to be made again from the new name.
std::string FastPlotDB::getMapFolderPath(const std::string& mapName) { return storeState().baseFolder + mapName + "/"; }
std::string FastPlotDB::getFolderIndexFilePath(const std::string& mapName) { return getMapFolderPath(mapName) + "folderindex.dat"; }
std::string FastPlotDB::getDescriptionFilePath(const std::string& mapName) { return getMapFolderPath(mapName) + "description.dat"; }
std::string FastPlotDB::getNotesFilePath(const std::string& mapName) { return getMapFolderPath(mapName) + "notes.dat"; }
std::string FastPlotDB::getRasterFilePath(const std::string& mapName) { return getMapFolderPath(mapName) + "raster.dat"; }
std::string FastPlotDB::getLinesFilePath(const std::string& mapName) { return getMapFolderPath(mapName) + "lines.dat"; }
std::string FastPlotDB::getVesselTrackFilePath(const std::string& mapName) { return getMapFolderPath(mapName) + "vessel.trk"; }
std::string FastPlotDB::getPointsFilePath(const std::string& mapName) { return getMapFolderPath(mapName) + "points.dat"; }

std::string FastPlotDB::getArpaTrackFilePath(const std::string& mapName, int targetNumber) {
    char name[32];
    // Pads the number to three digits: target 7 gives "arpa007.trk" and target 1234 gives
    // "arpa1234.trk". The buffer has room for any int.
    std::snprintf(name, sizeof name, "arpa%03d.trk", targetNumber);
    return getMapFolderPath(mapName) + name;
}

std::vector<std::string> FastPlotDB::getTrackFilePaths(const std::string& mapName) {
    // Finds the tracks by their extension, so the vessel's track and those of the ARPA targets
    // come in one list.
    return listFolderFiles(getMapFolderPath(mapName) + "*.trk", false, false);
}
