// What state each command shows: checked, enabled, and whether an on-screen
// menu button draws a check box.
#include "ZelvoMenuHandler/ZelvoMenuHandler.h"

#include "DepthDB/DepthDB.h"
#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "KernalSettings/KernalSettings.h"
#include "PresLib/PresLib.h"
#include "RouteManager/RouteManager.h"
#include "Vessel/DestinationMarker.h"
#include "ZelvoMenu/DispatchedCommands.h"
#include "ZelvoMenuHandler/CommandKernel.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace {

using FK = CommandKernel;

// The answer for one command while it is being worked out. A row function writes just the members
// it has something to say about, so whatever it leaves alone keeps the default given here.
struct Flags {
    bool checked = false;
    // Starts as true, so rows that never write it, such as choice and onOff, leave their command
    // enabled. Rows that depend on an object, a panel or a mode have to overwrite it.
    bool enabled = true;
    bool hasCheckBox = false;
};

using FlagRow = void (*)(FK&, Flags&);
using IntReader = int (*)(FK&);
using BoolReader = bool (*)(FK&);

// --- what the rows read -------------------------------------------------------

const KernalSettings& readSettings() { return *KernalSettings::getInstance(); }

// This and the readers below take the kernel even where they ignore it. The shared signature lets
// them be passed as template arguments: the int readers to choice, the bool readers to onOff and
// loggingSwitch.
int mapCursorType(FK&) { return readSettings().getMapCursorType(); }
int mapCursorLineType(FK&) { return readSettings().getMapCursorLineType(); }
int trackColorMode(FK&) { return UserPlotSettings::getTrackColorMode(); }
int distanceDecimals(FK&) { return readSettings().getMapCursorDistanceDecimals(); }
int distanceUnit(FK&) { return readSettings().getMapCursorDistanceUnit(); }
// Turns the bool into 1 or 0 so that choice can compare it with a row's value. The two rows using
// it ask for 1 and 0, so exactly one of the pair is checked.
int ownShipToCursor(FK&) { return readSettings().getMapCursorOwnshipToCursor() ? 1 : 0; }
// Converted to 1 or 0 for the same reason as ownShipToCursor: SHOW_SCALE is checked on 1,
// SHOW_LENGTH on 0.
int scalePanelShowsScale(FK&) { return readSettings().getScaleDialogShowScale() ? 1 : 0; }
int paletteIndex(FK& kernel) { return kernel.getPaletteIndex(); }
int symbolSize(FK&) { return UserPlotSettings::getSymbolSize(); }
int heartbeatType(FK& kernel) { return kernel.getMainFrameSingleStepTimerType(); }
int mapMode(FK& kernel) { return kernel.getMapMode(); }
int depthDisplayUnit(FK&) { return UserPlotSettings::getDepthDisplayUnit(); }
int windSpeedUnit(FK&) { return readSettings().getWeatherStationSpeedUnit(); }
int temperatureUnit(FK&) { return readSettings().getAirAndWaterTemperatureUnit(); }
int pressureUnit(FK&) { return readSettings().getAirPressureUnit(); }
int autoPilotSource(FK&) { return RouteManager::getInstance()->getAutoPilotSource(); }
int backupInterval(FK&) { return readSettings().getAutoBackupInterval(); }

// The chart window's library; null without a chart window.
const PresLib* chartLibrary(FK& kernel) { return kernel.hasChartWindow() ? kernel.getChartPresLib() : nullptr; }

// Takes the library and not the kernel, because libraryChoice calls it only after finding that
// there is a library. That is why these two readers do not fit IntReader.
int tidalGridDensity(const PresLib& library) { return library.getTidalGridDensity(); }
int tidalArrowLength(const PresLib& library) { return library.getTidalArrowLength(); }

bool ignoreAlarms(FK&) { return readSettings().getIgnoreAlarms(); }
bool allowMovingTrackPoints(FK&) { return UserPlotSettings::getAllowMovingTrackPoints(); }
bool positionLogging(FK& kernel) { return kernel.getPositionLoggingStatus(); }
bool textBackgroundBox(FK&) { return UserPlotSettings::getShowTextBackgroundBox(); }
bool userMapProgress(FK& kernel) { return kernel.getShowUserMapProgress(); }
bool depthDBActive(FK&) { return DepthDB::getActive(); }
bool depthDBEditing(FK&) { return DepthDB::getEditDepthDB(); }
bool depthValues(FK&) { return DepthDB::getShowDepthValues(); }
bool depthCircles(FK&) { return DepthDB::getShowDepthCircles(); }
bool depthMarks(FK&) { return DepthDB::getShowDepthMarks(); }
bool depthCoverage(FK&) { return DepthDB::getShowCoverage(); }
bool fullScreen(FK& kernel) { return kernel.isFullScreen(); }
bool gridLines(FK& kernel) { return kernel.getShowGridLines(); }
bool gridValues(FK& kernel) { return kernel.getShowGridValues(); }
bool ruler1GreatCircle(FK&) { return readSettings().getRubberRuler1GCMode(); }
bool ruler2GreatCircle(FK&) { return readSettings().getRubberRuler2GCMode(); }
bool timeToCursor(FK&) { return readSettings().getMapCursorShowTime(); }
bool etaAtCursor(FK&) { return readSettings().getMapCursorShowETA(); }
bool depthAtCursor(FK&) { return readSettings().getMapCursorShowDepth(); }
bool largeToolboxIcons(FK& kernel) { return kernel.getIsLargeToolboxIcons(); }
// Two commands read this one switch, cmd_SHOW_CM93E2_TIDAL_INFO and cmd_SHOW_TIDAL_INFO, so they
// show the same check mark.
bool tideStationInfo(FK& kernel) { return kernel.getShowCM93e2TidalWaveInfo(); }
bool tidalVectors(FK& kernel) { return kernel.getShowPOLHydroTidalVector(); }
bool tidalCoverage(FK& kernel) { return kernel.getShowPOLHydroTidalCoverage(); }
bool resetTrackTimerOnStop(FK&) { return readSettings().getTrackTimerResetElapsedTimeOnStop(); }
bool weatherShowsTempAtmHum(FK&) { return readSettings().getWeatherStationShowTempAtmHum(); }
bool logging(FK&) { return Logger::isLoggingEnabled(); }
bool loggingWindow(FK&) { return Logger::isLoggingWindowOpen(); }
bool tracing(FK&) { return Logger::isTraceEnabled(); }
bool extraFtpLogging(FK&) { return Logger::isExtraFTPUploadLoggingEnabled(); }

// An active route of -1 means there is none. Any other value counts as a route, 0 included, so
// this must not be shortened to a plain truth test.
bool hasActiveRoute() { return RouteManager::getInstance()->getActiveRoute() != -1; }

// An empty name stands for no active user map. The string starts out empty, so the answer is also
// false when the call leaves it untouched.
bool hasActiveUserMap() {
    std::string map;
    FastPlotDB::getActiveMap(map);
    return !map.empty();
}

// Turns a destination number into its panel. Only 1, 2 and 3 are tested, and everything else ends
// at Destination4, so a 0 or a 5 would give that panel too. The table passes 1 to 4; a fifth
// destination would need its own test here.
constexpr KernelPanel flagDestinationPanel(int number) {
    return number == 1 ? KernelPanel::Destination1
         : number == 2 ? KernelPanel::Destination2
         : number == 3 ? KernelPanel::Destination3
                       : KernelPanel::Destination4;
}

