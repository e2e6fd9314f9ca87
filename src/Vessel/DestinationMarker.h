#pragma once
// One of the four destinations the navigator places on the chart, with a start
// point from which the destination line is drawn. It follows the own vessel and
// keeps the rhumb-line bearing and distance from the vessel to the destination
// and the time to go at the present speed, and tells them to its observers.
//
// The chart window offers mouse events: a new marker hangs on the pointer until
// the button is released; afterwards the destination and the start point can be
// picked up and dragged. Values are kept below
// "SOFTWARE\Zelvo\Zelvo-C III\Destination Marker <n>" when the marker is deleted
// and come back with the next marker of that number.
#include "Vector2D/GeoPos.h"
#include "Vessel/VesselObserver.h"

#include <QImage>

#include <string>
#include <vector>

class ChartView;
class DestinationMarkerObserver;
class QPainter;

class DestinationMarker : public VesselObserver {
public:
    enum EditState { Placing = 0, DraggingDestination = 1, DraggingStart = 2, Idle = 3 };
    // A point is hit within this many pixels.
    static constexpr int HitRadius = 5;

    DestinationMarker(int number, Vessel* vessel);
    // Leaves the vessel, clears the observers' back pointers and stores the values.
    ~DestinationMarker() override;

    // VesselObserver
    void newPosition(const GeoPos& position) override;
    void newSpeedMadeGood(const double& speed) override;
    void newCourseMadeGood(const double& course) override;
    void newHeading(const double& heading) override;
    void newDepth(const double& depth) override;

    void setDestination(const GeoPos& position);
    void setStartPosition(const GeoPos& position);
    // The leg starts where the ship is: at once while its position is
    // current, else at the first current position to come. Until then the
    // marker has no start, draws no line from one and gives no leg to steer.
    void startAtOwnShip();
    bool hasStartPosition() const { return startKnown; }
    // The next paint uses it; nobody is told.
    void setFollowVessel(bool follow) { followVessel = follow; }
    bool getFollowVessel() const { return followVessel; }

    void recompute();
    void notifyObservers();
    // Appends the observer and tells it the present values at once.
    void addObserver(DestinationMarkerObserver* observer);
    void removeObserver(DestinationMarkerObserver* observer);

    // Whether the pointer is on the destination or on the start point (the start
    // point only while the line does not follow the vessel); both hits are kept.
    bool hitTest(const GeoPos& pointer, const ChartView& view);
    // True when the marker used the event.
    bool mouseMove(const GeoPos& pointer, const ChartView& view);
    bool mouseDown(const GeoPos& pointer, const ChartView& view);
    bool mouseUp(const GeoPos& pointer, const ChartView& view);
    // Ends placing or dragging; true when one was under way.
    bool stopEditing();
    void resetEditState() { editState = Idle; }

    void paint(QPainter& painter, const ChartView& view);

    int getNumber() const { return number; }
    const std::string& getRegistryKey() const { return registryKey; }
    const GeoPos& getDestination() const { return destination; }
    const GeoPos& getStartPosition() const { return startPosition; }
    const GeoPos& getVesselPosition() const { return vesselPosition; }
    double getSpeedOverGround() const { return speedOverGround; }
    // Bearing, distance and time to go are worked from a current own position
    // (always without a vessel, where they come from positions given).
    bool hasCurrentFigures() const;
    double getBearing() const { return bearing; }
    double getDistance() const { return distance; }
    double getTimeToGo() const { return timeToGo; }
    int getEditState() const { return editState; }
    bool isDestinationHit() const { return destinationHit; }
    bool isStartHit() const { return startHit; }
    const QImage& getBitmap() const { return bitmap; }

    // The picture of marker n (a 32 x 32 flag; magenta made see-through): its pole
    // foot stands 7 pixels from the left and 30 from the top.
    static QImage createBitmap(int number);

private:
    int number;
    std::string registryKey;
    GeoPos destination;
    bool followVessel = false;
    GeoPos startPosition;
    // The start is a place: given, kept from the last marker of the number, or
    // where the ship was; not one the ship was only last seen at.
    bool startKnown = true;
    GeoPos vesselPosition;
    double speedOverGround = 0.0;
    double bearing = 0.0;
    double distance = 0.0;
    double timeToGo = -1.0;
    int editState = Placing;
    QImage bitmap;
    bool destinationHit = false;
    bool startHit = false;
    std::vector<DestinationMarkerObserver*> observers;
};
