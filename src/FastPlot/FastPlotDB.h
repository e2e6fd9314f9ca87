#pragma once
// The user-map store: every user plot (points, notes, lines, tracks, routes and
// pictures) lives in a named user map, a folder of record files below the base
// folder "FastPlotPath". Every operation opens the one file it needs, works on it
// and closes it; nothing is cached but one info entry per map.
//
// All operations are static. Results are booleans, -1 for a failed id and the
// empty text for a failed name; failures are logged under the operation's name.
// Two re-entrant locks guard the store: the data lock (every file and the map
// table) and the map-list lock (active, ARPA and shown maps and the paint queue).
// Where both are held the data lock is taken first, on every thread.
// One thread of the store's own syncs the files of track recording
// (TrackSyncWorker.h); its lock is the innermost: it is taken under the data and
// map-list locks, never the other way round, and that thread takes no lock of
// the store.
#include "FastPlot/FastBitmap.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastNote.h"
#include "FastPlot/FastPlotMapInfo.h"
#include "FastPlot/FastPoint.h"
#include "DepthDB/DepthRecord.h"
#include "Vector2D/UserLineAttributes.h"
#include "Vector2D/UserLineBrushAttributes.h"

#include <QPoint>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DatumTransform;
class CProgressWnd;
class GeoPosPolygon;
class FastLinesPainting;
class PlotView;
class QPainter;
class SymbolFilter;
class UserPlotSettingsAttributes;

// The result of a search over several maps: the map and the id of the one kind
// found (-1 in the others), with the squared pixel distance.
struct UserObjectSelection {
    std::string mapName;
    std::int32_t lineId = -1;
    std::int32_t linePointIndex = -1;
    std::int32_t pointId = -1;
    std::int32_t bitmapId = -1;
    int distanceSq = 2147483647;
};

// The header fields updateFastLineAttributes may set; each only when given.
struct FastLineAttributeUpdate {
    std::optional<std::string> noteText;
    std::optional<bool> depthActive;
    std::optional<double> depth;
    std::optional<bool> closeLine;
    std::optional<UserLineAttributes> lineAttributes;
    std::optional<UserLineBrushAttributes> brushAttributes;
};

// Shows the text of files that start-up cleaning had to set aside, in the modal
// read-only multi-line text box of the dialog toolkit (caption, label, text). The
// application registers it; without one the text reaches the log only.
using FastPlotFatalErrorDisplay = std::function<void(const std::string&, const std::string&, const std::string&)>;
void setFastPlotFatalErrorDisplay(FastPlotFatalErrorDisplay display);

class FastPlotDB {
public:
    // Maps whose names begin with these are left out of every map list.
    static constexpr const char* routeMapPrefix = "__RTE_";
    static constexpr const char* clipboardMapName = "__CLIPBOARD_";
    // The one route map, created at start-up when missing.
    static constexpr const char* routeMapName = "__RTE_1";

    // The singleton; the first call runs initialize.
    static FastPlotDB* getInstance();
    static void initialize();
    // Frees every map info and the singleton (run at exit; the next getInstance
    // starts the store again).
    static void release();

    // ---- maps ----
    static bool mapExists(const std::string& mapName);
    static std::vector<std::string> getMapNames(std::int32_t folderIndex = -1);
    // The name actually used ("A-1" when "A" exists); empty when it could not be made.
    static std::string createNewMap(const std::string& wantedName, std::int32_t folderIndex);
    static bool renameMap(const std::string& oldName, const std::string& newName, std::string& errorText);
    static bool deleteMap(const std::string& mapName);
    static void resetClipboardMap();
    static bool getMapDescription(const std::string& mapName, std::string& description);
    static bool setMapDescription(const std::string& mapName, const std::string& description);
    static bool getMapFolderIndex(const std::string& mapName, std::int32_t& folderIndex);
    static bool setMapFolderIndex(const std::string& mapName, std::int32_t folderIndex);
    static bool initialReadMapDescription(const std::string& mapName, std::string& description);
    static bool initialReadMapFolderIndex(const std::string& mapName, std::int32_t& folderIndex);
    static bool getMapFileSize(const std::string& mapName, std::uint32_t& size);
    static bool getNewestFileTime(const std::string& mapName, std::int64_t& time);
    static bool getRealMapDetails(const std::string& mapName, FastPlotMapDetails& details);
    static bool getMapDetails(const std::string& mapName, FastPlotMapDetails& details, bool cachedOnly);
    static bool smoothenMaps(const std::vector<std::string>& mapNames, double smoothingDistanceSq, int mode);
    static bool isRouteMapName(const std::string& mapName);
    // True when the name stays a folder directly below the base folder.
    static bool isValidMapName(const std::string& mapName);

