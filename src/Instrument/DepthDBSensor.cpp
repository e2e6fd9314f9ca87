#include "Instrument/DepthDBSensor.h"

#include "ComPort/PortClock.h"
#include "Exceptions/Logger.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "platform/Clock.h"

namespace {
constexpr double MetresPerNauticalMile = 1851.852;
}

DepthDBSensor::DepthDBSensor(EchoSounder* echoSounder, GPS* gps, DepthLogSink* sink)
    : echoSounder(echoSounder), gps(gps), sink(sink), storeTimer(millisecondClockCounter()) {
    if (sink != nullptr) filter = sink->createSampleFilter();
    const long now = zelvo::platform::clockMs();
    depthTick = now;
    fix.tick = now;
    lastStored.tick = now;
    if (echoSounder != nullptr) echoSounder->attachObserver(this);
    if (gps != nullptr) gps->attachObserver(this);
    attaching = false;
    depthValid = false;
    fix.valid = false;
}

DepthDBSensor::~DepthDBSensor() {
    if (echoSounder != nullptr) echoSounder->detachObserver(this);
    if (gps != nullptr) gps->detachObserver(this);
}

void DepthDBSensor::newDepth(const double& newDepth) {
    depth = newDepth;
    depthTick = zelvo::platform::clockMs();
    depthValid = true;
    storeSounding();
}

void DepthDBSensor::newPosition(const GeoPos& position) {
    fix.set(position);
    storeSounding();
}

void DepthDBSensor::newSpeedAndCourse(const double&, const double&) {}
void DepthDBSensor::newSpeed(const double&, const bool&) {}

void DepthDBSensor::storeSounding() {
    // A fix older than the GPS's "no input" age is where the ship was, not
    // where the depth is sounded, and a depth that old was sounded where the
    // ship was: neither pairs with anything any more.
    constexpr long PairingAgeMs = static_cast<long>(GPS::NoneAge * 1000.0);
    const long now = zelvo::platform::clockMs();
    if (fix.valid && now - fix.tick >= PairingAgeMs) fix.valid = false;
    if (depthValid && now - depthTick >= PairingAgeMs) depthValid = false;
    if (attaching || !depthValid || !fix.valid || storeTimer.elapsedSeconds() < MinimumIntervalSeconds) return;
    if (lastStored.valid) {
        double course = 0.0;
        double distance = 0.0;
        lastStored.pos.rhumbCourseDistanceTo(fix.pos, course, distance);
        if (distance * MetresPerNauticalMile < MinimumDistanceMetres) return;
    }
    storeTimer.restart();
    if (filter && !filter->accept(depth)) return;
    if (sink != nullptr)
        sink->addDepth(fix.pos.getLat(), fix.pos.getLon(), depth);
    else
        ZELVO_LOG("DepthDBSensor::storeSounding", "error, no depth database to store the sounding in");
    stored = true;
    lastStored.set(fix.pos);
    fix.valid = false;
    depthValid = false;
}
