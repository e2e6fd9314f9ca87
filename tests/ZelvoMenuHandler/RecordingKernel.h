/*
 * Gives tests of the command dispatcher a kernel whose whole condition is a set of plain fields. A
 * test fills them, runs a command by name or asks for its flags, and then compares the log, whose
 * order is the order in which the operations happened. One macro list names the operations without
 * arguments and is expanded twice, here to declare the mock methods and in the constructor to give
 * them their logging action, so the two stay in step. Neither run() nor flagsOf() clears the log,
 * so a test that runs several commands on one object clears it itself or compares the whole
 * sequence.
 */
#pragma once
// The kernel as the dispatcher sees it, doubled: queries answer from `state`,
// and every operation that acts is recorded in `calls` as its name, with its
// arguments in brackets ("cmHome", "cmDebugCommPort(12)"). The command flags are
// the real ones, computed over the double.
#include "ZelvoMenuHandler/CommandKernel.h"
#include "ZelvoMenuHandler/ZelvoMenuHandler.h"

#include "Instrument/AutoPilot.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "Instrument/PISensor.h"
#include "Instrument/RUVEK.h"
#include "Instrument/WeatherStation.h"
#include "PresLib/PresLibTestSupport.h"
#include "Vessel/DestinationMarker.h"

#include <gmock/gmock.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zelvo::test {

// What the double holds and answers.
struct KernelState {
    // The struct owns the devices and the queries lend out bare pointers, so a field must not be
    // reset while code under test still uses the pointer. A field left empty means that the device
    // is absent.
    std::unique_ptr<GPS> gps;
    std::unique_ptr<Gyro> gyro;
    std::unique_ptr<EchoSounder> echoSounder;
    std::unique_ptr<AutoPilot> autoPilot;
    std::unique_ptr<WeatherStation> weatherStation;
    std::unique_ptr<PISensor> piSensor;
    std::unique_ptr<RUVEK> ruVek;
    // Marker number n sits at index n - 1; an empty slot is a marker that does not exist.
    std::array<std::unique_ptr<DestinationMarker>, 4> destinationMarkers;
    // The presence flags are independent of the objects above: markers can be held while vessel is
    // false, and a test that needs both sets both.
    bool vessel = false;
    bool ownShipTracker = false;
    bool activeSARPattern = false;
    // Holds the numbers of the rulers that exist, so {2} means that ruler 2 is there and ruler 1
    // is not.
    std::set<int> rubberRulers;
    // Being in the set is what "open" means. Logged open commands such as cmOpenGpsDialog do not
    // add to it, so running one twice meets the same state twice.
    std::set<KernelPanel> openPanels;
    std::set<KernelDialog> openDialogs;
    // The braces set the four entries to false. The index is the destination number minus one, and
    // the value counts whether or not the panel is open.
    std::array<bool, 4> destinationPanelShowsEta{};

    // Says only that the window exists; the library it shows is the separate `chart`, and the one
    // may be set without the other.
    bool chartWindow = false;
    // The chart window's library: a Mercator view.
    std::unique_ptr<preslibtest::MercatorFixture> chart;
    // The mode and the palette index are handed over as they stand, without a range check. The
    // logged palette commands such as cmPaletteNight do not change the index.
    int mapMode = 1;
    int paletteIndex = 0;

    // Gates the three editor flags that follow: while this is false the editor queries answer
    // false whatever those flags hold.
    bool editManager = false;
    bool lineEditor = false;
    bool pointEditor = false;
    bool bitmapEditor = false;
    // From here on the editing fields are answered without a look at the edit manager or the
    // editors, so unusual combinations can be set up, such as a line that is ready to delete with
    // no line editor.
    bool readyToDeleteUserLine = false;
    bool readyToDeleteUserLinePoint = false;
    bool readyToSplitUserLinePoint = false;
    bool readyToDeleteUserPoint = false;
    bool readyToDeleteBitmap = false;
    bool lineEditActive = false;
    // Reported even while lineEditActive is false, so the two can be varied separately.
    int lineEditMode = 0;
    bool lineAppendActive = false;
    bool bitmapDrawingActive = false;
    bool routeBeingEdited = false;

