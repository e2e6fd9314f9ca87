/*
 * Installs the default behaviour of the doubled kernel, so a test can run commands without
 * declaring expectations first. The lambdas capture the object and look at `state` when they are
 * called, not when they are installed, so a field changed between two calls shows in the next
 * answer. Setters whose effect can be queried write the field their getter reads before they log
 * the call. The command flags come from a fresh ZelvoMenuHandler that queries this same object, so
 * a flag computation calls back into the answers set up here.
 */
#include "RecordingKernel.h"

namespace zelvo::test {

using ::testing::_;
using ::testing::Return;

namespace {

// The bool overload is needed beside this one: without it a bool would promote to int and be
// logged as "(1)". With both, 12 gives "cmDebugCommPort(12)" and true gives
// "setLargeToolboxIcons(true)".
std::string withArgument(const char* name, int argument) { return std::string(name) + "(" + std::to_string(argument) + ")"; }
std::string withArgument(const char* name, bool argument) { return std::string(name) + (argument ? "(true)" : "(false)"); }

} // namespace

// ON_CALL only says what a call does when it happens; it does not require the call. A test can
// still place its own ON_CALL or EXPECT_CALL on a method afterwards, and the later action wins
// over the one set here.
RecordingKernel::RecordingKernel() {
    // The three references are passed straight through, so the caller's variables receive what the
    // real handler writes.
    ON_CALL(*this, getCommandCheckAndEnableFlags(_, _, _, _))
        .WillByDefault([this](const std::string& name, bool& checked, bool& enabled, bool& hasCheckBox) {
            ZelvoMenuHandler().getCommandCheckAndEnableFlags(name, checked, enabled, hasCheckBox, *this);
        });
    // A command counts as built unless its name is listed, so the empty default set answers true
    // for any name.
    ON_CALL(*this, hasCommandHandler(_)).WillByDefault([this](const std::string& name) {
        return !state.unbuiltCommands.contains(name);
    });

    // The getters lend raw pointers and `state` stays the owner. An empty unique_ptr gives null,
    // which is how a device that is not there is expressed.
    ON_CALL(*this, getActiveGPS()).WillByDefault([this] { return state.gps.get(); });
    ON_CALL(*this, getGyro()).WillByDefault([this] { return state.gyro.get(); });
    ON_CALL(*this, getEchoSounder()).WillByDefault([this] { return state.echoSounder.get(); });
    ON_CALL(*this, getAutoPilot()).WillByDefault([this] { return state.autoPilot.get(); });
    ON_CALL(*this, getWeatherStation()).WillByDefault([this] { return state.weatherStation.get(); });
    ON_CALL(*this, getPISensor()).WillByDefault([this] { return state.piSensor.get(); });
    ON_CALL(*this, getRuVek()).WillByDefault([this] { return state.ruVek.get(); });
    // Markers are numbered from 1 and stored from 0, so number 4 reads index 3. Numbers outside 1
    // to 4, such as 0 or 5, answer null like an empty slot.
    ON_CALL(*this, getDestinationMarker(_)).WillByDefault([this](int number) -> DestinationMarker* {
        return number >= 1 && number <= 4 ? state.destinationMarkers[number - 1].get() : nullptr;
    });
    ON_CALL(*this, hasVessel()).WillByDefault([this] { return state.vessel; });
    ON_CALL(*this, hasOwnShipTracker()).WillByDefault([this] { return state.ownShipTracker; });
    ON_CALL(*this, hasActiveSARPattern()).WillByDefault([this] { return state.activeSARPattern; });
    ON_CALL(*this, hasRubberRuler(_)).WillByDefault([this](int number) { return state.rubberRulers.contains(number); });
    ON_CALL(*this, isPanelOpen(_)).WillByDefault([this](KernelPanel panel) { return state.openPanels.contains(panel); });
    ON_CALL(*this, isDialogOpen(_)).WillByDefault([this](KernelDialog dialog) {
        return state.openDialogs.contains(dialog);
    });
    // The number must be 1 to 4 here: it is turned into index 0 to 3 without a range test, unlike
    // in getDestinationMarker.
    ON_CALL(*this, getDestinationPanelShowETA(_)).WillByDefault([this](int number) {
        return state.destinationPanelShowsEta[static_cast<std::size_t>(number - 1)];
    });

    ON_CALL(*this, hasChartWindow()).WillByDefault([this] { return state.chartWindow; });
    // This does not look at state.chartWindow, so a test can have a chart window that is open but
    // has no library yet.
    ON_CALL(*this, getChartPresLib()).WillByDefault([this]() -> PresLib* {
        return state.chart ? state.chart->library.get() : nullptr;
    });
    ON_CALL(*this, getMapMode()).WillByDefault([this] { return state.mapMode; });
    ON_CALL(*this, getPaletteIndex()).WillByDefault([this] { return state.paletteIndex; });

    ON_CALL(*this, hasEditManager()).WillByDefault([this] { return state.editManager; });
    // An editor exists only together with the edit manager: setting state.lineEditor alone still
    // answers false.
    ON_CALL(*this, hasLineEditor()).WillByDefault([this] { return state.editManager && state.lineEditor; });
    ON_CALL(*this, hasPointEditor()).WillByDefault([this] { return state.editManager && state.pointEditor; });
    ON_CALL(*this, hasBitmapEditor()).WillByDefault([this] { return state.editManager && state.bitmapEditor; });
    // No draw object can be reordered.
    ON_CALL(*this, readyToReorderObject()).WillByDefault(Return(false));
    // These answers are not tied to the editors above; a test that wants a consistent picture has
    // to set both.
    ON_CALL(*this, readyToDeleteUserLine()).WillByDefault([this] { return state.readyToDeleteUserLine; });
    ON_CALL(*this, readyToDeleteUserLinePoint()).WillByDefault([this] { return state.readyToDeleteUserLinePoint; });
    ON_CALL(*this, readyToSplitUserLinePoint()).WillByDefault([this] { return state.readyToSplitUserLinePoint; });
    ON_CALL(*this, readyToDeleteUserPoint()).WillByDefault([this] { return state.readyToDeleteUserPoint; });
    ON_CALL(*this, readyToDeleteBitmap()).WillByDefault([this] { return state.readyToDeleteBitmap; });
    ON_CALL(*this, getLineEditActive()).WillByDefault([this] { return state.lineEditActive; });
    ON_CALL(*this, getLineEditMode()).WillByDefault([this] { return state.lineEditMode; });
    ON_CALL(*this, getLineAppendActive()).WillByDefault([this] { return state.lineAppendActive; });
    ON_CALL(*this, getBitmapDrawingActive()).WillByDefault([this] { return state.bitmapDrawingActive; });
    ON_CALL(*this, isRouteBeingEdited()).WillByDefault([this] { return state.routeBeingEdited; });

    ON_CALL(*this, isFullScreen()).WillByDefault([this] { return state.fullScreen; });
    ON_CALL(*this, getMainFrameSingleStepTimerType()).WillByDefault([this] { return state.timerType; });
    ON_CALL(*this, getShowUserMapProgress()).WillByDefault([this] { return state.showUserMapProgress; });
    ON_CALL(*this, getShowGridLines()).WillByDefault([this] { return state.gridLines; });
    ON_CALL(*this, getShowGridValues()).WillByDefault([this] { return state.gridValues; });
    ON_CALL(*this, getIsLargeToolboxIcons()).WillByDefault([this] { return state.largeToolboxIcons; });
    ON_CALL(*this, getShowPOLHydroTidalVector()).WillByDefault([this] { return state.tidalVector; });
    ON_CALL(*this, getShowPOLHydroTidalVectorText()).WillByDefault([this] { return state.tidalVectorText; });
    ON_CALL(*this, getShowPOLHydroTidalCoverage()).WillByDefault([this] { return state.tidalCoverage; });
    ON_CALL(*this, getShowCM93e2TidalWaveInfo()).WillByDefault([this] { return state.tideWaveInfo; });
    ON_CALL(*this, getPositionLoggingStatus()).WillByDefault([this] { return state.positionLogging; });
    // Both outputs are written on each call, and a port without an entry reads as closed with no
    // debug window. With {12, {true, false}} in the map, port 12 gives open = true and
    // debugWindowOpen = false. Looking up with find keeps a query from adding ports to the map.
    ON_CALL(*this, getEnableAndCheckForDebugCommPort(_, _, _))
        .WillByDefault([this](int port, bool& open, bool& debugWindowOpen) {
            const auto it = state.ports.find(port);
            open = it != state.ports.end() && it->second.first;
            debugWindowOpen = it != state.ports.end() && it->second.second;
        });

    // Operations that act are recorded; the switches the double answers change too.
    ON_CALL(*this, setLargeToolboxIcons(_)).WillByDefault([this](bool on) {
        state.largeToolboxIcons = on;
        calls.push_back(withArgument("setLargeToolboxIcons", on));
    });
    ON_CALL(*this, setShowCM93e2TidalWaveInfo(_)).WillByDefault([this](bool on) {
        state.tideWaveInfo = on;
        calls.push_back(withArgument("setShowCM93e2TidalWaveInfo", on));
    });
    ON_CALL(*this, setPositionLoggingStatus(_)).WillByDefault([this](bool on) {
        state.positionLogging = on;
        calls.push_back(withArgument("setPositionLoggingStatus", on));
    });
    // The scale is cut to a whole number for the log, so 2500.9 is recorded as
    // "setMapScale(2500)"; the caller's variable is left as it was.
    ON_CALL(*this, setMapScale(_)).WillByDefault([this](double& scale) {
        calls.push_back(withArgument("setMapScale", static_cast<int>(scale)));
    });
    // The assignment destroys the GPS held before, so a pointer taken earlier from getActiveGPS
    // must not be used after this call. takeOverState is only logged: nothing is copied from the
    // old GPS. Kind 1 with true gives "createActiveGPS(1,true)".
    ON_CALL(*this, createActiveGPS(_, _)).WillByDefault([this](int& kind, bool takeOverState) {
        state.gps = std::make_unique<GPS>(kind);
        calls.push_back("createActiveGPS(" + std::to_string(kind) + (takeOverState ? ",true)" : ",false)"));
    });
    // The instrument is compared with the GPS held at the time of the call, so after
    // createActiveGPS the new one is recognised. Another instrument is logged as "(?)", which
    // makes a wrong argument visible in the comparison of `calls`.
    ON_CALL(*this, attachInstrumentToCommPortFromRegistry(_)).WillByDefault([this](Instrument* instrument) {
        calls.push_back(instrument == state.gps.get() ? "attachInstrumentToCommPortFromRegistry(gps)"
                                                      : "attachInstrumentToCommPortFromRegistry(?)");
    });
    // Uses the same shift as the getter, so number 2 writes index 1 and is read back from there;
    // the number must be 1 to 4.
    ON_CALL(*this, setDestinationPanelShowETA(_, _)).WillByDefault([this](int number, bool showEta) {
        state.destinationPanelShowsEta[static_cast<std::size_t>(number - 1)] = showEta;
        calls.push_back("setDestinationPanelShowETA(" + std::to_string(number) + (showEta ? ",true)" : ",false)"));
    });
// #name turns the method's name into the logged text, so the two cannot differ. These operations
// are logged and change nothing in `state`.
#define ZELVO_RECORD_WITH_INT(name) \
    ON_CALL(*this, name(_)).WillByDefault([this](int argument) { calls.push_back(withArgument(#name, argument)); });
    ZELVO_RECORD_WITH_INT(setMainFrameSingleStepTimerElapse)
    ZELVO_RECORD_WITH_INT(setSymbolSize)
    ZELVO_RECORD_WITH_INT(cmSetDepthDisplayUnit)
    ZELVO_RECORD_WITH_INT(cmArpaTrackSetup)
    ZELVO_RECORD_WITH_INT(cmDebugCommPort)
    ZELVO_RECORD_WITH_INT(cmSetupCommPort)
    ZELVO_RECORD_WITH_INT(cmCloseCommPort)
    ZELVO_RECORD_WITH_INT(cmOpenDestinationDialog)
    ZELVO_RECORD_WITH_INT(cmSelectDestinationDialogFont)
    ZELVO_RECORD_WITH_INT(cmSelectDestinationDialogBkColor)
    ZELVO_RECORD_WITH_INT(cmSelectDestinationTransparency)
    ZELVO_RECORD_WITH_INT(cmOpenDestinationSetupDlg)
    ZELVO_RECORD_WITH_INT(swapRubberRulerPoints)
#undef ZELVO_RECORD_WITH_INT
#define ZELVO_RECORD_COMMAND(name) ON_CALL(*this, name()).WillByDefault([this] { calls.push_back(#name); });
    ZELVO_RECORDED_COMMANDS(ZELVO_RECORD_COMMAND)
#undef ZELVO_RECORD_COMMAND
}

// Asks the handler directly instead of going through the mocked method of the same name, so an
// expectation set on that method neither counts this call nor changes the result. The letters have
// fixed places: an enabled command with an unticked check box reads "-eb".
std::string RecordingKernel::flagsOf(const std::string& name) {
    // Starting from false means that a flag the handler leaves unwritten shows as '-'.
    bool checked = false;
    bool enabled = false;
    bool hasCheckBox = false;
    ZelvoMenuHandler().getCommandCheckAndEnableFlags(name, checked, enabled, hasCheckBox, *this);
    return std::string{checked ? 'c' : '-', enabled ? 'e' : '-', hasCheckBox ? 'b' : '-'};
}

} // namespace zelvo::test
