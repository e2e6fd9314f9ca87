// What each command name does.
#include "ZelvoMenuHandler/ZelvoMenuHandler.h"

#include "DepthDB/DepthDB.h"
#include "Exceptions/Logger.h"
#include "FastPlot/UserPlotSettings.h"
#include "GuiUtility/APIUtility.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "KernalSettings/KernalSettings.h"
#include "PresLib/PresLib.h"
#include "RouteManager/RouteManager.h"
#include "Vessel/DestinationMarker.h"
#include "ZelvoMenuHandler/CommandKernel.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace {

using K = CommandKernel;
// An action returns the dispatcher's answer.
using Action = bool (*)(K&);

// --- kinds of action ------------------------------------------------------------

template <void (K::*Operation)()>
bool call(K& kernel) {
    (kernel.*Operation)();
    // The operation returns nothing, so the dispatcher can only report that it ran: true means it
    // came back without throwing, not that it changed something. A dialog the user cancelled
    // inside the operation would count the same as one that was accepted.
    return true;
}

// Operation and argument are both template parameters, so each pair becomes a function of its own
// with the plain Action signature, and the table can hold it as a bare pointer with no captured
// state. For example, callWith<&K::cmSetupCommPort, 3> calls kernel.cmSetupCommPort(3). An
// argument known only at run time cannot be passed this way.
template <void (K::*Operation)(int), int Argument>
bool callWith(K& kernel) {
    (kernel.*Operation)(Argument);
    // True says that the operation was called and returned, whatever it made of the argument.
    return true;
}

// The scale is the denominator, so setScale<20000.0> asks for 1:20000. A floating-point template
// parameter needs C++20; under an older standard the scale rows of the table would not compile.
template <double Scale>
bool setScale(K& kernel) {
    // A template argument of type double is a pure value with no address. The named local gives
    // setMapScale a variable that a non-const reference can bind to, and anything written into it
    // is dropped on return.
    double scale = Scale;
    kernel.setMapScale(scale);
    return true;
}

// Gives a known name an action that does nothing. Such a command tests as present and reports true
// when run while enabled; without its row the same name would be answered false, as unknown.
bool nothing(K&) { return true; }

// Shared last step of the switches that change what the chart shows. It belongs after the new
// value has been stored, because the redraw has to find the new state.
void repaintChart(K& kernel) {
    // Without a chart window there is nothing to redraw. The switch made before this call stays in
    // force, and the command still succeeds.
    if (kernel.hasChartWindow()) kernel.forceRepaintOfAllObjects();
}

// Fetches the settings object at each use instead of keeping a pointer. The result is dereferenced
// without a test, so the settings must be obtainable whenever one of these actions runs.
KernalSettings& kernalSettings() { return *KernalSettings::getInstance(); }

// Get and Set must belong to the same setting. The compiler accepts any matching pair of
// signatures, so a mismatched row would build and then write the inverse of one setting into
// another. The kernel parameter has no name because the action needs it solely to fit the Action
// signature.
template <bool (KernalSettings::*Get)() const, void (KernalSettings::*Set)(bool)>
bool toggleKernalSetting(K&) {
    // One reference serves both the read and the write, so the inverted value goes back to the
    // object it was read from.
    KernalSettings& settings = kernalSettings();
    (settings.*Set)(!(settings.*Get)());
    // No redraw follows here. A switch whose change must show on the chart at once needs one of
    // the toggles with a Repaint parameter.
    return true;
}

// A switch of a store whose state is static; the chart is redrawn afterwards when
// Repaint says so.
template <bool (*Get)(), void (*Set)(bool), bool Repaint>
bool toggleStatic(K& kernel) {
    // The current value is read at the moment the command runs, so two runs in a row bring the
    // switch back to where it began, even if something else changed it in between menu displays.
    Set(!Get());
    // Repaint is a compile-time constant of the row. The depth display switches and the text box
    // pass true, because the chart draws them; the logger's trace switch passes false, because it
    // changes nothing on the chart.
    if (Repaint) repaintChart(kernel);
    return true;
}

// The same inversion for a flag reached through the kernel, so the kernel's own setter does
// whatever goes with the change. As with the other toggles, Get and Set have to name the same
// flag.
template <bool (K::*Get)() const, void (K::*Set)(bool), bool Repaint>
bool toggleKernel(K& kernel) {
    (kernel.*Set)(!(kernel.*Get)());
    // The tidal information rows ask for the redraw. Position logging and the large toolbox icons
    // pass false, since neither is chart content.
    if (Repaint) repaintChart(kernel);
    return true;
}

// Every bit of the mask shown switches all of them off, otherwise all on.
template <std::uint32_t Mask>
bool toggleUserPlotKind(K& kernel) {
    // The answer for the whole mask is inverted once and applied to the whole mask, so the kinds
    // under one mask end up alike instead of being flipped one by one. Suppose lines are shown and
    // symbols hidden: 0xFFFFFFFF is then not fully shown, so the first run shows both and the
    // second run hides both. A single-bit mask such as 0x004 is a plain on/off switch.
    UserPlotSettings::setUserPlotTypeShown(Mask, !UserPlotSettings::isUserPlotTypeShown(Mask));
    // Comes after the store, so the redraw works from the new set of shown kinds.
    repaintChart(kernel);
    return true;
}

// Not built from toggleStatic, because the follow-up differs: switching the depth database on or
// off resets the triangle data and does not ask for a repaint itself.
bool toggleDepthDBActive(K& kernel) {
    // The new state is stored before the reset below, so the reset already meets the database in
    // its new state. It is stored even when there is no chart window.
    DepthDB::setActive(!DepthDB::getActive());
    // The reset is tied to the chart window. Without one, the flag changes alone and the command
    // still answers true.
    if (kernel.hasChartWindow()) kernel.resetTriangleAPI();
    return true;
}

// Switching the editing mode takes both follow-up steps, the triangle reset and a repaint, where
// switching the database itself takes just the reset.
bool toggleDepthDBEditing(K& kernel) {
    // Stored before the window test, so the editing mode changes with or without a chart window,
    // and both steps below run with the new mode in place.
    DepthDB::setEditDepthDB(!DepthDB::getEditDepthDB());
    if (kernel.hasChartWindow()) {
        // A named local, so that it lives until the closing brace and spans both calls below. An
        // unnamed temporary would be destroyed at the end of its own statement. Its destructor
        // also runs if one of the calls throws.
        const WaitCursor wait;
        // The reset goes before the repaint, so that the repaint is the last step and draws from
        // the state the reset leaves behind.
        kernel.resetTriangleAPI();
        kernel.forceRepaintOfAllObjects();
    }
    return true;
}

// Writes a fixed number, unlike the toggles: running the same command twice leaves the same
// setting. A group of commands sharing one setter therefore acts as a choice of one, as with the
// cursor distance decimals, where the rows write 0, 1, 2, 3 or -1 for automatic.
template <void (KernalSettings::*Set)(int), int Value>
bool setKernalInt(K&) {
    (kernalSettings().*Set)(Value);
    return true;
}

// Two commands with the same setter and opposite values form a choice between two modes.
// cmd_CURSOR_OS2CSR writes true and cmd_CURSOR_CSR2OS writes false into the same setting, so
// running either one replaces the other, and repeating one changes nothing.
template <void (KernalSettings::*Set)(bool), bool Value>
bool setKernalBool(K&) {
    (kernalSettings().*Set)(Value);
    return true;
}

// The normal and the great circle command pick the same cursor line type and differ just in the
// stored mode, so going from one to the other amounts to changing that one setting.
template <bool GreatCircle>
bool selectEblVrm(K& kernel) {
    // The line type is selected first. Should that throw, the great circle mode below keeps its
    // former value.
    kernel.cmSelectCursorLineTypeEBLVRM();
    kernalSettings().setEblVrmGreatCircleMode(GreatCircle);
    return true;
}

// One flag serves two commands: true shows the arrival time, false the time to go. The flag is
// written outright, so neither command depends on which of the two was shown before.
template <bool ShowEta>
bool setRouteShowEta(K&) {
    // The route manager is dereferenced without a test, so it must be obtainable whenever this
    // command runs. The same holds for the autopilot source below.
    RouteManager::getInstance()->setShowEta(ShowEta);
    return true;
}

