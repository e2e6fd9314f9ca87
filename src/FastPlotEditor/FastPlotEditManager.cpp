/*
 * Owns at most one line, one point and one picture editor and the manual position dialog, and
 * passes the chart's mouse events to the editors there are. The start methods replace the editor
 * of their kind, and the stop and delete methods end it. A position typed in the dialog takes the
 * same way as the mouse: manuelPosSet converts it and sends a move and a click through dispatch.
 * The pointers are owned by hand, so a null pointer means there is no such editor, and a delete
 * has to be followed by a reset or a new editor.
 */
#include "FastPlotEditor/FastPlotEditManager.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlotEditor/EditCursors.h"
#include "FastPlotEditor/EditorWindow.h"
#include "FastPlotEditor/FastBitmapEditor.h"
#include "FastPlotEditor/FastLineEditor.h"
#include "FastPlotEditor/FastPointEditor.h"
#include "MDIChildWnd/ChartCursors.h"
#include "Vector2D/Datum.h"
#include "ZelvoDialog/DeferredDelete.h"
#include "ZelvoDialog/LanguageTexts.h"

#include <QDialog>

FastPlotEditManager::FastPlotEditManager(EditManagerHost* kernal) : kernal(kernal) {}

FastPlotEditManager::~FastPlotEditManager() {
    // The dialog goes first, while the editors its positions are sent to still exist. The line
    // editor is deleted directly, without stopEditFastLine, so a pending route name is not written
    // here.
    closeManuelPosDialog();
    delete bitmapEditor;
    bitmapEditor = nullptr;
    delete lineEditor;
    lineEditor = nullptr;
    delete pointEditor;
    pointEditor = nullptr;
}

// --- the mouse ---------------------------------------------------------------------------------

bool FastPlotEditManager::dispatch(EditorOperation operation, const GeoPos& position, EditorWindow* window) {
    // With no window there is nothing to measure screen distances in, so the event counts as not
    // handled.
    if (window == nullptr) return false;
    // Every editor there is hears the event, whatever the others answered.
    bool result = false;
    // The three pointers are copied into the list before the first call, so a handler must not
    // make this manager delete an editor while the loop runs.
    for (FastPlotEditorBase* editor : {static_cast<FastPlotEditorBase*>(lineEditor),
                                       static_cast<FastPlotEditorBase*>(pointEditor),
                                       static_cast<FastPlotEditorBase*>(bitmapEditor)})
        if (editor) result = (editor->*operation)(position, *window) || result;
    // True if at least one editor handled the event; in the loop the call stands left of the || so
    // that an earlier true cannot skip it.
    return result;
}

bool FastPlotEditManager::mouseMovingAt(const GeoPos& position, EditorWindow* window) {
    return dispatch(&FastPlotEditorBase::mouseMovingAt, position, window);
}
bool FastPlotEditManager::leftMouseButtonClickedAt(const GeoPos& position, EditorWindow* window) {
    return dispatch(&FastPlotEditorBase::leftMouseButtonClickedAt, position, window);
}
bool FastPlotEditManager::leftMouseButtonDraggedFrom(const GeoPos& position, EditorWindow* window) {
    return dispatch(&FastPlotEditorBase::leftMouseButtonDraggedFrom, position, window);
}
bool FastPlotEditManager::leftMouseButtonDraggingAt(const GeoPos& position, EditorWindow* window) {
    return dispatch(&FastPlotEditorBase::leftMouseButtonDraggingAt, position, window);
}
bool FastPlotEditManager::leftMouseButtonDraggedTo(const GeoPos& position, EditorWindow* window) {
    return dispatch(&FastPlotEditorBase::leftMouseButtonDraggedTo, position, window);
}

// --- starting ----------------------------------------------------------------------------------

void FastPlotEditManager::openDialogAtMapCentre(int mode) {
    // Does nothing if a dialog is open already; that one is kept and only has its position set to
    // the map centre.
    openManuelPosDialog(mode);
    EditorWindow* window = kernal ? kernal->getEditorWindow() : nullptr;
    if (manuelPosDialog && window) manuelPosDialog->setPosition(window->getMapCentre());
}

bool FastPlotEditManager::startEditFastPoint(const std::string& mapName, std::int32_t pointId, EditorWindow* window) {
    // The old editor ends before the new point is read, so after a failed read there is no point
    // editor at all.
    delete pointEditor;
    pointEditor = nullptr;
    std::unique_ptr<FastPoint> point;
    if (pointId != -1) {
        point = FastPlotDB::getFastPoint(mapName, pointId);
        if (!point) {
            const std::string first = "error, could not read fastPoint from map: ";
            ZELVO_LOG("FastPlotEditManager::startEditFastPoint", first + mapName);
            ZELVO_LOG("FastPlotEditManager::startEditFastPoint",
                      alignedLogLabel("fastPointId: ", first.size()) + std::to_string(pointId));
            return false;
        }
    }
    pointEditor = new FastPointEditor(this, std::move(point), mapName, window, pointId != -1 ? 1 : 0);
    // Only a new point gets the dialog, to have its position typed in; a stored one has a position
    // already.
    if (pointId == -1) openDialogAtMapCentre(ManuelPosDialog::PointMode);
    return true;
}

