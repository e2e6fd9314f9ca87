#pragma once
// The kernel: the one object that owns the ports and instruments, the own
// vessel and its recorders, the chart window, the floating panels and the
// chart tools, and in which every command ends. The main frame creates it after
// itself, calls initialize once, runs its single step on every heartbeat tick,
// routes menu commands, keys and fed text to it, has it write its settings when
// it closes, and deletes it last.
//
// The operations are grouped by what they serve; each group lives in its own
// source file (ZelvoKernal<Group>.cpp). Commands whose handler another part of
// the program still has to build answer disabled (hasCommandHandler) and are
// refused; their bodies wait in ZelvoKernalPending.cpp.
#include "AISReceiver/Arpa.h"
#include "ChartEngineDialogs/CM93e2TideWaveDlgHost.h"
#include "GuiUtility/WinGeometry.h"
#include "KernalSettings/RaisedAlarms.h"
#include "MDIChildWnd/ChartKernel.h"
#include "Panels/DisplayCellDialogHost.h"
#include "PortDialogs/DebugCommPort.h"
#include "SetupDialogs/SetupDialogsKernel.h"
#include "SetupDialogs/TidesDialogManager.h"
#include "TargetWindows/TargetWindowsKernel.h"
#include "Tracker/TrackLayer.h"
#include "Utility/StepCadence.h"
#include "Utility/ZelvoTimer.h"
#include "Vector2D/UserLineAttributes.h"
#include "Vector2D/UserLineBrushAttributes.h"
#include "ZelvoKernal/KernelEditing.h"
#include "ZelvoKernal/SystemPointer.h"
#include "ZelvoMenuHandler/CommandKernel.h"
#include "platform/WinTypes.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ARPADialog;
class AlarmSoundPlayer;
class AlarmDlg;
class Arpa;
class ArpaTargetTracker;
class AutoPilotDialog;
class CM93e2TideWaveDlg;
class ComPort;
class OwnPosition;
class CursorDialog;
class Datum;
class DebugCommPort;
class DepthDBSensor;
class DestinationDialog;
class DrawToolboxDialog;
class EchoSounderDialog;
class EditSARPatternDlg;
class FastPlotEditManager;
class GPSDialog;
class GyroDialog;
class FastPoint;
class KernalChartExtras;
class KernalFrame;
class KernelDepthViews;
class KernelTidalSwitches;
class MCWDepthLayers;
class OGLDialog;
class PISensorDlg;
class PolygonalAreaSelector;
class QWidget;
class RUVEKDlg;
class RectangularAreaSelector;
class RouteInfoDlg;
class RubberRuler;
class RubberRulerDialog;
class SARExpandingSquare;
class ScaleDialog;
class TidesDialog;
class TimeStamp;
class TrackTimerDialog;
class Vessel;
class VesselTracker;
class WeatherStationDlg;
class ZelvoMenuDialog;
class ZelvoPalette;

