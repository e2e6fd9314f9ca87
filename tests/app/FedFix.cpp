#include "FedFix.h"

#include "ProgramStoreKeys.h"

#include "Registry/Registry.h"

#include <cmath>

namespace zelvo::test {

namespace {

double registryDouble(const char* key, const char* name) {
    double value = NAN;
    readRegistryDouble(key, name, value);
    return value;
}

} // namespace

bool gpsSaved(double latitude, double longitude) {
    using storekeys::PrimaryGpsKey;
    return std::abs(registryDouble(PrimaryGpsKey, "lat") - latitude) < 1e-6 &&
           std::abs(registryDouble(PrimaryGpsKey, "lon") - longitude) < 1e-6;
}

bool sailTo(Plotter& plotter, double latitude, double longitude, const std::string& sentence,
            std::chrono::milliseconds limit) {
    const std::string fix = sentence.empty() ? ggaSentence(latitude, longitude) : sentence;
    return waitUntil(
               [&] {
                   feedPlotter(fix);
                   return gpsSaved(latitude, longitude) || !plotter.isRunning();
               },
               limit) &&
           plotter.isRunning();
}

} // namespace zelvo::test
