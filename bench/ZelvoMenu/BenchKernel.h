/*
 * Stands in for the real kernel, so that command flags can be looked up without a main frame or an
 * open chart window. A lookup enters through getCommandCheckAndEnableFlags, which hands the object
 * itself to a ZelvoMenuHandler; the handler can then ask back through the CommandKernel overrides.
 * Those answer from constants, from the number passed in, or with pointers to objects the kernel
 * built for itself. No override changes a member, so repeated lookups meet the same kernel answers
 * and no order of calls is needed after construction.
 */
#pragma once
// A kernel for the benchmarks: every panel and dialog open, every instrument,
// marker and ruler there, answers fixed; actions do nothing.
#include "Instrument/AutoPilot.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "Instrument/PISensor.h"
#include "Instrument/RUVEK.h"
#include "Instrument/WeatherStation.h"
#include "PresLib/Mercator.h"
#include "Vessel/DestinationMarker.h"
#include "ZelvoMenuHandler/CommandKernel.h"
#include "ZelvoMenuHandler/ZelvoMenuHandler.h"

#include <array>
#include <memory>
#include <string>

// The class is instantiated directly, so it must override each pure virtual method of
// CommandKernel: one added there stops the benchmark compiling until it has an answer here. A
// changed constant here can change which branches a flag lookup takes, and timings from before and
// after are then no longer comparable.
class BenchKernel : public CommandKernel {
public:
    // Markers carry the numbers 1 to 4 but sit in slots 0 to 3, so marker 3 is in markers[2].
    // getDestinationMarker relies on the same shift by one. The other members are already built by
    // their initialisers when this body runs, while the array still holds null pointers until the
    // loop fills it.
    BenchKernel() {
        for (int n = 1; n <= 4; ++n)
            markers[static_cast<std::size_t>(n - 1)] = std::make_unique<DestinationMarker>(n, nullptr);
    }

    // The kernel owns its instruments and builds them with itself, so their getters have an object
    // to return from the first call on. Building them once here also keeps that cost out of a
    // timed loop that reuses one kernel.
    std::unique_ptr<GPS> gps = std::make_unique<GPS>(0);
    std::unique_ptr<Gyro> gyro = std::make_unique<Gyro>();
    std::unique_ptr<EchoSounder> echoSounder = std::make_unique<EchoSounder>();
    std::unique_ptr<AutoPilot> autoPilot = std::make_unique<AutoPilot>();
    std::unique_ptr<WeatherStation> weatherStation = std::make_unique<WeatherStation>();
    std::unique_ptr<PISensor> piSensor = std::make_unique<PISensor>();
    std::unique_ptr<RUVEK> ruVek = std::make_unique<RUVEK>();
    // Starts as four null pointers and is filled by the constructor. The size must agree with the
    // constructor's loop and with the upper bound in getDestinationMarker.
    std::array<std::unique_ptr<DestinationMarker>, 4> markers;
    // Held by value and handed out by address as a PresLib, so the chart library is there for as
    // long as the kernel is. Declared last, it is destroyed first, before the markers and
    // instruments.
    Mercator library{"SOFTWARE\\Zelvo\\Zelvo-C III\\MapView", nullptr, 520, 320};