    // ---- active, ARPA and shown maps, paint queue ----
    static bool getActiveMap(std::string& mapName);
    static bool getARPAMap(std::string& mapName);
    static bool setActiveMap(const std::string& mapName);
    static bool setARPAMap(const std::string& mapName);
    static bool getShowMaps(std::vector<std::string>& mapNames);
    static bool setShowMap(const std::string& mapName, bool show);
    static bool setShowMaps(const std::vector<std::string>& mapNames);
    static void queuePointForPaint(const FastPoint& point);

    // ---- files, ids, paths ----
    static bool createNewDataFile(const std::string& path);
    static bool generateNewLineId(const std::string& mapName, std::int32_t& id);
    static bool generateNewBitmapId(const std::string& mapName, std::int32_t& id);
    static bool _readString(std::FILE* file, std::string& text);
    static bool _writeString(std::FILE* file, const std::string& text);
    static const std::string& getBaseFolder();
    static std::string getMapFolderPath(const std::string& mapName);
    static std::string getFolderIndexFilePath(const std::string& mapName);
    static std::string getDescriptionFilePath(const std::string& mapName);
    static std::string getNotesFilePath(const std::string& mapName);
    static std::string getRasterFilePath(const std::string& mapName);
    static std::string getLinesFilePath(const std::string& mapName);
    static std::string getVesselTrackFilePath(const std::string& mapName);
    static std::string getPointsFilePath(const std::string& mapName);
    static std::string getArpaTrackFilePath(const std::string& mapName, int targetNumber);
    static std::vector<std::string> getTrackFilePaths(const std::string& mapName);

    // ---- points, notes and pictures ----
    static bool getNote(const std::string& mapName, std::int32_t noteId, std::string& text);
    static std::unique_ptr<FastPoint> getFastPoint(const std::string& mapName, std::int32_t pointId);
    static std::unique_ptr<FastBitmap> getFastBitmap(const std::string& mapName, std::int32_t bitmapId);
    static bool addFastPoint(const std::string& mapName, FastPoint& point);
    // The batch form of addFastPoint for imports: the points get consecutive new
    // ids in list order and are written with one open of the file, all or none.
    static bool addFastPoints(const std::string& mapName, std::vector<FastPoint>& points);
    static bool addFastNote(const std::string& mapName, FastNote& note);
    static bool _addFastNote(const std::string& mapName, FastNote& note);
    static bool addFastBitmap(const std::string& mapName, FastBitmap& bitmap);
    static bool updateFastPoint(const std::string& mapName, FastPoint& point,
                                const std::optional<std::string>& noteText = std::nullopt);
    static bool updateFastNote(const std::string& mapName, const FastNote& note);
    static bool _updateFastNote(const std::string& mapName, const FastNote& note);
    static bool updateFastBitmap(const std::string& mapName, const FastBitmap& bitmap);
    static bool deleteFastPoint(const std::string& mapName, std::int32_t pointId);
    static bool deleteFastBitmap(const std::string& mapName, std::int32_t bitmapId);
    static bool findNearestFastPoint(const std::string& mapName, const QPoint& clientPoint, const PlotView& view,
                                     std::int32_t& pointId, int& distanceSq, std::uint32_t shownTypes);
    static bool findNearestFastBitmap(const std::string& mapName, const QPoint& clientPoint, const PlotView& view,
                                      std::int32_t& bitmapId, int& distanceSq, std::uint32_t shownTypes);
    static bool paintFastPoints(const std::string& mapName, QPainter& painter, const PlotView& view);
    // settle is called before anything reaches the image, unless no points file can be read.
    static bool _paintFastPoints(const std::string& mapName, QPainter& painter, const PlotView& view,
                                 const std::function<void()>& settle);
    static bool paintFastBitmaps(const std::string& mapName, QPainter& painter, const PlotView& view);
    static void paintQueuedPoints(QPainter& painter, const PlotView& view);
    // Points wait in the queue paintQueuedPoints draws.
    static bool hasQueuedPoints();

