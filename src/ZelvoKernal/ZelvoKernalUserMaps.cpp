// The user-map manager, the dialogs of user points, pictures, symbol offsets and
// line points, and the symbol-filter manager, as the kernel's commands open them.
#include "ZelvoKernal/ZelvoKernal.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastBitmap.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "FastPlotEditor/FastBitmapEditor.h"
#include "FastPlotEditor/FastLineEditor.h"
#include "FastPlotEditor/FastPlotEditManager.h"
#include "FastPlotEditor/FastPointEditor.h"
#include "MDIChildWnd/MCW.h"
#include "PointSettingsDialog/BitmapAnchorPointsDlg.h"
#include "PointSettingsDialog/FastLinePointDetailsDlg.h"
#include "PointSettingsDialog/PointOffsetDialog.h"
#include "PointSettingsDialog/PointSettingsDialog.h"
#include "PointSettingsDialog/SymbolFilterDialogs.h"
#include "Tracker/ArpaTargetTracker.h"
#include "Tracker/VesselTracker.h"
#include "UserMapDialog/UserMapDialog.h"
#include "Vessel/Vessel.h"
#include "ZelvoKernal/ActiveMapNames.h"

#include <QPointer>

#include <filesystem>

namespace {

void logStoreFailure(const char* function, const std::string& what, const std::string& mapName,
                     const std::string& idLabel, std::int32_t id) {
    ZELVO_LOG(function, "error, could not update " + what + " in map: " + mapName);
    // The id lines up under the map name of the line above.
    const std::size_t indent = std::string("error, could not update " + what + " in map: ").size() - idLabel.size();
    ZELVO_LOG(function, std::string(indent, ' ') + idLabel + std::to_string(id));
}

// The chart window's marks of the selected line points; nothing once the window is gone.
class ChartSelectionMarks : public LinePointMarks {
public:
    explicit ChartSelectionMarks(MCW* window) : window(window) {}
    void clearSelectionMarks() override {
        if (!window) return;
        window->clearSelectionMarks();
        window->update();
    }
    void addSelectionMarks(const std::vector<GeoPos>& positions) override {
        if (!window) return;
        window->addSelectionMarks(positions);
        window->update();
    }

private:
    QPointer<MCW> window;
};

// The kernel as the symbol-filter dialogs see it.
class SymbolFilterHost : public SymbolFilterKernel {
public:
    explicit SymbolFilterHost(ZelvoKernal& kernel) : kernel(kernel) {}
    void forceRepaintOfAllObjects() override { kernel.forceRepaintOfAllObjects(); }
    void updateViews() override { kernel.updateViews(); }

private:
    ZelvoKernal& kernel;
};

} // namespace

// --- the user-map manager --------------------------------------------------------------------

void ZelvoKernal::cmUserMapSetup() {
    // The manager may rename, move or delete the maps the editors hold open.
    while (getEditManager().stopEditing()) {
    }
    const std::string oldActiveMap = activeMapName();
    const std::string oldArpaMap = arpaMapName();
    {
        UserMapDialog dialog(mainWindow());
        dialog.doModal();
    }
    forceRepaintOfAllObjects();

    // The recorders write into the maps that are active at each point, also
    // while the dialog is open; a recorder that has had no point since a
    // change takes the new map now (a renamed map keeps its tracks going). The
    // own ship's track begins in a new map at once, at the present position; a
    // target's with the target's next report. Without an active map the own
    // ship's recording stops, and says so; the targets' waits for the next
    // ARPA map, however it is chosen.
    if (activeMapName() != oldActiveMap && vesselTracker) {
        if (activeMapName().empty()) {
            cmStartOwnShipTrack();
            cmStartOwnShipTrack();
        } else if (vessel) {
            vesselTracker->followMap();
            if (vesselTracker->getLineId() == -1) vesselTracker->newPosition(vessel->getOwnPosition().lastKnown());
        }
    }
    if (arpaMapName() != oldArpaMap)
        for (ArpaTargetTracker* tracker : arpaTargetTrackers) tracker->followMap();
}