class ZelvoKernal : public DisplayCellDialogHost,
                    public ChartWindowHost,
                    public ChartInputHost,
                    public ChartCommandHost,
                    public ChartLayerSource,
                    public CommandKernel,
                    public TargetWindowsKernel,
                    public SetupDialogsKernel,
                    public ArpaKernel,
                    public DebugCommPortHost,
                    public CM93e2TideWaveDlgHost {
public:
    // ===== Life cycle (ZelvoKernalLifecycle.cpp) ===================================
    explicit ZelvoKernal(KernalFrame& frame);
    // Ends every vessel observer before the vessel, closes every port and deletes
    // every instrument, panel and window the kernel owns. The chart window is left
    // to the frame.
    ~ZelvoKernal() override;
    ZelvoKernal(const ZelvoKernal&) = delete;
    ZelvoKernal& operator=(const ZelvoKernal&) = delete;

    // Reopens the panels of the last run, creates ports, instruments and vessel,
    // reads the settings (which open the chart window), lays the panels out on the
    // very first run.
    void initialize();
    void deleteAllInstruments();
    // Invalidates the chart window without rebuilding it.
    void updateViews();
    void forceRepaintOfAllObjects() override;
    // "cmd_RESET_WINDOWS_LAYOUT", "cmd_RESTORE_WINDOWS_LAYOUT" and the first run.
    void cmResetWindowsLayout() override;
    void cmSetScreenDimensions() override;
    // Whether the screen point, or the screen rectangle, lies over one of the
    // kernel's panels or windows (the menu panel, alarm window, port monitors and
    // search-pattern dialog do not count).
    bool isScreenPtBehindAWindow(const QPoint& screenPoint) const override;
    bool doesScreenRectOverlapWindow(const RECT& screenRect) const;
    KernalFrame& getFrame() const { return frame; }
    // The parent of the kernel's dialogs and panels.
    QWidget* mainWindow() const;

    // ===== Single step (ZelvoKernalSingleStep.cpp) ==================================
    // One heartbeat's work; true when anything reported work.
    bool singleStep();
    // Copies every queued received sentence to the relaying ports but the one it
    // came from, then empties the queue.
    void flushOutgoingSentences();
    // From the round's one reading of the own position.
    void updateCPACalculations(const OwnPosition& ownShip);
    // The position alarm of the active GPS: present, with the reason, while
    // the own position is not current; none while it is.
    void updatePositionAlarm(const OwnPosition& ownShip);
    // The log says when the own position becomes current or stops being so,
    // and why.
    void logOwnPositionChange(const OwnPosition& ownShip);
    void updateSafetyNavigation();
    void updatePastHistory();
    void checkIfAnyDisplayCellsWantsToClose();
    void updatePositionLogging();
    // The stopwatch of the polling loop (tests give it their own counter); the
    // kernel's other stopwatches run on the program's millisecond clock.
    void setPollingCounter(const PerformanceCounter& counter) { pollingCounter = &counter; }

    // ===== Command entry, host interface and key map (ZelvoKernalCommands.cpp) =====
    // A failing command is reported once in the "Exception Caught" box and thrown
    // on as a ZelvoCException.
    bool doCommandByString(const std::string& commandName) override;
    bool doCommandById(int commandId) override;
    // DisplayCellDialogHost
    void displayCellDialogCloses(DisplayCellDialog* panel) override;
    bool executeCommandById(int commandId) override;
    void getCommandCheckAndEnableFlags(int commandId, bool& checked, bool& enabled, bool& hasCheckBox) override;
    bool keyDown(int key, int repeatCount, unsigned flags) override;
    bool keyUp(int key, int repeatCount, unsigned flags) override;
    bool getChartMetresPerPixel(double& metresPerPixel) override;
    // ChartInputHost's key map: the same keys.
    bool keyDown(int key, int repeatCount, int flags) override;
    bool keyUp(int key, int repeatCount, int flags) override;
    // CommandKernel
    void getCommandCheckAndEnableFlags(const std::string& name, bool& checked, bool& enabled,
                                       bool& hasCheckBox) override;
    bool hasCommandHandler(const std::string& name) const override;
    // Windows that close themselves: the kernel only forgets them.
    void tidesDialogCloses() override;
    void arpaDialogCloses() override;
    void alarmDialogCloses() override;
    void targetInfoDlgCloses(TargetInfoDlg* dialog) override;
    // Text fed from outside: received by every open simulated port (number 0).
    // False when no simulated port is open, so the text went nowhere.
    bool simulateReceivedCommString(const std::string& text);
    int getKeyRepeatCount() const { return keyRepeatCount; }

    // ===== Settings persistence (ZelvoKernalSettings.cpp) ===========================
    void readSettingsFromRegistry();
    void writeSettingsToRegistry();
    void writeScreenSize();
    bool getIsLargeToolboxIcons() const override;
    void setLargeToolboxIcons(bool on) override;
    void setMainFrameSingleStepTimerElapse(int milliseconds) override;
    int getMainFrameSingleStepTimerType() const override;
    void setSystemDatum(const Datum& datum);
    void setSymbolSize(int size) override;
    void cmGrabPalette() override;
    bool isFullScreen() const override;
    void setFullScreen(bool on);

    // ===== Ports and instruments (ZelvoKernalPorts.cpp) =============================
    // Null when the port did not open (with showErrors, reported once per start).
    // A socket port whose server does not answer now is kept: it connects at its
    // I/O passes (ComPort::isConnecting), and its failure is logged, not boxed.
    ComPort* openComPort(int portNo, bool showErrors);
    void closeCommPort(int portNo);
    void cmCloseCommPort(int portNo) override;
    void closeAllCommPorts();
    std::vector<ComPort*>::iterator findOpenCommPort(int portNo);
    std::vector<ComPort*>::const_iterator findOpenCommPort(int portNo) const;
    // The ports 1 to 16 that can be used now: open already, or what their
    // settings name (device or server) opens; ascending.
    std::vector<int> availableCommPorts();
    void openCommPorts();
    void attachInstrumentToCommPortFromRegistry(Instrument* instrument) override;
    // kind: 0 primary, 1 secondary.
    void createActiveGPS(int& kind, bool keepPort) override;
    void createGyro();
    void createEchoSounder();
    void createAutoPilot();
    void createWeatherStation();
    void createPISensor();
    void createRuVek();
    void createArpa();
    bool createDepthDBSensor();
    void recreateCommPortsAndInstruments();
    void cmChooseCommportAssign() override;
    void cmSetupCommPort(int portNo) override;
    void openSetupCommPortDialog(ComPort* port);
    void cmDebugCommPort(int portNo) override;
    void toggleDebugCommPort(ComPort* port);
    std::vector<DebugCommPort*>::iterator findOpenDebugCommPortWindow(ComPort* port);
    void debugCommPortCloses(DebugCommPort* monitor) override;
    void getEnableAndCheckForDebugCommPort(int portNo, bool& open, bool& debugWindowOpen) const override;
    const std::vector<ComPort*>& getOpenComPorts() const { return openComPorts; }

    // ===== Chart windows and map views (ZelvoKernalMapViews.cpp) ====================
    // Each builds a chart window of its kind on the shared view key, or null when
    // it cannot; changeMapView installs it.
    virtual MCW* createMercatorMCW(const std::string& title, int left, int top, int width, int height);
    virtual MCW* createCM93e2MCW(const std::string& title, int left, int top, int width, int height);
    virtual MCW* createGlobalTerrainBaseMCW(const std::string& title, int left, int top, int width, int height);
    virtual MCW* createLandBasedTerrainBaseMCW(const std::string& title, int left, int top, int width, int height);
    virtual MCW* createCMNTMaxMCW(const std::string& title, int left, int top, int width, int height);
    // Makes the window (null: a Mercator one) the chart window in place of the
    // old one, which writes its settings and goes.
    bool changeMapView(MCW* newMapView);
    void cmOpenMapViewTypeMercator() override;
    void cmOpenMapViewTypeCM93e2() override;
    void cmOpenMapViewTypeGlobalTerrainBase() override;
    void cmOpenMapViewTypeLandBasedTerrainBase() override;
    void cmOpenMapViewTypeCMNTMax() override;
    // 1 Mercator, 2 CM93 edition 2, 3 global terrain, 4 land-based terrain,
    // 5 NT/MAX, 0 none.
    int getMapMode() const override;
    bool autoFitMapViews();
    void cmShow2D3DDlg() override;
    void cmOpen3DView() override;
    void oglDialogCloses();
    void resetTriangleAPI() override;
    void cmChooseOGLLighting() override;
    void cmChooseOGLTriangleSurfaceColor() override;
    void cmChooseOGLTriangleMeshColor() override;
    void cmChooseOGLSeaSurfaceColor() override;
    // Null before the first view command and once the frame has ended the window.
    MCW* getActiveMCW() const;

    // ===== Panel commands (ZelvoKernalPanels.cpp) ===================================
    void cmOpenGpsDialog() override;
    void cmOpenGyroDialog() override;
    void cmOpenCursorDialog() override;
    void cmShowEchoSounderDialog() override;
    void cmShowAutoPilotDialog() override;
    void cmShowWeatherStationDialog() override;
    void cmShowPISensorDialog() override;
    void cmShowRuVekDialog() override;
    void cmShowScaleDialog() override;
    void cmShowTrackTimerDialog() override;
    void cmOpenDestinationDialog(int number) override;
    void cmOpenRubberRuler1Dialog() override;
    void cmOpenRubberRuler2Dialog() override;
    // Switches between the on-screen menu and the menu bar.
    void cmOpenZelvoMenuDialog();
    void cmOpenCM93e2TideWaveDialog() override;
    void cmOpenArpaDialog() override;
    void openAlarmDialog() override;
    void closeAlarmDialog() override;
    // asked: from the menu, and the window takes the keyboard as any other; else
    // the alarms open it by themselves, or bring it back on the screen, without.
    void showAlarmDialog(bool asked);
    void cmSelectCursorDialogFont() override;
    void cmSelectCursorDialogBkColor() override;
    void cmSelectCursorTransparency() override;
    void cmSelectRubberRuler1DialogFont() override;
    void cmSelectRubberRuler1DialogBkColor() override;
    void cmSelectRubberRuler1Transparency() override;
    void cmSelectRubberRuler2DialogFont() override;
    void cmSelectRubberRuler2DialogBkColor() override;
    void cmSelectRubberRuler2Transparency() override;
    void cmSelectDestinationDialogFont(int number) override;
    void cmSelectDestinationDialogBkColor(int number) override;
    void cmSelectDestinationTransparency(int number) override;
    void cmSelectGPSFont() override;
    void cmSelectGPSBkColor() override;
    void cmSelectGPSTransparency() override;
    void cmSelectGyroFont() override;
    void cmSelectGyroBkColor() override;
    void cmSelectGyroTransparency() override;
    void cmSelectEchoSounderFont() override;
    void cmSelectEchoSounderBkColor() override;
    void cmSelectEchoSounderTransparency() override;
    void cmSelectAutoPilotFont() override;
    void cmSelectAutoPilotBkColor() override;
    void cmSelectAutoPilotTransparency() override;
    void cmSelectWeatherStationFont() override;
    void cmSelectWeatherStationBkColor() override;
    void cmSelectWeatherStationTransparency() override;
    void cmSelectPISensorFont() override;
    void cmSelectPISensorBkColor() override;
    void cmSelectPISensorTransparency() override;
    void cmSelectRuVekFont() override;
    void cmSelectRuVekBkColor() override;
    void cmSelectRuVekTransparency() override;
    void cmSelectScaleFont() override;
    void cmSelectScaleBkColor() override;
    void cmSelectScaleTransparency() override;
    void cmSelectTrackTimerFont() override;
    void cmSelectTrackTimerBkColor() override;
    void cmSelectTrackTimerTransparency() override;
    // The open panel of the kind; null while it is closed.
    DisplayCellDialog* getPanel(KernelPanel panel) const;
    ZelvoMenuDialog* getZelvoMenuDialog() const { return zelvoMenuDialog; }
    ARPADialog* getArpaDialog() const { return arpaDialog; }
    AlarmDlg* getAlarmDialog() const { return alarmDialog; }

    // ===== What the facets ask of the kernel's state (ZelvoKernalFacets.cpp) ========
    // PresLibHost, ChartWindowHost
    const MovingObject* getOwnVessel() const override;
    void mapScaleChanged(double scale) override;
    COLORREF getChartWindowBkColor() const override;
    DestinationMarker* getDestinationMarker(int number) override;
    ArpaTarget* findNearestArpaTarget(const GeoPos& position) override;
    // ChartInputHost
    void updateCursorPos(const GeoPos& position) override;
    void setDepthAtCursor(double depth) override;
    bool getShowCM93e2TidalWaveInfo() const override;
    bool isCM93e2TidalWaveDlgOpen() const override;
    // CommandKernel: objects and states
    GPS* getActiveGPS() override;
    Gyro* getGyro() override;
    EchoSounder* getEchoSounder() override;
    AutoPilot* getAutoPilot() override;
    WeatherStation* getWeatherStation() override;
    PISensor* getPISensor() override;
    RUVEK* getRuVek() override;
    Arpa* getArpa() const { return arpa; }
    Vessel* getVessel() const { return vessel; }
    // ChartLayerSource (the grid and progress switches are CommandKernel's too)
    Vessel* getVessel() override { return vessel; }
    ArpaCursor* getArpaCursor() override;
    SARPattern* getActiveSARPattern() override;
    void paintActiveTracks(QPainter& painter, const PresLib& library) override;
    UserLineAttributes getGridLineAttributes() const override { return gridLineAttributes; }
    COLORREF getGridValueColor() const override { return gridValueColor; }
    LogFont getGridValueFont() const override { return gridValueFont; }
    bool hasVessel() const override;
    bool hasOwnShipTracker() const override;
    bool hasActiveSARPattern() const override;
    bool hasRubberRuler(int number) const override;
    bool isPanelOpen(KernelPanel panel) const override;
    bool isDialogOpen(KernelDialog dialog) const override;
    bool hasChartWindow() const override;
    PresLib* getChartPresLib() override;
    int getPaletteIndex() const override;
    const ZelvoPalette* getPalette() const { return palette; }
    bool hasEditManager() const override;
    bool hasLineEditor() const override;
    bool hasPointEditor() const override;
    bool hasBitmapEditor() const override;
    bool readyToReorderObject() const override;
    bool readyToDeleteUserLine() const override;
    bool readyToDeleteUserLinePoint() const override;
    bool readyToSplitUserLinePoint() const override;
    bool readyToDeleteUserPoint() const override;
    bool readyToDeleteBitmap() const override;
    bool getLineEditActive() const override;
    int getLineEditMode() const override;
    bool getLineAppendActive() const override;
    bool getBitmapDrawingActive() const override;
    bool isRouteBeingEdited() const override;
    bool getShowUserMapProgress() const override;
    bool getShowGridLines() const override;
    bool getShowGridValues() const override;
    bool getShowPOLHydroTidalVector() const override;
    bool getShowPOLHydroTidalVectorText() const override;
    bool getShowPOLHydroTidalCoverage() const override;
    void setShowCM93e2TidalWaveInfo(bool on) override;
    bool getDestinationPanelShowETA(int number) const override;
    void setDestinationPanelShowETA(int number, bool showEta) override;
    void refreshWeatherStationWindCells() override;
    void refreshWeatherStationMeteorologicalCells() override;
    // TargetWindowsKernel, ArpaKernel
    bool getArpaTargets(std::vector<ArpaTarget*>& targets) override;
    ArpaTarget* findArpaTarget(int id) override;
    ArpaTargetTracker* findArpaTargetTracker(int id) override;

    // ===== Manual GPS input and datums (ZelvoKernalGpsInput.cpp) ======================
    int getActiveGPSPosType() const override;
    void setActiveGPSPosition(const GeoPos& position) override;
    void cmGpsManualCourseSpeed() override;
    void cmGpsManualPos() override;
    void cmChooseGPSDatum() override;
    void cmChooseSystemDatum() override;

    // ===== Set-up dialogs and the tides dialog (ZelvoKernalSetupDialogs.cpp) ============
    // SetupDialogsKernel: the "Now" switch of the active chart window's library.
    bool getAutoTidalUpdate() const override;
    void setAutoTidalUpdate(bool on) override;
    // Destroys the open tides dialog: before a chart-window change and at the end.
    void closeTidesDialog();
    TidesDialog* getTidesDialog() const { return tidesDialog; }

private:
    // How the open tides dialog reaches its chart window's tidal-stream manager.
    std::unique_ptr<TidesDialogManager> tidesDialogManager;

public:

    // ===== Update check (ZelvoKernalUpdateCheck.cpp) ==================================
    // Arms the check once a run (unless "skip autoupdate" is set) and queues it to
    // run after the step: downloads and the question never hold the heartbeat up.
    // The check itself ends the program once the updater runs; this returns false.
    bool checkForAutoUpdate();

    // ===== Chart engines and tides (ZelvoKernalChartEngines.cpp) =====================
    // The key every chart window and library shares, so centre, scale, mode and
    // mouse mapping carry over from one kind to the next.
    static constexpr char ChartWindowKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";
    // A new chart window's tidal-stream areas and tide ports.
    void setUpTides(MCW& window);
    // The tide-wave window's close box: closed through its toggle.
    void cm93e2TideWaveDialogCloses() override;
    CM93e2TideWaveDlg* getCM93e2TideWaveDialog() const { return cm93e2TideWaveDialog; }

private:
    // The steps every chart window takes around its library (ZelvoKernalMapViews.cpp):
    // the kernel's facets first; then title, place, tides, palette, shown.
    void attachChartWindow(MCW& window);
    MCW* showChartWindow(std::unique_ptr<MCW> window, const std::string& title, int left, int top, int width,
                         int height);
    // All of it with the library giveLibrary makes; null, with the reason
    // logged, when any step fails, so the view change can fall back.
    MCW* buildChartWindow(std::unique_ptr<MCW> window, const std::function<void(MCW&)>& giveLibrary,
                          const std::string& title, int left, int top, int width, int height);
    // kind: 0 global tiles, 1 SRTM tiles.
    MCW* createTerrainMCW(int kind, const std::string& title, int left, int top, int width, int height);

    // Lives exactly as long as the kernel: a queued check runs only while it does.
    std::shared_ptr<bool> updateCheckLife = std::make_shared<bool>(true);

public:

    // ===== Rubber rulers (ZelvoKernalRulers.cpp) and chart extras (ZelvoKernalChartExtras.cpp)
    // Start ruler 1 or 2 on the chart window, opening its panel, or end it and
    // close the panel (the draw toolbox's ruler buttons).
    void cmStartRubberRuler1();
    void cmStartRubberRuler2();
    bool getRubberRuler1Active() const;
    bool getRubberRuler2Active() const;
    // Ruler 1 or 2 while it is started, else null.
    RubberRuler* getRubberRuler(int number) const;
    // The depth-database layers, the timed upload and the chart-object
    // information of the chart window.
    KernalChartExtras& getChartExtras();

private:
    void startOrEndRubberRuler(int number);
    // The active rulers leave their window for this one (null: none).
    void moveRubberRulersTo(MCW* window);
    // The started area selectors go onto this window.
    void moveAreaSelectorsTo(MCW& window);
    std::unique_ptr<KernalChartExtras> chartExtras;

public:

    // ===== User-plot editing (ZelvoKernalEditing*.cpp) ================================
    // Ends the states named by the bits: 0x01 line editing, 0x02 point editing,
    // 0x04 the delete mode, 0x08 the area selectors, 0x10 the rubber rulers, 0x20
    // picture editing; -1 ends them all.
    void endObjectState(int flags);
    // Toolbox buttons 1062 and 1071: each ends every edit and switches its selector.
    void cmStartSelectArea();
    void cmStartSelectPolyArea();
    // Toolbox buttons 1057 and 1049: continue the edited line at its end or start.
    void cmAppendCurrentLine();
    void cmPrependCurrentLine();
    void cmShowObjectInfo();
    void updateDrawToolbox();
    void updateDrawingTools();
    bool getLinePrependActive() const;
    bool getSymbolDrawingActive() const;
    bool getEditRouteActive() const;
    bool getTrackingActive() const;
    bool getTrackingSettingsDialogActive() const;
    bool getAreaSelectorActive() const;
    bool getPolyAreaSelectorActive() const;
    // The first step of getMCWCursorID: the edit manager's cursor while it has an
    // editor, else 0.
    int editingCursorId() const;
    // Starts editing the route line (-1: a new one) in the mode, or ends route
    // editing when a route is being edited.
    void startEditingRoute(std::int32_t routeId, int mode);
    void editFastLineInfo(const std::string& mapName, std::int32_t lineId, int pointIndex);
    // The object kinds of an area operation, one line each.
    std::string getAreaObjectsString(int objectTypes) const;
    FastPlotEditManager& getEditManager() const { return editing->manager(); }
    DrawToolboxDialog* getDrawToolbox() const { return drawToolboxDialog; }
    RectangularAreaSelector* getRectangularAreaSelector() const { return rectangularAreaSelector; }
    PolygonalAreaSelector* getPolygonalAreaSelector() const { return polygonalAreaSelector; }

private:
    friend class KernelEditing;
    std::unique_ptr<KernelEditing> editing = std::make_unique<KernelEditing>(*this);

public:

    // ===== Position log (ZelvoKernalPositionLog.cpp) ==================================
    // Appends one line when logging is active and there is a vessel; false when
    // nothing was written.
    bool makeNewPositionLogEntry();
    // "d/m-yyyy<TAB>hh:mm:ss<TAB><latitude> <longitude>" and CR LF.
    static std::string formatPositionLogLine(const TimeStamp& time, const GeoPos& position);
    // The line of a position only reckoned: the position line with
    // "<TAB>dead reckoning" before its CR LF.
    static std::string formatReckonedPositionLogLine(const TimeStamp& time, const GeoPos& position);
    // The line written while the own position is not current:
    // "d/m-yyyy<TAB>hh:mm:ss<TAB>no current position" and CR LF.
    static std::string formatNoPositionLogLine(const TimeStamp& time);
    // The navigator's text for why nothing was put at the own ship: no current
    // position, and why: the fix held back or replayed, the age of the last
    // fix, or that none came in this run.
    static std::string noCurrentPositionText(const OwnPosition& own);
    bool getPositionLoggingStatus() const override;
    void setPositionLoggingStatus(bool on) override;
    void editPositionLoggingSettings() override;

    // ===== Autopilot steering output (ZelvoKernalAutopilot.cpp) and 3D mesh refresh ==
    // An APB for the chosen route or destination; it says "V" unless the own
    // position is a current fix.
    void updateAutoPilotCalculations();
    bool checkTriangleMeshForUpdates();

    // ===== Settings, logging, symbol and upload commands (ZelvoKernalSettingsCommands.cpp)
    void cmManageRegistryFiles() override;
    void cmActivateLogging() override;
    void cmActivateExtraFTPUploadLogging() override;
    void cmManageSymbolFilter() override;
    void cmChooseSymbolFont() override;
    void cmPositionFilterSettings() override;
    void cmFTPUploadSettings() override;
    void setSymbolLogFont(const LogFont& font);
    std::string getRootPath() const;

    // ===== Language, about box and menu adjustments (ZelvoKernalMenus.cpp) ============
    void cmChooseLanguage() override;
    void cmAbout() override;
    void cmZelvoOnWWW() override;
    void removeCM93e3Menus();

    // ===== View navigation ============================================================
    void cmManuelHome() override;
    void cmHome() override;
    void cmManuelScale() override;
    void cmZoomIn() override;
    void cmZoomOut() override;
    void copyChartToClipboard() override;
    void cmNorthUp() override;
    void cmHeadUp() override;
    void cmActivateAutoHome() override;
    void cmChangeAutoHomeForeOffset() override;
    void cmChangeAutoHomeAftOffset() override;
    void cmSetupMapMouseMapping() override;
    void cmPrintChart() override;
    void setMapScale(double& scale) override;
    void pauseAutoHome() override;
    void setMapCentre(const GeoPos& position) override;
    void activateAutoHomeState(bool on);
    // Puts a fresh scale menu in place of the top-level item "Skala" and of
    // "Scale" of the menu (a menu or a menu bar).
    void insertScaleMenu(QWidget& menu);
    // The scale menu of the menu bar, or else of the open on-screen menu.
    void insertScaleMenu();

    // ===== Display settings ===========================================================
    void cmShowGridLines() override;
    void cmSetupGridLine() override;
    void cmShowGridValues() override;
    void cmChooseGridValueFont() override;
    void cmSafetyDepthsSettings() override;
    void cmLightSectorSettings() override;
    void cmChooseChartWindowBkColor() override;
    void cmShowChartBoundaries() override;
    void cmPaletteDay() override;
    void cmPaletteDarkDay() override;
    void cmPaletteNight() override;
    void cmPaletteDarkNight() override;
    void cmFullScreen() override;
    void cmShowUserMapProgress() override;
    void cmSetFastPlotTransparency() override;
    void cmChooseTextFont() override;
    void cmShowPointOffsetDialog() override;
    void cmSetDepthDisplayUnit(int unit) override;
    void cmChooseContourColorGrades() override;
    void cmShowMAXProSupplementarySectionsDlg() override;

    // ===== Keyboard cursor and mouse-button commands ==================================
    void cmSelectSmallCursorIkon() override;
    void cmSelectLargeCursorIkon() override;
    void cmHideCursorIcon() override;
    void cmSetupCursorCrossLine() override;
    void cmSelectCursorLineTypeCross() override;
    void cmSelectCursorLineTypeEBLVRM() override;
    void cmHideCursorCrossLine() override;
    void cmMoveCursorLeft();
    void cmMoveCursorUp();
    void cmMoveCursorRight();
    void cmMoveCursorDown();
    void cmLeftMouseButtonDown();
    void cmLeftMouseButtonUp();
    void cmMiddleMouseButtonDown();
    void cmMiddleMouseButtonUp();
    void cmRightMouseButtonDown();
    void cmRightMouseButtonUp();
    // The pointer the keys move and click with (tests give their own).
    void setSystemPointer(SystemPointer& systemPointer) { pointer = &systemPointer; }

    // ===== Destination markers and rubber rulers ======================================
    // Starts destination 1..4 (its start at the own ship when asked), or ends it
    // when it is active; its panel opens and closes with it.
    void cmStartDestinationMarker(int number, bool atOwnShip);
    bool getDestinationActive(int number) const;
    void cmOpenDestinationSetupDlg(int number) override;
    void cmSelectRubberRuler1PenSettings() override;
    void cmSelectRubberRuler2PenSettings() override;
    void swapRubberRulerPoints(int number) override;

    // ===== Track commands =============================================================
    void cmStartOwnShipTrack() override;
    void cmOwnShipTrackSetup() override;
    void cmNormalTrackColor() override;
    void cmTrackColorBySpeed() override;
    void cmTrackColorByDepth() override;
    void cmSelectTrackSpeedColorGrade() override;
    void cmSelectTrackSoundingColorGrade() override;
    void cmAllowTrackPointMoving() override;
    void cmStartArpaTargetTrack(std::int32_t id, bool interactive) override;
    void cmStopArpaTargetTrack(std::int32_t id) override;
    // The recorders of the targets end; the tracks of a map go into its "lines.dat"
    // together, with one write and one sync. Ids without a recorder are passed over.
    void endArpaTargetTracks(const std::vector<std::int32_t>& ids) override;
    void cmArpaTrackSetup(int target) override;
    // Every running recorder reads its line from its map again.
    void reloadTrackerLines();

    // ===== Target, CPA and AIS watch-list commands ====================================
    void cmOwnShipSetup() override;
    void cmArpaTargetShipSetup() override;
    void cmChooseVectorLength() override;
    void cmCpaLimitsSetupDlg() override;
    void cmAisAlertsSetup() override;
    void cmOpenArpaTargetDetails(std::int32_t targetId) override;
    void cmModifyArpaTargetName(int id) override;
    bool sendAISMessage(const std::string& text, int destinationMmsi, std::string& errorText) override;
    void updateAisMMSIAlarmState();
    // The first open details window of the target, or null.
    TargetInfoDlg* findTargetInfoDialog(int targetId) const;
    // A place for a new details window (screen pixels): where it is when it
    // covers no window and lies on one monitor, else right of, below, left of or
    // above an open details window, else unchanged.
    RECT suggestTargetInfoDlgPlacement(const RECT& wanted) const;
    // The watch-list alarm's sound (tests give their own).
    void setAisAlarmSound(AlarmSoundPlayer& player) { aisAlarmSound = &player; }

    // ===== Mouse input and editing state ==============================================
    bool mouseMovingAt(const GeoPos& position, MCW& window) override;
    bool leftMouseButtonClickedAt(const GeoPos& position, MCW& window) override;
    bool leftMouseButtonDraggedFrom(const GeoPos& position, MCW& window) override;
    bool leftMouseButtonDraggingAt(const GeoPos& position, MCW& window) override;
    bool leftMouseButtonDraggedTo(const GeoPos& position, MCW& window) override;
    bool getDeleteObjectActive() const override;
    bool trySelectingUserObjectNear(const GeoPos& position, MCW& window) override;
    int getMCWCursorID(const GeoPos& position) override;

    // ===== Drawing commands and the draw toolbox ======================================
    void cmShowDrawToolbox() override;
    void drawToolboxButtonPressed(int buttonId) override;
    void cmStartDrawingNewLine() override;
    void cmStartDrawingSymbols() override;
    void cmStartDrawBitmap() override;

    // ===== Object editing commands ====================================================
    void cmShowLineSettingsDialog() override;
    void cmShowLinePointsDetailsDialog() override;
    void cmShowPointSettingsDialog() override;
    void cmShowBitmapSettingsDialog() override;
    void cmSendDrawObjectToBack() override;
    void cmSendDrawObjectBack() override;
    void cmSendDrawObjectForward() override;
    void cmSendDrawObjectToFront() override;
    void cmDeleteLine() override;
    void cmDeleteLinePoint() override;
    void cmSplitAtLinePoint() override;
    void cmSplitAndDeleteLinePoint() override;
    void cmSmoothenNormalCurrentLine() override;
    void cmSmoothenExtraCurrentLine() override;
    void cmSelectLineSmoothingDist() override;
    void cmDeleteUserPoint() override;
    void cmDeleteBitmap() override;

    // ===== Event marks, manual depth and user-map commands ============================
    void cmPutEventMark();
    void cmPutManuelDepth();
    void cmEventMarkSetup() override;
    void cmUserMapSetup() override;
    void selectFastPlotBackupFolder() override;
    void cmQuitApplication() override;

    // ===== User maps, point and picture dialogs, symbol filters (ZelvoKernalUserMaps.cpp)
    // The stored object an editor of the edit manager works on.
    struct EditedObject {
        std::string mapName;
        std::int32_t id = -1;
        // A line's selected point; -1 none.
        int pointIndex = -1;
    };
    enum class EditedKind { Line, Point, Bitmap };
    // False while no editor of the kind works on a stored object.
    bool getEditedObject(EditedKind kind, EditedObject& object) const;
    // The settings dialog of one stored point; nothing for id -1 or a point not found.
    void editFastPointInfo(const std::string& mapName, std::int32_t pointId);
    // The anchors, scales and note of one stored picture.
    void editFastBitmapInfo(const std::string& mapName, std::int32_t bitmapId);
    // The point list of one stored line (pointIndex -1: none selected).
    void showLinePointsDetails(const std::string& mapName, std::int32_t lineId, int pointIndex);

    // ===== Route commands =============================================================
    void cmShowRouteSetupDialog() override;
    void cmShowRouteSettingsDialog() override;
    void cmShowRouteInfoDialog() override;
    void cmShowEditRouteDetailsDlg() override;
    void cmShowRouteGraph() override;
    void cmStartDrawingNewRoute() override;
    void cmStartEditActiveRouteWP() override;
    void cmStartAppendingActiveRouteWP() override;
    void cmStopEditActiveRoute() override;
    void cmRestartRouteSailing() override;
    void cmSelectNextWP() override;
    void cmSelectPrevWP() override;
    void cmSailBackwards() override;
    void cmReverseRoute() override;

    // ===== Area selection operations ==================================================
    void editSelectedAreaObjects(int objectTypes, bool withQuestion) override;
    void deleteSelectedAreaObjects(int objectTypes, bool withQuestion) override;
    void copySelectedAreaObjects(int objectTypes, bool withQuestion) override;
    void moveSelectedAreaObjects(int objectTypes, bool withQuestion) override;

    // ===== Depth database commands ====================================================
    void cmDepthDBFilter() override;
    void cmExportDepthDBDepths() override;
    void cmImportDepthDBDepths() override;
    void cmImportCommonDepthDBDepths() override;
    void cmExportCommonDepthDBDepths() override;
    bool editDepthDBData(std::int32_t fileOffset) override;
    bool editNearestDepthDBEntry(const GeoPos& position) override;

    // ===== 3D view and depth layers (ZelvoKernal3DView.cpp) ===========================
    // The chart window's depth layers; null before the first chart window.
    MCWDepthLayers* getDepthLayers() const;
    OGLDialog* getOGLDialog() const { return oglDialog; }

private:
    // The new chart window gets its depth layers and filter dialog; an open 3D
    // view follows it.
    void installDepthViews(MCW& window);
    // Half-second step: the own ship into the 3D view.
    void updateOwnShipIn3DView();
    // The cursor position into the 3D view as its cursor point.
    void setChartCursorIn3DView(const GeoPos& position);
    // The mesh check's new mesh into the 3D view.
    void handNewMeshTo3DView();
    // At the kernel's end: the 3D view goes at once.
    void delete3DView();
    // The 3D view's window, or null.
    const QWidget* oglViewWindow() const;
    std::unique_ptr<KernelDepthViews> depthViews;

public:

    // ===== Search-and-rescue commands (ZelvoKernalSar.cpp) =============================
    void cmOpenEditSARPatterDialog() override;
    void cmActivateSAR() override;
    void cmCreateNewSAR() override;
    void cmConvertActiveSARToRoute() override;
    // A pattern centred on the chart (or on the own ship in view) with a spacing
    // from the chart's size and the ship's course; not yet active. The caller owns it.
    SARExpandingSquare* createNewSARExpandingSquare() const;
    // Replaces the active pattern, keeping whether it is being edited (the
    // pattern dialog's Apply).
    void activateSARExpandingSquare(const GeoPos& datum, double approachCourse, double trackSpacing, int loops);
    // The pattern dialog closes itself: the kernel only forgets it.
    void editSARPatternDlgCloses(EditSARPatternDlg* dialog);
    EditSARPatternDlg* getEditSARPatternDialog() const { return editSARPatternDialog; }
    // The pattern's share of the chart window's mouse road, after the edit
    // manager: moves reach a pattern only while it is being edited; a drag the
    // pattern takes refreshes the pattern dialog. True when the pattern took it.
    enum class SARDrag { From, At, To };
    bool offerSARPatternMouseMove(const GeoPos& position, MCW& window);
    bool offerSARPatternDrag(SARDrag step, const GeoPos& position, MCW& window);

    // ===== Tide commands ==============================================================
    void cmTidalGridSparse() override;
    void cmTidalGridNormal() override;
    void cmTidalGridDense() override;
    void cmTidalArrowLengthShort() override;
    void cmTidalArrowLengthNormal() override;
    void cmTidalArrowLengthLong() override;
    void cmShowPOLHydroTidalVector() override;
    void cmShowPOLHydroTidalVectorText() override;
    void cmShowPOLHydroTidalCoverage() override;
    void cmSelectPOLHydroFont() override;
    void cmOpenTidesDialog() override;
    void setCM93e2TidalWaveDlgPortIndex(int port) override;
    // Gives a new presentation library the tidal-stream areas.
    void initializeTidalCalculations(PresLib& library);

private:
    // --- life cycle ---
    // Moves the panel to the point at its default size, which it hands back.
    void placePanel(DisplayCellDialog* panel, int x, int y, int& width, int& height);
    // The frame's client area in screen pixels.
    RECT frameClientRect() const;
    // The windows the hit tests look at, in their order.
    std::vector<const QWidget*> hitTestWindows() const;

    // --- single step ---
    // True when the manual position advanced.
    bool runHalfSecondBlock();
    const PerformanceCounter* pollingCounter = &PerformanceCounter::system();

    // --- view, display, keyboard mouse ---
    void changeAutoHomeOffset(bool fore);
    void selectPalette(int index);
    void moveCursorBy(int dx, int dy);
    // button: 0 left, 1 middle, 2 right.
    void sendMouseButton(int button, bool down);
    SystemPointer* pointer = &SystemPointer::system();
    // The buttons the keys hold down, one bit per button.
    unsigned keyButtonsDown = 0;

    // Ends the active destinations and answers which were active; starts them again.
    std::array<bool, 4> endActiveDestinations();
    void restartDestinations(const std::array<bool, 4>& active);

    void paintFinishedTrack(const std::string& mapName, std::int32_t lineId);
    // The targets whose tracks are being recorded.
    std::vector<std::int32_t> trackedTargets() const;
    void setTrackColorMode(int mode);

    bool isFreeTargetInfoPlace(const RECT& rect) const;
    AlarmSoundPlayer* aisAlarmSound = nullptr;

    // --- command entry ---
    bool handleKeyDown(int key);
    bool handleKeyUp(int key);

    // --- ports ---
    template <class Kind>
    void recreateInstrument(Kind*& instrument, bool panelOpen, void (ZelvoKernal::*togglePanel)(),
                            void (Vessel::*attach)(Kind*));
    // Whether the port's failure to open was reported in this run already: a port
    // of the assignment that did not open.
    bool portFailureReported(int portNo) const;
    std::vector<int> reportedPortFailures;
    // Every instrument to the open ports its registry values name.
    void attachInstrumentsToCommPorts();

    // --- panels ---
    // The two halves of every panel toggle: an open panel is closed (true), a
    // created one is opened and shown; each writes the panel's open flag.
    template <class Panel>
    bool closePanelIfOpen(Panel*& panel, const char* openFlag);
    template <class Panel>
    Panel* showPanel(std::unique_ptr<Panel> panel, const char* openFlag);
    // Lets go of a closed panel: at once, or when the event loop runs next if the
    // panel itself is handling the event that closes it.
    void releasePanel(DisplayCellDialog* panel);
    // The panel whose own close box is being handled.
    DisplayCellDialog* selfClosingPanel = nullptr;
    // Whether the missing tidal-stream library was logged in this run.
    bool tidalStreamsMissingLogged = false;

    // ===== Event marks, route sailing, depth exchange and tides (ZelvoKernalEventMarks.cpp and others)
public:
    // Gives every older user-map file a folder of the first twelve (constructor).
    void validateKDTMapFolder();
    // The area's error text, empty when it was added.
    std::string addTidalArea(PresLib& library, const std::string& dataFile, const std::string& areaName);
    // The tide ports and tidal streams of a new chart window.
    void installTidalLayers(MCW& window);

private:
    // Stores the point in the map and draws it; a failure is shown.
    void storeOwnShipPoint(const std::string& mapName, FastPoint& point);
    // Where the own ship is, for a mark put there; none while the position is
    // not current, and the navigator is told so in a box.
    std::optional<GeoPos> ownShipPositionForMark() const;
    bool routeSailingPossible() const;
    void restartRouteSailingFromVessel();
    void setTidalGridDensity(int density);
    void setTidalArrowLength(int length);
    std::shared_ptr<KernelTidalSwitches> tidalSwitches;

    // ===== Members, in the order the kernel's table gives them =====================
    ZelvoTimer meshCheckTimer{PerformanceCounter::millisecondClock()};
    ZelvoTimer pastHistoryTimer{PerformanceCounter::millisecondClock()};
    ZelvoTimer halfSecondTimer{PerformanceCounter::millisecondClock()};
    ZelvoTimer backupTimer{PerformanceCounter::millisecondClock()};
    KernalFrame& frame;
    QPointer<MCW> activeMCW;
    OGLDialog* oglDialog = nullptr;
    std::vector<ComPort*> openComPorts;
    std::vector<DebugCommPort*> debugCommPortWindows;
    CM93e2TideWaveDlg* cm93e2TideWaveDialog = nullptr;
    GPS* gps = nullptr;
    GPSDialog* gpsDialog = nullptr;
    CursorDialog* cursorDialog = nullptr;
    std::array<DestinationDialog*, 4> destinationDialogs{};
    std::array<RubberRulerDialog*, 2> rubberRulerDialogs{};
    Gyro* gyro = nullptr;
    GyroDialog* gyroDialog = nullptr;
    ScaleDialog* scaleDialog = nullptr;
    TrackTimerDialog* trackTimerDialog = nullptr;
    Arpa* arpa = nullptr;
    ARPADialog* arpaDialog = nullptr;
    Vessel* vessel = nullptr;
    // The current position the route was last navigated from: the ship sailed
    // from there to the next one, seen or not. None after a position set by
    // hand, which the ship did not sail to.
    std::optional<GeoPos> lastNavigatedPosition;
    // What the log said last of the own position (its kind and reason).
    std::string loggedOwnPosition;
    VesselTracker* vesselTracker = nullptr;
    ZelvoTimer ownShipTrackTimer{PerformanceCounter::millisecondClock()};
    // The track-timer panel's refresh, four times a second.
    StepCadence trackTimerCadence{0.25};
    // The own-ship track line the track timer counts from the start of (-1 none).
    std::int32_t timedTrackLineId = -1;
    std::vector<ArpaTargetTracker*> arpaTargetTrackers;
    // What a picture of the tracks drawn aside tells the chart through, on the
    // GUI thread; it outlives the layer.
    QObject trackPictureContext;
    // The recorded tracks, as the chart's view last drew them.
    TrackLayer trackLayer;
    AlarmDlg* alarmDialog = nullptr;
    RaisedAlarms raisedAlarms;
    std::vector<TargetInfoDlg*> targetInfoDialogs;
    EchoSounder* echoSounder = nullptr;
    EchoSounderDialog* echoSounderDialog = nullptr;
    DepthDBSensor* depthDBSensor = nullptr;
    RouteInfoDlg* routeInfoDialog = nullptr;
    AutoPilot* autoPilot = nullptr;
    AutoPilotDialog* autoPilotDialog = nullptr;
    WeatherStation* weatherStation = nullptr;
    WeatherStationDlg* weatherStationDialog = nullptr;
    PISensor* piSensor = nullptr;
    PISensorDlg* piSensorDialog = nullptr;
    RUVEK* ruvek = nullptr;
    RUVEKDlg* ruvekDialog = nullptr;
    COLORREF mapBkColor = 0;
    bool showUserMapProgress = false;
    bool showGridLines = true;
    UserLineAttributes gridLineAttributes{0, 0, ColorRGBA(255, 0, 0, 127)};
    bool showGridValues = true;
    COLORREF gridValueColor = 0x0000FF;
    LogFont gridValueFont;
    bool largeToolboxIcons = true;
    DrawToolboxDialog* drawToolboxDialog = nullptr;
    SARExpandingSquare* activeSARPattern = nullptr;
    EditSARPatternDlg* editSARPatternDialog = nullptr;
    bool newLineCloseLine = false;
    UserLineAttributes newLineAttributes{0, 0, ColorRGBA(255, 0, 0, 127)};
    UserLineBrushAttributes newLineBrushAttributes{-1, ColorRGBA(255, 0, 0, 127), ColorRGBA(32, 0, 0, 127)};
    bool showPOLHydroTidalVector = false;
    bool showPOLHydroTidalVectorText = false;
    bool showPOLHydroTidalCoverage = false;
    TidesDialog* tidesDialog = nullptr;
    bool showCM93e2TidalWaveInfo = true;
    ZelvoPalette* palette = nullptr;
    int screenHeightMM = 289;
    int screenWidthMM = 386;
    // Whether the size is the navigator's (stored or set), not the display's report.
    bool screenSizeStored = false;
    std::array<DestinationMarker*, 4> destinationMarkers{};
    std::array<RubberRuler*, 2> rubberRulers{};
    RectangularAreaSelector* rectangularAreaSelector = nullptr;
    PolygonalAreaSelector* polygonalAreaSelector = nullptr;
    ZelvoMenuDialog* zelvoMenuDialog = nullptr;
    ZelvoTimer positionLoggingTimer{PerformanceCounter::millisecondClock()};
    bool autoUpdateArmed = true;
    int keyRepeatCount = 0;
    ZelvoTimer aisAlarmSoundTimer{PerformanceCounter::millisecondClock()};
};