// --- kinds of row --------------------------------------------------------------------

void defaults(FK&, Flags&) {}

// One of n choices: checked when the setting has the row's value.
template <IntReader Read, int Value, bool CheckBox = true>
void choice(FK& kernel, Flags& flags) {
    // Each row is its own instance with the value compiled in, and nothing ties the rows of a
    // group together. With a symbol size of 36, NORMAL (36) is checked while LARGE (48) and SMALL
    // (12) are not. A size of 24 would leave all three unchecked.
    flags.checked = Read(kernel) == Value;
    // The autopilot source and backup interval rows pass false here: they still report which
    // choice is current, but ask for no check box.
    flags.hasCheckBox = CheckBox;
}

// Two commands share line type 2, and the great-circle setting tells them apart. With type 2 and
// the setting on, only the GC command is checked. With type 1 neither is, whatever the setting
// holds, and the CROSS row is checked instead.
template <bool GreatCircle>
void eblVrmChoice(FK&, Flags& flags) {
    flags.checked = readSettings().getMapCursorLineType() == 2 &&
                    readSettings().getEblVrmGreatCircleMode() == GreatCircle;
    flags.hasCheckBox = true;
}

// Checked in two map modes, which is why choice cannot serve here. In mode 3 this command alone is
// checked; in mode 4 the SRTM_TERRAINBASE row, a plain choice on 4, is checked along with it.
void globalTerrainChoice(FK& kernel, Flags& flags) {
    const int mode = kernel.getMapMode();
    flags.checked = mode == 3 || mode == 4;
    flags.hasCheckBox = true;
}

// A choice the chart window's library holds; without a library it can be
// neither shown nor made.
template <int (*Read)(const PresLib&), int Value>
void libraryChoice(FK& kernel, Flags& flags) {
    // Set before the library is looked up, since the button keeps its check box whether or not
    // there is a chart window.
    flags.hasCheckBox = true;
    const PresLib* library = chartLibrary(kernel);
    flags.enabled = library != nullptr;
    // The test of the pointer has to come first, because Read takes a reference and the library
    // may be null. With a grid density of 1, NORMAL is checked, while SPARSE and DENSE are
    // unchecked but enabled.
    flags.checked = library && Read(*library) == Value;
}

// Differs from libraryChoice in asking the library whether it supports this mode. A mode can
// therefore be disabled while a chart window is open, and without a library the command is both
// unchecked and disabled.
template <int Mode>
void presentationMode(FK& kernel, Flags& flags) {
    flags.hasCheckBox = true;
    const PresLib* library = chartLibrary(kernel);
    flags.checked = library && library->getPresentationMode() == Mode;
    // Support is asked for the row's own mode, not the current one, so each of the two commands is
    // enabled or disabled on its own.
    flags.enabled = library && library->isPresentationModeSupported(Mode);
}

// Works as presentationMode does, for detail levels 0 to 2: the current level decides the check
// mark, and the library's support for this row's level decides whether it can be chosen.
template <int Level>
void detailsLevel(FK& kernel, Flags& flags) {
    flags.hasCheckBox = true;
    const PresLib* library = chartLibrary(kernel);
    flags.checked = library && library->getDetailsLevel() == Level;
    flags.enabled = library && library->isDetailsLevelSupported(Level);
}

// This switch lives in the chart window's library and not in the settings, so onOff does not fit:
// without a library there is nothing to read, and the command is disabled.
void autoHome(FK& kernel, Flags& flags) {
    flags.hasCheckBox = true;
    const PresLib* library = chartLibrary(kernel);
    flags.checked = library && library->getAutoHome();
    flags.enabled = library != nullptr;
}

// Without an echo sounder none of the four sentence choices is checked. This row never writes
// enabled, so they stay enabled in that case, unlike the gyro's choices in headingSentence.
template <int DepthType>
void depthSentence(FK& kernel, Flags& flags) {
    const EchoSounder* echoSounder = kernel.getEchoSounder();
    flags.checked = echoSounder && echoSounder->getDepthType() == DepthType;
    flags.hasCheckBox = true;
}

// The heading types in the table run from 1 to 3, so a gyro holding any other value leaves all
// three commands unchecked but enabled. Without a gyro they are unchecked and disabled.
template <int HeadingType>
void headingSentence(FK& kernel, Flags& flags) {
    const Gyro* gyro = kernel.getGyro();
    flags.checked = gyro && gyro->getHeadingType() == HeadingType;
    flags.enabled = gyro != nullptr;
    flags.hasCheckBox = true;
}

// Compares the number of the active GPS with the row's: 0 for the primary command, 1 for the
// secondary. With no active GPS neither is checked, and both stay enabled.
template <int Kind>
void activeGpsKind(FK& kernel, Flags& flags) {
    const GPS* gps = kernel.getActiveGPS();
    flags.checked = gps && gps->getGpsNo() == Kind;
    flags.hasCheckBox = true;
}

// Only the commands of the GPS that is active can be chosen. If GPS number 0 is active with
// position type 2, PRIMARY GGA is checked, the other three primary commands are enabled, and all
// four secondary ones are unchecked and disabled.
template <int Kind, int PosType>
void positionSentence(FK& kernel, Flags& flags) {
    const GPS* gps = kernel.getActiveGPS();
    // Carries the null test as well as the comparison, so gps is dereferenced below only when this
    // is true.
    const bool ofKind = gps && gps->getGpsNo() == Kind;
    flags.checked = ofKind && gps->getPosType() == PosType;
    flags.enabled = ofKind;
    flags.hasCheckBox = true;
}

// Serves both manual commands, position and course with speed. They are enabled when there is no
// active GPS, or when its position type is 4, the value used by the DEADRECOGN rows. With type 1,
// the GLL rows' value, they are disabled. The check mark and check box keep their defaults.
void manualPosition(FK& kernel, Flags& flags) {
    const GPS* gps = kernel.getActiveGPS();
    flags.enabled = !gps || gps->getPosType() == 4;
}

// With no active GPS both datum commands are enabled. Once one is active, only the command whose
// number matches it stays enabled: GPS number 1 enables the secondary command and disables the
// primary one.
template <int Kind>
void gpsDatum(FK& kernel, Flags& flags) {
    const GPS* gps = kernel.getActiveGPS();
    flags.enabled = !gps || gps->getGpsNo() == Kind;
}

// The true and false rows of one destination form a pair. While its panel is open exactly one of
// them is checked; while it is closed both are unchecked and disabled.
template <int Number, bool ShowEta>
void destinationShowsEta(FK& kernel, Flags& flags) {
    const bool open = kernel.isPanelOpen(flagDestinationPanel(Number));
    // The panel's setting is asked for only when the panel is open, so keep the open test in
    // front.
    flags.checked = open && kernel.getDestinationPanelShowETA(Number) == ShowEta;
    flags.enabled = open;
    flags.hasCheckBox = true;
}

// Unlike destinationShowsEta, the check mark does not depend on the panel, because the setting is
// held by the route manager. With the panel closed one of the two commands is still checked, but
// both are disabled.
template <bool ShowEta>
void routeShowsEta(FK& kernel, Flags& flags) {
    flags.checked = RouteManager::getInstance()->getShowEta() == ShowEta;
    flags.enabled = kernel.isPanelOpen(KernelPanel::RouteInfo);
    flags.hasCheckBox = true;
}