// --- the edited object -------------------------------------------------------------------------

// Only the edit manager's editors select stored objects; without one of the
// kind nothing is selected, and the commands that need a selection stay disabled.
bool ZelvoKernal::getEditedObject(EditedKind kind, EditedObject& object) const {
    const FastPlotEditManager& manager = getEditManager();
    const FastPlotEditorBase* editor = nullptr;
    switch (kind) {
    case EditedKind::Line: editor = manager.getLineEditor(); break;
    case EditedKind::Point: editor = manager.getPointEditor(); break;
    case EditedKind::Bitmap: editor = manager.getBitmapEditor(); break;
    }
    if (!editor) return false;
    object.mapName = editor->getMapName();
    object.id = editor->getObjectId();
    object.pointIndex = -1;
    if (kind == EditedKind::Line) {
        // The vertex under the mouse; an editor just started by a click on the
        // line has picked none yet and gives the vertex that click selected.
        const FastLineEditor& line = *manager.getLineEditor();
        object.pointIndex = line.getPickedPointIndex() != -1 ? line.getPickedPointIndex() : line.getSelectedPointIndex();
    }
    return true;
}

// --- points --------------------------------------------------------------------------------------

void ZelvoKernal::cmShowPointSettingsDialog() {
    // An editor opened on a stored point sets up that point. While new points
    // are placed, before the first click as after it, the dialog sets up the
    // next point, not the one placed last.
    const FastPointEditor* editor = getEditManager().getPointEditor();
    if (editor && editor->editsStored()) {
        editFastPointInfo(editor->getMapName(), editor->getObjectId());
        return;
    }
    UserPlotSettingsAttributes attributes;
    attributes.readFromRegistry(UserPlotSettings::registryKey);
    attributes.symbolActive = true;
    attributes.textActive = false;
    attributes.depthActive = false;
    PointSettingsDialog dialog(mainWindow());
    dialog.setAttributes(attributes);
    if (dialog.doModal() != IDOK) return;
    if (!dialog.getAttributes().writeToRegistry(UserPlotSettings::registryKey)) {
        showErrorBox(mainWindow(), "str_KERNAL_STORE_FAILED");
        return;
    }
    // An open manual-position dialog shows the new settings.
    getEditManager().refreshManuelPosDialog();
}

void ZelvoKernal::editFastPointInfo(const std::string& mapName, std::int32_t pointId) {
    if (pointId == -1) return;
    std::unique_ptr<FastPoint> point = FastPlotDB::getFastPoint(mapName, pointId);
    if (!point) return;
    PointSettingsDialog dialog(mainWindow());
    dialog.setFastPoint(*point, mapName);
    if (dialog.doModal() != IDOK) return;
    dialog.getFastPoint(*point);
    // The editor that holds this point writes its copy back at its end and at the
    // next click: the new values go into that copy, which stores them.
    FastPlotEditManager& manager = getEditManager();
    const FastPointEditor* editor = manager.getPointEditor();
    const bool held = editor && editor->getMapName() == mapName && editor->getObjectId() == pointId;
    const bool stored = held ? manager.updateFastPointAttributes(mapName, point->attributes, *point, dialog.getNoteText())
                             : FastPlotDB::updateFastPoint(mapName, *point, dialog.getNoteText());
    if (!stored) {
        logStoreFailure("ZelvoKernal::editFastPointInfo", "fastPoint", mapName, "fastPointId: ", pointId);
        showErrorBox(mainWindow(), "str_KERNAL_STORE_FAILED");
    }
    if (activeMCW) activeMCW->paintImmediately(*point);
}

void ZelvoKernal::cmShowPointOffsetDialog() {
    PointOffsetDialog dialog(false, mainWindow());
    if (dialog.doModal() != IDOK) return;
    UserPlotSettings::setSymbolOffsets(dialog.getSymbolOffsets());
    UserPlotSettings::writeToRegistry();
    forceRepaintOfAllObjects();
}

// --- pictures ------------------------------------------------------------------------------------

