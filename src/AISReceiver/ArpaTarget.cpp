#include "AISReceiver/ArpaTarget.h"

#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTargetObserver.h"
#include "AISReceiver/ClosestApproach.h"
#include "KernalSettings/KernalSettings.h"
#include "Vector2D/Mercator.h"
#include "Vector2D/NavigationMath.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "platform/Clock.h"
#include "platform/dialogs/BitmapResources.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Targets are numbered in the order they were made, from 0 at program start.
std::int32_t nextSequenceNumber = 0;

// The base-station square with its bow point, and the triangle of every other
// target, before they are put into the unit box.
const double baseStationShape[][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}, {2, 0}, {1, -1}};
const double outlineTriangle[][2] = {{-1, -1}, {2, 0}, {-1, 1}};
const double windowTriangle[][2] = {{-1, 1}, {-1, -1}, {2, 0}};

template <std::size_t N>
Polygon2D unitShape(const double (&points)[N][2], double scaleX, double scaleY) {
    Polygon2D shape;
    for (const auto& p : points) shape.addPoint(p[0], p[1]);
    shape.scaleToUnitBox();
    shape.transform(Matrix3x3(scaleX, scaleY));
    return shape;
}

} // namespace

ArpaTarget::ArpaTarget(std::int32_t id, Arpa* owner)
    : MovingObject(KindTarget, GeoPos(StartLatitude, StartLongitude, true, 0.0), 0.0, 0.0, 0.0),
      sequenceNumber(nextSequenceNumber++),
      id(id),
      lastUpdateTime(zelvo::platform::clockMs()),
      creationTime(lastUpdateTime),
      owner(owner),
      reportedPosition(position.value),
      reportTick(lastUpdateTime) {
    // Nothing is known of the course until a report gives it.
    courseOverGround.valid = false;
}

ArpaTarget::~ArpaTarget() {
    KernalSettings::getInstance()->removeAlarm(AlarmKindCollision, id);
    for (ArpaTargetObserver* observer : observers) observer->targetDeleted();
}

Polygon2D ArpaTarget::getSymbolOutline() const {
    if (aisStationType == StationBase) return unitShape(baseStationShape, 1.0, 1.0);
    return unitShape(outlineTriangle, 1.0, 2.0 / 3.0);
}

Polygon2D ArpaTarget::getHullOutline() const {
    static const double hull[][2] = {{-23, -4}, {-22, -5}, {-19, -6}, {-12, -7}, {7, -7},  {13, -6}, {19, -3}, {23, 0},
                                     {19, 3},   {13, 6},   {7, 7},    {-12, 7},  {-19, 6}, {-22, 5}, {-23, 4}};
    Polygon2D outline;
    for (const auto& p : hull) outline.addPoint(p[0], p[1]);
    return outline;
}

const AIS_IdentityGroup& ArpaTarget::getAISPositionReport() const {
    for (const AIS_IdentityGroup* report : {static_cast<const AIS_IdentityGroup*>(&classAReport),
                                            static_cast<const AIS_IdentityGroup*>(&baseStationReport),
                                            static_cast<const AIS_IdentityGroup*>(&classBReport),
                                            static_cast<const AIS_IdentityGroup*>(&aidToNavigationReport)})
        if (report->mmsiValid) return *report;
    return classAReport;
}

const AIS_IdentityGroup& ArpaTarget::getAISCountry() const {
    for (const AIS_IdentityGroup* report : {static_cast<const AIS_IdentityGroup*>(&classAReport),
                                            static_cast<const AIS_IdentityGroup*>(&baseStationReport),
                                            static_cast<const AIS_IdentityGroup*>(&classBReport),
                                            static_cast<const AIS_IdentityGroup*>(&aidToNavigationReport)})
        if (report->countryValid) return *report;
    return classAReport;
}

void ArpaTarget::setStatus(std::int32_t newStatus) {
    status = newStatus;
    // A report that the radar lost the target is no sign of it: the target times
    // out unless it is found again.
    if (newStatus != StatusLost) lastUpdateTime = zelvo::platform::clockMs();
}

