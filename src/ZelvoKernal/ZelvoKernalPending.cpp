// Commands and kernel operations whose handlers are not built yet. Each command
// named here answers disabled and the dispatcher refuses it; the operations
// below do nothing and are reached only through such a command or through a
// chart-window call that finds no tool to take it. The source file that builds a
// handler takes its names and its body out of here.
#include "ZelvoKernal/ZelvoKernal.h"

#include <string_view>
#include <unordered_set>

namespace {

constexpr std::string_view PendingCommands[] = {
    // Settings: the symbol-filter manager.
    "cmd_MANAGE_SYMBOLFILTER",

    // View navigation: the position and mouse-mapping dialogs, and printing.
    "cmd_MANUEL_CENTER",
    "cmd_SETUP_MAP_MOSEMAPPING",
    "cmd_PRINT_CHART",

    // Display settings whose dialogs are still to come.
    "cmd_SAFETY_DEPTHS_SETTINGS",
    "cmd_SHOW_USERMAP_PROGRESS",
    "cmd_SET_USERPLOT_TRANSPARENCY",
    "cmd_SHOW_SYMBOLOFFSET_SETUP",
    "cmd_CHOOSE_CONTOUR_COLORGRADES",

    // The destination set-up dialog and the rubber rulers.
    "cmd_OPEN_DESTINATION_1_SETUPDLG",
    "cmd_OPEN_DESTINATION_2_SETUPDLG",
    "cmd_OPEN_DESTINATION_3_SETUPDLG",
    "cmd_OPEN_DESTINATION_4_SETUPDLG",
    "cmd_RUBBERRULER1_SWAPPOINTS",
    "cmd_RUBBERRULER2_SWAPPOINTS",

    // The colour-grade dialogs.
    "cmd_SETUP_TRACK_COLOR_BY_SPEED",
    "cmd_SELECT_TRACK_SPEED_COLORGRADES",
    "cmd_SELECT_TRACK_SOUNDING_COLORGRADES",

    // The target, own-ship, CPA and AIS set-up dialogs.
    "cmd_OWN_SHIP_SETUP",
    "cmd_ARPA_TARGET_SHIP_SETUP",
    "cmd_CHOOSE_VECTOR_LENGTH",
    "cmd_ARPATARGETS_CPA_LIMITS_SETUP",
    "cmd_ARPATARGETS_AIS_ALERTS",

    // Drawing commands and the draw toolbox.
    "cmd_SHOW_DRAW_TOOLBOX",
    "cmd_DRAW_NEW_LINE",
    "cmd_DRAW_NEW_SYMBOL",
    "cmd_DRAW_NEW_BITMAP",

    // Object editing commands.
    "cmd_SHOW_CURRENT_DRAW_LINE_SETTINGS",
    "cmd_SHOW_CURRENT_LINE_POINT_DETAILS",
    "cmd_SHOW_CURRENT_DRAW_SYMBOL_SETTINGS",
    "cmd_BITMAP_SETTINGS",
    "cmd_DRAW_SEND_TO_BACK",
    "cmd_DRAW_SEND_BACK",
    "cmd_DRAW_SEND_FORWARD",
    "cmd_DRAW_SEND_FRONT",
    "cmd_DRAW_DELETE_LINE",
    "cmd_DRAW_DELETE_LINE_POINT",
    "cmd_DRAW_SPLIT_LINE_AND_KEEP_POINT",
    "cmd_DRAW_SPLIT_LINE_AT_POINT",
    "cmd_DRAW_SPLIT_LINE_AND_DELETE_POINT",
    "cmd_SMOOTHEN_LINE_NORMAL",
    "cmd_SMOOTHEN_LINE_EXTRA",
    "cmd_SELECT_LINE_SMOOTHING_DIST",
    "cmd_DRAW_DELETE_USERPOINT",
    "cmd_DRAW_DELETE_BITMAP",

    // Event marks, manual depth and user-map commands.
    "cmd_EVENTMARK_STEUP",
    "cmd_USERMAP_SETUP",
    "cmd_CHOOSE_FASTPLOT_BACKUPDIR",

    // Route commands.
    "cmd_SHOW_ROUTESETUPDIALOG",
    "cmd_SHOW_ROUTESETTINGSDIALOG",
    "cmd_SHOW_ROUTEINFODIALOG",
    "cmd_EDIT_ROUTE_DETAILS",
    "cmd_SHOW_ROUTE_GRAPH",
    "cmd_DRAW_NEW_ROUTE",
    "cmd_EDIT_ACTIVE_ROUTE_WP",
    "cmd_APPEND_ACTIVE_ROUTE_WP",
    "cmd_END_ROUTE_EDITING",
    "cmd_RESTART_ROUTESAILING",
    "cmd_SELECT_NEXT_WP",
    "cmd_SELECT_PREV_WP",
    "cmd_SAIL_BACKWARDS",
    "cmd_REVERSE_ROUTE",

    // Depth database commands.
    "cmd_DEPTHDB_FILTER",
    "cmd_EXPORT_DEPTHS",
    "cmd_IMPORT_DEPTHS",
    "cmd_IMPORT_COMMON_DEPTH_DB",
    "cmd_EXPORT_COMMON_DEPTH_DB",

    // Search-and-rescue commands.
    "cmd_OPEN_EDITSARPATTERDLG",
    "cmd_ACTIVATE_SAR",
    "cmd_CREATE_NEW_SAR",
    "cmd_ACTIVE_SAR_TO_ROUTE",

    // Tide commands and the chart engines' tide-station switch.
    "cmd_TIDAL_GRID_SPARSE",
    "cmd_TIDAL_GRID_NORMAL",
    "cmd_TIDAL_GRID_DENSE",
    "cmd_TIDAL_ARROWS_SHORT",
    "cmd_TIDAL_ARROWS_NORMAL",
    "cmd_TIDAL_ARROWS_LONG",
    "cmd_SHOW_TIDALINFO_VECTORS",
    "cmd_SHOW_TIDALINFO_VECTORTEXT",
    "cmd_SHOW_TIDAL_COVERAGE",
    "cmd_SHOW_TIDESDIALOG",
    "cmd_SHOW_TIDAL_INFO",
    "cmd_SHOW_CM93E2_TIDAL_INFO",

    // The 3D view.
    "cmd_OPEN_3D_WINDOW",
    "cmd_CHOOSE_OGL_LIGHTING",
    "cmd_CHOOSE_OGL_TRIANGLE_SURFACE_COLOR",
    "cmd_CHOOSE_OGL_TRIANGLE_MESH_COLOR",
    "cmd_CHOOSE_OGL_SEA_SURFACE_COLOR",
};

} // namespace

