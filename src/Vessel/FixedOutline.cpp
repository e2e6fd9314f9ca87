/*
 * Draws a fixed-size outline in the chart window and as a low solid in the 3D view. On the chart,
 * paint places the turned outline once, and that placement decides whether anything is drawn, how
 * the body is painted and how large a target's marks and alarm become. The body comes from two
 * kept sprites while the angle stays the same, with plain painter calls as the fallback. The 3D
 * path keeps nothing and computes its vertices at each draw.
 */
#include "Vessel/FixedOutline.h"

#include "OGLObject/GL.h"
#include "Vessel/ChartView.h"
#include "Vessel/MovingObject.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

void fixedGlColor(COLORREF colour) {
    glColor4f(colorByteToFloat(GetRValue(colour)), colorByteToFloat(GetGValue(colour)),
              colorByteToFloat(GetBValue(colour)), 1.0f);
}

} // namespace

FixedOutline::FixedOutline(MovingObject* o, const MovingObjectSettings& s, const Polygon2D& shape)
    : MovingObjectSymbol(o, s), outline(shape) {}

FixedOutline::Placed FixedOutline::place(double angle, const QPointF& at) const {
    Placed placed;
    placed.angle = angle;
    placed.at = at;
    placed.shape = rotatedPolygon(outline, angle, at);
    // Without points the mark size stays at its default and reach at 0. Otherwise the box of the
    // turned shape counts, so a box of 30 by 40 pixels gives 50, and the size can change as the
    // object turns.
    if (!placed.shape.isEmpty()) {
        const QRectF box = placed.shape.boundingRect();
        placed.markSize = static_cast<int>(std::hypot(box.width(), box.height()));
    }
    // Measured from P and not taken from the box, because an outline need not be centred on P: one
    // lying between 100 and 120 pixels away spans a small box yet reaches 120.
    for (const QPointF& q : placed.shape)
        placed.reach = std::max(placed.reach, std::hypot(q.x() - at.x(), q.y() - at.y()));
    return placed;
}

void FixedOutline::paintShape(QPainter& painter, const Placed& placed) {
    const auto fill = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(getBrushColor());
        p.drawPolygon(placed.shape);
    };
    const auto stroke = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(getPenColor(), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(placed.shape);
    };
    if (ShapeSprite::canBlendOn(painter) && !placed.shape.isEmpty()) {
        // Only the angle decides about a rebuild; a new position is met by the offset at blending.
        // Sprites that turned out unusable are kept as well, so they are not tried again until the
        // angle changes.
        if (!kept || kept->placed.angle != placed.angle) {
            // The pen's half width and the antialiased edge round the shape.
            const QRect bounds = placed.shape.boundingRect().toAlignedRect().adjusted(-3, -3, 3, 3);
            const std::string colours =
                " " + std::to_string(getPenColor().rgba()) + " " + std::to_string(getBrushColor().rgba());
            auto made = std::make_unique<Kept>();
            made->placed = placed;
            ShapeSprite::paintAside([&] {
                using Check = ShapeSprite::Check;
                made->fill = ShapeSprite::paint(bounds, fill, Check::FirstOfKind, "outline fill" + colours);
                made->pen = ShapeSprite::paint(bounds, stroke, Check::FirstOfKind, "outline pen" + colours);
            });
            kept = std::move(made);
        }
        // Both or none: with one sprite unusable, the painter draws fill and pen together below.
        if (kept->fill.isUsable() && kept->pen.isUsable()) {
            // P is a whole pixel: the kept pictures move by whole pixels.
            const QPoint offset = (placed.at - kept->placed.at).toPoint();
            kept->fill.blend(painter, offset);
            kept->pen.blend(painter, offset);
            return;
        }
    }
    // Filled and outlined in one call, as the painter fills and then strokes.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(getPenColor(), 3));
    painter.setBrush(getBrushColor());
    painter.drawPolygon(placed.shape);
    painter.restore();
}

void FixedOutline::paint(QPainter& painter, const ChartView& view) {
    const Placed placed = place(screenAngle(view), screenPoint(view));
    const QPointF& p = placed.at;
    const int e = placed.markSize;
    // Marks and alarm disc lie within their size of P (the brackets reach
    // three quarters of it); pens and antialiasing add a few pixels.
    const double radius = std::max<double>(e, placed.reach) + 8.0;
    if (!paintableRect(painter).intersects(QRectF(p.x() - radius, p.y() - radius, 2.0 * radius, 2.0 * radius)))
        return;
    paintShape(painter, placed);

    TargetPresentation info;
    // What is not a target ends here with its outline alone.
    if (!owner->getTargetPresentation(info)) return;
    // The target's marks are sized by the drawn outline.
    QPainterPath marks;
    addTargetStatusDecoration(marks, info, e, p, view);
    if (!marks.isEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        // A mark size of 30 gives a pen 3 wide; below 16 it stays 1, from 40 on it stays 5.
        painter.setPen(QPen(getPenColor(), std::clamp(e / 8, 1, 5)));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(marks);
        painter.restore();
    }
    if (info.collisionAlarm) paintCollisionAlarm(painter, p, e);
}

void paintOutlineSolidGL(const Polygon2D& shape, double zTop, double zBottom, COLORREF pen, COLORREF brush) {
    const std::size_t n = shape.size();
    if (n == 0) return;
    fixedGlColor(pen);
    glBegin(GL_QUAD_STRIP);
    // Runs to n inclusive, so that the strip returns to the first point and closes the wall: 4
    // points give 5 pairs of vertices.
    for (std::size_t i = 0; i <= n; ++i) {
        const Vector2D& a = shape[i % n];
        const Vector2D& b = shape[(i + 1) % n];
        glNormal3d(4.0 * (b.y - a.y), -4.0 * (b.x - a.x), 0.0);
        glVertex3d(a.x, a.y, zTop);
        glVertex3d(a.x, a.y, zBottom);
    }
    glEnd();
    fixedGlColor(brush);
    glBegin(GL_POLYGON);
    glNormal3d(0.0, 0.0, -1.0);
    for (const Vector2D& v : shape.getPoints()) glVertex3d(v.x, v.y, zTop);
    glEnd();
    glBegin(GL_POLYGON);
    glNormal3d(0.0, 0.0, 1.0);
    for (const Vector2D& v : shape.getPoints()) glVertex3d(v.x, v.y, zBottom);
    glEnd();
}

void FixedOutline::draw(const ChartView* view) {
    if (view == nullptr) return;
    const QPointF p = glPoint(*view);
    const double theta = screenAngle(*view);
    // y negated for the upward 3D axis, then turned by R(-theta).
    Polygon2D shape;
    // Turn and position go into the vertices themselves, so paintOutlineSolidGL receives finished
    // view coordinates.
    for (const Vector2D& v : outline.getPoints()) {
        const QPointF r = rotatePoint(QPointF(v.x, -v.y), -theta) + p;
        shape.addPoint(r.x(), r.y());
    }
    glPushMatrix();
    setMovingObjectMaterial();
    paintOutlineSolidGL(shape, 4.0, 0.0, settings.penColor, settings.brushColor);
    glPopMatrix();
}