void ArpaTarget::setBearingAndRange(const double& newBearing, const double& newRange) {
    // The radar's figures need no own position: they list the target and raise
    // its alarm whatever the GPS. Its place waits for the own ship's.
    bearing = newBearing;
    range = newRange;
    measured = true;
    radarTick = zelvo::platform::clockMs();
    lastUpdateTime = radarTick;
    owner->placeFromOwnShip(*this, newBearing, newRange, radarTick);
}

bool ArpaTarget::placeAt(const GeoPos& candidate, long reportClockMs) {
    // The filter judges a place by the last ones; after a gap longer than it
    // can bridge (the target's own motion over the gap takes it past the
    // filter's acceptance) those lie behind, and every true place would be
    // refused until the buffer filled anew. The filter starts afresh from a
    // place the target's motion since its last one explains.
    if (placed && reportClockMs - placedTick >= FilterBridgeMs && !filterWouldAccept(candidate) &&
        isPlausibleAfterGap(candidate, reportClockMs))
        clearPositionFilter();
    if (!filterPosition(candidate)) return false;
    placed = true;
    placedTick = reportClockMs;
    position.set(candidate);
    lastUpdateTime = zelvo::platform::clockMs();
    // It moves on from where it was when it was reported.
    reportedPosition = candidate;
    reportTick = reportClockMs;
    for (ArpaTargetObserver* observer : observers) observer->newPosition(position.value);
    return true;
}

void ArpaTarget::setReportedPosition(const GeoPos& reported) {
    if (!placeAt(reported, zelvo::platform::clockMs())) return;
    const std::optional<GeoPos> own = owner->currentOwnShipPosition();
    measured = own.has_value();
    if (measured) own->greatCircleCourseDistanceTo(reported, bearing, range);
}

void ArpaTarget::setCourseAndSpeed(const double& course, const double& speed) {
    setCourseAndSpeed(std::optional<double>(course), std::optional<double>(speed));
}

void ArpaTarget::setCourseAndSpeed(const std::optional<double>& course, const std::optional<double>& speed) {
    // The old motion took the target this far; the new one goes on from here.
    settleDeadReckoning();
    if (course) {
        courseOverGround.set(*course);
        heading.set(*course);
    } else {
        courseOverGround.valid = false;
    }
    speedAvailable = speed.has_value();
    speedOverGround = speed.value_or(0.0);
    lastUpdateTime = zelvo::platform::clockMs();
    for (ArpaTargetObserver* observer : observers) observer->newSpeedMadeGood(speedOverGround);
}

Motion ArpaTarget::getMotion() const {
    if (aisStationType == StationAidToNavigation || aisStationType == StationBase) return {true, 0.0, 0.0};
    if (!hasCourse() || !hasSpeed()) return {};
    return {true, courseOverGround.value, speedOverGround};
}

GeoPos ArpaTarget::deadReckonedPosition() const { return reckonedPositionAt(zelvo::platform::clockMs()); }

GeoPos ArpaTarget::reckonedPositionAt(long clockMs) const {
    const Motion motion = getMotion();
    if (!motion.known || motion.speed <= 0.0) return reportedPosition;
    const double hours = static_cast<double>(clockMs - reportTick) / 3600000.0;
    return reportedPosition.greatCircleDestination(motion.course, motion.speed * hours);
}

bool ArpaTarget::isPlausibleAfterGap(const GeoPos& candidate, long reportClockMs) const {
    const double acceptanceMetres = KernalSettings::getInstance()->getPositionFilterBufSz();
    double course = 0.0;
    double miles = 0.0;
    reckonedPositionAt(reportClockMs).greatCircleCourseDistanceTo(candidate, course, miles);
    return miles / kMetresToNauticalMiles < acceptanceMetres;
}

void ArpaTarget::settleDeadReckoning() {
    reportedPosition = deadReckonedPosition();
    reportTick = zelvo::platform::clockMs();
}

void ArpaTarget::setName(const std::string& newName) {
    if (nameFixedByUser) return;
    name = newName;
    for (ArpaTargetObserver* observer : observers) observer->newName(name);
}

