// The kernel's life: construction, initialisation, the window layout, the
// screen size, the repaint helpers, the hit tests over its windows and
// destruction.
#include "ZelvoKernal/ZelvoKernal.h"

#include "AISReceiver/Arpa.h"
#include "ChartEngineDialogs/CM93e2TideWaveDlg.h"
#include "Exceptions/Logger.h"
#include "FastPlotEditor/DrawToolboxDialog.h"
#include "FastPlot/UserPlotSettings.h"
#include "GuiUtility/APIUtility.h"
#include "GuiUtility/WinGeometry.h"
#include "Instrument/AutoPilot.h"
#include "Instrument/DepthDBSensor.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "Instrument/PISensor.h"
#include "Instrument/RUVEK.h"
#include "Instrument/WeatherStation.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/AreaSelectors.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/RubberRuler.h"
#include "MDIChildWnd/ZelvoPalette.h"
#include "Panels/CursorDialog.h"
#include "Panels/DestinationDialog.h"
#include "Panels/EchoSounderDialog.h"
#include "Panels/GPSDialog.h"
#include "Panels/GyroDialog.h"
#include "Panels/InstrumentStatusPanels.h"
#include "Panels/RouteInfoDlg.h"
#include "Panels/RubberRulerDialog.h"
#include "Panels/ScaleDialog.h"
#include "Panels/TrackTimerDialog.h"
#include "Panels/WeatherStationDlg.h"
#include "Panels/ZelvoMenuDialog.h"
#include "PortDialogs/DebugCommPort.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "RouteManager/RouteManager.h"
#include "Sar/SARExpandingSquare.h"
#include "SetupDialogs/DisplaySettingsDialogs.h"
#include "SetupDialogs/TidesDialog.h"
#include "TargetWindows/ARPADialog.h"
#include "TargetWindows/AlarmDlg.h"
#include "TargetWindows/TargetInfoDlg.h"
#include "Tracker/ArpaTargetTracker.h"
#include "Tracker/VesselTracker.h"
#include "Vessel/DestinationMarker.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "ZelvoKernal/KernalChartExtras.h"
#include "ZelvoKernal/KernalFrame.h"
#include "ZelvoKernal/KernelDepthViews.h"
#include "platform/WindowPlacement.h"

#include <QDialog>
#include <QMainWindow>

#include <string>
#include <vector>

namespace {

bool openFlag(const char* name) {
    bool open = false;
    readRegistryBool(ProductRegistryKey, name, open);
    return open;
}

constexpr const char* DestinationOpenFlags[4] = {"Destination 1 Dialog open", "Destination 2 Dialog open",
                                                 "Destination 3 Dialog open", "Destination 4 Dialog open"};

// The window of a dialog object, when it has one.
const QWidget* windowOf(const zelvo::platform::Dialog* dialog) { return dialog ? dialog->window() : nullptr; }

template <class T>
void deleteAndClear(T*& object) {
    delete object;
    object = nullptr;
}

} // namespace

ZelvoKernal::ZelvoKernal(KernalFrame& mainFrame) : frame(mainFrame) {
    ZELVO_TRACE("ZelvoKernal::ZelvoKernal");
    removeCM93e3Menus();
    validateKDTMapFolder();
    // The chart shows a picture of the tracks drawn aside as soon as it is done.
    trackLayer.drawAside([this] {
        QMetaObject::invokeMethod(
            &trackPictureContext, [this] {
                if (activeMCW) activeMCW->update();
            },
            Qt::QueuedConnection);
    });
}