// For switches that can be used in any state: enabled is never written. The check box is left out
// for cmd_IGNORE_ALL_ALARMS alone; the other rows take the default of true.
template <BoolReader Read, bool CheckBox = true>
void onOff(FK& kernel, Flags& flags) {
    flags.checked = Read(kernel);
    flags.hasCheckBox = CheckBox;
}

// The mask picks the plot type by bit: each type's row passes a single bit, such as 0x008 for
// lines or 0x200 for AIS tracks, and ALL_OBJECTS passes all 32 bits. How a mask with several bits
// is judged is up to isUserPlotTypeShown.
template <std::uint32_t Mask>
void userPlotKind(FK&, Flags& flags) {
    flags.checked = UserPlotSettings::isUserPlotTypeShown(Mask);
    flags.hasCheckBox = true;
}

// The text has its own switch but can only be changed while the vectors are shown. With vectors
// off and text on, the command appears checked and disabled, so the remembered setting stays
// visible.
void tidalVectorText(FK& kernel, Flags& flags) {
    flags.checked = kernel.getShowPOLHydroTidalVectorText();
    flags.enabled = kernel.getShowPOLHydroTidalVector();
    flags.hasCheckBox = true;
}

// The setting is reported in every map mode, but the command is enabled only in mode 5, the value
// used by the CM93_NT_MAX row. No check box is asked for.
void chartBoundaries(FK& kernel, Flags& flags) {
    flags.checked = readSettings().getShowMapBoundaries();
    flags.enabled = kernel.getMapMode() == 5;
}

// A logging switch that only means something while logging is on.
template <BoolReader Read>
void loggingSwitch(FK& kernel, Flags& flags) {
    // Read whether or not logging is on, so a switch that is set still shows its check mark while
    // it is disabled.
    flags.checked = Read(kernel);
    flags.enabled = Logger::isLoggingEnabled();
    flags.hasCheckBox = true;
}

// The direction comes from the route manager and is reported even without an active route; the
// route only decides whether the command can be used. It asks for no check box.
void sailBackwards(FK&, Flags& flags) {
    flags.checked = RouteManager::getInstance()->getSailBackwards();
    flags.enabled = hasActiveRoute();
}

// Leaves enabled alone, because a closed panel is just what this command is there to open. Panels
// that need something to show use routeInfoPanel or instrumentPanel instead.
template <KernelPanel Panel>
void panelOpen(FK& kernel, Flags& flags) {
    flags.checked = kernel.isPanelOpen(Panel);
    flags.hasCheckBox = true;
}

// The counterpart of panelOpen for windows the kernel tracks as dialogs. The two enums are
// separate, so a row has to use the template that matches its kind of window.
template <KernelDialog Dialog>
void dialogOpen(FK& kernel, Flags& flags) {
    flags.checked = kernel.isDialogOpen(Dialog);
    flags.hasCheckBox = true;
}

// Follows the active pattern and not the pattern's edit dialog, which has its own row through
// dialogOpen. The one can be checked without the other.
void sarActive(FK& kernel, Flags& flags) {
    flags.checked = kernel.hasActiveSARPattern();
    flags.hasCheckBox = true;
}

// Like panelOpen, but of use only with an active route. If the panel is open and there is no such
// route, the command shows checked and disabled.
void routeInfoPanel(FK& kernel, Flags& flags) {
    flags.checked = kernel.isPanelOpen(KernelPanel::RouteInfo);
    flags.enabled = hasActiveRoute();
    flags.hasCheckBox = true;
}

// Checked only if there is an active GPS and the panel is open. Without a GPS the command loses
// its check mark but not its enabled state, which sets it apart from the instrumentPanel rows.
void gpsPanel(FK& kernel, Flags& flags) {
    flags.checked = kernel.getActiveGPS() && kernel.isPanelOpen(KernelPanel::Gps);
    flags.hasCheckBox = true;
}

// One body for all the instruments that differ only in getter and panel. The Instrument type is
// needed to spell the getter's return type, so the three arguments of a row must belong together.
// Get must be a non-const member function, as the pointer type says.
template <typename Instrument, Instrument* (FK::*Get)(), KernelPanel Panel>
void instrumentPanel(FK& kernel, Flags& flags) {
    // The brackets around kernel.*Get are required, since a call binds more tightly than the
    // member-pointer operator.
    const bool exists = (kernel.*Get)() != nullptr;
    // Without the instrument the command is unchecked even if its panel is open, and the next step
    // disables it as well.
    flags.checked = exists && kernel.isPanelOpen(Panel);
    flags.enabled = exists;
    flags.hasCheckBox = true;
}

// Enabled only while the settings hold at least one alarm. The check mark follows the window by
// itself, so with the window open and an empty alarm list the command is checked and disabled. No
// check box is asked for.
void alarmWindow(FK& kernel, Flags& flags) {
    flags.checked = kernel.isDialogOpen(KernelDialog::Alarms);
    flags.enabled = !readSettings().getAlarms().empty();
}

// Starting a track takes both a vessel and an active user map, but the check mark depends on the
// tracker alone. A running tracker therefore still shows as checked when one of the two is absent,
// though the command is then disabled.
void ownShipTrack(FK& kernel, Flags& flags) {
    flags.checked = kernel.hasOwnShipTracker();
    flags.enabled = kernel.hasVessel() && hasActiveUserMap();
    flags.hasCheckBox = true;
}

// HasEditor names the kernel's test for the line, point or bitmap editor, and its answer is the
// check mark. All three commands need an active user map to be enabled, whichever editor is
// tested.
template <bool (FK::*HasEditor)() const>
void startDrawing(FK& kernel, Flags& flags) {
    flags.checked = (kernel.*HasEditor)();
    flags.enabled = hasActiveUserMap();
    flags.hasCheckBox = true;
}

// The line edit mode says nothing about routes by itself, so it counts only together with an
// active route. With mode 1 and no route the command is unchecked and disabled.
void editRouteWaypoints(FK& kernel, Flags& flags) {
    const bool route = hasActiveRoute();
    flags.checked = route && kernel.getLineEditMode() == 1;
    flags.enabled = route;
    flags.hasCheckBox = true;
}

void appendRouteWaypoints(FK& kernel, Flags& flags) {
    // Asked once and used for both flags, so the command cannot come out checked and disabled.
    const bool route = hasActiveRoute();
    flags.checked = route && kernel.getLineAppendActive();
    flags.enabled = route;
    flags.hasCheckBox = true;
}

// Enabled by the route info panel and not by the active route itself. The check mark comes from
// the route manager, so it is kept while the panel is closed.
void routeGraph(FK& kernel, Flags& flags) {
    flags.checked = RouteManager::getInstance()->getShowRouteGraph();
    flags.enabled = kernel.isPanelOpen(KernelPanel::RouteInfo);
    flags.hasCheckBox = true;
}

// The destination number goes to the kernel as it is, 1 to 4 in the table. A destination without a
// marker has nothing that could follow the vessel, so its command is unchecked and disabled.
template <int Number>
void followOwnShip(FK& kernel, Flags& flags) {
    const DestinationMarker* marker = kernel.getDestinationMarker(Number);
    flags.checked = marker && marker->getFollowVessel();
    flags.enabled = marker != nullptr;
    flags.hasCheckBox = true;
}

