#pragma once
// The presentation library of a chart window: it holds the view (centre, scale,
// up direction, presentation mode, client rectangle), projects between client
// pixels and positions, draws the chart into the window's library bitmap and
// answers what lies at a position. Concrete libraries (the Mercator view, the
// chart-engine bindings, terrain) implement the drawing and the projection; the
// base keeps the view, its settings under the window's registry key, the
// automatic centring on the own ship (autohome) and the tidal-stream grid.
//
// Every painter places positions through it (ChartView, DepthChartView), so
// every layer follows the current centre, scale and up direction.
//
// Centring is gated: a centre that comes within 0.1 s of the last accepted one
// is dropped, whatever path it comes by, except that a centre given together
// with a scale (a zoom) always applies.
#include "ColorGrades/ColorGradeParams.h"
#include "DepthDB/DepthChartView.h"
#include "GuiUtility/WinGeometry.h"
#include "PresLib/MapObjectInfoNode.h"
#include "PresLib/PresLibRecords.h"
#include "PresLib/TidalStreamManager.h"
#include "Utility/ZelvoTimer.h"
#include "Vector2D/GeoPosPolygon.h"
#include "Vector2D/GeoPosRect.h"
#include "Vessel/ChartView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DepthCell;
class DepthRecord;
class PresLibHost;
class PresLibWindow;
class QImage;
class QPainter;
class TriangleAPI;

class PresLib : public ChartView, public DepthChartView {
public:
    static constexpr double MinimumScale = 1000.0;
    static constexpr double MaximumScale = 40000000.0;

    // The kernel passes the window's key and the physical screen size. Without a
    // tidal-stream manager the library has no tidal areas.
    PresLib(std::string registryKey, PresLibHost* kernel, int screenWidthMm, int screenHeightMm,
            std::unique_ptr<TidalStreamManager> tidalStreams = nullptr);
    ~PresLib() override;
    PresLib(const PresLib&) = delete;
    PresLib& operator=(const PresLib&) = delete;

    // --- what a library must draw and answer ---------------------------------
    // Draws the chart of the current view; the painter is on the window's
    // library bitmap, already filled with the background colour.
    virtual void draw(QPainter& painter) = 0;
    virtual void getViewPolygons(std::vector<GeoPosPolygon>& polygons) = 0;
    // The chart engine's logo; a null image when there is none.
    virtual QImage createLogoBitmap() = 0;
    virtual void setDetailsLevel(int level) = 0;
    virtual bool isDetailsLevelSupported(int level) const = 0;
    virtual bool isPresentationModeSupported(int mode) const = 0;
    virtual MapObjectInfoNode getMapObjectInfo(const GeoPos& position) = 0;
    // Appends the sectored lights of the last drawing.
    virtual void getLightSectors(std::vector<LightSector>& sectors) = 0;
    // May put a picture of the object under the resting pointer into `picture`.
    virtual void getHoverInfo(const QPoint& clientPoint, const RECT& clientRect, HoverImage& picture) = 0;
    virtual bool getDepthAt(const GeoPos& position, double& depth) = 0;
    virtual void getClassAreaPolygons(std::vector<GeoPosPolygon>& polygons) = 0;
    // 0 day, 1 dark day, 2 night, 3 dark night.
    virtual void setPalette(int paletteIndex) = 0;
    GeoPos client2Geo(const QPoint& clientPoint) const override = 0;
    QPoint latLon2Client(double latitude, double longitude) const override = 0;
    virtual void updateSafetyDepthSettings() = 0;
    virtual void checkAntiGrounding(SafetyNavInfo& info) = 0;
    // Appends the depth or height points in view.
    virtual void collectDepthPoints(std::vector<DepthRecord>& points) = 0;

    // --- kinds of library the chart window asks about -------------------------
    // Terrain shading: the chart popup menu offers its elevation range and the
    // download of the visible tiles.
    virtual bool isTerrainBase() const { return false; }
    virtual void downloadVisibleArea() {}
    // A library with its own chart-object information dialog shows it itself;
    // the window shows getMapObjectInfo otherwise.
    virtual bool showsOwnObjectInfoDialog() const { return false; }
    virtual void showObjectInfoDialog(const QPoint& /*clientPoint*/) {}

