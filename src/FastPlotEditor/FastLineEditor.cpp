/*
 * Turns mouse events on the chart into changes of one stored line. The working copy is fetched by
 * readLine, changed in memory and put back by writeLine, while pickedPointIndex carries the vertex
 * found by a mouse move or click into the drag, delete and split calls that follow. A vertex drag
 * runs in order: leftMouseButtonDraggedFrom starts it and sets up the quick painter,
 * leftMouseButtonDraggingAt moves the vertex in memory only, and leftMouseButtonDraggedTo reads
 * the line afresh, sets the final position and stores it. A lineId of -1 means nothing is stored
 * yet; the first click changes that.
 */
#include "FastPlotEditor/FastLineEditor.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotEditor/EditorWindow.h"
#include "FastPlotEditor/LineDragPainter.h"
#include "FastPlotEditor/LineSettingsDialog.h"
#include "PresLib/PresLib.h"

#include <QPainter>

FastLineEditor::FastLineEditor(FastPlotEditManager* editManager, std::int32_t lineId, int selectedPointIndex,
                               std::string mapName, EditorWindow* window, int mode)
    : FastPlotEditorBase(editManager, std::move(mapName), window), lineId(lineId),
      selectedPointIndex(selectedPointIndex), mode(mode) {
    // A failed read is only logged and leaves line null, so methods that use the working copy
    // without reading it first must test it as well as lineId.
    if (lineId != -1) readLine("FastLineEditor::FastLineEditor");
}

FastLineEditor::~FastLineEditor() {
    ZELVO_LOG("FastLineEditor::~FastLineEditor", "done editing line, lineId: " + std::to_string(lineId));
    if (chartWindow != nullptr) chartWindow->forceRepaintOfAllObjects();
}

void FastLineEditor::logError(const char* function, const std::string& label, bool withIndex, std::int32_t id) const {
    ZELVO_LOG(function, label + mapName);
    // An id of -2 stands for the editor's own lineId. It cannot be -1, because that is a real
    // value here: a line without a stored id.
    ZELVO_LOG(function, alignedLogLabel("lineId: ", label.size()) + std::to_string(id == -2 ? lineId : id));
    if (withIndex)
        ZELVO_LOG(function, alignedLogLabel("dragLinePointIndex: ", label.size()) + std::to_string(pickedPointIndex));
}

bool FastLineEditor::readLine(const char* function) {
    // Also ends the quick painting whenever the copy is replaced, so a drag has to create its
    // painter after its last read, never before.
    endDragPainting();
    // The old copy is gone even when the read fails: line is then null, and unsaved vertex moves
    // are lost either way.
    line = FastPlotDB::getFastLine(mapName, lineId);
    if (line) return true;
    logError(function, "error, could not read line from map: ");
    return false;
}

// Needs a non-null line. After a failure the working copy keeps the change that the store lacks,
// until the next readLine replaces it.
bool FastLineEditor::writeLine(const char* function) {
    if (FastPlotDB::updateFastLine(mapName, *line)) return true;
    logError(function, "error, could not update line in map: ");
    return false;
}

bool FastLineEditor::reloadLine() {
    if (lineId == -1) return false;
    if (!readLine("FastLineEditor::reloadLine")) return false;
    const int n = line->getNumberOfPoints();
    // Indices run from 0 to n - 1: with 3 points left, an index of 2 stays and an index of 3
    // becomes -1.
    if (selectedPointIndex >= n) selectedPointIndex = -1;
    if (pickedPointIndex >= n) pickedPointIndex = -1;
    return true;
}

void FastLineEditor::paint(QPainter& painter, const PresLib& library, const GeoPos& cursorPosition) {
    // A pan or zoom too small to move a pixel of the drag painter's reference
    // positions still moves others.
    const GeoPos centre = library.getMapCentre();
    // Compared exactly, element by element, so the slightest change of scale, centre, direction or
    // mode counts as a new view.
    const std::array<double, 5> view{library.getMapScale(), centre.getLat(), centre.getLon(), library.getUpDir(),
                                     static_cast<double>(library.getPresentationMode())};
    if (dragPainter && view != paintedView) dragPainter->drop();
    paintedView = view;
    paintOn(painter, library, &cursorPosition);
}