// Uses the same test as panelOpen, but for enabled and not for checked: the font, colour and
// transparency of a panel can be chosen only while it is open. The command never has a check mark
// or a check box.
template <KernelPanel Panel>
void panelLook(FK& kernel, Flags& flags) {
    flags.enabled = kernel.isPanelOpen(Panel);
}

// For commands that act once and have no state to show. Ready has to be a const member of the
// kernel that takes no arguments and returns bool; a getter of another shape does not fit this
// template and needs its own row function.
template <bool (FK::*Ready)() const>
void enabledWhen(FK& kernel, Flags& flags) {
    flags.enabled = (kernel.*Ready)();
}

void withActiveRoute(FK&, Flags& flags) { flags.enabled = hasActiveRoute(); }
void withActiveUserMap(FK&, Flags& flags) { flags.enabled = hasActiveUserMap(); }

// Needs the edit manager and the line editor together, so neither enabledWhen, which takes a
// single test, nor startDrawing fits.
void linePointDetails(FK& kernel, Flags& flags) { flags.enabled = kernel.hasEditManager() && kernel.hasLineEditor(); }

void withActiveSAR(FK& kernel, Flags& flags) { flags.enabled = kernel.hasActiveSARPattern(); }

// Asks for the ruler itself, whereas the ruler's font, colour and transparency rows ask for its
// panel. The points can thus be swapped while the panel is closed.
template <int Ruler>
void withRubberRuler(FK& kernel, Flags& flags) {
    flags.enabled = kernel.hasRubberRuler(Ruler);
}

// The 3D window's own command uses the same test for its check mark. While the window is closed,
// that command is enabled and unchecked, and these are disabled.
void with3DView(FK& kernel, Flags& flags) { flags.enabled = kernel.isDialogOpen(KernelDialog::View3D); }

// Gets both answers from one kernel call, which fills two bools through references. The table
// passes ports 1 to 16, and 0 for cmd_DEBUG_PORT_X. No check box is asked for, although the
// command can be checked.
template <int Port>
void portDebugWindow(FK& kernel, Flags& flags) {
    // Both start as false, so a call that leaves them untouched gives an unchecked, disabled
    // command.
    bool open = false;
    bool debugWindow = false;
    // The order of the two bools matters and the compiler cannot catch a swap: the first ends up
    // as enabled, the second as checked.
    kernel.getEnableAndCheckForDebugCommPort(Port, open, debugWindow);
    flags.enabled = open;
    flags.checked = debugWindow;
}

// --- the table ------------------------------------------------------------------------

struct FlagTableRow {
    // A view of a string literal, which lives as long as the program. The lookup map can therefore
    // use it as a key without copying the text.
    std::string_view name;
    // A plain function pointer, so anything a row needs beyond the kernel has to be a template
    // argument of its function.
    FlagRow row;
};

using P = KernelPanel;
using D = KernelDialog;

