#include "MDIChildWnd/ChartPlacementGuide.h"

#include "FastPlot/FastLine.h"
#include "MDIChildWnd/MCW.h"
#include "RouteManager/RouteManager.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using zelvo::platform::ClearBand;
using zelvo::platform::KeepClear;

namespace {

double lengthOf(const QPointF& d) { return std::hypot(d.x(), d.y()); }

// The screen pixels of the water the ship sails into: from its position along
// its course as far as its vector reaches, the distance it makes good in the
// vector time the navigator set (6 minutes unless changed), to the chart's edge
// with infinite vectors; drawn or not, that is the look-ahead he chose. At
// least MinimumAhead pixels, in the direction the ship is drawn with when its
// motion is not known. Empty when the chart shows no direction.
std::optional<QLineF> wayAhead(const Vessel& vessel, const PresLib& library, const QPointF& offset) {
    const GeoPos& position = vessel.getOwnPosition().lastKnown();
    const Motion motion = vessel.getMotion();
    const double direction = motion.known ? motion.course : vessel.getHeadingOrCourse();
    const double speed = motion.known ? motion.speed : 0.0;
    // A line this long reaches past the chart's edge in any direction.
    const double toEdge = distanceToFarthestWindowCorner(position, library);
    const StaticMovingObjectSettings* settings = StaticMovingObjectSettings::getInstance();
    const double vector =
        settings->getInfiniteVectors() ? toEdge : std::min(toEdge, settings->getVectorLength() / 60.0 * speed);
    const QPointF at = QPointF(library.geo2Client(position));
    const QPointF edge = QPointF(library.geo2Client(position.greatCircleDestination(direction, toEdge))) - at;
    if (lengthOf(edge) <= 0.0) return std::nullopt;
    const double reach = lengthOf(QPointF(library.geo2Client(position.greatCircleDestination(direction, vector))) - at);
    const double pixels = std::max(reach, static_cast<double>(ChartPlacementGuide::MinimumAhead));
    return QLineF(at + offset, at + offset + edge * (pixels / lengthOf(edge)));
}

// The route still to sail: from the ship (when there is one) to the next
// waypoint and on to the last one in the sailing direction; all of the route in
// that direction while no next waypoint is chosen; nothing once the route has
// ended or when there is none. With how many of its first legs are the ones
// the navigator reads next: the leg the ship sails and the next one (only the
// next one when the ship is not known; none before a next waypoint is chosen).
struct StillToSail {
    std::vector<GeoPos> positions;
    int nextLegs = 0;
};

StillToSail routeStillToSail(const Vessel* vessel) {
    RouteManager* routes = RouteManager::getInstance();
    const RouteNavigationState state = routes->getNavigationState();
    if (state.activeRoute == -1 || state.routeEnded) return {};
    // A route deleted while sailed is no longer found.
    const std::unique_ptr<FastLine> line = routes->getRouteLine(state.activeRoute);
    if (!line) return {};
    const int count = line->getNumberOfPoints();
    const int step = state.sailBackwards ? -1 : 1;
    int index = state.nextWp;
    StillToSail route;
    if (index >= 0 && index < count) {
        route.nextLegs = 1;
        if (vessel) {
            route.positions.push_back(vessel->getOwnPosition().lastKnown());
            route.nextLegs = 2;
        }
    } else {
        index = state.sailBackwards ? count - 1 : 0;
    }
    for (; index >= 0 && index < count; index += step) route.positions.push_back(line->getPointPos(index));
    return route;
}

} // namespace

ChartPlacementGuide::ChartPlacementGuide(const MCW& window) : chart(window) {
    zelvo::platform::setPlacementGuide(this);
}

ChartPlacementGuide::~ChartPlacementGuide() {
    // A newer chart window's guide stays.
    const zelvo::platform::PlacementGuide* current = zelvo::platform::setPlacementGuide(nullptr);
    if (current != this) zelvo::platform::setPlacementGuide(current);
}

std::optional<QRect> ChartPlacementGuide::chartArea() const {
    if (!chart.isVisible() || chart.width() <= 0 || chart.height() <= 0) return std::nullopt;
    return QRect(chart.mapToGlobal(QPoint(0, 0)), chart.size());
}

KeepClear ChartPlacementGuide::keepClear() const {
    KeepClear bands;
    const PresLib* library = chart.getPresLib();
    if (!library) return bands;
    const QPointF offset = QPointF(chart.mapToGlobal(QPoint(0, 0)));
    ChartLayerSource* source = chart.getKernal().layerSource;
    const Vessel* vessel = source ? source->getVessel() : nullptr;
    const bool shipShown = vessel && chart.rect().contains(library->geo2Client(vessel->getOwnPosition().lastKnown()));
    if (shipShown) {
        const QPointF at = QPointF(library->geo2Client(vessel->getOwnPosition().lastKnown())) + offset;
        bands.push_back({at, at, static_cast<double>(OwnShipReach), ClearBand::OwnShip});
        if (const std::optional<QLineF> ahead = wayAhead(*vessel, *library, offset))
            bands.push_back({ahead->p1(), ahead->p2(), static_cast<double>(OwnShipReach), ClearBand::OwnShip});
    }

    const StillToSail still = routeStillToSail(vessel);
    std::vector<QPointF> route;
    for (const GeoPos& position : still.positions)
        route.push_back(QPointF(library->geo2Client(position)) + offset);
    // Leg by leg in the order they are sailed: the next ones, then the rest
    // counted from the first beyond them.
    const auto legBand = [&still](const QPointF& from, const QPointF& to, int leg) {
        const bool next = leg < still.nextLegs;
        return ClearBand{from, to, static_cast<double>(RouteReach), next ? ClearBand::NextLegs : ClearBand::Route,
                         next ? 0 : leg - still.nextLegs};
    };
    if (route.size() == 1) bands.push_back(legBand(route[0], route[0], 0));
    for (std::size_t i = 1; i < route.size(); ++i)
        bands.push_back(legBand(route[i - 1], route[i], static_cast<int>(i - 1)));
    return bands;
}
