#pragma once
// A rubber ruler: the bearing and distance between two positions placed on the
// chart with the mouse, along the rhumb line or the great circle as the ruler's
// setting says. It lives on a chart window, which offers it the left button and
// the pointer moves and paints it; it tells its observers (the ruler panels)
// every change of its ends, bearing and distance.
//
// A new ruler follows the pointer as a point until the first click fixes the
// start; the end then follows the pointer until the second release fixes it;
// afterwards either end can be grabbed and, past a 10-pixel threshold, dragged.
#include "MDIChildWnd/ChartTools.h"
#include "Panels/RubberRulerObserver.h"
#include "Vector2D/GeoPos.h"

#include <memory>
#include <vector>

class FastLine;

class RubberRuler : public RubberRulerBase, public ObservedRubberRuler {
public:
    enum State {
        NotPlaced = 0,
        StartPlaced,
        StartGrabbed,
        DraggingStart,
        EndGrabbed,
        DraggingEnd,
        Complete,
    };

    // Index 0 is ruler 1, 1 ruler 2: they choose the settings. Attaches itself
    // to the window (when not null).
    RubberRuler(MCW* window, int index);
    // Detaches from its window and leaves its observers without a ruler.
    ~RubberRuler() override;
    RubberRuler(const RubberRuler&) = delete;
    RubberRuler& operator=(const RubberRuler&) = delete;

    int getIndex() const override { return index; }
    void attachObserver(RubberRulerObserver* observer) override;
    void detachObserver(RubberRulerObserver* observer) override;

    // Moves the ruler to another window (either may be null).
    void setMCW(MCW* newWindow);
    void forgetMCW() override { window = nullptr; }
    MCW* getMCW() const { return window; }

    // Bearing, distance and line anew, when an end or the mode changed.
    void recalculate();
    void notifyObservers();
    void swapPoints();
    // Whether the position's client point lies within 5 pixels of an end of a
    // complete ruler; the answer also decides whether the ends are marked.
    bool isNearEndPoint(const GeoPos& position);

    int getState() const override { return state; }
    bool mouseMove(const QPoint& point) override;
    bool leftButtonDown(const QPoint& point) override;
    bool leftButtonUp(const QPoint& point) override;
    bool complete() override;
    void paint(QPainter& painter) override;

    const GeoPos& getStart() const { return start; }
    const GeoPos& getEnd() const { return end; }
    // Degrees in [0, 360) and nautical miles, as last calculated.
    double getBearing() const { return bearing; }
    double getDistance() const { return distance; }
    bool isGreatCircleMode() const { return greatCircle; }
    const FastLine* getLine() const { return line.get(); }

private:
    bool modeSetting() const;
    GeoPos toGeo(const QPoint& point) const;
    bool isNear(const QPoint& point, const GeoPos& position) const;
    // The end moved: recalculate and tell the observers.
    void changed();

    bool hover = false;
    int index;
    MCW* window;
    QPoint pressPoint;
    int state = NotPlaced;
    GeoPos start;
    GeoPos end;
    double bearing = 0.0;
    double distance = 0.0;
    std::unique_ptr<FastLine> line;
    bool dirty = false;
    bool greatCircle;
    std::vector<RubberRulerObserver*> observers;
};
