/*
 * Connects depth logging to the depth database: accepted soundings go in through addDepth, after a
 * filter made by createSampleFilter.
 */
#include "DepthLogging/DepthDBLogSink.h"

#include "DepthDB/DepthDB.h"
#include "DepthDB/DepthSampleFilter.h"

namespace {

class DatabaseSampleFilter : public DepthLogSink::SampleFilter {
public:
    bool accept(const double& depth) override { return filter.accept(depth); }

private:
    // Held by value, so each created filter has its own and sensors share no filter state.
    DepthSampleFilter filter;
};

} // namespace

std::unique_ptr<DepthLogSink::SampleFilter> DepthDBLogSink::createSampleFilter() {
    return std::make_unique<DatabaseSampleFilter>();
}

bool DepthDBLogSink::addDepth(double latitude, double longitude, double depth) {
    return DepthDB::getInstance()->addDepth(DepthRecord(latitude, longitude, depth));
}

DepthDBLogSink* registerDepthDBLogSink() {
    // Static, so the registered pointer outlives this call.
    static DepthDBLogSink sink;
    DepthLogSink::setRegistered(&sink);
    return &sink;
}
