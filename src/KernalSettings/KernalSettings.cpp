/*
 * Keeps the program's settings and its alarm list in one object that is created at first use,
 * loaded from the registry right away and destroyed at exit. Many setters change a member and
 * store it at once under the entry name the loader reads; the cursor line attributes stay in
 * memory until writeAllToRegistry. Limits are applied on loading, on setting or in the getter,
 * depending on the value. Alarms live in memory only: raisers add and remove them by kind and id,
 * and repeated calls of updateAlarmSound turn the unacknowledged ones into sound.
 */
#include "KernalSettings/KernalSettings.h"

#include "Exceptions/Logger.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"
#include "Utility/StringUtility.h"
#include "Vector2D/Units.h"
#include "platform/Clock.h"

#include <QPen>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

const std::string Key = KernalSettingsRegistryKey;
const std::string LightKey = LightSectorsRegistryKey;

// Returns the pointer itself by reference, so that getInstance and destroyInstance can both set
// it. As a local static it is ready at the first call, whatever the order of static
// initialisation.
KernalSettings*& instanceSlot() {
    static KernalSettings* instance = nullptr;
    return instance;
}

// The line attributes most pens start with: solid, thin, half-transparent red.
UserLineAttributes defaultLineAttributes() { return UserLineAttributes(0, 0, ColorRGBA(255, 0, 0, 127)); }

std::int16_t clampToInt16(long long value) {
    // Limits before narrowing: 40000 becomes 32767, where the cast alone would wrap to -25536.
    return static_cast<std::int16_t>(std::clamp<long long>(value, std::numeric_limits<std::int16_t>::min(),
                                                           std::numeric_limits<std::int16_t>::max()));
}

// The cell resolution compared as an unsigned number, so that a negative stored
// value counts as huge.
int clampCellResolution(int value) {
    // Stored 0 gives 4 and 300 gives 128; -1 turns into the largest unsigned number and so gives
    // 128, not 4.
    const unsigned u = static_cast<unsigned>(value);
    if (u < 4u) return 4;
    if (u > 128u) return 128;
    return value;
}

void readUnit(const char* name, int& unit, int (*fromText)(const std::string&)) {
    std::string text;
    readRegistryString(Key, name, text);
    // The result of the read is not tested: the unit is set from the text in any case, so its
    // earlier value does not survive loading.
    unit = fromText(text);
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    // An unset and an empty HOME both give "/". The folder therefore has at least one character
    // when its last one is looked at, and file names can be appended directly to the result.
    std::string folder = (home != nullptr && *home != '\0') ? home : "/";
    if (folder.back() != '/') folder += '/';
    return folder;
}

} // namespace

// Creates and loads the object on the first call, and again on the first call after
// destroyInstance.
KernalSettings* KernalSettings::getInstance() {
    KernalSettings*& instance = instanceSlot();
    if (instance == nullptr) {
        // The pointer is set before loading starts, so a call of getInstance made during loading,
        // such as by the language source, gets this object instead of building another.
        instance = new KernalSettings;
        // The static makes the registration happen once per process, even when the object is
        // destroyed and created again.
        static const bool exitHook = [] {
            std::atexit(&KernalSettings::destroyInstance);
            return true;
        }();
        (void)exitHook;
        LanguageManager::setCurrentLanguageSource([] { return KernalSettings::getInstance()->language; });
        instance->readAllFromRegistry();
    }
    return instance;
}

void KernalSettings::destroyInstance() {
    KernalSettings*& instance = instanceSlot();
    if (instance == nullptr) return;
    // Unhooked before the delete: the source calls getInstance, which would hand out the object
    // being destroyed or, later, build a new one.
    LanguageManager::setCurrentLanguageSource({});
    delete instance;
    instance = nullptr;
}

KernalSettings::KernalSettings()
    : mapCursorLineSettings(defaultLineAttributes()),
      rubberRuler1LineType(defaultLineAttributes()),
      rubberRuler2LineType(defaultLineAttributes()),
      arpaCursorLineSettings(defaultLineAttributes()),
      contourLineAttributes(defaultLineAttributes()),
      safetyDepthGuardZoneLineSettings(2, 2, ColorRGBA(255, 128, 255, 255)) {
    // Starting values for the two paths, which the loader may replace. The system path is joined
    // directly with the file name, so it has to end with a separator.
    std::string systemPath;
    getSystemPath(systemPath);
    positionLoggingFile = systemPath + "Position Log.txt";
    textExportFolder = homeFolder();
}

// Defined here, where QPen is a complete type, as deleting the cached pens requires.
KernalSettings::~KernalSettings() = default;

// --- persistence --------------------------------------------------------------

