#pragma once
// The own ship. It observes the seven instrument kinds (GPS, gyro, autopilot,
// echo sounder, weather station, trawl sensors, modem), keeps what they report
// and tells its own observers of accepted positions, course, speed, heading and
// depth. It appends the modem readings to "RUVEK.txt" in the program folder and
// draws the stern marker.
//
// The kernel creates the vessel with the instruments it has (any may be null) and
// attaches it to them (attachToInstruments). When it replaces or deletes an
// instrument, it first tells the vessel through the matching setter, so that the
// vessel never holds an instrument that no longer exists.
#include "Instrument/AutoPilotObserver.h"
#include "Instrument/EchoSounderObserver.h"
#include "Instrument/GPSObserver.h"
#include "Instrument/GyroObserver.h"
#include "Instrument/OwnShipFix.h"
#include "Instrument/PISensorObserver.h"
#include "Instrument/RUVEKObserver.h"
#include "Instrument/WeatherStationObserver.h"
#include "Utility/ZelvoTimer.h"
#include "Vessel/FixTrail.h"
#include "Vessel/MovingObject.h"

#include <filesystem>
#include <optional>
#include <vector>

class AutoPilot;
class EchoSounder;
class GPS;
class Gyro;
class PISensor;
class RUVEK;
class VesselObserver;
class WeatherStation;

// How good the own position is.
enum class PositionQuality {
    // A fix the vessel's filter accepted, the GPS's latest, younger than the
    // GPS's "no input" age of 15 s (without a GPS, a position given within it).
    Fix,
    // The navigator's dead reckoning: a position entered by hand, moved on by
    // the course and speed given, or at rest without them; current for as long
    // as dead reckoning is chosen.
    DeadReckoning,
    // A fix gone stale, a fix the filter held back, a fix older than the last
    // one taken, or none in this run.
    NotCurrent
};

// Why the own position is not current.
enum class NotCurrentReason {
    None,
    // No fix has come in this run.
    NoFixThisRun,
    // The last fix is older than a fix stays current.
    NoFixLately,
    // The GPS's latest fix lies too far from where the ship was: the position
    // filter holds it back.
    HeldBack,
    // The GPS's latest fix is stamped earlier than the last fix taken: a
    // receiver replaying the past.
    Replayed
};

// The own position as a reading: where the ship is only while that is known.
class OwnPosition {
public:
    OwnPosition() = default;
    OwnPosition(PositionQuality quality, const GeoPos& lastKnown, const GeoPos& current,
                std::optional<double> lastFixAgeSeconds)
        : quality(quality), lastKnownPosition(lastKnown), currentPosition(current),
          fixAgeSeconds(lastFixAgeSeconds) {}
    // Not current, for the reason; jumpMiles: how far the fix held back lies
    // from where the ship was.
    static OwnPosition notCurrent(NotCurrentReason reason, const GeoPos& lastKnown,
                                  std::optional<double> lastFixAgeSeconds, double jumpMiles = 0.0) {
        OwnPosition own(PositionQuality::NotCurrent, lastKnown, lastKnown, lastFixAgeSeconds);
        own.why = reason;
        own.jump = jumpMiles;
        return own;
    }

    PositionQuality getQuality() const { return quality; }
    bool isCurrent() const { return quality != PositionQuality::NotCurrent; }
    // Only for a position that is not current; None otherwise.
    NotCurrentReason reason() const { return isCurrent() ? NotCurrentReason::None : why; }
    // Nautical miles from where the ship was to the fix held back; 0 for any
    // other reason.
    double jumpMiles() const { return reason() == NotCurrentReason::HeldBack ? jump : 0.0; }
    // Where the ship is: a fix, or the navigator's reckoning moved on to now;
    // none while the position is not current.
    std::optional<GeoPos> current() const {
        return isCurrent() ? std::optional<GeoPos>(currentPosition) : std::nullopt;
    }
    // A fix that is current: what is measured (a sounding) is placed only there,
    // never at a reckoned place.
    std::optional<GeoPos> currentFix() const {
        return quality == PositionQuality::Fix ? std::optional<GeoPos>(currentPosition) : std::nullopt;
    }
    // Where the ship was last put, current or not: only for drawing the ship
    // and keeping it in sight, never for a figure, a mark or a record.
    GeoPos lastKnown() const { return lastKnownPosition; }
    // Seconds since the last fix of this run; none before the first.
    std::optional<double> lastFixAgeSeconds() const { return fixAgeSeconds; }

private:
    PositionQuality quality = PositionQuality::NotCurrent;
    GeoPos lastKnownPosition;
    GeoPos currentPosition;
    std::optional<double> fixAgeSeconds;
    NotCurrentReason why = NotCurrentReason::NoFixThisRun;
    double jump = 0.0;
};

