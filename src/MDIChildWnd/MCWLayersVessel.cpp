// The layers of the own ship, the targets, the ARPA cursor, the cursor lines,
// the zoom box, the selection marks and the hover picture.
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "Exceptions/Logger.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/UserPlotSettings.h"
#include "GuiUtility/APIUtility.h"
#include "GuiUtility/PaintProbe.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/MCWLayers.h"
#include "Vector2D/NavigationMath.h"
#include "Vessel/Vessel.h"
#include "platform/dialogs/BitmapResources.h"

#include <QPainter>
#include <QPainterPath>

#include <climits>
#include <cmath>
#include <vector>

namespace {

// Drawn without smoothing: every pixel is white or the red of the mark, so
// nothing of the white that goes transparent stays as a fringe.
QImage drawLostPositionPicture() {
    QImage picture(19, 26, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0));
    // The hook: an arch over the top, the right side coming down and in to the stem.
    QPainterPath hook;
    hook.moveTo(2, 7);
    hook.cubicTo(2, 0, 17, 0, 17, 7);
    hook.cubicTo(17, 11, 14, 12, 12, 14);
    hook.lineTo(11, 18);
    hook.lineTo(7, 18);
    hook.lineTo(7, 14);
    hook.cubicTo(8, 11, 13, 10, 13, 7);
    hook.cubicTo(13, 3, 6, 3, 6, 7);
    hook.closeSubpath();
    painter.drawPath(hook);
    // The dot.
    painter.drawRect(7, 21, 4, 4);
    return picture;
}

const PresLib* libraryOf(const MCW& window) { return window.getPresLib(); }

ChartLayerSource* vesselSourceOf(const MCW& window) { return window.getKernal().layerSource; }

POINT vesselPOINT(const QPoint& p) { return POINT{p.x(), p.y()}; }

} // namespace

void registerChartBitmaps() {
    if (zelvo::platform::loadBitmapResource(LostPositionBitmap).isNull())
        zelvo::platform::registerBitmapResource(LostPositionBitmap, drawLostPositionPicture());
}

void paintCornerMark(QPainter& painter, const QPoint& p) {
    painter.drawRect(QRect(p.x() - 5, p.y() - 5, 10, 10));
    painter.drawLine(p.x() - 5, p.y() - 5, p.x() + 5, p.y() + 5);
    painter.drawLine(p.x() - 5, p.y() + 5, p.x() + 5, p.y() - 5);
}

// --- own ship -------------------------------------------------------------------------

void VesselsLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintVessels");
    // The window checks autohome right after this layer.
    if (ChartLayerSource* source = vesselSourceOf(window)) paintVessel(target, window, source->getVessel());
}

void VesselsLayer::paintVessel(const ChartCanvas& target, MCW& window, Vessel* vessel) {
    ZELVO_TRACE("MCW::paintVessel");
    const PresLib* library = libraryOf(window);
    if (vessel == nullptr || library == nullptr) return;
    CanvasPainter painter(target);
    vessel->paint(painter, *library);
    vessel->paintSternMarker(painter, *library);
    // Lost whenever the ship's position is not current, whatever the reason: a
    // fix held back or replayed as much as none at all. The navigator's
    // reckoning is current and is drawn as the ship.
    const OwnPosition own = vessel->getOwnPosition();
    if (own.isCurrent()) return;
    if (lostPosition.isNull()) {
        registerChartBitmaps();
        lostPosition = zelvo::platform::loadBitmapResource(LostPositionBitmap).convertToFormat(QImage::Format_ARGB32);
    }
    if (lostPosition.isNull()) return;
    const QPoint at = library->geo2Client(own.lastKnown());
    drawImageWithTransparentColor(painter, lostPosition, at.x() - lostPosition.width() / 2,
                                  at.y() - lostPosition.height() / 2, lostPosition.width(), lostPosition.height(),
                                  RGB(255, 255, 255));
}

// --- targets and the ARPA cursor ------------------------------------------------------

void ArpaTargetsLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintArpaTargets");
    ChartLayerSource* source = vesselSourceOf(window);
    const PresLib* library = libraryOf(window);
    if (source == nullptr || library == nullptr) return;
    std::vector<ArpaTarget*> targets;
    if (!source->getArpaTargets(targets)) return;
    CanvasPainter painter(target);
    if (auto* probe = dynamic_cast<PaintProbe*>(&target.device())) {
        // Where each target draws, as the probe notes it: the composition that
        // follows draws only those that reach the parts it composes.
        reach.clear();
        for (ArpaTarget* t : targets) {
            const std::size_t first = probe->marks().size();
            t->paint(painter, *library);
            QRect box;
            for (std::size_t i = first; i < probe->marks().size(); ++i) box |= probe->marks()[i].box;
            reach[t] = box;
        }
    } else if (!target.part().isEmpty()) {
        for (ArpaTarget* t : targets) {
            const auto found = reach.find(t);
            if (found == reach.end() || target.part().intersects(found->second)) t->paint(painter, *library);
        }
    } else {
        for (ArpaTarget* t : targets) t->paint(painter, *library);
    }
    if (!window.getHoverFlag()) return;
    const QPoint hover = window.getHoverPoint();
    const ArpaTarget* nearest = nullptr;
    int best = INT_MAX;
    for (const ArpaTarget* t : targets) {
        if (!t->hasPlace()) continue;
        const QPoint p = library->geo2Client(t->getPosition());
        if (!MCW::isPointOfInterestNearCursor(p, hover)) continue;
        // The earlier target keeps a tie.
        const int d = APIUtility::pointDistanceSq(vesselPOINT(p), vesselPOINT(hover));
        if (d < best) {
            best = d;
            nearest = t;
            if (d == 0) break;
        }
    }
    if (nearest != nullptr)
        drawInfoTextBox(painter, UserPlotSettings::getTextGdiFont(), QPointF(hover + QPoint(15, 15)),
                        nearest->getDescription());
}

void ArpaCursorLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintArpaCursor");
    ChartLayerSource* source = vesselSourceOf(window);
    if (source == nullptr || libraryOf(window) == nullptr) return;
    const ArpaCursor* cursor = source->getArpaCursor();
    if (cursor == nullptr) return;
    CanvasPainter painter(target);
    cursor->paint(painter, libraryOf(window));
}

// --- cursor lines -------------------------------------------------------------------------

void CursorLinesLayer::paint(const ChartCanvas& target, MCW& window) {
    switch (KernalSettings::getInstance()->getMapCursorLineType()) {
    case 1: paintCursor(target, window); break;
    case 2: paintEblVrm(target, window); break;
    default: break;
    }
}

void CursorLinesLayer::paintCursor(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintCursor");
    const PresLib* library = libraryOf(window);
    if (library == nullptr) return;
    const QPoint p = window.cursorPositionAtPaint();
    const RECT client = library->getClientRECT();
    CanvasPainter painter(target);
    painter.setPen(KernalSettings::getInstance()->getMapCursorPen());
    painter.drawLine(client.left, p.y(), client.right, p.y());
    painter.drawLine(p.x(), client.top, p.x(), client.bottom);
}

