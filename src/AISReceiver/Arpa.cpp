/*
 * Keeps the radar and AIS targets around the own ship, together with the radar's cursor, from the
 * sentences of one instrument. handleSentence hands each sentence to a parser by its type: radar
 * reports give range and bearing from the own ship, AIS reports pass through the decoder and bring
 * their own position. Both kinds live in one map keyed by radar number or MMSI, which owns them;
 * observers and callers get borrowed pointers. Radar ranges may have to wait in a queue until
 * newPosition brings the fix that places them. removeExpiredTargets must be called regularly to
 * drop silent and distant targets.
 */
#include "AISReceiver/Arpa.h"

#include "ComPort/ComPort.h"
#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "KernalSettings/KernalSettings.h"
#include "Utility/NumericHelpers.h"
#include "Utility/StringUtility.h"
#include "Vector2D/Units.h"
#include "Vessel/ChartView.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/TrackLineSettings.h"
#include "Vessel/Vessel.h"
#include "platform/Clock.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <type_traits>

namespace {

// Unit codes in the numbering convertDistance expects; they have to change together with it.
constexpr int DistanceUnitKilometres = 3;
constexpr int DistanceUnitNauticalMiles = 4;
constexpr int DistanceUnitStatuteMiles = 5;

// A numeric field as far as its leading part goes ("," as the decimal point); an
// empty field keeps the default, and a text without a finite number counts as 0.
double numberOr(const std::vector<std::string>& fields, std::size_t index, double fallback) {
    if (index >= fields.size() || fields[index].empty()) return fallback;
    // Starts at 0 so that a conversion that stores nothing yields 0. Infinities and NaN are
    // replaced as well, since they would spread through the bearing and position calculations.
    double value = 0.0;
    stringToDouble(fields[index], value);
    return std::isfinite(value) ? value : 0.0;
}

char letterOr(const std::vector<std::string>& fields, std::size_t index, char fallback) {
    if (index >= fields.size() || fields[index].empty()) return fallback;
    return fields[index][0];
}

// Kilometres and statute miles (and their speeds) to nautical miles and knots.
double toNauticalMiles(double value, char unit) {
    // One conversion serves distances and speeds, because both speeds are per hour: 18.52 with
    // unit K becomes 10. Any letter other than K and S leaves the value as it is.
    if (unit == 'K') return convertDistance(value, DistanceUnitKilometres, DistanceUnitNauticalMiles);
    if (unit == 'S') return convertDistance(value, DistanceUnitStatuteMiles, DistanceUnitNauticalMiles);
    return value;
}

// Brings a sum of angles back into one turn: 350 + 20 gives 10.
double trueAngle(double angle) { return positiveModulo(angle, 360.0); }

bool withinMaxDistance(double distance) { return KernalSettings::getInstance()->isWithinArpaTargetMaxDist(distance); }

template <typename T>
std::optional<T> givenIf(bool valid, const T& value) {
    return valid ? std::optional<T>(value) : std::nullopt;
}

// The course, speed and heading of a position report, as far as it carries them:
// SOG 102.3 and COG 360 are "not available", not a measured 0.
template <typename Report>
void applyMotion(ArpaTarget& target, const Report& report) {
    target.setCourseAndSpeed(givenIf(report.courseOverGroundValid, report.courseOverGround),
                             givenIf(report.speedOverGroundValid, report.speedOverGround));
    // Without a valid heading the call is left out, so the heading of an earlier report stays.
    if (report.trueHeadingValid) target.setHeading(report.trueHeading);
}

// A field of a report taken over into the stored data when the report carries it.
template <typename T>
void takeIfValid(bool valid, const std::type_identity_t<T>& value, T& field, bool& fieldValid) {
    // An invalid field leaves both the stored value and its flag alone, so what an earlier report
    // brought survives. The type of the stored field alone decides T; the value only has to
    // convert to it.
    if (!valid) return;
    field = value;
    fieldValid = true;
}

} // namespace

// --- cursor -------------------------------------------------------------------