ZelvoKernal::~ZelvoKernal() {
    ZELVO_TRACE("ZelvoKernal::~ZelvoKernal");
    // The tides dialog works on the chart window's tidal streams: it goes first.
    closeTidesDialog();
    deleteAndClear(vesselTracker);
    // The targets' tracks go into their maps' "lines.dat" together, with one write
    // and one sync a map, not one each: a busy harbour closes without a wait.
    endArpaTargetTracks(trackedTargets());

    closeAllCommPorts();
    for (DebugCommPort* monitor : debugCommPortWindows) delete monitor;
    debugCommPortWindows.clear();

    // Every observer of the vessel ends before the vessel. The chart window goes
    // with the kernel: it and its library call the kernel to the last.
    for (DestinationMarker*& marker : destinationMarkers) deleteAndClear(marker);
    if (arpa) arpa->setVessel(nullptr);
    // The rulers, the area selectors and the upload leave the window before it goes.
    for (RubberRuler*& ruler : rubberRulers) deleteAndClear(ruler);
    deleteAndClear(rectangularAreaSelector);
    deleteAndClear(polygonalAreaSelector);
    chartExtras.reset();
    if (MCW* chart = getActiveMCW()) {
        activeMCW = nullptr;
        QMainWindow* main = frame.mainWindow();
        if (main && main->centralWidget() == chart) main->takeCentralWidget();
        delete chart;
    }
    deleteAndClear(depthDBSensor);
    deleteAndClear(vessel);

    // Every panel and window, before the instruments they observe.
    deleteAndClear(scaleDialog);
    deleteAndClear(trackTimerDialog);
    for (DestinationDialog*& panel : destinationDialogs) deleteAndClear(panel);
    deleteAndClear(cursorDialog);
    deleteAndClear(echoSounderDialog);
    deleteAndClear(gyroDialog);
    delete3DView();
    deleteAndClear(gpsDialog);
    deleteAndClear(zelvoMenuDialog);
    deleteAndClear(arpaDialog);
    deleteAndClear(alarmDialog);
    deleteAndClear(cm93e2TideWaveDialog);
    for (TargetInfoDlg* dialog : targetInfoDialogs) delete dialog;
    targetInfoDialogs.clear();
    for (RubberRulerDialog*& panel : rubberRulerDialogs) deleteAndClear(panel);
    deleteAndClear(routeInfoDialog);
    deleteAndClear(autoPilotDialog);
    deleteAndClear(weatherStationDialog);
    deleteAndClear(piSensorDialog);
    deleteAndClear(ruvekDialog);
    // Panels that closed themselves and wait for the event loop to delete them.
    for (DisplayCellDialog* panel : getDialogs()) panel->forgetHost();

    deleteAllInstruments();

    deleteAndClear(palette);
    // The search-pattern dialog goes before its pattern (the toggle closes it).
    if (editSARPatternDialog) cmOpenEditSARPatterDialog();
    deleteAndClear(activeSARPattern);
    UserPlotSettings::releaseAll();
}

// --- initialisation ------------------------------------------------------------------

