#pragma once
// The rubber rulers' observer interface and the face of a ruler that its
// observers use. The chart's rubber ruler implements ObservedRubberRuler and
// reports to its observers; the ruler panels observe it.
class GeoPos;
class RubberRulerObserver;

class ObservedRubberRuler {
public:
    // 0 for ruler 1, 1 for ruler 2.
    virtual int getIndex() const = 0;
    // Adds the observer once and reports both end points and the bearing and
    // distance to it at once.
    virtual void attachObserver(RubberRulerObserver* observer) = 0;
    virtual void detachObserver(RubberRulerObserver* observer) = 0;

protected:
    ~ObservedRubberRuler() = default;
};

class RubberRulerObserver {
public:
    explicit RubberRulerObserver(ObservedRubberRuler* observed) : ruler(observed) {}
    virtual ~RubberRulerObserver() = default;
    RubberRulerObserver(const RubberRulerObserver&) = delete;
    RubberRulerObserver& operator=(const RubberRulerObserver&) = delete;

    // WGS 84.
    virtual void newStartPoint(const GeoPos& position) = 0;
    virtual void newEndPoint(const GeoPos& position) = 0;
    // Degrees, nautical miles (in this order).
    virtual void newDistanceAndBearing(double bearing, double distance) = 0;

    ObservedRubberRuler* getRubberRuler() const { return ruler; }
    // The ruler clears it when it goes before its observers.
    void setRubberRuler(ObservedRubberRuler* observed) { ruler = observed; }

protected:
    ObservedRubberRuler* ruler;
};
