#pragma once
// The kernel's process-wide store of display and behaviour settings, kept under
// "SOFTWARE\Zelvo\Zelvo-C III\Kernal Settings" (the light-sector values under its
// subkey "Light Sectors"), with the alarm list and the alarm sound.
//
// Values change in memory through the setters. Those that are persistent at once
// write themselves when set; the rest reach the registry when the kernel shuts
// down and calls writeAllToRegistry. A value missing from the registry keeps its
// default; a failed write is ignored.
#include "KernalSettings/AlarmEntry.h"
#include "KernalSettings/AlarmSound.h"
#include "Utility/ZelvoTimer.h"
#include "Vector2D/UserLineAttributes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPen;

inline constexpr char KernalSettingsRegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Kernal Settings";
inline constexpr char LightSectorsRegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Kernal Settings\\Light Sectors";

class KernalSettings {
public:
    // The store; the first call creates it, reads every value and arranges for
    // destroyInstance at process exit.
    static KernalSettings* getInstance();
    // Deletes the store and its cached pens; the next getInstance reads afresh.
    static void destroyInstance();

    ~KernalSettings();
    KernalSettings(const KernalSettings&) = delete;
    KernalSettings& operator=(const KernalSettings&) = delete;

    void readAllFromRegistry();
    void writeAllToRegistry();

    // The language column of the texts ("DK", "UK", "NO", "ES", "KRO"), as chosen;
    // readers upper-case it. Read and assigned directly; written with all values.
    std::string language = "UK";

    // --- map cursor, measuring and scale panel ------------------------------
    int getMapCursorType() const { return mapCursorType; }
    void setMapCursorType(int type) { mapCursorType = type; }
    int getMapCursorLineType() const { return mapCursorLineType; }
    void setMapCursorLineType(int type) { mapCursorLineType = type; }
    const UserLineAttributes& getMapCursorLineSettings() const { return mapCursorLineSettings; }
    // Drops the cached pen.
    void setMapCursorLineSettings(const UserLineAttributes& attributes);
    const QPen& getMapCursorPen();
    bool getEblVrmGreatCircleMode() const { return eblVrmGreatCircleMode; }
    void setEblVrmGreatCircleMode(bool on);
    int getMapCursorDistanceDecimals() const { return mapCursorDistanceDecimals; }
    void setMapCursorDistanceDecimals(int decimals) { mapCursorDistanceDecimals = decimals; }
    int getMapCursorDistanceUnit() const { return mapCursorDistanceUnit; }
    void setMapCursorDistanceUnit(int unit) { mapCursorDistanceUnit = unit; }
    int getAreaUnit() const { return areaUnit; }
    void setAreaUnit(int unit);
    bool getMapCursorOwnshipToCursor() const { return mapCursorOwnshipToCursor; }
    void setMapCursorOwnshipToCursor(bool on) { mapCursorOwnshipToCursor = on; }
    // Time and ETA exclude each other: switching one on switches the other off.
    bool getMapCursorShowTime() const { return mapCursorShowTime; }
    void setMapCursorShowTime(bool on);
    bool getMapCursorShowETA() const { return mapCursorShowETA; }
    void setMapCursorShowETA(bool on);
    bool getMapCursorShowDepth() const { return mapCursorShowDepth; }
    void setMapCursorShowDepth(bool on);
    bool getScaleDialogShowScale() const { return scaleDialogShowScale; }
    void setScaleDialogShowScale(bool on);
    const UserLineAttributes& getRubberRuler1LineType() const { return rubberRuler1LineType; }
    void setRubberRuler1LineType(const UserLineAttributes& attributes) { rubberRuler1LineType = attributes; }
    bool getRubberRuler1GCMode() const { return rubberRuler1GCMode; }
    void setRubberRuler1GCMode(bool on) { rubberRuler1GCMode = on; }
    const UserLineAttributes& getRubberRuler2LineType() const { return rubberRuler2LineType; }
    void setRubberRuler2LineType(const UserLineAttributes& attributes) { rubberRuler2LineType = attributes; }
    bool getRubberRuler2GCMode() const { return rubberRuler2GCMode; }
    void setRubberRuler2GCMode(bool on) { rubberRuler2GCMode = on; }
    bool getShowPositionsAsUTM() const { return showPositionsAsUTM; }
    void setShowPositionsAsUTM(bool on) { showPositionsAsUTM = on; }
    bool getMouseWheelGoogleZoom() const { return mouseWheelGoogleZoom; }
    void setMouseWheelGoogleZoom(bool on) { mouseWheelGoogleZoom = on; }
    bool getMouseWheelInverseZoom() const { return mouseWheelInverseZoom; }
    void setMouseWheelInverseZoom(bool on) { mouseWheelInverseZoom = on; }