    // ---- lines ----
    static std::vector<std::int32_t> getFastLines(const std::string& mapName);
    static std::unique_ptr<FastLine> getFastLine(const std::string& mapName, std::int32_t lineId);
    static bool addFastLine(const std::string& mapName, FastLine& line);
    static bool _appendFastLine(const std::string& mapName, const FastLine& line);
    // Appends the lines as they are (ids included) with one write: all or none.
    static bool _appendFastLines(const std::string& mapName, const std::vector<const FastLine*>& lines);
    static bool updateFastLine(const std::string& mapName, const FastLine& line);
    static bool _updateFastLine(std::FILE* file, const FastLine& line, bool setCleaningFlag);
    static bool updateFastLineAttributes(const std::string& mapName, std::int32_t lineId,
                                         const FastLineAttributeUpdate& update);
    static bool _updateFastLineAttributes(const std::string& mapName, std::FILE* file, bool seekPastHeader,
                                          std::int32_t lineId, const FastLineAttributeUpdate& update);
    static bool deleteFastLine(const std::string& mapName, std::int32_t lineId);
    static bool findNearestFastLine(const std::string& mapName, const QPoint& clientPoint, const PlotView& view,
                                    std::int32_t& lineId, int& segment, int& pointIndex, int& distanceSq,
                                    std::uint32_t shownTypes);
    static bool findNearestUserObject(const std::vector<std::string>& mapNames, const QPoint& clientPoint,
                                      const PlotView& view, UserObjectSelection& result, bool lines, bool points,
                                      bool pictures, std::uint32_t shownTypes);
    static bool paintFastLines(const std::string& mapName, QPainter& painter, const PlotView& view);
    // paintFastLines in two steps: the tracks at once, and the lines painted
    // in bands left to _finishFastLines, read on a worker thread meanwhile
    // (null when there are none left).
    static std::unique_ptr<FastLinesPainting> _startFastLines(const std::string& mapName, QPainter& painter,
                                                              const PlotView& view);
    static void _finishFastLines(const std::string& mapName, FastLinesPainting* painting);
    // A map as the chart shows it: pictures, lines over them, points on top.
    // The lines are read on a worker thread while the points are read.
    static bool paintFastMap(const std::string& mapName, QPainter& painter, const PlotView& view);
    static bool smoothenLines(const std::string& mapName, double smoothingDistanceSq, int mode);

    // ---- cleaning and repair ----
    static bool cleanMap(const std::string& mapName, std::string& errorText, bool force, const DatumTransform* transform);
    static bool cleanNotesFile(const std::string& mapName, std::string& errorText, bool force, const DatumTransform* transform);
    static bool cleanLinesFile(const std::string& mapName, std::string& errorText, bool force, const DatumTransform* transform);
    static bool cleanPointsFile(const std::string& mapName, std::string& errorText, bool force, const DatumTransform* transform);
    static bool repairPointsFile(const std::string& mapName);
    static bool cleanAndRepairMap(const std::string& mapName, std::string& errorText, const DatumTransform* transform);
    static bool cleanAllMaps(CProgressWnd* progress, std::string& errorText);
    static bool disableFile(const std::string& path);
    // Cuts what appends cut short left at the ends of the map's data files (the
    // store's start-up runs it for every map, whatever the cleaning flags say); an
    // older live copy of a line whose update was cut short is marked deleted.
    static bool cutPartialRecords(const std::string& mapName);

    // ---- track recording ----
    // Keys of the recorders' track settings; the pen of a new track is their
    // "line settings".
    static constexpr const char* ownShipTrackerKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Own Ship Tracker";
    static constexpr const char* arpaTrackerKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\ARPA Tracker";

