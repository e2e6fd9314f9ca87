#pragma once
// The picture editor: the navigator drags the top-left or bottom-right corner
// handle of a geo-referenced picture to a new chart position, which re-anchors
// the picture there. Every drag end stores the picture; so does the editor's end.
// Store failures are logged and editing goes on.
#include "FastPlot/FastBitmap.h"
#include "FastPlotEditor/FastPlotEditorBase.h"

#include <memory>

class FastBitmapEditor : public FastPlotEditorBase {
public:
    // The squared pixel distance within which a corner handle is picked.
    static constexpr int HandleDistanceSq = 25;

    // Takes ownership of picture (may be null: the editor then takes nothing).
    FastBitmapEditor(FastPlotEditManager* editManager, std::unique_ptr<FastBitmap> picture, std::string mapName,
                     EditorWindow* window);
    // Repaints the chart and stores the held picture.
    ~FastBitmapEditor() override;

    void paint(QPainter& painter, const PresLib& library, const GeoPos& cursorPosition) override;
    std::int32_t getObjectId() const override { return picture ? picture->getId() : -1; }
    bool mouseMovingAt(const GeoPos& position, EditorWindow& window) override;
    bool leftMouseButtonClickedAt(const GeoPos& position, EditorWindow& window) override;
    bool leftMouseButtonDraggedFrom(const GeoPos& position, EditorWindow& window) override;
    bool leftMouseButtonDraggingAt(const GeoPos& position, EditorWindow& window) override;
    bool leftMouseButtonDraggedTo(const GeoPos& position, EditorWindow& window) override;

    // Deletes the picture from its map; afterwards the editor holds none.
    bool deleteFastBitmap();

    const FastBitmap* getPicture() const { return picture.get(); }
    bool isCursorOverTopLeft() const { return cursorOverTopLeft; }
    bool isCursorOverBottomRight() const { return cursorOverBottomRight; }

private:
    void setTopLeftAnchor(const GeoPos& position);
    void setBottomRightAnchor(const GeoPos& position);
    // Adds a picture without an id, rewrites one with an id; logs a failure.
    bool store(bool atDestruction);

    bool cursorOverTopLeft = false;
    bool cursorOverBottomRight = false;
    bool draggingTopLeft = false;
    bool draggingBottomRight = false;
    std::unique_ptr<FastBitmap> picture;
};