    // --- ARPA and AIS targets, own ship --------------------------------------
    bool getArpaTargetAutoTrack() const { return arpaTargetAutoTrack; }
    void setArpaTargetAutoTrack(bool on) { arpaTargetAutoTrack = on; }
    bool getArpaTargetIgnoreName() const { return arpaTargetIgnoreName; }
    void setArpaTargetIgnoreName(bool on) { arpaTargetIgnoreName = on; }
    bool getArpaTargetMaxDistInfinite() const { return arpaTargetMaxDistInfinite; }
    void setArpaTargetMaxDistInfinite(bool on) { arpaTargetMaxDistInfinite = on; }
    int getArpaTargetMaxDist() const { return arpaTargetMaxDist; }
    void setArpaTargetMaxDist(int nauticalMiles) { arpaTargetMaxDist = nauticalMiles; }
    // The least maximum distance the target settings accept.
    static int getArpaTargetMaxDistMinimum() { return 5; }
    bool isWithinArpaTargetMaxDist(double distance) const;
    int getArpaCursorSize() const { return arpaCursorSize; }
    void setArpaCursorSize(int pixels) { arpaCursorSize = pixels; }
    const UserLineAttributes& getArpaCursorLineSettings() const { return arpaCursorLineSettings; }
    void setArpaCursorLineSettings(const UserLineAttributes& attributes);
    const QPen& getArpaCursorPen();
    bool getOwnShipBlinkStatus() const { return ownShipBlinkStatus; }
    void setOwnShipBlinkStatus(bool on) { ownShipBlinkStatus = on; }
    bool getArpaTargetsBlinkStatus() const { return arpaTargetsBlinkStatus; }
    void setArpaTargetsBlinkStatus(bool on) { arpaTargetsBlinkStatus = on; }
    // Never written by the program: entered in the registry by hand.
    int getOwnShipMMSI() const { return ownShipMMSI; }

    // --- user maps, files and logging ----------------------------------------
    int getActiveKDTMapFolder() const { return activeKDTMapFolder; }
    void setActiveKDTMapFolder(int index) { activeKDTMapFolder = index; }
    bool getPositionLoggingActive() const { return positionLoggingActive; }
    void setPositionLoggingActive(bool on);
    const std::string& getPositionLoggingFile() const { return positionLoggingFile; }
    void setPositionLoggingFile(const std::string& path);
    // Minutes, 1..60.
    int getPositionLoggingInterval() const { return positionLoggingInterval; }
    void setPositionLoggingInterval(int minutes);
    const std::string& getTextExportFolder() const { return textExportFolder; }
    void setTextExportFolder(const std::string& folder);
    // Switches the logger and writes its resulting state.
    void setLogEnabled(bool on);
    // Writes the flag, then opens or closes the logger's console mirror.
    void setLogToConsoleEnabled(bool on);
    bool getLogToConsoleEnabled() const;
    // 0 daily, 1 weekly, 2 monthly.
    int getAutoBackupInterval() const { return autoBackupInterval; }
    void setAutoBackupInterval(int interval);
    bool getIgnoreAlarms() const { return ignoreAlarms; }
    void setIgnoreAlarms(bool on);
    bool getTrackTimerResetElapsedTimeOnStop() const { return trackTimerResetElapsedTimeOnStop; }
    void setTrackTimerResetElapsedTimeOnStop(bool on) { trackTimerResetElapsedTimeOnStop = on; }