// The gyro and the autopilot both report a heading through a newHeading of the
// same form; these two give each its own name in the vessel.
class VesselGyroObserver : public GyroObserver {
public:
    void newHeading(const double& heading) final { gyroHeading(heading); }

protected:
    virtual void gyroHeading(const double& heading) = 0;
};

class VesselAutoPilotObserver : public AutoPilotObserver {
public:
    void newHeading(const double& heading) final { autoPilotHeading(heading); }

protected:
    virtual void autoPilotHeading(const double& heading) = 0;
};

class Vessel : public GPSObserver,
               public VesselGyroObserver,
               public VesselAutoPilotObserver,
               public EchoSounderObserver,
               public WeatherStationObserver,
               public PISensorObserver,
               public RUVEKObserver,
               public OwnShipFixSource,
               public MovingObject {
public:
    // Where a new vessel stands until its first fix: 56.7125 N, 8.2152 E.
    static constexpr double StartLatitude = 56.7125;
    static constexpr double StartLongitude = 8.2152;
    // A fix stays current for as long as the GPS counts it as input (its "no
    // input" age, GPS::NoneAge).
    static constexpr long FixLifetimeMs = 15000;

    Vessel(GPS* gps, Gyro* gyro, EchoSounder* echoSounder, AutoPilot* autoPilot, WeatherStation* weatherStation,
           PISensor* piSensor, RUVEK* ruvek);
    // Leaves every instrument it holds, makes every observer forget it.
    ~Vessel() override;

    // Attaches the vessel to every instrument it holds; each reports its current
    // values at once (the modem excepted).
    void attachToInstruments();
    // Leave the old instrument (when any), hold the new one and attach to it (when
    // not null). Call before the old instrument is deleted.
    void setGPS(GPS* gps);
    void setGyro(Gyro* gyro);
    void setEchoSounder(EchoSounder* echoSounder);
    void setAutoPilot(AutoPilot* autoPilot);
    void setWeatherStation(WeatherStation* weatherStation);
    void setPISensor(PISensor* piSensor);
    void setRUVEK(RUVEK* ruvek);
    GPS* getGPS() const { return gps; }

    // GPSObserver: the position the GPS holds as the vessel attaches, or where
    // the navigator's reckoning moved on to.
    void newPosition(const GeoPos& position) override;
    // A fix (or a position set by hand). One stamped earlier than the last fix
    // taken is refused: a receiver replaying the past.
    void newFix(const GeoPos& position, const std::optional<double>& utcSecondsOfDay) override;
    void newSpeedAndCourse(const double& speed, const double& course) override;
    // The course made good stays as it was while the GPS still knows it, and is
    // no longer current when the GPS has none.
    void newSpeed(const double& speed, const bool& courseKnown) override;
    // EchoSounderObserver
    void newDepth(const double& depth) override;
    // WeatherStationObserver: winds are kept; no observer is told of them.
    void newTrueWind(const double& direction, const double& speed) override;
    void newRelativeWind(const double& angle, const double& speed) override;
    void newMeteorologicalData(const WeatherStationValues& values) override;
    // PISensorObserver
    void newMeasurement(int measurementNo, const double& value) override;
    // RUVEKObserver: appends one line to "RUVEK.txt", at most one a second.
    void setRuVekValues(const double& a, const double& b, const double& c) override;

    // MovingObject: stores the heading and tells the observers.
    void setHeading(const double& heading) override;
    Polygon2D getSymbolOutline() const override;
    Polygon2D getHullOutline() const override;
    // The direction the ship is drawn in and sails its route by: the heading
    // while the gyro gives one now, else the current course (as getMotion takes
    // it), else the last of these the ship had in this run; north before it had
    // any. Never a heading no instrument gave in this run, such as the one the
    // gyro kept from the last run and hands over when the vessel attaches.
    double getHeadingOrCourse() const override;
    // The same with the current course first.
    double getCourseOrHeading() const override;
    // How the ship moves now: the current course, that is the course over ground
    // while it is at most 20 s old or, while the GPS dead-reckons, the course and
    // speed it reckons with (typed in by hand, say); else the heading while the
    // gyro gives one now, with the speed over ground; else not known.
    Motion getMotion() const override;

    // Filters the position; an accepted one is stored and told to every
    // observer. Without a GPS a position given stands for a fix; with one, only
    // the navigator's reckoning does: the position the GPS hands over when the
    // vessel attaches (kept from the last run, or its default) is no fix and
    // does not hold back the first fix.
    void notifyPosition(const GeoPos& position);
    // A position set by hand comes next: the ship did not sail to it from the
    // last fix, so nothing between them is placed from the two.
    void clearPositionFilter() override;
    // The own position with how good it is: the one way to read it, so that
    // nothing takes a stale position for where the ship is.
    OwnPosition getOwnPosition() const;
    // Where the own ship stood at a moment (program clock, ms) between its last
    // two fixes, when its position was current from the one to the other: what
    // is placed from the own ship by bearing and range (radar targets) is
    // placed from there once the fix after the measurement has come. None for
    // a moment the fixes do not enclose so.
    std::optional<GeoPos> currentPositionAt(long clockMs) const { return fixes.positionAt(clockMs); }
    // OwnShipFixSource: the position while it is a current fix.
    std::optional<GeoPos> currentOwnFix() const override;
    void notifySpeedMadeGood(const double& speed);
    void notifyCourseMadeGood(const double& course);
    void notifyHeading(const double& heading);
    void notifyDepth(const double& depth);

    const double& getSpeedMadeGood() const { return speedOverGround; }
    const double& getCourseMadeGood() const { return courseOverGround.value; }

    // Appends without a test for duplicates.
    void addObserver(VesselObserver* observer);
    // Removes every entry equal to it.
    void removeObserver(VesselObserver* observer);
    const std::vector<VesselObserver*>& getObservers() const { return observers; }

    // The stern marker 200 m astern, while the kernel's stern-marker flag is on.
    void paintSternMarker(QPainter& painter, const ChartView& view) const;
    void paintSternMarkerGL(const ChartView& view, double verticalFactor) const;

    // The file the modem readings go to.
    static std::filesystem::path ruvekFilePath();

private:
    // The position alone says nothing of its age: getOwnPosition reads it.
    using MovingObject::getPosition;
    using MovingObject::getStampedPosition;

    // The position from a GPS (or given): a fix, or a position that is none
    // (the one the GPS kept from its last run); utc: the fix's own time.
    void takePosition(const GeoPos& position, bool fix, const std::optional<double>& utcSecondsOfDay);
    // The GPS's latest fix is not taken, for the reason.
    void refuseFix(const GeoPos& fix, NotCurrentReason reason);
    // Not current: the reason the last refusal gave while refused fixes keep
    // coming, else the age of the last fix.
    OwnPosition notCurrent(long now, const std::optional<double>& fixAge) const;

    // A, B, C, D of the stern marker (rhumb lines from the position).
    void sternMarkerPoints(GeoPos& a, GeoPos& b, GeoPos& c, GeoPos& d) const;
    void leaveInstruments();
    // A fix after the position went stale that lies within the position
    // filter's acceptance of where the last fix, course and speed put the
    // ship: the filter's older fixes are no evidence against it.
    bool isFixAfterOutage(const GeoPos& fix) const;
    // The current course with the speed made good on it; not known without one.
    Motion currentCourse() const;
    // The gyro has given a heading within its own time limit.
    bool hasGyroHeadingNow() const;
    // Keeps the direction of getHeadingOrCourse as the ship's last one while
    // heading or course is current.
    void rememberDirection() const;

    // The gyro's heading goes to setHeading; the autopilot's is not used.
    void gyroHeading(const double& heading) override;
    void autoPilotHeading(const double& heading) override;

    GPS* gps;
    Gyro* gyro;
    EchoSounder* echoSounder;
    AutoPilot* autoPilot;
    WeatherStation* weatherStation;
    PISensor* piSensor;
    RUVEK* ruvek;
    std::vector<VesselObserver*> observers;
    ZelvoTimer ruvekStopwatch;
    // The last direction the ship had in this run, for when neither a heading nor
    // a course is current: a course that drops out leaves the ship pointing
    // where it went. Kept as the direction is read and as readings arrive.
    mutable double lastDirection = 0.0;
    // No modem line has been attempted yet.
    bool ruvekFirst = true;
    // A fix (or a position given without a GPS) was taken in this run.
    bool positionOfThisRun = false;
    // Program clock (ms) of the last fix of this run.
    std::optional<long> lastFixClockMs;
    // The fixes accepted lately, which tell whether the position is current.
    FixTrail fixes;
    // The receiver's time (seconds after midnight UTC) of the last fix taken
    // that carried one.
    std::optional<double> lastFixTimeOfDay;
    // Why the GPS's latest fix was not taken, and when.
    struct Refusal {
        NotCurrentReason reason = NotCurrentReason::HeldBack;
        double jumpMiles = 0.0;
        long clockMs = 0;
    };
    std::optional<Refusal> refusal;
};