void FastLineEditor::paintOn(QPainter& painter, const PlotView& view, const GeoPos* cursorPosition) {
    if (!line) return;
    const bool rubberBand = cursorPosition != nullptr && (mode == Append || mode == Prepend);
    // The quick painter is asked first, and its false answer falls through to a whole paint. With
    // a rubber band it is not asked, since the line shown then has a point more than the working
    // copy.
    if (dragPainter && !rubberBand &&
        dragPainter->paint(painter, view, *line, pickedPointIndex, selectedPointIndex))
        return;
    const bool framed = selectedPointIndex >= 0 && selectedPointIndex < line->getNumberOfPoints();
    // The frame is held as a position, not an index: prepending the cursor point below moves the
    // vertices up by one, and the index would then frame the wrong one.
    const GeoPos frame = framed ? line->getPointPos(selectedPointIndex) : GeoPos();
    if (!rubberBand) {
        paintEditedLine(painter, view, *line, framed ? &frame : nullptr);
        return;
    }
    // The cursor point goes into a clone. Added to the working copy, it would stay there and pile
    // up with the next paints.
    std::unique_ptr<FastLine> shown = line->clone();
    if (mode == Append) shown->appendPoint(*cursorPosition);
    else shown->prependPoint(*cursorPosition);
    paintEditedLine(painter, view, *shown, framed ? &frame : nullptr);
}

void FastLineEditor::endDragPainting() { dragPainter.reset(); }

bool FastLineEditor::findDragPoint(const GeoPos& position, const PlotView& view) {
    if (lineId == -1 || !line) return false;
    const QPoint p = view.geo2Client(position);
    int distanceSq = 0, segment = 0, vertex = 0;
    if (!line->findNearestSegment(p, view, distanceSq, segment, vertex)) {
        logError("FastLineEditor::findDragPoint", "error, could not calculate min distance to line in map: ");
        pickedPointIndex = -1;
        return false;
    }
    int d1 = 0, d2 = 0;
    // Only the two ends of the nearest segment are candidates. With squared distances of 81 and 64
    // the second end is chosen, and 64 is within 100, so it is picked; with 121 and 144 the first
    // is nearer but too far away, and the pick is cleared.
    line->getPointScreenDistanceSq(p, view, vertex, d1);
    int chosen = vertex;
    int chosenSq = d1;
    if (vertex + 1 < line->getNumberOfPoints() && line->getPointScreenDistanceSq(p, view, vertex + 1, d2) && d1 > d2) {
        chosen = vertex + 1;
        chosenSq = d2;
    }
    pickedPointIndex = chosen;
    if (chosenSq <= PickDistanceSq) return true;
    pickedPointIndex = -1;
    return false;
}

bool FastLineEditor::mouseMovingAt(const GeoPos& position, EditorWindow& window) {
    if (lineId == -1) return false;
    return findDragPoint(position, window);
}

bool FastLineEditor::leftMouseButtonClickedAt(const GeoPos& position, EditorWindow& window) {
    const char* function = "FastLineEditor::leftMouseButtonClickedAt";
    // A click means no drag is under way, so the next paint must be a whole one.
    endDragPainting();
    if (lineId == -1) {
        line = std::make_unique<FastLine>();
        // Makes the following clicks take the append branch below, so a new line grows point by
        // point without a call of setMode.
        mode = Append;
        line->appendPoint(position);
        selectedPointIndex = pickedPointIndex = -1;
        if (mapName == FastPlotDB::routeMapName) line->setLineType(LINE_TYPE_ROUTE);
        LineSettingsDialog defaults(true, -1, 0, "", nullptr, false);
        defaults.readFromRegistry(LineSettingsDialog::UserLineSettingsKey);
        line->setCloseLine(defaults.closeLine != 0);
        line->setLineAttributes(defaults.lineAttributes);
        line->setBrushAttributes(defaults.brushAttributes);
        // The line is stored with its first point already. If that fails, lineId stays -1 and the
        // next click starts over with a fresh line.
        if (!FastPlotDB::addFastLine(mapName, *line)) {
            ZELVO_LOG(function, "error, could not add fastLine to map: " + mapName);
            return false;
        }
        // The id is read back from the line after the add; from here on the editor treats the line
        // as stored.
        lineId = line->getId();
        return true;
    }
    if (mode == Append || mode == Prepend) {
        // Reading first keeps points that were added to the stored line elsewhere; writing an old
        // copy back would drop them.
        if (!readLine(function)) return false;
        // Prepending shifts the vertices by one, so an index kept from before would name a
        // neighbour.
        selectedPointIndex = pickedPointIndex = -1;
        if (mode == Append) line->appendPoint(position);
        else line->prependPoint(position);
        return writeLine(function);
    }
    // The old selection goes even if nothing is hit: a click away from the vertices deselects.
    selectedPointIndex = pickedPointIndex = -1;
    const bool found = findDragPoint(position, window);
    if (found) selectedPointIndex = pickedPointIndex;
    return found;
}