bool FastPlotEditManager::startEditFastLine(const std::string& mapName, std::int32_t lineId, int selectedPointIndex,
                                            EditorWindow* window) {
    delete lineEditor;
    lineEditor = nullptr;
    // The editor reads the line itself. Even a new line starts in EditVertices; its first click
    // switches to Append.
    lineEditor = new FastLineEditor(this, lineId, selectedPointIndex, mapName, window, FastLineEditor::EditVertices);
    if (lineId == -1) openDialogAtMapCentre(ManuelPosDialog::LineMode);
    return true;
}

bool FastPlotEditManager::startEditFastBitmap(const std::string& mapName, std::int32_t bitmapId,
                                              EditorWindow* window) {
    // Must come before the read below: the old editor stores its picture as it ends. Reopening the
    // same picture in the other order would fetch the state before that store.
    delete bitmapEditor;
    bitmapEditor = nullptr;
    std::unique_ptr<FastBitmap> picture;
    if (bitmapId != -1) {
        picture = FastPlotDB::getFastBitmap(mapName, bitmapId);
        if (!picture) {
            const std::string first = "error, could not find the bitmap with id: ";
            ZELVO_LOG("FastPlotEditManager::startEditFastBitmap", first + std::to_string(bitmapId));
            ZELVO_LOG("FastPlotEditManager::startEditFastBitmap", alignedLogLabel("mapName: ", first.size()) + mapName);
            return false;
        }
    }
    // With bitmapId -1 the picture is null, and getEditedBitmapId then reports -1 although an
    // editor exists.
    bitmapEditor = new FastBitmapEditor(this, std::move(picture), mapName, window);
    return true;
}

void FastPlotEditManager::setLineEditMode(int mode) {
    if (lineEditor) lineEditor->setMode(mode);
}

// --- stopping and deleting ----------------------------------------------------------------------

void FastPlotEditManager::closeManuelPosDialog() {
    ManuelPosDialog* dialog = manuelPosDialog;
    if (!dialog) return;
    // Forgotten first: the window's end then tells a manager that no longer
    // knows it, and only this manager deletes it.
    manuelPosDialog = nullptr;
    // If manuelPosDialog were still set, manuelPosDialogDestroyed would schedule a second deletion
    // of the dialog that is deleted here.
    dialog->destroyWindow();
    delete dialog;
}

bool FastPlotEditManager::stopEditFastPoint() {
    // Without an editor of this kind the dialog is left alone, as it may be serving another one.
    if (!pointEditor) return false;
    closeManuelPosDialog();
    delete pointEditor;
    pointEditor = nullptr;
    return true;
}

bool FastPlotEditManager::stopEditFastBitmap() {
    if (!bitmapEditor) return false;
    closeManuelPosDialog();
    delete bitmapEditor;
    bitmapEditor = nullptr;
    return true;
}

bool FastPlotEditManager::stopEditFastLine() {
    if (!lineEditor) return false;
    if (lineEditor->getMapName() == FastPlotDB::routeMapName) {
        // The id is taken from the editor, so naming the route has to come before the editor is
        // deleted. An id of -1 means no click has stored the line yet, and there is nothing to
        // name.
        const std::int32_t lineId = lineEditor->getObjectId();
        if (!newRouteName.empty() && lineId != -1) {
            FastLineAttributeUpdate update;
            // Only the note text is set in the update; the name of a route is kept there.
            update.noteText = newRouteName;
            if (!FastPlotDB::updateFastLineAttributes(FastPlotDB::routeMapName, lineId, update))
                ZELVO_LOG("FastPlotEditManager::stopEditFastLine",
                          "error, could not name the route line: " + std::to_string(lineId));
        }
        // Cleared even if it was not written, so that the name cannot end up on the next route.
        // Ending a line of another map leaves it waiting.
        newRouteName.clear();
    }
    closeManuelPosDialog();
    delete lineEditor;
    lineEditor = nullptr;
    return true;
}

bool FastPlotEditManager::stopEditing() {
    // The || stops at the first success, so one call ends one editor at most: the line before the
    // point, the point before the picture.
    const bool stopped = stopEditFastLine() || stopEditFastPoint() || stopEditFastBitmap();
    // Runs even when nothing was stopped, so the toolbox can be brought up to date by this call
    // alone.
    if (kernal) kernal->updateDrawToolbox();
    return stopped;
}