ArpaCursor::ArpaCursor(Arpa* owner) : owner(owner) {}

// Takes a true bearing in degrees and a range in nautical miles, as parseRSD prepares them. Both
// are kept even when the cross cannot be placed, because newPosition passes them in again once the
// own ship has a position.
void ArpaCursor::setBearingAndRange(const double& newBearing, const double& newRange) {
    bearing = newBearing;
    range = newRange;
    // From where the ship starts, stood in the last run or stood when its fix
    // went stale, the cross would point at water the radar never saw.
    const std::optional<GeoPos> own = owner->currentOwnShipPosition();
    // Decided anew on each call: a cursor that had a place loses it when the own position is no
    // longer current, and paint then draws nothing.
    placed = own.has_value();
    if (placed) position = own->greatCircleDestination(bearing, range);
}

void ArpaCursor::paint(QPainter& painter, const ChartView* view) const {
    if (!view || !placed) return;
    KernalSettings* settings = KernalSettings::getInstance();
    const QPoint p = view->geo2Client(position);
    const int n = settings->getArpaCursorSize();
    // Saved and restored so that the cursor's pen does not carry over to whatever is painted next.
    // The arms are n pixels long, so the cross is 2n wide and high.
    painter.save();
    painter.setPen(settings->getArpaCursorPen());
    painter.drawLine(p.x(), p.y() - n, p.x(), p.y() + n);
    painter.drawLine(p.x() - n, p.y(), p.x() + n, p.y());
    painter.restore();
}

// --- instrument -----------------------------------------------------------------

Arpa::Arpa(ArpaKernel* kernel, const std::string& regID) : Instrument(regID), kernel(kernel) {}

Arpa::~Arpa() {
    // The targets go with the instrument (the ports are made anew, the program
    // ends): their tracks end first, together.
    if (kernel && !targets.empty()) {
        // The numbers are collected and the tracks ended while the targets still exist, the same
        // order as in removeExpiredTargets. Observers get no targetLost call from here.
        std::vector<std::int32_t> ids;
        for (const auto& entry : targets) ids.push_back(entry.first);
        kernel->endArpaTargetTracks(ids);
    }
    targets.clear();
    cursor.reset();
    observers.clear();
}

// Only the end of the address is compared, so the talker in front of it does not matter. The
// address stays in field 0, which makes the field indexes in the parsers match the positions in
// the sentence. Other sentence types are ignored without a log line.
void Arpa::handleSentence(const std::vector<std::string>& fields) {
    if (fields.empty()) return;
    const std::string& address = fields[0];
    if (endsWith(address, "TTM"))
        parseTTM(fields);
    else if (endsWith(address, "RSD"))
        parseRSD(fields);
    else if (endsWith(address, "VDO"))
        return; // the own transponder's reports
    else if (endsWith(address, "VDM"))
        parseVDM(fields);
    else if (endsWith(address, "RTA"))
        parseRTA(fields);
}

// The position is stored first, because without a vessel it is the one currentOwnShipPosition
// returns. With a vessel, the waiting reports and the cursor are placed from the vessel's data
// instead, so the vessel has to know the new fix before this call.
void Arpa::newPosition(const GeoPos& position) {
    ownPosition = position;
    ownPositionGiven = true;
    placeWaitingReports();
    // A cursor the radar set before the own ship had a position is placed from
    // the first one.
    if (cursor && !cursor->hasPlace()) cursor->setBearingAndRange(cursor->getBearing(), cursor->getRange());
}
// Used by parseRSD to turn bearings of a course-up display into true ones.
void Arpa::newCourseMadeGood(const double& course) { ownCourse = course; }
void Arpa::newSpeedMadeGood(const double&) {}
// Used for relative bearings and courses in parseTTM and for head-up displays in parseRSD.
void Arpa::newHeading(const double& heading) { ownHeading = heading; }
void Arpa::newDepth(const double&) {}

