// The depth database's dialogs the kernel opens: one sounding changed or
// deleted, a grid bin's statistics, the logging filter, and the export of the
// depths of an area to a depth file.
#include "ZelvoKernal/ZelvoKernal.h"

#include "DepthDB/DepthDB.h"
#include "DepthDBDialogs/DepthCellDataInfoDlg.h"
#include "DepthDBDialogs/DepthDBDataDlg.h"
#include "DepthDBDialogs/DepthDBFilter.h"
#include "DepthDBDialogs/ExportDepthDBDlg.h"
#include "Exceptions/Logger.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/AreaSelectors.h"
#include "MDIChildWnd/MCW.h"
#include "PresLib/PresLib.h"
#include "Vector2D/GeoPosPolygon.h"
#include "platform/dialogs/FileDialogs.h"

#include <optional>

namespace {

// Squared client pixels within which a sounding counts as the one clicked.
constexpr int PickRadiusSquared = 100;

constexpr char DepthFileFilter[] = "Zelvo+ Depths (*.pdt)|*.pdt||";

} // namespace

// --- the soundings -------------------------------------------------------------------------------

bool ZelvoKernal::editDepthDBData(std::int32_t fileOffset) {
    DepthRecord record;
    if (!DepthDB::getInstance()->getDepthDBData(record, fileOffset)) return false;
    DepthDBDataDlg dialog(activeMCW ? static_cast<QWidget*>(activeMCW.data()) : mainWindow(), record, fileOffset);
    return dialog.doModal() == IDOK;
}

bool ZelvoKernal::editNearestDepthDBEntry(const GeoPos& position) {
    if (!activeMCW || !activeMCW->getPresLib()) return false;
    PresLib& library = *activeMCW->getPresLib();
    const QPoint clicked = activeMCW->geo2Client(position);
    if (!DepthDB::getActive() || !DepthDB::getShowDepthMarks()) return false;
    DepthCell* cell = library.getDepthCell();
    int index = -1;
    if (!cell || !cell->findNearestDepth(position, index) || index < 0) return false;
    const DepthBin& bin = cell->getBin(index);
    if (bin.count <= 0) return false;
    DepthCellDataInfoDlg dialog(activeMCW);
    dialog.bin = bin;
    const DepthRecord& average = dialog.bin.getAverage();
    const QPoint p = activeMCW->geo2Client(average.latitude, average.longitude);
    const QPoint d = p - clicked;
    if (d.x() * d.x() + d.y() * d.y() > PickRadiusSquared) return false;
    return dialog.doModal() == IDOK;
}

// --- the logging filter and the export -------------------------------------------------------------

void ZelvoKernal::cmDepthDBFilter() {
    DepthDBFilter dialog(activeMCW ? static_cast<QWidget*>(activeMCW.data()) : mainWindow());
    dialog.doModal();
}

void ZelvoKernal::cmExportDepthDBDepths() {
    AreaSelector* selector = rectangularAreaSelector ? static_cast<AreaSelector*>(rectangularAreaSelector)
                                                     : static_cast<AreaSelector*>(polygonalAreaSelector);
    ExportDepthDBDlg dialog(mainWindow());
    dialog.setAreaSelected(selector != nullptr);
    if (dialog.doModal() != IDOK) return;

    zelvo::platform::SaveFileRequest request;
    request.initialFile = DepthDB::getExportFileName();
    request.defaultExtension = "pdt";
    request.filter = DepthFileFilter;
    const std::optional<std::filesystem::path> chosen = zelvo::platform::chooseSaveFile(mainWindow(), request);
    if (!chosen) return;
    // The whole path is remembered and written to: the process's current folder
    // stays where it is.
    const std::string target = chosen->string();
    DepthDB::setExportFileName(target);

    // The area, the first scope that applies deciding; none: the whole database.
    std::optional<GeoPosPolygon> area;
    bool scoped = true;
    if (selector && dialog.getSelectedArea()) {
        GeoPosPolygon selected;
        scoped = selector->getArea(selected);
        if (scoped) area = selected;
    } else if (activeMCW && activeMCW->getPresLib() && dialog.getOnScreen()) {
        area = activeMCW->getPresLib()->getViewPolygon();
    } else if (dialog.getAll()) {
        // The whole database: no area.
    } else if (dialog.getLimits()) {
        area.emplace();
        area->addPoint(GeoPos(dialog.getNorth(), dialog.getEast()));
        area->addPoint(GeoPos(dialog.getNorth(), dialog.getWest()));
        area->addPoint(GeoPos(dialog.getSouth(), dialog.getWest()));
        area->addPoint(GeoPos(dialog.getSouth(), dialog.getEast()));
    } else {
        ZELVO_LOG("ZelvoKernal::cmExportDepthDBDepths", "error: nothing exported?");
        scoped = false;
    }
    const bool exported =
        scoped && DepthDB::getInstance()->exportDepths(target, LanguageManager::getStr("str_DEPTH_EXPORT_PROGRESS_TITLE"),
                                                       area ? &*area : nullptr);
    if (!exported) ZELVO_LOG("ZelvoKernal::cmExportDepthDBDepths", "error: exporting depths failed");
}
