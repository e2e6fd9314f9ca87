/*
 * Converts between degrees and the engine's 32-bit angles, and supplies a fallback engine whose
 * set-up calls and tide waves throw EngineError, so the caller gets a message to show.
 */
#include "platform/Cm93Engine.h"

#include <cmath>

namespace cm93 {

namespace {
constexpr double kUnitsPerDegree = 4294967296.0 / 360.0;
} // namespace

std::int32_t deg2nrm(double degrees) {
    // Rounded in 64 bits and then cut to 32, so angles past the range wrap by whole turns: 190
    // degrees comes out as -170, and 180 as -180.
    const auto units = static_cast<std::int64_t>(std::llround(degrees * kUnitsPerDegree));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(units));
}

double nrm2deg(std::int32_t value) { return value * (360.0 / 4294967296.0); }

GeoRect GeoRect::world() { return GeoRect{-2147483647, -1073741824, 2147483647, 1073741824}; }

// No wrap at 180 degrees: a rectangle with x1 greater than x2 contains no point.
bool GeoRect::contains(const GeoPoint& p) const { return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }

std::unique_ptr<Dictionary> NoChartEngine::openDictionary(const std::string&, const std::string&) {
    throw EngineError("no CM93 chart engine is installed");
}

std::unique_ptr<Presentation> NoChartEngine::openPresentation(Dictionary&, const std::string&, const std::string&) {
    throw EngineError("no CM93 chart engine is installed");
}

std::unique_ptr<Session> NoChartEngine::openDatabase(Dictionary&, const std::string&, std::uint32_t,
                                                     const std::string&) {
    throw EngineError("no CM93 chart engine is installed");
}

std::unique_ptr<TideWave> NoChartEngine::createTideWave(int, int, const std::string&, const std::string&) {
    throw EngineError("no CM93 tide data are installed");
}

Engine& installedEngine() {
    // Static, so a reference to it stays valid after the call.
    static NoChartEngine none;
    return ScopedEngine::installedOr(none);
}

} // namespace cm93
