/*
 * Takes the vessel's heading from HDT sentences, wraps it into one turn and passes it to the
 * observers; in the other direction it turns route values into APB sentences for the port. A
 * heading enters through handleSentence or a direct setHeading, which stamps the time that
 * getInputStatus later rates. sendAPB only decides whether a sentence is due, and buildAPB
 * composes it from its arguments alone.
 */
#include "Instrument/AutoPilot.h"

#include "ComPort/ComPort.h"
#include "ComPort/NmeaChecksum.h"
#include "ComPort/PortClock.h"
#include "Registry/Registry.h"
#include "Utility/NumericHelpers.h"
#include "Utility/StringUtility.h"

#include <cmath>

namespace {
// Whole degrees with three digits ("005", "360"); empty when not a number.
std::string bearingField(double bearing) {
    if (!std::isfinite(bearing)) return {};
    return formatDouble(bearing, 0, 3, '0');
}
} // namespace

AutoPilot::AutoPilot()
    : Instrument(instrumentRegistryKey("AutoPilot")),
      headingTick(zelvo::platform::clockMs()),
      sendTimer(millisecondClockCounter()) {
    readRegistryDouble(regID, "course set", heading);
}

AutoPilot::~AutoPilot() {
    writeRegistryDouble(regID, "course set", heading);
    observers.clear();
}

void AutoPilot::setHeading(const double& value) {
    headingTick = zelvo::platform::clockMs();
    // The modulo can round a tiny negative value up to exactly 360.0; the next line folds that to
    // 0, so observers get a heading below 360.
    heading = positiveModulo(value, 360.0);
    if (heading >= 360.0) heading = 0.0;
    observers.forEach([this](AutoPilotObserver& o) { o.newHeading(heading); });
}

int AutoPilot::getInputStatus() {
    status = rateInputAge(headingTick, NoneAge, OldAge);
    return status;
}

void AutoPilot::attachObserver(AutoPilotObserver* observer) {
    if (!observers.canAttach(observer)) return;
    // Told before it joins the list, so a new observer has the current heading without waiting for
    // the next sentence.
    observer->newHeading(heading);
    observers.append(observer);
}

void AutoPilot::detachObserver(AutoPilotObserver* observer) { observers.detach(observer); }

void AutoPilot::handleSentence(const std::vector<std::string>& fields) {
    // Only the ending is compared, so the talker in front of HDT does not matter.
    if (fields.empty() || !endsWith(fields[0], "HDT")) return;
    double value = 0.0;
    if (fields.size() >= 3 && nmeaFieldToDouble(fields, 1, value)) setHeading(value);
}

std::string AutoPilot::buildAPB(const double& crossTrackError, bool arrivalCircleEntered, bool perpendicularPassed,
                                const double& bearingOriginToDestination, const std::string& destinationId,
                                const double& bearingPresentPositionToDestination, bool navigationDataValid) {
    // One value that is not finite is enough for "V", even when the caller calls the data valid.
    // Example: -0.25, both flags false, bearings 45 and 47, destination WP2 and valid data give
    // "$GPAPB,A,A,0.25,L,N,V,V,045,T,WP2,047,T,," before the ending.
    const bool valid = navigationDataValid && std::isfinite(crossTrackError) &&
                       std::isfinite(bearingOriginToDestination) &&
                       std::isfinite(bearingPresentPositionToDestination);
    std::string text = valid ? "$GPAPB,A,A," : "$GPAPB,V,V,";
    // The sign travels in the L or R letter. A missing number leaves its field empty, but the
    // commas stay, so later fields keep their places.
    if (std::isfinite(crossTrackError)) text += formatDouble(std::fabs(crossTrackError), 2, 0, 0);
    text += ",";
    text += crossTrackError < 0.0 ? "L," : "R,";
    text += "N,";
    text += arrivalCircleEntered ? "A," : "V,";
    text += perpendicularPassed ? "A," : "V,";
    text += bearingField(bearingOriginToDestination);
    text += ",T,";
    text += destinationId;
    text += ",";
    text += bearingField(bearingPresentPositionToDestination);
    text += ",T,,";
    // Must come last: the ending is worked out from the whole text before it.
    text += nmeaSentenceEnding(text);
    return text;
}

void AutoPilot::sendAPB(const double& crossTrackError, bool arrivalCircleEntered, bool perpendicularPassed,
                        const double& bearingOriginToDestination, const std::string& destinationId,
                        const double& bearingPresentPositionToDestination, const double& /*headingToSteer*/,
                        bool navigationDataValid) {
    if (!sendEnabled || getComPort() == nullptr || sendTimer.elapsedSeconds() < SendIntervalSeconds) return;
    getComPort()->addToOutBuffer(buildAPB(crossTrackError, arrivalCircleEntered, perpendicularPassed,
                                          bearingOriginToDestination, destinationId,
                                          bearingPresentPositionToDestination, navigationDataValid));
    // Restarted only after a sentence was queued, so calls made without a port do not use up the
    // interval.
    sendTimer.restart();
}
