#include "Sar/SARPattern.h"

#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/PlotView.h"
#include "RouteManager/RouteManager.h"

#include <QPainter>
#include <QLineF>
#include <QPen>

#include <algorithm>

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

namespace {

// Whether the segment comes into the rectangle (edges included).
bool reaches(const QPointF& a, const QPointF& b, const QRectF& rect) {
    double from = 0.0, to = 1.0;
    const QPointF d = b - a;
    // Each side of the rectangle keeps what lies within it of the segment.
    const auto keep = [&](double towards, double room) {
        if (towards == 0.0) return room >= 0.0;
        const double t = room / towards;
        if (towards < 0.0) from = std::max(from, t);
        else to = std::min(to, t);
        return from <= to;
    };
    return keep(-d.x(), a.x() - rect.left()) && keep(d.x(), rect.right() - a.x()) && keep(-d.y(), a.y() - rect.top()) &&
           keep(d.y(), rect.bottom() - a.y());
}

} // namespace

void SARPattern::paintLegs(QPainter& painter, const PlotView& view) {
    ensureLegs();
    if (!legs.empty()) {
        constexpr int PenWidth = 3;
        QPen pen(QColor(255, 0, 0, 255), PenWidth);
        pen.setCapStyle(Qt::SquareCap);
        // A pattern of many loops at a large scale reaches far beyond the view,
        // and stroking all of it holds the chart for seconds; stroking many
        // nearby legs as one path costs hundreds of milliseconds more in the
        // outline's crossings. Each leg is its own line (the square caps close
        // the corners), and only the legs that come within the pen's reach of
        // the view are drawn, whole (a leg cut short would change its direction
        // by the rounding): the view gets the pixels of the whole track drawn
        // leg by leg.
        const double reach = PenWidth + 2.0;
        const QRectF near = QRectF(view.getClientRect()).adjusted(-reach, -reach, reach, reach);
        painter.save();
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        QPointF from(view.geo2Client(legs.front()));
        for (std::size_t i = 1; i < legs.size(); ++i) {
            const QPointF to(view.geo2Client(legs[i]));
            if (reaches(from, to, near)) painter.drawLine(QLineF(from, to));
            from = to;
        }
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