    // A failed start is told to the navigator once, naming what failed (a full
    // disk, a folder that cannot be written, or the file the start needed).
    static std::int32_t startOwnShipTracking(const std::string& mapName, const FastLinePointData& firstPoint);
    static bool addOwnShipTrackPoint(const std::string& mapName, const FastLinePointData& point);
    static bool endOwnShipTracking(const std::string& mapName);
    static std::int32_t startArpaTracking(const std::string& mapName, int targetNumber, const FastLinePointData& firstPoint,
                                          std::int32_t lineType);
    static bool addArpaTrackPoint(const std::string& mapName, int targetNumber, const FastLinePointData& point);
    static bool endArpaTracking(const std::string& mapName, int targetNumber);
    // What became of a point given to a track.
    enum class TrackPointResult {
        Added,
        // No track is being recorded there (it ended, or none was started in
        // this run): nothing was written, and no disk is blamed.
        NotRecording,
        // The track file could not be read or written; the navigator is told.
        Failed,
    };
    // The add operations with their whole answer, taken under the store's
    // lock: a recorder whose track has ended starts a new one with the point.
    static TrackPointResult appendOwnShipTrackPoint(const std::string& mapName, const FastLinePointData& point);
    static TrackPointResult appendArpaTrackPoint(const std::string& mapName, int targetNumber,
                                                 const FastLinePointData& point);
    // Whether a track (of the line id; -1: any) is being recorded in the map,
    // as the store knows without looking at the disk: from its start in this
    // run until it ends. The store ends tracks itself when their map stops
    // being the active or the ARPA map, or the map's tracks are ended, and a
    // renamed map takes its tracks along. A track file left by an earlier run
    // is not being recorded.
    static bool isRecordingOwnShipTrack(const std::string& mapName, std::int32_t lineId = -1);
    static bool isRecordingArpaTrack(const std::string& mapName, int targetNumber, std::int32_t lineId = -1);
    // Ends the tracks of the targets together (a harbour full of them going at
    // once): their lines go into "lines.dat" with one write and one sync, not one
    // of each per target. False when none was ended. The lines that went into
    // "lines.dat" are added to ended when it is given, for the chart to paint
    // without reading them back.
    static bool endArpaTracking(const std::string& mapName, const std::vector<int>& targetNumbers,
                                std::vector<FastLine>* ended = nullptr);
    static bool endAllArpaTracking(const std::string& mapName);
    static bool endAllTracking(const std::string& mapName);
    static std::int32_t _startTracking(const std::string& mapName, const std::string& trackFilePath,
                                       const FastLinePointData& firstPoint, const UserLineAttributes& lineAttributes,
                                       std::int32_t lineType);
    static bool _addTrackPoint(const std::string& mapName, const std::string& trackFilePath, const FastLinePointData& point);
    static bool _endTracking(const std::string& mapName, const std::string& trackFilePath);
    // The note of a track being recorded (a target's AIS details), written as
    // updateFastLineAttributes writes it; the files reach the disk as the track's
    // points do, not before the call returns.
    static bool setRecordedTrackNote(const std::string& mapName, std::int32_t lineId, const std::string& text);
    // Moves the lines of the track files into "lines.dat" together and removes the
    // files; false when a file could not be read or the move not be synced. The
    // lines moved are added to ended when it is given.
    static bool _endTrackFiles(const std::string& mapName, const std::vector<std::string>& trackFilePaths,
                               std::vector<FastLine>* ended = nullptr);
    // A track point reaches the disk within trackSyncMs of its append rather than at
    // each one, so a long trip costs no disk time, and the syncs are made by a
    // thread of the store's own, so recording never waits for the disk. The files
    // are handed to that thread in passes: once the oldest unsynced point of any
    // is trackHandOverMs old, or a track has started, every track file written
    // since the last pass goes, many of them with one sync of their file system.
    // That leaves a second for the heartbeat to come round and the sync to be made,
    // however many targets are tracked and however slow each sync is.
    static constexpr long trackSyncMs = 5000;
    static constexpr long trackHandOverMs = trackSyncMs - 1000;
    // Makes a pass when one is due (with all: of every file written, and waits
    // for its syncs). The kernel's heartbeat calls it after the step's points.
    static void syncTrackFiles(bool all = false);
    // Returns once every file handed over is on the disk (or its sync failed).
    static void waitForTrackSyncs();

