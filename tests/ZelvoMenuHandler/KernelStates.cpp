/*
 * Puts a RecordingKernel and the settings stores shared by the whole process into known conditions
 * for tests. The two set-up functions first replace the kernel's state outright, then write fixed
 * values through the small apply helpers into the kernel, user-plot, depth and route settings. One
 * gives a sparse state, the other a state with instruments, a chart, an active route and an active
 * user map. Settings live in singletons and static stores, so they outlast the kernel passed in
 * and stay until something else writes them. Order matters where one switch controls whether
 * another call takes effect, as with alarms and logging.
 */
#include "KernelStates.h"

#include "DepthDB/DepthDB.h"
#include "Exceptions/Logger.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "RouteManager/RouteManager.h"

#include <cstdint>

namespace zelvo::test {

namespace {

// Six positional flags of the same type, so a swapped pair compiles silently. Keep the argument
// order in step with the setters below.
void setDepthDB(bool active, bool editing, bool values, bool circles, bool marks, bool coverage) {
    DepthDB::setActive(active);
    DepthDB::setEditDepthDB(editing);
    DepthDB::setShowDepthValues(values);
    DepthDB::setShowDepthCircles(circles);
    DepthDB::setShowDepthMarks(marks);
    DepthDB::setShowCoverage(coverage);
}

// Opened together by setUpRichState. A panel missing from this list stays closed there.
constexpr KernelPanel AllPanels[] = {
    KernelPanel::Gps,          KernelPanel::Cursor,         KernelPanel::Gyro,         KernelPanel::Scale,
    KernelPanel::TrackTimer,   KernelPanel::RouteInfo,      KernelPanel::EchoSounder,  KernelPanel::AutoPilot,
    KernelPanel::WeatherStation, KernelPanel::PISensor,     KernelPanel::RuVek,        KernelPanel::Destination1,
    KernelPanel::Destination2, KernelPanel::Destination3,   KernelPanel::Destination4, KernelPanel::RubberRuler1,
    KernelPanel::RubberRuler2,
};

constexpr KernelDialog AllDialogs[] = {
    KernelDialog::View3D,      KernelDialog::CM93e2TideWave, KernelDialog::TargetList, KernelDialog::Alarms,
    KernelDialog::DrawToolbox, KernelDialog::SARPatternEdit, KernelDialog::Tides,
};

} // namespace

// Stores a two-point route before activating it, because the manager is given only the id and the
// line itself lives in the route map. The id is read from the local object after the store call.
void makeActiveRoute() {
    FastLine route;
    route.setLineType(LINE_TYPE_ROUTE);
    route.appendPoint(GeoPos(56.0, 10.0));
    route.appendPoint(GeoPos(56.1, 10.2));
    FastPlotDB::addFastLine(FastPlotDB::routeMapName, route);
    RouteManager::getInstance()->setActiveRoute(route.getId());
}

// The result of createNewMap goes straight to setActiveMap, so each call asks for another map and
// activates that one.
void makeActiveUserMap() { FastPlotDB::setActiveMap(FastPlotDB::createNewMap("Work", 0)); }

void resetLogging() {
    Logger::showLoggingWindow(false);
    // The extra switch changes only while logging is on.
    Logger::enableLogging(true);
    Logger::enableExtraFTPUploadLogging(false);
    // Has to come after the extra switch is cleared. With logging already off, a leftover extra
    // switch would stay on into the next test.
    Logger::enableLogging(false);
    Logger::setTraceEnabled(false);
}

namespace {

// The kernel settings the command flags read.
struct KernelSettingValues {
    int mapCursorType;
    int mapCursorLineType;
    bool eblVrmGreatCircle;
    int distanceDecimals;
    int distanceUnit;
    bool ownShipToCursor;
    bool scalePanelShowsScale;
    int windSpeedUnit;
    int temperatureUnit;
    int pressureUnit;
    int backupInterval;
    bool ignoreAlarms;
    bool ruler1GreatCircle;
    bool ruler2GreatCircle;
    bool timeToCursor;
    bool etaAtCursor;
    bool depthAtCursor;
    bool resetTrackTimerOnStop;
    bool weatherShowsTempAtmHum;
    bool chartBoundaries;
};

// Writes all twenty fields, so nothing from an earlier set-up survives in these settings. A new
// field needs a setter call here and a value in both set-up functions, since a designated
// initializer that leaves it out compiles and gives zero or false.
void applyKernelSettings(const KernelSettingValues& v) {
    KernalSettings& settings = *KernalSettings::getInstance();
    settings.setMapCursorType(v.mapCursorType);
    settings.setMapCursorLineType(v.mapCursorLineType);
    settings.setEblVrmGreatCircleMode(v.eblVrmGreatCircle);
    settings.setMapCursorDistanceDecimals(v.distanceDecimals);
    settings.setMapCursorDistanceUnit(v.distanceUnit);
    settings.setMapCursorOwnshipToCursor(v.ownShipToCursor);
    settings.setScaleDialogShowScale(v.scalePanelShowsScale);
    settings.setWeatherStationSpeedUnit(v.windSpeedUnit);
    settings.setAirAndWaterTemperatureUnit(v.temperatureUnit);
    settings.setAirPressureUnit(v.pressureUnit);
    settings.setAutoBackupInterval(v.backupInterval);
    settings.setIgnoreAlarms(v.ignoreAlarms);
    settings.setRubberRuler1GCMode(v.ruler1GreatCircle);
    settings.setRubberRuler2GCMode(v.ruler2GreatCircle);
    settings.setMapCursorShowTime(v.timeToCursor);
    settings.setMapCursorShowETA(v.etaAtCursor);
    settings.setMapCursorShowDepth(v.depthAtCursor);
    settings.setTrackTimerResetElapsedTimeOnStop(v.resetTrackTimerOnStop);
    settings.setWeatherStationShowTempAtmHum(v.weatherShowsTempAtmHum);
    settings.setShowMapBoundaries(v.chartBoundaries);
}

// The user-plot settings the command flags read.
void applyUserPlotSettings(int trackColorMode, int symbolSize, int depthUnit, std::uint32_t hiddenKinds,
                           bool textBox, bool moveTrackPoints) {
    UserPlotSettings::setTrackColorMode(trackColorMode);
    UserPlotSettings::setSymbolSize(symbolSize);
    UserPlotSettings::setDepthDisplayUnit(depthUnit);
    // Shows every kind before hiding some, so the result doesn't depend on what was hidden
    // earlier. With hiddenKinds 0x020, all 32 bits are shown first and then bit 5 alone is hidden.
    UserPlotSettings::setUserPlotTypeShown(0xFFFFFFFF, true);
    if (hiddenKinds != 0) UserPlotSettings::setUserPlotTypeShown(hiddenKinds, false);
    UserPlotSettings::setShowTextBackgroundBox(textBox);
    UserPlotSettings::setAllowMovingTrackPoints(moveTrackPoints);
}

void applyRouteSettings(int autoPilotSource, bool showEta, bool sailBackwards, bool routeGraph) {
    RouteManager& routes = *RouteManager::getInstance();
    routes.setAutoPilotSource(autoPilotSource);
    routes.setShowEta(showEta);
    routes.setSailBackwards(sailBackwards);
    routes.setShowRouteGraph(routeGraph);
}

} // namespace

// Replaces the three instruments the state owns and leaves its others alone. The call with 1, 3,
// 2, 2 gives GPS kind 1, position type 3, heading type 2 and depth type 2.
void holdInstruments(KernelState& state, int gpsKind, int posType, int headingType, int depthType) {
    state.gps = std::make_unique<GPS>(gpsKind);
    state.gps->setPosType(posType);
    state.gyro = std::make_unique<Gyro>();
    state.gyro->setHeadingType(headingType);
    state.echoSounder = std::make_unique<EchoSounder>();
    state.echoSounder->setDepthType(depthType);
}

void holdDestinationMarkers(KernelState& state) {
    // Markers are numbered from 1 but stored from 0, so marker 3 sits in slot 2.
    for (int n = 1; n <= 4; ++n)
        state.destinationMarkers[static_cast<std::size_t>(n - 1)] = std::make_unique<DestinationMarker>(n, nullptr);
}

// Relies on the reset before each test for routes, user maps and alarms, as no call here removes
// them.
void setUpBareState(RecordingKernel& kernel) {
    kernel.state = KernelState{};
    kernel.state.timerType = 2;

    // Not simply everything off: four flags are true here and false in the rich state. Only
    // ruler2GreatCircle and timeToCursor have the same value in both.
    applyKernelSettings({.mapCursorType = 0, .mapCursorLineType = 0, .eblVrmGreatCircle = false,
                         .distanceDecimals = 0, .distanceUnit = 0, .ownShipToCursor = true,
                         .scalePanelShowsScale = true, .windSpeedUnit = 0, .temperatureUnit = 0, .pressureUnit = 0,
                         .backupInterval = 0, .ignoreAlarms = false, .ruler1GreatCircle = false,
                         .ruler2GreatCircle = false, .timeToCursor = false, .etaAtCursor = false,
                         .depthAtCursor = false, .resetTrackTimerOnStop = true, .weatherShowsTempAtmHum = true,
                         .chartBoundaries = false});
    // Set directly because KernelSettingValues has no field for it; setUpRichState leaves it as it
    // finds it.
    KernalSettings::getInstance()->setLogToConsoleEnabled(false);
    applyUserPlotSettings(0, 48, 0, 0, false, false);
    setDepthDB(false, false, false, false, false, false);
    applyRouteSettings(0, false, false, true);
    resetLogging();
}

void setUpRichState(RecordingKernel& kernel) {
    KernelState& s = kernel.state;
    // Assigns through the reference, so kernel.state itself is replaced. This must stay first, or
    // it would wipe the values set below.
    s = KernelState{};
    holdInstruments(s, 1, 3, 2, 2);
    s.autoPilot = std::make_unique<AutoPilot>();
    s.weatherStation = std::make_unique<WeatherStation>();
    s.piSensor = std::make_unique<PISensor>();
    s.ruVek = std::make_unique<RUVEK>();
    holdDestinationMarkers(s);
    // This is marker 3. The slot holds a marker only after holdDestinationMarkers has run.
    s.destinationMarkers[2]->setFollowVessel(true);
    s.vessel = true;
    s.ownShipTracker = true;
    s.activeSARPattern = true;
    s.rubberRulers = {1, 2};
    s.openPanels.insert(std::begin(AllPanels), std::end(AllPanels));
    s.openDialogs.insert(std::begin(AllDialogs), std::end(AllDialogs));
    s.destinationPanelShowsEta = {true, true, true, true};

    s.chartWindow = true;
    // The fixture must exist before the library calls below, which go through this pointer.
    s.chart = std::make_unique<preslibtest::MercatorFixture>();
    s.chart->library->applyDetailsLevel(1);
    s.chart->library->setAutoHome(true);
    s.chart->library->setTidalGridDensity(2);
    s.chart->library->setTidalArrowLength(0);
    s.mapMode = 4;
    s.paletteIndex = 2;

    s.editManager = true;
    s.lineEditor = true;
    s.readyToDeleteUserLine = true;
    s.readyToSplitUserLinePoint = true;
    s.readyToDeleteBitmap = true;
    s.lineEditActive = true;
    s.lineEditMode = 1;
    s.routeBeingEdited = true;

    s.fullScreen = true;
    s.timerType = 1;
    s.showUserMapProgress = true;
    s.gridLines = true;
    s.largeToolboxIcons = true;
    s.tidalVectorText = true;
    s.tidalCoverage = true;
    s.tideWaveInfo = true;
    s.positionLogging = true;
    s.ports = {{12, {true, true}}, {0, {true, false}}};

    // Alarms raised while they are ignored are not listed.
    KernalSettings::getInstance()->setIgnoreAlarms(false);
    KernalSettings::getInstance()->addAlarm(AlarmEntry(AlarmKindHeadingInput, 0, "no heading input"));
    // Turns ignoreAlarms on, so it must follow addAlarm. The result is one listed alarm while
    // further alarms are ignored.
    applyKernelSettings({.mapCursorType = 1, .mapCursorLineType = 2, .eblVrmGreatCircle = true,
                         .distanceDecimals = -1, .distanceUnit = 3, .ownShipToCursor = false,
                         .scalePanelShowsScale = false, .windSpeedUnit = 2, .temperatureUnit = 1, .pressureUnit = 3,
                         .backupInterval = 1, .ignoreAlarms = true, .ruler1GreatCircle = true,
                         .ruler2GreatCircle = false, .timeToCursor = false, .etaAtCursor = true,
                         .depthAtCursor = true, .resetTrackTimerOnStop = false, .weatherShowsTempAtmHum = false,
                         .chartBoundaries = true});
    applyUserPlotSettings(2, 36, 2, 0x020, true, true);
    // Active, values and marks are on; editing, circles and coverage are off. Neighbouring flags
    // differ, so reading the wrong one gives a different answer.
    setDepthDB(true, false, true, false, true, false);

    makeActiveRoute();
    makeActiveUserMap();
    applyRouteSettings(3, true, true, false);

    // Logging goes on first so that the extra switch below can take effect.
    Logger::enableLogging(true);
    Logger::setTraceEnabled(true);
    Logger::enableExtraFTPUploadLogging(true);
}

} // namespace zelvo::test
