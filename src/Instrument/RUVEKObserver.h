#pragma once
// Told of every reading of the modem instrument.
class RUVEKObserver {
public:
    virtual ~RUVEKObserver() {}
    // Modulation up, modulation down, signal-to-noise ratio.
    virtual void setRuVekValues(const double& a, const double& b, const double& c) = 0;
};
