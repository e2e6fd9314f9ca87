// The watch's quick marks at the own ship (event mark, manually read depth),
// the check of the older user-map folders at start, the task-progress switch
// and the backup folder.
#include "ZelvoKernal/ZelvoKernal.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "GuiUtility/APIUtility.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/InputStatus.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/MCW.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"
#include "Utility/StringUtility.h"
#include "Vector2D/Units.h"
#include "Vessel/Vessel.h"
#include "ZelvoKernal/OwnPositionTexts.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr char NewPointAttributesKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\User Plot Settings";

ColorRGBA eventMarkColour() {
    const COLORREF colour = UserPlotSettings::getEventMarkColor();
    return ColorRGBA(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 255);
}

} // namespace

// --- the quick marks ---------------------------------------------------------------------

// A mark the navigator made must never vanish unnoticed: a store that fails
// says so.
void ZelvoKernal::storeOwnShipPoint(const std::string& mapName, FastPoint& point) {
    if (!FastPlotDB::addFastPoint(mapName, point)) {
        ZELVO_LOG("ZelvoKernal::storeOwnShipPoint", "could not store the point in the map " + mapName);
        showErrorBox(nullptr, "str_KERNAL_USERPOINT_STORE_ERROR");
        return;
    }
    if (activeMCW) activeMCW->paintImmediately(point);
}

std::string ZelvoKernal::noCurrentPositionText(const OwnPosition& own) {
    return LanguageManager::getStr("str_KERNAL_NO_CURRENT_POSITION") + "\n" + ownposition::reasonSentence(own);
}

// A mark at a place the ship left minutes ago would stay in the navigator's
// own data as if measured there.
std::optional<GeoPos> ZelvoKernal::ownShipPositionForMark() const {
    if (!vessel) return std::nullopt;
    const OwnPosition own = vessel->getOwnPosition();
    if (own.isCurrent()) return own.current();
    zelvo::platform::messageBox(noCurrentPositionText(own),
                                LanguageManager::getStr("str_ERROR_MSG_TITLE"), MB_ICONERROR | MB_OK | MB_TASKMODAL);
    return std::nullopt;
}

void ZelvoKernal::cmPutEventMark() {
    std::string mapName;
    FastPlotDB::getActiveMap(mapName);
    if (mapName.empty()) {
        showErrorBox(nullptr, "str_KERNAL_EVENTMARK_ERROR");
        return;
    }
    const std::optional<GeoPos> here = ownShipPositionForMark();
    if (!here) return;
    FastPoint mark;
    mark.setPosition(*here);
    mark.attributes.symbolActive = true;
    mark.attributes.eventMark = true;
    mark.attributes.symbol = UserPlotSettings::getEventMarkSymbol();
    mark.attributes.symbolColor = eventMarkColour();
    // Only a sounding younger than the echo sounder's "none" age belongs to this spot.
    if (echoSounder && echoSounder->getInputStatus() != InputStatusNone) {
        mark.attributes.depthActive = true;
        mark.attributes.depth = echoSounder->getDepth();
    }
    storeOwnShipPoint(mapName, mark);
}

void ZelvoKernal::cmPutManuelDepth() {
    std::string mapName;
    FastPlotDB::getActiveMap(mapName);
    if (mapName.empty()) {
        showErrorBox(nullptr, "str_KERNAL_MANUEL_DEPTH_ERROR_1");
        return;
    }
    if (!vessel) return;
    // Told before the depth is typed in: it could not be stored.
    if (!ownShipPositionForMark()) return;
    const int unit = UserPlotSettings::getDepthDisplayUnit();
    const double initialDepth = echoSounder ? echoSounder->getDepth() : 0.0;

    SimpleInputDialog dialog(mainWindow());
    dialog.setTitle(LanguageManager::getStr("str_KERNAL_MANUEL_DEPTH_TITLE"));
    dialog.setValue(UserPlotSettings::formatDepthText(initialDepth, false));
    dialog.setPrompt(LanguageManager::getStr("str_KERNAL_MANUEL_DEPTH_STATIC") + " [" + distanceUnitText(unit) + "]:");
    if (dialog.doModal() != IDOK) return;

    double entered = 0.0;
    if (!stringToDouble(dialog.getValue(), entered)) {
        showErrorBox(nullptr, "str_KERNAL_MANUEL_DEPTH_ERROR_2");
        return;
    }
    // The position may have gone while the box was open: the depth belongs to
    // where the ship is as it is confirmed.
    const std::optional<GeoPos> here = ownShipPositionForMark();
    if (!here) return;
    UserPlotSettingsAttributes forNewPoints;
    forNewPoints.readFromRegistry(NewPointAttributesKey);
    FastPoint sounding;
    sounding.setPosition(*here);
    sounding.attributes.depthActive = true;
    sounding.attributes.depth = convertDistance(entered, unit, 0);
    sounding.attributes.depthColor = forNewPoints.depthColor;
    storeOwnShipPoint(mapName, sounding);
}

// --- the older user-map folders ----------------------------------------------------------

// At least twelve folders; every file belongs to one of the folders that were
// there when the check began.
void ZelvoKernal::validateKDTMapFolder() {
    KernalSettings* settings = KernalSettings::getInstance();
    const int known = static_cast<int>(settings->getKDTMapFolderNames().size());
    for (int index = known; index < 12; ++index)
        settings->setKDTMapFolderName(settings->getKDTMapFolderName(index), index);
    if (settings->getActiveKDTMapFolder() >= known) settings->setActiveKDTMapFolder(0);

    std::string folder;
    getUserMapPath(folder);
    for (const std::string& file : listFolderFiles(folder + "*.kdt", false, false)) {
        const int index = KernalSettings::getKDTMapFolderIndexOfFile(file);
        if (index >= 0 && index < known) continue;
        const std::string renamed =
            makeUniqueFilePath(settings->makeKDTMapFileName(file, settings->getActiveKDTMapFolder()));
        std::error_code failure;
        std::filesystem::rename(file, renamed, failure);
        // A file that cannot be renamed stays where it is, in no folder; the
        // program must still start.
        if (failure)
            ZELVO_LOG("ZelvoKernal::validateKDTMapFolder",
                      "could not rename " + file + " to " + renamed + ": " + failure.message());
    }
}

// --- switches and folders ------------------------------------------------------------------

void ZelvoKernal::cmShowUserMapProgress() {
    showUserMapProgress = !showUserMapProgress;
    writeRegistryBool(ProductRegistryKey, "show usermap progress", showUserMapProgress);
}

void ZelvoKernal::selectFastPlotBackupFolder() {
    std::string folder;
    getBackupPath(folder);
    if (APIUtility::browseForFolder(LanguageManager::getStr("str_SELECT_FASTPLOT_BACKUP_FOLDER"), folder))
        setBackupPath(folder);
}
