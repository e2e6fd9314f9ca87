// Starting and ending the four destinations, each with its panel, and what the
// chart window and the toolbox ask of them.
#include "ZelvoKernal/ZelvoKernal.h"

#include "Panels/DestinationDialog.h"
#include "Vessel/DestinationMarker.h"
#include "Vessel/Vessel.h"

namespace {

bool validNumber(int number) { return number >= 1 && number <= 4; }

} // namespace

bool ZelvoKernal::getDestinationActive(int number) const {
    return validNumber(number) && destinationMarkers[number - 1] != nullptr;
}

void ZelvoKernal::cmStartDestinationMarker(int number, bool atOwnShip) {
    if (!validNumber(number)) return;
    DestinationMarker*& marker = destinationMarkers[number - 1];
    DestinationDialog*& panel = destinationDialogs[number - 1];
    if (marker) {
        delete marker;
        marker = nullptr;
        if (panel) cmOpenDestinationDialog(number);
        return;
    }
    marker = new DestinationMarker(number, vessel);
    if (!panel) {
        // Opening the panel makes it the new marker's observer.
        cmOpenDestinationDialog(number);
    } else {
        marker->addObserver(panel);
        panel->setDestinationMarker(marker);
    }
    // A leg starts where the ship is: without a current position, at the
    // first one to come, never where the ship was last seen.
    if (atOwnShip && vessel) marker->startAtOwnShip();
}

std::array<bool, 4> ZelvoKernal::endActiveDestinations() {
    std::array<bool, 4> active{};
    for (int n = 1; n <= 4; ++n) {
        active[n - 1] = getDestinationActive(n);
        if (active[n - 1]) cmStartDestinationMarker(n, false);
    }
    return active;
}

void ZelvoKernal::restartDestinations(const std::array<bool, 4>& active) {
    for (int n = 1; n <= 4; ++n) {
        if (!active[n - 1] || getDestinationActive(n)) continue;
        cmStartDestinationMarker(n, false);
        if (DestinationMarker* marker = destinationMarkers[n - 1]) marker->resetEditState();
    }
}