    // --- the view ------------------------------------------------------------
    virtual void setClientRect(const RECT& rect);
    // Clamped to [MinimumScale, MaximumScale]; the kernel is told and the
    // scale stored.
    virtual void setMapScale(double scale);
    // False when the 0.1 s gate dropped the centre. An override calls the base
    // first, then refreshes its projection from the centre the base holds.
    virtual bool setMapCentre(const GeoPos& centre);
    // The same in degrees (radians when inDegrees is false), height 0.
    bool setMapCentre(double latitude, double longitude, bool inDegrees);
    // Centre and scale of one zoom: both apply, the gate notwithstanding.
    void setMapScaleAndCentre(double scale, const GeoPos& centre);
    // Takes effect only in a library that can rotate the chart.
    virtual void setUpDir(double direction) = 0;

    RECT getClientRECT() const { return clientRect; }
    double getMapScale() const { return mapScale; }
    GeoPos getMapCentre() const { return mapCentre; }
    double getUpDir() const override { return upDir; }
    int getPresentationMode() const { return presentationMode; }
    // False, changing nothing, for a mode the library cannot show; mode 0 also
    // turns the chart north up.
    bool setPresentationMode(int mode);
    static const char* presentationModeName(int mode);

    void setChartWindow(PresLibWindow* window) { chartWindow = window; }
    PresLibWindow* getChartWindow() const { return chartWindow; }
    PresLibHost* getKernel() const { return kernel; }
    int getScreenWidthMm() const { return screenWidthMm; }
    int getScreenHeightMm() const { return screenHeightMm; }

    // --- ChartView, DepthChartView --------------------------------------------
    QPoint geo2Client(const GeoPos& position) const override;
    // The client rectangle as a Qt rectangle (right and bottom inside).
    QRect getClientRect() const override;
    bool intersectsView(const GeoPosRect& rect) const override;
    std::uint64_t getViewSerial() const override { return viewSerial; }
    double getMetresPerPixel() const override;
    const MovingObject* getKernelVessel() const override;
    // Depth figures get the look of user-plot depths.
    void paintDepthLabel(QPainter& painter, const QPointF& point, double depth, int alpha, COLORREF color,
                         const QFont& font, int size) const override;

    // The client area's corners (top left, bottom left, bottom right, top right).
    const GeoPosPolygon& getViewPolygon() const;
    // (latitude, row) pairs for mapping rows to latitudes by linear
    // interpolation with an error under `step` pixels.
    std::vector<std::pair<double, int>> getLatitudeRows(double latitude1, double latitude2, int step) const;
    // The client rectangle less a tenth of its width and height on each side.
    RECT getHomeRect() const;

    // --- details level --------------------------------------------------------
    void applyDetailsLevel(int level);
    int getDetailsLevel() const { return detailsLevel; }

    // --- autohome -------------------------------------------------------------
    void setAutoHome(bool on) { autoHome = on; }
    bool getAutoHome() const { return autoHome; }
    // The view was moved by hand: no autohome until the ship was home once.
    void pauseAutoHome() { viewChanged = true; }
    bool isAutohomeRequested() const { return autohomeRequested; }
    int getAutoHomeForeOffset() const { return autoHomeForeOffset; }
    int getAutoHomeAftOffset() const { return autoHomeAftOffset; }
    // Percent, kept in 0..90.
    void setAutoHomeForeOffset(int percent);
    void setAutoHomeAftOffset(int percent);
    // Called when the vessels are painted: at most once a second decides whether
    // the window must re-centre on the own ship.
    void checkAutohome();
    bool isOwnShipInHomeArea() const;

    // --- tidal streams -----------------------------------------------------------
    void setTidalGridDensity(int density);
    int getTidalGridDensity() const;
    void setTidalArrowLength(int length);
    int getTidalArrowLength() const;
    void setAutoTidalUpdate(bool on);
    bool getAutoTidalUpdate() const { return autoTidalUpdate; }
    int addTidalArea(const std::string& areaName, const std::string& dataFile, const std::string& areaFile);
    void buildTidalStreamGrid();
    // The grid, rebuilt first when it is out of date.
    const std::vector<TidalStreamGridPoint>& getTidalStreamGrid();
    TidalStreamManager& getTidalStreamManager() { return *tidalStreams; }