    // --- depth database, contours, terrain and 3D ----------------------------
    // 4..128; a value outside is clamped (and stored clamped) when read.
    int getDepthCellResolution();
    void setDepthCellResolution(int resolution);
    const UserLineAttributes& getContourLineAttributes() const { return contourLineAttributes; }
    void setContourLineAttributes(const UserLineAttributes& attributes);
    bool getShowContourColors() const { return showContourColors; }
    void setShowContourColors(bool on);
    bool getAutoContourColors() const { return autoContourColors; }
    void setAutoContourColors(bool on);
    // At most 90.
    std::uint8_t getContourColorAlphaPercent();
    void setContourColorAlphaPercent(std::uint8_t percent);
    bool getShowContourLines() const { return showContourLines; }
    void setShowContourLines(bool on);
    bool getUseDepthDBIn3d() const { return useDepthDBIn3d; }
    void setUseDepthDBIn3d(bool on);
    bool getUseCMapIn3d() const { return useCMapIn3d; }
    void setUseCMapIn3d(bool on);
    bool getShow3dGrid() const { return show3dGrid; }
    void setShow3dGrid(bool on);
    bool getShowUserPlotLayerIn3d() const { return showUserPlotLayerIn3d; }
    void setShowUserPlotLayerIn3d(bool on);
    // Seconds between rebuilds of the 3D mesh.
    int get3dAutoUpdateTimeout() const { return autoUpdateTimeout3d; }
    void set3dAutoUpdateTimeout(int seconds);
    bool getShowSeamapIn3d() const { return showSeamapIn3d; }
    void setShowSeamapIn3d(bool on);
    bool getShow2dIn3d() const { return show2dIn3d; }
    void setShow2dIn3d(bool on);
    bool getUseOpenGLDisplayLists() const { return useOpenGLDisplayLists; }
    void setUseOpenGLDisplayLists(bool on);
    // Metres, clamped to the 16-bit range -32768..32767.
    std::int16_t getTbMaxElevation() const { return tbMaxElevation; }
    void setTbMaxElevation(int metres);
    std::int16_t getTbMinElevation() const { return tbMinElevation; }
    void setTbMinElevation(int metres);
    bool getShowMapBoundaries() const { return showMapBoundaries; }
    void setShowMapBoundaries(bool on);
    int getPositionFilterDistance() const { return positionFilterDistance; }
    void setPositionFilterDistance(int distance);
    int getPositionFilterBufSz() const { return positionFilterBufSz; }
    void setPositionFilterBufSz(int size);

    // --- light sectors ------------------------------------------------------
    bool getShowLightSectors() const { return showLightSectors; }
    void setShowLightSectors(bool on);
    // 10..500 pixels.
    int getPixelRadiusLightSectors() const { return pixelRadiusLightSectors; }
    void setPixelRadiusLightSectors(int pixels);
    // 10..90 percent.
    int getTransparencyLightSectors() const { return transparencyLightSectors; }
    void setTransparencyLightSectors(int percent);

    // --- safety depths ------------------------------------------------------
    double getShallowContour() const { return shallowContour; }
    void setShallowContour(double metres);
    double getSafetyContour() const { return safetyContour; }
    void setSafetyContour(double metres);
    double getDeepContour() const { return deepContour; }
    void setDeepContour(double metres);
    double getSafetyDepth() const { return safetyDepth; }
    void setSafetyDepth(double metres);
    bool getSafetyDepthTwoShadesOnly() const { return safetyDepthTwoShadesOnly; }
    void setSafetyDepthTwoShadesOnly(bool on);
    bool getSafetyDepthShowShallowPattern() const { return safetyDepthShowShallowPattern; }
    void setSafetyDepthShowShallowPattern(bool on);
    bool getSafetyDepthShowDangerObjects() const { return safetyDepthShowDangerObjects; }
    void setSafetyDepthShowDangerObjects(bool on);
    bool getSafetyDepthShowDangerSectors() const { return safetyDepthShowDangerSectors; }
    void setSafetyDepthShowDangerSectors(bool on);
    double getSafetyDepthSectorAngle() const { return safetyDepthSectorAngle; }
    void setSafetyDepthSectorAngle(double degrees);
    double getSafetyDepthPredictionTime() const { return safetyDepthPredictionTime; }
    void setSafetyDepthPredictionTime(double minutes);
    bool getSafetyDepthUseFixedRange() const { return safetyDepthUseFixedRange; }
    void setSafetyDepthUseFixedRange(bool on);
    double getSafetyDepthFixedRange() const { return safetyDepthFixedRange; }
    void setSafetyDepthFixedRange(double range);
    bool getSafetyDepthShowGuardZone() const { return safetyDepthShowGuardZone; }
    void setSafetyDepthShowGuardZone(bool on);
    UserLineAttributes getSafetyDepthGuardZoneLineSettings() const { return safetyDepthGuardZoneLineSettings; }
    void setSafetyDepthGuardZoneLineSettings(const UserLineAttributes& attributes);
    // Every safety value into its limits.
    void clampSafetySettings();

