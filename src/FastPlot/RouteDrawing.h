#pragma once
// What line painting needs of the route manager, which lies in a higher layer:
// the active route with its navigation state, and the route display settings
// with their pens and label font. The route manager registers a source at start;
// without one no route is active and routes are drawn without decorations.
#include "Vector2D/GeoPos.h"

#include <QBrush>
#include <QFont>
#include <QPen>

#include <cstdint>

struct RouteDrawingState {
    std::int32_t activeRoute = -1;
    bool sailBackwards = false;
    // The current leg starts at ghostPos instead of at a waypoint.
    bool useGhostPos = false;
    GeoPos ghostPos;
    std::int32_t nextWp = -1;
    GeoPos nextWpPos;
    std::int32_t prevWp = -1;
};

struct RouteDrawingSettings {
    bool showWpNumber = true;
    bool showDirDist = true;
    bool showWpAlarmDist = true;
    bool showXteLimits = true;
    // Nautical miles.
    double wpAlarmDist = 0.5;
    double xteLimit = 0.33;
    QPen alarmDistPen;
    QPen nextWpLinePen;
    QPen portXteLimitPen;
    QPen stbXteLimitPen;
    QFont labelFont;
    QBrush labelBrush;
    // Unit and decimals of the leg distances (those of the map cursor).
    int distanceUnit = 4;
    int distanceDecimals = -1;
};

class RouteDrawingSource {
public:
    virtual ~RouteDrawingSource() = default;
    virtual RouteDrawingState getNavigationState() const = 0;
    virtual RouteDrawingSettings getDrawingSettings() const = 0;
};

// Registers (or with null removes) the source; the caller keeps it alive.
void setRouteDrawingSource(const RouteDrawingSource* source);
const RouteDrawingSource* getRouteDrawingSource();