bool FastPlotEditManager::deletePoint() {
    // The editor stays if the deletion failed. Unlike deleteLine and deleteBitmap, this does not
    // go through a stop method, so the dialog stays open.
    if (!pointEditor || !pointEditor->deleteFastPoint()) return false;
    delete pointEditor;
    pointEditor = nullptr;
    return true;
}

bool FastPlotEditManager::deleteBitmap() {
    if (!bitmapEditor || !bitmapEditor->deleteFastBitmap()) return false;
    // After the deletion the editor holds no picture, so its end has none to store again.
    stopEditFastBitmap();
    return true;
}

bool FastPlotEditManager::deleteLine() {
    if (!lineEditor || !lineEditor->deleteLine()) return false;
    // A deleted line has left the editor with id -1, so stopEditFastLine writes no route name and
    // only clears it.
    stopEditFastLine();
    return true;
}

// A true done can only come from the line editor itself, which is why lineEditor is used here
// without a test. The callers check it before they call.
bool FastPlotEditManager::afterVertexOperation(bool done) {
    if (!done) return false;
    // A line of fewer than two points is no longer edited; the dialog stays.
    if (lineEditor->getNLinePoints() < 2) {
        // Deleting a vertex of a two-point line leaves 1 and ends the editor, while the line stays
        // in the store. A failed read counts as 0 points and ends it too.
        delete lineEditor;
        lineEditor = nullptr;
    }
    return true;
}

bool FastPlotEditManager::deleteLinePoint() { return lineEditor && afterVertexOperation(lineEditor->deleteLinePoint()); }
bool FastPlotEditManager::splitAndDeleteLinePoint() {
    return lineEditor && afterVertexOperation(lineEditor->splitAndDeleteLinePoint());
}
bool FastPlotEditManager::splitAtLinePoint() {
    return lineEditor && afterVertexOperation(lineEditor->splitAtLinePoint());
}

// --- queries ---------------------------------------------------------------------------------------

int FastPlotEditManager::getLineEditMode() const { return lineEditor ? lineEditor->getMode() : 0; }
// Asks for the picked vertex, which follows the mouse and is the one that deleting and splitting
// act on. The vertex selected by a click is what getSelectedLinePointIndex returns.
bool FastPlotEditManager::isLinePointSelected() const { return lineEditor && lineEditor->getPickedPointIndex() != -1; }
bool FastPlotEditManager::isPointReadyToDelete() const { return pointEditor && pointEditor->getObjectId() != -1; }
// A new line has no id until its first click, so until then there is nothing to delete.
bool FastPlotEditManager::isLineReadyToDelete() const { return lineEditor && lineEditor->getObjectId() != -1; }
bool FastPlotEditManager::isBitmapReadyToDelete() const { return bitmapEditor && bitmapEditor->getObjectId() != -1; }

namespace {

// Shared by the getters below. Without an editor it returns false and leaves out untouched; a true
// result may still deliver an id of -1 for an object not yet stored.
template <class Editor, class Value, class Read>
bool readFrom(const Editor* editor, Value& out, Read read) {
    if (!editor) return false;
    out = read(*editor);
    return true;
}

} // namespace

bool FastPlotEditManager::getEditedPointId(std::int32_t& id) const {
    return readFrom(pointEditor, id, [](const FastPointEditor& e) { return e.getObjectId(); });
}
bool FastPlotEditManager::getEditedLineId(std::int32_t& id) const {
    return readFrom(lineEditor, id, [](const FastLineEditor& e) { return e.getObjectId(); });
}
bool FastPlotEditManager::getEditedBitmapId(std::int32_t& id) const {
    return readFrom(bitmapEditor, id, [](const FastBitmapEditor& e) { return e.getObjectId(); });
}
bool FastPlotEditManager::getSelectedLinePointIndex(int& index) const {
    return readFrom(lineEditor, index, [](const FastLineEditor& e) { return e.getSelectedPointIndex(); });
}
bool FastPlotEditManager::getEditedPointMapName(std::string& name) const {
    return readFrom(pointEditor, name, [](const FastPointEditor& e) { return e.getMapName(); });
}
bool FastPlotEditManager::getEditedLineMapName(std::string& name) const {
    return readFrom(lineEditor, name, [](const FastLineEditor& e) { return e.getMapName(); });
}
bool FastPlotEditManager::getEditedBitmapMapName(std::string& name) const {
    return readFrom(bitmapEditor, name, [](const FastBitmapEditor& e) { return e.getMapName(); });
}

