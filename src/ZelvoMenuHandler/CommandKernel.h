#pragma once
// What the command dispatcher and the command flags need of the kernel: its
// command operations, the objects it holds and its display switches. The kernel
// implements this facet; tests drive the dispatcher with a recording double.
//
// Objects the kernel may or may not hold are answered as null pointers or false;
// an operation on an object the kernel does not hold does nothing.
#include <string>

class AutoPilot;
class DestinationMarker;
class EchoSounder;
class GPS;
class Gyro;
class Instrument;
class PISensor;
class PresLib;
class RUVEK;
class WeatherStation;

// The floating panels the kernel opens and closes.
enum class KernelPanel {
    Gps,
    Cursor,
    Gyro,
    Scale,
    TrackTimer,
    RouteInfo,
    EchoSounder,
    AutoPilot,
    WeatherStation,
    PISensor,
    RuVek,
    Destination1,
    Destination2,
    Destination3,
    Destination4,
    RubberRuler1,
    RubberRuler2,
};

// The dialogs and windows besides the panels whose being open a command shows.
enum class KernelDialog {
    View3D,
    CM93e2TideWave,
    TargetList,
    Alarms,
    DrawToolbox,
    SARPatternEdit,
    Tides,
};

class CommandKernel {
public:
    virtual ~CommandKernel() = default;

    // --- command state -------------------------------------------------------
    // The kernel's answer for a command name: ZelvoMenuHandler's flags, with the
    // kernel's own restrictions (see hasCommandHandler).
    virtual void getCommandCheckAndEnableFlags(const std::string& name, bool& checked, bool& enabled,
                                               bool& hasCheckBox) = 0;
    // False while the kernel's action behind the command is not built; such a
    // command answers disabled and the dispatcher refuses it.
    virtual bool hasCommandHandler(const std::string& name) const = 0;

    // --- objects the kernel holds --------------------------------------------
    // The one GPS of the kernel; getGpsNo() is its kind (0 primary, 1 secondary).
    virtual GPS* getActiveGPS() = 0;
    virtual Gyro* getGyro() = 0;
    virtual EchoSounder* getEchoSounder() = 0;
    virtual AutoPilot* getAutoPilot() = 0;
    virtual WeatherStation* getWeatherStation() = 0;
    virtual PISensor* getPISensor() = 0;
    virtual RUVEK* getRuVek() = 0;
    // Destination marker 1 to 4; null for another number or while it does not exist.
    virtual DestinationMarker* getDestinationMarker(int number) = 0;
    virtual bool hasVessel() const = 0;
    // The own-ship tracker exists while the own ship's track is recorded.
    virtual bool hasOwnShipTracker() const = 0;
    virtual bool hasActiveSARPattern() const = 0;
    virtual bool hasRubberRuler(int number) const = 0;
    virtual bool isPanelOpen(KernelPanel panel) const = 0;
    virtual bool isDialogOpen(KernelDialog dialog) const = 0;

    // --- the chart window and its presentation library ------------------------
    virtual bool hasChartWindow() const = 0;
    // The chart window's presentation library; null without a chart window or
    // while the window has no library.
    virtual PresLib* getChartPresLib() = 0;
    // Marks the chart for redrawing; nothing without a chart window.
    virtual void forceRepaintOfAllObjects() = 0;
    // Drops the chart window's triangulation; nothing without a chart window.
    virtual void resetTriangleAPI() = 0;
    // 1 Mercator, 2 CM93 edition 2, 3 global terrain, 4 land-based terrain, 5 NT/MAX.
    virtual int getMapMode() const = 0;
    // The palette's index: 0 day, 1 dark day, 2 night, 3 dark night.
    virtual int getPaletteIndex() const = 0;

