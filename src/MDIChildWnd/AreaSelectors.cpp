/*
 * Lets the user mark an area on the chart with the left button, freehand or as a rectangle. A
 * press starts a drawing or grabs a corner, moves shape it and the release completes it; the state
 * decides which of these steps a handler accepts, and false means that nothing changed. Corners
 * are kept as geographic positions and converted to pixels at each use, so the shape keeps its
 * place on the chart while the grabbing distance stays the same on the screen.
 */
#include "MDIChildWnd/AreaSelectors.h"

#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/MCWLayers.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {

// A point is near a corner within 5 pixels (squared distance below 26).
constexpr int SelectorNearDistanceSq = 26;
// Freehand vertices lie at least 15 pixels apart.
constexpr int VertexSpacingSq = 225;

const QColor outlineColour(255, 0, 0);
const QColor fillColour(255, 0, 0, 63);
const QColor markColour(0, 128, 0);

// Odd-even filling leaves unfilled a part that a self-crossing freehand outline encloses twice. On
// return the painter holds the green pen, no brush and antialiasing, ready for the corner marks
// painted next.
void outlineAndFill(QPainter& painter, const QPolygon& outline) {
    painter.setPen(QPen(outlineColour, 3));
    painter.setBrush(fillColour);
    painter.drawPolygon(outline, Qt::OddEvenFill);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(markColour, 1));
    painter.setBrush(Qt::NoBrush);
}

} // namespace

// --- polygon --------------------------------------------------------------------------------

bool PolygonalAreaSelector::getArea(GeoPosPolygon& area) const {
    if (polygon.size() == 0) return false;
    area = polygon;
    return true;
}

bool PolygonalAreaSelector::isNearVertex(const GeoPos& position) const {
    if (state != Complete || window == nullptr) return false;
    const QPoint p = window->geo2Client(position);
    return std::ranges::any_of(polygon.getPoints(), [&](const GeoPos& vertex) {
        return pixelDistanceSq(p, window->geo2Client(vertex)) < SelectorNearDistanceSq;
    });
}

void PolygonalAreaSelector::paint(QPainter& painter) {
    if (window == nullptr || polygon.size() == 0) return;
    QPolygon outline;
    for (const GeoPos& vertex : polygon.getPoints()) outline << window->geo2Client(vertex);
    outlineAndFill(painter, outline);
    for (const QPoint& p : outline) paintCornerMark(painter, p);
}

bool PolygonalAreaSelector::mouseMove(const QPoint& point) {
    if (window == nullptr) return false;
    if (state == Drawing) {
        // The size is tested first because a fresh drawing has no vertex and back() needs one. A
        // point 9 pixels across and 12 down from the last vertex gives 81 + 144 = 225, just far
        // enough to be added.
        if (polygon.size() > 0 && pixelDistanceSq(point, window->geo2Client(polygon.getPoints().back())) < VertexSpacingSq)
            return false;
        polygon.addPoint(window->client2Geo(point));
        return true;
    }
    if (state == MovingVertex) {
        polygon.setPoint(static_cast<std::size_t>(movingVertex), window->client2Geo(point));
        return true;
    }
    return false;
}

bool PolygonalAreaSelector::leftButtonDown(const QPoint& point) {
    if (state == Empty) {
        // The press itself adds no vertex; the first move or the release does.
        state = Drawing;
        return true;
    }
    if (state != Complete || window == nullptr) return false;
    const std::vector<GeoPos>& vertices = polygon.getPoints();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (pixelDistanceSq(point, window->geo2Client(vertices[i])) < SelectorNearDistanceSq) {
            movingVertex = static_cast<int>(i);
            state = MovingVertex;
            return true;
        }
    }
    return false;
}

bool PolygonalAreaSelector::leftButtonUp(const QPoint& point) {
    if (window == nullptr) return false;
    // The release point skips the spacing test, so the outline ends where the button came up.
    if (state == Drawing) polygon.addPoint(window->client2Geo(point));
    else if (state == MovingVertex) polygon.setPoint(static_cast<std::size_t>(movingVertex), window->client2Geo(point));
    else return false;
    state = Complete;
    return true;
}

