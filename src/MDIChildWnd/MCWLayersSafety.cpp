// The light sectors and the safety layer. Bearings turn into screen angles as
// bearing - up direction - 90, clockwise from the x axis; a painter path's arcs
// count counter-clockwise, hence the negated angles.
#include "Exceptions/Logger.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/MCWLayers.h"
#include "Vector2D/AngleSectorSet.h"
#include "Vessel/Vessel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Adds the pie round the centre from the screen angle over the sweep (degrees,
// clockwise).
void addPie(QPainterPath& path, const QPointF& centre, double radius, double startAngle, double sweep) {
    path.moveTo(centre);
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius), -startAngle, -sweep);
    path.closeSubpath();
}

// The pie in the box from the screen angle over the sweep (degrees, clockwise);
// the painter's pies count counter-clockwise in sixteenths of a degree.
void drawPie(QPainter& painter, const QRectF& box, double startAngle, double sweep) {
    painter.drawPie(box, static_cast<int>(std::lround(-startAngle * 16.0)), static_cast<int>(std::lround(-sweep * 16.0)));
}

// The drawing colour of a light's colour code (RGB), alpha apart.
QColor lightColour(int code, int alpha) {
    switch (code) {
    case 1: return QColor(0xFF, 0xD3, 0x00, alpha);
    case 2: return QColor(0x00, 0x87, 0x08, alpha);
    case 3: return QColor(0xDB, 0x00, 0x08, alpha);
    default: return QColor(0, 0, 0, alpha);
    }
}

// As the last key or pointer event told it: asking the X server would hold the
// GUI thread for a round trip at every paint.
bool keyboardCtrlHeld() { return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier); }

} // namespace

// --- light sectors ---------------------------------------------------------------------------

LightSectorsLayer::LightSectorsLayer(std::function<bool()> held)
    : ctrlHeld(held ? std::move(held) : std::function<bool()>(keyboardCtrlHeld)) {}

void LightSectorsLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintLightSectors");
    const KernalSettings* settings = KernalSettings::getInstance();
    const PresLib* library = window.getPresLib();
    if (!settings->getShowLightSectors() || library == nullptr || window.getLightSectors().empty()) return;
    const int alpha = (255 - settings->getTransparencyLightSectors() * 256 / 100) & 0xFF;

    GeoPos observer;
    if (ctrlHeld()) {
        observer = window.client2Geo(window.cursorPositionAtPaint());
    } else {
        ChartLayerSource* source = window.getKernal().layerSource;
        const Vessel* vessel = source != nullptr ? source->getVessel() : nullptr;
        if (vessel == nullptr) return;
        // The sectors seen from a place the ship left would tell the wrong
        // lights.
        const std::optional<GeoPos> here = vessel->getOwnPosition().current();
        if (!here) return;
        observer = *here;
    }

    const double radius = settings->getPixelRadiusLightSectors();
    const double up = library->getUpDir();
    CanvasPainter painter(target);
    for (const LightSector& sector : window.getLightSectors()) {
        if (!sector.isVisibleFrom(observer, true)) continue;
        const double from = sector.startBearing - up;
        const double to = sector.endBearing - up;
        const double sweep = to < from ? to - from + 360.0 : to - from;
        const QPointF centre(library->geo2Client(sector.position));
        const QRectF box(centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius);
        const QColor colour = lightColour(sector.colourCode, alpha);
        // Outlined, then filled over the outline's inner half.
        painter.setPen(QPen(colour, 3));
        painter.setBrush(Qt::NoBrush);
        drawPie(painter, box, from - 90.0, sweep);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        drawPie(painter, box, from - 90.0, sweep);
    }
}

// --- safety -----------------------------------------------------------------------------------

void SafetyNavInfoLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintSafetyNavInfo");
    const KernalSettings* settings = KernalSettings::getInstance();
    const PresLib* library = window.getPresLib();
    const bool objects = settings->getSafetyDepthShowDangerObjects();
    const bool sectors = settings->getSafetyDepthShowDangerSectors();
    // The guard sector alone does not open the layer.
    if ((!objects && !sectors) || library == nullptr) return;

    SafetyNavInfo& info = window.getSafetyNavInfo();
    const double up = library->getUpDir();
    const QPoint origin = library->geo2Client(info.origin);
    const QPoint rim = library->geo2Client(info.origin.rhumbDestination(up, info.range));
    const double radius = APIUtility::pointDistance(POINT{origin.x(), origin.y()}, POINT{rim.x(), rim.y()});
    const double a0 = up + 90.0;

    CanvasPainter painter(target);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (settings->getSafetyDepthShowGuardZone()) {
        const double angle = settings->getSafetyDepthSectorAngle();
        painter.setPen(settings->getSafetyDepthGuardZoneLineSettings().createPen());
        painter.setBrush(Qt::NoBrush);
        drawPie(painter, QRectF(origin.x() - radius, origin.y() - radius, 2.0 * radius, 2.0 * radius),
                info.course - angle / 2.0 - a0, angle);
    }
    if (objects) {
        const QPen outline(QColor(0xFF, 0x00, 0x00), 3);
        const QColor fill(0xA3, 0x00, 0x00, 0x3F);
        for (const GeoPos& object : info.dangerObjects) {
            const QPoint p = library->geo2Client(object);
            const QRectF circle(p.x() - 15, p.y() - 15, 30, 30);
            painter.setPen(outline);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(circle);
        }
    }
    if (sectors) {
        QPainterPath danger;
        danger.setFillRule(Qt::WindingFill);
        // Each merged sector runs clockwise from its first bearing to its second,
        // over as much as 360 degrees.
        for (const AngleSector& sector : info.dangerSectors.getMergedSectors())
            addPie(danger, QPointF(origin), radius, sector.first - a0, sectorSweep(sector));
        painter.setPen(QPen(QColor(0xA3, 0x00, 0x00), 1));
        painter.setBrush(QColor(0xA3, 0x00, 0x00, 0x30));
        painter.drawPath(danger);
    }
}