    // --- editing ---------------------------------------------------------------
    virtual bool hasEditManager() const = 0;
    // The edit manager's line, point and bitmap editors (only with an edit manager).
    virtual bool hasLineEditor() const = 0;
    virtual bool hasPointEditor() const = 0;
    virtual bool hasBitmapEditor() const = 0;
    virtual bool readyToReorderObject() const = 0;
    virtual bool readyToDeleteUserLine() const = 0;
    virtual bool readyToDeleteUserLinePoint() const = 0;
    virtual bool readyToSplitUserLinePoint() const = 0;
    virtual bool readyToDeleteUserPoint() const = 0;
    virtual bool readyToDeleteBitmap() const = 0;
    virtual bool getLineEditActive() const = 0;
    virtual int getLineEditMode() const = 0;
    virtual bool getLineAppendActive() const = 0;
    virtual bool getBitmapDrawingActive() const = 0;
    virtual bool isRouteBeingEdited() const = 0;

    // --- switches and settings of the kernel ------------------------------------
    virtual bool isFullScreen() const = 0;
    // 2, 3, 4, 5 for a heartbeat of 10, 100, 1000, 5000 ms; 1 for any other.
    virtual int getMainFrameSingleStepTimerType() const = 0;
    virtual void setMainFrameSingleStepTimerElapse(int milliseconds) = 0;
    virtual bool getShowUserMapProgress() const = 0;
    virtual bool getShowGridLines() const = 0;
    virtual bool getShowGridValues() const = 0;
    virtual bool getIsLargeToolboxIcons() const = 0;
    virtual void setLargeToolboxIcons(bool on) = 0;
    virtual bool getShowPOLHydroTidalVector() const = 0;
    virtual bool getShowPOLHydroTidalVectorText() const = 0;
    virtual bool getShowPOLHydroTidalCoverage() const = 0;
    virtual bool getShowCM93e2TidalWaveInfo() const = 0;
    virtual void setShowCM93e2TidalWaveInfo(bool on) = 0;
    virtual bool getPositionLoggingStatus() const = 0;
    virtual void setPositionLoggingStatus(bool on) = 0;
    // Port 1-16 (COM1-COM16) or 0 (the simulated port): whether it is open and
    // whether its debug window is open.
    virtual void getEnableAndCheckForDebugCommPort(int port, bool& open, bool& debugWindowOpen) const = 0;

    // --- operations with an argument -------------------------------------------
    virtual void setMapScale(double& scale) = 0;
    virtual void setSymbolSize(int size) = 0;
    virtual void cmSetDepthDisplayUnit(int unit) = 0;
    virtual void cmArpaTrackSetup(int target) = 0;
    virtual void cmDebugCommPort(int port) = 0;
    virtual void cmSetupCommPort(int port) = 0;
    virtual void cmCloseCommPort(int port) = 0;
    virtual void cmOpenDestinationDialog(int number) = 0;
    virtual void cmSelectDestinationDialogFont(int number) = 0;
    virtual void cmSelectDestinationDialogBkColor(int number) = 0;
    virtual void cmSelectDestinationTransparency(int number) = 0;
    virtual void cmOpenDestinationSetupDlg(int number) = 0;
    // Replaces the GPS by the one of the kind (0 primary, 1 secondary).
    virtual void createActiveGPS(int& kind, bool takeOverState) = 0;
    virtual void attachInstrumentToCommPortFromRegistry(Instrument* instrument) = 0;
    virtual void swapRubberRulerPoints(int number) = 0;
    // Destination panel n's choice between ETA and time to go.
    virtual bool getDestinationPanelShowETA(int number) const = 0;
    virtual void setDestinationPanelShowETA(int number, bool showEta) = 0;
    virtual void refreshWeatherStationWindCells() = 0;
    virtual void refreshWeatherStationMeteorologicalCells() = 0;
    virtual void openAlarmDialog() = 0;
    virtual void closeAlarmDialog() = 0;

