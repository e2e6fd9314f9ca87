#pragma once
// One other vessel or station on the chart: a radar (ARPA) target numbered by the
// radar, or an AIS station numbered by its MMSI. On top of a moving object it
// keeps its bearing and range from the own ship, its tracking status and name,
// the AIS reports last received, its closest point of approach and the collision
// alarm. The ARPA/AIS instrument creates, updates and deletes targets.
#include "AISReceiver/AISMessages.h"
#include "Vessel/MovingObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Arpa;
class ArpaTargetObserver;

class ArpaTarget : public MovingObject {
public:
    // Where a new target stands until its first accepted fix.
    static constexpr double StartLatitude = 55.0476;
    static constexpr double StartLongitude = 10.5939;

    // Gaps between two places shorter than a fix stays current the position
    // filter bridges by itself: a target moves far less than its acceptance in
    // them. After a longer one (an outage of the own fix) that it cannot
    // bridge, it starts afresh from a place the target's own motion explains.
    static constexpr long FilterBridgeMs = 15000;

    enum TargetType { RadarTarget = 0, AISTarget = 1 };
    enum Status { StatusAcquiring = 0, StatusTracking = 1, StatusLost = 2 };
    enum AISStationType { StationUnknown = 0, StationClassA = 1, StationClassB = 2, StationBase = 3, StationAidToNavigation = 4 };

    ArpaTarget(std::int32_t id, Arpa* owner);
    // Removes the target's collision alarm and makes its observers forget it.
    ~ArpaTarget() override;

    // Unit outlines, bow towards +x: a square with a bow point for base stations,
    // a triangle otherwise.
    Polygon2D getSymbolOutline() const override;
    Polygon2D getHullOutline() const override;

    std::int32_t getId() const { return id; }
    std::int32_t getStatus() const { return status; }
    // Degrees true from the own ship: the radar's figure of its last report, or
    // measured from the own ship to where the target is placed. Meaningful only
    // with hasBearingAndRange.
    const double& getBearing() const { return bearing; }
    // Nautical miles from the own ship, as the bearing.
    const double& getRange() const { return range; }
    // Bearing, range and so the approach are known: a radar target's from its
    // reports; an AIS target's while the own position is current, a fix or the
    // navigator's dead reckoning (else it lies where it reports itself, at no
    // known distance, and raises no alarm).
    bool hasBearingAndRange() const { return targetType != AISTarget || measured; }
    // The target has a place on the chart: an AIS target from its first report
    // with a position, a radar target once a report was placed from a current
    // own position. Until then it is neither drawn nor recorded.
    bool hasPlace() const override { return placed; }
    const std::string& getName() const { return name; }
    // Nautical miles, signed by the side the target passes on.
    const double& getCPA() const { return cpa; }
    // Hours; negative when the closest point lies behind. Meaningful only while
    // isTCPAValid.
    const double& getTCPA() const { return tcpa; }
    // False while no approach was computed or given, and while the target moves as
    // the own ship does (both at rest, say): its range never changes.
    bool isTCPAValid() const { return tcpaValid; }
    // Program clock (ms) of the last update.
    long getLastUpdateTime() const { return lastUpdateTime; }
    long getCreationTime() const { return creationTime; }
    // Degrees, the course over ground; meaningful only while hasCourse.
    const double& getCourse() const { return courseOverGround.value; }
    // The target's reports gave its course / its speed: AIS reports may carry
    // "not available" instead (COG 360, SOG 102.3), and aids to navigation and base
    // stations report none.
    bool hasCourse() const { return courseOverGround.valid; }
    bool hasSpeed() const { return speedAvailable; }
    // Known course and speed; aids to navigation and base stations are known to
    // stay where they are. A target whose course or speed is not available counts
    // as at rest, the cautious reading for its approach.
    Motion getMotion() const override;

    // The identity of the first position report that carries a valid MMSI (class
    // A, base station, class B, aid to navigation), else that of the class A report.
    const AIS_IdentityGroup& getAISPositionReport() const;
    // The same chosen by a valid country.
    const AIS_IdentityGroup& getAISCountry() const;

