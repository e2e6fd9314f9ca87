#pragma once
// Told of every measurement of the trawl sensors.
class PISensorObserver {
public:
    virtual ~PISensorObserver() {}
    // Metres; the number says which sensor (-1 when called at attach).
    virtual void newMeasurement(int measurementNo, const double& value) = 0;
};
