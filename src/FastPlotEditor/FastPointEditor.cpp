/*
 * Edits one user point at a time, either placing new points click by click or moving a point that
 * is already stored. The held point is the shared state: clicks replace it, drags move it in
 * memory, and storePoint writes it out when a drag ends, when the next click replaces it and when
 * the editor is destroyed. A drag starts only if an earlier mouse move found the cursor over the
 * point, so mouseMovingAt must run before leftMouseButtonDraggedFrom.
 */
#include "FastPlotEditor/FastPointEditor.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastNote.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "FastPlotEditor/EditorWindow.h"
#include "PresLib/PresLib.h"
#include "Utility/StringUtility.h"

namespace {

// A failure names the map on its first line; the id follows on a second line whose
// label ends where the first one's does, so the values line up.
void logPointFailure(const char* function, const std::string& label, const std::string& mapName,
                std::optional<std::int32_t> id) {
    ZELVO_LOG(function, label + mapName);
    if (!id) return;
    // With the 44-character label of deleteFastPoint, the 9 characters of "pointId: " get 35
    // spaces in front, so the id starts in the same column as the map name.
    ZELVO_LOG(function, alignedLogLabel("pointId: ", label.size()) + std::to_string(*id));
}

} // namespace

FastPointEditor::FastPointEditor(FastPlotEditManager* editManager, std::unique_ptr<FastPoint> point,
                                 std::string mapName, EditorWindow* window, int editsStoredPoint)
    : FastPlotEditorBase(editManager, std::move(mapName), window), editsStoredPoint(editsStoredPoint),
      point(std::move(point)) {}

FastPointEditor::~FastPointEditor() {
    if (chartWindow != nullptr) chartWindow->forceRepaintOfAllObjects();
    // After deleteFastPoint there is no held point, so a deleted point is not written back here.
    if (point) {
        storePoint("FastPointEditor::~FastPointEditor", "error, could not add FastPoint to map: ", true,
                   "error, could not update FastPoint in map: ", false);
    }
}

bool FastPointEditor::storePoint(const char* function, const char* addLabel, bool addLogsId,
                                 const char* updateLabel, bool updateLogsId) {
    // An id of -1 marks a point the store does not know yet, so it must be added; updating needs
    // an existing id.
    if (point->getId() == -1) {
        if (FastPlotDB::addFastPoint(mapName, *point)) return true;
        logPointFailure(function, addLabel, mapName, addLogsId ? std::optional(point->getId()) : std::nullopt);
        return false;
    }
    if (FastPlotDB::updateFastPoint(mapName, *point)) return true;
    logPointFailure(function, updateLabel, mapName, updateLogsId ? std::optional(point->getId()) : std::nullopt);
    return false;
}

void FastPointEditor::paint(QPainter& painter, const PresLib& library, const GeoPos&) {
    if (point) point->paint(painter, library, true);
}

std::int32_t FastPointEditor::getObjectId() const { return point ? point->getId() : -1; }

bool FastPointEditor::mouseMovingAt(const GeoPos& position, EditorWindow& window) {
    cursorOverPoint = false;
    if (!point) return false;
    const int size = UserPlotSettings::getSymbolSize();
    const int distanceSq = pixelDistanceSq(window.geo2Client(position), window.geo2Client(point->getPosition()));
    // Compares squares to avoid a root: the cursor must lie within half the symbol size. For size
    // 20 the limit is 400 >> 2 = 100, so 10 pixels away still hits and 11 (121) does not.
    cursorOverPoint = distanceSq <= ((size * size) >> 2);
    return cursorOverPoint;
}

