#pragma once
// The point editor: in placing mode every click stores the point placed before
// and places a new one with the next-point attributes; the point last placed, or
// the stored point the editor was opened on, can be dragged. Every change is
// written to the store at once; failures are logged and editing goes on.
#include "FastPlot/FastPoint.h"
#include "FastPlotEditor/FastPlotEditorBase.h"

#include <memory>
#include <optional>


class FastPointEditor : public FastPlotEditorBase {
public:
    // Takes ownership of point (null in placing mode). editsStoredPoint 1: the
    // editor was opened on a stored point and only drags it.
    FastPointEditor(FastPlotEditManager* editManager, std::unique_ptr<FastPoint> point, std::string mapName,
                    EditorWindow* window, int editsStoredPoint);
    // Repaints the chart and stores the held point.
    ~FastPointEditor() override;

    void paint(QPainter& painter, const PresLib& library, const GeoPos& cursorPosition) override;
    std::int32_t getObjectId() const override;
    bool mouseMovingAt(const GeoPos& position, EditorWindow& window) override;
    bool leftMouseButtonClickedAt(const GeoPos& position, EditorWindow& window) override;
    bool leftMouseButtonDraggedFrom(const GeoPos& position, EditorWindow& window) override;
    bool leftMouseButtonDraggingAt(const GeoPos& position, EditorWindow& window) override;
    bool leftMouseButtonDraggedTo(const GeoPos& position, EditorWindow& window) override;

    // Deletes the point from its map; afterwards the editor holds no point.
    bool deleteFastPoint();
    // The held point takes the given point, then the given attributes, and is
    // stored with the note text in mapName.
    bool updateFastPointAttributes(const std::string& mapName, const FastPointAttributes& attributes,
                                   const FastPoint& newPoint, const std::optional<std::string>& noteText);

    const FastPoint* getPoint() const { return point.get(); }
    bool isCursorOverPoint() const { return cursorOverPoint; }
    bool isDragging() const { return dragging; }
    // Opened on a stored point rather than placing new ones.
    bool editsStored() const { return editsStoredPoint == 1; }

private:
    // Adds a point without an id, updates one with an id; logs a failure.
    // function and the log labels say which road it is.
    bool storePoint(const char* function, const char* addLabel, bool addLogsId, const char* updateLabel,
                    bool updateLogsId);

    int editsStoredPoint;
    bool cursorOverPoint = false;
    bool dragging = false;
    std::unique_ptr<FastPoint> point;
};