    bool fullScreen = false;
    // Changed by the test alone: setMainFrameSingleStepTimerElapse is logged but does not touch
    // it, so the timer type reads the same after such a command.
    int timerType = 3;
    // This switch and the grid and tidal vector and coverage switches below keep their value when
    // the matching command runs, because cmShowUserMapProgress, cmShowGridLines and the like are
    // only logged. A test that wants to see the other position sets the field itself.
    bool showUserMapProgress = false;
    bool gridLines = false;
    bool gridValues = false;
    // Written back by setLargeToolboxIcons, so running a command that calls it changes what the
    // next query answers.
    bool largeToolboxIcons = false;
    bool tidalVector = false;
    bool tidalVectorText = false;
    bool tidalCoverage = false;
    // Like largeToolboxIcons, this one and positionLogging follow their setters.
    bool tideWaveInfo = false;
    bool positionLogging = false;
    // Port number -> {open, debug window open}.
    std::map<int, std::pair<bool, bool>> ports;
    // Commands whose kernel action is not built.
    std::set<std::string> unbuiltCommands;
};

// One of the panels with the panel's destination number, for loops.
inline KernelPanel destinationPanel(int number) {
    // The number must be 1 to 4 and is not checked; 3 reads panels[2], which is Destination3.
    // Listing the values avoids relying on the enumerators being consecutive.
    const KernelPanel panels[] = {KernelPanel::Destination1, KernelPanel::Destination2, KernelPanel::Destination3,
                                  KernelPanel::Destination4};
    return panels[number - 1];
}

