/*
 * Ties an observer to one vessel at a time, leaving the old one before the pointer to it is
 * overwritten.
 */
#include "Vessel/VesselObserver.h"

#include "Vessel/Vessel.h"

VesselObserver::~VesselObserver() {
    if (vessel != nullptr) vessel->removeObserver(this);
}

void VesselObserver::setVessel(Vessel* newVessel) {
    if (vessel != nullptr) vessel->removeObserver(this);
    vessel = newVessel;
    if (vessel != nullptr) {
        vessel->addObserver(this);
        newPosition(vessel->getOwnPosition().lastKnown());
    }
}

void VesselObserver::detachVessel(Vessel* v) {
    if (vessel == v) vessel = nullptr;
}