bool ZelvoKernal::hasCommandHandler(const std::string& name) const {
    static const std::unordered_set<std::string_view> pending(std::begin(PendingCommands), std::end(PendingCommands));
    return pending.find(name) == pending.end();
}

// --- the symbol-filter manager ---

void ZelvoKernal::cmManageSymbolFilter() {}

// --- view navigation ---

void ZelvoKernal::cmManuelHome() {}
void ZelvoKernal::cmSetupMapMouseMapping() {}
void ZelvoKernal::cmPrintChart() {}

// --- display settings ---

void ZelvoKernal::cmSafetyDepthsSettings() {}
void ZelvoKernal::cmShowUserMapProgress() {}
void ZelvoKernal::cmSetFastPlotTransparency() {}
void ZelvoKernal::cmShowPointOffsetDialog() {}
void ZelvoKernal::cmChooseContourColorGrades() {}

// --- destination markers and rubber rulers ---

void ZelvoKernal::cmOpenDestinationSetupDlg(int) {}
void ZelvoKernal::swapRubberRulerPoints(int) {}

// --- track commands ---

void ZelvoKernal::cmSelectTrackSpeedColorGrade() {}
void ZelvoKernal::cmSelectTrackSoundingColorGrade() {}

// --- target, CPA and AIS watch-list commands ---

void ZelvoKernal::cmOwnShipSetup() {}
void ZelvoKernal::cmArpaTargetShipSetup() {}
void ZelvoKernal::cmChooseVectorLength() {}
void ZelvoKernal::cmCpaLimitsSetupDlg() {}
void ZelvoKernal::cmAisAlertsSetup() {}

// --- mouse input and editing state: no editor and no search pattern take anything ---

bool ZelvoKernal::mouseMovingAt(const GeoPos&, MCW&) { return false; }
bool ZelvoKernal::leftMouseButtonClickedAt(const GeoPos&, MCW&) { return false; }
bool ZelvoKernal::leftMouseButtonDraggedFrom(const GeoPos&, MCW&) { return false; }
bool ZelvoKernal::leftMouseButtonDraggingAt(const GeoPos&, MCW&) { return false; }
bool ZelvoKernal::leftMouseButtonDraggedTo(const GeoPos&, MCW&) { return false; }
bool ZelvoKernal::getDeleteObjectActive() const { return false; }
bool ZelvoKernal::trySelectingUserObjectNear(const GeoPos&, MCW&) { return false; }
int ZelvoKernal::getMCWCursorID(const GeoPos&) { return 0; }

// --- drawing commands and the draw toolbox ---

void ZelvoKernal::cmShowDrawToolbox() {}
void ZelvoKernal::drawToolboxButtonPressed(int) {}
void ZelvoKernal::cmStartDrawingNewLine() {}
void ZelvoKernal::cmStartDrawingSymbols() {}
void ZelvoKernal::cmStartDrawBitmap() {}

