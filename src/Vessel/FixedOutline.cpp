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

void FixedOutline::paint(QPainter& painter, const ChartView& view) {
    const QPointF p = screenPoint(view);
    const QPolygonF shape = rotatedPolygon(outline, screenAngle(view), p);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(getPenColor(), 3));
    painter.setBrush(getBrushColor());
    painter.drawPolygon(shape);
    painter.restore();

    TargetPresentation info;
    if (!owner->getTargetPresentation(info)) return;
    // The target's marks are sized by the drawn outline.
    int e = 30;
    if (!shape.isEmpty()) {
        const QRectF box = shape.boundingRect();
        e = static_cast<int>(std::hypot(box.width(), box.height()));
    }
    QPainterPath marks;
    addTargetStatusDecoration(marks, info, e, p, view);
    if (!marks.isEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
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
    for (const Vector2D& v : outline.getPoints()) {
        const QPointF r = rotatePoint(QPointF(v.x, -v.y), -theta) + p;
        shape.addPoint(r.x(), r.y());
    }
    glPushMatrix();
    setMovingObjectMaterial();
    paintOutlineSolidGL(shape, 4.0, 0.0, settings.penColor, settings.brushColor);
    glPopMatrix();
}
