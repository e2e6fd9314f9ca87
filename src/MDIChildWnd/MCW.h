#pragma once
// The chart window: the one chart view of the main frame. It owns its
// presentation library and keeps the chart in off-screen images: the library
// image (what the library drew), the chart image (that with the user maps
// painted in, rebuilt only when the chart is dirty) and the client image,
// composed at every paint from the chart image and the layers and shown in one
// copy. It turns mouse and key input into tool actions, navigation, popup menus
// and kernel calls, and re-centres on the own ship when asked (autohome).
//
// The client image always holds what the window shows. Twice a second the
// kernel asks the window to show what changed: the layers are run once on a
// probe that notes what they draw, and only the boxes where that differs from
// what the client image holds are composed again and copied to the screen; a
// pan, a zoom, a chart that was drawn anew or any input the window handles
// composes the whole window. A paint copies only the part being painted.
//
// The kernel builds it in this order: the window on its key, setKernal,
// setPresLib, setPalette, show, readSettingsFromRegistry; it destroys it after
// writeSettingsToRegistry. On destruction the chart image is saved as
// "chart.png" in the program folder.
//
// No exception leaves a Qt handler of the window: mouse handlers show the
// failure in a box and return; anything else goes to the UI exception reporter.
#include "MDIChildWnd/ChartKernel.h"
#include "MDIChildWnd/ChartLayers.h"
#include "MDIChildWnd/ChartPlacementGuide.h"
#include "MDIChildWnd/ClickDragTracker.h"
#include "MDIChildWnd/PointerWatch.h"
#include "MDIChildWnd/MouseButtonMapping.h"
#include "MDIChildWnd/ScaleMenuEntry.h"
#include "PresLib/PresLib.h"
#include "PresLib/PresLibHost.h"
#include "PresLib/PresLibRecords.h"
#include "GuiUtility/PaintProbe.h"
#include "Utility/ZelvoTimer.h"
#include "Vessel/VesselObserver.h"
#include "platform/ImageMemory.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AreaSelector;
class ChartDepthViews;
class ChartUpload;
class DepthDBFilterDialog;
class FastBitmap;
class FastLine;
class FastPlotEditor;
class FastPoint;
class MapObjectInfoPresenter;
class QMenu;
class RubberRulerBase;
class TidePortSource;

// One frame of the zoom-box animation: the box (a to b) grown by f (0..1)
// towards the edges of the client rectangle.
QRect zoomBoxAnimationFrame(const QPoint& a, const QPoint& b, const RECT& client, double f);

class MCW : public QWidget, public VesselObserver, public PresLibWindow {
public:
    // MCW mouse event codes the tools are offered events with.
    enum ToolEvent { PointerMove = 0, LeftDown, LeftUp, MiddleDown, MiddleUp, RightDown, RightUp };
    // Local numbers of the chart popup menu's own items.
    enum PopupItem {
        SetPosition = 17,
        AreaDeleteFirst = 27,  // 27..35
        AreaEditFirst = 36,    // 36..43
        AreaDepthFilter = 44,
        TerrainElevationFirst = 46,  // 46..55
        TerrainDownload = 56,
        AreaCopyFirst = 57,  // 57..64, 74
        AreaMoveFirst = 65,  // 65..73
        AreaCopyAll = 74,
        AreaDeleteDepths = 75,
        EditDepthDBSounding = 76,
    };
    // The draw toolbox's object-information button.
    static constexpr int ToolboxObjectInfoButton = 1064;

    explicit MCW(std::string registryKey, QWidget* parent = nullptr);
    ~MCW() override;
    MCW(const MCW&) = delete;
    MCW& operator=(const MCW&) = delete;