    // --- depth caches (dropped with the view) ----------------------------------
    ColorGradeParams& getAutoContourColorGradeParams();
    // The triangulation of the depths in view, built on first use from the
    // chart's depth points ("use C-Map in 3d") and the depth database's grid
    // ("use DepthDB in 3d"), averaged into a grid of "Depth Cell Resolution"
    // bins a side; a point is (column - cx, cy - row, -depth) with (cx, cy)
    // the client centre. None when there is no depth in view. With "auto
    // contour colors" on, building it also stores the "contours" grade of its
    // depth range.
    TriangleAPI* getTriangleAPI();
    // The cached triangulation, none before getTriangleAPI built it.
    TriangleAPI* getTriangulation() const { return triangulation.get(); }
    void setTriangulation(std::unique_ptr<TriangleAPI> value);
    void setDepthCell(std::unique_ptr<DepthCell> cell);
    // The depth database's soundings in view averaged into "Depth Cell
    // Resolution" bins a side, built on first use: from the single records,
    // or, for views wider than about 140 degrees, from the index's averages at
    // depthCellQTreeLevel. None while the client area is empty.
    DepthCell* getDepthCell();
    // The index level whose averages fill the depth cell of a view that wide;
    // 7 stands for the single records.
    static int depthCellQTreeLevel(double viewWidthDegrees);
    void setDepthDBEditInfos(std::vector<DepthDBEditInfo> infos);
    // The valid soundings of the depth file inside the view's bounding box, at
    // most MaxDepthDBEditInfos, built on first use. A capped list at a scale
    // above 1 : 20,000 has the chart window warn the navigator.
    const std::vector<DepthDBEditInfo>& getDepthDBEditInfos();
    // The last list built stopped at MaxDepthDBEditInfos.
    bool hasTooManyDepthDBEditInfos() const { return depthDBEditInfos.tooMany; }
    static constexpr std::size_t MaxDepthDBEditInfos = 40000;
    // The bounding box of the view polygon.
    GeoPosRect getViewBoundingRect() const;
    void resetTriangulation();

    // --- settings ----------------------------------------------------------------
    // Needs the chart window (a stored details level repaints it).
    void readSettingsFromRegistry();
    void writeSettingsToRegistry() const;
    const std::string& getRegistryKey() const { return registryKey; }

    // A screen size to compute with: a size of 0 mm or less (never measured)
    // counts as that of a 96 dpi screen of the same pixels.
    static double usableScreenMm(int millimetres, int pixels);

protected:
    // The base part of setUpDir.
    void applyUpDir(double direction);

private:
    void dropViewCaches();
    void writeMapCentre() const;

    PresLibHost* kernel;
    PresLibWindow* chartWindow = nullptr;
    int screenWidthMm;
    int screenHeightMm;
    GeoPos mapCentre{56.7125, 8.2152};
    double minimumScale = MinimumScale;
    double maximumScale = MaximumScale;
    double mapScale = 35000.0;
    double upDir = 0.0;
    int presentationMode = 0;
    // Counts the changes of the view.
    std::uint64_t viewSerial = 0;
    mutable bool metresPerPixelValid = false;
    mutable double metresPerPixel = 0.0;
    bool autoTidalUpdate = true;
    double tidalGridRefreshSeconds = 59.0;
    ZelvoTimer tidalGridAge{PerformanceCounter::millisecondClock()};
    bool tidalGridValid = false;
    std::unique_ptr<TidalStreamManager> tidalStreams;
    std::vector<TidalStreamGridPoint> tidalGrid;
    std::string registryKey;
    RECT clientRect;
    mutable bool viewPolygonValid = false;
    mutable GeoPosPolygon viewPolygon;
    mutable bool viewRectValid = false;
    mutable GeoPosRect viewRect;
    std::unique_ptr<TriangleAPI> triangulation;
    std::unique_ptr<DepthCell> depthCell;
    DepthDBEditList depthDBEditInfos;
    ColorGradeParams autoContourParams{0.0f, 10.0f, 2.0f, 5};
    int detailsLevel = 0;
    // The gate counts from the last accepted centre only.
    bool centreAccepted = false;
    bool centreGateOpen = false;
    ZelvoTimer centreStopwatch{PerformanceCounter::millisecondClock()};
    ZelvoTimer autohomeStopwatch{PerformanceCounter::millisecondClock()};
    bool autohomeRequested = false;
    bool autoHome = false;
    bool viewChanged = false;
    int autoHomeForeOffset = 75;
    int autoHomeAftOffset = 75;
};