// The operations without arguments that only act.
#define ZELVO_RECORDED_COMMANDS(X) \
    X(forceRepaintOfAllObjects) X(resetTriangleAPI) X(refreshWeatherStationWindCells) X(refreshWeatherStationMeteorologicalCells) \
    X(openAlarmDialog) X(closeAlarmDialog) X(cmManuelHome) X(cmHome) \
    X(cmManuelScale) X(cmZoomIn) X(cmZoomOut) X(copyChartToClipboard) \
    X(cmNorthUp) X(cmHeadUp) X(cmActivateAutoHome) X(cmChangeAutoHomeForeOffset) \
    X(cmChangeAutoHomeAftOffset) X(cmSetupMapMouseMapping) X(cmShowGridLines) X(cmSetupGridLine) \
    X(cmShowGridValues) X(cmChooseGridValueFont) X(cmSafetyDepthsSettings) X(cmLightSectorSettings) \
    X(cmChooseChartWindowBkColor) X(cmShowChartBoundaries) X(cmPrintChart) X(cmOpenMapViewTypeGlobalTerrainBase) \
    X(cmOpenMapViewTypeLandBasedTerrainBase) X(cmOpenMapViewTypeMercator) X(cmOpenMapViewTypeCM93e2) X(cmOpenMapViewTypeCMNTMax) \
    X(cmOpen3DView) X(cmShow2D3DDlg) X(cmChooseContourColorGrades) X(cmShowMAXProSupplementarySectionsDlg) \
    X(cmGrabPalette) X(cmPaletteDay) X(cmPaletteDarkDay) X(cmPaletteNight) \
    X(cmPaletteDarkNight) X(cmFullScreen) X(cmSetScreenDimensions) X(cmResetWindowsLayout) \
    X(cmChooseOGLLighting) X(cmChooseOGLTriangleSurfaceColor) X(cmChooseOGLTriangleMeshColor) X(cmChooseOGLSeaSurfaceColor) \
    X(cmSelectSmallCursorIkon) X(cmSelectLargeCursorIkon) X(cmHideCursorIcon) X(cmSetupCursorCrossLine) \
    X(cmSelectCursorLineTypeCross) X(cmSelectCursorLineTypeEBLVRM) X(cmHideCursorCrossLine) X(cmSelectRubberRuler1PenSettings) \
    X(cmSelectRubberRuler2PenSettings) X(cmSetFastPlotTransparency) X(cmChooseTextFont) X(cmShowPointOffsetDialog) \
    X(cmShowUserMapProgress) X(cmManageSymbolFilter) X(cmChooseSymbolFont) X(cmUserMapSetup) \
    X(selectFastPlotBackupFolder) X(cmShowDrawToolbox) X(cmStartDrawingNewLine) X(cmShowLineSettingsDialog) \
    X(cmShowLinePointsDetailsDialog) X(cmStartDrawingSymbols) X(cmShowPointSettingsDialog) X(cmStartDrawBitmap) \
    X(cmShowBitmapSettingsDialog) X(cmSendDrawObjectToBack) X(cmSendDrawObjectBack) X(cmSendDrawObjectForward) \
    X(cmSendDrawObjectToFront) X(cmDeleteLine) X(cmDeleteLinePoint) X(cmSplitAtLinePoint) \
    X(cmSplitAndDeleteLinePoint) X(cmSmoothenNormalCurrentLine) X(cmSmoothenExtraCurrentLine) X(cmSelectLineSmoothingDist) \
    X(cmDeleteUserPoint) X(cmDeleteBitmap) X(cmEventMarkSetup) X(cmNormalTrackColor) \
    X(cmTrackColorBySpeed) X(cmTrackColorByDepth) X(cmSelectTrackSpeedColorGrade) X(cmSelectTrackSoundingColorGrade) \
    X(cmAllowTrackPointMoving) X(cmStartOwnShipTrack) X(cmOwnShipTrackSetup) X(cmDepthDBFilter) \
    X(cmExportDepthDBDepths) X(cmImportDepthDBDepths) X(cmImportCommonDepthDBDepths) X(cmExportCommonDepthDBDepths) \
    X(cmOwnShipSetup) X(cmArpaTargetShipSetup) X(cmChooseVectorLength) X(cmCpaLimitsSetupDlg) \
    X(cmAisAlertsSetup) X(cmOpenEditSARPatterDialog) X(cmActivateSAR) X(cmCreateNewSAR) \
    X(cmConvertActiveSARToRoute) X(cmShowRouteSetupDialog) X(cmShowRouteSettingsDialog) X(cmShowRouteInfoDialog) \
    X(cmShowEditRouteDetailsDlg) X(cmShowRouteGraph) X(cmStartDrawingNewRoute) X(cmStartEditActiveRouteWP) \
    X(cmStartAppendingActiveRouteWP) X(cmStopEditActiveRoute) X(cmRestartRouteSailing) X(cmSelectNextWP) \
    X(cmSelectPrevWP) X(cmSailBackwards) X(cmReverseRoute) X(cmChooseCommportAssign) \
    X(cmGpsManualPos) X(cmGpsManualCourseSpeed) X(cmChooseGPSDatum) X(cmChooseSystemDatum) \
    X(cmPositionFilterSettings) X(editPositionLoggingSettings) X(cmTidalGridSparse) X(cmTidalGridNormal) \
    X(cmTidalGridDense) X(cmTidalArrowLengthShort) X(cmTidalArrowLengthNormal) X(cmTidalArrowLengthLong) \
    X(cmShowPOLHydroTidalVector) X(cmShowPOLHydroTidalVectorText) X(cmShowPOLHydroTidalCoverage) X(cmSelectPOLHydroFont) \
    X(cmOpenTidesDialog) X(cmOpenCM93e2TideWaveDialog) X(cmChooseLanguage) X(cmAbout) \
    X(cmZelvoOnWWW) X(cmFTPUploadSettings) X(cmActivateLogging) X(cmActivateExtraFTPUploadLogging) \
    X(cmManageRegistryFiles) X(cmQuitApplication) X(cmOpenArpaDialog) X(cmOpenCursorDialog) \
    X(cmSelectCursorDialogFont) X(cmSelectCursorDialogBkColor) X(cmSelectCursorTransparency) X(cmOpenGpsDialog) \
    X(cmSelectGPSFont) X(cmSelectGPSBkColor) X(cmSelectGPSTransparency) X(cmOpenGyroDialog) \
    X(cmSelectGyroFont) X(cmSelectGyroBkColor) X(cmSelectGyroTransparency) X(cmShowEchoSounderDialog) \
    X(cmSelectEchoSounderFont) X(cmSelectEchoSounderBkColor) X(cmSelectEchoSounderTransparency) X(cmShowAutoPilotDialog) \
    X(cmSelectAutoPilotFont) X(cmSelectAutoPilotBkColor) X(cmSelectAutoPilotTransparency) X(cmShowWeatherStationDialog) \
    X(cmSelectWeatherStationFont) X(cmSelectWeatherStationBkColor) X(cmSelectWeatherStationTransparency) X(cmShowPISensorDialog) \
    X(cmSelectPISensorFont) X(cmSelectPISensorBkColor) X(cmSelectPISensorTransparency) X(cmShowRuVekDialog) \
    X(cmSelectRuVekFont) X(cmSelectRuVekBkColor) X(cmSelectRuVekTransparency) X(cmShowScaleDialog) \
    X(cmSelectScaleFont) X(cmSelectScaleBkColor) X(cmSelectScaleTransparency) X(cmShowTrackTimerDialog) \
    X(cmSelectTrackTimerFont) X(cmSelectTrackTimerBkColor) X(cmSelectTrackTimerTransparency) X(cmOpenRubberRuler1Dialog) \
    X(cmSelectRubberRuler1DialogFont) X(cmSelectRubberRuler1DialogBkColor) X(cmSelectRubberRuler1Transparency) X(cmOpenRubberRuler2Dialog) \
    X(cmSelectRubberRuler2DialogFont) X(cmSelectRubberRuler2DialogBkColor) X(cmSelectRubberRuler2Transparency) \