// Handles one tracked target report of the radar. The values are first read, then brought to
// nautical miles, knots, hours and true angles, and only then is a target looked up or made, so a
// sentence that is turned away leaves the target list as it was.
void Arpa::parseTTM(const std::vector<std::string>& fields) {
    if (fields.size() < 14) return;
    // Target number, distance, bearing, its reference and the status must be there. Speed and
    // course may be empty and then count as 0.
    for (std::size_t required : {1, 2, 3, 4, 12})
        if (fields[required].empty()) return;

    std::int32_t number = 0;
    double distance = 0, bearing = 0, speed = 0, course = 0, cpa = 0, tcpa = 0;
    bool cpaGiven = false;
    char bearingReference = 'T', courseReference = 'T', unit = 'N', statusLetter = ' ';
    std::string name;
    try {
        number = std::atoi(fields[1].c_str());
        distance = numberOr(fields, 2, 0.0);
        bearing = numberOr(fields, 3, 0.0);
        bearingReference = letterOr(fields, 4, 'T');
        speed = numberOr(fields, 5, 0.0);
        course = numberOr(fields, 6, 0.0);
        courseReference = letterOr(fields, 7, 'T');
        // The approach counts only when both its distance and its time are given; one of them
        // alone is ignored.
        cpaGiven = !fields[8].empty() && !fields[9].empty();
        if (cpaGiven) {
            cpa = numberOr(fields, 8, 0.0);
            tcpa = numberOr(fields, 9, 0.0);
        }
        unit = letterOr(fields, 10, 'N');
        name = fields[11];
        statusLetter = letterOr(fields, 12, ' ');
    } catch (...) {
        throw ZelvoCException(__FILE__, "Arpa::parseTTM", __LINE__, "caught an unexpected exception");
    }

    // The one unit letter of the sentence applies to distance, speed and closest approach alike.
    // The time to the approach has no unit letter and comes in minutes.
    distance = toNauticalMiles(distance, unit);
    speed = toNauticalMiles(speed, unit);
    cpa = toNauticalMiles(cpa, unit);
    // Relative angles are measured from the bow: a bearing of 20 at a heading of 350 is 10 true.
    if (bearingReference == 'R') bearing = trueAngle(bearing + ownHeading);
    if (courseReference == 'R') course = trueAngle(course + ownHeading);
    // Minutes to hours.
    tcpa /= 60.0;

    // Lost is the starting value, so any letter other than Q and T, in either case, is handled as
    // a lost target.
    std::int32_t status = ArpaTarget::StatusLost;
    if (statusLetter == 'Q' || statusLetter == 'q')
        status = ArpaTarget::StatusAcquiring;
    else if (statusLetter == 'T' || statusLetter == 't')
        status = ArpaTarget::StatusTracking;

    ArpaTarget* target = findTarget(number);
    if (status == ArpaTarget::StatusLost) {
        // The radar no longer sees the target: its figures are not news and the
        // report is no update, so the target keeps its last figures and times out
        // unless the radar finds it again.
        if (!target) return;
        target->setStatus(status);
        notifyTargetUpdated(target);
        return;
    }
    if (!target) {
        // The radar's range, bearing and approach are the own ship's: the
        // target is made from its first report whatever the GPS.
        if (!withinMaxDistance(distance)) return;
        // The distance limit is checked only for new targets here. A known one that has moved out
        // of range is still updated and is left for removeExpiredTargets to drop.
        target = createTarget(number, false);
    }
    // Without an approach in the report the old figures stay, and radarCPA records that they did
    // not come from the latest report.
    if (cpaGiven) target->setCPAAndTCPA(cpa, tcpa);
    target->radarCPA = cpaGiven;
    target->setCourseAndSpeed(course, speed);
    target->setBearingAndRange(bearing, distance);
    if (!KernalSettings::getInstance()->getArpaTargetIgnoreName()) target->setName(name);
    target->setStatus(status);
    // Observers are told last, when position, motion, name and status all belong to the same
    // report.
    notifyTargetUpdated(target);
}

