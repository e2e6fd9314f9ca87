/*
 * Lets a picture on the chart be stretched by its top-left and bottom-right handles and keeps it
 * in the plot database. Mouse moves mark the handle under the pointer, the start of a drag turns
 * that mark into a dragging flag, and the end of the drag stores the picture. The editor owns the
 * picture; once it is deleted the pointer is null and the mouse handlers answer false.
 */
#include "FastPlotEditor/FastBitmapEditor.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlotEditor/EditorWindow.h"
#include "PresLib/PresLib.h"

namespace {

void logFailure(const char* function, const std::string& label, const std::string& mapName, const char* idLabel,
                std::int32_t id) {
    // A null idLabel leaves out the second log line, and id is then ignored.
    ZELVO_LOG(function, label + mapName);
    if (idLabel != nullptr) ZELVO_LOG(function, alignedLogLabel(idLabel, label.size()) + std::to_string(id));
}

} // namespace

FastBitmapEditor::FastBitmapEditor(FastPlotEditManager* editManager, std::unique_ptr<FastBitmap> picture,
                                   std::string mapName, EditorWindow* window)
    : FastPlotEditorBase(editManager, std::move(mapName), window), picture(std::move(picture)) {}

FastBitmapEditor::~FastBitmapEditor() {
    if (chartWindow != nullptr) chartWindow->forceRepaintOfAllObjects();
    // A picture removed by deleteFastBitmap is null here, so it is not written back.
    if (picture) store(true);
}

bool FastBitmapEditor::store(bool atDestruction) {
    const char* function = atDestruction ? "FastBitmapEditor::~FastBitmapEditor"
                                         : "FastBitmapEditor::leftMouseButtonDraggedTo";
    // An id of -1 marks a picture the database does not hold yet: it is added, any other is
    // updated. Callers make sure that picture is not null.
    if (picture->getId() == -1) {
        if (FastPlotDB::addFastBitmap(mapName, *picture)) return true;
        if (atDestruction)
            logFailure(function, "error, could not add FastBitmap to map: ", mapName, "bitmapId: ", picture->getId());
        else
            logFailure(function, "error, could not add fastBitmap to map: ", mapName, nullptr, 0);
        return false;
    }
    if (FastPlotDB::updateFastBitmap(mapName, *picture)) return true;
    if (atDestruction)
        logFailure(function, "error, could not update FastBitmap in map: ", mapName, nullptr, 0);
    else
        logFailure(function, "error, could not update fastBitmap in map: ", mapName, "pointId: ", picture->getId());
    return false;
}

void FastBitmapEditor::paint(QPainter& painter, const PresLib& library, const GeoPos&) {
    if (picture) picture->paint(painter, library, true);
}

bool FastBitmapEditor::mouseMovingAt(const GeoPos& position, EditorWindow& window) {
    // Cleared before the null check, so no mark from an earlier move survives.
    cursorOverTopLeft = cursorOverBottomRight = false;
    if (!picture) return false;
    const QPoint c = window.geo2Client(position);
    // Measured in screen pixels, so the handles are equally easy to grab at any chart scale. Both
    // sides are squared, which saves the root.
    cursorOverTopLeft = pixelDistanceSq(c, window.geo2Client(picture->getTopLeftCorner())) <= HandleDistanceSq;
    cursorOverBottomRight =
        pixelDistanceSq(c, window.geo2Client(picture->getBottomRightCorner())) <= HandleDistanceSq;
    return cursorOverTopLeft || cursorOverBottomRight;
}

bool FastBitmapEditor::leftMouseButtonClickedAt(const GeoPos&, EditorWindow&) { return false; }

void FastBitmapEditor::setTopLeftAnchor(const GeoPos& position) {
    // Ties the image's pixel (0, 0) to the position; the other anchor stays, so the picture
    // stretches.
    picture->setAnchorPoint1(BitmapAnchorPoint{position, 0, 0});
}

// The bottom-right handle is the picture's last pixel, (w - 1, h - 1).
void FastBitmapEditor::setBottomRightAnchor(const GeoPos& position) {
    const QImage& image = picture->getImage();
    // An image of 200 x 100 pixels is anchored at (199, 99).
    picture->setAnchorPoint2(BitmapAnchorPoint{position, image.width() - 1, image.height() - 1});
}

bool FastBitmapEditor::leftMouseButtonDraggedFrom(const GeoPos& position, EditorWindow&) {
    if (!picture) return false;
    draggingTopLeft = draggingBottomRight = false;
    // If the picture is so small that both handles are in reach, the top-left one wins and only
    // that one is dragged.
    if (cursorOverTopLeft) {
        setTopLeftAnchor(position);
        draggingTopLeft = true;
        return true;
    }
    if (cursorOverBottomRight) {
        setBottomRightAnchor(position);
        draggingBottomRight = true;
        return true;
    }
    return false;
}

bool FastBitmapEditor::leftMouseButtonDraggingAt(const GeoPos& position, EditorWindow&) {
    if (!picture) return false;
    // The dragging flags decide here, not the pointer marks, so the handle follows even when the
    // pointer runs ahead of it.
    if (draggingTopLeft) {
        setTopLeftAnchor(position);
        return true;
    }
    if (draggingBottomRight) {
        setBottomRightAnchor(position);
        return true;
    }
    return false;
}

bool FastBitmapEditor::leftMouseButtonDraggedTo(const GeoPos& position, EditorWindow&) {
    if (!picture) return false;
    bool result = false;
    if (draggingTopLeft) {
        setTopLeftAnchor(position);
        draggingTopLeft = false;
        result = true;
    }
    if (draggingBottomRight) {
        setBottomRightAnchor(position);
        draggingBottomRight = false;
        result = true;
    }
    store(false);
    // Tells only whether a handle was dragged; a failed store appears in the log.
    return result;
}

bool FastBitmapEditor::deleteFastBitmap() {
    if (!picture) return false;
    if (!FastPlotDB::deleteFastBitmap(mapName, picture->getId())) {
        logFailure("FastBitmapEditor::deleteFastBitmap", "error, could not delete fastBitmap from map: ", mapName,
                   "bitmapId: ", picture->getId());
        return false;
    }
    // Released only after the database has deleted it; on failure the editor keeps the picture and
    // can go on.
    picture.reset();
    draggingTopLeft = draggingBottomRight = false;
    return true;
}