void ZelvoKernal::initialize() {
    ZELVO_TRACE("ZelvoKernal::initialize");
    if (openFlag("CM93e2 TidalDlg open") && hasCommandHandler("cmd_SHOW_CM93E2TIDALDIALOG"))
        cmOpenCM93e2TideWaveDialog();
    if (openFlag("SOFTWARE\\Zelvo\\Zelvo-C III\\Zelvo Menu")) cmOpenZelvoMenuDialog();
    if (openFlag("Gyro Dialog open")) cmOpenGyroDialog();
    if (openFlag("EchoSounder Dialog open")) cmShowEchoSounderDialog();
    if (openFlag("AutoPilot Dialog open")) cmShowAutoPilotDialog();
    if (openFlag("Weather Station Dialog open")) cmShowWeatherStationDialog();
    if (openFlag("PI Sensor Dialog open")) cmShowPISensorDialog();
    if (openFlag("RUVEK Dialog open")) cmShowRuVekDialog();
    const bool targetListOpen = openFlag("ARPA Dialog open");

    recreateCommPortsAndInstruments();
    // The target list needs its instrument, which exists only from here on.
    if (targetListOpen && !arpaDialog) cmOpenArpaDialog();

    vessel = new Vessel(gps, gyro, echoSounder, autoPilot, weatherStation, piSensor, ruvek);
    vessel->createSymbol(StaticMovingObjectSettings::getInstance()->getOwnShipSettings());
    if (gps) gps->attachObserver(vessel);
    if (gyro) gyro->attachObserver(static_cast<VesselGyroObserver*>(vessel));
    if (arpa) arpa->setVessel(vessel);
    if (echoSounder) echoSounder->attachObserver(vessel);
    if (autoPilot) autoPilot->attachObserver(static_cast<VesselAutoPilotObserver*>(vessel));
    if (weatherStation) weatherStation->attachObserver(vessel);
    if (piSensor) piSensor->attachObserver(vessel);
    if (ruvek) ruvek->attachObserver(vessel);
    // The soundings are placed where the vessel says the ship is.
    createDepthDBSensor();

    if (openFlag("Cursor Dialog open")) cmOpenCursorDialog();
    for (int n = 1; n <= 4; ++n)
        if (openFlag(DestinationOpenFlags[n - 1])) cmOpenDestinationDialog(n);
    if (RouteManager::getInstance()->getActiveRoute() != -1 && hasCommandHandler("cmd_SHOW_ROUTEINFODIALOG"))
        cmShowRouteInfoDialog();
    if (openFlag("Scale Dialog open")) cmShowScaleDialog();
    if (openFlag("TrackTimer Dialog open")) cmShowTrackTimerDialog();

    readSettingsFromRegistry();
    // The 3D view shows the chart window's surface: it reopens once that window exists.
    if (openFlag("OpenGL Dialog open")) cmOpen3DView();

    if (openFlag("GPS Dialog open")) cmOpenGpsDialog();
    if (!isDialogsAutolayoutPerformed()) cmResetWindowsLayout();
    if (KernalSettings::getInstance()->getPositionLoggingActive()) {
        positionLoggingTimer.restart();
        makeNewPositionLogEntry();
    }
    // The windows that opened before the chart and the panels were in their
    // places open clear of them now.
    zelvo::platform::placeWindowsWaitingForTheChart();
}

void ZelvoKernal::deleteAllInstruments() {
    deleteAndClear(depthDBSensor);
    if (vessel) vessel->setGPS(nullptr);
    deleteAndClear(gps);
    if (vessel) vessel->setGyro(nullptr);
    deleteAndClear(gyro);
    deleteAndClear(arpa);
    if (vessel) vessel->setAutoPilot(nullptr);
    deleteAndClear(autoPilot);
    if (vessel) vessel->setWeatherStation(nullptr);
    deleteAndClear(weatherStation);
    if (vessel) vessel->setPISensor(nullptr);
    deleteAndClear(piSensor);
    if (vessel) vessel->setRUVEK(nullptr);
    deleteAndClear(ruvek);
    if (vessel) vessel->setEchoSounder(nullptr);
    deleteAndClear(echoSounder);
}

// --- repaint helpers ----------------------------------------------------------------------

MCW* ZelvoKernal::getActiveMCW() const { return activeMCW.data(); }

void ZelvoKernal::updateViews() {
    if (MCW* chart = getActiveMCW()) chart->update();
}

void ZelvoKernal::forceRepaintOfAllObjects() {
    if (MCW* chart = getActiveMCW()) {
        chart->forceRepaintOfAllObjects();
        chart->update();
    }
    if (vesselTracker) vesselTracker->reloadFastLine();
    for (ArpaTargetTracker* tracker : arpaTargetTrackers) tracker->reloadFastLine();
}

// --- the window layout ---------------------------------------------------------------------

void ZelvoKernal::placePanel(DisplayCellDialog* panel, int x, int y, int& width, int& height) {
    panel->getDefaultSize(width, height);
    panel->setWindowRect(RECT{x, y, x + width, y + height});
    // Laid out against the chart's edges: a main window that the window manager
    // frames only now moves the chart, and the panel goes with it.
    if (QWidget* window = panel->window()) zelvo::platform::keepAgainstChartEdges(window);
}