// --- rectangle -----------------------------------------------------------------------------

bool RectangularAreaSelector::getArea(GeoPosPolygon& area) const {
    if (state == Empty) return false;
    // This order walks round the rectangle; A, B, C, D would run along both diagonals.
    for (const GeoPos* corner : {&a, &c, &b, &d}) area.addPoint(*corner);
    return true;
}

bool RectangularAreaSelector::isNear(const QPoint& point, const GeoPos& corner) const {
    return pixelDistanceSq(point, window->geo2Client(corner)) < SelectorNearDistanceSq;
}

bool RectangularAreaSelector::isNearVertex(const GeoPos& position) const {
    if (state != Complete || window == nullptr) return false;
    const QPoint p = window->geo2Client(position);
    return isNear(p, b) || isNear(p, d) || isNear(p, a) || isNear(p, c);
}

// Works in pixels so that the sides run parallel to the window's edges: A at (10, 20) and B at
// (110, 80) give C at (10, 80) and D at (110, 20). It must run after each change of A or B.
void RectangularAreaSelector::deriveCD() {
    if (window == nullptr) return;
    const QPoint pa = window->geo2Client(a);
    const QPoint pb = window->geo2Client(b);
    c = window->client2Geo(QPoint(pa.x(), pb.y()));
    d = window->client2Geo(QPoint(pb.x(), pa.y()));
}

// Turns the C-D diagonal into the A-B one. When D is grabbed, it moves on as B while the old C
// stays fixed as A; when C is grabbed, it moves as A and the old D stays fixed as B.
void RectangularAreaSelector::swapCorners() {
    std::swap(a, c);
    std::swap(b, d);
}

void RectangularAreaSelector::paint(QPainter& painter) {
    if (window == nullptr || state == Empty) return;
    const QPoint pa = window->geo2Client(a);
    const QPoint pb = window->geo2Client(b);
    const int left = std::min(pa.x(), pb.x());
    const int right = std::max(pa.x(), pb.x());
    const int top = std::min(pa.y(), pb.y());
    const int bottom = std::max(pa.y(), pb.y());
    outlineAndFill(painter, QPolygon(QList<QPoint>{{left, top}, {right, top}, {right, bottom}, {left, bottom}}));
    for (const GeoPos* corner : {&a, &b, &c, &d}) paintCornerMark(painter, window->geo2Client(*corner));
}

bool RectangularAreaSelector::mouseMove(const QPoint& point) {
    if (window == nullptr || (state != DraggingA && state != DraggingB)) return false;
    (state == DraggingA ? a : b) = window->client2Geo(point);
    deriveCD();
    return true;
}

bool RectangularAreaSelector::leftButtonDown(const QPoint& point) {
    if (window == nullptr) return false;
    if (state == Empty) {
        // All four corners start on the pressed point, a rectangle without size, and the moves
        // then pull B away from A.
        a = b = c = d = window->client2Geo(point);
        state = DraggingB;
        return true;
    }
    if (state != Complete) return false;
    const GeoPos at = window->client2Geo(point);
    if (isNear(point, b)) {
        b = at;
        state = DraggingB;
    } else if (isNear(point, d)) {
        swapCorners();
        b = at;
        state = DraggingB;
    } else if (isNear(point, a)) {
        a = at;
        state = DraggingA;
    } else if (isNear(point, c)) {
        swapCorners();
        a = at;
        state = DraggingA;
    } else {
        return false;
    }
    deriveCD();
    return true;
}

// Ends a drag without a pointer position: the dragged corner's own pixel serves as the release
// point, so the rectangle stays as last drawn.
bool RectangularAreaSelector::complete() {
    if (window == nullptr || (state != DraggingA && state != DraggingB)) return false;
    return leftButtonUp(window->geo2Client(state == DraggingA ? a : b));
}

bool RectangularAreaSelector::leftButtonUp(const QPoint& point) {
    if (window == nullptr || (state != DraggingA && state != DraggingB)) return false;
    (state == DraggingA ? a : b) = window->client2Geo(point);
    deriveCD();
    state = Complete;
    return true;
}
