#pragma once
// The depth database: the one writer of "depths.dat" (the soundings) and of
// "depths.qtc" (the cached quad-tree index) in the depth folder. It stores
// soundings logged from the echo sounder, extracted from user maps and imported
// from depth exchange files; serves the chart window's views from the index (cell
// averages when zoomed out, the records themselves when zoomed in); edits and
// deletes single soundings and those of an area; and keeps the depth display and
// logging-filter settings (registry key "DepthDB").
//
//   DepthDB::getInstance()->addDepth(DepthRecord(latitude, longitude, depth));
//
// All state is static; the object only marks that the database was started.
// Everything runs on the GUI thread; one re-entrant lock guards the files and
// the index.
#include "DepthDB/DepthCell.h"
#include "DepthDB/DepthRecord.h"
#include "DepthDB/QTreeCell.h"
#include "platform/WinTypes.h"

#include <QBrush>
#include <QFont>
#include <QPen>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DepthChartView;
class GeoPosPolygon;
class GeoPosRect;
class QPainter;
class TimeStamp;

// A progress window of a long scan (upgrade, rebuild, index read, export,
// import). By default the program's progress window while the program has
// windows, none otherwise; tests register a factory of their own.
class DepthDBProgress {
public:
    virtual ~DepthDBProgress() = default;
    // Percent 0..100.
    virtual void setPos(int percent) = 0;
    // Lets the GUI handle its pending events.
    virtual void peekAndPump() = 0;
};

class DepthDB {
public:
    virtual ~DepthDB();
    DepthDB(const DepthDB&) = delete;
    DepthDB& operator=(const DepthDB&) = delete;

    // --- Lifecycle ---------------------------------------------------------
    // The database, started on the first call (folder, files, index, settings).
    static DepthDB* getInstance();
    // Shuts the database down (settings and index written) and forgets it; a
    // second call does nothing. Registered to run at process exit.
    static void nukeInstance();

    void initialize();
    void initializeDBFiles();
    void versionCheck();
    bool createNewDepthFile();
    bool readQTreeFile();
    bool recreateQTreeFile();

    // --- Data ----------------------------------------------------------------
    // Appends one sounding and indexes it. False (nothing indexed) when the file
    // cannot be opened or written or the position cannot be indexed.
    bool addDepth(const DepthRecord& record);
    // Appends a batch and indexes it. Records whose position or depth is not a
    // finite number in range are left out (logged); false when any was left out
    // or a write failed (only records on disk are indexed).
    bool addDepths(const std::vector<DepthRecord>& records);
    // The offsets of the index leaves that meet the rectangle (records outside it
    // and deleted ones among them).
    void getFileOffsets(const GeoPosRect& rect, std::vector<std::int32_t>& offsets);
    // Reads the record at an offset.
    bool getDepthDBData(DepthRecord& record, std::int32_t offset);
    // Rewrites the depth of the record at an offset; the index follows.
    bool updateDepth(std::int32_t offset, double newDepth);
    // Deletes the records at the offsets (their depth becomes 40000).
    void deleteDepths(const std::vector<std::int32_t>& offsets);
    // Deletes every record inside the area.
    void deleteDepths(const GeoPosPolygon& area);
    // Deletes every record inside the area with lower < depth < upper.
    void filterDepths(const GeoPosPolygon& area, double upper, double lower);
    // A grid of N x N bins over the rectangle, filled from the records.
    std::unique_ptr<DepthCell> createDepthCell(int binsPerSide, const GeoPosRect& rect);
    // The same grid filled from the averages of the index cells of the level.
    std::unique_ptr<DepthCell> createDepthCellFromQTree(int binsPerSide, const GeoPosRect& rect, int level);
    // Outlines and fills the index leaves that hold soundings.
    void paintCoverage(const GeoPosRect& viewRect, QPainter& painter, const DepthChartView& view);

    // --- Depth exchange files ----------------------------------------------------
    // Writes the valid user soundings (type 0) inside the area (all without one)
    // as exported soundings (type 4) to the file.
    bool exportDepths(const std::string& target, const std::string& progressTitle, const GeoPosPolygon* area);
    // Appends the soundings of a depth exchange file (any version), except chart
    // soundings (type 2) and records without a usable position or depth.
    bool importDepths(const std::string& source, const std::string& progressTitle);
    // exportDepths of the whole database into the folder, under the dated name of
    // commonDepthDBFileName.
    bool exportCommonDepthDB(const std::string& folder);
    // Not available: says so in a box and returns false.
    bool importCommonDepthDB();
    // "CommonDB-SN%05d-%04d%02d%02d.dat" of the installation number and the date.
    static std::string commonDepthDBFileName(int installationNumber, const TimeStamp& date);
    // The installation number in the common export's name: the DWORD
    // "installation number" under the product key, 0 when there is none.
    static int getInstallationNumber();

    // --- Settings (registry key "DepthDB") ----------------------------------------
    static bool getActive();
    static void setActive(bool on);
    static bool getShowDepthValues();
    static void setShowDepthValues(bool on);
    static bool getShowDepthMarks();
    static void setShowDepthMarks(bool on);
    static bool getShowDepthCircles();
    static void setShowDepthCircles(bool on);
    static bool getShowCoverage();
    static void setShowCoverage(bool on);
    static bool getEditDepthDB();
    static void setEditDepthDB(bool on);

    static std::string getImportFileName();
    static void setImportFileName(const std::string& name);
    static std::string getExportFileName();
    static void setExportFileName(const std::string& name);
    static std::string getCommonDBImportFolder();
    static void setCommonDBImportFolder(const std::string& folder);
    static std::string getCommonDBExportFolder();
    static void setCommonDBExportFolder(const std::string& folder);

    static bool getDepthErrorFilterActive();
    static void setDepthErrorFilterActive(bool on);
    static int getDepthErrorFilterPercentage();
    static void setDepthErrorFilterPercentage(int percent);
    static int getDepthErrorFilterSamples();
    // Clamped to 1..9999.
    static void setDepthErrorFilterSamples(int samples);
    static bool getDepthErrorFilterIntervalActive();
    static void setDepthErrorFilterIntervalActive(bool on);
    static int getDepthErrorFilterInterval();
    static void setDepthErrorFilterInterval(int seconds);
    static bool getDepthLimitFilterActive();
    static void setDepthLimitFilterActive(bool on);
    static int getDepthLimitFilterMin();
    static void setDepthLimitFilterMin(int metres);
    static int getDepthLimitFilterMax();
    static void setDepthLimitFilterMax(int metres);

    static LogFont getDepthValueLogFont();
    static const QFont& getDepthValueFont();
    static COLORREF getDepthValueFontColor();
    static const QPen& getCoveragePen();
    static const QBrush& getCoverageBrush();

    static void readFromRegistry();
    static void writeToRegistry();

    // --- Files and hooks ---------------------------------------------------------
    // The depth folder + "depths.dat" / "depths.qtc"; empty when no folder could
    // be determined.
    static std::string depthFileName;
    static std::string qTreeFileName;
    // The index in memory (tests and diagnostics).
    static const QTreeCell* getQTreeRoot();

    using ProgressFactory = std::function<std::unique_ptr<DepthDBProgress>(const std::string& title)>;
    static void setProgressFactory(ProgressFactory factory);
    // Where the index counts go after a rebuild (standard error by default).
    using DebugOutput = std::function<void(const std::string& text)>;
    static void setDebugOutput(DebugOutput output);

private:
    DepthDB();
    // The settings as before any start: a shut-down has written them, the next
    // start reads them again.
    static void restoreDefaultSettings();
};

inline constexpr char DepthDBRegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\DepthDB";
