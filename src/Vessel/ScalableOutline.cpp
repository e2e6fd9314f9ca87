/*
 * Draws a moving object's hull to scale, as a filled polygon in the chart window and as a body of
 * five stacked rings in the 3D view. The constructor keeps the hull mirrored in y for window
 * coordinates and measures its extent once. Both drawing paths ask isTooSmall first and hand over
 * to the fixed outline when it says so, which also keeps a metres-per-pixel value that is not
 * positive out of their divisions.
 */
#include "Vessel/ScalableOutline.h"

#include "OGLObject/GL.h"
#include "Vessel/ChartView.h"
#include "Vessel/MovingObject.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Alpha is fixed at 1, so settings.alphaPercent plays no part in the colours of the 3D hull.
void glColorOf(COLORREF colour) {
    glColor4f(colorByteToFloat(GetRValue(colour)), colorByteToFloat(GetGValue(colour)),
              colorByteToFloat(GetBValue(colour)), 1.0f);
}

struct V3 {
    double x = 0, y = 0, z = 0;
    V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
};

V3 cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A zero vector comes back unchanged, since dividing by its length would give NaN.
V3 normalised(const V3& v) {
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (l == 0.0) return v;
    return {v.x / l, v.y / l, v.z / l};
}

} // namespace

ScalableOutline::ScalableOutline(MovingObject* o, const MovingObjectSettings& s, const Polygon2D& hullShape,
                                 const Polygon2D& symbolOutline, int minSize)
    : MovingObjectSymbol(o, s), minimumSize(minSize), fallback(std::make_unique<FixedOutline>(o, s, symbolOutline)) {
    // With y already pointing down, rotatedPolygon only has to turn, scale and move the points.
    for (const Vector2D& v : hullShape.getPoints()) hull.addPoint(v.x, -v.y);
    if (!hull.empty()) {
        double minX = hull[0].x, maxX = minX, minY = hull[0].y, maxY = minY;
        for (const Vector2D& v : hull.getPoints()) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
        // The diagonal of the bounding box does not depend on the heading: a hull 80 m long and 60
        // m wide gives 100. An empty hull keeps 0.
        hullExtent = std::hypot(maxX - minX, maxY - minY);
    }
}

bool ScalableOutline::isTooSmall(const ChartView& view) const {
    const double metresPerPixel = view.getMetresPerPixel();
    // Written as a negation so that NaN counts as too small, along with zero and negative values.
    if (!(metresPerPixel > 0.0)) return true;
    // The span is cut to whole pixels: 100 m at 4 m per pixel gives 25, so a minimum of 25 still
    // draws the hull and 26 the fixed outline.
    return static_cast<long long>(hullExtent / metresPerPixel) < minimumSize;
}

void ScalableOutline::paint(QPainter& painter, const ChartView& view) {
    if (isTooSmall(view)) {
        fallback->paint(painter, view);
        return;
    }
    const QPointF p = screenPoint(view);
    const QPolygonF shape = rotatedPolygon(hull, screenAngle(view), p, 1.0 / view.getMetresPerPixel());
    // The hull and the antenna ring, with the pen and the antialiased edge.
    const QRectF box = shape.boundingRect().united(QRectF(p.x() - 3.0, p.y() - 3.0, 6.0, 6.0));
    // The 4-pixel margin covers the outer half of the 3-pixel pen and the soft edge.
    if (!paintableRect(painter).intersects(box.adjusted(-4.0, -4.0, 4.0, 4.0))) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(getPenColor(), 3));
    painter.setBrush(getBrushColor());
    painter.drawPolygon(shape);
    // The antenna position.
    painter.drawEllipse(QRectF(p.x() - 3.0, p.y() - 3.0, 6.0, 6.0));
    painter.restore();
}

