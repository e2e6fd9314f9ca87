#pragma once
// A search-and-rescue pattern: a search track laid out on the chart around a
// datum, the position where the search starts. The kernel holds at most one
// active pattern, has the chart window paint it, passes it the chart window's
// mouse events while its edit dialog is open and turns it into the active route
// on command.
//
// Mouse positions are geographic; the chart window is the view that gives their
// window pixels (null when there is no chart window).
#include "Vector2D/GeoPos.h"

#include <cstdint>
#include <vector>

class PlotView;
class QPainter;

class SARPattern {
public:
    // Edit states.
    enum EditState { EditIdle = 0, EditHandleUnderPointer = 1, EditDragging = 2 };
    // The name of the route a pattern becomes.
    static constexpr const char* routeName = "~ SAR ~";

    explicit SARPattern(std::int32_t kind);
    virtual ~SARPattern();
    SARPattern(const SARPattern&) = delete;
    SARPattern& operator=(const SARPattern&) = delete;

    virtual void computeLegs() = 0;
    virtual void paintEditHandles(QPainter& painter, const PlotView& view) = 0;
    virtual void writeToRegistry() const = 0;
    virtual void readFromRegistry() = 0;
    virtual int getCursorId() const = 0;
    // Each returns whether the pattern used the event.
    virtual bool mouseMovingAt(const GeoPos& position, const PlotView* window) = 0;
    virtual bool leftMouseButtonDraggedFrom(const GeoPos& position, const PlotView* window) = 0;
    virtual bool leftMouseButtonDraggingAt(const GeoPos& position, const PlotView* window) = 0;
    virtual bool leftMouseButtonDraggedTo(const GeoPos& position, const PlotView* window) = 0;

    // The pattern's edit dialog is open: only then are the handles drawn and
    // mouse editing allowed.
    bool isBeingEdited() const { return beingEdited; }
    void setBeingEdited(bool edited) { beingEdited = edited; }

    // The search track as one red polyline, with the edit handles while being edited.
    void paintLegs(QPainter& painter, const PlotView& view);
    // Replaces the route "~ SAR ~" by a new route of the leg points and makes it
    // the active route, sailed forwards from the datum. False when there are no
    // leg points or the route could not be stored.
    bool makeActiveRoute();

    // The turning points of the search track in sailing order (computed when needed).
    const std::vector<GeoPos>& getLegs();
    std::int32_t getKind() const { return kind; }
    int getEditState() const { return editState; }

protected:
    void ensureLegs();

    int editState = EditIdle;
    bool beingEdited = false;
    bool legsValid = false;
    std::vector<GeoPos> legs;
    std::int32_t kind;
};

// "Near" on the chart: the squared pixel distance of the two window points is
// below 101.
bool isPointOfInterestNearCursor(int x1, int y1, int x2, int y2);