// This report has no fields for unit, angle reference or status that are read here: range and
// speed are taken as nautical miles and knots, the angles as true, and the target counts as
// tracked straight away. The approach figures and the name are not touched.
void Arpa::parseRTA(const std::vector<std::string>& fields) {
    if (fields.size() < 10) return;
    for (std::size_t required : {2, 4, 5, 6, 7})
        if (fields[required].empty()) return;

    std::int32_t number = 0;
    double range = 0, bearing = 0, course = 0, speed = 0;
    try {
        number = std::atoi(fields[2].c_str());
        range = numberOr(fields, 4, 0.0);
        bearing = numberOr(fields, 5, 0.0);
        course = numberOr(fields, 6, 0.0);
        speed = numberOr(fields, 7, 0.0);
    } catch (...) {
        throw ZelvoCException(__FILE__, "Arpa::parseRTA", __LINE__, "caught an unexpected exception");
    }

    ArpaTarget* target = findTarget(number);
    if (!target) {
        if (!withinMaxDistance(range)) return;
        target = createTarget(number, false);
    }
    target->setCourseAndSpeed(course, speed);
    target->setBearingAndRange(bearing, range);
    target->setStatus(ArpaTarget::StatusTracking);
    notifyTargetUpdated(target);
}

// Places the radar's cursor. Empty range and bearing fields count as 0. The rotation letter tells
// what the display's top points at: with H and a heading of 90, a cursor bearing of 300 becomes
// 390 and then 30 true; letters other than C and H leave the bearing as it is.
void Arpa::parseRSD(const std::vector<std::string>& fields) {
    if (fields.size() < 14) return;
    double range = numberOr(fields, 9, 0.0);
    double bearing = numberOr(fields, 10, 0.0);
    const char unit = letterOr(fields, 12, 'N');
    const char rotation = letterOr(fields, 13, 'N');
    range = toNauticalMiles(range, unit);
    if (rotation == 'C')
        bearing += ownCourse;
    else if (rotation == 'H')
        bearing += ownHeading;
    bearing = trueAngle(bearing);
    if (!cursor) cursor = std::make_unique<ArpaCursor>(this);
    cursor->setBearingAndRange(bearing, range);
    // Each report restarts the lifetime that getArpaCursor checks.
    cursorStampMs = zelvo::platform::clockMs();
}

void Arpa::parseVDM(const std::vector<std::string>& fields) {
    // The record is destroyed when this method returns, so a target has to copy what it wants to
    // keep.
    const std::unique_ptr<AIS_message> record = receiver.parseVDM(fields);
    if (!processAISMessage(record.get()))
        ZELVO_LOG("Arpa::parseVDM", "fatal error, failed to parse AIS sentence: " + joinStrings(fields, ','));
}

// Sorts a decoded record by its class and returns true only when a target took it over. The first
// matching cast wins, so a class derived from another one in this chain must be tested before its
// base. Position reports may create a target; static data of types 5 and 24 only adds to one that
// exists.
bool Arpa::processAISMessage(const AIS_message* record) {
    if (!record) return false;
    if (const auto* report = dynamic_cast<const AIS_Message_1*>(record)) {
        ArpaTarget* target = applyPosition(*report);
        if (!target) return false;
        applyMotion(*target, *report);
        applyAcquisitionRule(target);
        target->classAReport = *report;
        notifyTargetUpdated(target);
        return true;
    }
    // A base station report brings a position but no course, speed or heading, so applyMotion is
    // left out.
    if (const auto* report = dynamic_cast<const AIS_Message_4*>(record)) {
        ArpaTarget* target = applyPosition(*report);
        if (!target) return false;
        applyAcquisitionRule(target);
        target->aisStationType = ArpaTarget::StationBase;
        target->baseStationReport = *report;
        notifyTargetUpdated(target);
        return true;
    }
    if (const auto* report = dynamic_cast<const AIS_Message_5*>(record)) return processStaticData(*report);
    if (const auto* report = dynamic_cast<const AIS_Message_18*>(record)) {
        ArpaTarget* target = applyPosition(*report);
        if (!target) return false;
        applyMotion(*target, *report);
        applyAcquisitionRule(target);
        target->aisStationType = ArpaTarget::StationClassB;
        target->setClassBReport(*report);
        notifyTargetUpdated(target);
        return true;
    }
    if (dynamic_cast<const AIS_Message_19*>(record)) return false;
    // Aids to navigation skip the acquisition rule, so such a target keeps the status it already
    // has.
    if (const auto* report = dynamic_cast<const AIS_Message_21*>(record)) {
        ArpaTarget* target = applyPosition(*report);
        if (!target) return false;
        target->aisStationType = ArpaTarget::StationAidToNavigation;
        if (report->nameValid) target->setName(report->name);
        target->setAidToNavigationReport(*report);
        notifyTargetUpdated(target);
        return true;
    }
    if (const auto* report = dynamic_cast<const AIS_Message_24*>(record)) return processStaticDataReport(*report);
    ZELVO_LOG("Arpa::processAISMessage", "error, unknown AIS Message, messageId = " + std::to_string(record->messageId));
    return false;
}

