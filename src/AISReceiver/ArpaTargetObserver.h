#pragma once
// Told of one target's accepted positions, speed, name and AIS details (the
// target track recorder is one). The target calls nothing when the observer
// attaches; a deleted target clears its observers' target pointer without
// calling them. An observer leaves its target when destroyed.
#include <string>

class ArpaTarget;
class GeoPos;

class ArpaTargetObserver {
public:
    ArpaTargetObserver() = default;
    virtual ~ArpaTargetObserver();
    ArpaTargetObserver(const ArpaTargetObserver&) = delete;
    ArpaTargetObserver& operator=(const ArpaTargetObserver&) = delete;

    virtual void newPosition(const GeoPos& position) = 0;
    // Degrees; targets never call it.
    virtual void newCourseMadeGood(const double& course) = 0;
    // Knots.
    virtual void newSpeedMadeGood(const double& speed) = 0;
    virtual void newName(const std::string& name) = 0;
    virtual void setAISDetails(const std::string& details) = 0;

    // Leaves the current target (when any), keeps the new one and attaches to it
    // (when not null).
    void setTarget(ArpaTarget* target);
    ArpaTarget* getTarget() const { return target; }

protected:
    ArpaTarget* target = nullptr;

private:
    friend class ArpaTarget;
    // The target is being deleted.
    void targetDeleted() { target = nullptr; }
};