    // ---- selected areas and the clipboard map ----
    // The kinds of objects an area operation selects; -1 selects everything.
    enum AreaKinds : std::int32_t {
        AREA_OWNSHIP_TRACKS = 1,
        AREA_LINES = 2,
        AREA_SYMBOLS = 4,
        AREA_EVENT_MARKS = 8,
        AREA_TEXTS = 16,
        AREA_DEPTHS = 32,
        AREA_ARPA_TRACKS = 64,
        // Selects no point, but lets the point operations rewrite "points.dat".
        AREA_POINTS_FILE = 128,
        AREA_AIS_TRACKS = 256,
    };
    static bool updateSelectedAreaLines(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area,
                                        const UserLineAttributes& pen, bool keepCloseAndFill, bool closeLine,
                                        const UserLineBrushAttributes& fill, bool setWidth, bool setStyle, bool setColor);
    static bool updateSelectedAreaPoints(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area,
                                         const UserPlotSettingsAttributes& attributes);
    static bool deleteSelectedAreaPoints(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area);
    static bool deleteSelectedAreaLines(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area);
    static bool deleteSelectedAreaObjects(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area);
    static bool copySelectedAreaLinesToClipboard(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area);
    static bool copySelectedAreaLinesToClipboard(std::FILE* file, const std::string& path, const std::string& sourceMapName,
                                                 std::int32_t kinds, const GeoPosPolygon& area);
    static bool copySelectedAreaPointsToClipboard(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area);
    static bool copySelectedAreaObjectsToClipboard(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area);
    static bool copyClipboardLinesToMap(const std::string& targetMapName);
    static bool copyClipboardPointsToMap(const std::string& targetMapName);
    // Copy or move the selected objects of one map into every target map. A target
    // that is the source itself gets nothing (no duplicates) and keeps its objects;
    // a move takes from the source exactly what it copied, and only when every
    // object reached every target.
    static bool copySelectedAreaObjects(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area,
                                        const std::vector<std::string>& targetMaps);
    static bool moveSelectedAreaObjects(const std::string& mapName, std::int32_t kinds, const GeoPosPolygon& area,
                                        const std::vector<std::string>& targetMaps);
    // The same from several maps at once (the shown maps): every source is copied
    // before any target receives, so objects that arrive in a map that is also a
    // source are not copied or moved a second time.
    static bool copySelectedAreaObjectsOfMaps(const std::vector<std::string>& mapNames, std::int32_t kinds,
                                              const GeoPosPolygon& area, const std::vector<std::string>& targetMaps);
    static bool moveSelectedAreaObjectsOfMaps(const std::vector<std::string>& mapNames, std::int32_t kinds,
                                              const GeoPosPolygon& area, const std::vector<std::string>& targetMaps);

    // ---- map import, export and text reports ----
    // The largest file of a map folder taken in: a map's records are addressed
    // by 32-bit offsets, so none of its data files is larger; its pictures are
    // far smaller still.
    static constexpr std::uintmax_t MaxMapFileBytes = 2147483647;
    // The most records of one file the map-details report lists: the report is
    // read by a person in a text box, and 100,000 records (some 5 MB of text)
    // are more than a real map's file holds; a line says what was not listed.
    static constexpr std::int64_t MaxReportedRecords = 100000;

    // Copies a user-map folder into the store as a new map (named after the wanted
    // name, made unique); true when every file was copied. A folder with a file
    // larger than MaxMapFileBytes, or whose files would take more than the
    // import's room (importRoom), is refused before anything is made.
    static bool importMap(const std::string& sourceFolderPath, const std::string& wantedMapName, std::string& newMapName);
    // Copies the map's folder into the destination folder as "<map>", "<map>-1", ...;
    // the folder's name comes back; true when every file was copied.
    static bool exportMap(const std::string& mapName, const std::string& destinationPath, std::string& folderName);
    // The map's points as "position;type;text;note" rows; failures also go to errors.
    static bool exportToText(const std::string& mapName, const std::string& textFilePath, std::ostream& errors);
    static bool getDetailedLineReport(const std::string& mapName, std::ostream& out);
    static bool getDetailedPointsReport(const std::string& mapName, std::ostream& out);
    static bool getDetailedNotesReport(const std::string& mapName, std::ostream& out);
    static bool getMapDetailsText(const std::string& mapName, std::ostream& out);

    // ---- depth exchange with the depth database ----
    // Appends the soundings of the map's lines, tracks and depth points; always true.
    static bool extractDepths(const std::string& mapName, std::vector<DepthPoint>& list);
    // Text files of "longitude latitude depth" (or "easting northing depth" in one
    // UTM zone) lines into the depth database; false when the file cannot be read
    // or the depth database could not store the soundings.
    static bool importXyzDepthData(const std::string& path);
    static bool importUTMXyzDepthData(const std::string& path, std::int32_t zoneNumber, char latitudeBand);

    // ---- symbol filters ----
    // Runs the filter over the map's points, rewriting changed records in place.
    static bool applySymbolFilter(const std::string& mapName, const SymbolFilter& filter);

private:
    FastPlotDB() = default;
};

// ---- folder-level helpers of the record files ----

// The marker files of a user-map folder, in the order they are tested.
std::vector<std::string> getMapFolderFileNames();
// True when the folder exists and holds at least one marker file.
bool isFastPlotMapFolder(const std::string& path);
// The sum of the sizes of the marker files present; 0 for any other path.
std::uint64_t getMapFolderDataSize(const std::string& path);
// Reads line records to the end of the file; every live line adds its soundings.
void extractDepthsFromLineFile(std::FILE* file, bool inRouteMap, std::vector<DepthRecord>& list);
