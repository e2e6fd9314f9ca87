#pragma once
// The process-wide presentation and watch settings of the own ship and of the
// radar and AIS targets: one record each (symbols, dimensions, colours, lines),
// and the shared vector, heading-line, destination-line, trail and label values,
// the collision limits, the target time-outs and the AIS watch list.
//
// Read from "SOFTWARE\Zelvo\Zelvo-C III\Static Moving Object Settings" on first
// use; the setters change memory only; save() writes everything back.
#include "Vessel/MovingObjectSettings.h"
#include "platform/WinTypes.h"

#include <memory>
#include <string>

class QFont;

inline constexpr char StaticMovingObjectSettingsRegistryKey[] =
    "SOFTWARE\\Zelvo\\Zelvo-C III\\Static Moving Object Settings";

class StaticMovingObjectSettings {
public:
    enum VectorType { TrueVectors = 0, RelativeVectors = 1 };

    // Created and loaded on the first call; deleted at process exit.
    static StaticMovingObjectSettings* getInstance();
    // Deletes the instance (and its cached font); the next getInstance reads afresh.
    static void destroyInstance();

    ~StaticMovingObjectSettings();
    StaticMovingObjectSettings(const StaticMovingObjectSettings&) = delete;
    StaticMovingObjectSettings& operator=(const StaticMovingObjectSettings&) = delete;

    void load();
    void save();

    MovingObjectSettings& getOwnShipSettings() { return ownShip; }
    void setOwnShipSettings(const MovingObjectSettings& settings) { ownShip = settings; }
    MovingObjectSettings& getArpaTargetSettings() { return arpaTarget; }
    void setArpaTargetSettings(const MovingObjectSettings& settings) { arpaTarget = settings; }

    int getVectorType() const { return vectorType; }
    void setVectorType(int type) { vectorType = type; }
    bool getShowHeadingLine() const { return showHeadingLine; }
    void setShowHeadingLine(bool on) { showHeadingLine = on; }
    // Destinations 1..4; other numbers read false and are not set.
    bool getShowDestinationLine(int number) const;
    void setShowDestinationLine(int number, bool on);
    bool getShowVectors() const { return showVectors; }
    void setShowVectors(bool on) { showVectors = on; }
    // Minutes of travel.
    int getVectorLength() const { return vectorLength; }
    void setVectorLength(int minutes) { vectorLength = minutes; }
    bool getInfiniteVectors() const { return infiniteVectors; }
    void setInfiniteVectors(bool on) { infiniteVectors = on; }
    // Minutes covered by the trail.
    int getPastHistoryLength() const { return pastHistoryLength; }
    void setPastHistoryLength(int minutes) { pastHistoryLength = minutes; }
    // Points of the trail besides the current one; 0 stops adding points.
    int getPastHistoryIntervalCount() const { return pastHistoryIntervalCount; }
    void setPastHistoryIntervalCount(int count) { pastHistoryIntervalCount = count; }
    bool getShowPastHistoryOS() const { return showPastHistoryOS; }
    void setShowPastHistoryOS(bool on) { showPastHistoryOS = on; }
    bool getShowPastHistoryARPA() const { return showPastHistoryARPA; }
    void setShowPastHistoryARPA(bool on) { showPastHistoryARPA = on; }
    bool getShowPastHistoryAIS() const { return showPastHistoryAIS; }
    void setShowPastHistoryAIS(bool on) { showPastHistoryAIS = on; }
    bool getShowTgtNumber() const { return showTgtNumber; }
    void setShowTgtNumber(bool on) { showTgtNumber = on; }
    bool getShowTgtName() const { return showTgtName; }
    void setShowTgtName(bool on) { showTgtName = on; }
    COLORREF getTgtInfoTxtColor() const { return tgtInfoTxtColor; }
    void setTgtInfoTxtColor(COLORREF colour) { tgtInfoTxtColor = colour; }
    const LogFont& getTgtInfoFont() const { return tgtInfoFont; }
    // Drops the cached label font; the next label builds it from the new record.
    void setTgtInfoFont(const LogFont& font);
    int getTgtInfoTxtPlacement() const { return tgtInfoTxtPlacement; }
    void setTgtInfoTxtPlacement(int placement) { tgtInfoTxtPlacement = placement; }
    // Nautical miles.
    double getCpaLimit() const { return cpaLimit; }
    void setCpaLimit(double nauticalMiles) { cpaLimit = nauticalMiles; }
    // Seconds.
    int getTcpaLimit() const { return tcpaLimit; }
    void setTcpaLimit(int seconds) { tcpaLimit = seconds; }
    int getArpaTimeout() const { return arpaTimeout; }
    void setArpaTimeout(int seconds) { arpaTimeout = seconds; }
    int getAisTimeout() const { return aisTimeout; }
    void setAisTimeout(int seconds) { aisTimeout = seconds; }
    bool getAisAlarmActive() const { return aisAlarmActive; }
    void setAisAlarmActive(bool on) { aisAlarmActive = on; }
    // Nautical miles.
    int getAisAlarmDist() const { return aisAlarmDist; }
    void setAisAlarmDist(int nauticalMiles) { aisAlarmDist = nauticalMiles; }
    // MMSI numbers in decimal separated by ",".
    const std::string& getAisAlarmMmsi() const { return aisAlarmMmsi; }
    void setAisAlarmMmsi(const std::string& list) { aisAlarmMmsi = list; }

    // The label font built from the LogFont (family by face name, pixel size
    // |lfHeight|, regular); null when no font can be made of it.
    const QFont* getTgtInfoGdiFont();

private:
    StaticMovingObjectSettings();

    MovingObjectSettings ownShip;
    MovingObjectSettings arpaTarget;
    int vectorType = TrueVectors;
    bool showHeadingLine = true;
    bool showDestinationLine[4] = {true, true, true, true};
    bool showVectors = true;
    int vectorLength = 6;
    bool infiniteVectors = false;
    int pastHistoryLength = 6;
    int pastHistoryIntervalCount = 20;
    bool showPastHistoryOS = true;
    bool showPastHistoryARPA = true;
    bool showPastHistoryAIS = true;
    bool showTgtNumber = true;
    bool showTgtName = true;
    COLORREF tgtInfoTxtColor = zelvo::platform::RGB(255, 0, 0);
    LogFont tgtInfoFont;
    int tgtInfoTxtPlacement = 2;
    double cpaLimit = 1.0;
    int tcpaLimit = 720;
    int arpaTimeout = 120;
    int aisTimeout = 240;
    bool aisAlarmActive = true;
    int aisAlarmDist = 12;
    std::string aisAlarmMmsi;
    std::unique_ptr<QFont> tgtInfoGdiFont;
};