std::optional<GeoPos> Arpa::currentOwnShipPosition() const {
    // With a vessel its answer is final: if the vessel has no current position the result is
    // empty, even when newPosition has stored one before.
    if (vessel) return vessel->getOwnPosition().current();
    return ownPositionGiven ? std::optional<GeoPos>(ownPosition) : std::nullopt;
}

// Turns a bearing and range into a place, now or later. Without a vessel the last given position
// is used at once. With one, the report is placed immediately under dead reckoning, queued under a
// fix and dropped otherwise. Reports are queued in the order they come, so the outdated ones are
// at the front and the clean-up can stop at the first that is young enough.
void Arpa::placeFromOwnShip(ArpaTarget& target, double bearing, double range, long reportClockMs) {
    if (!vessel) {
        if (ownPositionGiven) target.placeAt(ownPosition.greatCircleDestination(bearing, range), reportClockMs);
        return;
    }
    // A report no fix can place any more is dropped, whatever came since: the
    // queue holds no more than a fix's lifetime of reports.
    const long oldest = reportClockMs - Vessel::FixLifetimeMs;
    while (!waitingPlaces.empty() && waitingPlaces.front().clockMs < oldest) waitingPlaces.pop_front();
    // One copy serves the whole decision, so the quality and the position used with it belong to
    // the same moment. The dead reckoning case relies on current() holding a value whenever that
    // quality is reported.
    const OwnPosition own = vessel->getOwnPosition();
    switch (own.getQuality()) {
    case PositionQuality::DeadReckoning:
        // The navigator's reckoning is where the ship is taken to be now; no
        // later fix will tell better.
        target.placeAt(own.current()->greatCircleDestination(bearing, range), reportClockMs);
        return;
    // The queue holds the target's number and not a pointer, because the target may be gone when
    // the next fix comes.
    case PositionQuality::Fix:
        // Only the fix after this moment tells where the ship stood at it: a
        // fix gone stale meanwhile, or one the filter held while the GPS
        // jumped, would put the target where the radar never saw it.
        waitingPlaces.push_back({target.getId(), bearing, range, reportClockMs});
        return;
    case PositionQuality::NotCurrent:
        // No later fix will show this moment current.
        return;
    }
}

void Arpa::placeWaitingReports() {
    if (waitingPlaces.empty()) return;
    // The queue is taken out whole before the loop, so a report queued meanwhile waits for the
    // next fix. Each report gets one attempt; one whose target or own position cannot be found is
    // dropped.
    const std::deque<WaitingPlace> waiting = std::move(waitingPlaces);
    waitingPlaces.clear();
    if (!vessel) return;
    for (const WaitingPlace& report : waiting) {
        ArpaTarget* target = findTarget(report.id);
        // Asks for the own ship's place at the time of the report and not at the time of the fix.
        // A report from 10000 ms that is placed by a fix at 10800 ms is measured from where the
        // ship was at 10000.
        const std::optional<GeoPos> ownShip = vessel->currentPositionAt(report.clockMs);
        if (target && ownShip)
            target->placeAt(ownShip->greatCircleDestination(report.bearing, report.range), report.clockMs);
    }
}

