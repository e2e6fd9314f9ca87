#pragma once
// The one object through which the navigator edits user plots on the chart. The
// kernel starts and stops editing through it, asks it for the editing state and
// the chart cursor, and feeds it every left-button event of the chart window;
// the manager hands each event to its editors (line, then point, then picture)
// and answers whether any took it. It owns the manual position dialog, whose
// typed positions it converts to WGS 84 and replays as a move and a click.
#include "FastPlotEditor/EditManagerHost.h"
#include "FastPlotEditor/ManuelPosDialog.h"
#include "FastPlot/FastPoint.h"
#include "Vector2D/UserLineAttributes.h"
#include "Vector2D/UserLineBrushAttributes.h"

#include <cstdint>
#include <optional>
#include <string>

class EditorWindow;
class FastBitmapEditor;
class FastPlotEditorBase;
class FastLineEditor;
class FastPointEditor;
class GeoPos;

class FastPlotEditManager : public ManuelPosDialogHost {
public:
    explicit FastPlotEditManager(EditManagerHost* kernal);
    // Closes the dialog, then ends the picture, line and point editors (which
    // store their objects).
    ~FastPlotEditManager() override;
    FastPlotEditManager(const FastPlotEditManager&) = delete;
    FastPlotEditManager& operator=(const FastPlotEditManager&) = delete;

    // Each hands the event to every editor there is; true when any took it.
    bool mouseMovingAt(const GeoPos& position, EditorWindow* window);
    bool leftMouseButtonClickedAt(const GeoPos& position, EditorWindow* window);
    bool leftMouseButtonDraggedFrom(const GeoPos& position, EditorWindow* window);
    bool leftMouseButtonDraggingAt(const GeoPos& position, EditorWindow* window);
    bool leftMouseButtonDraggedTo(const GeoPos& position, EditorWindow* window);

    // id -1: places new points (with the manual position dialog). False when the
    // stored point cannot be read; no point editor remains then.
    bool startEditFastPoint(const std::string& mapName, std::int32_t pointId, EditorWindow* window);
    // id -1: draws a new line (with the manual position dialog).
    bool startEditFastLine(const std::string& mapName, std::int32_t lineId, int selectedPointIndex,
                           EditorWindow* window);
    bool startEditFastBitmap(const std::string& mapName, std::int32_t bitmapId, EditorWindow* window);
    // 1 insert and drag, 2 append, 3 prepend.
    void setLineEditMode(int mode);
    void setDeleteObjectActive(bool on) { deleteObjectActive = on ? 1 : 0; }

    bool stopEditFastPoint();
    bool stopEditFastBitmap();
    // A new route's name becomes its line's note when the route map's line stops.
    bool stopEditFastLine();
    // Stops one kind of editor per call (line, else point, else picture).
    bool stopEditing();
    bool deletePoint();
    bool deleteBitmap();
    bool deleteLine();
    bool deleteLinePoint();
    bool splitAndDeleteLinePoint();
    bool splitAtLinePoint();

    bool isEditing() const { return lineEditor || pointEditor || bitmapEditor; }
    bool getDeleteObjectActive() const { return deleteObjectActive == 1; }
    int getLineEditMode() const;
    bool isLinePointSelected() const;
    bool isPointReadyToDelete() const;
    bool isLineReadyToDelete() const;
    bool isBitmapReadyToDelete() const;
    bool getEditedPointId(std::int32_t& id) const;
    bool getEditedLineId(std::int32_t& id) const;
    bool getEditedBitmapId(std::int32_t& id) const;
    bool getSelectedLinePointIndex(int& index) const;
    bool getEditedPointMapName(std::string& name) const;
    bool getEditedLineMapName(std::string& name) const;
    bool getEditedBitmapMapName(std::string& name) const;
    // The chart window's cursor while editing.
    int getCursorId() const;

    bool updateFastLineAttributes(const std::string& noteText, bool depthActive, std::optional<double> depth,
                                  bool closed,
                                  const UserLineAttributes& lineAttributes,
                                  const UserLineBrushAttributes& brushAttributes);
    bool updateFastPointAttributes(const std::string& mapName, const FastPointAttributes& attributes,
                                   const FastPoint& point, const std::optional<std::string>& noteText);
    // 0 normal, 1 extra.
    bool smoothenCurrentLine(int mode);

    // 1 point, 0 line; an open dialog keeps its mode.
    void openManuelPosDialog(int mode);
    void refreshManuelPosDialog();
    void manuelPosDialogDestroyed(ManuelPosDialog* dialog) override;
    bool manuelPosSet(ManuelPosDialog* dialog) override;

    FastPointEditor* getPointEditor() const { return pointEditor; }
    FastLineEditor* getLineEditor() const { return lineEditor; }
    FastBitmapEditor* getBitmapEditor() const { return bitmapEditor; }
    ManuelPosDialog* getManuelPosDialog() const { return manuelPosDialog; }

    // The name of a route whose line is being drawn; the kernel's new-route
    // command writes it right after starting line editing in the route map.
    std::string newRouteName;

private:
    void closeManuelPosDialog();
    void openDialogAtMapCentre(int mode);
    using EditorOperation = bool (FastPlotEditorBase::*)(const GeoPos&, EditorWindow&);
    bool dispatch(EditorOperation operation, const GeoPos& position, EditorWindow* window);
    bool afterVertexOperation(bool done);

    int deleteObjectActive = 0;
    EditManagerHost* kernal;
    ManuelPosDialog* manuelPosDialog = nullptr;
    FastBitmapEditor* bitmapEditor = nullptr;
    FastLineEditor* lineEditor = nullptr;
    FastPointEditor* pointEditor = nullptr;
};