void KernalSettings::readAllFromRegistry() {
    // Reads go straight into the members where every value is accepted, and through a local
    // variable where the value must be limited or mapped first. Some corrected values are written
    // back at once, others are corrected in memory only.
    ZELVO_TRACE("KernalSettings::readAllFromRegistry");
    bool flag = false;
    if (readRegistryBool(Key, "log enabled", flag)) Logger::enableLogging(flag);
    flag = false;
    if (readRegistryBool(Key, "log to console enabled", flag)) Logger::showLoggingWindow(flag);

    int value = 0;
    // Values outside the known ones fall back to 2 here and to 1 for the line type: a stored 7
    // gives cursor type 2 and line type 1.
    if (readRegistryInt(Key, "Map Cursor Type", value)) mapCursorType = (value == 0 || value == 1) ? value : 2;
    readRegistryBool(Key, "ebl vrm great circle mode", eblVrmGreatCircleMode);
    if (readRegistryInt(Key, "Map Cursor Line Type", value))
        mapCursorLineType = (value == 0 || value == 2) ? value : 1;
    mapCursorLineSettings.readFromRegistry(Key, "Map Cursor Line Settings");
    readRegistryInt(Key, "Map Cursor Distance Decimals", mapCursorDistanceDecimals);

    readUnit("Map Cursor Distance Unit", mapCursorDistanceUnit, &distanceUnitFromText);
    readRegistryBool(Key, "Map Cursor Ownship to Cursor", mapCursorOwnshipToCursor);
    readRegistryBool(Key, "Map Cursor Show ETA", mapCursorShowETA);
    readRegistryBool(Key, "Map Cursor Show Time", mapCursorShowTime);
    // ETA and time exclude each other, as in their setters. If both are stored as on, time wins.
    if (mapCursorShowETA && mapCursorShowTime) mapCursorShowETA = false;
    readRegistryBool(Key, "Map Cursor Show Depth", mapCursorShowDepth);
    readRegistryBool(Key, "Scale Dialog Show Scale", scaleDialogShowScale);

    // A missing area unit is metres, whatever the cursor's distance unit is.
    readUnit("area unit", areaUnit, &distanceUnitFromText);

    readRegistryBool(Key, "ARPA Target Auto Track", arpaTargetAutoTrack);
    readRegistryBool(Key, "ARPA Target Ignore Name", arpaTargetIgnoreName);
    readRegistryBool(Key, "ARPA Target Max Dist Infinite", arpaTargetMaxDistInfinite);
    readRegistryInt(Key, "ARPA Target Max Dist", arpaTargetMaxDist);
    readRegistryInt(Key, "ARPA Cursor Size", arpaCursorSize);
    arpaCursorLineSettings.readFromRegistry(Key, "ARPA Cursor Line Settings");
    // Both pens are built from line attributes that have just been read again; dropping them makes
    // the getters build new ones at the next use.
    arpaCursorPen.reset();
    mapCursorPen.reset();
    readRegistryInt(Key, "ARPA Cursor Line Type", value); // reserved
    rubberRuler1LineType.readFromRegistry(Key, "RubberRuler 1 Line Type");
    readRegistryBool(Key, "RubberRuler 1 GC Mode", rubberRuler1GCMode);
    rubberRuler2LineType.readFromRegistry(Key, "RubberRuler 2 Line Type");
    readRegistryBool(Key, "RubberRuler 2 GC Mode", rubberRuler2GCMode);
    readRegistryInt(Key, "Active KDT Map Folder", activeKDTMapFolder);
    std::string names;
    if (readRegistryString(Key, "KDT Map Folder Names", names)) {
        // Cleared only after a successful read, so a failed one keeps the names already there.
        kdtMapFolderNames.clear();
        splitString(names, '|', kdtMapFolderNames);
    }
    readRegistryString(Key, "language", language);

    if (readRegistryInt(Key, "Depth Cell Resolution", value)) {
        depthCellResolution = clampCellResolution(value);
        // Written back so that the registry holds the value in use: a stored 500 is replaced by
        // 128.
        writeRegistryInt(Key, "Depth Cell Resolution", depthCellResolution);
    }

    contourLineAttributes.readFromRegistry(Key, "contour line attributes");
    readRegistryBool(Key, "show contour colors", showContourColors);
    readRegistryChar(Key, "contour color alpha percent", contourColorAlphaPercent);
    readRegistryBool(Key, "show contour lines", showContourLines);
    readRegistryBool(Key, "auto contour colors", autoContourColors);
    readRegistryBool(Key, "use DepthDB in 3d", useDepthDBIn3d);
    readRegistryBool(Key, "use C-Map in 3d", useCMapIn3d);
    readRegistryBool(Key, "show 3d grid", show3dGrid);
    readRegistryBool(Key, "show user plot layer in 3d", showUserPlotLayerIn3d);
    readRegistryInt(Key, "3d auto update timeout", autoUpdateTimeout3d);
    readRegistryBool(Key, "show seamap in 3d", showSeamapIn3d);
    readRegistryBool(Key, "show 2d in 3d", show2dIn3d);
    readRegistryBool(Key, "use OpenGL display lists", useOpenGLDisplayLists);
    readRegistryBool(Key, "Ignore Alarms", ignoreAlarms);

    if (readRegistryInt(Key, "tb max elevation", value)) tbMaxElevation = clampToInt16(value);
    if (readRegistryInt(Key, "tb min elevation", value)) tbMinElevation = clampToInt16(value);

    // The variable still holds an earlier entry, perhaps an elevation. Without the reset a missing
    // interval could take that number over; now it gives 0, as does a stored value other than 1 or
    // 2.
    value = 0;
    readRegistryInt(Key, "auto backup interval", value);
    autoBackupInterval = (value == 1 || value == 2) ? value : 0;

    readRegistryBool(Key, "position logging active", positionLoggingActive);
    readRegistryString(Key, "position logging file", positionLoggingFile);
    readRegistryInt(Key, "position logging interval", positionLoggingInterval);
    // A stored 0 becomes 1 and 90 becomes 60, the same range the setter applies.
    positionLoggingInterval = std::clamp(positionLoggingInterval, 1, 60);

    readLightSectors();

    readRegistryInt(Key, "position filter distance", positionFilterDistance);
    readRegistryInt(Key, "position filter buf sz", positionFilterBufSz);
    readRegistryBool(Key, "show map boundaries", showMapBoundaries);
    readRegistryInt(Key, "own ship MMSI", ownShipMMSI);
    readRegistryString(Key, "text export folder", textExportFolder);

    readSafetySettings();
    // Has to follow the reads, which take the numbers as stored: a safety depth of -5 becomes 0
    // here. The registry gets the limited number at the next write.
    clampSafetySettings();

    readRegistryBool(Key, "own ship blink status", ownShipBlinkStatus);
    readRegistryBool(Key, "arpa targets blink status", arpaTargetsBlinkStatus);
    readRegistryBool(Key, "track timer reset elapsed time on stop", trackTimerResetElapsedTimeOnStop);
    readUnit("weather station speed unit", weatherStationSpeedUnit, &speedUnitFromText);
    readUnit("air and water temperature unit", airAndWaterTemperatureUnit, &temperatureUnitFromText);
    readUnit("air pressure unit", airPressureUnit, &pressureUnitFromText);
    readRegistryBool(Key, "weather station show temp atm hum", weatherStationShowTempAtmHum);
    readRegistryBool(Key, "mouse wheel Google zoom", mouseWheelGoogleZoom);
    readRegistryBool(Key, "mouse wheel inverse zoom", mouseWheelInverseZoom);
    readRegistryBool(Key, "Show Positions as UTM", showPositionsAsUTM);
}

