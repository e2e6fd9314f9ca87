#pragma once
// The depth database as the place where the depth sensor of the instruments
// stores its soundings: each sensor gets the database's sample filter, and every
// sounding it accepts becomes a user sounding (type 0) appended with
// DepthDB::addDepth. The program registers it once at start:
//
//   registerDepthDBLogSink();
#include "Instrument/DepthLogSink.h"

class DepthDBLogSink : public DepthLogSink {
public:
    // A DepthSampleFilter, reading the filter settings of the database.
    std::unique_ptr<SampleFilter> createSampleFilter() override;
    // DepthDB::getInstance, then DepthDB::addDepth of a new record.
    bool addDepth(double latitude, double longitude, double depth) override;
};

// Registers the one process-wide sink with the instruments (idempotent) and returns it.
DepthDBLogSink* registerDepthDBLogSink();
