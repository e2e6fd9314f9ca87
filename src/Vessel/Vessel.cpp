#include "Vessel/Vessel.h"

#include "Exceptions/ZelvoCException.h"
#include "Instrument/AutoPilot.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "Instrument/PISensor.h"
#include "Instrument/RUVEK.h"
#include "Instrument/WeatherStation.h"
#include "KernalSettings/KernalSettings.h"
#include "OGLObject/GL.h"
#include "Registry/SettingsPaths.h"
#include "Utility/FileUtility.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/LatLonText.h"
#include "Vector2D/Mercator.h"
#include "Vessel/ChartView.h"
#include "Vessel/MovingObjectSymbol.h"
#include "Vessel/VesselObserver.h"
#include "platform/Clock.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr long NoInputAgeMs = Vessel::FixLifetimeMs;
static_assert(NoInputAgeMs == static_cast<long>(GPS::NoneAge * 1000.0));

// Whether a fix stamped at `time` (seconds after midnight UTC) is older than
// one stamped at `last`. Twelve hours either way tell the direction, so a fix
// just after midnight follows one just before it.
bool isEarlierTimeOfDay(double time, double last) {
    constexpr double Day = 86400.0;
    double difference = std::fmod(time - last, Day);
    if (difference <= -Day / 2) difference += Day;
    if (difference > Day / 2) difference -= Day;
    return difference < 0.0;
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr) std::fclose(f);
    }
};

} // namespace

Vessel::Vessel(GPS* g, Gyro* gy, EchoSounder* es, AutoPilot* ap, WeatherStation* ws, PISensor* pi, RUVEK* rv)
    : MovingObject(KindOwnVessel, GeoPos(StartLatitude, StartLongitude, true, 0.0), 0.0, 0.0, 0.0), gps(g), gyro(gy),
      echoSounder(es), autoPilot(ap), weatherStation(ws), piSensor(pi), ruvek(rv),
      ruvekStopwatch(PerformanceCounter::millisecondClock()), fixes(NoInputAgeMs) {
    // No course and no heading until an instrument gives them.
    courseOverGround.valid = false;
    heading.valid = false;
}

Vessel::~Vessel() {
    leaveInstruments();
    const std::vector<VesselObserver*> remaining = observers;
    for (VesselObserver* observer : remaining) observer->detachVessel(this);
    observers.clear();
}

void Vessel::leaveInstruments() {
    // Every instrument the vessel observes must forget it, or it would call a
    // vessel that no longer exists.
    if (gps != nullptr) gps->detachObserver(this);
    if (gyro != nullptr) gyro->detachObserver(this);
    if (echoSounder != nullptr) echoSounder->detachObserver(this);
    if (autoPilot != nullptr) autoPilot->detachObserver(this);
    if (weatherStation != nullptr) weatherStation->detachObserver(this);
    if (piSensor != nullptr) piSensor->detachObserver(this);
    if (ruvek != nullptr) ruvek->detachObserver(this);
}

void Vessel::attachToInstruments() {
    if (gps != nullptr) gps->attachObserver(this);
    if (gyro != nullptr) gyro->attachObserver(this);
    if (echoSounder != nullptr) echoSounder->attachObserver(this);
    if (autoPilot != nullptr) autoPilot->attachObserver(this);
    if (weatherStation != nullptr) weatherStation->attachObserver(this);
    if (piSensor != nullptr) piSensor->attachObserver(this);
    if (ruvek != nullptr) ruvek->attachObserver(this);
}

namespace {

template <class Instrument, class Observer>
void replaceInstrument(Instrument*& held, Instrument* replacement, Observer* observer) {
    if (held == replacement) return;
    if (held != nullptr) held->detachObserver(observer);
    held = replacement;
    if (held != nullptr) held->attachObserver(observer);
}

} // namespace

void Vessel::setGPS(GPS* g) { replaceInstrument(gps, g, static_cast<GPSObserver*>(this)); }
void Vessel::setGyro(Gyro* g) { replaceInstrument(gyro, g, static_cast<GyroObserver*>(this)); }
void Vessel::setEchoSounder(EchoSounder* e) { replaceInstrument(echoSounder, e, static_cast<EchoSounderObserver*>(this)); }
void Vessel::setAutoPilot(AutoPilot* a) { replaceInstrument(autoPilot, a, static_cast<AutoPilotObserver*>(this)); }
void Vessel::setWeatherStation(WeatherStation* w) {
    replaceInstrument(weatherStation, w, static_cast<WeatherStationObserver*>(this));
}
void Vessel::setPISensor(PISensor* p) { replaceInstrument(piSensor, p, static_cast<PISensorObserver*>(this)); }
void Vessel::setRUVEK(RUVEK* r) { replaceInstrument(ruvek, r, static_cast<RUVEKObserver*>(this)); }