// The sources are numbered 0 for none, 1 for the active route and 2 to 5 for destinations 1 to 4,
// so destination n is source n + 1: destination 3 is written as 4. Passing the destination number
// itself would steer by the wrong source.
template <int Source>
bool setAutoPilotSource(K&) {
    RouteManager::getInstance()->setAutoPilotSource(Source);
    return true;
}

// The unit numbers follow the rows of the table: 0 metres per second, 1 kilometres per hour, 2
// knots, 3 miles per hour. They are stored in the settings, so renumbering them would change the
// meaning of a value already stored.
template <int Unit>
bool setWindSpeedUnit(K& kernel) {
    kernalSettings().setWeatherStationSpeedUnit(Unit);
    // Follows the store, so an open panel refreshes with the new unit in place. With the panel
    // closed the choice is kept and just the refresh is skipped.
    if (kernel.isPanelOpen(KernelPanel::WeatherStation)) kernel.refreshWeatherStationWindCells();
    return true;
}

// Serves both temperature and air pressure, which share one refresh separate from that of the wind
// cells. Each setter has its own numbering, so the same number means different things: 1 is
// Fahrenheit for the temperature setter and atmospheres for the pressure setter.
template <void (KernalSettings::*Set)(int), int Unit>
bool setMeteorologicalUnit(K& kernel) {
    (kernalSettings().*Set)(Unit);
    // As with the wind unit, the value is already stored when the panel is refreshed, and a closed
    // panel does not stop the choice from being kept.
    if (kernel.isPanelOpen(KernelPanel::WeatherStation)) kernel.refreshWeatherStationMeteorologicalCells();
    return true;
}

// The depth types follow the rows: 0 DBT, 1 DBS, 2 DBK, 3 DPT. The choice goes to the echo sounder
// object itself and not to the settings.
template <int DepthType>
bool selectDepthSentence(K& kernel) {
    // Without an echo sounder the choice is dropped: this action stores it nowhere else, and the
    // command still answers true.
    if (EchoSounder* echoSounder = kernel.getEchoSounder()) echoSounder->setDepthType(DepthType);
    return true;
}

// For operations that have a meaning just while the 3D view is open. The wrapped operation has the
// same form as for call, so the guard is the sole difference between the two.
template <void (K::*Operation)()>
bool callWith3DView(K& kernel) {
    // The dialog is looked up when the command runs, so a view closed since the menu was drawn
    // turns the command into a no-op that answers true.
    if (kernel.isDialogOpen(KernelDialog::View3D)) (kernel.*Operation)();
    return true;
}

// The direction is taken from whether the dialog is open now, not from a remembered flag, so the
// command stays in step when the alarm window was opened or closed in some other way.
bool toggleAlarmWindow(K& kernel) {
    if (kernel.isDialogOpen(KernelDialog::Alarms))
        kernel.closeAlarmDialog();
    else
        kernel.openAlarmDialog();
    return true;
}

// Kind 0 is the primary and 1 the secondary GPS. The work has two steps that must stay in this
// order: make the receiver of that kind the active one, then connect it to the port assigned to it
// in the registry.
template <int Kind>
bool chooseActiveGps(K& kernel) {
    // A named variable for the same reason as in setScale: a template argument cannot bind to a
    // non-const reference.
    int kind = Kind;
    kernel.createActiveGPS(kind, false);
    // The pointer is fetched after the creation, because one taken earlier could refer to the
    // receiver that was active before. If no active GPS results, no port is attached and the
    // command still answers true.
    if (GPS* gps = kernel.getActiveGPS()) kernel.attachInstrumentToCommPortFromRegistry(gps);
    return true;
}

// Only the active GPS of that kind takes the sentence.
template <int Kind, int PosType>
bool selectPositionSentence(K& kernel) {
    // Just the active receiver is looked at. Choosing a sentence for the other kind does not
    // switch receivers and is not remembered here for later.
    GPS* gps = kernel.getActiveGPS();
    // The null test has to stand first, since && stops there when no GPS is active. Example:
    // cmd_SECONDARY_GPS_POSTYPE_GGA is selectPositionSentence<1, 2>; while receiver 0 is active, 0
    // == 1 fails and nothing changes, but the answer is true. With receiver 1 active its position
    // type becomes 2.
    if (gps && gps->getGpsNo() == Kind) gps->setPosType(PosType);
    return true;
}

// Heading types start at 1, unlike the depth types, which start at 0: 1 is HDT, 2 VHW and 3 HDG.
template <int HeadingType>
bool selectHeadingSentence(K& kernel) {
    // No gyro means no change. The choice is not saved by this action, and the command still
    // answers true.
    if (Gyro* gyro = kernel.getGyro()) gyro->setHeadingType(HeadingType);
    return true;
}

// Levels 0, 1 and 2 are base, standard and other. The level is handed to the presentation library
// of the open chart, so there are two things that may be absent, and in both cases the command
// succeeds without effect.
template <int Level>
bool applyDetailsLevel(K& kernel) {
    // Tested before the library is asked for, so the kernel is not queried for a chart's library
    // while there is no chart window.
    if (!kernel.hasChartWindow()) return true;
    // A chart window may exist without a presentation library, so the pointer needs its own test.
    if (PresLib* library = kernel.getChartPresLib()) library->applyDetailsLevel(Level);
    return true;
}

// Ruler is 1 or 2. The points can be swapped just when that ruler exists; otherwise the command
// does nothing and answers true.
template <int Ruler>
bool swapRulerPoints(K& kernel) {
    if (kernel.hasRubberRuler(Ruler)) kernel.swapRubberRulerPoints(Ruler);
    return true;
}

// Turns a destination number from 1 to 4 into its panel. The last branch has no test of its own,
// so a number outside that range, 0 or 5 for instance, would also yield the fourth panel. The rows
// of the table pass 1 to 4.
constexpr KernelPanel destinationPanel(int number) {
    return number == 1 ? KernelPanel::Destination1
         : number == 2 ? KernelPanel::Destination2
         : number == 3 ? KernelPanel::Destination3
                       : KernelPanel::Destination4;
}

// Two commands per destination share this action, true for the arrival time and false for the time
// to arrival. The choice is made on the panel, so with the panel closed nothing is changed or kept
// here, in contrast to the route's setting, which goes to the route manager.
template <int Number, bool ShowEta>
bool setDestinationShowEta(K& kernel) {
    if (kernel.isPanelOpen(destinationPanel(Number))) kernel.setDestinationPanelShowETA(Number, ShowEta);
    return true;
}

// The one action that can answer false. The other actions treat a missing object as nothing to do
// and answer true, but here the caller learns that there was no marker to follow the ship.
template <int Number>
bool toggleFollowOwnShip(K& kernel) {
    // Fetched afresh for each run and used at once, so no marker pointer outlives the command.
    DestinationMarker* marker = kernel.getDestinationMarker(Number);
    if (!marker) return false;
    // The flag is inverted on the marker itself, so the four destinations follow the ship
    // independently of one another.
    marker->setFollowVessel(!marker->getFollowVessel());
    return true;
}

// --- the table --------------------------------------------------------------------

struct Row {
    // A view of a string literal, which lives as long as the program. The lookup table copies this
    // view as its key, so a name built at run time must not be put here.
    std::string_view name;
    // A plain function pointer. It keeps the rows usable in a constant expression, which is why
    // the arguments of an action are template parameters and not captured values.
    Action action;
};