bool FastLineEditor::leftMouseButtonDraggedFrom(const GeoPos& position, EditorWindow& window) {
    const char* function = "FastLineEditor::leftMouseButtonDraggedFrom";
    if (lineId == -1 || !line) return false;
    // The pick comes from an earlier mouse move or click. An existing vertex is moved in memory
    // only, and the store hears of it when the drag ends.
    if (pickedPointIndex != -1 && pickedPointIndex < line->getNumberOfPoints()) {
        line->setPointPos(pickedPointIndex, position);
        dragPainter = std::make_unique<LineDragPainter>();
        return true;
    }
    // The new vertex goes into the line as it is stored now, not into a copy read
    // before the line changed elsewhere (points pasted in the line-point list).
    if (!readLine(function)) return false;
    int distanceSq = 0, segment = 0, vertex = 0;
    if (!line->findNearestSegment(window.geo2Client(position), window, distanceSq, segment, vertex)) {
        logError(function, "error, could not find nearest line segment in map: ");
        return false;
    }
    if (distanceSq > PickDistanceSq) return false;
    // The new vertex goes after the segment's first point.
    if (!line->insertPoint(segment, position)) return false;
    // Dragging from segment 2, between points 2 and 3, makes the new vertex number 3 and the old
    // point 3 number 4. The drag goes on with the new one.
    pickedPointIndex = segment + 1;
    // The insertion must be stored now: leftMouseButtonDraggedTo reads the line again, and without
    // the new vertex there pickedPointIndex would move a different point.
    if (!writeLine(function)) return false;
    dragPainter = std::make_unique<LineDragPainter>();
    return true;
}

bool FastLineEditor::leftMouseButtonDraggingAt(const GeoPos& position, EditorWindow&) {
    // Writes nothing to the store, so a drag costs one write at its end rather than one for each
    // mouse step.
    if (lineId == -1 || !line || pickedPointIndex == -1) return false;
    if (line->setPointPos(pickedPointIndex, position)) return true;
    logError("FastLineEditor::leftMouseButtonDraggingAt", "error, could not update linepoints position in map: ",
             true);
    return false;
}

bool FastLineEditor::leftMouseButtonDraggedTo(const GeoPos& position, EditorWindow& window) {
    const char* function = "FastLineEditor::leftMouseButtonDraggedTo";
    endDragPainting();
    if (lineId == -1 || !line || pickedPointIndex == -1) return false;
    // The positions passed through during the drag are thrown away here; only the final one is set
    // on the stored line.
    if (!readLine(function)) return false;
    const int n = line->getNumberOfPoints();
    // The line may have become shorter in the store during the drag, so the index is checked
    // against the count just read.
    if (pickedPointIndex < n) line->setPointPos(pickedPointIndex, position);
    const QPoint q = window.geo2Client(position);
    bool landsOnNeighbour = false;
    int d = 0;
    // Dropping a vertex on a neighbour removes it. The limit is inclusive: a drop 6 pixels across
    // and 8 down from the neighbour gives 36 + 64 = 100 and still counts. Both neighbours are
    // tested, but the vertex is deleted once.
    if (pickedPointIndex > 0 && pickedPointIndex - 1 < n &&
        line->getPointScreenDistanceSq(q, window, pickedPointIndex - 1, d) && d <= PickDistanceSq)
        landsOnNeighbour = true;
    if (pickedPointIndex + 1 < n && line->getPointScreenDistanceSq(q, window, pickedPointIndex + 1, d) &&
        d <= PickDistanceSq)
        landsOnNeighbour = true;
    if (landsOnNeighbour && !line->deletePoint(pickedPointIndex)) {
        logError(function, "error, could not delete linepoint in map: ", true);
        return false;
    }
    // The vertex may be gone now, so a new mouse move or click has to pick again.
    pickedPointIndex = -1;
    return writeLine(function);
}

bool FastLineEditor::deleteLine() {
    const char* function = "FastLineEditor::deleteLine";
    ZELVO_LOG(function, "deleting line, lineId: " + std::to_string(lineId));
    if (lineId == -1) return false;
    bool result = true;
    if (!FastPlotDB::deleteFastLine(mapName, lineId)) {
        logError(function, "error, could not delete line from map: ");
        result = false;
    }
    // The editor lets go of the line even if the store refused to delete it; the false result
    // tells the caller. The reset comes after logError, which still needs the id.
    lineId = -1;
    pickedPointIndex = -1;
    endDragPainting();
    line.reset();
    return result;
}

