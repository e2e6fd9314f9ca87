#pragma once
// Told of a destination marker's position, the bearing and distance to it from
// the own vessel and the time to go at the present speed. The destination panel
// is one.
class DestinationMarker;
class GeoPos;

class DestinationMarkerObserver {
public:
    DestinationMarkerObserver() = default;
    // Leaves its marker, if any.
    virtual ~DestinationMarkerObserver();
    DestinationMarkerObserver(const DestinationMarkerObserver&) = delete;
    DestinationMarkerObserver& operator=(const DestinationMarkerObserver&) = delete;

    virtual void newDestination(const GeoPos& destination) = 0;
    // Degrees, nautical miles.
    virtual void newBearingAndDistance(const double& bearing, const double& distance) = 0;
    // Hours; -1 when the vessel does not move.
    virtual void newTimeToGo(const double& hours) = 0;

    // Sets or clears (null) the marker watched; the marker calls it.
    void setDestinationMarker(DestinationMarker* m) { marker = m; }
    DestinationMarker* getDestinationMarker() const { return marker; }

protected:
    DestinationMarker* marker = nullptr;
};