void Vessel::newPosition(const GeoPos& p) { notifyPosition(p); }

void Vessel::newFix(const GeoPos& p, const std::optional<double>& utcSecondsOfDay) {
    takePosition(p, true, utcSecondsOfDay);
}

void Vessel::newSpeedAndCourse(const double& speed, const double& course) {
    notifySpeedMadeGood(speed);
    notifyCourseMadeGood(course);
}

void Vessel::newSpeed(const double& speed, const bool& courseKnown) {
    // The course the ship had until now stays its direction.
    rememberDirection();
    notifySpeedMadeGood(speed);
    if (!courseKnown) courseOverGround.valid = false;
}

void Vessel::gyroHeading(const double& h) {
    setHeading(h);
    rememberDirection();
}

void Vessel::autoPilotHeading(const double&) {}

void Vessel::newDepth(const double& depth) { notifyDepth(depth); }

void Vessel::newTrueWind(const double& direction, const double& speed) { setTrueWind(direction, speed); }

void Vessel::newRelativeWind(const double& angle, const double& speed) { setRelativeWind(angle, speed); }

void Vessel::newMeteorologicalData(const WeatherStationValues&) {}

void Vessel::newMeasurement(int number, const double& value) { setMeasurement(number, value); }

void Vessel::setHeading(const double& h) { notifyHeading(h); }

void Vessel::notifyPosition(const GeoPos& p) {
    takePosition(p, gps == nullptr || gps->reckonsByHand(), std::nullopt);
}

void Vessel::takePosition(const GeoPos& p, bool fix, const std::optional<double>& utcSecondsOfDay) {
    // The receiver's own time says which fix is the present: the computer's
    // clock, often wrong on board, is never asked.
    if (fix && utcSecondsOfDay && lastFixTimeOfDay && isEarlierTimeOfDay(*utcSecondsOfDay, *lastFixTimeOfDay)) {
        refuseFix(p, NotCurrentReason::Replayed);
        return;
    }
    // The ship may lie far from where it stood when no fix had come yet: that
    // place is no evidence against the first fix.
    if (fix && !positionOfThisRun) clearPositionFilter();
    // After an outage longer than the filter can bridge its fixes lie behind
    // where the ship sailed meanwhile: a fix where its course and speed took
    // it starts the filter afresh.
    if (fix && !filterWouldAccept(p) && isFixAfterOutage(p)) clearPositionFilter();
    if (!filterPosition(p)) {
        if (fix) refuseFix(p, NotCurrentReason::HeldBack);
        return;
    }
    // The position a GPS hands over when it takes the place of another is where
    // that one left the ship: the run's position stays one of this run.
    positionOfThisRun = positionOfThisRun || fix;
    position.set(p);
    if (fix) {
        fixes.accepted(p, position.stamp);
        refusal.reset();
        const bool reckoned = gps != nullptr && gps->reckonsByHand();
        if (!reckoned) {
            lastFixClockMs = position.stamp;
            if (utcSecondsOfDay) lastFixTimeOfDay = utcSecondsOfDay;
        }
    } else
        fixes.forget();
    for (VesselObserver* o : observers) o->newPosition(position.value);
}

void Vessel::refuseFix(const GeoPos& p, NotCurrentReason reason) {
    fixes.refused();
    double course = 0.0;
    double miles = 0.0;
    position.value.greatCircleCourseDistanceTo(p, course, miles);
    refusal = Refusal{reason, miles, zelvo::platform::clockMs()};
}

bool Vessel::isFixAfterOutage(const GeoPos& p) const {
    if (!lastFixClockMs || (gps != nullptr && gps->reckonsByHand())) return false;
    const long gap = zelvo::platform::clockMs() - *lastFixClockMs;
    if (gap < NoInputAgeMs) return false;
    // Where the last fix and the course and speed the ship had then put it now.
    GeoPos reckoned = position.value;
    if (courseOverGround.valid && speedOverGround > 0.0)
        reckoned = position.value.greatCircleDestination(courseOverGround.value,
                                                         speedOverGround * static_cast<double>(gap) / 3600000.0);
    double course = 0.0;
    double miles = 0.0;
    reckoned.greatCircleCourseDistanceTo(p, course, miles);
    return miles / kMetresToNauticalMiles < KernalSettings::getInstance()->getPositionFilterBufSz();
}

void Vessel::clearPositionFilter() {
    MovingObject::clearPositionFilter();
    fixes.forget();
}

void Vessel::notifySpeedMadeGood(const double& speed) {
    speedOverGround = speed;
    for (VesselObserver* o : observers) o->newSpeedMadeGood(speedOverGround);
}

