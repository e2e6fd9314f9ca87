// The kernel's side of editing user plots: the mouse road from the chart window
// to the edit manager, selecting the object nearest a click, ending editing
// states before a new tool starts, the two area selectors, and the state queries
// with which the menu, the toolbox and the chart window show what is on.
#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotEditor/DrawToolboxDialog.h"
#include "FastPlotEditor/EditCursors.h"
#include "FastPlotEditor/EditorWindow.h"
#include "FastPlotEditor/FastLineEditor.h"
#include "FastPlotEditor/FastPlotEditManager.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/AreaSelectors.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/RubberRuler.h"
#include "PresLib/PresLib.h"
#include "ZelvoKernal/ZelvoKernal.h"
#include "platform/WaitCursor.h"

#include <QCursor>

namespace {

// An object is picked within 10 pixels of the click.
constexpr int PickDistanceSq = 100;

// Writes latitude and longitude as separate log entries under the caller's name. The start and end
// of a drag and each click are logged; plain moves and the steps within a drag are not.
void logPosition(const char* function, const GeoPos& position) {
    ZELVO_LOG(function, "position.lat = " + std::to_string(position.getLat()));
    ZELVO_LOG(function, "position.lon = " + std::to_string(position.getLon()));
}

} // namespace

// --- KernelEditing -------------------------------------------------------------------------------

KernelEditing::KernelEditing(ZelvoKernal& kernel)
    : kernel(kernel), editManager(std::make_unique<FastPlotEditManager>(this)) {
    registerEditCursors();
}

// Both the toolbox and the manager were given a pointer to this object, so they go first, while
// the window faces and the kernel reference still exist: members are destroyed only after this
// body has run. Closing the toolbox also clears the kernel's bare pointer to it.
KernelEditing::~KernelEditing() {
    closeToolbox();
    editManager.reset();
}

void KernelEditing::renewManager() {
    // The old manager is gone before the new one is built, so there are never two at once; a plain
    // assignment would build the new one first. A reference obtained from manager() earlier
    // dangles after this call and must be fetched again.
    editManager.reset();
    editManager = std::make_unique<FastPlotEditManager>(this);
}

// Gives each chart window one face, made the first time the window is seen and found again by its
// address. The faces are held through unique_ptr, so a pointer handed out earlier stays valid when
// the vector grows. A null window gives a null face.
EditorWindow* KernelEditing::faceOf(MCW* window) {
    if (window == nullptr) return nullptr;
    for (const auto& face : faces)
        if (&face->getMCW() == window) return face.get();
    faces.push_back(std::make_unique<MCWEditorWindow>(*window));
    return faces.back().get();
}

EditorWindow* KernelEditing::getEditorWindow() { return faceOf(kernel.getActiveMCW()); }

void KernelEditing::updateDrawToolbox() { kernel.updateDrawToolbox(); }

int KernelEditing::getMapCursorType() const { return KernalSettings::getInstance()->getMapCursorType(); }

bool KernelEditing::keyDown(int key, int repeatCount, unsigned flags) { return kernel.keyDown(key, repeatCount, flags); }
bool KernelEditing::keyUp(int key, int repeatCount, unsigned flags) { return kernel.keyUp(key, repeatCount, flags); }
bool KernelEditing::pointerPosition(QPoint& screenPoint) const { return kernel.pointer->position(screenPoint); }
void KernelEditing::movePointerTo(const QPoint& screenPoint) { kernel.pointer->moveTo(screenPoint); }

// --- the mouse road -------------------------------------------------------------------------------

bool ZelvoKernal::mouseMovingAt(const GeoPos& position, MCW& window) {
    // The cursor position is updated before the editors and the search pattern hear of the move.
    // Unlike a drag, a move goes to both of them, and the result is false whatever they do with
    // it.
    updateCursorPos(position);
    editing->manager().mouseMovingAt(position, editing->faceOf(&window));
    offerSARPatternMouseMove(position, window);
    return false;
}

// A drag the editors leave goes to the search pattern.
bool ZelvoKernal::leftMouseButtonDraggedFrom(const GeoPos& position, MCW& window) {
    logPosition("ZelvoKernal::leftMouseButtonDraggedFrom", position);
    if (editing->manager().leftMouseButtonDraggedFrom(position, editing->faceOf(&window))) return true;
    return offerSARPatternDrag(SARDrag::From, position, window);
}

// Same order as at the start of the drag: the pattern is asked only when the edit manager declines
// this step.
bool ZelvoKernal::leftMouseButtonDraggingAt(const GeoPos& position, MCW& window) {
    if (editing->manager().leftMouseButtonDraggingAt(position, editing->faceOf(&window))) return true;
    return offerSARPatternDrag(SARDrag::At, position, window);
}

