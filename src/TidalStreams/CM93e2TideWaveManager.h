#pragma once
// The tide ports of the CM93 chart engine: loaded once per run, with the port
// last shown remembered in the settings. It finds the port nearest a position
// and makes the engine's tide waves (the height of the tide over one day at
// one port). The chart window draws the ports and picks them through
// TidePortSource.
#include "MDIChildWnd/ChartWindowServices.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace cm93 {
class TideWave;
}
class GeoPos;

// One port: latitude and longitude in whole minutes of arc.
struct TidePort {
    std::int16_t latitudeMinutes = 0;
    std::int16_t longitudeMinutes = 0;
};

class CM93e2TideWaveManager : public TidePortSource {
public:
    // The manager, made and loaded on the first call; released at exit.
    static CM93e2TideWaveManager* getInstance();
    // The engine's tide data are let go and the manager forgotten (at exit; tests).
    static void releaseTideData();

    ~CM93e2TideWaveManager() override = default;

    // Reads the remembered port and loads the engine's ports from the program folder.
    void initialize();

    // "CM93e2 Tidal Wave Port Index" under the product key; 0 when missing.
    int getPortIndex() const { return portIndex; }
    // Remembers the port and stores it at once.
    void setPortIndex(int index);

    // TidePortSource: the nearest port by great-circle distance, the first of
    // equal ones; -1 without ports.
    int getTidePortCount() const override { return static_cast<int>(ports.size()); }
    int findNearestTidePort(const GeoPos& position) const override;
    GeoPos getTidePortPosition(int port) const override;

    const std::vector<TidePort>& getTidePorts() const { return ports; }

    // The port's tide for the day; null for a port not in the list. Throws a
    // ZelvoCException when the engine fails.
    std::unique_ptr<cm93::TideWave> createTideWave(int port, double stepHours, int day, int month, int year) const;

private:
    CM93e2TideWaveManager() = default;

    std::vector<TidePort> ports;
    int portIndex = 0;
};
