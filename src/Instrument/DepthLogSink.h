#pragma once
// Where the depth sensor stores its soundings: the depth database, a higher
// layer, implements this and registers itself.
#include <memory>

class DepthLogSink {
public:
    // The database's filter of incoming echo-sounder depths, one per sensor.
    class SampleFilter {
    public:
        virtual ~SampleFilter() = default;
        // False when the depth is to be refused.
        virtual bool accept(const double& depth) = 0;
    };

    virtual ~DepthLogSink() = default;
    virtual std::unique_ptr<SampleFilter> createSampleFilter() = 0;
    // Stores one sounding (WGS 84 degrees, metres below the surface); false when
    // it could not be stored.
    virtual bool addDepth(double latitude, double longitude, double depth) = 0;

    // The registered sink, or none.
    static DepthLogSink* getRegistered();
    // Not owned; null unregisters.
    static void setRegistered(DepthLogSink* sink);
};