void KernalSettings::readLightSectors() {
    readRegistryBool(LightKey, "show light sectors", showLightSectors);
    int value = 0;
    if (readRegistryInt(LightKey, "pixel radius light sectors", value)) {
        // The same bounds as in setPixelRadiusLightSectors. If the two differed, a radius accepted
        // by the setter could change at the next start.
        pixelRadiusLightSectors = std::clamp(value, 10, 500);
        writeRegistryInt(LightKey, "pixel radius light sectors", pixelRadiusLightSectors);
    }
    if (readRegistryInt(LightKey, "transparency light sectors", value)) {
        transparencyLightSectors = std::clamp(value, 10, 90);
        writeRegistryInt(LightKey, "transparency light sectors", transparencyLightSectors);
    }
}

void KernalSettings::readSafetySettings() {
    readRegistryDouble(Key, "shallow contour", shallowContour);
    readRegistryDouble(Key, "safety contour", safetyContour);
    readRegistryDouble(Key, "deep contour", deepContour);
    readRegistryDouble(Key, "safety depth", safetyDepth);
    readRegistryBool(Key, "safety depth two shades only", safetyDepthTwoShadesOnly);
    readRegistryBool(Key, "safety depth show shallow pattern", safetyDepthShowShallowPattern);
    // The spelling "objetcs" is part of the stored entry name and the same in reading, writing and
    // the setter. Changing it in one place would separate the flag from its stored value.
    readRegistryBool(Key, "safety depth show danger objetcs", safetyDepthShowDangerObjects);
    readRegistryBool(Key, "safety depth show danger sectors", safetyDepthShowDangerSectors);
    readRegistryDouble(Key, "safety depth sector angle", safetyDepthSectorAngle);
    readRegistryDouble(Key, "safety depth prediction time", safetyDepthPredictionTime);
    readRegistryBool(Key, "safety depth use fixed range", safetyDepthUseFixedRange);
    readRegistryDouble(Key, "safety depth fixed range", safetyDepthFixedRange);
    readRegistryBool(Key, "safety depth show guard zone", safetyDepthShowGuardZone);
    safetyDepthGuardZoneLineSettings.readFromRegistry(Key, "safety depth guard zone line settings");
}

