#pragma once
// The abstract editor of one user-plot object: what the chart window paints
// (FastPlotEditor) plus the object's id and the five left-button operations the
// edit manager hands on. Positions are WGS 84; an operation returns true when
// the editor took the event. Creating an editor with a window attaches it there;
// destroying it detaches it.
#include "MDIChildWnd/ChartTools.h"

#include <cstdint>
#include <string>

class EditorWindow;
class FastPlotEditManager;
class GeoPos;

// A second log line's label padded on the left so that its value lines up
// under the text of a first line whose label is width characters long.
std::string alignedLogLabel(const std::string& label, std::size_t width);

class FastPlotEditorBase : public FastPlotEditor {
public:
    // window may be null: the editor then paints nowhere.
    FastPlotEditorBase(FastPlotEditManager* editManager, std::string mapName, EditorWindow* window);
    ~FastPlotEditorBase() override;
    FastPlotEditorBase(const FastPlotEditorBase&) = delete;
    FastPlotEditorBase& operator=(const FastPlotEditorBase&) = delete;

    // -1 while the object is not stored (or there is none).
    virtual std::int32_t getObjectId() const = 0;
    virtual bool mouseMovingAt(const GeoPos& position, EditorWindow& window) = 0;
    virtual bool leftMouseButtonClickedAt(const GeoPos& position, EditorWindow& window) = 0;
    virtual bool leftMouseButtonDraggedFrom(const GeoPos& position, EditorWindow& window) = 0;
    virtual bool leftMouseButtonDraggingAt(const GeoPos& position, EditorWindow& window) = 0;
    virtual bool leftMouseButtonDraggedTo(const GeoPos& position, EditorWindow& window) = 0;

    void forgetMCW() override { chartWindow = nullptr; }
    const std::string& getMapName() const { return mapName; }
    EditorWindow* getChartWindow() const { return chartWindow; }

protected:
    FastPlotEditManager* editManager;
    EditorWindow* chartWindow;
    std::string mapName;
};