void ScalableOutline::draw(const ChartView* view) {
    if (view == nullptr) return;
    if (isTooSmall(*view)) {
        // Drawn directly, because OpenGL does not allow a second display list to be started while
        // one is being compiled.
        fallback->paintGLDirect(*view);
        return;
    }
    const std::size_t n = hull.size();
    // Fewer than three points enclose no area, and zero would divide the centre by zero.
    if (n < 3) return;
    const QPointF p = glPoint(*view);
    const double theta = screenAngle(*view);
    const double scale = 1.0 / view->getMetresPerPixel();

    // The deck outline in view coordinates (y negated back, turned, scaled).
    std::vector<QPointF> deck;
    deck.reserve(n);
    // The angle is measured with y downwards, so with y upwards the same turn needs the opposite
    // sign.
    for (const Vector2D& v : hull.getPoints()) deck.push_back(rotatePoint(QPointF(v.x, -v.y), -theta) * scale + p);
    QPointF centre(0.0, 0.0);
    for (const QPointF& q : deck) centre += q;
    centre /= static_cast<double>(n);

    // Five rings: the deck at the freeboard, then each further ring shrunk about
    // the centre by 2^-0.2 at the waterline and three depths down to the draft.
    const double draft = std::max(settings.draftFore, settings.draftAft);
    // The deeper end sets the draft: a freeboard of 3 with drafts of 5 and 6 gives heights 3, 0,
    // -2, -4 and -6.
    const double zs[5] = {settings.freeboard, 0.0, -draft / 3.0, -2.0 * draft / 3.0, -draft};
    std::vector<std::vector<V3>> rings(5, std::vector<V3>(n));
    double factor = 1.0;
    for (int r = 0; r < 5; ++r) {
        // The factors run 1, 0.87, 0.76, 0.66 and 0.57.
        if (r > 0) factor *= std::pow(2.0, -0.2);
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF q = centre + (deck[i] - centre) * factor;
            rings[static_cast<std::size_t>(r)][i] = {q.x(), q.y(), zs[r]};
        }
    }
    // Vertex normals: the sum of the face normals of the quads around each vertex.
    std::vector<std::vector<V3>> normals(5, std::vector<V3>(n));
    for (std::size_t r = 0; r + 1 < 5; ++r) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            const V3& a = rings[r][i];
            const V3& b = rings[r][j];
            const V3& c = rings[r + 1][i];
            // Left unnormalised, so larger quads weigh more in the sum. Reversing the order of the
            // hull points flips the normals.
            const V3 face = cross(b - a, c - a);
            for (auto [rr, ii] : {std::pair{r, i}, std::pair{r, j}, std::pair{r + 1, i}, std::pair{r + 1, j}})
                normals[rr][ii] = normals[rr][ii] + face;
        }
    }
    for (auto& ring : normals)
        for (V3& v : ring) v = normalised(v);

    glPushMatrix();
    setMovingObjectMaterial();
    glColorOf(settings.penColor);
    for (std::size_t r = 0; r + 1 < 5; ++r) {
        glBegin(GL_TRIANGLE_STRIP);
        // Runs to n inclusive so that the first pair of vertices comes again and closes the strip.
        for (std::size_t k = 0; k <= n; ++k) {
            const std::size_t i = k % n;
            for (std::size_t rr : {r, r + 1}) {
                const V3& nv = normals[rr][i];
                const V3& v = rings[rr][i];
                glNormal3d(nv.x, nv.y, nv.z);
                glVertex3d(v.x, v.y, v.z);
            }
        }
        glEnd();
    }
    glColorOf(settings.brushColor);
    glBegin(GL_POLYGON);
    glNormal3d(0.0, 0.0, 1.0);
    for (const V3& v : rings[0]) glVertex3d(v.x, v.y, v.z);
    glEnd();
    glBegin(GL_POLYGON);
    glNormal3d(0.0, 0.0, -1.0);
    for (const V3& v : rings[4]) glVertex3d(v.x, v.y, v.z);
    glEnd();
    glPopMatrix();
}
