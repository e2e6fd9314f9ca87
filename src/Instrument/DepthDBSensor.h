#pragma once
// Turns the vessel's soundings into records of the depth database: it observes
// one echo sounder and pairs each new depth with the own ship's position while
// that is a current fix, as the own vessel says (never a fix the vessel held
// back or refused, never a reckoned place). It stores a sounding at most once a
// second, only after the vessel has moved 10 m since the last stored one, and
// only when the database's sample filter accepts the depth. The database is
// reached through the registered DepthLogSink.
#include "Instrument/DepthLogSink.h"
#include "Instrument/EchoSounderObserver.h"
#include "Instrument/OwnShipFix.h"
#include "Instrument/TimedGeoPos.h"
#include "Utility/ZelvoTimer.h"

#include <memory>

class EchoSounder;

class DepthDBSensor : public EchoSounderObserver {
public:
    static constexpr double MinimumDistanceMetres = 10.0;
    static constexpr double MinimumIntervalSeconds = 1.0;

    // Attaches to the echo sounder (when given); the depth it reports at attach
    // is never stored. ownShip: where the ship is (none: nothing is stored).
    // sink: where soundings go (default: the registered sink; with none
    // nothing is stored).
    DepthDBSensor(EchoSounder* echoSounder, const OwnShipFixSource* ownShip,
                  DepthLogSink* sink = DepthLogSink::getRegistered());
    ~DepthDBSensor() override;
    DepthDBSensor(const DepthDBSensor&) = delete;
    DepthDBSensor& operator=(const DepthDBSensor&) = delete;

    void newDepth(const double& depth) override;

    bool hasStored() const { return stored; }

private:
    void storeSounding();

    EchoSounder* echoSounder;
    const OwnShipFixSource* ownShip;
    DepthLogSink* sink;
    bool attaching = true;
    bool stored = false;
    std::unique_ptr<DepthLogSink::SampleFilter> filter;
    bool depthValid = false;
    double depth = 0.0;
    TimedGeoPos lastStored;
    ZelvoTimer storeTimer;
};
