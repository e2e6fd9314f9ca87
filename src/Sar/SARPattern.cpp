#include "Sar/SARPattern.h"

#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/PlotView.h"
#include "RouteManager/RouteManager.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <vector>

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
        const QPen pen(QColor(255, 0, 0, 255), PenWidth);
        // A pattern of many loops at a large scale reaches far beyond the view,
        // and stroking all of it holds the chart for seconds. Only the legs that
        // come within the pen's reach of the view are drawn, with the leg before
        // and after each (so that every corner near the view is joined as in
        // the whole track), whole (a leg cut short would change its direction by
        // the rounding) and as one path: the view gets the pixels of the whole
        // track.
        const double reach = PenWidth + 2.0;
        const QRectF near = QRectF(view.getClientRect()).adjusted(-reach, -reach, reach, reach);
        std::vector<QPointF> points;
        points.reserve(legs.size());
        for (const GeoPos& point : legs) points.push_back(QPointF(view.geo2Client(point)));
        // Whether the leg from point i - 1 to point i comes near the view.
        std::vector<bool> nearView(points.size(), false);
        for (std::size_t i = 1; i < points.size(); ++i) nearView[i] = reaches(points[i - 1], points[i], near);
        QPainterPath path;
        bool drawing = false;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const bool drawn = nearView[i] || nearView[i - 1] || (i + 1 < points.size() && nearView[i + 1]);
            if (drawn) {
                if (!drawing) path.moveTo(points[i - 1]);
                path.lineTo(points[i]);
            }
            drawing = drawn;
        }
        painter.save();
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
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
