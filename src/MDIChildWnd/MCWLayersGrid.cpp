// The grid and the overlays that other parts own: destinations, rulers, area
// selectors, the route sailed with its next-waypoint line, tracks, editors at
// work, the search pattern and the names of the user maps still to be painted.
#include "Exceptions/Logger.h"
#include "FastPlot/FastLine.h"
#include "GuiUtility/APIUtility.h"
#include "MDIChildWnd/ChartTools.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/MCWLayers.h"
#include "RouteManager/RouteManager.h"
#include "Sar/SARPattern.h"
#include "Vector2D/GeoQuad.h"
#include "Vector2D/LatLonText.h"
#include "Vector2D/SystemDatum.h"
#include "Vector2D/UserLineAttributes.h"
#include "Vessel/DestinationMarker.h"
#include "Vessel/Vessel.h"
#include "platform/dialogs/DialogUnits.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdlib>

namespace {

ChartLayerSource* sourceOf(const MCW& window) { return window.getKernal().layerSource; }

POINT toPOINT(const QPoint& p) { return POINT{p.x(), p.y()}; }
QPoint toQPoint(const POINT& p) { return QPoint(p.x, p.y); }

// The grid label precision for a step in degrees: whole degrees, whole
// minutes, or the finest form.
LatLonPrecision gridLabelPrecision(double step) {
    if (step >= 1.0) return 0;
    if (step >= 1.0 / 60.0) return 1;
    return 8;
}

// Text drawn with its top-left corner at the point.
void drawTextAt(QPainter& painter, const QFontMetrics& metrics, const QPoint& topLeft, const QString& text) {
    painter.drawText(QPoint(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

} // namespace

// --- grid ---------------------------------------------------------------------------------

void GridLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintGrid");
    const ChartLayerSource* source = sourceOf(window);
    const PresLib* library = window.getPresLib();
    if (source == nullptr || library == nullptr) return;
    const bool lines = source->getShowGridLines();
    const bool values = source->getShowGridValues();
    if (!lines && !values) return;

    // The grid is laid out at round values of the display datum.
    const RECT client = library->getClientRECT();
    const QPoint corners[] = {{client.right, client.top},
                              {client.left, client.top},
                              {client.left, client.bottom},
                              {client.right, client.bottom}};
    GeoPos shown[4];
    for (int i = 0; i < 4; ++i) shown[i] = SystemDatum::fromWGS84(library->client2Geo(corners[i]));
    const GeoQuad quad(shown[0], shown[1], shown[2], shown[3], 4);

    CanvasPainter painter(target);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QPen linePen = source->getGridLineAttributes().createPen();
    const LogFont logFont = source->getGridValueFont();
    QFont font(QString::fromStdString(zelvo::platform::mapFontFace(logFont.lfFaceName)));
    font.setPixelSize(std::max(1, static_cast<int>(std::labs(logFont.lfHeight))));
    const QFontMetrics metrics(font);
    const COLORREF colour = source->getGridValueColor();
    const QColor labelColour(GetRValue(colour), GetGValue(colour), GetBValue(colour), 200);
    painter.setFont(font);
    const LatLonPrecision precision = gridLabelPrecision(quad.getStep());

    // Draws the segment between the two positions of the display datum, cut to
    // the window along its line; false when the line misses the window.
    const auto drawSegment = [&](const GeoPos& a, const GeoPos& b, POINT& p, POINT& q) {
        p = toPOINT(library->geo2Client(SystemDatum::toWGS84(a)));
        q = toPOINT(library->geo2Client(SystemDatum::toWGS84(b)));
        if (!APIUtility::intersectLineWithRect(p, q, client)) return false;
        if (lines) {
            painter.setPen(linePen);
            painter.drawLine(toQPoint(p), toQPoint(q));
        }
        return true;
    };
    for (const GeoQuadSegment& meridian : quad.getMeridians()) {
        POINT p, q;
        if (!drawSegment(GeoPos(meridian.from, meridian.value), GeoPos(meridian.to, meridian.value), p, q) || !values)
            continue;
        painter.setPen(labelColour);
        drawTextAt(painter, metrics, toQPoint(p.y <= q.y ? p : q),
                   QString::fromStdString(formatLongitude(meridian.value, precision, 'E', 'W')));
    }
    for (const GeoQuadSegment& parallel : quad.getParallels()) {
        POINT p, q;
        if (!drawSegment(GeoPos(parallel.value, parallel.from), GeoPos(parallel.value, parallel.to), p, q) || !values)
            continue;
        painter.setPen(labelColour);
        drawTextAt(painter, metrics, toQPoint(p.x <= q.x ? p : q),
                   QString::fromStdString(formatLatitude(parallel.value, precision, 'N', 'S')));
    }
}

// --- the overlays of other parts --------------------------------------------------------------

void DestinationMarkersLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintDestinationMarkers");
    ChartWindowHost* host = window.getKernal().window;
    const PresLib* library = window.getPresLib();
    if (host == nullptr || library == nullptr) return;
    for (int number = 1; number <= 4; ++number) {
        DestinationMarker* marker = host->getDestinationMarker(number);
        if (marker == nullptr) continue;
        CanvasPainter painter(target);
        marker->paint(painter, *library);
    }
}

void RubberRulersLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintRubberRulers");
    if (window.getRubberRulers().empty()) return;
    CanvasPainter painter(target);
    // A ruler may leave the list while it paints (its observers are told).
    const std::vector<RubberRulerBase*> rulers = window.getRubberRulers();
    for (RubberRulerBase* ruler : rulers) ruler->paint(painter);
}

void AreaSelectorsLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintAreaSelectors");
    if (window.getAreaSelectors().empty()) return;
    CanvasPainter painter(target);
    const std::vector<AreaSelector*> selectors = window.getAreaSelectors();
    for (AreaSelector* selector : selectors) selector->paint(painter);
}

void ActiveRouteLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintActiveRoute");
    const PresLib* library = window.getPresLib();
    if (library == nullptr) return;
    RouteManager* routes = RouteManager::getInstance();
    // A route deleted while sailed is no longer found, and draws nothing.
    const std::unique_ptr<FastLine> route = routes->getRouteLine(routes->getNavigationState().activeRoute);
    if (!route) return;
    CanvasPainter painter(target);
    route->paint(painter, *library, false, false, &pictures);
}

void RouteInfoLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintRouteInfo");
    ChartLayerSource* source = sourceOf(window);
    const PresLib* library = window.getPresLib();
    if (source == nullptr || library == nullptr) return;
    RouteManager* routes = RouteManager::getInstance();
    if (routes->getActiveRoute() == -1) return;
    const RouteNavigationState state = routes->getNavigationState();
    if (!state.dataValid || !routes->getShowNextWpLine()) return;
    const Vessel* vessel = source->getVessel();
    if (vessel == nullptr) return;
    // The line shows the way from where the ship is; from a stale fix it would
    // point the wrong way.
    const std::optional<GeoPos> here = vessel->getOwnPosition().current();
    if (!here) return;
    // An ordinary user line (kind line, id 0): it shows only while user lines are shown.
    FastLine line;
    line.setId(0);
    line.setLineAttributes(routes->getNextWpLineAttributes());
    line.appendPoint(*here);
    line.appendPoint(here->rhumbDestination(state.bearingToNextWp, state.distanceToNextWp));
    CanvasPainter painter(target);
    line.paint(painter, *library, false, false);
}

void ActiveTracksLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintActiveTracks");
    ChartLayerSource* source = sourceOf(window);
    if (source == nullptr || window.getPresLib() == nullptr) return;
    CanvasPainter painter(target);
    source->paintActiveTracks(painter, *window.getPresLib());
}

void ActiveFastObjectsLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintActiveFastObjects");
    const PresLib* library = window.getPresLib();
    if (library == nullptr || window.getFastPlotEditors().empty()) return;
    const GeoPos cursor = library->client2Geo(window.cursorPositionAtPaint());
    CanvasPainter painter(target);
    const std::vector<FastPlotEditor*> editors = window.getFastPlotEditors();
    for (FastPlotEditor* editor : editors) editor->paint(painter, *library, cursor);
}

void ActiveSARPatternLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintActiveSARPattern");
    ChartLayerSource* source = sourceOf(window);
    if (source == nullptr || window.getPresLib() == nullptr) return;
    SARPattern* pattern = source->getActiveSARPattern();
    if (pattern == nullptr) return;
    CanvasPainter painter(target);
    painter.setRenderHint(QPainter::Antialiasing, true);
    pattern->paintLegs(painter, *window.getPresLib());
}

void TaskProgressLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintTaskProgress");
    const ChartLayerSource* source = sourceOf(window);
    if (source == nullptr || !source->getShowUserMapProgress() || window.getPaintQueue().empty()) return;
    const QRect client = window.getPresLib() != nullptr ? window.getPresLib()->getClientRect() : target.rect();
    // Liberation Serif stands in for Times New Roman, with the same metrics.
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(16);
    const QFontMetrics metrics(font);
    CanvasPainter painter(target);
    painter.setFont(font);
    painter.setPen(QColor(255, 0, 0, 200));
    const int bottom = client.y() + client.height();
    int y = bottom - 32;
    for (const std::string& name : window.getPaintQueue()) {
        drawTextAt(painter, metrics, QPoint(client.x(), y), QString::fromStdString(name));
        y -= 16;
    }
}