bool ZelvoKernal::leftMouseButtonDraggedTo(const GeoPos& position, MCW& window) {
    logPosition("ZelvoKernal::leftMouseButtonDraggedTo", position);
    // The || keeps the order of the other drag handlers: once the edit manager has taken the end
    // of the drag, the pattern is not asked.
    const bool taken = editing->manager().leftMouseButtonDraggedTo(position, editing->faceOf(&window)) ||
                       offerSARPatternDrag(SARDrag::To, position, window);
    // A drag that nobody took changed nothing here, so the full repaint is spared.
    if (taken) forceRepaintOfAllObjects();
    return taken;
}

bool ZelvoKernal::leftMouseButtonClickedAt(const GeoPos& position, MCW& window) {
    logPosition("ZelvoKernal::leftMouseButtonClickedAt", position);
    // The running edit has the first say, so a click it uses is not mistaken for the selection of
    // another object nearby. Only a declined click goes on to the search.
    if (editing->manager().leftMouseButtonClickedAt(position, editing->faceOf(&window))) return true;
    if (trySelectingUserObjectNear(position, window)) return true;
    // A click on empty chart ends the current edit.
    return editing->manager().stopEditing();
}

// Points first, then lines, then pictures: the first kind with an object within
// 10 pixels wins, however near an object of a later kind is.
bool ZelvoKernal::trySelectingUserObjectNear(const GeoPos& position, MCW& window) {
    zelvo::platform::WaitCursor wait;
    const PresLib* library = window.getPresLib();
    // Without a presentation library nothing can be searched. The click then counts as one on
    // empty chart, and the caller ends the current edit.
    if (library == nullptr) return false;
    // The search works in the window's pixels, not in degrees, so the pick radius is the same at
    // every chart scale.
    const QPoint clientPoint = window.geo2Client(position);
    std::vector<std::string> maps;
    FastPlotDB::getShowMaps(maps);
    const std::uint32_t shown = UserPlotSettings::getShownPlotTypes();
    FastPlotEditManager& manager = editing->manager();
    EditorWindow* face = editing->faceOf(&window);

    // The selection is set back to its defaults before the second and third search, so that an id
    // or distance left by an earlier kind cannot pass the test of a later one.
    UserObjectSelection pick;
    // The three bools choose the kind: the first is set for lines, the second for points, the
    // third for pictures. The limit is compared with the squared distance, so no root is needed:
    // an object 6 pixels across and 8 down gives 36 + 64 = 100 and is still picked, 8 and 7 gives
    // 113 and is not.
    if (FastPlotDB::findNearestUserObject(maps, clientPoint, *library, pick, false, true, false, shown) &&
        pick.pointId != -1 && pick.distanceSq <= PickDistanceSq) {
        // The old edit is stopped only once a new object is certain. A click that finds nothing
        // leaves this function with the edit untouched, and the caller decides what happens to it.
        manager.stopEditing();
        manager.startEditFastPoint(pick.mapName, pick.pointId, face);
    } else if (pick = UserObjectSelection();
               FastPlotDB::findNearestUserObject(maps, clientPoint, *library, pick, true, false, false, shown) &&
               pick.lineId != -1 && pick.distanceSq <= PickDistanceSq) {
        manager.stopEditing();
        // A line also hands over the index of the point found, so editing starts at that point and
        // not just on the line.
        manager.startEditFastLine(pick.mapName, pick.lineId, pick.linePointIndex, face);
    } else if (pick = UserObjectSelection();
               FastPlotDB::findNearestUserObject(maps, clientPoint, *library, pick, false, false, true, shown) &&
               pick.bitmapId != -1 && pick.distanceSq <= PickDistanceSq) {
        manager.stopEditing();
        manager.startEditFastBitmap(pick.mapName, pick.bitmapId, face);
    } else {
        return false;
    }
    // Runs after the new edit has started, so the toolbox buttons show the new state.
    updateDrawingTools();
    return true;
}

// Gives 0 when nothing is being edited, without asking the manager for a cursor.
int ZelvoKernal::editingCursorId() const {
    const FastPlotEditManager& manager = editing->manager();
    return manager.isEditing() ? manager.getCursorId() : 0;
}

// --- ending states and the area selectors ---------------------------------------------------------

void ZelvoKernal::endObjectState(int flags) {
    // The flags are independent bits, so one call can end several states: 0x01 line, 0x02 point,
    // 0x20 picture, 0x04 delete mode, 0x08 both area selectors, 0x10 both rulers. A state whose
    // bit is missing is left running, which the toggling commands rely on for their own tool.
    FastPlotEditManager& manager = editing->manager();
    if (flags & 0x01) manager.stopEditFastLine();
    if (flags & 0x02) manager.stopEditFastPoint();
    if (flags & 0x20) manager.stopEditFastBitmap();
    if (flags & 0x04) manager.setDeleteObjectActive(false);
    if (flags & 0x08) {
        // Deleting a null pointer does nothing, so no test is needed. The pointers must be cleared
        // afterwards, because the state queries and the selector commands read them as on or off.
        delete rectangularAreaSelector;
        rectangularAreaSelector = nullptr;
        delete polygonalAreaSelector;
        polygonalAreaSelector = nullptr;
    }
    if (flags & 0x10) {
        // Ending a started ruler also closes its panel.
        if (getRubberRuler1Active()) cmStartRubberRuler1();
        // The ruler commands are switches. Without the test for an active ruler, this call would
        // start one instead of ending it.
        if (getRubberRuler2Active()) cmStartRubberRuler2();
    }
}