void ArpaTarget::notifyAISDetails(const std::string& details) {
    for (ArpaTargetObserver* observer : observers) observer->setAISDetails(details);
}

void ArpaTarget::setCPAAndTCPA(const double& newCpa, const double& newTcpa) {
    cpa = newCpa;
    tcpa = newTcpa;
    tcpaValid = true;
    lastUpdateTime = zelvo::platform::clockMs();
    checkCollisionAlarm();
}

bool ArpaTarget::isMeasuredFromOwnShip(const std::optional<GeoPos>& ownPosition) const {
    if (!placed || !ownPosition || !owner->currentOwnShipPosition()) return false;
    if (targetType == AISTarget) return true;
    // Until the radar's last report is placed (the fix after it has come), the
    // own fix and the place are older than the radar's figures: measured from
    // them, the target would be off by the way the own ship made since its fix.
    return placedTick == radarTick;
}

void ArpaTarget::computeCPA(const std::optional<GeoPos>& ownPosition, const double& ownCourse, const double& ownSpeed) {
    double targetBearing = bearing;
    double targetRange = range;
    if (isMeasuredFromOwnShip(ownPosition))
        ownPosition->greatCircleCourseDistanceTo(position.value, targetBearing, targetRange);
    if (updateApproach(targetBearing, targetRange, ownCourse, ownSpeed)) owner->notifyTargetUpdated(this);
}

void ArpaTarget::followOwnShip(const std::optional<GeoPos>& ownPosition, const double& ownCourse,
                               const double& ownSpeed) {
    const double oldBearing = bearing;
    const double oldRange = range;
    const bool wasMeasured = hasBearingAndRange();
    if (placed) position.value = deadReckonedPosition();
    if (isMeasuredFromOwnShip(ownPosition)) {
        ownPosition->greatCircleCourseDistanceTo(position.value, bearing, range);
        measured = true;
    } else if (targetType == AISTarget) {
        // From a position the ship is not at, range and bearing would be
        // made up: unknown until the own position is current again.
        measured = false;
    }
    const bool moved = wasMeasured != hasBearingAndRange() || std::fabs(range - oldRange) >= 0.01 ||
                       std::fabs(angleDifference(oldBearing, bearing)) >= 0.1;
    if (updateApproach(bearing, range, ownCourse, ownSpeed) || moved) owner->notifyTargetUpdated(this);
}

bool ArpaTarget::updateApproach(double targetBearing, double targetRange, const double& ownCourse,
                                const double& ownSpeed) {
    const ClosestApproach before{cpa, tcpaValid, tcpa};
    if (!hasBearingAndRange()) {
        // From a position the ship is not at, any approach would be made up.
        cpa = 0.0;
        tcpaValid = false;
        tcpa = 0.0;
        checkCollisionAlarm();
        return isNoticeableApproachChange(before, {cpa, tcpaValid, tcpa});
    }
    const Motion motion = getMotion();
    const ClosestApproach now =
        computeClosestApproach(targetRange, targetBearing, ownCourse, ownSpeed, motion.known ? motion.course : 0.0,
                               motion.known ? motion.speed : 0.0);
    if (radarCPA) {
        // The radar's distance and time stand; it gives no side, so the side is
        // the one of the own computation.
        cpa = std::copysign(std::fabs(cpa), now.cpa);
    } else {
        cpa = now.cpa;
        tcpaValid = now.tcpaValid;
        tcpa = now.tcpaValid ? now.tcpa : 0.0;
    }
    checkCollisionAlarm();
    return isNoticeableApproachChange(before, {cpa, tcpaValid, tcpa});
}

bool ArpaTarget::raisesCollisionAlarm() const {
    return targetType != AISTarget || (aisStationType != StationBase && aisStationType != StationAidToNavigation);
}

void ArpaTarget::checkCollisionAlarm() {
    if (!raisesCollisionAlarm()) {
        KernalSettings::getInstance()->removeAlarm(AlarmKindCollision, id);
        collisionAlarm = false;
        return;
    }
    StaticMovingObjectSettings* settings = StaticMovingObjectSettings::getInstance();
    collisionAlarm = updateCollisionAlarm(id, {cpa, tcpaValid, tcpa}, settings->getCpaLimit(),
                                          static_cast<double>(settings->getTcpaLimit()));
}