void KernalSettings::writeSafetySettings() {
    writeRegistryDouble(Key, "shallow contour", shallowContour);
    writeRegistryDouble(Key, "safety contour", safetyContour);
    writeRegistryDouble(Key, "deep contour", deepContour);
    writeRegistryDouble(Key, "safety depth", safetyDepth);
    writeRegistryBool(Key, "safety depth two shades only", safetyDepthTwoShadesOnly);
    writeRegistryBool(Key, "safety depth show shallow pattern", safetyDepthShowShallowPattern);
    writeRegistryBool(Key, "safety depth show danger objetcs", safetyDepthShowDangerObjects);
    writeRegistryBool(Key, "safety depth show danger sectors", safetyDepthShowDangerSectors);
    writeRegistryDouble(Key, "safety depth sector angle", safetyDepthSectorAngle);
    writeRegistryDouble(Key, "safety depth prediction time", safetyDepthPredictionTime);
    writeRegistryBool(Key, "safety depth use fixed range", safetyDepthUseFixedRange);
    writeRegistryDouble(Key, "safety depth fixed range", safetyDepthFixedRange);
    writeRegistryBool(Key, "safety depth show guard zone", safetyDepthShowGuardZone);
    safetyDepthGuardZoneLineSettings.writeToRegistry(Key, "safety depth guard zone line settings");
}

// Saves what has no storing setter here, such as the cursor line attributes, together with some
// values that were already stored on change. Light sectors, contour display, 3D options and
// position logging are left out, because their setters write them.
void KernalSettings::writeAllToRegistry() {
    ZELVO_TRACE("KernalSettings::writeAllToRegistry");
    writeRegistryInt(Key, "Map Cursor Type", mapCursorType);
    writeRegistryInt(Key, "Map Cursor Line Type", mapCursorLineType);
    mapCursorLineSettings.writeToRegistry(Key, "Map Cursor Line Settings");
    writeRegistryInt(Key, "Map Cursor Distance Decimals", mapCursorDistanceDecimals);
    writeRegistryString(Key, "Map Cursor Distance Unit", distanceUnitText(mapCursorDistanceUnit));
    writeRegistryString(Key, "area unit", distanceUnitText(areaUnit));
    writeRegistryBool(Key, "Map Cursor Ownship to Cursor", mapCursorOwnshipToCursor);
    rubberRuler1LineType.writeToRegistry(Key, "RubberRuler 1 Line Type");
    writeRegistryBool(Key, "RubberRuler 1 GC Mode", rubberRuler1GCMode);
    rubberRuler2LineType.writeToRegistry(Key, "RubberRuler 2 Line Type");
    writeRegistryBool(Key, "RubberRuler 2 GC Mode", rubberRuler2GCMode);
    writeRegistryInt(Key, "Active KDT Map Folder", activeKDTMapFolder);
    writeRegistryInt(Key, "ARPA Cursor Size", arpaCursorSize);
    arpaCursorLineSettings.writeToRegistry(Key, "ARPA Cursor Line Settings");
    // A fixed 1, since the loader reads this entry but keeps nothing of it.
    writeRegistryInt(Key, "ARPA Cursor Line Type", 1);
    writeRegistryBool(Key, "ARPA Target Auto Track", arpaTargetAutoTrack);
    writeRegistryBool(Key, "ARPA Target Ignore Name", arpaTargetIgnoreName);
    writeRegistryBool(Key, "ARPA Target Max Dist Infinite", arpaTargetMaxDistInfinite);
    writeRegistryInt(Key, "ARPA Target Max Dist", arpaTargetMaxDist);
    // The loader splits at the same '|', so that character cannot be part of a folder name.
    writeRegistryString(Key, "KDT Map Folder Names", joinStrings(kdtMapFolderNames, '|'));
    writeRegistryString(Key, "language", language);
    writeRegistryBool(Key, "Ignore Alarms", ignoreAlarms);
    writeRegistryBool(Key, "show map boundaries", showMapBoundaries);
    // Never written: a value entered by hand while the program runs is taken over.
    readRegistryInt(Key, "own ship MMSI", ownShipMMSI);
    // Limits the members before they are written, so a depth beyond 10000 is stored as 10000.
    clampSafetySettings();
    writeSafetySettings();
    writeRegistryBool(Key, "own ship blink status", ownShipBlinkStatus);
    writeRegistryBool(Key, "arpa targets blink status", arpaTargetsBlinkStatus);
    writeRegistryBool(Key, "track timer reset elapsed time on stop", trackTimerResetElapsedTimeOnStop);
    writeRegistryString(Key, "weather station speed unit", speedUnitText(weatherStationSpeedUnit));
    writeRegistryString(Key, "air and water temperature unit", temperatureUnitText(airAndWaterTemperatureUnit));
    writeRegistryString(Key, "air pressure unit", pressureUnitText(airPressureUnit));
    writeRegistryBool(Key, "weather station show temp atm hum", weatherStationShowTempAtmHum);
    writeRegistryBool(Key, "mouse wheel Google zoom", mouseWheelGoogleZoom);
    writeRegistryBool(Key, "mouse wheel inverse zoom", mouseWheelInverseZoom);
    writeRegistryBool(Key, "Show Positions as UTM", showPositionsAsUTM);
}

// --- map cursor ---------------------------------------------------------------

void KernalSettings::setMapCursorLineSettings(const UserLineAttributes& attributes) {
    mapCursorLineSettings = attributes;
    // The cached pen has the old attributes. Dropping it ends references returned earlier by
    // getMapCursorPen, so callers should fetch the pen again after a change.
    mapCursorPen.reset();
}