void Vessel::notifyCourseMadeGood(const double& course) {
    courseOverGround.set(course);
    rememberDirection();
    for (VesselObserver* o : observers) o->newCourseMadeGood(courseOverGround.value);
}

void Vessel::notifyHeading(const double& h) {
    MovingObject::setHeading(h);
    for (VesselObserver* o : observers) o->newHeading(heading.value);
}

void Vessel::notifyDepth(const double& depth) {
    for (VesselObserver* o : observers) o->newDepth(depth);
}

Motion Vessel::currentCourse() const {
    // Dead reckoning moves the position on the GPS's course and speed, however
    // old: they are how the ship moves, for its vector and the approaches too.
    if (gps != nullptr && gps->isDeadReckoning()) return {true, gps->getCourse(), gps->getSpeed()};
    if (isFresh(courseOverGround)) return {true, courseOverGround.value, speedOverGround};
    return {};
}

bool Vessel::hasGyroHeadingNow() const {
    // The heading the gyro kept from the last run is handed over, stamped, when
    // the vessel attaches; the gyro itself knows that no heading came since.
    return gyro != nullptr && gyro->hasCurrentHeading();
}

Motion Vessel::getMotion() const {
    const Motion course = currentCourse();
    if (course.known) return course;
    if (hasGyroHeadingNow()) return {true, heading.value, speedOverGround};
    return {};
}

void Vessel::rememberDirection() const {
    if (hasGyroHeadingNow()) {
        lastDirection = heading.value;
    } else if (const Motion course = currentCourse(); course.known) {
        lastDirection = course.course;
    }
}

double Vessel::getHeadingOrCourse() const {
    rememberDirection();
    return lastDirection;
}

double Vessel::getCourseOrHeading() const {
    if (const Motion course = currentCourse(); course.known) return course.course;
    return getHeadingOrCourse();
}

OwnPosition Vessel::notCurrent(long now, const std::optional<double>& fixAge) const {
    // While the GPS keeps giving fixes that are not taken, the last refusal
    // says why; once they stop, it is the age of the last fix taken.
    if (refusal && !fixes.holdsLatest() && now - refusal->clockMs < NoInputAgeMs)
        return OwnPosition::notCurrent(refusal->reason, position.value, fixAge, refusal->jumpMiles);
    return OwnPosition::notCurrent(lastFixClockMs ? NotCurrentReason::NoFixLately : NotCurrentReason::NoFixThisRun,
                                   position.value, fixAge);
}

OwnPosition Vessel::getOwnPosition() const {
    const long now = zelvo::platform::clockMs();
    std::optional<double> fixAge;
    if (lastFixClockMs) fixAge = static_cast<double>(now - *lastFixClockMs) * 0.001;
    // A position the filter held back while the GPS gave another is not where
    // the ship is, whatever the kind.
    if (!fixes.holdsLatest()) return notCurrent(now, fixAge);
    if (gps != nullptr && gps->reckonsByHand()) {
        // The reckoning moves on between the GPS's steps: at this moment the
        // ship is that much farther along.
        GeoPos reckoned = position.value;
        if (gps->isDeadReckoning() && gps->getSpeed() > 0.0) {
            const double hours = static_cast<double>(now - position.stamp) / 3600000.0;
            if (hours > 0.0) reckoned = position.value.greatCircleDestination(gps->getCourse(), gps->getSpeed() * hours);
        }
        return OwnPosition(PositionQuality::DeadReckoning, position.value, reckoned, fixAge);
    }
    if (now - fixes.latestClockMs() >= NoInputAgeMs) return notCurrent(now, fixAge);
    return OwnPosition(PositionQuality::Fix, position.value, position.value, fixAge);
}

std::optional<GeoPos> Vessel::currentOwnFix() const { return getOwnPosition().currentFix(); }

void Vessel::addObserver(VesselObserver* observer) { observers.push_back(observer); }

// An observer taken off the list also forgets the vessel, whoever removed it, so it
// never reaches the vessel again after the vessel is gone.
void Vessel::removeObserver(VesselObserver* observer) {
    std::erase(observers, observer);
    if (observer != nullptr) observer->detachVessel(this);
}

Polygon2D Vessel::getSymbolOutline() const {
    Polygon2D outline;
    outline.addPoint(0.0, 0.0);
    outline.addPoint(-1.0, -1.0);
    outline.addPoint(2.0, 0.0);
    outline.addPoint(-1.0, 1.0);
    outline.scaleToUnitBox();
    outline.transform(Matrix3x3(1.0, 2.0 / 3.0));
    return outline;
}