// Both helpers at the end of the class make a new ZelvoMenuHandler for the call, so no member of
// the handler carries over from one command to the next. gMock warns about calls that have no
// expectation; a test that finds this noisy can wrap the class in NiceMock, and the default
// actions still run. The blank line above belongs to the macro list: its last row ends in a
// backslash, and without that line the class head would become part of the macro.
class RecordingKernel : public CommandKernel {
public:
    // Public so that a test can alter it between commands; the next query sees the change.
    KernelState state;
    // Filled by the default actions. An operation for which a test supplies its own action is no
    // longer logged, unless that action does so itself.
    std::vector<std::string> calls;

    // `override` in these declarations makes the compiler reject a method whose parameters or
    // constness no longer match CommandKernel, instead of leaving a mock that is never called.
    MOCK_METHOD(void, getCommandCheckAndEnableFlags,
                (const std::string& name, bool& checked, bool& enabled, bool& hasCheckBox), (override));
    MOCK_METHOD(bool, hasCommandHandler, (const std::string& name), (const, override));
    MOCK_METHOD(GPS*, getActiveGPS, (), (override));
    MOCK_METHOD(Gyro*, getGyro, (), (override));
    MOCK_METHOD(EchoSounder*, getEchoSounder, (), (override));
    MOCK_METHOD(AutoPilot*, getAutoPilot, (), (override));
    MOCK_METHOD(WeatherStation*, getWeatherStation, (), (override));
    MOCK_METHOD(PISensor*, getPISensor, (), (override));
    MOCK_METHOD(RUVEK*, getRuVek, (), (override));
    MOCK_METHOD(DestinationMarker*, getDestinationMarker, (int number), (override));
    MOCK_METHOD(bool, hasVessel, (), (const, override));
    MOCK_METHOD(bool, hasOwnShipTracker, (), (const, override));
    MOCK_METHOD(bool, hasActiveSARPattern, (), (const, override));
    MOCK_METHOD(bool, hasRubberRuler, (int number), (const, override));
    MOCK_METHOD(bool, isPanelOpen, (KernelPanel panel), (const, override));
    MOCK_METHOD(bool, isDialogOpen, (KernelDialog dialog), (const, override));
    MOCK_METHOD(bool, hasChartWindow, (), (const, override));
    MOCK_METHOD(PresLib*, getChartPresLib, (), (override));
    MOCK_METHOD(int, getMapMode, (), (const, override));
    MOCK_METHOD(int, getPaletteIndex, (), (const, override));
    MOCK_METHOD(bool, hasEditManager, (), (const, override));
    MOCK_METHOD(bool, hasLineEditor, (), (const, override));
    MOCK_METHOD(bool, hasPointEditor, (), (const, override));
    MOCK_METHOD(bool, hasBitmapEditor, (), (const, override));
    // Has no field in KernelState: the constructor fixes the answer to false, so a test that needs
    // true must set its own ON_CALL.
    MOCK_METHOD(bool, readyToReorderObject, (), (const, override));
    MOCK_METHOD(bool, readyToDeleteUserLine, (), (const, override));
    MOCK_METHOD(bool, readyToDeleteUserLinePoint, (), (const, override));
    MOCK_METHOD(bool, readyToSplitUserLinePoint, (), (const, override));
    MOCK_METHOD(bool, readyToDeleteUserPoint, (), (const, override));
    MOCK_METHOD(bool, readyToDeleteBitmap, (), (const, override));
    MOCK_METHOD(bool, getLineEditActive, (), (const, override));
    MOCK_METHOD(int, getLineEditMode, (), (const, override));
    MOCK_METHOD(bool, getLineAppendActive, (), (const, override));
    MOCK_METHOD(bool, getBitmapDrawingActive, (), (const, override));
    MOCK_METHOD(bool, isRouteBeingEdited, (), (const, override));
    MOCK_METHOD(bool, isFullScreen, (), (const, override));
    MOCK_METHOD(int, getMainFrameSingleStepTimerType, (), (const, override));
    MOCK_METHOD(void, setMainFrameSingleStepTimerElapse, (int milliseconds), (override));
    MOCK_METHOD(bool, getShowUserMapProgress, (), (const, override));
    MOCK_METHOD(bool, getShowGridLines, (), (const, override));
    MOCK_METHOD(bool, getShowGridValues, (), (const, override));
    MOCK_METHOD(bool, getIsLargeToolboxIcons, (), (const, override));
    MOCK_METHOD(void, setLargeToolboxIcons, (bool on), (override));
    MOCK_METHOD(bool, getShowPOLHydroTidalVector, (), (const, override));
    MOCK_METHOD(bool, getShowPOLHydroTidalVectorText, (), (const, override));
    MOCK_METHOD(bool, getShowPOLHydroTidalCoverage, (), (const, override));
    MOCK_METHOD(bool, getShowCM93e2TidalWaveInfo, (), (const, override));
    MOCK_METHOD(void, setShowCM93e2TidalWaveInfo, (bool on), (override));
    MOCK_METHOD(bool, getPositionLoggingStatus, (), (const, override));
    MOCK_METHOD(void, setPositionLoggingStatus, (bool on), (override));
    MOCK_METHOD(void, getEnableAndCheckForDebugCommPort, (int port, bool& open, bool& debugWindowOpen),
                (const, override));
    // Takes a non-const reference, so the caller needs a variable and cannot pass a literal. The
    // log keeps whole numbers only, so two scales that differ after the decimal point look the
    // same in it.
    MOCK_METHOD(void, setMapScale, (double& scale), (override));
    MOCK_METHOD(void, setSymbolSize, (int size), (override));
    MOCK_METHOD(void, cmSetDepthDisplayUnit, (int unit), (override));
    MOCK_METHOD(void, cmArpaTrackSetup, (int target), (override));
    MOCK_METHOD(void, cmDebugCommPort, (int port), (override));
    MOCK_METHOD(void, cmSetupCommPort, (int port), (override));
    MOCK_METHOD(void, cmCloseCommPort, (int port), (override));
    MOCK_METHOD(void, cmOpenDestinationDialog, (int number), (override));
    MOCK_METHOD(void, cmSelectDestinationDialogFont, (int number), (override));
    MOCK_METHOD(void, cmSelectDestinationDialogBkColor, (int number), (override));
    MOCK_METHOD(void, cmSelectDestinationTransparency, (int number), (override));
    MOCK_METHOD(void, cmOpenDestinationSetupDlg, (int number), (override));
    MOCK_METHOD(void, createActiveGPS, (int& kind, bool takeOverState), (override));
    MOCK_METHOD(void, attachInstrumentToCommPortFromRegistry, (Instrument * instrument), (override));
    MOCK_METHOD(void, swapRubberRulerPoints, (int number), (override));
    MOCK_METHOD(bool, getDestinationPanelShowETA, (int number), (const, override));
    MOCK_METHOD(void, setDestinationPanelShowETA, (int number, bool showEta), (override));
// Adding a name to the list is enough to have it both mocked and logged, provided CommandKernel
// has a virtual void method of that name without parameters. An operation with arguments needs a
// declaration above and an action in the constructor by hand; without the action a void mock does
// nothing, and the call would be missing from `calls`.
#define ZELVO_MOCK_COMMAND(name) MOCK_METHOD(void, name, (), (override));
    ZELVO_RECORDED_COMMANDS(ZELVO_MOCK_COMMAND)
#undef ZELVO_MOCK_COMMAND

    RecordingKernel();

    // The real flags of a command over this double.
    std::string flagsOf(const std::string& name);
    // Runs the command through the dispatcher as the kernel's command entry does.
    bool run(const std::string& name) { return ZelvoMenuHandler().doCommand_ExceptionSafe(name, this, false); }
};

} // namespace zelvo::test