bool FastPointEditor::leftMouseButtonClickedAt(const GeoPos& position, EditorWindow& window) {
    // Refusing the click keeps an editor opened on a stored point from replacing that point with a
    // new one.
    if (editsStoredPoint == 1) return false;
    if (point) {
        // The result is not checked: a failure is logged and the new point is placed all the same.
        storePoint("FastPointEditor::leftMouseButtonClickedAt", "error, could not add fastPoint to map: ", false,
                   "error, could not update fastPoint in map: ", true);
        point.reset();
    }
    point = std::make_unique<FastPoint>();
    dragging = false;

    UserPlotSettingsAttributes next;
    // Read again on each click, so settings changed between two clicks apply to the next point.
    next.readFromRegistry(UserPlotSettings::registryKey);
    FastPointAttributes& attributes = point->attributes;
    if (next.symbolActive) {
        attributes.symbolActive = true;
        attributes.symbol = next.symbol;
        attributes.symbolColor = next.symbolColor;
    }
    // The alignment holds whether or not the text is on: text switched on later
    // stands where the defaults put it, clear of the symbol.
    attributes.horizontalAlignment = next.textHorizontalAlign;
    attributes.verticalAlignment = next.textVerticalAlign;
    if (next.textActive) {
        attributes.textActive = true;
        attributes.setText(next.text);
        attributes.textColor = next.textColor;
        attributes.textSize = next.textSize;
    }
    double depth = 0.0;
    // A depth text that does not parse as a number leaves the depth switched off, even when the
    // setting is active.
    if (next.depthActive && stringToDouble(next.depth, depth)) {
        attributes.depthActive = true;
        attributes.depth = depth;
        attributes.depthColor = next.depthColor;
    }
    point->setPosition(position);

    const std::string& noteText = UserPlotSettings::getNewPointText();
    if (!noteText.empty()) {
        // The note goes in before the point, because the point is stored with the note's id. If
        // adding the note fails, the point is placed without that link.
        FastNote note(-1, noteText);
        if (FastPlotDB::addFastNote(mapName, note)) attributes.noteId = note.getId();
    }

    if (!FastPlotDB::addFastPoint(mapName, *point)) {
        logPointFailure("FastPointEditor::leftMouseButtonClickedAt", "error, could not add point to map: ", mapName,
                   std::nullopt);
        // The point stays held after a failure, so the next click, the end of a drag or the
        // destructor tries to store it again.
        return false;
    }
    window.paintImmediately(*point);
    return true;
}

bool FastPointEditor::leftMouseButtonDraggedFrom(const GeoPos& position, EditorWindow&) {
    if (!point) return false;
    // Clears any drag left unfinished before deciding whether this press starts a new one.
    dragging = false;
    if (!cursorOverPoint) return false;
    point->setPosition(position);
    dragging = true;
    return true;
}

bool FastPointEditor::leftMouseButtonDraggingAt(const GeoPos& position, EditorWindow&) {
    if (!point || !dragging) return false;
    // Moves the point in memory only; the store is written once, when the button is released.
    point->setPosition(position);
    return true;
}

bool FastPointEditor::leftMouseButtonDraggedTo(const GeoPos& position, EditorWindow&) {
    if (!point || !dragging) return false;
    dragging = false;
    point->setPosition(position);
    // The event counts as taken even if storing fails, and the point keeps its new position.
    storePoint("FastPointEditor::leftMouseButtonDraggedTo", "error, could not add fastPoint to map: ", false,
               "error, could not update fastPoint in map: ", true);
    return true;
}

bool FastPointEditor::deleteFastPoint() {
    if (!point) return false;
    // Deletes from the store first, so that on failure the editor still holds the point and can go
    // on editing it.
    if (!FastPlotDB::deleteFastPoint(mapName, point->getId())) {
        logPointFailure("FastPointEditor::deleteFastPoint", "error, could not delete fastPoint from map: ", mapName,
                   point->getId());
        return false;
    }
    point.reset();
    dragging = false;
    return true;
}

bool FastPointEditor::updateFastPointAttributes(const std::string& targetMap, const FastPointAttributes& attributes,
                                                const FastPoint& newPoint,
                                                const std::optional<std::string>& noteText) {
    if (!point) return false;
    *point = newPoint;
    // Must follow the copy of newPoint, so that the attributes passed separately win over the ones
    // that came with it. The held point keeps the new values even when the update below fails.
    point->attributes = attributes;
    if (FastPlotDB::updateFastPoint(targetMap, *point, noteText)) return true;
    logPointFailure("FastPointEditor::updateFastPointAttributes", "error, could not update FastPoint in map: ",
               targetMap, std::nullopt);
    return false;
}
