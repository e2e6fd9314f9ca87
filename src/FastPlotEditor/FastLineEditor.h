#pragma once
// The line editor: draws a new line point by point, continues a stored line at
// its end or start, moves, inserts and removes vertices with the mouse, deletes
// the line or a vertex, splits and smooths it and changes its attributes. It
// keeps only a working copy, read again from the store before every change, and
// writes every change at once. Failures are logged; the store keeps its last
// written state.
#include "FastPlot/FastLine.h"
#include "FastPlotEditor/FastPlotEditorBase.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class LineDragPainter;

class FastLineEditor : public FastPlotEditorBase {
public:
    // 1 insert and drag vertices, 2 append at the end, 3 prepend at the start.
    enum Mode { EditVertices = 1, Append = 2, Prepend = 3 };
    // The squared pixel distance within which a vertex or segment is picked.
    static constexpr int PickDistanceSq = 100;

    // lineId -1: a new line, stored at its first click.
    FastLineEditor(FastPlotEditManager* editManager, std::int32_t lineId, int selectedPointIndex, std::string mapName,
                   EditorWindow* window, int mode);
    ~FastLineEditor() override;

    void paint(QPainter& painter, const PresLib& library, const GeoPos& cursorPosition) override;
    // The rubber band follows cursorPosition when there is one (modes 2 and 3).
    // While a vertex is dragged, each step repaints only what moved.
    void paintOn(QPainter& painter, const PlotView& view, const GeoPos* cursorPosition);
    std::int32_t getObjectId() const override { return lineId; }
    bool mouseMovingAt(const GeoPos& position, EditorWindow& window) override;
    bool leftMouseButtonClickedAt(const GeoPos& position, EditorWindow& window) override;
    bool leftMouseButtonDraggedFrom(const GeoPos& position, EditorWindow& window) override;
    bool leftMouseButtonDraggingAt(const GeoPos& position, EditorWindow& window) override;
    bool leftMouseButtonDraggedTo(const GeoPos& position, EditorWindow& window) override;

    int getMode() const { return mode; }
    void setMode(int newMode) { mode = newMode; }
    int getPickedPointIndex() const { return pickedPointIndex; }
    int getSelectedPointIndex() const { return selectedPointIndex; }
    // Reads the working copy again after the stored line changed outside the
    // editor; a selected or picked vertex the line no longer has is let go.
    bool reloadLine();
    const FastLine* getLine() const { return line.get(); }

    // Picks the vertex within 10 pixels of the position (the lower index on a tie).
    bool findDragPoint(const GeoPos& position, const PlotView& view);
    bool deleteLine();
    bool deleteLinePoint();
    // Splits at the picked vertex, keeping it in both parts or dropping it.
    bool splitAtLinePoint();
    bool splitAndDeleteLinePoint();
    // mode 0 normal, 1 extra.
    bool smoothenCurrentLine(int smoothingMode);
    // Reads the line again: its number of points, 0 without one.
    int getNLinePoints();
    // A depth not given keeps the stored one.
    bool updateFastLineAttributes(const std::string& noteText, bool depthActive, std::optional<double> depth,
                                  bool closed,
                                  const UserLineAttributes& lineAttributes,
                                  const UserLineBrushAttributes& brushAttributes);

private:
    bool readLine(const char* function);
    bool writeLine(const char* function);
    bool split(bool keepVertex);
    // Ends the quick painting of a vertex drag: the next paint is a whole one.
    void endDragPainting();
    void logError(const char* function, const std::string& label, bool withIndex = false,
                  std::int32_t id = -2) const;

    std::int32_t lineId;
    int selectedPointIndex;
    int pickedPointIndex = -1;
    int mode;
    std::unique_ptr<FastLine> line;
    // Present from the start of a vertex drag to its end.
    std::unique_ptr<LineDragPainter> dragPainter;
    // The chart view of the last paint: scale, centre, up direction, presentation mode.
    std::array<double, 5> paintedView{};
};