bool FastLineEditor::deleteLinePoint() {
    const char* function = "FastLineEditor::deleteLinePoint";
    const std::string first = "deleting line point, lineId: ";
    ZELVO_LOG(function, first + std::to_string(lineId));
    ZELVO_LOG(function, alignedLogLabel("pointIndex: ", first.size()) + std::to_string(pickedPointIndex));
    if (lineId == -1 || pickedPointIndex == -1) {
        ZELVO_LOG(function, "invalid lineid or point index, bailing out");
        return false;
    }
    ZELVO_LOG(function, "reading line from DB");
    // The picked index is applied to the line as stored now, and deletePoint has the last word on
    // whether it fits.
    if (!readLine(function)) return false;
    ZELVO_LOG(function, "line read from DB, lineId: " + std::to_string(lineId));
    ZELVO_LOG(function, "deleting linepoint");
    if (!line->deletePoint(pickedPointIndex)) {
        ZELVO_LOG(function, "error deleting linepoint");
        pickedPointIndex = -1;
        return false;
    }
    ZELVO_LOG(function, "linepoint deleted, updating line in DB");
    const bool result = writeLine(function);
    ZELVO_LOG(function, "line updated");
    pickedPointIndex = -1;
    return result;
}

bool FastLineEditor::splitAtLinePoint() { return split(true); }
bool FastLineEditor::splitAndDeleteLinePoint() { return split(false); }

bool FastLineEditor::split(bool keepVertex) {
    const char* function = keepVertex ? "FastLineEditor::splitAtLinePoint" : "FastLineEditor::splitAndDeleteLinePoint";
    if (lineId == -1 || pickedPointIndex == -1) return false;
    if (!readLine(function)) return false;
    // Only inner vertices can be split at: with 5 points, last is 4 and the indices 1 to 3 pass. A
    // line of two points has none, so before stays null and the refusal is logged below.
    const int last = line->getNumberOfPoints() - 1;
    // Splitting at an end would store the whole line again beside a one-point
    // line: both splits refuse the ends.
    std::unique_ptr<FastLine> before;
    if (pickedPointIndex > 0 && pickedPointIndex < last)
        before = keepVertex ? line->splitAt(pickedPointIndex) : line->splitAndRemoveAt(pickedPointIndex);
    if (!before) {
        logError(function, "error, could not splitAndDeleteLinePoint in map: ", true);
        return false;
    }
    // The part split off is added as a new line before the edited one is overwritten. If the add
    // fails, the stored line is still whole; in the other order its points would be lost.
    if (!FastPlotDB::addFastLine(mapName, *before)) {
        logError(function, "error, could not add new fastline from splitAndDeleteLinePoint in map: ", true,
                 before->getId());
        return false;
    }
    return writeLine(function);
}

bool FastLineEditor::smoothenCurrentLine(int smoothingMode) {
    const char* function = "FastLineEditor::smoothenCurrentLine";
    if (lineId == -1) return false;
    if (!readLine(function)) return false;
    // Smoothing may change the points, so no index is carried over it.
    selectedPointIndex = pickedPointIndex = -1;
    const double distance = UserPlotSettings::getLineSmoothingDistance();
    // The setting is a plain distance, while smoothen is given its square.
    line->smoothen(distance * distance, smoothingMode);
    return writeLine(function);
}

int FastLineEditor::getNLinePoints() {
    if (lineId == -1) return 0;
    // A failed read also gives 0, which a caller cannot tell from a line that has no points.
    if (!readLine("FastLineEditor::getNLinePoints")) return 0;
    return line->getNumberOfPoints();
}

bool FastLineEditor::updateFastLineAttributes(const std::string& noteText, bool depthActive,
                                              std::optional<double> depth, bool closed, const UserLineAttributes& lineAttributes,
                                              const UserLineBrushAttributes& brushAttributes) {
    const char* function = "FastLineEditor::updateFastLineAttributes";
    if (lineId == -1) return false;
    FastLineAttributeUpdate update;
    update.noteText = noteText;
    update.depthActive = depthActive;
    update.depth = depth;
    update.closeLine = closed;
    update.lineAttributes = lineAttributes;
    update.brushAttributes = brushAttributes;
    // The attributes go straight to the store, past the working copy, so a vertex move not yet
    // written is not stored along with them.
    bool result = FastPlotDB::updateFastLineAttributes(mapName, lineId, update);
    if (!result) logError(function, "error, could not update line in map: ");
    // Brings the new attributes into the working copy. It runs after a failed update too, and the
    // result then still reports that failure.
    if (!readLine(function)) return false;
    return result;
}