// Finds or makes the target of an AIS position report and gives it the reported place. A null
// result means that nothing was changed and the caller must stop: no MMSI, no position for an
// unknown station, or a place beyond the distance limit.
ArpaTarget* Arpa::applyPosition(const AIS_Position& report) {
    if (!report.mmsiValid) return nullptr;
    const bool complete = report.latitudeValid && report.longitudeValid;
    // A known target gets through without a position, so its motion and status can still be
    // updated; an unknown one would be created with no place to show.
    if (!complete && !findTarget(report.mmsi)) return nullptr;
    const GeoPos reported(report.latitude, report.longitude, true, 0.0);
    // The distance from a place the ship is not at keeps no target away.
    if (const std::optional<GeoPos> own = currentOwnShipPosition(); complete && own) {
        double course = 0.0;
        double distance = 0.0;
        own->greatCircleCourseDistanceTo(reported, course, distance);
        // Applies to known targets too: a report from beyond the limit does not move them.
        if (!withinMaxDistance(distance)) return nullptr;
    }
    ArpaTarget* target = getOrCreateAISTarget(report.mmsi);
    if (complete) target->setReportedPosition(reported);
    return target;
}

void Arpa::applyAcquisitionRule(ArpaTarget* target) const {
    const double seconds = (zelvo::platform::clockMs() - target->getCreationTime()) * 0.001;
    // Half the radar timeout, also for AIS targets, in whole seconds: a timeout of 45 makes a
    // target count as acquiring for its first 22 seconds.
    const int acquisitionSeconds = StaticMovingObjectSettings::getInstance()->getArpaTimeout() / 2;
    target->setStatus(seconds < acquisitionSeconds ? ArpaTarget::StatusAcquiring : ArpaTarget::StatusTracking);
}

bool Arpa::processStaticData(const AIS_Message_5& report) {
    if (!report.mmsiValid) return false;
    ArpaTarget* target = findTarget(report.mmsi);
    // Static data carries no position, so it is dropped until a position report has made the
    // target.
    if (!target) return false;
    if (report.nameValid) target->setName(report.name);
    // The labels are written even where a value is missing, so the text has the same lines for
    // each target.
    std::string details = "Navn     : ";
    if (report.nameValid) details += report.name;
    details += "\r\nCall Sign: ";
    if (report.callSignValid) details += report.callSign;
    details += "\r\n";
    if (report.mmsiValid) details += "MMSI No. :" + std::to_string(report.mmsi);
    target->notifyAISDetails(details);
    // Replaces the stored static data as a whole, whereas processStaticDataReport merges into it.
    target->setStaticData(report);
    target->aisStationType = ArpaTarget::StationClassA;
    notifyTargetUpdated(target);
    return true;
}

