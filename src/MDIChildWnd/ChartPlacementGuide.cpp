#include "MDIChildWnd/ChartPlacementGuide.h"

#include "MDIChildWnd/MCW.h"
#include "Vessel/Vessel.h"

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

std::optional<QRect> ChartPlacementGuide::keepClearArea() const {
    const PresLib* library = chart.getPresLib();
    ChartLayerSource* source = chart.getKernal().layerSource;
    Vessel* vessel = source ? source->getVessel() : nullptr;
    if (!library || !vessel) return std::nullopt;
    const QPoint at = library->geo2Client(vessel->getPosition());
    if (!chart.rect().contains(at)) return std::nullopt;
    const QPoint centre = chart.mapToGlobal(at);
    return QRect(centre.x() - OwnShipReach, centre.y() - OwnShipReach, 2 * OwnShipReach, 2 * OwnShipReach);
}