// One row per command name; a new command needs a row here to be runnable. Order and grouping
// serve the reader, as the lookup goes through a hash table. Several names may share one action:
// cmd_DRAW_SPLIT_LINE_AND_KEEP_POINT and cmd_DRAW_SPLIT_LINE_AT_POINT both split at the current
// point. A name must not appear twice, since the second row would be ignored without notice.
constexpr Row Rows[] = {
    // Chart view and chart window.
    {"cmd_MANUEL_CENTER", call<&K::cmManuelHome>},
    {"cmd_HOME", call<&K::cmHome>},
    {"cmd_MANUEL_SCALE", call<&K::cmManuelScale>},
    {"cmd_ZOOM_IN", call<&K::cmZoomIn>},
    {"cmd_ZOOM_OUT", call<&K::cmZoomOut>},
    {"cmd_COPY_MAP", call<&K::copyChartToClipboard>},
    {"cmd_NORTH_UP", call<&K::cmNorthUp>},
    {"cmd_HEAD_UP", call<&K::cmHeadUp>},
    {"cmd_ACTIVATE_AUTOHOME", call<&K::cmActivateAutoHome>},
    {"cmd_CHANGE_AUTOHOME_FORE_OFFSET", call<&K::cmChangeAutoHomeForeOffset>},
    {"cmd_CHANGE_AUTOHOME_AFT_OFFSET", call<&K::cmChangeAutoHomeAftOffset>},
    {"cmd_SETUP_MAP_MOSEMAPPING", call<&K::cmSetupMapMouseMapping>},
    {"cmd_SHOW_GRID_LINES", call<&K::cmShowGridLines>},
    {"cmd_SETUP_GRIDLINE", call<&K::cmSetupGridLine>},
    {"cmd_SHOW_GRID_VALUES", call<&K::cmShowGridValues>},
    {"cmd_CHOOSE_GRID_VALUE_FONT", call<&K::cmChooseGridValueFont>},
    {"cmd_SAFETY_DEPTHS_SETTINGS", call<&K::cmSafetyDepthsSettings>},
    {"cmd_LIGHT_SECTOR_SETTINGS", call<&K::cmLightSectorSettings>},
    {"cmd_SELECT_CHART_BK_COLOR", call<&K::cmChooseChartWindowBkColor>},
    {"cmd_SHOW_CHART_BOUNDARIES", call<&K::cmShowChartBoundaries>},
    {"cmd_PRINT_CHART", call<&K::cmPrintChart>},
    {"cmd_MAPVIEW_TYPE_TERRAINBASE", call<&K::cmOpenMapViewTypeGlobalTerrainBase>},
    {"cmd_MAPVIEW_TYPE_SRTM_TERRAINBASE", call<&K::cmOpenMapViewTypeLandBasedTerrainBase>},
    {"cmd_MAPVIEW_TYPE_MERCATOR", call<&K::cmOpenMapViewTypeMercator>},
    {"cmd_MAPVIEW_TYPE_CM93E2", call<&K::cmOpenMapViewTypeCM93e2>},
    {"cmd_MAPVIEW_TYPE_CM93_NT_MAX", call<&K::cmOpenMapViewTypeCMNTMax>},
    {"cmd_OPEN_3D_WINDOW", call<&K::cmOpen3DView>},
    {"cmd_SHOW_2D3DSETUPDLG", call<&K::cmShow2D3DDlg>},
    {"cmd_CHOOSE_CONTOUR_COLORGRADES", call<&K::cmChooseContourColorGrades>},
    {"cmd_MAX_PRO_SUPPLEMENTARY_SECTIONS_DLG", call<&K::cmShowMAXProSupplementarySectionsDlg>},
    {"cmd_GRAP_PALETTE", call<&K::cmGrabPalette>},
    {"cmd_PALETTE_DAY", call<&K::cmPaletteDay>},
    {"cmd_PALETTE_DARK_DAY", call<&K::cmPaletteDarkDay>},
    {"cmd_PALETTE_NIGHT", call<&K::cmPaletteNight>},
    {"cmd_PALETTE_DARK_NIGHT", call<&K::cmPaletteDarkNight>},
    {"cmd_FULLSCREEN", call<&K::cmFullScreen>},
    {"cmd_SCREEN_DIMENSIONS", call<&K::cmSetScreenDimensions>},
    {"cmd_RESET_WINDOWS_LAYOUT", call<&K::cmResetWindowsLayout>},
    {"cmd_RESTORE_WINDOWS_LAYOUT", call<&K::cmResetWindowsLayout>},
    // Map cursor and rubber rulers.
    {"cmd_MAPCURSORIKON_SMALL", call<&K::cmSelectSmallCursorIkon>},
    {"cmd_MAPCURSORIKON_LARGE", call<&K::cmSelectLargeCursorIkon>},
    {"cmd_HIDE_MAPCURSORIKON", call<&K::cmHideCursorIcon>},
    {"cmd_MAPCURSORLINE_SETUP", call<&K::cmSetupCursorCrossLine>},
    {"cmd_MAPCURSORLINE_CROSS", call<&K::cmSelectCursorLineTypeCross>},
    {"cmd_HIDE_MAPCURSORLINE", call<&K::cmHideCursorCrossLine>},
    {"cmd_RUBBERRULER1_PENSETTINGS", call<&K::cmSelectRubberRuler1PenSettings>},
    {"cmd_RUBBERRULER2_PENSETTINGS", call<&K::cmSelectRubberRuler2PenSettings>},
    // User plots, drawing and tracks.
    {"cmd_SET_USERPLOT_TRANSPARENCY", call<&K::cmSetFastPlotTransparency>},
    {"cmd_CHOOSE_TEXT_FONT", call<&K::cmChooseTextFont>},
    {"cmd_SHOW_SYMBOLOFFSET_SETUP", call<&K::cmShowPointOffsetDialog>},
    {"cmd_SHOW_USERMAP_PROGRESS", call<&K::cmShowUserMapProgress>},
    {"cmd_MANAGE_SYMBOLFILTER", call<&K::cmManageSymbolFilter>},
    {"cmd_CHOOSE_SYMBOL_FONT", call<&K::cmChooseSymbolFont>},
    {"cmd_USERMAP_SETUP", call<&K::cmUserMapSetup>},
    {"cmd_CHOOSE_FASTPLOT_BACKUPDIR", call<&K::selectFastPlotBackupFolder>},
    {"cmd_SHOW_DRAW_TOOLBOX", call<&K::cmShowDrawToolbox>},
    {"cmd_DRAW_NEW_LINE", call<&K::cmStartDrawingNewLine>},
    {"cmd_SHOW_CURRENT_DRAW_LINE_SETTINGS", call<&K::cmShowLineSettingsDialog>},
    {"cmd_SHOW_CURRENT_LINE_POINT_DETAILS", call<&K::cmShowLinePointsDetailsDialog>},
    {"cmd_DRAW_NEW_SYMBOL", call<&K::cmStartDrawingSymbols>},
    {"cmd_SHOW_CURRENT_DRAW_SYMBOL_SETTINGS", call<&K::cmShowPointSettingsDialog>},
    {"cmd_DRAW_NEW_BITMAP", call<&K::cmStartDrawBitmap>},
    {"cmd_BITMAP_SETTINGS", call<&K::cmShowBitmapSettingsDialog>},
    {"cmd_DRAW_SEND_TO_BACK", call<&K::cmSendDrawObjectToBack>},
    {"cmd_DRAW_SEND_BACK", call<&K::cmSendDrawObjectBack>},
    {"cmd_DRAW_SEND_FORWARD", call<&K::cmSendDrawObjectForward>},
    {"cmd_DRAW_SEND_FRONT", call<&K::cmSendDrawObjectToFront>},
    {"cmd_DRAW_DELETE_LINE", call<&K::cmDeleteLine>},
    {"cmd_DRAW_DELETE_LINE_POINT", call<&K::cmDeleteLinePoint>},
    {"cmd_DRAW_SPLIT_LINE_AND_KEEP_POINT", call<&K::cmSplitAtLinePoint>},
    {"cmd_DRAW_SPLIT_LINE_AT_POINT", call<&K::cmSplitAtLinePoint>},
    {"cmd_DRAW_SPLIT_LINE_AND_DELETE_POINT", call<&K::cmSplitAndDeleteLinePoint>},
    {"cmd_SMOOTHEN_LINE_NORMAL", call<&K::cmSmoothenNormalCurrentLine>},
    {"cmd_SMOOTHEN_LINE_EXTRA", call<&K::cmSmoothenExtraCurrentLine>},
    {"cmd_SELECT_LINE_SMOOTHING_DIST", call<&K::cmSelectLineSmoothingDist>},
    {"cmd_DRAW_DELETE_USERPOINT", call<&K::cmDeleteUserPoint>},
    {"cmd_DRAW_DELETE_BITMAP", call<&K::cmDeleteBitmap>},
    {"cmd_EVENTMARK_STEUP", call<&K::cmEventMarkSetup>},
    {"cmd_TRACK_COLOR_NORMAL", call<&K::cmNormalTrackColor>},
    {"cmd_TRACK_COLOR_BY_SPEED", call<&K::cmTrackColorBySpeed>},
    {"cmd_TRACK_COLOR_BY_SOUNDING", call<&K::cmTrackColorByDepth>},
    {"cmd_SETUP_TRACK_COLOR_BY_SPEED", call<&K::cmSelectTrackSpeedColorGrade>},
    {"cmd_SELECT_TRACK_SPEED_COLORGRADES", call<&K::cmSelectTrackSpeedColorGrade>},
    {"cmd_SELECT_TRACK_SOUNDING_COLORGRADES", call<&K::cmSelectTrackSoundingColorGrade>},
    {"cmd_ALLOW_TRACK_EDITING", call<&K::cmAllowTrackPointMoving>},
    {"cmd_ALLOW_TRACK_PT_MOVE", call<&K::cmAllowTrackPointMoving>},
    {"cmd_START_OWNSHIP_TRACK", call<&K::cmStartOwnShipTrack>},
    {"cmd_OWNSHIP_TRACK_SETUP", call<&K::cmOwnShipTrackSetup>},
    // Depth database.
    {"cmd_DEPTHDB_FILTER", call<&K::cmDepthDBFilter>},
    {"cmd_EXPORT_DEPTHS", call<&K::cmExportDepthDBDepths>},
    {"cmd_IMPORT_DEPTHS", call<&K::cmImportDepthDBDepths>},
    {"cmd_IMPORT_COMMON_DEPTH_DB", call<&K::cmImportCommonDepthDBDepths>},
    {"cmd_EXPORT_COMMON_DEPTH_DB", call<&K::cmExportCommonDepthDBDepths>},
    // Vessel, targets, search and rescue, routes.
    {"cmd_OWN_SHIP_SETUP", call<&K::cmOwnShipSetup>},
    {"cmd_ARPA_TARGET_SHIP_SETUP", call<&K::cmArpaTargetShipSetup>},
    {"cmd_CHOOSE_VECTOR_LENGTH", call<&K::cmChooseVectorLength>},
    {"cmd_ARPATARGETS_CPA_LIMITS_SETUP", call<&K::cmCpaLimitsSetupDlg>},
    {"cmd_ARPATARGETS_AIS_ALERTS", call<&K::cmAisAlertsSetup>},
    {"cmd_OPEN_EDITSARPATTERDLG", call<&K::cmOpenEditSARPatterDialog>},
    {"cmd_ACTIVATE_SAR", call<&K::cmActivateSAR>},
    {"cmd_CREATE_NEW_SAR", call<&K::cmCreateNewSAR>},
    {"cmd_ACTIVE_SAR_TO_ROUTE", call<&K::cmConvertActiveSARToRoute>},
    {"cmd_SHOW_ROUTESETUPDIALOG", call<&K::cmShowRouteSetupDialog>},
    {"cmd_SHOW_ROUTESETTINGSDIALOG", call<&K::cmShowRouteSettingsDialog>},
    {"cmd_SHOW_ROUTEINFODIALOG", call<&K::cmShowRouteInfoDialog>},
    {"cmd_EDIT_ROUTE_DETAILS", call<&K::cmShowEditRouteDetailsDlg>},
    {"cmd_SHOW_ROUTE_GRAPH", call<&K::cmShowRouteGraph>},
    {"cmd_DRAW_NEW_ROUTE", call<&K::cmStartDrawingNewRoute>},
    {"cmd_EDIT_ACTIVE_ROUTE_WP", call<&K::cmStartEditActiveRouteWP>},
    {"cmd_APPEND_ACTIVE_ROUTE_WP", call<&K::cmStartAppendingActiveRouteWP>},
    {"cmd_END_ROUTE_EDITING", call<&K::cmStopEditActiveRoute>},
    {"cmd_RESTART_ROUTESAILING", call<&K::cmRestartRouteSailing>},
    {"cmd_SELECT_NEXT_WP", call<&K::cmSelectNextWP>},
    {"cmd_SELECT_PREV_WP", call<&K::cmSelectPrevWP>},
    {"cmd_SAIL_BACKWARDS", call<&K::cmSailBackwards>},
    {"cmd_REVERSE_ROUTE", call<&K::cmReverseRoute>},
    // Instruments, ports and positions.
    {"cmd_CHOOSE_COMMPORT_ASSIGN", call<&K::cmChooseCommportAssign>},
    {"cmd_GPS_MANUELPOSITION", call<&K::cmGpsManualPos>},
    {"cmd_GPS_MANUELCOURSESPEED", call<&K::cmGpsManualCourseSpeed>},
    {"cmd_CHOOSE_PRIMARY_GPS_DATUM", call<&K::cmChooseGPSDatum>},
    {"cmd_CHOOSE_SECONDARY_GPS_DATUM", call<&K::cmChooseGPSDatum>},
    {"cmd_CHOOSE_SYSTEM_DATUM", call<&K::cmChooseSystemDatum>},
    {"cmd_POSITION_FILTER", call<&K::cmPositionFilterSettings>},
    {"cmd_POSITION_LOGGING_SETTINGS", call<&K::editPositionLoggingSettings>},
    // Tides.
    {"cmd_TIDAL_GRID_SPARSE", call<&K::cmTidalGridSparse>},
    {"cmd_TIDAL_GRID_NORMAL", call<&K::cmTidalGridNormal>},
    {"cmd_TIDAL_GRID_DENSE", call<&K::cmTidalGridDense>},
    {"cmd_TIDAL_ARROWS_SHORT", call<&K::cmTidalArrowLengthShort>},
    {"cmd_TIDAL_ARROWS_NORMAL", call<&K::cmTidalArrowLengthNormal>},
    {"cmd_TIDAL_ARROWS_LONG", call<&K::cmTidalArrowLengthLong>},
    {"cmd_SHOW_TIDALINFO_VECTORS", call<&K::cmShowPOLHydroTidalVector>},
    {"cmd_SHOW_TIDALINFO_VECTORTEXT", call<&K::cmShowPOLHydroTidalVectorText>},
    {"cmd_SHOW_TIDAL_COVERAGE", call<&K::cmShowPOLHydroTidalCoverage>},
    {"cmd_SELECT_TIDAL_INFO_FONT", call<&K::cmSelectPOLHydroFont>},
    {"cmd_SELECT_POLHYDRO_FONT", call<&K::cmSelectPOLHydroFont>},
    {"cmd_SHOW_TIDESDIALOG", call<&K::cmOpenTidesDialog>},
    {"cmd_SHOW_CM93E2TIDALDIALOG", call<&K::cmOpenCM93e2TideWaveDialog>},
    // Application.
    {"cmd_CHOOSE_LANGUAGE", call<&K::cmChooseLanguage>},
    {"cmd_ABOUT", call<&K::cmAbout>},
    {"cmd_PLOTTER_ZELVO", call<&K::cmZelvoOnWWW>},
    {"cmd_FTP_UPLOAD_SETTINGS", call<&K::cmFTPUploadSettings>},
    {"cmd_ACTIVATE_LOGGING", call<&K::cmActivateLogging>},
    {"cmd_ACTIVATE_EXTRA_FTPUPLOAD_LOGGING", call<&K::cmActivateExtraFTPUploadLogging>},
    {"cmd_MANAGE_REGISTRY", call<&K::cmManageRegistryFiles>},
    {"cmd_QUIT_APPLICATION", call<&K::cmQuitApplication>},
    {"cmd_SHOW_ARPADIALOG", call<&K::cmOpenArpaDialog>},
    // Panels: open or close, font, background colour, transparency.
    {"cmd_SHOW_CURSORDIALOG", call<&K::cmOpenCursorDialog>},
    {"cmd_SELECT_CURSOR_DIALOG_FONT", call<&K::cmSelectCursorDialogFont>},
    {"cmd_SELECT_CURSOR_DIALOG_BKCOLOR", call<&K::cmSelectCursorDialogBkColor>},
    {"cmd_SELECT_CURSOR_TRANSPARENCY", call<&K::cmSelectCursorTransparency>},
    {"cmd_SHOW_GPSDIALOG", call<&K::cmOpenGpsDialog>},
    {"cmd_SELECT_GPS_FONT", call<&K::cmSelectGPSFont>},
    {"cmd_SELECT_GPS_BKCOLOR", call<&K::cmSelectGPSBkColor>},
    {"cmd_SELECT_GPS_TRANSPARENCY", call<&K::cmSelectGPSTransparency>},
    {"cmd_SHOW_GYRODIALOG", call<&K::cmOpenGyroDialog>},
    {"cmd_SELECT_GYRO_FONT", call<&K::cmSelectGyroFont>},
    {"cmd_SELECT_GYRO_BKCOLOR", call<&K::cmSelectGyroBkColor>},
    {"cmd_SELECT_GYRO_TRANSPARENCY", call<&K::cmSelectGyroTransparency>},
    {"cmd_SHOW_ECHOSNDRDIALOG", call<&K::cmShowEchoSounderDialog>},
    {"cmd_SELECT_ECHOSNDR_FONT", call<&K::cmSelectEchoSounderFont>},
    {"cmd_SELECT_ECHOSNDR_BKCOLOR", call<&K::cmSelectEchoSounderBkColor>},
    {"cmd_SELECT_ECHOSNDR_TRANSPARENCY", call<&K::cmSelectEchoSounderTransparency>},
    {"cmd_SHOW_AUTOPILOTDIALOG", call<&K::cmShowAutoPilotDialog>},
    {"cmd_SELECT_AUTOPILOT_FONT", call<&K::cmSelectAutoPilotFont>},
    {"cmd_SELECT_AUTOPILOT_BKCOLOR", call<&K::cmSelectAutoPilotBkColor>},
    {"cmd_SELECT_AUTOPILOT_TRANSPARENCY", call<&K::cmSelectAutoPilotTransparency>},
    {"cmd_SHOW_WEATHERSTATIONDIALOG", call<&K::cmShowWeatherStationDialog>},
    {"cmd_SELECT_WEATHERSTATION_FONT", call<&K::cmSelectWeatherStationFont>},
    {"cmd_SELECT_WEATHERSTATION_BKCOLOR", call<&K::cmSelectWeatherStationBkColor>},
    {"cmd_SELECT_WEATHERSTATION_TRANSPARENCY", call<&K::cmSelectWeatherStationTransparency>},
    {"cmd_SHOW_PISENSORDIALOG", call<&K::cmShowPISensorDialog>},
    {"cmd_SELECT_PISENSOR_FONT", call<&K::cmSelectPISensorFont>},
    {"cmd_SELECT_PISENSOR_BKCOLOR", call<&K::cmSelectPISensorBkColor>},
    {"cmd_SELECT_PISENSOR_TRANSPARENCY", call<&K::cmSelectPISensorTransparency>},
    {"cmd_SHOW_RUVEKDIALOG", call<&K::cmShowRuVekDialog>},
    {"cmd_SELECT_RUVEK_FONT", call<&K::cmSelectRuVekFont>},
    {"cmd_SELECT_RUVEK_BKCOLOR", call<&K::cmSelectRuVekBkColor>},
    {"cmd_SELECT_RUVEK_TRANSPARENCY", call<&K::cmSelectRuVekTransparency>},
    {"cmd_SHOW_SCALEDIALOG", call<&K::cmShowScaleDialog>},
    {"cmd_SELECT_SCALE_FONT", call<&K::cmSelectScaleFont>},
    {"cmd_SELECT_SCALE_BKCOLOR", call<&K::cmSelectScaleBkColor>},
    {"cmd_SELECT_SCALE_TRANSPARENCY", call<&K::cmSelectScaleTransparency>},
    {"cmd_SHOW_TRACKTIMERDIALOG", call<&K::cmShowTrackTimerDialog>},
    {"cmd_SELECT_TRACKTIMER_FONT", call<&K::cmSelectTrackTimerFont>},
    {"cmd_SELECT_TRACKTIMER_BKCOLOR", call<&K::cmSelectTrackTimerBkColor>},
    {"cmd_SELECT_TRACKTIMER_TRANSPARENCY", call<&K::cmSelectTrackTimerTransparency>},
    {"cmd_SHOW_RUBBERRULER1DIALOG", call<&K::cmOpenRubberRuler1Dialog>},
    {"cmd_SELECT_RUBBERRULER1_DIALOG_FONT", call<&K::cmSelectRubberRuler1DialogFont>},
    {"cmd_SELECT_RUBBERRULER1_DIALOG_BKCOLOR", call<&K::cmSelectRubberRuler1DialogBkColor>},
    {"cmd_SELECT_RUBBERRULER1_TRANSPARENCY", call<&K::cmSelectRubberRuler1Transparency>},
    {"cmd_SHOW_RUBBERRULER2DIALOG", call<&K::cmOpenRubberRuler2Dialog>},
    {"cmd_SELECT_RUBBERRULER2_DIALOG_FONT", call<&K::cmSelectRubberRuler2DialogFont>},
    {"cmd_SELECT_RUBBERRULER2_DIALOG_BKCOLOR", call<&K::cmSelectRubberRuler2DialogBkColor>},
    {"cmd_SELECT_RUBBERRULER2_TRANSPARENCY", call<&K::cmSelectRubberRuler2Transparency>},

    // A kernel operation with a constant argument; scales are denominators.
    {"cmd_SCALE_Z", setScale<20000000.0>},
    {"cmd_SCALE_A", setScale<3000000.0>},
    {"cmd_SCALE_B", setScale<1000000.0>},
    {"cmd_SCALE_C", setScale<200000.0>},
    {"cmd_SCALE_D", setScale<100000.0>},
    {"cmd_SCALE_E", setScale<50000.0>},
    {"cmd_SCALE_F", setScale<20000.0>},
    {"cmd_SCALE_G", setScale<7500.0>},
    {"cmd_SCALE_5000000", setScale<5000000.0>},
    {"cmd_SCALE_500000", setScale<500000.0>},
    {"cmd_SCALE_250000", setScale<250000.0>},
    {"cmd_SCALE_25000", setScale<25000.0>},
    {"cmd_SCALE_10000", setScale<10000.0>},
    {"cmd_SCALE_5000", setScale<5000.0>},
    {"cmd_SCALE_2500", setScale<2500.0>},
    {"cmd_SCALE_1000", setScale<1000.0>},
    {"cmd_SYMBOL_SIZE_LARGE", callWith<&K::setSymbolSize, 48>},
    {"cmd_SYMBOL_SIZE_NORMAL", callWith<&K::setSymbolSize, 36>},
    {"cmd_SYMBOL_SIZE_SMALL", callWith<&K::setSymbolSize, 12>},
    {"cmd_USERMAP_UPDATERATE_FAST", callWith<&K::setMainFrameSingleStepTimerElapse, 10>},
    {"cmd_USERMAP_UPDATERATE_MEDIUM", callWith<&K::setMainFrameSingleStepTimerElapse, 100>},
    {"cmd_USERMAP_UPDATERATE_SLOW", callWith<&K::setMainFrameSingleStepTimerElapse, 1000>},
    {"cmd_USERMAP_UPDATERATE_EXTRASLOW", callWith<&K::setMainFrameSingleStepTimerElapse, 5000>},
    {"cmd_DEPTHMODE_METERS", callWith<&K::cmSetDepthDisplayUnit, 0>},
    {"cmd_DEPTHMODE_FEET", callWith<&K::cmSetDepthDisplayUnit, 1>},
    {"cmd_DEPTHMODE_FATHOMS", callWith<&K::cmSetDepthDisplayUnit, 2>},
    // -1: the default track settings of all targets.
    {"cmd_ARPATARGETS_TRACK_SETUP", callWith<&K::cmArpaTrackSetup, -1>},
    // Ports 1-16 are COM1-COM16, 0 the simulated port.
    {"cmd_DEBUG_PORT_1", callWith<&K::cmDebugCommPort, 1>},
    {"cmd_DEBUG_PORT_2", callWith<&K::cmDebugCommPort, 2>},
    {"cmd_DEBUG_PORT_3", callWith<&K::cmDebugCommPort, 3>},
    {"cmd_DEBUG_PORT_4", callWith<&K::cmDebugCommPort, 4>},
    {"cmd_DEBUG_PORT_5", callWith<&K::cmDebugCommPort, 5>},
    {"cmd_DEBUG_PORT_6", callWith<&K::cmDebugCommPort, 6>},
    {"cmd_DEBUG_PORT_7", callWith<&K::cmDebugCommPort, 7>},
    {"cmd_DEBUG_PORT_8", callWith<&K::cmDebugCommPort, 8>},
    {"cmd_DEBUG_PORT_9", callWith<&K::cmDebugCommPort, 9>},
    {"cmd_DEBUG_PORT_10", callWith<&K::cmDebugCommPort, 10>},
    {"cmd_DEBUG_PORT_11", callWith<&K::cmDebugCommPort, 11>},
    {"cmd_DEBUG_PORT_12", callWith<&K::cmDebugCommPort, 12>},
    {"cmd_DEBUG_PORT_13", callWith<&K::cmDebugCommPort, 13>},
    {"cmd_DEBUG_PORT_14", callWith<&K::cmDebugCommPort, 14>},
    {"cmd_DEBUG_PORT_15", callWith<&K::cmDebugCommPort, 15>},
    {"cmd_DEBUG_PORT_16", callWith<&K::cmDebugCommPort, 16>},
    {"cmd_DEBUG_PORT_X", callWith<&K::cmDebugCommPort, 0>},
    {"cmd_SETUP_COMMPORT_1", callWith<&K::cmSetupCommPort, 1>},
    {"cmd_SETUP_COMMPORT_2", callWith<&K::cmSetupCommPort, 2>},
    {"cmd_SETUP_COMMPORT_3", callWith<&K::cmSetupCommPort, 3>},
    {"cmd_SETUP_COMMPORT_4", callWith<&K::cmSetupCommPort, 4>},
    {"cmd_SETUP_COMMPORT_5", callWith<&K::cmSetupCommPort, 5>},
    {"cmd_SETUP_COMMPORT_6", callWith<&K::cmSetupCommPort, 6>},
    {"cmd_SETUP_COMMPORT_7", callWith<&K::cmSetupCommPort, 7>},
    {"cmd_SETUP_COMMPORT_8", callWith<&K::cmSetupCommPort, 8>},
    {"cmd_SETUP_COMMPORT_9", callWith<&K::cmSetupCommPort, 9>},
    {"cmd_SETUP_COMMPORT_10", callWith<&K::cmSetupCommPort, 10>},
    {"cmd_SETUP_COMMPORT_11", callWith<&K::cmSetupCommPort, 11>},
    {"cmd_SETUP_COMMPORT_12", callWith<&K::cmSetupCommPort, 12>},
    {"cmd_SETUP_COMMPORT_13", callWith<&K::cmSetupCommPort, 13>},
    {"cmd_SETUP_COMMPORT_14", callWith<&K::cmSetupCommPort, 14>},
    {"cmd_SETUP_COMMPORT_15", callWith<&K::cmSetupCommPort, 15>},
    {"cmd_SETUP_COMMPORT_16", callWith<&K::cmSetupCommPort, 16>},
    {"cmd_SETUP_COMMPORT_X", callWith<&K::cmSetupCommPort, 0>},
    {"cmd_CLOSE_COMMPORT_1", callWith<&K::cmCloseCommPort, 1>},
    {"cmd_CLOSE_COMMPORT_2", callWith<&K::cmCloseCommPort, 2>},
    {"cmd_CLOSE_COMMPORT_3", callWith<&K::cmCloseCommPort, 3>},
    {"cmd_CLOSE_COMMPORT_4", callWith<&K::cmCloseCommPort, 4>},
    {"cmd_SHOW_DESTINATION_1_DIALOG", callWith<&K::cmOpenDestinationDialog, 1>},
    {"cmd_SHOW_DESTINATION_2_DIALOG", callWith<&K::cmOpenDestinationDialog, 2>},
    {"cmd_SHOW_DESTINATION_3_DIALOG", callWith<&K::cmOpenDestinationDialog, 3>},
    {"cmd_SHOW_DESTINATION_4_DIALOG", callWith<&K::cmOpenDestinationDialog, 4>},
    {"cmd_SELECT_DESTINATION_1_FONT", callWith<&K::cmSelectDestinationDialogFont, 1>},
    {"cmd_SELECT_DESTINATION_2_FONT", callWith<&K::cmSelectDestinationDialogFont, 2>},
    {"cmd_SELECT_DESTINATION_3_FONT", callWith<&K::cmSelectDestinationDialogFont, 3>},
    {"cmd_SELECT_DESTINATION_4_FONT", callWith<&K::cmSelectDestinationDialogFont, 4>},
    {"cmd_SELECT_DESTINATION_1_BKCOLOR", callWith<&K::cmSelectDestinationDialogBkColor, 1>},
    {"cmd_SELECT_DESTINATION_2_BKCOLOR", callWith<&K::cmSelectDestinationDialogBkColor, 2>},
    {"cmd_SELECT_DESTINATION_3_BKCOLOR", callWith<&K::cmSelectDestinationDialogBkColor, 3>},
    {"cmd_SELECT_DESTINATION_4_BKCOLOR", callWith<&K::cmSelectDestinationDialogBkColor, 4>},
    {"cmd_SELECT_DESTINATION_1_TRANSPARENCY", callWith<&K::cmSelectDestinationTransparency, 1>},
    {"cmd_SELECT_DESTINATION_2_TRANSPARENCY", callWith<&K::cmSelectDestinationTransparency, 2>},
    {"cmd_SELECT_DESTINATION_3_TRANSPARENCY", callWith<&K::cmSelectDestinationTransparency, 3>},
    {"cmd_SELECT_DESTINATION_4_TRANSPARENCY", callWith<&K::cmSelectDestinationTransparency, 4>},
    {"cmd_OPEN_DESTINATION_1_SETUPDLG", callWith<&K::cmOpenDestinationSetupDlg, 1>},
    {"cmd_OPEN_DESTINATION_2_SETUPDLG", callWith<&K::cmOpenDestinationSetupDlg, 2>},
    {"cmd_OPEN_DESTINATION_3_SETUPDLG", callWith<&K::cmOpenDestinationSetupDlg, 3>},
    {"cmd_OPEN_DESTINATION_4_SETUPDLG", callWith<&K::cmOpenDestinationSetupDlg, 4>},

    // On/off settings inverted.
    {"cmd_IGNORE_ALL_ALARMS", toggleKernalSetting<&KernalSettings::getIgnoreAlarms, &KernalSettings::setIgnoreAlarms>},
    {"cmd_POSITION_LOGGING_ACTIVATE",
     toggleKernel<&K::getPositionLoggingStatus, &K::setPositionLoggingStatus, false>},
    {"cmd_SELECT_RUBBERRULER1_GCMODE",
     toggleKernalSetting<&KernalSettings::getRubberRuler1GCMode, &KernalSettings::setRubberRuler1GCMode>},
    {"cmd_SELECT_RUBBERRULER2_GCMODE",
     toggleKernalSetting<&KernalSettings::getRubberRuler2GCMode, &KernalSettings::setRubberRuler2GCMode>},
    {"cmd_CURSOR_TIME_TO_CURSOR",
     toggleKernalSetting<&KernalSettings::getMapCursorShowTime, &KernalSettings::setMapCursorShowTime>},
    {"cmd_CURSOR_ETA_TO_CURSOR",
     toggleKernalSetting<&KernalSettings::getMapCursorShowETA, &KernalSettings::setMapCursorShowETA>},
    {"cmd_CURSOR_DEPTH_AT_CURSOR",
     toggleKernalSetting<&KernalSettings::getMapCursorShowDepth, &KernalSettings::setMapCursorShowDepth>},
    {"cmd_LARGE_TOOLBOX_ICONS", toggleKernel<&K::getIsLargeToolboxIcons, &K::setLargeToolboxIcons, false>},
    {"cmd_ACTIVATE_LOGGING_CONSOLE_WINDOW",
     toggleKernalSetting<&KernalSettings::getLogToConsoleEnabled, &KernalSettings::setLogToConsoleEnabled>},
    {"cmd_ACTIVATE_LOGGING_TRACING", toggleStatic<&Logger::isTraceEnabled, &Logger::setTraceEnabled, false>},
    {"cmd_RESET_TRACK_TIMER_ELAPSED_TIME_ON_STOP",
     toggleKernalSetting<&KernalSettings::getTrackTimerResetElapsedTimeOnStop,
                         &KernalSettings::setTrackTimerResetElapsedTimeOnStop>},
    {"cmd_WEATHERSTATION_SHOW_TEMP_ATM_HUM",
     toggleKernalSetting<&KernalSettings::getWeatherStationShowTempAtmHum,
                         &KernalSettings::setWeatherStationShowTempAtmHum>},
    {"cmd_SHOW_TIDAL_INFO", toggleKernel<&K::getShowCM93e2TidalWaveInfo, &K::setShowCM93e2TidalWaveInfo, true>},
    {"cmd_SHOW_CM93E2_TIDAL_INFO",
     toggleKernel<&K::getShowCM93e2TidalWaveInfo, &K::setShowCM93e2TidalWaveInfo, true>},
    {"cmd_SHOW_TEXT_BOX",
     toggleStatic<&UserPlotSettings::getShowTextBackgroundBox, &UserPlotSettings::setShowTextBackgroundBox, true>},
    {"cmd_SHOW_USERMAP_TRACK", toggleUserPlotKind<0x001>},
    {"cmd_SHOW_USERMAP_ARPATRACK", toggleUserPlotKind<0x002>},
    {"cmd_SHOW_USERMAP_SYMBOLS", toggleUserPlotKind<0x004>},
    {"cmd_SHOW_USERMAP_LINES", toggleUserPlotKind<0x008>},
    {"cmd_SHOW_USERMAP_TEXT", toggleUserPlotKind<0x010>},
    {"cmd_SHOW_USERMAP_DEPTHS", toggleUserPlotKind<0x020>},
    {"cmd_SHOW_USERMAP_INFOICON", toggleUserPlotKind<0x080>},
    {"cmd_SHOW_USERMAP_DEPTHS_ON_TRACKS", toggleUserPlotKind<0x100>},
    {"cmd_SHOW_USERMAP_AISTRACK", toggleUserPlotKind<0x200>},
    {"cmd_SHOW_USERMAP_ALL_OBJECTS", toggleUserPlotKind<0xFFFFFFFF>},
    {"cmd_ACTIVATE_DEPTHDB", toggleDepthDBActive},
    {"cmd_EDIT_DEPTHDB", toggleDepthDBEditing},
    {"cmd_SHOW_DEPTHDB_VALUES", toggleStatic<&DepthDB::getShowDepthValues, &DepthDB::setShowDepthValues, true>},
    {"cmd_SHOW_DEPTHDB_CIRCLES", toggleStatic<&DepthDB::getShowDepthCircles, &DepthDB::setShowDepthCircles, true>},
    {"cmd_SHOW_DEPTHDB_MARKS", toggleStatic<&DepthDB::getShowDepthMarks, &DepthDB::setShowDepthMarks, true>},
    {"cmd_SHOW_DEPTHDB_COVERAGE", toggleStatic<&DepthDB::getShowCoverage, &DepthDB::setShowCoverage, true>},

    // A constant written into a setting.
    {"cmd_MAPCURSORLINE_EBLVRM_NORMAL", selectEblVrm<false>},
    {"cmd_MAPCURSORLINE_EBLVRM_GC", selectEblVrm<true>},
    {"cmd_CURSOR_OS2CSR", setKernalBool<&KernalSettings::setMapCursorOwnshipToCursor, true>},
    {"cmd_CURSOR_CSR2OS", setKernalBool<&KernalSettings::setMapCursorOwnshipToCursor, false>},
    {"cmd_SCALE_SHOW_SCALE", setKernalBool<&KernalSettings::setScaleDialogShowScale, true>},
    {"cmd_SCALE_SHOW_LENGTH", setKernalBool<&KernalSettings::setScaleDialogShowScale, false>},
    {"cmd_CURSOR_DIST_0", setKernalInt<&KernalSettings::setMapCursorDistanceDecimals, 0>},
    {"cmd_CURSOR_DIST_1", setKernalInt<&KernalSettings::setMapCursorDistanceDecimals, 1>},
    {"cmd_CURSOR_DIST_2", setKernalInt<&KernalSettings::setMapCursorDistanceDecimals, 2>},
    {"cmd_CURSOR_DIST_3", setKernalInt<&KernalSettings::setMapCursorDistanceDecimals, 3>},
    {"cmd_CURSOR_DIST_AUTO", setKernalInt<&KernalSettings::setMapCursorDistanceDecimals, -1>},
    {"cmd_CURSOR_DIST_UNIT_METER", setKernalInt<&KernalSettings::setMapCursorDistanceUnit, 0>},
    {"cmd_CURSOR_DIST_UNIT_FEET", setKernalInt<&KernalSettings::setMapCursorDistanceUnit, 1>},
    {"cmd_CURSOR_DIST_UNIT_FATHOM", setKernalInt<&KernalSettings::setMapCursorDistanceUnit, 2>},
    {"cmd_CURSOR_DIST_UNIT_KM", setKernalInt<&KernalSettings::setMapCursorDistanceUnit, 3>},
    {"cmd_CURSOR_DIST_UNIT_NM", setKernalInt<&KernalSettings::setMapCursorDistanceUnit, 4>},
    {"cmd_USERMAP_AUTOBACKUP_INTERVAL_DAILY", setKernalInt<&KernalSettings::setAutoBackupInterval, 0>},
    {"cmd_USERMAP_AUTOBACKUP_INTERVAL_WEEKLY", setKernalInt<&KernalSettings::setAutoBackupInterval, 1>},
    {"cmd_USERMAP_AUTOBACKUP_INTERVAL_MONTHLY", setKernalInt<&KernalSettings::setAutoBackupInterval, 2>},
    {"cmd_SHOW_ROUTE_ETA", setRouteShowEta<true>},
    {"cmd_SHOW_ROUTE_TIME_TO_GO", setRouteShowEta<false>},
    {"cmd_AUTOPILOT_SOURCE_NONE", setAutoPilotSource<0>},
    {"cmd_AUTOPILOT_SOURCE_ACTIVE_ROUTE", setAutoPilotSource<1>},
    {"cmd_AUTOPILOT_SOURCE_DESTINATION_1", setAutoPilotSource<2>},
    {"cmd_AUTOPILOT_SOURCE_DESTINATION_2", setAutoPilotSource<3>},
    {"cmd_AUTOPILOT_SOURCE_DESTINATION_3", setAutoPilotSource<4>},
    {"cmd_AUTOPILOT_SOURCE_DESTINATION_4", setAutoPilotSource<5>},
    {"cmd_WEATHERSTATION_SPEED_UNIT_METER_S", setWindSpeedUnit<0>},
    {"cmd_WEATHERSTATION_SPEED_UNIT_KM_H", setWindSpeedUnit<1>},
    {"cmd_WEATHERSTATION_SPEED_UNIT_KNOT", setWindSpeedUnit<2>},
    {"cmd_WEATHERSTATION_SPEED_UNIT_MI_H", setWindSpeedUnit<3>},
    {"cmd_WEATHERSTATION_TEMPERATURE_UNIT_CELCIUS",
     setMeteorologicalUnit<&KernalSettings::setAirAndWaterTemperatureUnit, 0>},
    {"cmd_WEATHERSTATION_TEMPERATURE_UNIT_FARENHEIT",
     setMeteorologicalUnit<&KernalSettings::setAirAndWaterTemperatureUnit, 1>},
    {"cmd_WEATHERSTATION_TEMPERATURE_UNIT_KELVIN",
     setMeteorologicalUnit<&KernalSettings::setAirAndWaterTemperatureUnit, 2>},
    {"cmd_WEATHERSTATION_PRESSURE_UNIT_HPA", setMeteorologicalUnit<&KernalSettings::setAirPressureUnit, 0>},
    {"cmd_WEATHERSTATION_PRESSURE_UNIT_ATM", setMeteorologicalUnit<&KernalSettings::setAirPressureUnit, 1>},
    {"cmd_WEATHERSTATION_PRESSURE_UNIT_MMHG", setMeteorologicalUnit<&KernalSettings::setAirPressureUnit, 2>},
    {"cmd_WEATHERSTATION_PRESSURE_UNIT_MB", setMeteorologicalUnit<&KernalSettings::setAirPressureUnit, 3>},

    // An operation on an object the kernel holds.
    {"cmd_ECHOSNDR_NMEA_DBT", selectDepthSentence<0>},
    {"cmd_ECHOSNDR_NMEA_DBS", selectDepthSentence<1>},
    {"cmd_ECHOSNDR_NMEA_DBK", selectDepthSentence<2>},
    {"cmd_ECHOSNDR_NMEA_DPT", selectDepthSentence<3>},
    {"cmd_CHOOSE_OGL_LIGHTING", callWith3DView<&K::cmChooseOGLLighting>},
    {"cmd_CHOOSE_OGL_TRIANGLE_SURFACE_COLOR", callWith3DView<&K::cmChooseOGLTriangleSurfaceColor>},
    {"cmd_CHOOSE_OGL_TRIANGLE_MESH_COLOR", callWith3DView<&K::cmChooseOGLTriangleMeshColor>},
    {"cmd_CHOOSE_OGL_SEA_SURFACE_COLOR", callWith3DView<&K::cmChooseOGLSeaSurfaceColor>},
    {"cmd_SHOW_ALARM_WINDOW", toggleAlarmWindow},
    {"cmd_GPS_PRIMARY", chooseActiveGps<0>},
    {"cmd_GPS_SECONDARY", chooseActiveGps<1>},
    {"cmd_PRIMARY_GPS_POSTYPE_GLL", selectPositionSentence<0, 1>},
    {"cmd_PRIMARY_GPS_POSTYPE_GGA", selectPositionSentence<0, 2>},
    {"cmd_PRIMARY_GPS_POSTYPE_RMC", selectPositionSentence<0, 3>},
    {"cmd_PRIMARY_GPS_POSTYPE_DEADRECOGN", selectPositionSentence<0, 4>},
    {"cmd_SECONDARY_GPS_POSTYPE_GLL", selectPositionSentence<1, 1>},
    {"cmd_SECONDARY_GPS_POSTYPE_GGA", selectPositionSentence<1, 2>},
    {"cmd_SECONDARY_GPS_POSTYPE_RMC", selectPositionSentence<1, 3>},
    {"cmd_SECONDARY_GPS_POSTYPE_DEADRECOGN", selectPositionSentence<1, 4>},
    {"cmd_GYRO_HEADINGTYPE_HDT", selectHeadingSentence<1>},
    {"cmd_GYRO_HEADINGTYPE_VHW", selectHeadingSentence<2>},
    {"cmd_GYRO_HEADINGTYPE_HDG", selectHeadingSentence<3>},
    {"cmd_MAP_DETAILLEVEL_BASE", applyDetailsLevel<0>},
    {"cmd_MAP_DETAILLEVEL_STANDARD", applyDetailsLevel<1>},
    {"cmd_MAP_DETAILLEVEL_OTHER", applyDetailsLevel<2>},
    {"cmd_RUBBERRULER1_SWAPPOINTS", swapRulerPoints<1>},
    {"cmd_RUBBERRULER2_SWAPPOINTS", swapRulerPoints<2>},
    {"cmd_DESTINATION_1_SHOW_ETA", setDestinationShowEta<1, true>},
    {"cmd_DESTINATION_2_SHOW_ETA", setDestinationShowEta<2, true>},
    {"cmd_DESTINATION_3_SHOW_ETA", setDestinationShowEta<3, true>},
    {"cmd_DESTINATION_4_SHOW_ETA", setDestinationShowEta<4, true>},
    {"cmd_DESTINATION_1_SHOW_TIME_TO_ARRIVAL", setDestinationShowEta<1, false>},
    {"cmd_DESTINATION_2_SHOW_TIME_TO_ARRIVAL", setDestinationShowEta<2, false>},
    {"cmd_DESTINATION_3_SHOW_TIME_TO_ARRIVAL", setDestinationShowEta<3, false>},
    {"cmd_DESTINATION_4_SHOW_TIME_TO_ARRIVAL", setDestinationShowEta<4, false>},
    {"cmd_DESTINATION_1_FOLLOW_OWNSHIP", toggleFollowOwnShip<1>},
    {"cmd_DESTINATION_2_FOLLOW_OWNSHIP", toggleFollowOwnShip<2>},
    {"cmd_DESTINATION_3_FOLLOW_OWNSHIP", toggleFollowOwnShip<3>},
    {"cmd_DESTINATION_4_FOLLOW_OWNSHIP", toggleFollowOwnShip<4>},

    // Known names without an action.
    {"cmd_S57_SYMBOLIZATION", nothing},
    {"cmd_CMAP_SYMBOLIZATION", nothing},
    {"cmd_MAPVIEW_TYPE_CM93E3", nothing},
    {"cmd_CM93E3_WWW_GETUPDATES", nothing},
    {"cmd_CM93E3_UPDATES_INFO", nothing},
    {"cmd_CM93E3_DATABASE_MANAGER", nothing},
    {"cmd_GDBADMIN", nothing},
    {"cmd_USERMAP_UPDATERATE_USERDEFINED", nothing},
};

