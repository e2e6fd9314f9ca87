#include "KernelStates.h"

#include "DepthDB/DepthDB.h"
#include "Exceptions/Logger.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "RouteManager/RouteManager.h"

namespace zelvo::test {

namespace {

void setDepthDB(bool active, bool editing, bool values, bool circles, bool marks, bool coverage) {
    DepthDB::setActive(active);
    DepthDB::setEditDepthDB(editing);
    DepthDB::setShowDepthValues(values);
    DepthDB::setShowDepthCircles(circles);
    DepthDB::setShowDepthMarks(marks);
    DepthDB::setShowCoverage(coverage);
}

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

void makeActiveRoute() {
    FastLine route;
    route.setLineType(LINE_TYPE_ROUTE);
    route.appendPoint(GeoPos(56.0, 10.0));
    route.appendPoint(GeoPos(56.1, 10.2));
    FastPlotDB::addFastLine(FastPlotDB::routeMapName, route);
    RouteManager::getInstance()->setActiveRoute(route.getId());
}

void makeActiveUserMap() { FastPlotDB::setActiveMap(FastPlotDB::createNewMap("Work", 0)); }

void resetLogging() {
    Logger::showLoggingWindow(false);
    // The extra switch changes only while logging is on.
    Logger::enableLogging(true);
    Logger::enableExtraFTPUploadLogging(false);
    Logger::enableLogging(false);
    Logger::setTraceEnabled(false);
}

void setUpBareState(RecordingKernel& kernel) {
    kernel.state = KernelState{};
    kernel.state.timerType = 2;

    KernalSettings& settings = *KernalSettings::getInstance();
    settings.setMapCursorType(0);
    settings.setMapCursorLineType(0);
    settings.setEblVrmGreatCircleMode(false);
    settings.setMapCursorDistanceDecimals(0);
    settings.setMapCursorDistanceUnit(0);
    settings.setMapCursorOwnshipToCursor(true);
    settings.setScaleDialogShowScale(true);
    settings.setWeatherStationSpeedUnit(0);
    settings.setAirAndWaterTemperatureUnit(0);
    settings.setAirPressureUnit(0);
    settings.setAutoBackupInterval(0);
    settings.setIgnoreAlarms(false);
    settings.setRubberRuler1GCMode(false);
    settings.setRubberRuler2GCMode(false);
    settings.setMapCursorShowTime(false);
    settings.setMapCursorShowETA(false);
    settings.setMapCursorShowDepth(false);
    settings.setTrackTimerResetElapsedTimeOnStop(true);
    settings.setWeatherStationShowTempAtmHum(true);
    settings.setShowMapBoundaries(false);
    settings.setLogToConsoleEnabled(false);

    UserPlotSettings::setTrackColorMode(0);
    UserPlotSettings::setSymbolSize(48);
    UserPlotSettings::setDepthDisplayUnit(0);
    UserPlotSettings::setUserPlotTypeShown(0xFFFFFFFF, true);
    UserPlotSettings::setShowTextBackgroundBox(false);
    UserPlotSettings::setAllowMovingTrackPoints(false);

    setDepthDB(false, false, false, false, false, false);

    RouteManager& routes = *RouteManager::getInstance();
    routes.setAutoPilotSource(0);
    routes.setShowEta(false);
    routes.setSailBackwards(false);
    routes.setShowRouteGraph(true);

    resetLogging();
}

void setUpRichState(RecordingKernel& kernel) {
    KernelState& s = kernel.state;
    s = KernelState{};
    s.gps = std::make_unique<GPS>(1);
    s.gps->setPosType(3);
    s.gyro = std::make_unique<Gyro>();
    s.gyro->setHeadingType(2);
    s.echoSounder = std::make_unique<EchoSounder>();
    s.echoSounder->setDepthType(2);
    s.autoPilot = std::make_unique<AutoPilot>();
    s.weatherStation = std::make_unique<WeatherStation>();
    s.piSensor = std::make_unique<PISensor>();
    s.ruVek = std::make_unique<RUVEK>();
    for (int n = 1; n <= 4; ++n) {
        s.destinationMarkers[static_cast<std::size_t>(n - 1)] = std::make_unique<DestinationMarker>(n, nullptr);
        s.destinationMarkers[static_cast<std::size_t>(n - 1)]->setFollowVessel(n == 3);
    }
    s.vessel = true;
    s.ownShipTracker = true;
    s.activeSARPattern = true;
    s.rubberRulers = {1, 2};
    s.openPanels.insert(std::begin(AllPanels), std::end(AllPanels));
    s.openDialogs.insert(std::begin(AllDialogs), std::end(AllDialogs));
    s.destinationPanelShowsEta = {true, true, true, true};

    s.chartWindow = true;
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

    KernalSettings& settings = *KernalSettings::getInstance();
    settings.setMapCursorType(1);
    settings.setMapCursorLineType(2);
    settings.setEblVrmGreatCircleMode(true);
    settings.setMapCursorDistanceDecimals(-1);
    settings.setMapCursorDistanceUnit(3);
    settings.setMapCursorOwnshipToCursor(false);
    settings.setScaleDialogShowScale(false);
    settings.setWeatherStationSpeedUnit(2);
    settings.setAirAndWaterTemperatureUnit(1);
    settings.setAirPressureUnit(3);
    settings.setAutoBackupInterval(1);
    // Alarms raised while they are ignored are not listed.
    settings.addAlarm(AlarmEntry(AlarmKindHeadingInput, 0, "no heading input"));
    settings.setIgnoreAlarms(true);
    settings.setRubberRuler1GCMode(true);
    settings.setRubberRuler2GCMode(false);
    settings.setMapCursorShowTime(false);
    settings.setMapCursorShowETA(true);
    settings.setMapCursorShowDepth(true);
    settings.setTrackTimerResetElapsedTimeOnStop(false);
    settings.setWeatherStationShowTempAtmHum(false);
    settings.setShowMapBoundaries(true);

    UserPlotSettings::setTrackColorMode(2);
    UserPlotSettings::setSymbolSize(36);
    UserPlotSettings::setDepthDisplayUnit(2);
    UserPlotSettings::setUserPlotTypeShown(0xFFFFFFFF, true);
    UserPlotSettings::setUserPlotTypeShown(0x020, false);
    UserPlotSettings::setShowTextBackgroundBox(true);
    UserPlotSettings::setAllowMovingTrackPoints(true);

    setDepthDB(true, false, true, false, true, false);

    makeActiveRoute();
    makeActiveUserMap();
    RouteManager& routes = *RouteManager::getInstance();
    routes.setAutoPilotSource(3);
    routes.setShowEta(true);
    routes.setSailBackwards(true);
    routes.setShowRouteGraph(false);

    Logger::enableLogging(true);
    Logger::setTraceEnabled(true);
    Logger::enableExtraFTPUploadLogging(true);
}

} // namespace zelvo::test
