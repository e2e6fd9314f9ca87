/*
 * Supplies the geometry, colours and status marks that symbols of moving objects are drawn with,
 * in the chart window and in the 3D view. A symbol reads position and heading from its owner at
 * each call, so it follows the object without being rebuilt, while colours and opacity come from
 * its settings. The owner is held by plain pointer and must outlive the symbol's use of it. The
 * free functions also serve the painting of trails, vectors and labels.
 */
#include "Vessel/MovingObjectSymbol.h"

#include "OGLObject/GL.h"
#include "OGLObject/GLMaterial.h"
#include "Vessel/ChartView.h"
#include "Vessel/MovingObject.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

double symbolRadians(double degrees) { return degrees * std::numbers::pi / 180.0; }

} // namespace

// With y pointing down the screen, positive degrees turn clockwise: (1, 0) turned by 90 becomes
// (0, 1), which is downwards.
QPointF rotatePoint(const QPointF& v, double degrees) {
    const double c = std::cos(symbolRadians(degrees));
    const double s = std::sin(symbolRadians(degrees));
    return {v.x() * c - v.y() * s, v.x() * s + v.y() * c};
}

// Points are turned and scaled about the polygon's own origin and shifted last, so the offset is
// in final units and is not scaled.
QPolygonF rotatedPolygon(const Polygon2D& polygon, double degrees, const QPointF& offset, double scale) {
    QPolygonF result;
    result.reserve(static_cast<qsizetype>(polygon.size()));
    for (const Vector2D& p : polygon.getPoints())
        result.append(rotatePoint(QPointF(p.x, p.y), degrees) * scale + offset);
    return result;
}

QRectF paintableRect(const QPainter& painter) {
    constexpr double kFar = 1e9;
    const QRectF everywhere(-kFar, -kFar, 2.0 * kFar, 2.0 * kFar);
    const QPaintDevice* device = painter.device();
    // Where device pixels and logical ones differ, the device's own size is in
    // either: nothing is left out there.
    if (device == nullptr || device->devicePixelRatio() != 1.0) return everywhere;
    // A transform that cannot be inverted, such as a scale of zero, gives no way back to logical
    // coordinates, so callers then skip nothing.
    bool invertible = false;
    const QTransform back = painter.deviceTransform().inverted(&invertible);
    if (!invertible) return everywhere;
    // The device area in the painter's logical coordinates: at a scale of 2, 800 by 600 pixels
    // become 400 by 300. Under rotation this is the bounding box, which may be larger than the
    // visible area but does not cut it.
    return back.mapRect(QRectF(0.0, 0.0, device->width(), device->height()));
}

void setMovingObjectMaterial() {
    GLMaterial material;
    material.ambient = {0.8f, 0.8f, 0.2f, 1.0f};
    material.diffuse = {0.1f, 0.5f, 0.8f, 1.0f};
    material.emission = {0.3f, 0.2f, 0.2f, 0.0f};
    material.apply();
    // Once this tracking is enabled, ambient and diffuse follow glColor, which is how
    // paintPastHistoryGL colours its discs. The state set here is not restored.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
}

MovingObjectSymbol::MovingObjectSymbol(MovingObject* o, const MovingObjectSettings& s)
    : owner(o), settings(s) {}

MovingObjectSymbol::~MovingObjectSymbol() = default;

// Scales by 256, so 50 gives 128 and 99 gives 253; 100 would give 256, which does not fit a byte,
// and is therefore handled before.
std::uint8_t MovingObjectSymbol::alphaByte(int alphaPercent) {
    if (alphaPercent < 0) return 0;
    if (alphaPercent >= 100) return 255;
    return static_cast<std::uint8_t>(alphaPercent * 256 / 100);
}

QColor MovingObjectSymbol::getPenColor() const {
    return QColor(GetRValue(settings.penColor), GetGValue(settings.penColor), GetBValue(settings.penColor), getAlpha());
}

QColor MovingObjectSymbol::getBrushColor() const {
    return QColor(GetRValue(settings.brushColor), GetGValue(settings.brushColor), GetBValue(settings.brushColor),
                  getAlpha());
}

// Symbol shapes point along +x, hence the 90 degrees: heading 0 on a north-up chart gives -90,
// which turns (1, 0) to (0, -1), up the screen.
double MovingObjectSymbol::screenAngle(const ChartView& view) const {
    return owner->getHeadingOrCourse() - view.getUpDir() - 90.0;
}

QPointF MovingObjectSymbol::screenPoint(const ChartView& view) const {
    return QPointF(view.geo2Client(owner->getPosition()));
}

// Moves the origin to the window's centre and turns y upwards: in an 800 by 600 window, pixel
// (500, 100) becomes (100, 200).
QPointF MovingObjectSymbol::glPoint(const ChartView& view) const {
    const QPoint p = view.geo2Client(owner->getPosition());
    const QRect client = view.getClientRect();
    return {p.x() - client.width() / 2.0, client.height() / 2.0 - p.y()};
}

void MovingObjectSymbol::paintGL(const ChartView& view) {
    dropDisplayList();
    render(&view);
}

void MovingObjectSymbol::paintGLDirect(const ChartView& view) { draw(&view); }

void MovingObjectSymbol::addTargetStatusDecoration(QPainterPath& path, const TargetPresentation& info, int size,
                                                   const QPointF& p, const ChartView& view) const {
    // Only statuses 0 and 2 add to the path; with others it stays unchanged.
    if (info.status == 0) {
        // Corner brackets of the acquiring target, in whole pixels.
        const int d = (size + size / 2) / 2;
        // For a size of 32 the corners lie 24 pixels from the centre and the arms are 12 long,
        // running back towards the middle of each side.
        const int arm = (size + size / 2) / 4;
        const int px = static_cast<int>(std::lround(p.x()));
        const int py = static_cast<int>(std::lround(p.y()));
        const int corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            const QPointF corner(px + c[0] * d, py + c[1] * d);
            path.moveTo(corner);
            path.lineTo(corner.x() - c[0] * arm, corner.y());
            path.moveTo(corner);
            path.lineTo(corner.x(), corner.y() - c[1] * arm);
        }
    } else if (info.status == 2) {
        // A lost target is crossed out across its course.
        const double angle = owner->getCourseOverGround().value - view.getUpDir() - 90.0;
        path.moveTo(p + rotatePoint(QPointF(0.0, -size / 2.0), angle));
        path.lineTo(p + rotatePoint(QPointF(0.0, size / 2.0), angle));
    }
}

void MovingObjectSymbol::paintCollisionAlarm(QPainter& painter, const QPointF& p, double diameter) {
    const double offset = diameter > 3.0 ? diameter / 2.0 : 2.0;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0, 128));
    painter.drawEllipse(QRectF(p.x() - offset, p.y() - offset, diameter, diameter));
    painter.restore();
}