// Turns the constant rows into a hash table, so that finding a command does not mean comparing
// some hundreds of names. The table is handed out as const and is not altered after it has been
// built, so iterators into it stay valid.
const std::unordered_map<std::string_view, Action>& actions() {
    // Built at the first call and kept for the rest of the program. The language makes this
    // initialisation safe when several threads arrive together, and the lambda called on the spot
    // lets the finished table be const. If building it throws, the next call tries again.
    static const std::unordered_map<std::string_view, Action> table = [] {
        std::unordered_map<std::string_view, Action> map;
        // emplace leaves an existing key alone, so of two rows with the same name the earlier one
        // would win.
        for (const Row& row : Rows) map.emplace(row.name, row.action);
        return map;
    }();
    return table;
}

} // namespace

// The order of the tests carries the contract: look up the name, answer a test, refuse a null
// kernel, ask for the state, refuse a disabled command, refuse an unknown name, run. Moving a step
// changes which callers get false and what is logged.
bool ZelvoMenuHandler::doCommand_ExceptionSafe(const std::string& name, CommandKernel* kernel, bool testOnly) {
    const auto& table = actions();
    // The string converts to a view for the search, so the name is not copied. The view is needed
    // just during this call.
    const auto row = table.find(name);
    // Has to come before the null test, because a caller that merely tests may pass no kernel. The
    // answer says nothing about the present state: a command that is disabled at the moment still
    // tests true, and so do the names whose action does nothing.
    if (testOnly) return row != table.end();
    // From here on the kernel is dereferenced. A request to run without one is refused quietly,
    // with no log entry.
    if (!kernel) return false;

    // The three flags start at the documented defaults, so a command whose flags the kernel leaves
    // untouched counts as enabled and goes on to run.
    bool checked = false;
    bool enabled = true;
    bool hasCheckBox = false;
    // The state is asked for again at the moment of running, since a menu drawn earlier, or a
    // caller that shows no menu, may not reflect it. Just enabled is used below; the other two are
    // there because the call fills all three.
    kernel->getCommandCheckAndEnableFlags(name, checked, enabled, hasCheckBox);
    // Stands before the test for an unknown name, so a name without a row that is reported as
    // disabled is logged as disabled and not passed over in silence.
    if (!enabled) {
        ZELVO_LOG("ZelvoMenuHandler::doCommand_ExceptionSafe",
                  "warning, disabled command can not be executed. command = " + name);
        return false;
    }
    // An unknown name gets false without a log entry, so the caller has to report it if that
    // matters. The iterator from the search above is still good here, as the table does not
    // change.
    if (row == table.end()) return false;
    // The action's own answer becomes the result. There is no catch here, so the caller must be
    // ready for exceptions. No lock or member state is held during the call, so an action may
    // itself run another command through a handler of its own.
    return row->second(*kernel);
}