    // --- building ----------------------------------------------------------------
    void setKernal(const ChartKernel& kernel);
    const ChartKernel& getKernal() const { return kernel; }
    // The window owns the library and gives it itself.
    void setPresLib(std::unique_ptr<PresLib> library);
    PresLib* getPresLib() const { return presLib.get(); }
    // 0 day, 1 dark day, 2 night, 3 dark night: the library's colours.
    void setPalette(int paletteIndex);
    void readSettingsFromRegistry();
    void writeSettingsToRegistry();
    const std::string& getRegistryKey() const { return registryKey; }

    // --- services -----------------------------------------------------------------
    // Marks the chart dirty; the next paint rebuilds it.
    void forceRepaintOfAllObjects() override;
    // The whole window is composed anew at its next paint.
    void invalidate();
    // Shows what changed since the window last composed its layers: soon after
    // the caller returns, the parts that differ are composed and repainted,
    // nothing else.
    void invalidateChanged();
    // Composes what changed now (the whole window when asked for or when the
    // chart was drawn anew) and returns the part composed; nothing is painted
    // on the screen. Without noting the layers the whole window is composed,
    // and the next composition is whole again.
    QRegion composeChanges(bool noteLayers = true);
    QPoint clientToScreen(const QPoint& clientPoint) const override;
    bool isChartDirty() const { return chartDirty; }
    // The kernel's step: autohome, chart upload, 3D texture, then one user map
    // into the chart image. True when it moved something and has work left.
    bool singleStep();
    QPoint geo2Client(double latitude, double longitude) const;
    QPoint geo2Client(const GeoPos& position) const;
    GeoPos client2Geo(const QPoint& clientPoint) const;
    // The chart as the library drew it, without user maps or layers.
    void copyChartToClipboard();
    void setSafetyNavInfo(const SafetyNavInfo& info);
    SafetyNavInfo& getSafetyNavInfo() { return safetyNavInfo; }
    void updateSafetyDepthSettings();
    // The terrain colour scale's range; cached terrain pictures are dropped.
    void setTerrainBaseElevationLimits(int minimumMetres, int maximumMetres);
    // Redraws the library image and the chart image and queues the shown user
    // maps (the active one first).
    void repaintChartBitmap();
    // Paints the store's queued points and the first queued user map into the
    // chart image; true while maps are still queued.
    bool paintNextFastMap();
    // The depth-database layer onto the chart image (nothing while the chart is
    // dragged): the redraw and the end of a drag.
    void paintDepthDB();
    void paintImmediately(const FastBitmap& bitmap);
    void paintImmediately(const FastPoint& point);
    void paintImmediately(const FastLine& line);

    // --- what the layers read ----------------------------------------------------------
    ChartLayerTable& getLayers() { return layers; }
    const QImage& getLibraryBitmap() const { return libraryBitmap; }
    const QImage& getChartBitmap() const { return chartBitmap; }
    const QImage& getClientBitmap() const { return clientBitmap; }
    const std::vector<std::string>& getPaintQueue() const { return paintQueue; }
    const std::vector<LightSector>& getLightSectors() const { return lightSectors; }
    const ClickDragTracker& getLeftTracker() const { return leftTracker; }
    const ClickDragTracker& getMiddleTracker() const { return middleTracker; }
    const ClickDragTracker& getRightTracker() const { return rightTracker; }
    bool isZoomBoxActive() const { return zoomBoxActive; }
    const GeoPos& getZoomBoxStartCorner() const { return zoomBoxStart; }
    const GeoPos& getZoomBoxCurrentCorner() const { return zoomBoxCurrent; }
    bool getHoverFlag() const { return hoverFlag; }
    const QPoint& getHoverPoint() const { return hoverPoint; }
    const HoverImage& getHoverImage() const { return hoverImage; }
    const DepthDBEditInfo* getActiveDepthDBEntry() const { return activeDepthDBEntry ? &*activeDepthDBEntry : nullptr; }
    // The pointer is over the window (its leave is awaited).
    bool isPointerInside() const { return leaveTrackingArmed; }
    // Queues the box that warns of a capped depth-database list: it shows once
    // the paint or the input that built the list is done, one box at a time.
    void warnTooManyDepthDBEntries() override;
    // The pointer in client pixels: where the last mouse event was, else where the
    // system cursor is.
    QPoint pointerClientPoint() const;
    // The timer that asks for a hover notification (250 ms after the pointer rests).
    const QTimer& getHoverTimer() const { return hoverTimer; }
    // Where the pointer is as the layers paint, in client pixels: where it was
    // last seen over the program's windows when the window began composing,
    // unless a source was set (a window without a screen cursor).
    QPoint cursorPositionAtPaint() const;
    // Where the pointer was last seen over the program's windows, in client
    // pixels (from the pointer's events: the X server is not asked).
    QPoint pointerSeenClientPoint() const;
    void setCursorPositionSource(std::function<QPoint()> source) { cursorSource = std::move(source); }

