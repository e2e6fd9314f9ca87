#include "Sar/SARPattern.h"

#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/PlotView.h"
#include "RouteManager/RouteManager.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

SARPattern::SARPattern(std::int32_t kind) : kind(kind) {}

SARPattern::~SARPattern() = default;

void SARPattern::ensureLegs() {
    if (legsValid) return;
    computeLegs();
    legsValid = true;
}

const std::vector<GeoPos>& SARPattern::getLegs() {
    ensureLegs();
    return legs;
}

void SARPattern::paintLegs(QPainter& painter, const PlotView& view) {
    ensureLegs();
    if (!legs.empty()) {
        QPolygon polyline;
        for (const GeoPos& point : legs) polyline << view.geo2Client(point);
        painter.save();
        painter.setPen(QPen(QColor(255, 0, 0, 255), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(polyline);
        painter.restore();
    }
    if (beingEdited) paintEditHandles(painter, view);
}

bool SARPattern::makeActiveRoute() {
    ensureLegs();
    if (legs.empty()) return false;
    RouteManager* manager = RouteManager::getInstance();
    // Only the first route of that name is replaced; a route the navigator
    // renamed is kept.
    for (const RouteEntry& route : manager->getRoutes()) {
        if (route.routeName == routeName) {
            manager->deleteRoute(route.routeId);
            break;
        }
    }
    FastLine line;
    line.setId(-1);
    line.setLineType(LINE_TYPE_ROUTE);
    for (const GeoPos& point : legs) line.appendPointData(FastLinePointData(point));
    if (!FastPlotDB::addFastLine(FastPlotDB::routeMapName, line)) return false;
    manager->setActiveRoute(line.getId());
    manager->setRouteName(line.getId(), routeName);
    // A search starts at its datum and sails every leg, in order: from near some
    // later turning point the nearest waypoint would skip the legs before it.
    manager->startSailingAtFirstWaypoint();
    return true;
}

bool isPointOfInterestNearCursor(int x1, int y1, int x2, int y2) {
    const long long dx = static_cast<long long>(x1) - x2;
    const long long dy = static_cast<long long>(y1) - y2;
    return dx * dx + dy * dy < 101;
}