const QPen& KernalSettings::getMapCursorPen() {
    // Built at the first request and kept, so that repeated drawing does not create a pen each
    // time.
    if (!mapCursorPen) mapCursorPen = std::make_unique<QPen>(mapCursorLineSettings.createPen());
    return *mapCursorPen;
}

void KernalSettings::setEblVrmGreatCircleMode(bool on) {
    eblVrmGreatCircleMode = on;
    writeRegistryBool(Key, "ebl vrm great circle mode", on);
}

void KernalSettings::setAreaUnit(int unit) {
    areaUnit = unit;
    writeRegistryString(Key, "area unit", distanceUnitText(unit));
}

void KernalSettings::setMapCursorShowTime(bool on) {
    mapCursorShowTime = on;
    // Switching time on switches ETA off, in memory and in the registry, so that both are not
    // loaded as on later. Switching time off leaves ETA as it is.
    if (on && mapCursorShowETA) {
        mapCursorShowETA = false;
        writeRegistryBool(Key, "Map Cursor Show ETA", false);
    }
    writeRegistryBool(Key, "Map Cursor Show Time", on);
}

void KernalSettings::setMapCursorShowETA(bool on) {
    mapCursorShowETA = on;
    if (on && mapCursorShowTime) {
        mapCursorShowTime = false;
        writeRegistryBool(Key, "Map Cursor Show Time", false);
    }
    writeRegistryBool(Key, "Map Cursor Show ETA", on);
}

void KernalSettings::setMapCursorShowDepth(bool on) {
    mapCursorShowDepth = on;
    writeRegistryBool(Key, "Map Cursor Show Depth", on);
}

void KernalSettings::setScaleDialogShowScale(bool on) {
    scaleDialogShowScale = on;
    writeRegistryBool(Key, "Scale Dialog Show Scale", on);
}

// --- targets ------------------------------------------------------------------

bool KernalSettings::isWithinArpaTargetMaxDist(double distance) const {
    // The limit itself is still within: with a maximum of 10, a distance of 10.0 passes and 10.1
    // does not. With the infinite flag set the number is not looked at.
    return arpaTargetMaxDistInfinite || static_cast<double>(arpaTargetMaxDist) >= distance;
}

void KernalSettings::setArpaCursorLineSettings(const UserLineAttributes& attributes) {
    arpaCursorLineSettings = attributes;
    arpaCursorPen.reset();
}

const QPen& KernalSettings::getArpaCursorPen() {
    if (!arpaCursorPen) arpaCursorPen = std::make_unique<QPen>(arpaCursorLineSettings.createPen());
    return *arpaCursorPen;
}

// --- files and logging ----------------------------------------------------------

void KernalSettings::setPositionLoggingActive(bool on) {
    positionLoggingActive = on;
    writeRegistryBool(Key, "position logging active", on);
}

void KernalSettings::setPositionLoggingFile(const std::string& path) {
    positionLoggingFile = path;
    writeRegistryString(Key, "position logging file", path);
}

void KernalSettings::setPositionLoggingInterval(int minutes) {
    positionLoggingInterval = std::clamp(minutes, 1, 60);
    writeRegistryInt(Key, "position logging interval", positionLoggingInterval);
}

void KernalSettings::setTextExportFolder(const std::string& folder) {
    textExportFolder = folder;
    writeRegistryString(Key, "text export folder", folder);
}

void KernalSettings::setLogEnabled(bool on) {
    Logger::enableLogging(on);
    // Stores the state the logger reports after the call, not the requested one, so the registry
    // agrees with what really happened.
    writeRegistryBool(Key, "log enabled", Logger::isLoggingEnabled());
}

void KernalSettings::setLogToConsoleEnabled(bool on) {
    writeRegistryBool(Key, "log to console enabled", on);
    Logger::showLoggingWindow(on);
}

// Asks the logger instead of a member, so the answer follows the window even when it was opened or
// closed by other means than the setter.
bool KernalSettings::getLogToConsoleEnabled() const { return Logger::isLoggingWindowOpen(); }

void KernalSettings::setAutoBackupInterval(int interval) {
    autoBackupInterval = interval;
    writeRegistryInt(Key, "auto backup interval", interval);
}

void KernalSettings::setIgnoreAlarms(bool on) {
    ignoreAlarms = on;
    writeRegistryBool(Key, "Ignore Alarms", on);
}

// --- depth, contours, terrain, 3D -------------------------------------------------

int KernalSettings::getDepthCellResolution() {
    // Limits once more and keeps the result, so callers get 4 to 128 whatever the member held. The
    // registry is not touched here.
    depthCellResolution = clampCellResolution(depthCellResolution);
    return depthCellResolution;
}

void KernalSettings::setDepthCellResolution(int resolution) {
    depthCellResolution = clampCellResolution(resolution);
    writeRegistryInt(Key, "Depth Cell Resolution", depthCellResolution);
}

void KernalSettings::setContourLineAttributes(const UserLineAttributes& attributes) {
    contourLineAttributes = attributes;
    contourLineAttributes.writeToRegistry(Key, "contour line attributes");
}