Polygon2D Vessel::getHullOutline() const {
    static const double points[15][2] = {{-23, -4}, {-22, -5}, {-19, -6}, {-12, -7}, {7, -7},
                                         {13, -6},  {19, -3},  {23, 0},   {19, 3},   {13, 6},
                                         {7, 7},    {-12, 7},  {-19, 6},  {-22, 5},  {-23, 4}};
    Polygon2D hull;
    for (const auto& p : points) hull.addPoint(p[0], p[1]);
    return hull;
}

std::filesystem::path Vessel::ruvekFilePath() {
    std::string system;
    getSystemPath(system);
    return toNativePath(system) / "RUVEK.txt";
}

void Vessel::setRuVekValues(const double& a, const double& b, const double& c) {
    if (!ruvekFirst && ruvekStopwatch.elapsedSeconds() < 1.0) return;
    ruvekFirst = false;
    ruvekStopwatch.restart();

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(ruvekFilePath().c_str(), "a"));
    if (!file) return;
    const std::string when = formatTimeStamp(TimeStamp());
    // A reading is kept whatever the position, but never beside a place the
    // ship left: a reckoned place says so.
    const OwnPosition own = getOwnPosition();
    std::string where = "no current position";
    if (const std::optional<GeoPos> here = own.current()) {
        where = formatLatLon(here->getLat(), here->getLon(), " ", 8);
        if (own.getQuality() == PositionQuality::DeadReckoning) where += " dead reckoning";
    }
    // One line, one line break.
    const int written = std::fprintf(file.get(), "%s ; %s ; %f ; %f ; %f\n", when.c_str(), where.c_str(), a, b, c);
    const int closed = std::fclose(file.release());
    if (written < 0 || closed != 0)
        throw ZelvoCException(__FILE__, "Vessel::setRuVekValues", __LINE__, "caught an unexpected exception");
}

void Vessel::sternMarkerPoints(GeoPos& a, GeoPos& b, GeoPos& c, GeoPos& d) const {
    const double h = getHeadingOrCourse();
    a = position.value.rhumbDestination(h - 180.0, 0.108);
    b = a.rhumbDestination(h - 90.0, 0.0054);
    c = a.rhumbDestination(h + 90.0, 0.0054);
    d = a.rhumbDestination(h - 180.0, 0.0648);
}

void Vessel::paintSternMarker(QPainter& painter, const ChartView& view) const {
    if (!KernalSettings::getInstance()->getShowSternMarker()) return;
    GeoPos a, b, c, d;
    sternMarkerPoints(a, b, c, d);
    const QPoint v = view.geo2Client(position.value);
    const QPoint pb = view.geo2Client(b);
    const QPoint pc = view.geo2Client(c);
    const QPoint pd = view.geo2Client(d);
    painter.save();
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    painter.drawLine(v, pb);
    painter.drawLine(v, pc);
    painter.setPen(QPen(QColor(23, 153, 111), 1));
    painter.drawLine(pb, pd);
    painter.drawLine(pd, pc);
    painter.drawLine(pc, pb);
    painter.restore();
}

void Vessel::paintSternMarkerGL(const ChartView& view, double f) const {
    if (!KernalSettings::getInstance()->getShowSternMarker()) return;
    GeoPos a, b, c, d;
    sternMarkerPoints(a, b, c, d);
    const QRect client = view.getClientRect();
    auto at = [&](const GeoPos& g) {
        const QPoint p = view.geo2Client(g);
        return QPointF(p.x() - client.width() / 2.0, client.height() / 2.0 - p.y());
    };
    const QPointF v = at(position.value), pa = at(a), pb = at(b), pc = at(c), pd = at(d);
    auto vertex = [](const QPointF& p, double z) { glVertex3d(p.x(), p.y(), z); };

    glPushAttrib(GL_LINE_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    setMovingObjectMaterial();
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_LINE_STIPPLE);
    glLineWidth(3.0f);
    glBegin(GL_LINES);
    glColor3f(0.0f, 0.0f, 0.0f);
    vertex(v, 0.0); vertex(pb, -15.0 * f);
    vertex(v, 0.0); vertex(pc, -15.0 * f);
    glColor3f(colorByteToFloat(23), colorByteToFloat(153), colorByteToFloat(111));
    vertex(pb, -15.0 * f); vertex(pd, -17.0 * f);
    vertex(pc, -15.0 * f); vertex(pd, -17.0 * f);
    for (const QPointF& side : {pb, pc}) {
        vertex(side, -15.0 * f); vertex(pa, -17.5 * f);
        vertex(side, -15.0 * f); vertex(pa, -12.5 * f);
    }
    vertex(pa, -17.5 * f); vertex(pd, -17.0 * f);
    vertex(pa, -12.5 * f); vertex(pd, -17.0 * f);
    glEnd();
    glPopAttrib();
}