// --- object editing commands ---

void ZelvoKernal::cmShowLineSettingsDialog() {}
void ZelvoKernal::cmShowLinePointsDetailsDialog() {}
void ZelvoKernal::cmShowPointSettingsDialog() {}
void ZelvoKernal::cmShowBitmapSettingsDialog() {}
void ZelvoKernal::cmSendDrawObjectToBack() {}
void ZelvoKernal::cmSendDrawObjectBack() {}
void ZelvoKernal::cmSendDrawObjectForward() {}
void ZelvoKernal::cmSendDrawObjectToFront() {}
void ZelvoKernal::cmDeleteLine() {}
void ZelvoKernal::cmDeleteLinePoint() {}
void ZelvoKernal::cmSplitAtLinePoint() {}
void ZelvoKernal::cmSplitAndDeleteLinePoint() {}
void ZelvoKernal::cmSmoothenNormalCurrentLine() {}
void ZelvoKernal::cmSmoothenExtraCurrentLine() {}
void ZelvoKernal::cmSelectLineSmoothingDist() {}
void ZelvoKernal::cmDeleteUserPoint() {}
void ZelvoKernal::cmDeleteBitmap() {}

// --- event marks, manual depth and user-map commands ---

void ZelvoKernal::cmPutEventMark() {}
void ZelvoKernal::cmPutManuelDepth() {}
void ZelvoKernal::cmEventMarkSetup() {}
void ZelvoKernal::cmUserMapSetup() {}
void ZelvoKernal::selectFastPlotBackupFolder() {}

// --- route commands ---

void ZelvoKernal::cmShowRouteSetupDialog() {}
void ZelvoKernal::cmShowRouteSettingsDialog() {}
void ZelvoKernal::cmShowRouteInfoDialog() {}
void ZelvoKernal::cmShowEditRouteDetailsDlg() {}
void ZelvoKernal::cmShowRouteGraph() {}
void ZelvoKernal::cmStartDrawingNewRoute() {}
void ZelvoKernal::cmStartEditActiveRouteWP() {}
void ZelvoKernal::cmStartAppendingActiveRouteWP() {}
void ZelvoKernal::cmStopEditActiveRoute() {}
void ZelvoKernal::cmRestartRouteSailing() {}
void ZelvoKernal::cmSelectNextWP() {}
void ZelvoKernal::cmSelectPrevWP() {}
void ZelvoKernal::cmSailBackwards() {}
void ZelvoKernal::cmReverseRoute() {}

// --- area selection operations ---

void ZelvoKernal::editSelectedAreaObjects(int, bool) {}
void ZelvoKernal::deleteSelectedAreaObjects(int, bool) {}
void ZelvoKernal::copySelectedAreaObjects(int, bool) {}
void ZelvoKernal::moveSelectedAreaObjects(int, bool) {}

// --- depth database commands ---

void ZelvoKernal::cmDepthDBFilter() {}
void ZelvoKernal::cmExportDepthDBDepths() {}
void ZelvoKernal::cmImportDepthDBDepths() {}
void ZelvoKernal::cmImportCommonDepthDBDepths() {}
void ZelvoKernal::cmExportCommonDepthDBDepths() {}
bool ZelvoKernal::editDepthDBData(std::int32_t) { return false; }
bool ZelvoKernal::editNearestDepthDBEntry(const GeoPos&) { return false; }

// --- search-and-rescue commands ---

void ZelvoKernal::cmOpenEditSARPatterDialog() {}
void ZelvoKernal::cmActivateSAR() {}
void ZelvoKernal::cmCreateNewSAR() {}
void ZelvoKernal::cmConvertActiveSARToRoute() {}

// --- tide commands ---

void ZelvoKernal::cmTidalGridSparse() {}
void ZelvoKernal::cmTidalGridNormal() {}
void ZelvoKernal::cmTidalGridDense() {}
void ZelvoKernal::cmTidalArrowLengthShort() {}
void ZelvoKernal::cmTidalArrowLengthNormal() {}
void ZelvoKernal::cmTidalArrowLengthLong() {}
void ZelvoKernal::cmShowPOLHydroTidalVector() {}
void ZelvoKernal::cmShowPOLHydroTidalVectorText() {}
void ZelvoKernal::cmShowPOLHydroTidalCoverage() {}
void ZelvoKernal::cmOpenTidesDialog() {}

// --- the 3D view ---

void ZelvoKernal::cmOpen3DView() {}
void ZelvoKernal::oglDialogCloses() {}
void ZelvoKernal::cmChooseOGLLighting() {}
void ZelvoKernal::cmChooseOGLTriangleSurfaceColor() {}
void ZelvoKernal::cmChooseOGLTriangleMeshColor() {}
void ZelvoKernal::cmChooseOGLSeaSurfaceColor() {}
