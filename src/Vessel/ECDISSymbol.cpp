/*
 * Draws a moving object either as own ship, two concentric circles with a bar through them, or as
 * a target triangle. There are two separate routes: paint works in window pixels with QPainter,
 * while draw builds raised solids in OpenGL. Both choose the shape by symbolKind and take place
 * and angle from the base class helpers. The OpenGL shapes are modelled around the origin, so draw
 * must set up the matrix before paintOwnShipGL or paintTargetGL runs.
 */
#include "Vessel/ECDISSymbol.h"

#include "OGLObject/GL.h"
#include "Vessel/ChartView.h"
#include "Vessel/MovingObject.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The walls of the 3D symbols are this many pixels high.
constexpr double kHeight = 4.0;

// Alpha is fixed at 1, as a COLORREF carries no transparency of its own.
void ecdisGlColor(COLORREF colour) {
    glColor4f(colorByteToFloat(GetRValue(colour)), colorByteToFloat(GetGValue(colour)),
              colorByteToFloat(GetBValue(colour)), 1.0f);
}

// A quadric is allocated by GLU and must go back through gluDeleteQuadric, not delete. As a
// unique_ptr deleter this happens on every way out of ring, and it is not called for a null
// pointer.
struct QuadricDeleter {
    void operator()(GLUquadric* q) const { gluDeleteQuadric(q); }
};
using Quadric = std::unique_ptr<GLUquadric, QuadricDeleter>;

// A ring of the outer and inner radius, kHeight high: cylinder walls (outer facing
// out, inner facing in) in the pen colour, annulus discs at the bottom and top in
// the brush colour.
void ring(double outer, double inner, COLORREF pen, COLORREF brush) {
    Quadric q(gluNewQuadric());
    if (!q) return;
    gluQuadricDrawStyle(q.get(), GLU_FILL);
    gluQuadricNormals(q.get(), GLU_SMOOTH);
    ecdisGlColor(pen);
    gluQuadricOrientation(q.get(), GLU_OUTSIDE);
    gluCylinder(q.get(), outer, outer, kHeight, 36, 1);
    gluQuadricOrientation(q.get(), GLU_INSIDE);
    gluCylinder(q.get(), inner, inner, kHeight, 36, 1);
    ecdisGlColor(brush);
    // gluDisk faces +z by default; the inside orientation turns the bottom disc's normals
    // downwards, away from the solid.
    gluQuadricOrientation(q.get(), GLU_INSIDE);
    gluDisk(q.get(), inner, outer, 36, 1);
    // gluDisk draws at z = 0, so the top disc needs a shifted matrix; the push and pop keep that
    // shift from the caller's later drawing.
    glPushMatrix();
    glTranslated(0.0, 0.0, kHeight);
    gluQuadricOrientation(q.get(), GLU_OUTSIDE);
    gluDisk(q.get(), inner, outer, 36, 1);
    glPopMatrix();
}

// The triangle (-1, 1), (-1, -1), (2, 0) in the unit box, scaled.
Polygon2D targetTriangle(double sx, double sy) {
    // The order of the corners matters: paintTargetGL walks them by index and joins corner i of
    // the outer triangle to corner i of the inner one.
    Polygon2D t;
    t.addPoint(-1.0, 1.0);
    t.addPoint(-1.0, -1.0);
    t.addPoint(2.0, 0.0);
    t.scaleToUnitBox();
    t.transform(Matrix3x3(sx, sy));
    return t;
}

} // namespace

ECDISSymbol::ECDISSymbol(MovingObject* o, const MovingObjectSettings& s, int kind, int sz)
    : MovingObjectSymbol(o, s), symbolKind(kind), size(sz) {}

void ECDISSymbol::paint(QPainter& painter, const ChartView& view) {
    // Any kind other than OwnShip is drawn as a target; draw makes the same choice.
    if (symbolKind == OwnShip)
        paintOwnShip(painter, view);
    else
        paintTarget(painter, view);
}