void ArpaTarget::attachObserver(ArpaTargetObserver* observer) { observers.push_back(observer); }

void ArpaTarget::detachObserver(ArpaTargetObserver* observer) {
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

std::string ArpaTarget::getDescription() const {
    switch (targetType) {
    case RadarTarget:
        return "Target no:\t" + std::to_string(id);
    case AISTarget:
        return getAISDescription();
    default:
        return "<unknown target type>";
    }
}

std::string ArpaTarget::getAISDescription() const {
    std::string text;
    switch (aisStationType) {
    case StationClassA:
        text = "Class A\n";
        break;
    case StationClassB:
        text = "Class B\n";
        break;
    case StationBase:
        text = "Base Station\n";
        break;
    default:
        break;
    }
    const AIS_IdentityGroup& identity = getAISPositionReport();
    text += "MMSI: " + (identity.mmsiValid ? std::to_string(identity.mmsi) : std::string("N/A")) + "\n";
    text += "Name: " + (staticData.nameValid ? staticData.name : std::string("N/A")) + "\n";
    text += "Country: " + (staticData.countryValid ? staticData.country : std::string("N/A"));
    return text;
}

std::vector<QPointF> ArpaTarget::getSymbolPolygon(int size, const QPoint& p, const double& direction,
                                                  const double& upDirection) const {
    if (aisStationType == StationAidToNavigation) return {};
    const double s = size;
    const Polygon2D shape = aisStationType == StationBase ? unitShape(baseStationShape, s, s)
                                                          : unitShape(windowTriangle, s, 2.0 * s / 3.0);
    // Window y grows downwards: a direction of 0 with north up points to the top.
    const double phi = (direction - upDirection - 90.0) * std::numbers::pi / 180.0;
    const double c = std::cos(phi);
    const double sn = std::sin(phi);
    std::vector<QPointF> points;
    points.reserve(shape.size());
    for (const Vector2D& q : shape.getPoints())
        points.emplace_back(p.x() + q.x * c - q.y * sn, p.y() + q.x * sn + q.y * c);
    return points;
}

int ArpaTarget::aidTypeBitmapResource(int aidType) {
    if (aidType < 0) return 0;
    if (aidType <= 8) return 381;
    if (aidType >= 31) return 380;
    // Types 9..19 and 20..30 share their pictures.
    static const int byType[] = {370, 369, 371, 372, 374, 375, 376, 377, 373, 378, 368};
    const int index = aidType <= 19 ? aidType - 9 : aidType - 20;
    return byType[index];
}

QImage ArpaTarget::getSymbolBitmap() const {
    if (aisStationType != StationAidToNavigation || !aidToNavigationReport.aidTypeValid) return {};
    return zelvo::platform::loadBitmapResource(aidTypeBitmapResource(aidToNavigationReport.aidType));
}

bool ArpaTarget::getTargetPresentation(TargetPresentation& info) const {
    info.id = id;
    info.name = name;
    info.targetType = targetType;
    info.aisStationType = aisStationType;
    info.status = status;
    info.collisionAlarm = collisionAlarm;
    info.informationWindow = informationWindow;
    info.hasLengthAndWidth = staticData.lengthValid && staticData.beamValid;
    info.length = staticData.length;
    info.width = staticData.beam;
    info.hasReferenceOffsets = staticData.referenceOffsetAheadValid && staticData.referenceOffsetToPortValid;
    info.referenceOffsetAhead = staticData.referenceOffsetAhead;
    info.referenceOffsetToPort = staticData.referenceOffsetToPort;
    return true;
}

std::vector<QPointF> ArpaTarget::getTargetSymbolPolygon(int size, const QPoint& p, double direction,
                                                        double upDirection) const {
    return getSymbolPolygon(size, p, direction, upDirection);
}

QImage ArpaTarget::getTargetSymbolBitmap() const { return getSymbolBitmap(); }
