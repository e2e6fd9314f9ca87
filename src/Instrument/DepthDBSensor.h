#pragma once
// Turns the vessel's soundings into records of the depth database: it observes
// one echo sounder and one GPS, pairs each new depth with the latest fix while
// both are current (younger than the GPS's "no input" age), and
// stores a sounding at most once a second, only after the vessel has moved 10 m
// since the last stored one, and only when the database's sample filter accepts
// the depth. The database is reached through the registered DepthLogSink.
#include "Instrument/DepthLogSink.h"
#include "Instrument/EchoSounderObserver.h"
#include "Instrument/GPSObserver.h"
#include "Instrument/TimedGeoPos.h"
#include "Utility/ZelvoTimer.h"

#include <memory>

class EchoSounder;
class GPS;

class DepthDBSensor : public EchoSounderObserver, public GPSObserver {
public:
    static constexpr double MinimumDistanceMetres = 10.0;
    static constexpr double MinimumIntervalSeconds = 1.0;

    // Attaches to both (each when given); the values they report at attach are
    // never stored. sink: where soundings go (default: the registered sink; with
    // none nothing is stored).
    DepthDBSensor(EchoSounder* echoSounder, GPS* gps, DepthLogSink* sink = DepthLogSink::getRegistered());
    ~DepthDBSensor() override;
    DepthDBSensor(const DepthDBSensor&) = delete;
    DepthDBSensor& operator=(const DepthDBSensor&) = delete;

    void newDepth(const double& depth) override;
    void newPosition(const GeoPos& position) override;
    void newSpeedAndCourse(const double& speed, const double& course) override;
    void newSpeed(const double& speed, const bool& courseKnown) override;

    bool hasStored() const { return stored; }

private:
    void storeSounding();

    EchoSounder* echoSounder;
    GPS* gps;
    DepthLogSink* sink;
    bool attaching = true;
    bool stored = false;
    std::unique_ptr<DepthLogSink::SampleFilter> filter;
    long depthTick = 0;
    bool depthValid = false;
    double depth = 0.0;
    TimedGeoPos fix;
    TimedGeoPos lastStored;
    ZelvoTimer storeTimer;
};
