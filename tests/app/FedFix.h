#pragma once
// The own ship's fix fed to the plotter through its feed socket, as a GPS
// receiver sends it, and the plotter's word that it took it.
#include "PlotterProcess.h"

#include <chrono>
#include <string>

namespace zelvo::test {

// Whether the primary GPS has saved that position to the settings store (it
// does so with each fix it takes).
bool gpsSaved(double latitude, double longitude);

// Feeds the fix (a GGA one at the position unless given) until the GPS has
// saved it, at most the limit: the own ship is there. False also when the
// plotter ended.
bool sailTo(Plotter& plotter, double latitude, double longitude, const std::string& sentence,
            std::chrono::milliseconds limit);

} // namespace zelvo::test