void ECDISSymbol::paintOwnShip(QPainter& painter, const ChartView& view) const {
    const QPointF p = screenPoint(view);
    const double theta = screenAngle(view);
    QPainterPath path;
    // Size 24 gives circles of radius 12 and 6 and a line reaching 16 pixels to either side of the
    // centre, 4 beyond the outer circle, with a pen 3 wide.
    const int r1 = size / 2;
    const int r2 = size / 4;
    path.addEllipse(p, r1, r1);
    path.addEllipse(p, r2, r2);
    path.moveTo(p + rotatePoint(QPointF(0.0, -2.0 * size / 3.0), theta));
    path.lineTo(p + rotatePoint(QPointF(0.0, 2.0 * size / 3.0), theta));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(getBrushColor(), std::max(1, size / 8)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void ECDISSymbol::paintTarget(QPainter& painter, const ChartView& view) const {
    const QPointF p = screenPoint(view);
    // Triangle, brackets (three quarters of the size), picture and alarm disc
    // (one and a half sizes across) lie within the size of P, pens and
    // antialiasing adding a few pixels.
    const double radius = std::abs(size) + std::max(1, size / 8) + 4.0;
    // Tested before the owner is asked for its presentation, polygon and picture, so targets
    // outside the paintable area cost little. Size 24 gives a radius of 24 + 3 + 4 = 31. Anything
    // drawn further out than that would vanish at the window's edge, so the radius must grow with
    // it.
    if (!paintableRect(painter).intersects(QRectF(p.x() - radius, p.y() - radius, 2.0 * radius, 2.0 * radius))) return;
    TargetPresentation info;
    owner->getTargetPresentation(info);
    const QPoint pixel = view.geo2Client(owner->getPosition());

    QPainterPath path;
    const std::vector<QPointF> polygon =
        owner->getTargetSymbolPolygon(size, pixel, owner->getHeadingOrCourse(), view.getUpDir());
    // The polygon may be empty; then only the status decoration, the picture and the alarm remain
    // to be drawn.
    if (!polygon.empty()) path.addPolygon(QPolygonF(QList<QPointF>(polygon.begin(), polygon.end())));
    if (!polygon.empty()) path.closeSubpath();
    // Added to the same path, so the decoration is stroked with the same pen as the outline.
    addTargetStatusDecoration(path, info, size, p, view);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(getBrushColor(), std::max(1, size / 8)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);

    QImage bitmap = owner->getTargetSymbolBitmap();
    if (!bitmap.isNull() && size > 0) {
        // Larger side scaled to the symbol size, standing on P; white is see-through.
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
        // The test masks out alpha, so white counts whatever its opacity. scanLine detaches a
        // shared QImage first, which leaves any other copy of the picture unchanged.
        for (int y = 0; y < bitmap.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
            for (int x = 0; x < bitmap.width(); ++x)
                if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu) line[x] = 0;
        }
        // Dividing by the larger side keeps the proportions: a 40 x 20 picture at size 24 becomes
        // 24 x 12. Its bottom centre lies on P.
        const double larger = std::max(bitmap.width(), bitmap.height());
        const double w = bitmap.width() * size / larger;
        const double h = bitmap.height() * size / larger;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(p.x() - w / 2.0, p.y() - h, w, h), bitmap);
    }
    painter.restore();
    // Drawn after the restore, so it starts from the caller's painter settings and lies over the
    // symbol.
    if (info.collisionAlarm) paintCollisionAlarm(painter, p, 1.5 * size);
}

void ECDISSymbol::draw(const ChartView* view) {
    if (view == nullptr) return;
    const QPointF p = glPoint(*view);
    glPushMatrix();
    setMovingObjectMaterial();
    // OpenGL applies the last call to the vertices first: the symbol turns about its own origin
    // and is then moved into place. Swapped, it would swing around the view's origin. The minus
    // sign is there because glRotated counts positive angles counter-clockwise.
    glTranslated(p.x(), p.y(), 0.0);
    glRotated(-screenAngle(*view), 0.0, 0.0, 1.0);
    if (symbolKind == OwnShip)
        paintOwnShipGL();
    else
        paintTargetGL();
    glPopMatrix();
}