    // The three flags are passed on by reference and not set here, so the caller should give them
    // starting values, as the benchmark does with false. What they hold afterwards is the
    // handler's doing.
    void getCommandCheckAndEnableFlags(const std::string& name, bool& checked, bool& enabled,
                                       bool& hasCheckBox) override {
        // A temporary handler is made for each call and gone when the call ends, so its
        // construction is part of what a lookup costs and it carries no members over from one
        // command to the next.
        ZelvoMenuHandler().getCommandCheckAndEnableFlags(name, checked, enabled, hasCheckBox, *this);
    }
    // True for whatever name is given, even one outside the vocabulary, so no command is turned
    // down here for want of a handler.
    bool hasCommandHandler(const std::string& /*name*/) const override { return true; }
    // This and the instrument getters below lend a plain pointer: the kernel keeps ownership, so
    // callers must not delete the object or use the pointer once the kernel is gone.
    GPS* getActiveGPS() override { return gps.get(); }
    Gyro* getGyro() override { return gyro.get(); }
    EchoSounder* getEchoSounder() override { return echoSounder.get(); }
    AutoPilot* getAutoPilot() override { return autoPilot.get(); }
    WeatherStation* getWeatherStation() override { return weatherStation.get(); }
    PISensor* getPISensor() override { return piSensor.get(); }
    RUVEK* getRuVek() override { return ruVek.get(); }
    // Accepts 1 to 4 and gives null for other numbers. The range is tested before the cast because
    // 0 - 1 would turn into a huge unsigned index; so 0 and 5 give null, and 4 gives markers[3].
    DestinationMarker* getDestinationMarker(int number) override {
        return number >= 1 && number <= 4 ? markers[static_cast<std::size_t>(number - 1)].get() : nullptr;
    }
    bool hasVessel() const override { return true; }
    bool hasOwnShipTracker() const override { return true; }
    bool hasActiveSARPattern() const override { return true; }
    // The number is ignored, so a ruler is reported even for a number that no ruler has.
    bool hasRubberRuler(int /*number*/) const override { return true; }
    // Panels and dialogs are reported open whichever one is asked about, and the empty open
    // commands further down do not alter that.
    bool isPanelOpen(KernelPanel /*panel*/) const override { return true; }
    bool isDialogOpen(KernelDialog /*dialog*/) const override { return true; }
    bool hasChartWindow() const override { return true; }
    // The address of a member, hence never null; this agrees with hasChartWindow answering true.
    PresLib* getChartPresLib() override { return &library; }
    void forceRepaintOfAllObjects() override {}
    void resetTriangleAPI() override {}
    int getMapMode() const override { return 1; }
    int getPaletteIndex() const override { return 0; }
    bool hasEditManager() const override { return true; }
    bool hasLineEditor() const override { return true; }
    bool hasPointEditor() const override { return true; }
    bool hasBitmapEditor() const override { return true; }
    // The one yes-or-no query here with a constant false; the neighbouring edit queries answer
    // true.
    bool readyToReorderObject() const override { return false; }
    bool readyToDeleteUserLine() const override { return true; }
    bool readyToDeleteUserLinePoint() const override { return true; }
    bool readyToSplitUserLinePoint() const override { return true; }
    bool readyToDeleteUserPoint() const override { return true; }
    bool readyToDeleteBitmap() const override { return true; }
    // The editing states are answered independently and all hold at once: line editing, appending,
    // bitmap drawing and route editing. Code using this kernel cannot count on them excluding one
    // another.
    bool getLineEditActive() const override { return true; }
    int getLineEditMode() const override { return 1; }
    bool getLineAppendActive() const override { return true; }
    bool getBitmapDrawingActive() const override { return true; }
    bool isRouteBeingEdited() const override { return true; }
    bool isFullScreen() const override { return true; }
    // Stays 3 whatever elapse is set, since the setter below ignores its argument.
    int getMainFrameSingleStepTimerType() const override { return 3; }
    void setMainFrameSingleStepTimerElapse(int /*milliseconds*/) override {}
    bool getShowUserMapProgress() const override { return true; }
    bool getShowGridLines() const override { return true; }
    bool getShowGridValues() const override { return true; }
    bool getIsLargeToolboxIcons() const override { return true; }
    // Setters paired with a query drop their value: after setLargeToolboxIcons(false),
    // getIsLargeToolboxIcons still answers true. The same holds for the tidal wave and position
    // logging setters, so a set followed by a get does not round-trip.
    void setLargeToolboxIcons(bool /*on*/) override {}
    bool getShowPOLHydroTidalVector() const override { return true; }
    bool getShowPOLHydroTidalVectorText() const override { return true; }
    bool getShowPOLHydroTidalCoverage() const override { return true; }
    bool getShowCM93e2TidalWaveInfo() const override { return true; }
    void setShowCM93e2TidalWaveInfo(bool /*on*/) override {}
    bool getPositionLoggingStatus() const override { return true; }
    void setPositionLoggingStatus(bool /*on*/) override {}
    // Covers three cases by port number: port 1 is open without a debug window, port 2 is open
    // with one, and any other port has neither. Both outputs are written on every call, so the
    // caller's earlier values do not survive.
    void getEnableAndCheckForDebugCommPort(int port, bool& open, bool& debugWindowOpen) const override {
        open = port == 1 || port == 2;
        debugWindowOpen = port == 2;
    }
    // The scale comes in by reference but is left as it was, so the caller gets its own value back
    // and the library is not rescaled.
    void setMapScale(double& /*scale*/) override {}
    void setSymbolSize(int /*size*/) override {}
    void cmSetDepthDisplayUnit(int /*unit*/) override {}
    void cmArpaTrackSetup(int /*target*/) override {}
    void cmDebugCommPort(int /*port*/) override {}
    void cmSetupCommPort(int /*port*/) override {}
    void cmCloseCommPort(int /*port*/) override {}
    void cmOpenDestinationDialog(int /*number*/) override {}
    void cmSelectDestinationDialogFont(int /*number*/) override {}
    void cmSelectDestinationDialogBkColor(int /*number*/) override {}
    void cmSelectDestinationTransparency(int /*number*/) override {}
    void cmOpenDestinationSetupDlg(int /*number*/) override {}
    // Neither replaces the GPS nor writes to kind, so a pointer taken earlier from getActiveGPS
    // stays valid across this call.
    void createActiveGPS(int& /*kind*/, bool /*takeOverState*/) override {}
    void attachInstrumentToCommPortFromRegistry(Instrument* /*instrument*/) override {}
    void swapRubberRulerPoints(int /*number*/) override {}
    // Only number 2 answers false, so markers 1, 3 and 4 give one outcome and marker 2 the other.
    // There is no range check: 0 or 7 answers true as well.
    bool getDestinationPanelShowETA(int number) const override { return number != 2; }
    void setDestinationPanelShowETA(int /*number*/, bool /*showEta*/) override {}
    void refreshWeatherStationWindCells() override {}
    void refreshWeatherStationMeteorologicalCells() override {}
    void openAlarmDialog() override {}
    void closeAlarmDialog() override {}
    // From here to the end of the class the commands take no arguments and have empty bodies.
    // Running one leaves the answers above as they were, so a toggle does not flip its check mark.
    void cmManuelHome() override {}
    void cmHome() override {}
    void cmManuelScale() override {}
    void cmZoomIn() override {}
    void cmZoomOut() override {}
    void copyChartToClipboard() override {}
    void cmNorthUp() override {}
    void cmHeadUp() override {}
    void cmActivateAutoHome() override {}
    void cmChangeAutoHomeForeOffset() override {}
    void cmChangeAutoHomeAftOffset() override {}
    void cmSetupMapMouseMapping() override {}
    void cmShowGridLines() override {}
    void cmSetupGridLine() override {}
    void cmShowGridValues() override {}
    void cmChooseGridValueFont() override {}
    void cmSafetyDepthsSettings() override {}
    void cmLightSectorSettings() override {}
    void cmChooseChartWindowBkColor() override {}
    void cmShowChartBoundaries() override {}
    void cmPrintChart() override {}
    void cmOpenMapViewTypeGlobalTerrainBase() override {}
    void cmOpenMapViewTypeLandBasedTerrainBase() override {}
    void cmOpenMapViewTypeMercator() override {}
    void cmOpenMapViewTypeCM93e2() override {}
    void cmOpenMapViewTypeCMNTMax() override {}
    void cmOpen3DView() override {}
    void cmShow2D3DDlg() override {}
    void cmChooseContourColorGrades() override {}
    void cmShowMAXProSupplementarySectionsDlg() override {}
    void cmGrabPalette() override {}
    // The palette commands do not move getPaletteIndex, which remains 0.
    void cmPaletteDay() override {}
    void cmPaletteDarkDay() override {}
    void cmPaletteNight() override {}
    void cmPaletteDarkNight() override {}
    void cmFullScreen() override {}
    void cmSetScreenDimensions() override {}
    void cmResetWindowsLayout() override {}
    void cmChooseOGLLighting() override {}
    void cmChooseOGLTriangleSurfaceColor() override {}
    void cmChooseOGLTriangleMeshColor() override {}
    void cmChooseOGLSeaSurfaceColor() override {}
    void cmSelectSmallCursorIkon() override {}
    void cmSelectLargeCursorIkon() override {}
    void cmHideCursorIcon() override {}
    void cmSetupCursorCrossLine() override {}
    void cmSelectCursorLineTypeCross() override {}
    void cmSelectCursorLineTypeEBLVRM() override {}
    void cmHideCursorCrossLine() override {}
    void cmSelectRubberRuler1PenSettings() override {}
    void cmSelectRubberRuler2PenSettings() override {}
    void cmSetFastPlotTransparency() override {}
    void cmChooseTextFont() override {}
    void cmShowPointOffsetDialog() override {}
    void cmShowUserMapProgress() override {}
    void cmManageSymbolFilter() override {}
    void cmChooseSymbolFont() override {}
    void cmUserMapSetup() override {}
    void selectFastPlotBackupFolder() override {}
    void cmShowDrawToolbox() override {}
    void cmStartDrawingNewLine() override {}
    void cmShowLineSettingsDialog() override {}
    void cmShowLinePointsDetailsDialog() override {}
    void cmStartDrawingSymbols() override {}
    void cmShowPointSettingsDialog() override {}
    void cmStartDrawBitmap() override {}
    void cmShowBitmapSettingsDialog() override {}
    void cmSendDrawObjectToBack() override {}
    void cmSendDrawObjectBack() override {}
    void cmSendDrawObjectForward() override {}
    void cmSendDrawObjectToFront() override {}
    // Deleting or splitting leaves the readyTo answers true, so the same command can be issued any
    // number of times.
    void cmDeleteLine() override {}
    void cmDeleteLinePoint() override {}
    void cmSplitAtLinePoint() override {}
    void cmSplitAndDeleteLinePoint() override {}
    void cmSmoothenNormalCurrentLine() override {}
    void cmSmoothenExtraCurrentLine() override {}
    void cmSelectLineSmoothingDist() override {}
    void cmDeleteUserPoint() override {}
    void cmDeleteBitmap() override {}
    void cmEventMarkSetup() override {}
    void cmNormalTrackColor() override {}
    void cmTrackColorBySpeed() override {}
    void cmTrackColorByDepth() override {}
    void cmSelectTrackSpeedColorGrade() override {}
    void cmSelectTrackSoundingColorGrade() override {}
    void cmAllowTrackPointMoving() override {}
    void cmStartOwnShipTrack() override {}
    void cmOwnShipTrackSetup() override {}
    void cmDepthDBFilter() override {}
    void cmExportDepthDBDepths() override {}
    void cmImportDepthDBDepths() override {}
    void cmImportCommonDepthDBDepths() override {}
    void cmExportCommonDepthDBDepths() override {}
    void cmOwnShipSetup() override {}
    void cmArpaTargetShipSetup() override {}
    void cmChooseVectorLength() override {}
    void cmCpaLimitsSetupDlg() override {}
    void cmAisAlertsSetup() override {}
    void cmOpenEditSARPatterDialog() override {}
    void cmActivateSAR() override {}
    void cmCreateNewSAR() override {}
    void cmConvertActiveSARToRoute() override {}
    void cmShowRouteSetupDialog() override {}
    void cmShowRouteSettingsDialog() override {}
    void cmShowRouteInfoDialog() override {}
    void cmShowEditRouteDetailsDlg() override {}
    void cmShowRouteGraph() override {}
    void cmStartDrawingNewRoute() override {}
    void cmStartEditActiveRouteWP() override {}
    void cmStartAppendingActiveRouteWP() override {}
    // isRouteBeingEdited still answers true after this.
    void cmStopEditActiveRoute() override {}
    void cmRestartRouteSailing() override {}
    void cmSelectNextWP() override {}
    void cmSelectPrevWP() override {}
    void cmSailBackwards() override {}
    void cmReverseRoute() override {}
    void cmChooseCommportAssign() override {}
    void cmGpsManualPos() override {}
    void cmGpsManualCourseSpeed() override {}
    void cmChooseGPSDatum() override {}
    void cmChooseSystemDatum() override {}
    void cmPositionFilterSettings() override {}
    void editPositionLoggingSettings() override {}
    void cmTidalGridSparse() override {}
    void cmTidalGridNormal() override {}
    void cmTidalGridDense() override {}
    void cmTidalArrowLengthShort() override {}
    void cmTidalArrowLengthNormal() override {}
    void cmTidalArrowLengthLong() override {}
    void cmShowPOLHydroTidalVector() override {}
    void cmShowPOLHydroTidalVectorText() override {}
    void cmShowPOLHydroTidalCoverage() override {}
    void cmSelectPOLHydroFont() override {}
    void cmOpenTidesDialog() override {}
    void cmOpenCM93e2TideWaveDialog() override {}
    void cmChooseLanguage() override {}
    void cmAbout() override {}
    void cmZelvoOnWWW() override {}
    void cmFTPUploadSettings() override {}
    void cmActivateLogging() override {}
    void cmActivateExtraFTPUploadLogging() override {}
    void cmManageRegistryFiles() override {}
    // Returns like the others and does not end the process, so a benchmark may run it along with
    // the rest of the commands.
    void cmQuitApplication() override {}
    void cmOpenArpaDialog() override {}
    void cmOpenCursorDialog() override {}
    void cmSelectCursorDialogFont() override {}
    void cmSelectCursorDialogBkColor() override {}
    void cmSelectCursorTransparency() override {}
    void cmOpenGpsDialog() override {}
    void cmSelectGPSFont() override {}
    void cmSelectGPSBkColor() override {}
    void cmSelectGPSTransparency() override {}
    void cmOpenGyroDialog() override {}
    void cmSelectGyroFont() override {}
    void cmSelectGyroBkColor() override {}
    void cmSelectGyroTransparency() override {}
    void cmShowEchoSounderDialog() override {}
    void cmSelectEchoSounderFont() override {}
    void cmSelectEchoSounderBkColor() override {}
    void cmSelectEchoSounderTransparency() override {}
    void cmShowAutoPilotDialog() override {}
    void cmSelectAutoPilotFont() override {}
    void cmSelectAutoPilotBkColor() override {}
    void cmSelectAutoPilotTransparency() override {}
    void cmShowWeatherStationDialog() override {}
    void cmSelectWeatherStationFont() override {}
    void cmSelectWeatherStationBkColor() override {}
    void cmSelectWeatherStationTransparency() override {}
    void cmShowPISensorDialog() override {}
    void cmSelectPISensorFont() override {}
    void cmSelectPISensorBkColor() override {}
    void cmSelectPISensorTransparency() override {}
    void cmShowRuVekDialog() override {}
    void cmSelectRuVekFont() override {}
    void cmSelectRuVekBkColor() override {}
    void cmSelectRuVekTransparency() override {}
    void cmShowScaleDialog() override {}
    void cmSelectScaleFont() override {}
    void cmSelectScaleBkColor() override {}
    void cmSelectScaleTransparency() override {}
    void cmShowTrackTimerDialog() override {}
    void cmSelectTrackTimerFont() override {}
    void cmSelectTrackTimerBkColor() override {}
    void cmSelectTrackTimerTransparency() override {}
    // Opens nothing; the ruler and its panel already count as present through hasRubberRuler and
    // isPanelOpen.
    void cmOpenRubberRuler1Dialog() override {}
    void cmSelectRubberRuler1DialogFont() override {}
    void cmSelectRubberRuler1DialogBkColor() override {}
    void cmSelectRubberRuler1Transparency() override {}
    void cmOpenRubberRuler2Dialog() override {}
    void cmSelectRubberRuler2DialogFont() override {}
    void cmSelectRubberRuler2DialogBkColor() override {}
    void cmSelectRubberRuler2Transparency() override {}
};