    // --- weather station ----------------------------------------------------
    int getWeatherStationSpeedUnit() const { return weatherStationSpeedUnit; }
    void setWeatherStationSpeedUnit(int unit) { weatherStationSpeedUnit = unit; }
    int getAirAndWaterTemperatureUnit() const { return airAndWaterTemperatureUnit; }
    void setAirAndWaterTemperatureUnit(int unit) { airAndWaterTemperatureUnit = unit; }
    int getAirPressureUnit() const { return airPressureUnit; }
    void setAirPressureUnit(int unit) { airPressureUnit = unit; }
    bool getWeatherStationShowTempAtmHum() const { return weatherStationShowTempAtmHum; }
    void setWeatherStationShowTempAtmHum(bool on) { weatherStationShowTempAtmHum = on; }

    // --- unsaved run-time state ---------------------------------------------
    bool getShowSternMarker() const { return showSternMarker; }
    void setShowSternMarker(bool on) { showSternMarker = on; }
    bool getBlinkPhase() const { return blinkPhase; }
    // Inverts the phase and restarts the blink stopwatch.
    void toggleBlinkPhase();
    ZelvoTimer getBlinkStopwatch() const { return blinkStopwatch; }

    // --- user-map folders -----------------------------------------------------
    // The folder index carried by a file name as its "%d@" prefix; -1 without "@",
    // 0 when the prefix is not a number.
    static int getKDTMapFolderIndexOfFile(const std::string& path);
    // The path without the file name's folder prefix.
    static std::string stripKDTMapFolderIndex(const std::string& path);
    // The path with the folder prefix of index (-1: the active folder).
    std::string makeKDTMapFileName(const std::string& path, int index) const;
    // Index below 0: the active folder; beyond the list: "Folder - <index>".
    std::string getKDTMapFolderName(int index) const;
    // Index below 0: the active folder; the list's length appends; larger does nothing.
    void setKDTMapFolderName(const std::string& name, int index);
    std::vector<std::string> getKDTMapFolderNames() const { return kdtMapFolderNames; }

    // Deletes the rendered-tile pictures ("*.png") of both terrain folders.
    static void deleteCachedPngFiles();

    // --- alarm list -----------------------------------------------------------
    // Nothing while "Ignore Alarms" is on; an entry of the same kind and id stays
    // as it is (text and acknowledgement included).
    void addAlarm(const AlarmEntry& entry);
    // Also while "Ignore Alarms" is on.
    void removeAlarm(int kind, int id);
    void removeAlarm(const AlarmEntry& key) { removeAlarm(key.kind, key.id); }
    void acknowledgeAlarm(int kind, int id);
    // Copies of all entries, ordered by kind, then id.
    std::vector<AlarmEntry> getAlarms() const;
    // True while an entry is unacknowledged (and alarms are not ignored); starts
    // the sound when 2 s have passed since it last started.
    bool updateAlarmSound();
    // The player of the alarm sound (tests hand in their own).
    void setAlarmSoundPlayer(std::unique_ptr<AlarmSoundPlayer> player);
    // The one player of every sound the program plays, made at its first use.
    AlarmSoundPlayer& alarmSound();
    // Why the alarm cannot be heard now; none while it can, or before any
    // sound was played. A change is logged, whether or not logging is on, when
    // it is first seen here or in updateAlarmSound.
    AlarmSoundTrouble alarmSoundTrouble();

    static constexpr long AlarmSoundRepeatMs = 2000;

private:
    KernalSettings();
    void readLightSectors();
    void readSafetySettings();
    void writeSafetySettings();

