#pragma once
// Told of the own vessel's accepted positions, course and speed over ground,
// heading and depth. An observer that attaches through setVessel gets the
// vessel's position at once; it leaves its vessel when destroyed, and a vessel
// being destroyed makes its observers forget it.
class GeoPos;
class Vessel;

class VesselObserver {
public:
    VesselObserver() = default;
    // Removes the observer from its vessel, if any.
    virtual ~VesselObserver();
    VesselObserver(const VesselObserver&) = delete;
    VesselObserver& operator=(const VesselObserver&) = delete;

    virtual void newPosition(const GeoPos& position) = 0;
    // Degrees.
    virtual void newCourseMadeGood(const double& course) = 0;
    // Knots.
    virtual void newSpeedMadeGood(const double& speed) = 0;
    // Degrees.
    virtual void newHeading(const double& heading) = 0;
    // The depth exactly as the echo sounder reported it.
    virtual void newDepth(const double& depth) = 0;

    // Leaves the current vessel, records the new one, joins it (when not null) and
    // then takes its current position through newPosition.
    void setVessel(Vessel* vessel);
    // Forgets the vessel when it is the recorded one.
    void detachVessel(Vessel* vessel);
    Vessel* getVessel() const { return vessel; }

protected:
    Vessel* vessel = nullptr;
};
