/*
 * Feeds the plotter one position sentence over and over and judges from outside, by the settings
 * store and the log file, whether it was taken.
 */
#include "FedFix.h"

#include "ProgramStoreKeys.h"

#include "Registry/Registry.h"
#include "support/TestEnv.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace zelvo::test {

namespace {

double registryDouble(const char* key, const char* name) {
    // If the read leaves this NAN in place, the comparisons in gpsSaved come out false, so such a
    // value matches no position.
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

bool keepProgramLog() { return writeRegistryBool(storekeys::KernalSettingsKey, "log enabled", true); }

std::string programLog() {
    std::ifstream in(programDir() / "log.txt");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ownPositionCurrent() {
    const std::string log = programLog();
    const std::size_t current = log.rfind("own position current");
    const std::size_t notCurrent = log.rfind("no current own position");
    // The later of the two phrases decides; a log holding neither, or one that cannot be opened,
    // gives false.
    return current != std::string::npos && (notCurrent == std::string::npos || current > notCurrent);
}

bool sailTo(Plotter& plotter, double latitude, double longitude, const std::string& sentence,
            std::chrono::milliseconds limit) {
    const std::string fix = sentence.empty() ? ggaSentence(latitude, longitude) : sentence;
    // An ended plotter stops the wait early, and the check after it turns that into false.
    return waitUntil(
               [&] {
                   feedPlotter(fix);
                   return (gpsSaved(latitude, longitude) && ownPositionCurrent()) || !plotter.isRunning();
               },
               limit) &&
           plotter.isRunning();
}

} // namespace zelvo::test
