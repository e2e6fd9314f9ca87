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

// The plotter's next start keeps its log ("log.txt" in its program folder),
// which says when its own position is current; false when it cannot be set.
bool keepProgramLog();
// The plotter's log.
std::string programLog();
// Whether the plotter's log says last that its own position is current.
bool ownPositionCurrent();

// Feeds the fix (a GGA one at the position unless given) until the GPS has
// saved it and the plotter says its own position is current, at most the
// limit: the own ship is there, on a fix it took. (The GPS's saved position
// alone may be the one kept from the last run.) The plotter keeps its log
// (keepProgramLog). False also when the plotter ended.
bool sailTo(Plotter& plotter, double latitude, double longitude, const std::string& sentence,
            std::chrono::milliseconds limit);

} // namespace zelvo::test