    // --- selection marks -----------------------------------------------------------
    // The user-plot dialogs mark the objects they found; the caller repaints.
    void addSelectionMarks(const std::vector<GeoPos>& marks);
    void clearSelectionMarks() { selectionMarks.clear(); }
    const std::vector<GeoPos>& getSelectionMarks() const { return selectionMarks; }

    // --- services of other subsystems ------------------------------------------------------
    void setTidePortSource(TidePortSource* source) { tidePorts = source; }
    void setMapObjectInfoPresenter(MapObjectInfoPresenter* presenter) { objectInfoPresenter = presenter; }
    void setDepthDBFilterDialog(DepthDBFilterDialog* dialog) { depthFilterDialog = dialog; }
    void setDepthViews(ChartDepthViews* views) { depthViews = views; }
    ChartDepthViews* getDepthViews() const { return depthViews; }
    void setChartUpload(ChartUpload* upload) { chartUpload = upload; }
    // The triangulation is rebuilt from the depth points at its next use.
    void resetTriangleAPI();

    // --- navigation --------------------------------------------------------------------
    // Centre, then scale; both apply together.
    void setMapScaleAndCenter(double scale, const GeoPos& centre);
    void centerAtOwnShip();
    // Null: the position under the pointer.
    void centerAtCursor(const GeoPos* position);
    // The active GPS takes the position (null: the one under the pointer).
    void setPrimaryGPSPositionAtCursor(const GeoPos* position);
    // Scale divided (in) or multiplied (out) by the factor, centred at the
    // position (null: under the pointer); centre and scale apply together.
    void zoomIn(const GeoPos* position, double factor);
    void zoomOut(const GeoPos* position, double factor);
    // The zoom-box picture grown to the whole window in 0.25 s.
    void animateZoomIn(const QPoint& topLeft, const QPoint& bottomRight);
    // Places the own ship on its line of sight towards the aft edge of the
    // home area; false when the chart did not move (the library keeps a
    // centre for 0.1 s before it takes the next).
    bool doAutohome();

    // --- input -----------------------------------------------------------------------
    // Logical buttons 0 left, 1 middle, 2 right; points in client pixels.
    void mouseButtonDown(int button, int flags, int x, int y);
    void mouseButtonUp(int button, int flags, int x, int y);
    void mouseButtonDblClk(int button, int flags, int x, int y);
    void mouseMove(int flags, int x, int y);
    // Wheel delta in eighths of a degree (120 a notch); screen point.
    void mouseWheel(int flags, int delta, const QPoint& screenPoint);
    void mouseHover(const QPoint& clientPoint);
    void mouseLeave();
    MouseButtonMapping& getMouseButtonMapping() { return buttonMapping; }
    // Squared pixel distance below 101.
    static bool isPointOfInterestNearCursor(const QPoint& a, const QPoint& b);
    bool findNearestDepthDBEditInfo(const QPoint& point, int& best, int& index) const;
    // The client rectangle a zoom to the zoom box shows; false when the box is at
    // most 20 pixels both ways or the window is empty.
    bool calculateResultingZoomBox(RECT& result) const;