void ZelvoKernal::cmResetWindowsLayout() {
    if (!gpsDialog) cmOpenGpsDialog();
    if (!cursorDialog) cmOpenCursorDialog();
    if (!gyroDialog) cmOpenGyroDialog();
    if (!echoSounderDialog) cmShowEchoSounderDialog();
    if (!scaleDialog) cmShowScaleDialog();
    if (!trackTimerDialog) cmShowTrackTimerDialog();
    if (!rubberRulerDialogs[0]) cmOpenRubberRuler1Dialog();
    if (!rubberRulerDialogs[1]) cmOpenRubberRuler2Dialog();
    if (!drawToolboxDialog && hasCommandHandler("cmd_SHOW_DRAW_TOOLBOX")) cmShowDrawToolbox();

    for (DisplayCellDialog* panel :
         {static_cast<DisplayCellDialog*>(gpsDialog), static_cast<DisplayCellDialog*>(cursorDialog),
          static_cast<DisplayCellDialog*>(destinationDialogs[0]), static_cast<DisplayCellDialog*>(destinationDialogs[1]),
          static_cast<DisplayCellDialog*>(destinationDialogs[2]), static_cast<DisplayCellDialog*>(destinationDialogs[3]),
          static_cast<DisplayCellDialog*>(gyroDialog), static_cast<DisplayCellDialog*>(echoSounderDialog),
          static_cast<DisplayCellDialog*>(scaleDialog), static_cast<DisplayCellDialog*>(trackTimerDialog),
          static_cast<DisplayCellDialog*>(rubberRulerDialogs[0]), static_cast<DisplayCellDialog*>(rubberRulerDialogs[1]),
          static_cast<DisplayCellDialog*>(zelvoMenuDialog)})
        if (panel) panel->resetToDefaults();

    const RECT client = frameClientRect();
    int x = client.left;
    int y = client.top;
    int width = 100;
    int height = 25;

    // Top row: GPS, cursor and the destinations side by side.
    if (gpsDialog) placePanel(gpsDialog, x, y, width, height);
    x += width;
    if (cursorDialog) placePanel(cursorDialog, x, y, width, height);
    x += width;
    bool anyDestination = false;
    for (DestinationDialog* panel : destinationDialogs) {
        if (!panel) continue;
        placePanel(panel, x, y, width, height);
        x += width;
        anyDestination = true;
    }
    if (anyDestination) x = client.left;
    y += height;

    // Second row: gyro and echo sounder.
    if (gyroDialog) placePanel(gyroDialog, x, y, width, height);
    x += width;
    if (echoSounderDialog) placePanel(echoSounderDialog, x, y, width, height);
    y += height;

    if (zelvoMenuDialog) {
        placePanel(zelvoMenuDialog, 0, y, width, height);
        zelvoMenuDialog->setBkColor(0xFF0000);
        zelvoMenuDialog->setTextColor(0xFFFFFF);
    }

    // The ruler panels along the bottom, each by its own height; a panel without
    // its ruler closes again.
    x = 0;
    if (rubberRulerDialogs[0]) {
        rubberRulerDialogs[0]->getDefaultSize(width, height);
        placePanel(rubberRulerDialogs[0], x, client.bottom - height, width, height);
        if (!rubberRulers[0]) {
            cmOpenRubberRuler1Dialog();
            x = width;
        }
    }
    if (rubberRulerDialogs[1]) {
        rubberRulerDialogs[1]->getDefaultSize(width, height);
        placePanel(rubberRulerDialogs[1], x, client.bottom - height, width, height);
        if (!rubberRulers[1]) cmOpenRubberRuler2Dialog();
    }

    // The draw toolbox keeps its size in the top right corner, off the menu bar.
    // Only its place is set: a frame the window manager has not put round it
    // yet must not come out of its buttons. Once the frame is there the toolbox
    // is put against the corner with it.
    if (drawToolboxDialog) {
        if (QWidget* toolbox = drawToolboxDialog->window()) {
            const RECT rect = APIUtility::windowRect(toolbox);
            const QPoint corner(client.right - (rect.right - rect.left), client.top);
            zelvo::platform::placeAgainstChartEdges(toolbox, corner);
        }
    }

    // Scale and track timer in the bottom right corner.
    int lowerEdge = client.bottom;
    if (scaleDialog) {
        scaleDialog->getDefaultSize(width, height);
        placePanel(scaleDialog, client.right - width, client.bottom - height, width, height);
        lowerEdge = client.bottom - height;
    }
    if (trackTimerDialog) {
        trackTimerDialog->getDefaultSize(width, height);
        placePanel(trackTimerDialog, client.right - width, lowerEdge - height, width, height);
    }
    setDialogsAutolayoutPerformed(true);
}