bool Arpa::processStaticDataReport(const AIS_Message_24& report) {
    if (!report.mmsiValid) return false;
    ArpaTarget* target = findTarget(report.mmsi);
    if (!target) return false;
    target->aisStationType = ArpaTarget::StationClassB;
    if (report.nameValid) target->setName(report.name);

    // Message 24 comes in two parts, one with the name and another with call sign, type and
    // dimensions. Each part is therefore laid over a copy of what is stored, so neither wipes out
    // the other, and the result is set in one piece.
    AIS_Message_5 merged = target->staticData;
    takeIfValid(report.nameValid, report.name, merged.name, merged.nameValid);
    takeIfValid(report.mmsiValid, report.mmsi, merged.mmsi, merged.mmsiValid);
    takeIfValid(report.countryValid, report.country, merged.country, merged.countryValid);
    takeIfValid(report.midValid, report.mid, merged.mid, merged.midValid);
    takeIfValid(report.callSignValid, report.callSign, merged.callSign, merged.callSignValid);
    // The distances run from the position antenna to the four sides, and the offsets tell where
    // the antenna lies from the middle of the ship. Bow 30, stern 10, port 4 and starboard 6 give
    // length 40 and beam 10, an offset ahead of 10 - 20 = -10, so astern of the middle, and an
    // offset to port of 6 - 5 = 1.
    if (report.toBowValid && report.toSternValid && report.toPortValid && report.toStarboardValid) {
        merged.length = report.toBow + report.toStern;
        merged.beam = report.toPort + report.toStarboard;
        merged.referenceOffsetAhead = report.toStern - (report.toBow + report.toStern) / 2;
        merged.referenceOffsetToPort = report.toStarboard - (report.toPort + report.toStarboard) / 2;
        merged.lengthValid = merged.beamValid = true;
        merged.referenceOffsetAheadValid = merged.referenceOffsetToPortValid = true;
    }
    std::string typeText;
    std::string detailText;
    bool typeValid = false;
    bool detailValid = false;
    // A type of 0 yields neither text, so a part without a ship type leaves the stored texts in
    // place.
    receiver.shipTypeToText(report.shipType, typeText, typeValid, detailText, detailValid);
    takeIfValid(typeValid, typeText, merged.shipTypeText, merged.shipTypeTextValid);
    takeIfValid(detailValid, detailText, merged.shipTypeDetailText, merged.shipTypeDetailTextValid);
    target->setStaticData(merged);
    notifyTargetUpdated(target);
    return true;
}

// Makes a target, hands it to the map and returns a borrowed pointer that stays good until the
// target is erased. The number must not be in the map yet: storing under a used one would destroy
// the target that callers and observers may still point to.
ArpaTarget* Arpa::createTarget(std::int32_t id, bool ais) {
    auto created = std::make_unique<ArpaTarget>(id, this);
    ArpaTarget* target = created.get();
    if (ais) target->targetType = ArpaTarget::AISTarget;
    targets[id] = std::move(created);
    target->createSymbol(StaticMovingObjectSettings::getInstance()->getArpaTargetSettings());
    TrackLineSettings lineSettings;
    lineSettings.load(ArpaTrackerRegistryKey);
    target->setTrackLineSettings(lineSettings);
    // The track is started by number, so the target is put into the map beforehand.
    if (kernel && KernalSettings::getInstance()->getArpaTargetAutoTrack()) kernel->cmStartArpaTargetTrack(id, false);
    return target;
}

ArpaTarget* Arpa::getOrCreateAISTarget(std::int32_t mmsi) {
    if (ArpaTarget* target = findTarget(mmsi)) return target;
    return createTarget(mmsi, true);
}

ArpaTarget* Arpa::findTarget(std::int32_t id) const {
    const auto it = targets.find(id);
    return it == targets.end() ? nullptr : it->second.get();
}

// The list is in ascending order of number. Its pointers are borrowed and must not be kept past
// the next removeExpiredTargets.
void Arpa::getTargets(std::vector<ArpaTarget*>& list) const {
    list.clear();
    for (const auto& [id, target] : targets) list.push_back(target.get());
}

ArpaTarget* Arpa::findNearestTarget(const GeoPos& position) const {
    ArpaTarget* nearest = nullptr;
    double best = 0.0;
    for (const auto& [id, target] : targets) {
        if (!target->hasPlace()) continue;
        double course = 0.0;
        double distance = 0.0;
        target->getPosition().greatCircleCourseDistanceTo(position, course, distance);
        // The first target with a place is taken whatever its distance, so the starting value of
        // best does not matter. At equal distances the lower number wins; without any placed
        // target the result is null.
        if (!nearest || distance < best) {
            nearest = target.get();
            best = distance;
        }
    }
    return nearest;
}