    void attachFastPlotEditor(FastPlotEditor* editor);
    void detachFastPlotEditor(FastPlotEditor* editor);
    void attachRubberRuler(RubberRulerBase* ruler);
    void detachRubberRuler(RubberRulerBase* ruler);
    void attachAreaSelector(AreaSelector* selector);
    void detachAreaSelector(AreaSelector* selector);
    const std::vector<FastPlotEditor*>& getFastPlotEditors() const { return editors; }
    const std::vector<RubberRulerBase*>& getRubberRulers() const { return rulers; }
    const std::vector<AreaSelector*>& getAreaSelectors() const { return areaSelectors; }

    // --- popup menus ---------------------------------------------------------------------
    // The view functions: home, go to, set scale, zoom in and out, set position
    // (only with `withSetPosition` and a dead-reckoning GPS), copy map.
    void appendStandardFunctions(QMenu& menu, bool withSetPosition) const;
    // The scale menu, with the view functions first unless left out; owned by the
    // caller. The kernel puts it in place of the menu bar's scale menu.
    std::unique_ptr<QMenu> createScalePopupMenu(bool withoutStandardFunctions) const;
    std::vector<ScaleMenuEntry> createStandardPopupScaleMenuVector() const;
    static void insertCurrentScale(double currentScale, std::vector<ScaleMenuEntry>& entries);
    void showDeleteObjectPopupMenu();
    // The chart popup menu at the release point.
    void showChartPopupMenu(const QPoint& clientPoint);

