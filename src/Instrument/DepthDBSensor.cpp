/*
 * Pairs depths from an echo sounder with the own ship's current fix and hands them to the sink
 * once enough time and distance have passed. The sounder drives it: newDepth keeps the value and
 * storeSounding runs the checks at once. The sounder must outlive this object, whose destructor
 * detaches from it.
 */
#include "Instrument/DepthDBSensor.h"

#include "ComPort/PortClock.h"
#include "Exceptions/Logger.h"
#include "Instrument/EchoSounder.h"
#include "platform/Clock.h"

namespace {
constexpr double MetresPerNauticalMile = 1851.852;
}

DepthDBSensor::DepthDBSensor(EchoSounder* echoSounder, const OwnShipFixSource* ownShip, DepthLogSink* sink)
    : echoSounder(echoSounder), ownShip(ownShip), sink(sink), storeTimer(millisecondClockCounter()) {
    if (sink != nullptr) filter = sink->createSampleFilter();
    lastStored.tick = zelvo::platform::clockMs();
    // attachObserver calls newDepth at once with the depth the sounder holds, which may come from
    // the registry; attaching, still true here, keeps it from being stored.
    if (echoSounder != nullptr) echoSounder->attachObserver(this);
    attaching = false;
    depthValid = false;
}

DepthDBSensor::~DepthDBSensor() {
    if (echoSounder != nullptr) echoSounder->detachObserver(this);
}

void DepthDBSensor::newDepth(const double& newDepth) {
    depth = newDepth;
    depthValid = true;
    storeSounding();
}

void DepthDBSensor::storeSounding() {
    if (attaching || !depthValid || ownShip == nullptr || storeTimer.elapsedSeconds() < MinimumIntervalSeconds)
        return;
    // A depth sounded while the ship's place is not a current fix belongs to
    // no place: a sounding at a wrong place would stay in the navigator's
    // depth data for good.
    const std::optional<GeoPos> fix = ownShip->currentOwnFix();
    if (!fix) {
        depthValid = false;
        return;
    }
    if (lastStored.valid) {
        double course = 0.0;
        double distance = 0.0;
        lastStored.pos.rhumbCourseDistanceTo(*fix, course, distance);
        if (distance * MetresPerNauticalMile < MinimumDistanceMetres) return;
    }
    // Restarted before the filter is asked, so a refused depth also uses up the interval, while
    // one dropped for too little distance does not.
    storeTimer.restart();
    if (filter && !filter->accept(depth)) return;
    if (sink != nullptr)
        sink->addDepth(fix->getLat(), fix->getLon(), depth);
    else
        ZELVO_LOG("DepthDBSensor::storeSounding", "error, no depth database to store the sounding in");
    stored = true;
    lastStored.set(*fix);
    depthValid = false;
}
