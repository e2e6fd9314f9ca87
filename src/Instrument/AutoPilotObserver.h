#pragma once
// Told of every heading the autopilot reports.
class AutoPilotObserver {
public:
    virtual ~AutoPilotObserver() {}
    // Degrees in [0, 360).
    virtual void newHeading(const double& heading) = 0;
};