// To give a command its state, add one row here. The order of the rows has no effect, as they are
// looked up by name, but each name should appear once: a second row with the same name would be
// ignored. A row with defaults gives the same flags as no row at all; the difference is that
// getCommandCheckAndEnableFlags then returns true for the command.
constexpr FlagTableRow FlagRows[] = {
    // One of n choices.
    {"cmd_HIDE_MAPCURSORIKON", choice<mapCursorType, 0>},
    {"cmd_MAPCURSORIKON_SMALL", choice<mapCursorType, 1>},
    {"cmd_MAPCURSORIKON_LARGE", choice<mapCursorType, 2>},
    {"cmd_HIDE_MAPCURSORLINE", choice<mapCursorLineType, 0>},
    {"cmd_MAPCURSORLINE_CROSS", choice<mapCursorLineType, 1>},
    {"cmd_MAPCURSORLINE_EBLVRM_NORMAL", eblVrmChoice<false>},
    {"cmd_MAPCURSORLINE_EBLVRM_GC", eblVrmChoice<true>},
    {"cmd_TRACK_COLOR_NORMAL", choice<trackColorMode, 0>},
    {"cmd_TRACK_COLOR_BY_SPEED", choice<trackColorMode, 1>},
    {"cmd_TRACK_COLOR_BY_SOUNDING", choice<trackColorMode, 2>},
    {"cmd_CURSOR_DIST_0", choice<distanceDecimals, 0>},
    {"cmd_CURSOR_DIST_1", choice<distanceDecimals, 1>},
    {"cmd_CURSOR_DIST_2", choice<distanceDecimals, 2>},
    {"cmd_CURSOR_DIST_3", choice<distanceDecimals, 3>},
    {"cmd_CURSOR_DIST_AUTO", choice<distanceDecimals, -1>},
    {"cmd_CURSOR_DIST_UNIT_METER", choice<distanceUnit, 0>},
    {"cmd_CURSOR_DIST_UNIT_FEET", choice<distanceUnit, 1>},
    {"cmd_CURSOR_DIST_UNIT_FATHOM", choice<distanceUnit, 2>},
    {"cmd_CURSOR_DIST_UNIT_KM", choice<distanceUnit, 3>},
    {"cmd_CURSOR_DIST_UNIT_NM", choice<distanceUnit, 4>},
    {"cmd_CURSOR_OS2CSR", choice<ownShipToCursor, 1>},
    {"cmd_CURSOR_CSR2OS", choice<ownShipToCursor, 0>},
    {"cmd_SCALE_SHOW_SCALE", choice<scalePanelShowsScale, 1>},
    {"cmd_SCALE_SHOW_LENGTH", choice<scalePanelShowsScale, 0>},
    {"cmd_PALETTE_DAY", choice<paletteIndex, 0>},
    {"cmd_PALETTE_DARK_DAY", choice<paletteIndex, 1>},
    {"cmd_PALETTE_NIGHT", choice<paletteIndex, 2>},
    {"cmd_PALETTE_DARK_NIGHT", choice<paletteIndex, 3>},
    {"cmd_SYMBOL_SIZE_LARGE", choice<symbolSize, 48>},
    {"cmd_SYMBOL_SIZE_NORMAL", choice<symbolSize, 36>},
    {"cmd_SYMBOL_SIZE_SMALL", choice<symbolSize, 12>},
    {"cmd_USERMAP_UPDATERATE_USERDEFINED", choice<heartbeatType, 1>},
    {"cmd_USERMAP_UPDATERATE_FAST", choice<heartbeatType, 2>},
    {"cmd_USERMAP_UPDATERATE_MEDIUM", choice<heartbeatType, 3>},
    {"cmd_USERMAP_UPDATERATE_SLOW", choice<heartbeatType, 4>},
    {"cmd_USERMAP_UPDATERATE_EXTRASLOW", choice<heartbeatType, 5>},
    {"cmd_MAPVIEW_TYPE_MERCATOR", choice<mapMode, 1>},
    {"cmd_MAPVIEW_TYPE_CM93E2", choice<mapMode, 2>},
    {"cmd_MAPVIEW_TYPE_SRTM_TERRAINBASE", choice<mapMode, 4>},
    {"cmd_MAPVIEW_TYPE_CM93_NT_MAX", choice<mapMode, 5>},
    {"cmd_MAPVIEW_TYPE_TERRAINBASE", globalTerrainChoice},
    {"cmd_DEPTHMODE_METERS", choice<depthDisplayUnit, 0>},
    {"cmd_DEPTHMODE_FEET", choice<depthDisplayUnit, 1>},
    {"cmd_DEPTHMODE_FATHOMS", choice<depthDisplayUnit, 2>},
    {"cmd_WEATHERSTATION_SPEED_UNIT_METER_S", choice<windSpeedUnit, 0>},
    {"cmd_WEATHERSTATION_SPEED_UNIT_KM_H", choice<windSpeedUnit, 1>},
    {"cmd_WEATHERSTATION_SPEED_UNIT_KNOT", choice<windSpeedUnit, 2>},
    {"cmd_WEATHERSTATION_SPEED_UNIT_MI_H", choice<windSpeedUnit, 3>},
    {"cmd_WEATHERSTATION_TEMPERATURE_UNIT_CELCIUS", choice<temperatureUnit, 0>},
    {"cmd_WEATHERSTATION_TEMPERATURE_UNIT_FARENHEIT", choice<temperatureUnit, 1>},
    {"cmd_WEATHERSTATION_TEMPERATURE_UNIT_KELVIN", choice<temperatureUnit, 2>},
    {"cmd_WEATHERSTATION_PRESSURE_UNIT_HPA", choice<pressureUnit, 0>},
    {"cmd_WEATHERSTATION_PRESSURE_UNIT_ATM", choice<pressureUnit, 1>},
    {"cmd_WEATHERSTATION_PRESSURE_UNIT_MMHG", choice<pressureUnit, 2>},
    {"cmd_WEATHERSTATION_PRESSURE_UNIT_MB", choice<pressureUnit, 3>},
    {"cmd_TIDAL_GRID_SPARSE", libraryChoice<tidalGridDensity, 0>},
    {"cmd_TIDAL_GRID_NORMAL", libraryChoice<tidalGridDensity, 1>},
    {"cmd_TIDAL_GRID_DENSE", libraryChoice<tidalGridDensity, 2>},
    {"cmd_TIDAL_ARROWS_SHORT", libraryChoice<tidalArrowLength, 0>},
    {"cmd_TIDAL_ARROWS_NORMAL", libraryChoice<tidalArrowLength, 1>},
    {"cmd_TIDAL_ARROWS_LONG", libraryChoice<tidalArrowLength, 2>},
    {"cmd_AUTOPILOT_SOURCE_NONE", choice<autoPilotSource, 0, false>},
    {"cmd_AUTOPILOT_SOURCE_ACTIVE_ROUTE", choice<autoPilotSource, 1, false>},
    {"cmd_AUTOPILOT_SOURCE_DESTINATION_1", choice<autoPilotSource, 2, false>},
    {"cmd_AUTOPILOT_SOURCE_DESTINATION_2", choice<autoPilotSource, 3, false>},
    {"cmd_AUTOPILOT_SOURCE_DESTINATION_3", choice<autoPilotSource, 4, false>},
    {"cmd_AUTOPILOT_SOURCE_DESTINATION_4", choice<autoPilotSource, 5, false>},
    {"cmd_USERMAP_AUTOBACKUP_INTERVAL_DAILY", choice<backupInterval, 0, false>},
    {"cmd_USERMAP_AUTOBACKUP_INTERVAL_WEEKLY", choice<backupInterval, 1, false>},
    {"cmd_USERMAP_AUTOBACKUP_INTERVAL_MONTHLY", choice<backupInterval, 2, false>},

    // Choices that depend on an object.
    {"cmd_ECHOSNDR_NMEA_DBT", depthSentence<0>},
    {"cmd_ECHOSNDR_NMEA_DBS", depthSentence<1>},
    {"cmd_ECHOSNDR_NMEA_DBK", depthSentence<2>},
    {"cmd_ECHOSNDR_NMEA_DPT", depthSentence<3>},
    {"cmd_GYRO_HEADINGTYPE_HDT", headingSentence<1>},
    {"cmd_GYRO_HEADINGTYPE_VHW", headingSentence<2>},
    {"cmd_GYRO_HEADINGTYPE_HDG", headingSentence<3>},
    {"cmd_GPS_PRIMARY", activeGpsKind<0>},
    {"cmd_GPS_SECONDARY", activeGpsKind<1>},
    {"cmd_PRIMARY_GPS_POSTYPE_GLL", positionSentence<0, 1>},
    {"cmd_PRIMARY_GPS_POSTYPE_GGA", positionSentence<0, 2>},
    {"cmd_PRIMARY_GPS_POSTYPE_RMC", positionSentence<0, 3>},
    {"cmd_PRIMARY_GPS_POSTYPE_DEADRECOGN", positionSentence<0, 4>},
    {"cmd_SECONDARY_GPS_POSTYPE_GLL", positionSentence<1, 1>},
    {"cmd_SECONDARY_GPS_POSTYPE_GGA", positionSentence<1, 2>},
    {"cmd_SECONDARY_GPS_POSTYPE_RMC", positionSentence<1, 3>},
    {"cmd_SECONDARY_GPS_POSTYPE_DEADRECOGN", positionSentence<1, 4>},
    {"cmd_NORTH_UP", presentationMode<0>},
    {"cmd_HEAD_UP", presentationMode<1>},
    {"cmd_MAP_DETAILLEVEL_BASE", detailsLevel<0>},
    {"cmd_MAP_DETAILLEVEL_STANDARD", detailsLevel<1>},
    {"cmd_MAP_DETAILLEVEL_OTHER", detailsLevel<2>},
    {"cmd_DESTINATION_1_SHOW_ETA", destinationShowsEta<1, true>},
    {"cmd_DESTINATION_2_SHOW_ETA", destinationShowsEta<2, true>},
    {"cmd_DESTINATION_3_SHOW_ETA", destinationShowsEta<3, true>},
    {"cmd_DESTINATION_4_SHOW_ETA", destinationShowsEta<4, true>},
    {"cmd_DESTINATION_1_SHOW_TIME_TO_ARRIVAL", destinationShowsEta<1, false>},
    {"cmd_DESTINATION_2_SHOW_TIME_TO_ARRIVAL", destinationShowsEta<2, false>},
    {"cmd_DESTINATION_3_SHOW_TIME_TO_ARRIVAL", destinationShowsEta<3, false>},
    {"cmd_DESTINATION_4_SHOW_TIME_TO_ARRIVAL", destinationShowsEta<4, false>},
    {"cmd_SHOW_ROUTE_ETA", routeShowsEta<true>},
    {"cmd_SHOW_ROUTE_TIME_TO_GO", routeShowsEta<false>},

    // On/off settings.
    {"cmd_IGNORE_ALL_ALARMS", onOff<ignoreAlarms, false>},
    {"cmd_ALLOW_TRACK_EDITING", onOff<allowMovingTrackPoints>},
    {"cmd_ALLOW_TRACK_PT_MOVE", onOff<allowMovingTrackPoints>},
    {"cmd_POSITION_LOGGING_ACTIVATE", onOff<positionLogging>},
    {"cmd_SHOW_USERMAP_TRACK", userPlotKind<0x001>},
    {"cmd_SHOW_USERMAP_ARPATRACK", userPlotKind<0x002>},
    {"cmd_SHOW_USERMAP_AISTRACK", userPlotKind<0x200>},
    {"cmd_SHOW_USERMAP_SYMBOLS", userPlotKind<0x004>},
    {"cmd_SHOW_USERMAP_LINES", userPlotKind<0x008>},
    {"cmd_SHOW_USERMAP_TEXT", userPlotKind<0x010>},
    {"cmd_SHOW_USERMAP_DEPTHS_ON_TRACKS", userPlotKind<0x100>},
    {"cmd_SHOW_USERMAP_DEPTHS", userPlotKind<0x020>},
    {"cmd_SHOW_USERMAP_INFOICON", userPlotKind<0x080>},
    {"cmd_SHOW_USERMAP_ALL_OBJECTS", userPlotKind<0xFFFFFFFF>},
    {"cmd_SHOW_TEXT_BOX", onOff<textBackgroundBox>},
    {"cmd_SHOW_USERMAP_PROGRESS", onOff<userMapProgress>},
    {"cmd_ACTIVATE_DEPTHDB", onOff<depthDBActive>},
    {"cmd_EDIT_DEPTHDB", onOff<depthDBEditing>},
    {"cmd_SHOW_DEPTHDB_VALUES", onOff<depthValues>},
    {"cmd_SHOW_DEPTHDB_CIRCLES", onOff<depthCircles>},
    {"cmd_SHOW_DEPTHDB_MARKS", onOff<depthMarks>},
    {"cmd_SHOW_DEPTHDB_COVERAGE", onOff<depthCoverage>},
    {"cmd_FULLSCREEN", onOff<fullScreen>},
    {"cmd_ACTIVATE_AUTOHOME", autoHome},
    {"cmd_SHOW_GRID_LINES", onOff<gridLines>},
    {"cmd_SHOW_GRID_VALUES", onOff<gridValues>},
    {"cmd_SELECT_RUBBERRULER1_GCMODE", onOff<ruler1GreatCircle>},
    {"cmd_SELECT_RUBBERRULER2_GCMODE", onOff<ruler2GreatCircle>},
    {"cmd_CURSOR_TIME_TO_CURSOR", onOff<timeToCursor>},
    {"cmd_CURSOR_ETA_TO_CURSOR", onOff<etaAtCursor>},
    {"cmd_CURSOR_DEPTH_AT_CURSOR", onOff<depthAtCursor>},
    {"cmd_LARGE_TOOLBOX_ICONS", onOff<largeToolboxIcons>},
    {"cmd_SHOW_CM93E2_TIDAL_INFO", onOff<tideStationInfo>},
    {"cmd_SHOW_TIDAL_INFO", onOff<tideStationInfo>},
    {"cmd_SHOW_TIDALINFO_VECTORS", onOff<tidalVectors>},
    {"cmd_SHOW_TIDAL_COVERAGE", onOff<tidalCoverage>},
    {"cmd_SHOW_TIDALINFO_VECTORTEXT", tidalVectorText},
    {"cmd_RESET_TRACK_TIMER_ELAPSED_TIME_ON_STOP", onOff<resetTrackTimerOnStop>},
    {"cmd_WEATHERSTATION_SHOW_TEMP_ATM_HUM", onOff<weatherShowsTempAtmHum>},
    {"cmd_SHOW_CHART_BOUNDARIES", chartBoundaries},
    {"cmd_ACTIVATE_LOGGING", onOff<logging>},
    {"cmd_ACTIVATE_LOGGING_CONSOLE_WINDOW", loggingSwitch<loggingWindow>},
    {"cmd_ACTIVATE_LOGGING_TRACING", loggingSwitch<tracing>},
    {"cmd_ACTIVATE_EXTRA_FTPUPLOAD_LOGGING", loggingSwitch<extraFtpLogging>},
    {"cmd_SAIL_BACKWARDS", sailBackwards},

    // Panels, dialogs, windows and modes.
    {"cmd_SHOW_CURSORDIALOG", panelOpen<P::Cursor>},
    {"cmd_SHOW_RUBBERRULER1DIALOG", panelOpen<P::RubberRuler1>},
    {"cmd_SHOW_RUBBERRULER2DIALOG", panelOpen<P::RubberRuler2>},
    {"cmd_SHOW_DESTINATION_1_DIALOG", panelOpen<P::Destination1>},
    {"cmd_SHOW_DESTINATION_2_DIALOG", panelOpen<P::Destination2>},
    {"cmd_SHOW_DESTINATION_3_DIALOG", panelOpen<P::Destination3>},
    {"cmd_SHOW_DESTINATION_4_DIALOG", panelOpen<P::Destination4>},
    {"cmd_SHOW_SCALEDIALOG", panelOpen<P::Scale>},
    {"cmd_SHOW_TRACKTIMERDIALOG", panelOpen<P::TrackTimer>},
    {"cmd_SHOW_ARPADIALOG", dialogOpen<D::TargetList>},
    {"cmd_SHOW_CM93E2TIDALDIALOG", dialogOpen<D::CM93e2TideWave>},
    {"cmd_SHOW_TIDESDIALOG", dialogOpen<D::Tides>},
    {"cmd_OPEN_3D_WINDOW", dialogOpen<D::View3D>},
    {"cmd_SHOW_DRAW_TOOLBOX", dialogOpen<D::DrawToolbox>},
    {"cmd_OPEN_EDITSARPATTERDLG", dialogOpen<D::SARPatternEdit>},
    {"cmd_ACTIVATE_SAR", sarActive},
    {"cmd_SHOW_ROUTEINFODIALOG", routeInfoPanel},
    {"cmd_SHOW_GPSDIALOG", gpsPanel},
    {"cmd_SHOW_GYRODIALOG", instrumentPanel<Gyro, &FK::getGyro, P::Gyro>},
    {"cmd_SHOW_ECHOSNDRDIALOG", instrumentPanel<EchoSounder, &FK::getEchoSounder, P::EchoSounder>},
    {"cmd_SHOW_AUTOPILOTDIALOG", instrumentPanel<AutoPilot, &FK::getAutoPilot, P::AutoPilot>},
    {"cmd_SHOW_WEATHERSTATIONDIALOG", instrumentPanel<WeatherStation, &FK::getWeatherStation, P::WeatherStation>},
    {"cmd_SHOW_PISENSORDIALOG", instrumentPanel<PISensor, &FK::getPISensor, P::PISensor>},
    {"cmd_SHOW_RUVEKDIALOG", instrumentPanel<RUVEK, &FK::getRuVek, P::RuVek>},
    {"cmd_SHOW_ALARM_WINDOW", alarmWindow},
    {"cmd_START_OWNSHIP_TRACK", ownShipTrack},
    {"cmd_DRAW_NEW_LINE", startDrawing<&FK::hasLineEditor>},
    {"cmd_DRAW_NEW_SYMBOL", startDrawing<&FK::hasPointEditor>},
    {"cmd_DRAW_NEW_BITMAP", startDrawing<&FK::hasBitmapEditor>},
    {"cmd_EDIT_ACTIVE_ROUTE_WP", editRouteWaypoints},
    {"cmd_APPEND_ACTIVE_ROUTE_WP", appendRouteWaypoints},
    {"cmd_SHOW_ROUTE_GRAPH", routeGraph},
    {"cmd_DESTINATION_1_FOLLOW_OWNSHIP", followOwnShip<1>},
    {"cmd_DESTINATION_2_FOLLOW_OWNSHIP", followOwnShip<2>},
    {"cmd_DESTINATION_3_FOLLOW_OWNSHIP", followOwnShip<3>},
    {"cmd_DESTINATION_4_FOLLOW_OWNSHIP", followOwnShip<4>},

    // Panel look commands. The scale and track-timer panels have none, and the
    // rubber-ruler panels' rows carry the names the dispatcher does not run.
    {"cmd_SELECT_CURSOR_DIALOG_FONT", panelLook<P::Cursor>},
    {"cmd_SELECT_CURSOR_DIALOG_BKCOLOR", panelLook<P::Cursor>},
    {"cmd_SELECT_CURSOR_TRANSPARENCY", panelLook<P::Cursor>},
    {"cmd_SELECT_GPS_FONT", panelLook<P::Gps>},
    {"cmd_SELECT_GPS_BKCOLOR", panelLook<P::Gps>},
    {"cmd_SELECT_GPS_TRANSPARENCY", panelLook<P::Gps>},
    {"cmd_SELECT_GYRO_FONT", panelLook<P::Gyro>},
    {"cmd_SELECT_GYRO_BKCOLOR", panelLook<P::Gyro>},
    {"cmd_SELECT_GYRO_TRANSPARENCY", panelLook<P::Gyro>},
    {"cmd_SELECT_ECHOSNDR_FONT", panelLook<P::EchoSounder>},
    {"cmd_SELECT_ECHOSNDR_BKCOLOR", panelLook<P::EchoSounder>},
    {"cmd_SELECT_ECHOSNDR_TRANSPARENCY", panelLook<P::EchoSounder>},
    {"cmd_SELECT_AUTOPILOT_FONT", panelLook<P::AutoPilot>},
    {"cmd_SELECT_AUTOPILOT_BKCOLOR", panelLook<P::AutoPilot>},
    {"cmd_SELECT_AUTOPILOT_TRANSPARENCY", panelLook<P::AutoPilot>},
    {"cmd_SELECT_WEATHERSTATION_FONT", panelLook<P::WeatherStation>},
    {"cmd_SELECT_WEATHERSTATION_BKCOLOR", panelLook<P::WeatherStation>},
    {"cmd_SELECT_WEATHERSTATION_TRANSPARENCY", panelLook<P::WeatherStation>},
    {"cmd_SELECT_PISENSOR_FONT", panelLook<P::PISensor>},
    {"cmd_SELECT_PISENSOR_BKCOLOR", panelLook<P::PISensor>},
    {"cmd_SELECT_PISENSOR_TRANSPARENCY", panelLook<P::PISensor>},
    {"cmd_SELECT_RUVEK_FONT", panelLook<P::RuVek>},
    {"cmd_SELECT_RUVEK_BKCOLOR", panelLook<P::RuVek>},
    {"cmd_SELECT_RUVEK_TRANSPARENCY", panelLook<P::RuVek>},
    {"cmd_SELECT_DESTINATION_1_FONT", panelLook<P::Destination1>},
    {"cmd_SELECT_DESTINATION_1_BKCOLOR", panelLook<P::Destination1>},
    {"cmd_SELECT_DESTINATION_1_TRANSPARENCY", panelLook<P::Destination1>},
    {"cmd_SELECT_DESTINATION_2_FONT", panelLook<P::Destination2>},
    {"cmd_SELECT_DESTINATION_2_BKCOLOR", panelLook<P::Destination2>},
    {"cmd_SELECT_DESTINATION_2_TRANSPARENCY", panelLook<P::Destination2>},
    {"cmd_SELECT_DESTINATION_3_FONT", panelLook<P::Destination3>},
    {"cmd_SELECT_DESTINATION_3_BKCOLOR", panelLook<P::Destination3>},
    {"cmd_SELECT_DESTINATION_3_TRANSPARENCY", panelLook<P::Destination3>},
    {"cmd_SELECT_DESTINATION_4_FONT", panelLook<P::Destination4>},
    {"cmd_SELECT_DESTINATION_4_BKCOLOR", panelLook<P::Destination4>},
    {"cmd_SELECT_DESTINATION_4_TRANSPARENCY", panelLook<P::Destination4>},
    {"cmd_SELECT_RUBBERRULER1_FONT", panelLook<P::RubberRuler1>},
    {"cmd_SELECT_RUBBERRULER1_BKCOLOR", panelLook<P::RubberRuler1>},
    {"cmd_SELECT_RUBBERRULER1_TRANSPARENCY", panelLook<P::RubberRuler1>},
    {"cmd_SELECT_RUBBERRULER2_FONT", panelLook<P::RubberRuler2>},
    {"cmd_SELECT_RUBBERRULER2_BKCOLOR", panelLook<P::RubberRuler2>},
    {"cmd_SELECT_RUBBERRULER2_TRANSPARENCY", panelLook<P::RubberRuler2>},

    // Editing, route and device commands.
    {"cmd_DRAW_SEND_TO_BACK", enabledWhen<&FK::readyToReorderObject>},
    {"cmd_DRAW_SEND_BACK", enabledWhen<&FK::readyToReorderObject>},
    {"cmd_DRAW_SEND_FORWARD", enabledWhen<&FK::readyToReorderObject>},
    {"cmd_DRAW_SEND_FRONT", enabledWhen<&FK::readyToReorderObject>},
    {"cmd_DRAW_DELETE_LINE", enabledWhen<&FK::readyToDeleteUserLine>},
    {"cmd_DRAW_DELETE_LINE_POINT", enabledWhen<&FK::readyToDeleteUserLinePoint>},
    {"cmd_DRAW_SPLIT_LINE_AND_KEEP_POINT", enabledWhen<&FK::readyToSplitUserLinePoint>},
    {"cmd_DRAW_SPLIT_LINE_AND_DELETE_POINT", enabledWhen<&FK::readyToSplitUserLinePoint>},
    {"cmd_DRAW_SPLIT_LINE_AT_POINT", enabledWhen<&FK::readyToSplitUserLinePoint>},
    {"cmd_SMOOTHEN_LINE_NORMAL", enabledWhen<&FK::getLineEditActive>},
    {"cmd_SMOOTHEN_LINE_EXTRA", enabledWhen<&FK::getLineEditActive>},
    {"cmd_DRAW_DELETE_USERPOINT", enabledWhen<&FK::readyToDeleteUserPoint>},
    {"cmd_DRAW_DELETE_BITMAP", enabledWhen<&FK::readyToDeleteBitmap>},
    {"cmd_BITMAP_SETTINGS", enabledWhen<&FK::getBitmapDrawingActive>},
    {"cmd_SHOW_CURRENT_DRAW_LINE_SETTINGS", withActiveUserMap},
    {"cmd_SHOW_CURRENT_DRAW_SYMBOL_SETTINGS", withActiveUserMap},
    {"cmd_SHOW_CURRENT_LINE_POINT_DETAILS", linePointDetails},
    {"cmd_END_ROUTE_EDITING", enabledWhen<&FK::isRouteBeingEdited>},
    {"cmd_EDIT_ROUTE_DETAILS", withActiveRoute},
    {"cmd_RESTART_ROUTESAILING", withActiveRoute},
    {"cmd_SELECT_NEXT_WP", withActiveRoute},
    {"cmd_SELECT_PREV_WP", withActiveRoute},
    {"cmd_REVERSE_ROUTE", withActiveRoute},
    {"cmd_ACTIVE_SAR_TO_ROUTE", withActiveSAR},
    {"cmd_GPS_MANUELPOSITION", manualPosition},
    {"cmd_GPS_MANUELCOURSESPEED", manualPosition},
    {"cmd_CHOOSE_PRIMARY_GPS_DATUM", gpsDatum<0>},
    {"cmd_CHOOSE_SECONDARY_GPS_DATUM", gpsDatum<1>},
    {"cmd_RUBBERRULER1_SWAPPOINTS", withRubberRuler<1>},
    {"cmd_RUBBERRULER2_SWAPPOINTS", withRubberRuler<2>},
    {"cmd_CHOOSE_OGL_LIGHTING", with3DView},
    {"cmd_CHOOSE_OGL_TRIANGLE_SURFACE_COLOR", with3DView},
    {"cmd_CHOOSE_OGL_TRIANGLE_MESH_COLOR", with3DView},
    {"cmd_CHOOSE_OGL_SEA_SURFACE_COLOR", with3DView},
    // Every port can be set up, open or not: its set-up is where its device or
    // server is chosen, so that it can open at all.
    {"cmd_SETUP_COMMPORT_1", defaults},
    {"cmd_SETUP_COMMPORT_2", defaults},
    {"cmd_SETUP_COMMPORT_3", defaults},
    {"cmd_SETUP_COMMPORT_4", defaults},
    {"cmd_SETUP_COMMPORT_5", defaults},
    {"cmd_SETUP_COMMPORT_6", defaults},
    {"cmd_SETUP_COMMPORT_7", defaults},
    {"cmd_SETUP_COMMPORT_8", defaults},
    {"cmd_SETUP_COMMPORT_9", defaults},
    {"cmd_SETUP_COMMPORT_10", defaults},
    {"cmd_SETUP_COMMPORT_11", defaults},
    {"cmd_SETUP_COMMPORT_12", defaults},
    {"cmd_SETUP_COMMPORT_13", defaults},
    {"cmd_SETUP_COMMPORT_14", defaults},
    {"cmd_SETUP_COMMPORT_15", defaults},
    {"cmd_SETUP_COMMPORT_16", defaults},
    {"cmd_SETUP_COMMPORT_X", defaults},
    {"cmd_DEBUG_PORT_1", portDebugWindow<1>},
    {"cmd_DEBUG_PORT_2", portDebugWindow<2>},
    {"cmd_DEBUG_PORT_3", portDebugWindow<3>},
    {"cmd_DEBUG_PORT_4", portDebugWindow<4>},
    {"cmd_DEBUG_PORT_5", portDebugWindow<5>},
    {"cmd_DEBUG_PORT_6", portDebugWindow<6>},
    {"cmd_DEBUG_PORT_7", portDebugWindow<7>},
    {"cmd_DEBUG_PORT_8", portDebugWindow<8>},
    {"cmd_DEBUG_PORT_9", portDebugWindow<9>},
    {"cmd_DEBUG_PORT_10", portDebugWindow<10>},
    {"cmd_DEBUG_PORT_11", portDebugWindow<11>},
    {"cmd_DEBUG_PORT_12", portDebugWindow<12>},
    {"cmd_DEBUG_PORT_13", portDebugWindow<13>},
    {"cmd_DEBUG_PORT_14", portDebugWindow<14>},
    {"cmd_DEBUG_PORT_15", portDebugWindow<15>},
    {"cmd_DEBUG_PORT_16", portDebugWindow<16>},
    {"cmd_DEBUG_PORT_X", portDebugWindow<0>},

    // Rows that keep the defaults in every state.
    {"cmd_FTP_UPLOAD_SETTINGS", defaults},
    {"cmd_POSITION_FILTER", defaults},
    {"cmd_USERMAP_SETUP", defaults},
    {"cmd_SCALE_Z", defaults},
    {"cmd_SCALE_A", defaults},
    {"cmd_SCALE_B", defaults},
    {"cmd_SCALE_C", defaults},
    {"cmd_SCALE_D", defaults},
    {"cmd_SCALE_E", defaults},
    {"cmd_SCALE_F", defaults},
    {"cmd_SCALE_G", defaults},
    {"cmd_SCALE_5000000", defaults},
    {"cmd_SCALE_500000", defaults},
    {"cmd_SCALE_250000", defaults},
    {"cmd_SCALE_25000", defaults},
    {"cmd_SCALE_10000", defaults},
    {"cmd_SCALE_5000", defaults},
    {"cmd_SCALE_2500", defaults},
    {"cmd_SCALE_1000", defaults},
    {"cmd_SCALE_CURRENT_SCALE", defaults},
    {"cmd_POSITION_LOGGING_SETTINGS", defaults},
    {"cmd_DEPTHDB_FILTER", defaults},
    {"cmd_EXPORT_DEPTHS", defaults},
    {"cmd_IMPORT_DEPTHS", defaults},
    {"cmd_IMPORT_COMMON_DEPTH_DB", defaults},
    {"cmd_EXPORT_COMMON_DEPTH_DB", defaults},
    {"cmd_CREATE_NEW_SAR", defaults},
    {"cmd_SELECT_LINE_SMOOTHING_DIST", defaults},
    {"cmd_MAPVIEW_TYPE_CM93E3", defaults},
    {"cmd_MAX_PRO_SUPPLEMENTARY_SECTIONS_DLG", defaults},
    {"cmd_SHOW_2D3DSETUPDLG", defaults},
    {"cmd_SHOW_ROUTESETUPDIALOG", defaults},
    {"cmd_SHOW_ROUTESETTINGSDIALOG", defaults},
    {"cmd_DRAW_NEW_ROUTE", defaults},
    {"cmd_SETUP_GPS_NMEA", defaults},
    {"cmd_MANAGE_REGISTRY", defaults},
    {"cmd_SELECT_POLHYDRO_FONT", defaults},
};