// Generates setters for flags that need no limits and affect no other setting. The entry name must
// be the one the loader reads, or the flag would be stored but not found at the next start.
#define ZELVO_FLAG_SETTER(setter, member, name) \
    void KernalSettings::setter(bool on) {      \
        member = on;                            \
        writeRegistryBool(Key, name, on);       \
    }

ZELVO_FLAG_SETTER(setShowContourColors, showContourColors, "show contour colors")
ZELVO_FLAG_SETTER(setAutoContourColors, autoContourColors, "auto contour colors")
ZELVO_FLAG_SETTER(setShowContourLines, showContourLines, "show contour lines")
ZELVO_FLAG_SETTER(setUseDepthDBIn3d, useDepthDBIn3d, "use DepthDB in 3d")
ZELVO_FLAG_SETTER(setUseCMapIn3d, useCMapIn3d, "use C-Map in 3d")
ZELVO_FLAG_SETTER(setShow3dGrid, show3dGrid, "show 3d grid")
ZELVO_FLAG_SETTER(setShowUserPlotLayerIn3d, showUserPlotLayerIn3d, "show user plot layer in 3d")
ZELVO_FLAG_SETTER(setShowSeamapIn3d, showSeamapIn3d, "show seamap in 3d")
ZELVO_FLAG_SETTER(setShow2dIn3d, show2dIn3d, "show 2d in 3d")
ZELVO_FLAG_SETTER(setUseOpenGLDisplayLists, useOpenGLDisplayLists, "use OpenGL display lists")
ZELVO_FLAG_SETTER(setShowMapBoundaries, showMapBoundaries, "show map boundaries")

std::uint8_t KernalSettings::getContourColorAlphaPercent() {
    // The loader takes the stored byte unlimited, so the bound is applied here: a stored 200 is
    // returned, and from then on kept, as 90.
    if (contourColorAlphaPercent > 90) contourColorAlphaPercent = 90;
    return contourColorAlphaPercent;
}

void KernalSettings::setContourColorAlphaPercent(std::uint8_t percent) {
    contourColorAlphaPercent = std::min<std::uint8_t>(percent, 90);
    writeRegistryUChar(Key, "contour color alpha percent", contourColorAlphaPercent);
}

void KernalSettings::set3dAutoUpdateTimeout(int seconds) {
    autoUpdateTimeout3d = seconds;
    writeRegistryInt(Key, "3d auto update timeout", seconds);
}

void KernalSettings::setTbMaxElevation(int metres) {
    tbMaxElevation = clampToInt16(metres);
    writeRegistryInt(Key, "tb max elevation", tbMaxElevation);
}

void KernalSettings::setTbMinElevation(int metres) {
    tbMinElevation = clampToInt16(metres);
    writeRegistryInt(Key, "tb min elevation", tbMinElevation);
}

void KernalSettings::setPositionFilterDistance(int distance) {
    positionFilterDistance = distance;
    writeRegistryInt(Key, "position filter distance", distance);
}

void KernalSettings::setPositionFilterBufSz(int size) {
    positionFilterBufSz = size;
    writeRegistryInt(Key, "position filter buf sz", size);
}

// --- light sectors --------------------------------------------------------------

void KernalSettings::setShowLightSectors(bool on) {
    showLightSectors = on;
    writeRegistryBool(LightKey, "show light sectors", on);
}

void KernalSettings::setPixelRadiusLightSectors(int pixels) {
    pixelRadiusLightSectors = std::clamp(pixels, 10, 500);
    writeRegistryInt(LightKey, "pixel radius light sectors", pixelRadiusLightSectors);
}

void KernalSettings::setTransparencyLightSectors(int percent) {
    // The same 10 to 90 as in readLightSectors: 0 is stored as 10 and 100 as 90.
    transparencyLightSectors = std::clamp(percent, 10, 90);
    writeRegistryInt(LightKey, "transparency light sectors", transparencyLightSectors);
}

// --- safety depths ----------------------------------------------------------------

void KernalSettings::clampSafetySettings() {
    // Each number is limited on its own and not compared with the others: a deep contour of 12000
    // becomes 10000, a sector angle of 2 becomes 5. Both the loader and the setters rely on these
    // bounds, so a range needs changing only here.
    shallowContour = std::clamp(shallowContour, 0.0, 10000.0);
    deepContour = std::clamp(deepContour, 0.0, 10000.0);
    safetyContour = std::clamp(safetyContour, 0.0, 10000.0);
    safetyDepth = std::clamp(safetyDepth, 0.0, 10000.0);
    safetyDepthSectorAngle = std::clamp(safetyDepthSectorAngle, 5.0, 360.0);
    safetyDepthPredictionTime = std::clamp(safetyDepthPredictionTime, 1.0, 1440.0);
    safetyDepthFixedRange = std::clamp(safetyDepthFixedRange, 0.0, 60.0);
}

// The order matters: the member is limited between assigning and writing, so setSafetyDepth(20000)
// stores 10000. All the safety numbers are limited on the way, but only the one being set is
// written. The type and write parameters let the same macro serve the fixed-range flag, which the
// limits leave alone.
#define ZELVO_SAFETY_SETTER(setter, type, member, name, write) \
    void KernalSettings::setter(type value) {                  \
        member = value;                                        \
        clampSafetySettings();                                 \
        write(Key, name, member);                              \
    }

