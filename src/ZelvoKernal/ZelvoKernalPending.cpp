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

    // Display settings whose dialogs are still to come.
    "cmd_LIGHT_SECTOR_SETTINGS",



    // Drawing commands and the draw toolbox.
    "cmd_SHOW_DRAW_TOOLBOX",
    "cmd_DRAW_NEW_LINE",
    "cmd_DRAW_NEW_SYMBOL",
    "cmd_DRAW_NEW_BITMAP",

    // Object editing commands.
    "cmd_SHOW_CURRENT_DRAW_LINE_SETTINGS",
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

    // Route commands.
    "cmd_DRAW_NEW_ROUTE",
    "cmd_EDIT_ACTIVE_ROUTE_WP",
    "cmd_APPEND_ACTIVE_ROUTE_WP",
    "cmd_END_ROUTE_EDITING",

    // Depth database commands.

    // Tide commands and the chart engines' tide stations.
    "cmd_SHOW_CM93E2TIDALDIALOG",

    // Chart engines: their views and their supplementary sections.
    "cmd_MAPVIEW_TYPE_CM93E2",
    "cmd_MAPVIEW_TYPE_CM93_NT_MAX",
    "cmd_MAX_PRO_SUPPLEMENTARY_SECTIONS_DLG",

    // The 3D view's mesh and sea-surface colours: the view has no setting for them.
    "cmd_CHOOSE_OGL_TRIANGLE_MESH_COLOR",
    "cmd_CHOOSE_OGL_SEA_SURFACE_COLOR",
};

} // namespace

bool ZelvoKernal::hasCommandHandler(const std::string& name) const {
    static const std::unordered_set<std::string_view> pending(std::begin(PendingCommands), std::end(PendingCommands));
    return pending.find(name) == pending.end();
}

// --- view navigation ---


// --- display settings ---

void ZelvoKernal::cmLightSectorSettings() {}

// --- destination markers ---




// --- mouse input and editing state: no editor takes anything; moves and drags
// reach the search pattern ---

bool ZelvoKernal::mouseMovingAt(const GeoPos& position, MCW& window) {
    offerSARPatternMouseMove(position, window);
    return false;
}
bool ZelvoKernal::leftMouseButtonClickedAt(const GeoPos&, MCW&) { return false; }
bool ZelvoKernal::leftMouseButtonDraggedFrom(const GeoPos& position, MCW& window) {
    return offerSARPatternDrag(SARDrag::From, position, window);
}
bool ZelvoKernal::leftMouseButtonDraggingAt(const GeoPos& position, MCW& window) {
    return offerSARPatternDrag(SARDrag::At, position, window);
}
bool ZelvoKernal::leftMouseButtonDraggedTo(const GeoPos& position, MCW& window) {
    if (!offerSARPatternDrag(SARDrag::To, position, window)) return false;
    forceRepaintOfAllObjects();
    return true;
}
bool ZelvoKernal::getDeleteObjectActive() const { return false; }
bool ZelvoKernal::trySelectingUserObjectNear(const GeoPos&, MCW&) { return false; }

// --- drawing commands and the draw toolbox ---

void ZelvoKernal::cmShowDrawToolbox() {}
void ZelvoKernal::drawToolboxButtonPressed(int) {}
void ZelvoKernal::cmStartDrawingNewLine() {}
void ZelvoKernal::cmStartDrawingSymbols() {}
void ZelvoKernal::cmStartDrawBitmap() {}

// --- object editing commands ---

void ZelvoKernal::cmShowLineSettingsDialog() {}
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


// --- route commands ---

void ZelvoKernal::cmStartDrawingNewRoute() {}
void ZelvoKernal::cmStartEditActiveRouteWP() {}
void ZelvoKernal::cmStartAppendingActiveRouteWP() {}
void ZelvoKernal::cmStopEditActiveRoute() {}

// --- area selection operations ---

void ZelvoKernal::editSelectedAreaObjects(int, bool) {}
void ZelvoKernal::deleteSelectedAreaObjects(int, bool) {}
void ZelvoKernal::copySelectedAreaObjects(int, bool) {}
void ZelvoKernal::moveSelectedAreaObjects(int, bool) {}

// --- depth database commands ---


// --- tide commands ---

void ZelvoKernal::setCM93e2TidalWaveDlgPortIndex(int) {}

// --- the 3D view's mesh and sea-surface colours ---

void ZelvoKernal::cmChooseOGLTriangleMeshColor() {}
void ZelvoKernal::cmChooseOGLSeaSurfaceColor() {}

// --- chart engines ---

void ZelvoKernal::cmShowMAXProSupplementarySectionsDlg() {}
void ZelvoKernal::cmOpenCM93e2TideWaveDialog() {}