// Builds the lookup map on the first call and returns the same one from then on. The language
// makes the initialisation of a local static happen once, even with several threads calling, and
// the map is const afterwards.
const std::unordered_map<std::string_view, FlagRow>& flagRows() {
    static const std::unordered_map<std::string_view, FlagRow> table = [] {
        std::unordered_map<std::string_view, FlagRow> map;
        // emplace does not replace an existing key, so for a repeated name the first row in the
        // table wins.
        for (const FlagTableRow& row : FlagRows) map.emplace(row.name, row.row);
        return map;
    }();
    return table;
}

} // namespace

// Works in three steps: start from the defaults, let the command's row change them, then disable
// the command if it is dispatched and has no handler. The three references are written on every
// normal return, also for a name without a row, so the caller's earlier values do not survive.
bool ZelvoMenuHandler::getCommandCheckAndEnableFlags(const std::string& name, bool& checked, bool& enabled,
                                                     bool& hasCheckBox, CommandKernel& kernel) {
    Flags flags;
    const auto& table = flagRows();
    const auto row = table.find(name);
    // The row reads the live state on each call and nothing is kept between calls, so the caller
    // has to ask again after something has changed.
    if (row != table.end()) row->second(kernel, flags);
    // Has to come after the row, or a row that writes enabled would undo it. It can only take
    // enabled away: a command its row has disabled stays disabled even with a handler. The check
    // mark and check box are left as they are, and names without a row are tested too.
    if (isDispatchedCommand(name) && !kernel.hasCommandHandler(name)) flags.enabled = false;
    checked = flags.checked;
    enabled = flags.enabled;
    hasCheckBox = flags.hasCheckBox;
    // Tells whether the table knows the command, not whether it can be used. cmd_SCALE_Z returns
    // true although its row changes nothing; a name that is not in the table returns false with
    // the same starting flags.
    return row != table.end();
}