ZELVO_SAFETY_SETTER(setShallowContour, double, shallowContour, "shallow contour", writeRegistryDouble)
ZELVO_SAFETY_SETTER(setSafetyContour, double, safetyContour, "safety contour", writeRegistryDouble)
ZELVO_SAFETY_SETTER(setDeepContour, double, deepContour, "deep contour", writeRegistryDouble)
ZELVO_SAFETY_SETTER(setSafetyDepth, double, safetyDepth, "safety depth", writeRegistryDouble)
ZELVO_SAFETY_SETTER(setSafetyDepthSectorAngle, double, safetyDepthSectorAngle, "safety depth sector angle",
                    writeRegistryDouble)
ZELVO_SAFETY_SETTER(setSafetyDepthPredictionTime, double, safetyDepthPredictionTime, "safety depth prediction time",
                    writeRegistryDouble)
ZELVO_SAFETY_SETTER(setSafetyDepthFixedRange, double, safetyDepthFixedRange, "safety depth fixed range",
                    writeRegistryDouble)
ZELVO_SAFETY_SETTER(setSafetyDepthUseFixedRange, bool, safetyDepthUseFixedRange, "safety depth use fixed range",
                    writeRegistryBool)

ZELVO_FLAG_SETTER(setSafetyDepthTwoShadesOnly, safetyDepthTwoShadesOnly, "safety depth two shades only")
ZELVO_FLAG_SETTER(setSafetyDepthShowShallowPattern, safetyDepthShowShallowPattern, "safety depth show shallow pattern")
ZELVO_FLAG_SETTER(setSafetyDepthShowDangerObjects, safetyDepthShowDangerObjects, "safety depth show danger objetcs")
ZELVO_FLAG_SETTER(setSafetyDepthShowDangerSectors, safetyDepthShowDangerSectors, "safety depth show danger sectors")
ZELVO_FLAG_SETTER(setSafetyDepthShowGuardZone, safetyDepthShowGuardZone, "safety depth show guard zone")

#undef ZELVO_SAFETY_SETTER
#undef ZELVO_FLAG_SETTER

void KernalSettings::setSafetyDepthGuardZoneLineSettings(const UserLineAttributes& attributes) {
    safetyDepthGuardZoneLineSettings = attributes;
    safetyDepthGuardZoneLineSettings.writeToRegistry(Key, "safety depth guard zone line settings");
}

// --- run-time state ----------------------------------------------------------------

void KernalSettings::toggleBlinkPhase() {
    blinkPhase = !blinkPhase;
    // Restarted with each flip, so the stopwatch tells how long the current phase has lasted.
    blinkStopwatch.restart();
}

// --- user-map folders ----------------------------------------------------------------

int KernalSettings::getKDTMapFolderIndexOfFile(const std::string& path) {
    std::string drive, folder, name, extension;
    splitPath(path, drive, folder, name, extension);
    // The index stands before the first '@' of the name part: "3@Bay" gives 3. An '@' in a folder
    // name does not count, because the path is split first.
    const std::size_t at = name.find('@');
    if (at == std::string::npos) return -1;
    // atoi gives 0 when no digits lead, so "@Bay" belongs to folder 0, while a name without '@'
    // gives -1.
    return std::atoi(name.substr(0, at).c_str());
}

std::string KernalSettings::stripKDTMapFolderIndex(const std::string& path) {
    std::string drive, folder, name, extension;
    splitPath(path, drive, folder, name, extension);
    const std::size_t at = name.find('@');
    // Returned as it came, not put together again from its parts.
    if (at == std::string::npos) return path;
    // Only the part up to the first '@' goes: "3@Bay@2" becomes "Bay@2".
    return drive + folder + name.substr(at + 1) + extension;
}

std::string KernalSettings::makeKDTMapFileName(const std::string& path, int index) const {
    // Only -1 stands for the active folder here; the two folder name methods take any negative
    // index that way.
    if (index == -1) index = activeKDTMapFolder;
    std::string drive, folder, name, extension;
    // An index already present is removed first, so moving "3@Bay" to folder 5 gives "5@Bay" and
    // not "5@3@Bay".
    splitPath(stripKDTMapFolderIndex(path), drive, folder, name, extension);
    return drive + folder + std::to_string(index) + "@" + name + extension;
}

std::string KernalSettings::getKDTMapFolderName(int index) const {
    if (index < 0) index = activeKDTMapFolder;
    // The sign is tested before the cast, since the active folder may be negative as well. An
    // index without a name gets a made-up one: with three names stored, index 7 gives "Folder -
    // 7".
    if (index >= 0 && static_cast<std::size_t>(index) < kdtMapFolderNames.size())
        return kdtMapFolderNames[static_cast<std::size_t>(index)];
    return "Folder - " + std::to_string(index);
}