    // --- commands --------------------------------------------------------------
    // Chart view and chart window.
    virtual void cmManuelHome() = 0;
    virtual void cmHome() = 0;
    virtual void cmManuelScale() = 0;
    virtual void cmZoomIn() = 0;
    virtual void cmZoomOut() = 0;
    virtual void copyChartToClipboard() = 0;
    virtual void cmNorthUp() = 0;
    virtual void cmHeadUp() = 0;
    virtual void cmActivateAutoHome() = 0;
    virtual void cmChangeAutoHomeForeOffset() = 0;
    virtual void cmChangeAutoHomeAftOffset() = 0;
    virtual void cmSetupMapMouseMapping() = 0;
    virtual void cmShowGridLines() = 0;
    virtual void cmSetupGridLine() = 0;
    virtual void cmShowGridValues() = 0;
    virtual void cmChooseGridValueFont() = 0;
    virtual void cmSafetyDepthsSettings() = 0;
    virtual void cmLightSectorSettings() = 0;
    virtual void cmChooseChartWindowBkColor() = 0;
    virtual void cmShowChartBoundaries() = 0;
    virtual void cmPrintChart() = 0;
    virtual void cmOpenMapViewTypeGlobalTerrainBase() = 0;
    virtual void cmOpenMapViewTypeLandBasedTerrainBase() = 0;
    virtual void cmOpenMapViewTypeMercator() = 0;
    virtual void cmOpenMapViewTypeCM93e2() = 0;
    virtual void cmOpenMapViewTypeCMNTMax() = 0;
    virtual void cmOpen3DView() = 0;
    virtual void cmShow2D3DDlg() = 0;
    virtual void cmChooseContourColorGrades() = 0;
    virtual void cmShowMAXProSupplementarySectionsDlg() = 0;
    virtual void cmGrabPalette() = 0;
    virtual void cmPaletteDay() = 0;
    virtual void cmPaletteDarkDay() = 0;
    virtual void cmPaletteNight() = 0;
    virtual void cmPaletteDarkNight() = 0;
    virtual void cmFullScreen() = 0;
    virtual void cmSetScreenDimensions() = 0;
    virtual void cmResetWindowsLayout() = 0;
    virtual void cmChooseOGLLighting() = 0;
    virtual void cmChooseOGLTriangleSurfaceColor() = 0;
    virtual void cmChooseOGLTriangleMeshColor() = 0;
    virtual void cmChooseOGLSeaSurfaceColor() = 0;
    // Map cursor and rubber rulers.
    virtual void cmSelectSmallCursorIkon() = 0;
    virtual void cmSelectLargeCursorIkon() = 0;
    virtual void cmHideCursorIcon() = 0;
    virtual void cmSetupCursorCrossLine() = 0;
    virtual void cmSelectCursorLineTypeCross() = 0;
    virtual void cmSelectCursorLineTypeEBLVRM() = 0;
    virtual void cmHideCursorCrossLine() = 0;
    virtual void cmSelectRubberRuler1PenSettings() = 0;
    virtual void cmSelectRubberRuler2PenSettings() = 0;
    // User plots, drawing and tracks.
    virtual void cmSetFastPlotTransparency() = 0;
    virtual void cmChooseTextFont() = 0;
    virtual void cmShowPointOffsetDialog() = 0;
    virtual void cmShowUserMapProgress() = 0;
    virtual void cmManageSymbolFilter() = 0;
    virtual void cmChooseSymbolFont() = 0;
    virtual void cmUserMapSetup() = 0;
    virtual void selectFastPlotBackupFolder() = 0;
    virtual void cmShowDrawToolbox() = 0;
    virtual void cmStartDrawingNewLine() = 0;
    virtual void cmShowLineSettingsDialog() = 0;
    virtual void cmShowLinePointsDetailsDialog() = 0;
    virtual void cmStartDrawingSymbols() = 0;
    virtual void cmShowPointSettingsDialog() = 0;
    virtual void cmStartDrawBitmap() = 0;
    virtual void cmShowBitmapSettingsDialog() = 0;
    virtual void cmSendDrawObjectToBack() = 0;
    virtual void cmSendDrawObjectBack() = 0;
    virtual void cmSendDrawObjectForward() = 0;
    virtual void cmSendDrawObjectToFront() = 0;
    virtual void cmDeleteLine() = 0;
    virtual void cmDeleteLinePoint() = 0;
    virtual void cmSplitAtLinePoint() = 0;
    virtual void cmSplitAndDeleteLinePoint() = 0;
    virtual void cmSmoothenNormalCurrentLine() = 0;
    virtual void cmSmoothenExtraCurrentLine() = 0;
    virtual void cmSelectLineSmoothingDist() = 0;
    virtual void cmDeleteUserPoint() = 0;
    virtual void cmDeleteBitmap() = 0;
    virtual void cmEventMarkSetup() = 0;
    virtual void cmNormalTrackColor() = 0;
    virtual void cmTrackColorBySpeed() = 0;
    virtual void cmTrackColorByDepth() = 0;
    virtual void cmSelectTrackSpeedColorGrade() = 0;
    virtual void cmSelectTrackSoundingColorGrade() = 0;
    virtual void cmAllowTrackPointMoving() = 0;
    virtual void cmStartOwnShipTrack() = 0;
    virtual void cmOwnShipTrackSetup() = 0;
    // Depth database.
    virtual void cmDepthDBFilter() = 0;
    virtual void cmExportDepthDBDepths() = 0;
    virtual void cmImportDepthDBDepths() = 0;
    virtual void cmImportCommonDepthDBDepths() = 0;
    virtual void cmExportCommonDepthDBDepths() = 0;
    // Vessel, targets, search and rescue, routes.
    virtual void cmOwnShipSetup() = 0;
    virtual void cmArpaTargetShipSetup() = 0;
    virtual void cmChooseVectorLength() = 0;
    virtual void cmCpaLimitsSetupDlg() = 0;
    virtual void cmAisAlertsSetup() = 0;
    virtual void cmOpenEditSARPatterDialog() = 0;
    virtual void cmActivateSAR() = 0;
    virtual void cmCreateNewSAR() = 0;
    virtual void cmConvertActiveSARToRoute() = 0;
    virtual void cmShowRouteSetupDialog() = 0;
    virtual void cmShowRouteSettingsDialog() = 0;
    virtual void cmShowRouteInfoDialog() = 0;
    virtual void cmShowEditRouteDetailsDlg() = 0;
    virtual void cmShowRouteGraph() = 0;
    virtual void cmStartDrawingNewRoute() = 0;
    virtual void cmStartEditActiveRouteWP() = 0;
    virtual void cmStartAppendingActiveRouteWP() = 0;
    virtual void cmStopEditActiveRoute() = 0;
    virtual void cmRestartRouteSailing() = 0;
    virtual void cmSelectNextWP() = 0;
    virtual void cmSelectPrevWP() = 0;
    virtual void cmSailBackwards() = 0;
    virtual void cmReverseRoute() = 0;
    // Instruments, ports and positions.
    virtual void cmChooseCommportAssign() = 0;
    virtual void cmGpsManualPos() = 0;
    virtual void cmGpsManualCourseSpeed() = 0;
    virtual void cmChooseGPSDatum() = 0;
    virtual void cmChooseSystemDatum() = 0;
    virtual void cmPositionFilterSettings() = 0;
    virtual void editPositionLoggingSettings() = 0;
    // Tides.
    virtual void cmTidalGridSparse() = 0;
    virtual void cmTidalGridNormal() = 0;
    virtual void cmTidalGridDense() = 0;
    virtual void cmTidalArrowLengthShort() = 0;
    virtual void cmTidalArrowLengthNormal() = 0;
    virtual void cmTidalArrowLengthLong() = 0;
    virtual void cmShowPOLHydroTidalVector() = 0;
    virtual void cmShowPOLHydroTidalVectorText() = 0;
    virtual void cmShowPOLHydroTidalCoverage() = 0;
    virtual void cmSelectPOLHydroFont() = 0;
    virtual void cmOpenTidesDialog() = 0;
    virtual void cmOpenCM93e2TideWaveDialog() = 0;
    // Application.
    virtual void cmChooseLanguage() = 0;
    virtual void cmAbout() = 0;
    virtual void cmZelvoOnWWW() = 0;
    virtual void cmFTPUploadSettings() = 0;
    virtual void cmActivateLogging() = 0;
    virtual void cmActivateExtraFTPUploadLogging() = 0;
    virtual void cmManageRegistryFiles() = 0;
    virtual void cmQuitApplication() = 0;
    virtual void cmOpenArpaDialog() = 0;
    // Panels: open or close, and their look.
    virtual void cmOpenCursorDialog() = 0;
    virtual void cmSelectCursorDialogFont() = 0;
    virtual void cmSelectCursorDialogBkColor() = 0;
    virtual void cmSelectCursorTransparency() = 0;
    virtual void cmOpenGpsDialog() = 0;
    virtual void cmSelectGPSFont() = 0;
    virtual void cmSelectGPSBkColor() = 0;
    virtual void cmSelectGPSTransparency() = 0;
    virtual void cmOpenGyroDialog() = 0;
    virtual void cmSelectGyroFont() = 0;
    virtual void cmSelectGyroBkColor() = 0;
    virtual void cmSelectGyroTransparency() = 0;
    virtual void cmShowEchoSounderDialog() = 0;
    virtual void cmSelectEchoSounderFont() = 0;
    virtual void cmSelectEchoSounderBkColor() = 0;
    virtual void cmSelectEchoSounderTransparency() = 0;
    virtual void cmShowAutoPilotDialog() = 0;
    virtual void cmSelectAutoPilotFont() = 0;
    virtual void cmSelectAutoPilotBkColor() = 0;
    virtual void cmSelectAutoPilotTransparency() = 0;
    virtual void cmShowWeatherStationDialog() = 0;
    virtual void cmSelectWeatherStationFont() = 0;
    virtual void cmSelectWeatherStationBkColor() = 0;
    virtual void cmSelectWeatherStationTransparency() = 0;
    virtual void cmShowPISensorDialog() = 0;
    virtual void cmSelectPISensorFont() = 0;
    virtual void cmSelectPISensorBkColor() = 0;
    virtual void cmSelectPISensorTransparency() = 0;
    virtual void cmShowRuVekDialog() = 0;
    virtual void cmSelectRuVekFont() = 0;
    virtual void cmSelectRuVekBkColor() = 0;
    virtual void cmSelectRuVekTransparency() = 0;
    // The scale, track-timer and rubber-ruler look commands stay enabled while
    // their panel is closed: the kernel's handlers must then do nothing.
    virtual void cmShowScaleDialog() = 0;
    virtual void cmSelectScaleFont() = 0;
    virtual void cmSelectScaleBkColor() = 0;
    virtual void cmSelectScaleTransparency() = 0;
    virtual void cmShowTrackTimerDialog() = 0;
    virtual void cmSelectTrackTimerFont() = 0;
    virtual void cmSelectTrackTimerBkColor() = 0;
    virtual void cmSelectTrackTimerTransparency() = 0;
    virtual void cmOpenRubberRuler1Dialog() = 0;
    virtual void cmSelectRubberRuler1DialogFont() = 0;
    virtual void cmSelectRubberRuler1DialogBkColor() = 0;
    virtual void cmSelectRubberRuler1Transparency() = 0;
    virtual void cmOpenRubberRuler2Dialog() = 0;
    virtual void cmSelectRubberRuler2DialogFont() = 0;
    virtual void cmSelectRubberRuler2DialogBkColor() = 0;
    virtual void cmSelectRubberRuler2Transparency() = 0;
};