void ZelvoKernal::cmStartSelectArea() {
    // Every edit in progress ends with its manager, whether the command goes on to start a
    // selector or to remove one.
    editing->renewManager();
    // The other selector goes first, so that at most one of the two exists.
    delete polygonalAreaSelector;
    polygonalAreaSelector = nullptr;
    // A second call while the rectangle is on only switches it off.
    if (rectangularAreaSelector) {
        delete rectangularAreaSelector;
        rectangularAreaSelector = nullptr;
        return;
    }
    rectangularAreaSelector = new RectangularAreaSelector(getActiveMCW());
}

void ZelvoKernal::cmStartSelectPolyArea() {
    editing->renewManager();
    // The mirror image of cmStartSelectArea: the rectangle goes, and an existing polygon selector
    // is switched off, not replaced.
    delete rectangularAreaSelector;
    rectangularAreaSelector = nullptr;
    if (polygonalAreaSelector) {
        delete polygonalAreaSelector;
        polygonalAreaSelector = nullptr;
        return;
    }
    polygonalAreaSelector = new PolygonalAreaSelector(getActiveMCW());
}

// --- state queries --------------------------------------------------------------------------------

bool ZelvoKernal::hasEditManager() const { return true; }
bool ZelvoKernal::hasLineEditor() const { return editing->manager().getLineEditor() != nullptr; }
bool ZelvoKernal::hasPointEditor() const { return editing->manager().getPointEditor() != nullptr; }
bool ZelvoKernal::hasBitmapEditor() const { return editing->manager().getBitmapEditor() != nullptr; }
// Objects keep their drawing order: the four order commands stay disabled.
bool ZelvoKernal::readyToReorderObject() const { return false; }
bool ZelvoKernal::readyToDeleteUserLine() const { return editing->manager().isLineReadyToDelete(); }
bool ZelvoKernal::readyToDeleteUserLinePoint() const { return editing->manager().isLinePointSelected(); }
// Splitting needs a selected line point just as deleting one does, so both share one condition.
bool ZelvoKernal::readyToSplitUserLinePoint() const { return readyToDeleteUserLinePoint(); }
bool ZelvoKernal::readyToDeleteUserPoint() const { return editing->manager().isPointReadyToDelete(); }
bool ZelvoKernal::readyToDeleteBitmap() const { return editing->manager().isBitmapReadyToDelete(); }
// True in every mode but 0, while the append and prepend queries below each ask for one exact
// mode.
bool ZelvoKernal::getLineEditActive() const { return editing->manager().getLineEditMode() != 0; }
int ZelvoKernal::getLineEditMode() const { return editing->manager().getLineEditMode(); }
bool ZelvoKernal::getLineAppendActive() const { return getLineEditMode() == FastLineEditor::Append; }
bool ZelvoKernal::getLinePrependActive() const { return getLineEditMode() == FastLineEditor::Prepend; }
// Follows the point editor, so it holds for new symbols as well as for an existing point picked on
// the chart.
bool ZelvoKernal::getSymbolDrawingActive() const { return hasPointEditor(); }
bool ZelvoKernal::getBitmapDrawingActive() const { return hasBitmapEditor(); }
bool ZelvoKernal::getDeleteObjectActive() const { return editing->manager().getDeleteObjectActive(); }
bool ZelvoKernal::getEditRouteActive() const { return isRouteBeingEdited(); }
bool ZelvoKernal::getTrackingActive() const { return vesselTracker != nullptr; }
bool ZelvoKernal::getTrackingSettingsDialogActive() const { return false; }
// The pointer itself is the state: whoever deletes the selector must also clear it.
bool ZelvoKernal::getAreaSelectorActive() const { return rectangularAreaSelector != nullptr; }
bool ZelvoKernal::getPolyAreaSelectorActive() const { return polygonalAreaSelector != nullptr; }

// A route is a line kept in the map named routeMapName, so the map of the edited line tells routes
// from other lines. When no line is edited the name lookup fails and the answer is false.
bool ZelvoKernal::isRouteBeingEdited() const {
    std::string mapName;
    return editing->manager().getEditedLineMapName(mapName) && mapName == FastPlotDB::routeMapName;
}