void KernalSettings::setKDTMapFolderName(const std::string& name, int index) {
    if (index < 0) index = activeKDTMapFolder;
    // The active index can be negative too, and the cast below would turn it into a huge position.
    if (index < 0) return;
    const auto position = static_cast<std::size_t>(index);
    // Replaces a name or appends one directly at the end, so the list has no gaps: with two names,
    // index 2 appends and index 5 does nothing. The registry gets the change with
    // writeAllToRegistry.
    if (position < kdtMapFolderNames.size())
        kdtMapFolderNames[position] = name;
    else if (position == kdtMapFolderNames.size())
        kdtMapFolderNames.push_back(name);
}

void KernalSettings::deleteCachedPngFiles() {
    std::string folders[2];
    getTopologyPath(folders[0]);
    getSrtmTopologyPath(folders[1]);
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        std::string pattern = folder;
        if (pattern.back() != '/' && pattern.back() != '\\') pattern += '/';
        for (const std::string& file : listFolderFiles(pattern + "*.png", false, false)) {
            // With an error code the removal reports failure without throwing, so one file that
            // cannot be deleted does not stop the rest.
            std::error_code error;
            std::filesystem::remove(toNativePath(file), error);
        }
    }
}

// --- alarm list ------------------------------------------------------------------------

void KernalSettings::addAlarm(const AlarmEntry& entry) {
    // An alarm raised while alarms are ignored is dropped, not kept for later. Those already
    // listed stay.
    if (ignoreAlarms) return;
    AlarmEntry added = entry;
    // A new alarm starts unacknowledged whatever the caller passed, so that it sounds.
    added.acknowledged = false;
    // An entry with the same kind and id is left untouched. A raiser can therefore report a
    // lasting condition again and again without undoing the acknowledgement; the text of the first
    // report stays too. To sound again, the alarm has to be removed and added anew.
    alarms.try_emplace({entry.kind, entry.id}, std::move(added));
}

// Does nothing for an alarm that is not listed, so raisers need not check first.
void KernalSettings::removeAlarm(int kind, int id) { alarms.erase({kind, id}); }

void KernalSettings::acknowledgeAlarm(int kind, int id) {
    // Looked up with find, because operator[] would create an empty alarm for an unknown key.
    if (auto found = alarms.find({kind, id}); found != alarms.end()) found->second.acknowledged = true;
}

std::vector<AlarmEntry> KernalSettings::getAlarms() const {
    // The caller gets copies, which stay valid while alarms are added or removed.
    std::vector<AlarmEntry> list;
    list.reserve(alarms.size());
    for (const auto& [key, entry] : alarms) list.push_back(entry);
    return list;
}

// Has to be called repeatedly, since the sound is repeated only from here. Returns true as long as
// an unacknowledged alarm is listed and alarms are not ignored, also on calls that start no sound.
bool KernalSettings::updateAlarmSound() {
    // Called for its log entry and placed before the early returns, so a change in the player's
    // state is logged even while no alarm sounds.
    alarmSoundTrouble();
    if (ignoreAlarms) return false;
    const bool sounding = std::any_of(alarms.begin(), alarms.end(),
                                      [](const auto& item) { return !item.second.acknowledged; });
    if (!sounding) return false;
    const long now = zelvo::platform::clockMs();
    // Measured from the last start, not from the end of the sound. Calls in between leave the
    // player alone, and a new alarm that comes within this time waits for the remainder.
    if (now - alarmSoundStartMs >= AlarmSoundRepeatMs) {
        alarmSound().play();
        alarmSoundStartMs = now;
    }
    return true;
}

// Takes over ownership and destroys the previous player. After a null pointer the standard player
// is created at the next sound.
void KernalSettings::setAlarmSoundPlayer(std::unique_ptr<AlarmSoundPlayer> player) {
    alarmSoundPlayer = std::move(player);
    // The remembered trouble belonged to the old player. Kept, it would make a working new one log
    // that the sound is back, or hide that the new one has the same trouble.
    loggedAlarmSoundTrouble = {};
}

AlarmSoundPlayer& KernalSettings::alarmSound() {
    // Created when the first alarm sounds, unless a player was set before.
    if (!alarmSoundPlayer) alarmSoundPlayer = createSystemAlarmSoundPlayer();
    return *alarmSoundPlayer;
}

AlarmSoundTrouble KernalSettings::alarmSoundTrouble() {
    // Asking for trouble does not create a player; without one nothing is known yet.
    if (!alarmSoundPlayer) return {};
    // One copy serves the comparison, the log and the result, so they agree even if the player's
    // state changes meanwhile.
    AlarmSoundTrouble trouble = alarmSoundPlayer->trouble();
    // Logs changes only, or every call of updateAlarmSound would add a line. The reason is
    // compared as well as the cause, so the same cause with new details is logged again.
    if (trouble != loggedAlarmSoundTrouble) {
        ZELVO_LOG_SAFETY_EVENT("KernalSettings::alarmSoundTrouble",
                               trouble.heard() ? std::string("the alarm sound can be heard again")
                                               : "the alarm sound cannot be heard: " + trouble.reason);
        loggedAlarmSoundTrouble = trouble;
    }
    return trouble;
}