ArpaCursor* Arpa::getArpaCursor() {
    // Expiry is checked only when the cursor is asked for. The pointer handed out earlier becomes
    // invalid here, so callers should fetch it each time.
    if (cursor && (zelvo::platform::clockMs() - cursorStampMs) * 0.001 > CursorLifetimeSeconds) cursor.reset();
    return cursor.get();
}

void Arpa::updateTargetSymbols() {
    const MovingObjectSettings& settings = StaticMovingObjectSettings::getInstance()->getArpaTargetSettings();
    for (const auto& [id, target] : targets) target->createSymbol(settings);
}

// Works in two steps, because erasing inside the loop over the map would break the iteration. For
// the targets found, waiting reports go first, then the tracks, then observers are told, and the
// target itself goes last.
void Arpa::removeExpiredTargets() {
    StaticMovingObjectSettings* settings = StaticMovingObjectSettings::getInstance();
    const long now = zelvo::platform::clockMs();
    std::vector<std::int32_t> expired;
    for (const auto& [id, target] : targets) {
        const double silentSeconds = (now - target->getLastUpdateTime()) * 0.001;
        const int timeout =
            target->targetType == ArpaTarget::AISTarget ? settings->getAisTimeout() : settings->getArpaTimeout();
        // Targets without a bearing and range cannot be judged by distance and leave only by
        // timeout. With a timeout of 60, one that has been silent for exactly 60 seconds still
        // stays.
        const bool beyond = target->hasBearingAndRange() && !withinMaxDistance(target->getRange());
        if (silentSeconds > timeout || beyond) expired.push_back(id);
    }
    if (expired.empty()) return;
    // In key order, as the map gave them.
    std::erase_if(waitingPlaces, [&](const WaitingPlace& report) {
        // A report left in the queue could otherwise be applied to a later target that gets the
        // same number.
        return std::binary_search(expired.begin(), expired.end(), report.id);
    });
    // A receiver that falls silent loses the whole harbour in one step: the
    // tracks end together.
    if (kernel) kernel->endArpaTargetTracks(expired);
    for (const std::int32_t id : expired) {
        const auto it = targets.find(id);
        if (it == targets.end()) continue;
        // Told before the erase, while the pointer is still good; an observer has to let go of it
        // during this call.
        for (ARPAObserver* observer : observers) observer->targetLost(it->second.get());
        targets.erase(it);
    }
}

// Sends a text as an addressed safety related message, type 12. A true result means the sentences
// are in the port's output buffer, not that the other station has received them.
bool Arpa::sendAISMessage(const std::string& text, std::int32_t destinationMmsi, std::string& errorText) {
    if (text.empty()) {
        errorText = "can not send empty message";
        return false;
    }
    ComPort* port = getComPort();
    if (!port) {
        errorText = "no comm port opened for the AIS instrument";
        return false;
    }
    std::vector<std::string> sentences;
    // All sentences are made before the first one is queued, so a text that is too long sends
    // nothing at all.
    if (!receiver.generateABMMessages(text, destinationMmsi, 12, sentences, errorText)) return false;
    for (const std::string& sentence : sentences) port->addToOutBuffer(sentence);
    return true;
}

void Arpa::attachObserver(ARPAObserver* observer) {
    // A second entry for the same observer would make it receive each update twice.
    if (!observer || std::find(observers.begin(), observers.end(), observer) != observers.end()) return;
    observers.push_back(observer);
    // The new observer learns of the existing targets this way. Those attached earlier are told
    // again as well, so targetUpdated must tolerate a repeated call without any change.
    for (const auto& [id, target] : targets)
        for (ARPAObserver* each : observers) each->targetUpdated(target.get());
}

void Arpa::detachObserver(ARPAObserver* observer) {
    // An observer that is not attached changes nothing. The list does not own its observers, so
    // each has to detach before it is destroyed.
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void Arpa::notifyTargetUpdated(ArpaTarget* target) {
    // An observer must not attach or detach during this call, since changing the list would
    // invalidate the loop over it.
    for (ARPAObserver* observer : observers) observer->targetUpdated(target);
}