void ZelvoKernal::cmShowBitmapSettingsDialog() {
    EditedObject picture;
    if (!getEditedObject(EditedKind::Bitmap, picture) || picture.id == -1) return;
    editFastBitmapInfo(picture.mapName, picture.id);
}

void ZelvoKernal::editFastBitmapInfo(const std::string& mapName, std::int32_t bitmapId) {
    // The picture's editor writes its own copy back at every drop and at its end:
    // its edit ends first, with the picture stored, so the dialog has the last word.
    FastPlotEditManager& manager = getEditManager();
    if (const FastBitmapEditor* editor = manager.getBitmapEditor();
        editor && editor->getMapName() == mapName && editor->getObjectId() == bitmapId) {
        manager.stopEditFastBitmap();
        updateDrawToolbox();
    }
    std::unique_ptr<FastBitmap> bitmap = FastPlotDB::getFastBitmap(mapName, bitmapId);
    if (!bitmap) return;
    BitmapAnchorPointsDlg dialog(mainWindow());
    // Only a plain file name of the map's folder: a stored name never leads elsewhere.
    const std::string fileName = bitmap->getConfinedFileName();
    if (!fileName.empty())
        dialog.picturePath = (std::filesystem::path(FastPlotDB::getMapFolderPath(mapName)) / fileName).string();
    std::string note;
    if (bitmap->getNoteId() != -1) FastPlotDB::getNote(mapName, bitmap->getNoteId(), note);
    dialog.note = note;
    dialog.minScale = bitmap->getMinScale();
    dialog.maxScale = bitmap->getMaxScale();
    dialog.anchor1 = bitmap->getAnchorPoint1();
    dialog.anchor2 = bitmap->getAnchorPoint2();
    if (dialog.doModal() != IDOK) return;

    bitmap->setAnchorPoint1(dialog.anchor1);
    bitmap->setAnchorPoint2(dialog.anchor2);
    bitmap->setMinScale(dialog.minScale);
    bitmap->setMaxScale(dialog.maxScale);
    if (dialog.note != note) {
        if (bitmap->getNoteId() != -1) {
            FastPlotDB::updateFastNote(mapName, FastNote(bitmap->getNoteId(), dialog.note));
        } else {
            FastNote fresh(-1, dialog.note);
            if (FastPlotDB::addFastNote(mapName, fresh)) bitmap->setNoteId(fresh.getId());
        }
    }
    if (!FastPlotDB::updateFastBitmap(mapName, *bitmap)) {
        logStoreFailure("ZelvoKernal::editFastBitmapInfo", "fastBitmap", mapName, "fastBitmapId: ", bitmapId);
        showErrorBox(mainWindow(), "str_KERNAL_STORE_FAILED");
    }
    if (activeMCW) activeMCW->paintImmediately(*bitmap);
}

// --- line points -----------------------------------------------------------------------------------

void ZelvoKernal::cmShowLinePointsDetailsDialog() {
    EditedObject line;
    if (!getEditedObject(EditedKind::Line, line) || line.id == -1) return;
    showLinePointsDetails(line.mapName, line.id, line.pointIndex);
    // Points pasted in the list went into the stored line: the editor's next
    // change starts from them, not from its older copy.
    if (FastLineEditor* editor = getEditManager().getLineEditor(); editor && editor->getObjectId() == line.id)
        editor->reloadLine();
}

void ZelvoKernal::showLinePointsDetails(const std::string& mapName, std::int32_t lineId, int pointIndex) {
    MCW* chart = getActiveMCW();
    ChartSelectionMarks marks(chart);
    FastLinePointDetailsDlg dialog(lineId, pointIndex, mapName, &marks,
                                   chart ? static_cast<QWidget*>(chart) : mainWindow());
    dialog.doModal();
}

// --- symbol filters ----------------------------------------------------------------------------------

void ZelvoKernal::cmManageSymbolFilter() {
    SymbolFilterHost host(*this);
    ManageSymbolFiltersDialog dialog(host, mainWindow());
    dialog.doModal();
}
