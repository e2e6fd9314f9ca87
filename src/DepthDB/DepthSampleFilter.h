#pragma once
// Decides whether an echo-sounder depth may be logged. Two stages, both set in
// the depth database's settings: the limit filter accepts only depths within a
// fixed range; the error filter refuses a depth that deviates by more than a
// percentage from the oldest of the recent depths it remembers (optionally only
// those of the last interval). Depths refused by the error filter are remembered
// like accepted ones; depths refused by the limit filter are not.
#include "Utility/JulianDate.h"
#include "Utility/TimeStamp.h"

#include <deque>

struct DepthSample {
    // The depth, made now.
    explicit DepthSample(double depth);
    DepthSample(double depth, const TimeStamp& time);

    double depth;
    TimeStamp time;
};

class DepthSampleFilter {
public:
    // Remembers no depth yet; the capacity follows the "error filter samples" setting.
    DepthSampleFilter();
    virtual ~DepthSampleFilter();

    // True when the depth (metres) may be stored.
    bool accept(const double& depth);

    unsigned int getCapacity() const { return capacity; }
    // Newest first.
    const std::deque<DepthSample>& getSamples() const { return ring; }

protected:
    // The current local time (tests set their own).
    virtual JulianDate now() const;

private:
    void applyCapacitySetting();
    void trimToBelowCapacity();

    unsigned int capacity = 10;
    std::deque<DepthSample> ring;
};

// True when a is later than b, comparing year, month, day, hour, minute, second.
bool isLaterThan(const TimeStamp& a, const TimeStamp& b);