int FastPlotEditManager::getCursorId() const {
    // The order of the tests is the priority: delete mode wins over the editors, then come line,
    // point and picture, and the map's own cursor is last.
    if (deleteObjectActive == 1) return EditCursor::Delete;
    if (lineEditor) {
        if (lineEditor->getPickedPointIndex() != -1) return EditCursor::Move;
        const int mode = lineEditor->getMode();
        if (mode == FastLineEditor::Append || mode == FastLineEditor::Prepend) return EditCursor::Draw;
    }
    // Reached with a line editor too, if it has no picked vertex and is not drawing. A stored
    // point away from the cursor falls through in the same way.
    if (pointEditor) {
        if (pointEditor->isCursorOverPoint()) return EditCursor::Move;
        if (!pointEditor->editsStored()) return EditCursor::Draw;
    }
    // A picture editor decides in any case, so the map cursor below is used only when there is
    // none.
    if (bitmapEditor)
        return bitmapEditor->isCursorOverTopLeft() || bitmapEditor->isCursorOverBottomRight() ? EditCursor::Move
                                                                                            : EditCursor::Draw;
    // Without a kernal the type counts as 0 and gives the plain cursor; values other than 0 and 1
    // give the large icon.
    switch (kernal ? kernal->getMapCursorType() : 0) {
    case 0: return ChartCursor::Plain;
    case 1: return ChartCursor::SmallIcon;
    default: return ChartCursor::LargeIcon;
    }
}

// --- forwarders --------------------------------------------------------------------------------------

bool FastPlotEditManager::updateFastLineAttributes(const std::string& noteText, bool depthActive,
                                                   std::optional<double> depth, bool closed, const UserLineAttributes& lineAttributes,
                                                   const UserLineBrushAttributes& brushAttributes) {
    // False means either that no line is being edited or that the editor reported a failure.
    return lineEditor &&
           lineEditor->updateFastLineAttributes(noteText, depthActive, depth, closed, lineAttributes, brushAttributes);
}

bool FastPlotEditManager::updateFastPointAttributes(const std::string& mapName, const FastPointAttributes& attributes,
                                                    const FastPoint& point,
                                                    const std::optional<std::string>& noteText) {
    return pointEditor && pointEditor->updateFastPointAttributes(mapName, attributes, point, noteText);
}

bool FastPlotEditManager::smoothenCurrentLine(int mode) { return lineEditor && lineEditor->smoothenCurrentLine(mode); }

// --- the manual position dialog ---------------------------------------------------------------------

void FastPlotEditManager::openManuelPosDialog(int mode) {
    // One dialog at a time: a second one would overwrite the pointer and the first could no longer
    // be deleted.
    if (manuelPosDialog) return;
    manuelPosDialog = new ManuelPosDialog(this, mode);
    manuelPosDialog->setCaption(languageText("str_MANUELPOSDLG_TITLE"));
    manuelPosDialog->setSetButtonText(languageText("str_MANUELPOSDLG_SETPOS"));
    manuelPosDialog->create(nullptr);
    // The window can be missing after create; the dialog object is then kept all the same and
    // closeManuelPosDialog deletes it.
    if (QDialog* window = manuelPosDialog->window()) {
        window->show();
        window->activateWindow();
        window->setFocus();
    }
}

void FastPlotEditManager::refreshManuelPosDialog() {
    if (manuelPosDialog) manuelPosDialog->reloadPointAttributes();
}

void FastPlotEditManager::manuelPosDialogDestroyed(ManuelPosDialog* dialog) {
    // Turns away a dialog that closeManuelPosDialog has let go of already: the member is null
    // then, and the deletion is done there.
    if (dialog != manuelPosDialog) return;
    manuelPosDialog = nullptr;
    // The user closed it with its close box: it goes once its handler returned.
    deleteDialogLater(dialog);
}

bool FastPlotEditManager::manuelPosSet(ManuelPosDialog* dialog) {
    // Positions are taken only from the dialog this manager holds now, not from one that has been
    // replaced or closed.
    if (dialog == nullptr || dialog != manuelPosDialog) return false;
    DatumTransform transform;
    // The typed position is in the datum chosen in the dialog, while the editors get WGS84.
    // Without the transform the point would land beside the place that was meant.
    transform.setFromTo(dialog->getDatum(), defaultWGS84Datum());
    const GeoPos position = transform.transform(dialog->position);
    EditorWindow* window = kernal ? kernal->getEditorWindow() : nullptr;
    // The move comes first so that the editors update what lies under the position, as they would
    // with a real mouse. Its answer is ignored; the click decides the result. For a new line, the
    // first set position creates it and the next ones append points.
    mouseMovingAt(position, window);
    return leftMouseButtonClickedAt(position, window);
}