void CursorLinesLayer::paintEblVrm(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintEblVrm");
    ChartLayerSource* source = vesselSourceOf(window);
    const PresLib* library = libraryOf(window);
    if (source == nullptr || library == nullptr) return;
    const Vessel* vessel = source->getVessel();
    if (vessel == nullptr) return;
    KernalSettings* settings = KernalSettings::getInstance();
    const bool greatCircle = settings->getEblVrmGreatCircleMode();
    const GeoPos cursor = library->client2Geo(window.cursorPositionAtPaint());
    // Bearing and range lines measure from where the ship is: none while its
    // position is not current.
    const std::optional<GeoPos> here = vessel->getOwnPosition().current();
    if (!here) return;
    const GeoPos ownShip = *here;
    double course = 0.0;
    double distance = 0.0;
    FastLine bearingLine;
    if (greatCircle) {
        cursor.greatCircleCourseDistanceTo(ownShip, course, distance);
        bearingLine.appendPositions(greatCircleWaypoints(cursor, ownShip, 0.1, 0.1));
    } else {
        cursor.rhumbCourseDistanceTo(ownShip, course, distance);
        bearingLine.appendPoint(ownShip);
        bearingLine.appendPoint(cursor);
    }
    // Both are ordinary user lines (kind line, id 0): they show only while
    // user lines are shown.
    bearingLine.setLineAttributes(settings->getMapCursorLineSettings());
    bearingLine.setId(0);
    CanvasPainter painter(target);
    bearingLine.paint(painter, *library, false, false);

    FastLine rangeRing;
    for (int i = 0; i < 101; ++i) {
        rangeRing.appendPoint(greatCircle ? ownShip.greatCircleDestination(course, distance)
                                          : ownShip.rhumbDestination(course, distance));
        course = std::fmod(course + 3.6, 360.0);
    }
    rangeRing.setLineAttributes(settings->getMapCursorLineSettings());
    rangeRing.setId(0);
    rangeRing.paint(painter, *library, false, false);
}

// --- zoom box, selection marks, hover picture -------------------------------------------------

void ZoomBoxLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintZoomBox");
    const PresLib* library = libraryOf(window);
    if (!window.isZoomBoxActive() || library == nullptr) return;
    const QPoint p = library->geo2Client(window.getZoomBoxStartCorner());
    const QPoint q = library->geo2Client(window.getZoomBoxCurrentCorner());
    CanvasPainter painter(target);
    painter.setPen(QPen(QColor(255, 0, 0, 0x3F), 3, Qt::SolidLine, Qt::FlatCap));
    // Four lines, each on its own.
    const QPoint corners[] = {p, QPoint(q.x(), p.y()), q, QPoint(p.x(), q.y()), p};
    for (int i = 0; i < 4; ++i) painter.drawLine(corners[i], corners[i + 1]);
    RECT shown;
    if (window.calculateResultingZoomBox(shown)) {
        painter.setPen(QPen(QColor(0, 0x80, 0, 0x80), 3, Qt::DashLine, Qt::FlatCap));
        painter.drawRect(QRectF(shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top));
    }
}

void SelectionMarksLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintSelectionMarks");
    const PresLib* library = libraryOf(window);
    if (library == nullptr || window.getSelectionMarks().empty()) return;
    // The right and bottom edges lie outside.
    const QRect client = library->getClientRect();
    CanvasPainter painter(target);
    for (const GeoPos& mark : window.getSelectionMarks()) {
        const QPoint p = library->geo2Client(mark);
        if (client.contains(p)) UserPlotSettings::paintSelectionFrameAt(painter, p, false);
    }
}

void HoverInformationLayer::paint(const ChartCanvas& target, MCW& window) {
    ZELVO_TRACE("MCW::paintHoverInformation");
    if (!window.getHoverFlag()) return;
    CanvasPainter painter(target);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QImage& picture = window.getHoverImage().getPicture();
    if (picture.isNull()) return;
    const PresLib* library = libraryOf(window);
    const QRect client = library != nullptr ? library->getClientRect() : target.rect();
    const int w = picture.width();
    const int h = picture.height();
    const QPoint c = window.cursorPositionAtPaint();
    // Below right, above right, above left, below left: the first that lies
    // wholly inside, its far corner included; else the top-left corner.
    const QPoint tries[] = {c, QPoint(c.x(), c.y() - h), QPoint(c.x() - w, c.y() - h), QPoint(c.x() - w, c.y())};
    QPoint at = client.topLeft();
    for (const QPoint& t : tries) {
        if (client.contains(t) && client.contains(t + QPoint(w, h))) {
            at = t;
            break;
        }
    }
    painter.drawImage(at, picture);
}
