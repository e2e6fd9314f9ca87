#pragma once
// Told of every new heading of a gyro or compass.
class GyroObserver {
public:
    virtual ~GyroObserver() {}
    // Degrees in [0, 360).
    virtual void newHeading(const double& heading) = 0;
};