    // Stamps the last update time, except for StatusLost: a lost report is not an
    // update.
    void setStatus(std::int32_t status);
    // The target at range (nautical miles) on bearing (degrees true) from the own
    // ship, as the radar measured it now: taken at once, and the target placed
    // there from the own ship where the instrument can tell where the own ship
    // stood (Arpa::placeFromOwnShip).
    void setBearingAndRange(const double& bearing, const double& range);
    // Places the target at the position it had at the program clock (ms) of its
    // report, unless the position filter rejects it; false then, and nothing
    // changed. Its track recorders hear of it.
    bool placeAt(const GeoPos& candidate, long reportClockMs);
    // An AIS report's position: the target placed there and, while the own
    // position is current, measured from it.
    void setReportedPosition(const GeoPos& reported);
    // Course and heading := course; speed over ground := speed.
    void setCourseAndSpeed(const double& course, const double& speed);
    // As far as a report gives them; one not given is not available from now on
    // (and a speed not available is 0). The heading follows a given course.
    void setCourseAndSpeed(const std::optional<double>& course, const std::optional<double>& speed);
    // Nothing while the user fixed the name.
    void setName(const std::string& name);
    void notifyAISDetails(const std::string& details);
    // The radar's approach (TCPA in hours); checks the collision alarm.
    void setCPAAndTCPA(const double& cpa, const double& tcpa);
    // The approach from the own ship's current position, course (degrees) and speed
    // (knots) and the target's current position, course and speed; checks the
    // collision alarm and tells the target windows when it changed noticeably.
    // While the radar gives the approach (radarCPA) its distance and time stand and
    // only the side on which the target passes is taken from this computation.
    // A target the own position cannot measure (see followOwnShip) is taken at its
    // bearing and range; without them nothing is known of its approach. The own
    // position is none while it is not current.
    void computeCPA(const std::optional<GeoPos>& ownPosition, const double& ownCourse, const double& ownSpeed);
    // One step between reports: the target moved on from its last reported
    // position by its own course and speed for the time since (an aid to
    // navigation or a target at rest stays), its bearing and range taken from the
    // own ship's present position, then computeCPA. The own position (none while
    // it is not current) measures an AIS target while it is current, a radar
    // target once the radar's last report placed it and while it is current;
    // else a radar target keeps the radar's figures and an AIS target has none.
    // The target windows
    // hear of it once when any of the figures changed noticeably. Neither a fix
    // nor an update: the target's observers and its time of last update are
    // untouched.
    void followOwnShip(const std::optional<GeoPos>& ownPosition, const double& ownCourse, const double& ownSpeed);
    // Raises or clears the collision alarm from the current approach and the limits
    // "cpa limit" and "tcpa limit".
    void checkCollisionAlarm();
    // Vessels only: AIS base stations and aids to navigation raise no collision alarm.
    bool raisesCollisionAlarm() const;

    void setStaticData(const AIS_Message_5& report) { staticData = report; }
    void setAidToNavigationReport(const AIS_Message_21& report) { aidToNavigationReport = report; }
    void setClassBReport(const AIS_Message_18& report) { classBReport = report; }

    // Appends without a test for duplicates; calls nothing.
    void attachObserver(ArpaTargetObserver* observer);
    // Removes every entry equal to it.
    void detachObserver(ArpaTargetObserver* observer);

    // The tool tip: "Target no:\t<id>" for radar targets, the AIS description for
    // AIS targets.
    std::string getDescription() const;
    // Station type line (class A, class B, base station), MMSI, name and country.
    std::string getAISDescription() const;

    // The symbol of size s at window point p for direction and up direction
    // (degrees); empty for aids to navigation.
    std::vector<QPointF> getSymbolPolygon(int size, const QPoint& p, const double& direction,
                                          const double& upDirection) const;
    // The picture of an aid to navigation by its type; a null image otherwise.
    QImage getSymbolBitmap() const;
    // The bitmap resource of an aid type.
    static int aidTypeBitmapResource(int aidType);

    // MovingObject's hooks for drawing targets.
    bool getTargetPresentation(TargetPresentation& info) const override;
    std::vector<QPointF> getTargetSymbolPolygon(int size, const QPoint& p, double direction,
                                                double upDirection) const override;
    QImage getTargetSymbolBitmap() const override;

    // --- read and set directly by the instrument, the windows and the symbols ---
    std::int32_t targetType = RadarTarget;
    std::int32_t aisStationType = StationUnknown;
    // Kept while the user's name stands; the rename command sets and clears it.
    bool nameFixedByUser = false;
    bool collisionAlarm = false;
    // The AIS watch-list alarm: 0 none, 1 raised, 2 acknowledged in the target list.
    std::int32_t aisWatchState = 0;
    // Selected in the target list or its information window is active: the chart
    // frames the target.
    bool highlighted = false;
    // The last TTM carried CPA and TCPA: the kernel does not compute them.
    bool radarCPA = false;
    bool informationWindow = false;
    // Order of creation in this run, from 0.
    std::int32_t sequenceNumber = 0;
    AIS_Message_1 classAReport;
    AIS_Message_4 baseStationReport;
    AIS_Message_5 staticData;
    AIS_Message_18 classBReport;
    AIS_Message_19 message19;
    AIS_Message_21 aidToNavigationReport;

private:
    // The own position, current here and in the instrument, measures where the
    // target is placed.
    bool isMeasuredFromOwnShip(const std::optional<GeoPos>& ownPosition) const;
    // Computes the approach of the target at that bearing and range and checks
    // the alarm; true when the change is noticeable.
    bool updateApproach(double targetBearing, double targetRange, const double& ownCourse, const double& ownSpeed);
    // Where the target is now / at a moment by its last report and its motion since.
    GeoPos deadReckonedPosition() const;
    GeoPos reckonedPositionAt(long clockMs) const;
    // A place after a gap lies within the position filter's acceptance of where
    // the target's own motion took it: the target, not a jump to another echo.
    bool isPlausibleAfterGap(const GeoPos& candidate, long reportClockMs) const;
    // The present position becomes the point the target moves on from.
    void settleDeadReckoning();

    std::int32_t id;
    std::string name;
    long lastUpdateTime;
    long creationTime;
    std::int32_t status = StatusAcquiring;
    Arpa* owner;
    double bearing = 0.0;
    double range = 0.0;
    // An AIS target's bearing and range were measured from a current own position.
    bool measured = false;
    bool placed = false;
    double cpa = 0.0;
    double tcpa = 0.0;
    bool tcpaValid = false;
    bool speedAvailable = false;
    // The last reported position and the program clock (ms) of the report.
    GeoPos reportedPosition;
    long reportTick;
    // Program clock (ms) of the radar's last report, and of the report that last
    // placed the target.
    long radarTick = 0;
    long placedTick = -1;
    std::vector<ArpaTargetObserver*> observers;
};
