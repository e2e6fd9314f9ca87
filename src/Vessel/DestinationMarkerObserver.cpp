/*
 * Takes a dying observer off its marker's list, so that the marker never calls a deleted object.
 */
#include "Vessel/DestinationMarkerObserver.h"

#include "Vessel/DestinationMarker.h"

DestinationMarkerObserver::~DestinationMarkerObserver() {
    if (marker != nullptr) marker->removeObserver(this);
}