    // --- VesselObserver ----------------------------------------------------------------------
    void newPosition(const GeoPos& position) override;
    void newCourseMadeGood(const double& course) override;
    void newSpeedMadeGood(const double& speed) override;
    // Head up: turns the chart once the heading is 10 degrees off the up direction.
    void newHeading(const double& heading) override;
    void newDepth(const double&) override {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // Keys that reach the window the chart sits in without the chart having
    // them (the menu bar holds the focus, or nothing does) are the chart's too.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The key through the chart's own key handling; true when it was used.
    bool takeKey(const QKeyEvent& event, bool down);
    // Watches the keys of the window the chart now sits in, and no other's.
    void watchWindowKeys();
    // Runs a mouse handler: a failure is shown in a box and reported, never thrown on.
    void runInputGuard(const char* handler, const std::function<void()>& work);
    // The handler of the logical button, inside the guard; other buttons do nothing.
    void dispatchButton(const char* handler, int button, const QPoint& point,
                        const std::array<void (MCW::*)(const QPoint&), 3>& handlers);
    int logicalButtonOf(Qt::MouseButton button) const;
    void resizeBitmaps(int width, int height);
    void copyChartBitmapToClientBitmap();
    // The mesh overlay and the layers, over the chart image, onto the canvas.
    void paintDynamic(const ChartCanvas& canvas);
    // The posted showing of what changed; false for any other event.
    bool showPostedChanges(QEvent* event);
    // What the mesh overlay and the layers would draw now.
    std::vector<PaintMark> probeLayers();
    // The part of the client image composed anew from the chart image.
    void composePart(const QRegion& part);
    void composeAll();
    // The chart image changed under the layers: the part is composed at the
    // next showing of what changed.
    void chartImageChanged() { composePending = QRegion(rect()); }
    void markDirtyAndInvalidate();
    void setPointer(const QPoint& clientPoint);
    void updateCursorShape(const QPoint& clientPoint);
    void zoomBy(const GeoPos* position, double divisor);
    void zoomToBox(const RECT& box);

    // Tool offering.
    bool handleDestinationMarkerMouseEvent(const QPoint& point, int code);
    bool handleRubberRulerMouseEvent(const QPoint& point, int code);
    bool handleAreaSelectorMouseEvent(const QPoint& point, int code);
    bool offerToTools(const QPoint& point, int code);

    // Per logical button.
    void leftMouseButtonDown(const QPoint& point);
    void leftMouseButtonUp(const QPoint& point);
    void leftMouseButtonDblClk(const QPoint& point);
    void middleMouseButtonDown(const QPoint& point);
    void middleMouseButtonUp(const QPoint& point);
    void rightMouseButtonDown(const QPoint& point);
    void rightMouseButtonUp(const QPoint& point);
    void handleLeftCursorStateOnMouseMove(const QPoint& point);
    void handleMiddleCursorStateOnMouseMove(const QPoint& point);
    void handleRightCursorStateOnMouseMove(const QPoint& point);
    void trackMouseEvent(bool hover);
    bool openTidePortAt(const GeoPos& position, const QPoint& point);

    // Popup menu actions.
    void runChartPopupChoice(int chosen, const GeoPos& clickPosition);
    void filterDepthsInArea();
    void deleteDepthsInArea();

    std::string registryKey;
    ChartKernel kernel;
    // The window whose keys the chart watches; none while the chart is a window itself.
    QPointer<QWidget> keyWindow;
    std::unique_ptr<PresLib> presLib;
    ChartLayerTable layers;

    QImage libraryBitmap;
    QImage chartBitmap;
    QImage clientBitmap;
    // The images' memory, kept across sizes: a resize draws all three at once.
    zelvo::platform::ImageMemory libraryMemory;
    zelvo::platform::ImageMemory chartMemory;
    zelvo::platform::ImageMemory clientMemory;
    bool chartDirty = true;
    // What the client image shows: the marks of the layers it holds (not known
    // after a composition that took no note of them), the whole window to be
    // composed at the next paint, the parts of the chart image changed since.
    std::vector<PaintMark> shownMarks;
    bool shownMarksKnown = false;
    bool composeWhole = true;
    QRegion composePending;
    // A showing of what changed is posted; the last composition was made for
    // the paint that comes.
    bool changesPosted = false;
    bool composedForPaint = false;
    PointerWatch pointerWatch;
    QPoint pointerAtComposition;
    bool textureStale3D = false;
    ZelvoTimer textureStopwatch3D;
    std::vector<std::string> paintQueue;
    std::vector<LightSector> lightSectors;
    SafetyNavInfo safetyNavInfo;

    ClickDragTracker leftTracker;
    ClickDragTracker middleTracker;
    ClickDragTracker rightTracker;
    MouseButtonMapping buttonMapping;
    bool leaveTrackingArmed = false;
    bool zoomBoxActive = false;
    GeoPos zoomBoxStart;
    GeoPos zoomBoxCurrent;
    bool hoverFlag = false;
    QPoint hoverPoint;
    HoverImage hoverImage;
    QTimer hoverTimer;
    std::optional<DepthDBEditInfo> activeDepthDBEntry;
    bool depthDBWarningQueued = false;
    std::optional<QPoint> pointer;
    std::function<QPoint()> cursorSource;
    std::vector<GeoPos> selectionMarks;
    struct AnimationFrame {
        QImage picture;
        QRect target;
    };
    std::optional<AnimationFrame> animationFrame;
    // Wheel movement short of a whole notch, kept for the next turn.
    int wheelRemainder = 0;
    // Windows that open without a place open clear of the own ship on this chart.
    ChartPlacementGuide placementGuide{*this};

    std::vector<FastPlotEditor*> editors;
    std::vector<RubberRulerBase*> rulers;
    std::vector<AreaSelector*> areaSelectors;

    TidePortSource* tidePorts = nullptr;
    MapObjectInfoPresenter* objectInfoPresenter = nullptr;
    DepthDBFilterDialog* depthFilterDialog = nullptr;
    ChartDepthViews* depthViews = nullptr;
    ChartUpload* chartUpload = nullptr;
};