    // map cursor
    int mapCursorType = 2;
    int mapCursorLineType = 1;
    UserLineAttributes mapCursorLineSettings;
    bool eblVrmGreatCircleMode = false;
    int mapCursorDistanceDecimals = -1;
    int mapCursorDistanceUnit = 0;
    int areaUnit = 0;
    bool mapCursorOwnshipToCursor = true;
    bool mapCursorShowTime = true;
    bool mapCursorShowETA = false;
    bool mapCursorShowDepth = true;
    bool scaleDialogShowScale = true;
    UserLineAttributes rubberRuler1LineType;
    bool rubberRuler1GCMode = false;
    UserLineAttributes rubberRuler2LineType;
    bool rubberRuler2GCMode = false;
    bool showPositionsAsUTM = false;
    bool mouseWheelGoogleZoom = true;
    bool mouseWheelInverseZoom = false;
    // targets
    bool arpaTargetAutoTrack = true;
    bool arpaTargetIgnoreName = false;
    bool arpaTargetMaxDistInfinite = true;
    int arpaTargetMaxDist = 48;
    int arpaCursorSize = 10;
    UserLineAttributes arpaCursorLineSettings;
    bool ownShipBlinkStatus = true;
    bool arpaTargetsBlinkStatus = true;
    int ownShipMMSI = 0;
    // user maps, files, logging
    int activeKDTMapFolder = 0;
    std::vector<std::string> kdtMapFolderNames;
    bool positionLoggingActive = false;
    std::string positionLoggingFile;
    int positionLoggingInterval = 15;
    std::string textExportFolder;
    int autoBackupInterval = 0;
    bool ignoreAlarms = true;
    bool trackTimerResetElapsedTimeOnStop = true;
    // depth, contours, terrain, 3D
    int depthCellResolution = 32;
    UserLineAttributes contourLineAttributes;
    bool showContourColors = false;
    bool autoContourColors = true;
    std::uint8_t contourColorAlphaPercent = 50;
    bool showContourLines = false;
    bool useDepthDBIn3d = false;
    bool useCMapIn3d = true;
    bool show3dGrid = false;
    bool showUserPlotLayerIn3d = true;
    int autoUpdateTimeout3d = 60;
    bool showSeamapIn3d = true;
    bool show2dIn3d = true;
    bool useOpenGLDisplayLists = true;
    std::int16_t tbMaxElevation = 100;
    std::int16_t tbMinElevation = 0;
    bool showMapBoundaries = false;
    int positionFilterDistance = 10;
    int positionFilterBufSz = 1852;
    // light sectors
    bool showLightSectors = true;
    int pixelRadiusLightSectors = 100;
    int transparencyLightSectors = 50;
    // safety depths
    double shallowContour = 5.0;
    double safetyContour = 10.0;
    double deepContour = 30.0;
    double safetyDepth = 20.0;
    bool safetyDepthTwoShadesOnly = false;
    bool safetyDepthShowShallowPattern = false;
    bool safetyDepthShowDangerObjects = true;
    bool safetyDepthShowDangerSectors = true;
    double safetyDepthSectorAngle = 45.0;
    double safetyDepthPredictionTime = 30.0;
    bool safetyDepthUseFixedRange = false;
    double safetyDepthFixedRange = 5.0;
    bool safetyDepthShowGuardZone = true;
    UserLineAttributes safetyDepthGuardZoneLineSettings;
    // weather station
    int weatherStationSpeedUnit = 0;
    int airAndWaterTemperatureUnit = 0;
    int airPressureUnit = 1;
    bool weatherStationShowTempAtmHum = true;
    // run-time state
    bool showSternMarker = false;
    bool blinkPhase = true;
    ZelvoTimer blinkStopwatch;
    std::unique_ptr<QPen> mapCursorPen;
    std::unique_ptr<QPen> arpaCursorPen;
    std::map<std::pair<int, int>, AlarmEntry> alarms;
    // The program clock's reading when the sound last started; the first sound
    // may come 2 s after the program started.
    long alarmSoundStartMs = 0;
    std::unique_ptr<AlarmSoundPlayer> alarmSoundPlayer;
    // The player's trouble as last logged.
    AlarmSoundTrouble loggedAlarmSoundTrouble;
};