RECT ZelvoKernal::frameClientRect() const {
    const QMainWindow* main = frame.mainWindow();
    if (!main) return RECT{0, 0, 0, 0};
    const QWidget* area = main->centralWidget() ? main->centralWidget() : static_cast<const QWidget*>(main);
    const QPoint topLeft = area->mapToGlobal(QPoint(0, 0));
    return RECT{topLeft.x(), topLeft.y(), topLeft.x() + area->width(), topLeft.y() + area->height()};
}

// --- the screen size ----------------------------------------------------------------------

void ZelvoKernal::cmSetScreenDimensions() {
    ScreenDimensionsDialog dialog(mainWindow());
    dialog.height = screenHeightMM;
    dialog.width = screenWidthMM;
    if (dialog.doModal() != IDOK) return;
    screenHeightMM = dialog.height;
    screenWidthMM = dialog.width;
    // The chart reads the stored size: it is stored before the chart opens anew.
    screenSizeStored = true;
    writeScreenSize();
    switch (getMapMode()) {
    case 1: cmOpenMapViewTypeMercator(); break;
    case 2: cmOpenMapViewTypeCM93e2(); break;
    case 4: cmOpenMapViewTypeLandBasedTerrainBase(); break;
    case 5: cmOpenMapViewTypeCMNTMax(); break;
    default: cmOpenMapViewTypeGlobalTerrainBase(); break;
    }
}

// --- hit tests -----------------------------------------------------------------------------

std::vector<const QWidget*> ZelvoKernal::hitTestWindows() const {
    std::vector<const QWidget*> windows{windowOf(cm93e2TideWaveDialog),
                                        windowOf(gpsDialog),
                                        oglViewWindow(),
                                        windowOf(cursorDialog),
                                        windowOf(destinationDialogs[0]),
                                        windowOf(destinationDialogs[1]),
                                        windowOf(destinationDialogs[2]),
                                        windowOf(destinationDialogs[3]),
                                        windowOf(rubberRulerDialogs[0]),
                                        windowOf(rubberRulerDialogs[1]),
                                        windowOf(gyroDialog),
                                        windowOf(scaleDialog),
                                        windowOf(trackTimerDialog),
                                        windowOf(arpaDialog)};
    for (const TargetInfoDlg* dialog : targetInfoDialogs) windows.push_back(windowOf(dialog));
    for (const zelvo::platform::Dialog* dialog :
         {static_cast<const zelvo::platform::Dialog*>(echoSounderDialog),
          static_cast<const zelvo::platform::Dialog*>(routeInfoDialog),
          static_cast<const zelvo::platform::Dialog*>(autoPilotDialog),
          static_cast<const zelvo::platform::Dialog*>(weatherStationDialog),
          static_cast<const zelvo::platform::Dialog*>(piSensorDialog),
          static_cast<const zelvo::platform::Dialog*>(ruvekDialog)})
        windows.push_back(windowOf(dialog));
    windows.push_back(windowOf(drawToolboxDialog));
    windows.push_back(windowOf(tidesDialog));
    std::erase(windows, nullptr);
    return windows;
}

bool ZelvoKernal::isScreenPtBehindAWindow(const QPoint& screenPoint) const {
    const POINT point{screenPoint.x(), screenPoint.y()};
    for (const QWidget* window : hitTestWindows())
        if (APIUtility::isPointInWindow(window, point)) return true;
    return false;
}

bool ZelvoKernal::doesScreenRectOverlapWindow(const RECT& screenRect) const {
    for (const QWidget* window : hitTestWindows())
        if (APIUtility::windowIntersectsRect(window, screenRect)) return true;
    return false;
}

QWidget* ZelvoKernal::mainWindow() const { return frame.mainWindow(); }