void ECDISSymbol::paintOwnShipGL() const {
    const double s = size;
    // Integer division: size 30 gives a thickness of 7, so the rings run from 15 to 8 and from 7.5
    // to 0.5. Sizes 1 to 3 would give 0 and are raised to 1.
    double t = size / 4;
    if (t == 0) t = 1;
    ring(s / 2.0, s / 2.0 - t, settings.penColor, settings.brushColor);
    ring(s / 4.0, s / 4.0 - t, settings.penColor, settings.brushColor);

    // The beam box across the heading.
    const double x0 = -t / 2.0, x1 = t / 2.0, y0 = -2.0 * s / 3.0, y1 = 2.0 * s / 3.0;
    // For size 24 the box is 6 wide and 32 long. As in ring, the walls take the pen colour and the
    // bottom and top the brush colour.
    ecdisGlColor(settings.penColor);
    glBegin(GL_QUADS);
    glNormal3d(-1, 0, 0);
    glVertex3d(x0, y0, 0); glVertex3d(x0, y1, 0); glVertex3d(x0, y1, kHeight); glVertex3d(x0, y0, kHeight);
    glNormal3d(1, 0, 0);
    glVertex3d(x1, y0, 0); glVertex3d(x1, y0, kHeight); glVertex3d(x1, y1, kHeight); glVertex3d(x1, y1, 0);
    glNormal3d(0, -1, 0);
    glVertex3d(x0, y0, 0); glVertex3d(x0, y0, kHeight); glVertex3d(x1, y0, kHeight); glVertex3d(x1, y0, 0);
    glNormal3d(0, 1, 0);
    glVertex3d(x0, y1, 0); glVertex3d(x1, y1, 0); glVertex3d(x1, y1, kHeight); glVertex3d(x0, y1, kHeight);
    glEnd();
    ecdisGlColor(settings.brushColor);
    glBegin(GL_QUADS);
    glNormal3d(0, 0, -1);
    glVertex3d(x0, y0, 0); glVertex3d(x1, y0, 0); glVertex3d(x1, y1, 0); glVertex3d(x0, y1, 0);
    glNormal3d(0, 0, 1);
    glVertex3d(x0, y0, kHeight); glVertex3d(x0, y1, kHeight); glVertex3d(x1, y1, kHeight); glVertex3d(x1, y0, kHeight);
    glEnd();
}

void ECDISSymbol::paintTargetGL() const {
    const double s = size;
    const Polygon2D outer = targetTriangle(s, 2.0 * s / 3.0);
    // Nine tenths of the outer triangle, which leaves a band between them: for size 30 the scales
    // are 30 by 20 outside and 27 by 18 inside.
    const Polygon2D inner = targetTriangle(0.9 * s, 0.9 * 2.0 * s / 3.0);
    // The loops below read corners 0 to 2 of both triangles without further checks.
    if (outer.size() != 3 || inner.size() != 3) return;
    // Edge normals of (-1, 1)-(-1, -1), (-1, -1)-(2, 0), (2, 0)-(-1, 1).
    const double normals[3][2] = {{-1.0, 0.0}, {0.316, 0.949}, {0.316, -0.949}};

    ecdisGlColor(settings.penColor);
    glBegin(GL_QUADS);
    for (int side = 0; side < 2; ++side) {
        const Polygon2D& t = side == 0 ? outer : inner;
        const double sign = side == 0 ? 1.0 : -1.0;
        for (std::size_t i = 0; i < 3; ++i) {
            const Vector2D& a = t[i];
            const Vector2D& b = t[(i + 1) % 3];
            glNormal3d(sign * normals[i][0], sign * normals[i][1], 0.0);
            glVertex3d(a.x, a.y, 0.0);
            glVertex3d(b.x, b.y, 0.0);
            glVertex3d(b.x, b.y, kHeight);
            glVertex3d(a.x, a.y, kHeight);
        }
    }
    glEnd();

    // The band between the triangles, bottom and top.
    ecdisGlColor(settings.brushColor);
    for (double z : {0.0, kHeight}) {
        glBegin(GL_QUAD_STRIP);
        glNormal3d(0.0, 0.0, 1.0);
        // Four steps for three corners: the last returns to corner 0 and closes the band, making
        // three quads out of eight vertices.
        for (std::size_t i = 0; i <= 3; ++i) {
            glVertex3d(outer[i % 3].x, outer[i % 3].y, z);
            glVertex3d(inner[i % 3].x, inner[i % 3].y, z);
        }
        glEnd();
    }
}
