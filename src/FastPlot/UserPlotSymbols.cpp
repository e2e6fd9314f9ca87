/*
 * Builds the vector outlines of the 256 user-plot symbols on a unit square with its centre at
 * (0.5, 0.5) and y pointing down. A symbol code combines one of 32 base shapes with one of eight
 * renderings, such as filled, outlined or set in a ring. userPlotSymbolPath looks the code up in a
 * static cache and on a miss has buildSymbol take the base shape and apply the rendering. Unions,
 * cuts and outlines pass through a much larger square and back, so that curves stay smooth.
 */
#include "FastPlot/UserPlotSymbols.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

QPainterPath polygonPath(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// Places the corners at equal angles on a circle about the centre. Since y points down, -90
// degrees is the top: the pentagon of radius 0.45 has its first corner at (0.5, 0.05).
QPainterPath regularPolygon(int corners, double radius, double startDegrees) {
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i) {
        const double a = (startDegrees + 360.0 * i / corners) * kPi / 180.0;
        polygon << QPointF(0.5 + radius * std::cos(a), 0.5 + radius * std::sin(a));
    }
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

// Walks round 2 * points corners, alternating the outer and inner radius and starting with an
// outer tip at the top. With five points the step is 180 / 5 = 36 degrees.
QPainterPath starPath(int points, double outer, double inner) {
    QPolygonF polygon;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        const double a = (-90.0 + 180.0 * i / points) * kPi / 180.0;
        polygon << QPointF(0.5 + r * std::cos(a), 0.5 + r * std::sin(a));
    }
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

QPainterPath circle(double cx, double cy, double r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

QPainterPath rect(double x, double y, double w, double h) {
    QPainterPath path;
    path.addRect(x, y, w, h);
    return path;
}

// The hole comes from the odd-even rule, by which the area inside both circles counts as outside.
// The width is taken inwards: a radius of 0.42 and a width of 0.1 leave a hole of radius 0.32.
QPainterPath ring(double r, double width) {
    QPainterPath path = circle(0.5, 0.5, r);
    path.addEllipse(QPointF(0.5, 0.5), r - width, r - width);
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

// The path is drawn pointing up and turned clockwise on the screen, so 90 points right. The
// transform steps apply to a point in reverse order: centre to origin, rotation, then back.
QPainterPath arrow(double rotationDegrees) {
    QPainterPath path = polygonPath({{0.5, 0.08}, {0.88, 0.5}, {0.64, 0.5}, {0.64, 0.92}, {0.36, 0.92}, {0.36, 0.5}, {0.12, 0.5}});
    QTransform t;
    t.translate(0.5, 0.5);
    t.rotate(rotationDegrees);
    t.translate(-0.5, -0.5);
    return t.map(path);
}

// Set operations and outlines flatten curves; they are done on a 1024-unit square
// so that the flattening stays finer than any drawing of the symbol.
constexpr double kFine = 1024.0;

// The path on the fine square with its curves flattened: set operations on
// straight edges stay fast.
QPainterPath toFine(const QPainterPath& path) {
    QPainterPath flat;
    // Scaling must come before the curves are turned into polygons, because the flattening
    // tolerance does not grow with the path. Done on the unit square, circles would come out as
    // coarse polygons.
    for (const QPolygonF& polygon : QTransform::fromScale(kFine, kFine).map(path).toSubpathPolygons()) {
        flat.addPolygon(polygon);
        flat.closeSubpath();
    }
    // A new path starts with the odd-even rule, so the rule of the source has to be carried over
    // for the same area to be filled.
    flat.setFillRule(path.fillRule());
    return flat;
}
QPainterPath fromFine(const QPainterPath& path) { return QTransform::fromScale(1.0 / kFine, 1.0 / kFine).map(path); }

// The union of the two areas, each taken with its own fill rule.
QPainterPath united(const QPainterPath& a, const QPainterPath& b) { return fromFine(toFine(a).united(toFine(b))); }
QPainterPath subtracted(const QPainterPath& a, const QPainterPath& b) { return fromFine(toFine(a).subtracted(toFine(b))); }
QPainterPath intersected(const QPainterPath& a, const QPainterPath& b) { return fromFine(toFine(a).intersected(toFine(b))); }

QPainterPath baseShape(int shape) {
    switch (shape) {
    case 0: return circle(0.5, 0.5, 0.42);
    case 1: return rect(0.14, 0.14, 0.72, 0.72);
    case 2: return polygonPath({{0.5, 0.1}, {0.9, 0.84}, {0.1, 0.84}});
    case 3: return polygonPath({{0.1, 0.16}, {0.9, 0.16}, {0.5, 0.9}});
    case 4: return polygonPath({{0.5, 0.06}, {0.94, 0.5}, {0.5, 0.94}, {0.06, 0.5}});
    case 5: return united(rect(0.38, 0.08, 0.24, 0.84), rect(0.08, 0.38, 0.84, 0.24));
    case 6: {
        QTransform t;
        t.translate(0.5, 0.5);
        t.rotate(45.0);
        t.translate(-0.5, -0.5);
        return t.map(united(rect(0.4, 0.02, 0.2, 0.96), rect(0.02, 0.4, 0.96, 0.2)));
    }
    case 7: return starPath(5, 0.46, 0.19);
    case 8: return regularPolygon(6, 0.44, 0.0);
    case 9: return regularPolygon(5, 0.45, -90.0);
    case 10: // a pennant on its staff
        return united(rect(0.2, 0.08, 0.1, 0.86), polygonPath({{0.3, 0.1}, {0.88, 0.3}, {0.3, 0.5}}));
    case 11: { // an anchor: ring, shank, stock and arms
        QPainterPath path = ring(0.09, 0.045);
        // Moves the ring's centre from y 0.5 to 0.17. Its lower edge is then at 0.26, just past
        // the top of the shank at 0.25, so the two join.
        path.translate(0.0, -0.33);
        QPainterPath body = united(rect(0.45, 0.25, 0.1, 0.62), rect(0.28, 0.3, 0.44, 0.08));
        QPainterPath arms;
        arms.moveTo(0.12, 0.58);
        arms.quadTo(0.2, 0.92, 0.5, 0.92);
        arms.quadTo(0.8, 0.92, 0.88, 0.58);
        arms.lineTo(0.78, 0.62);
        arms.quadTo(0.72, 0.82, 0.5, 0.82);
        arms.quadTo(0.28, 0.82, 0.22, 0.62);
        arms.closeSubpath();
        return united(united(path, body), arms);
    }
    case 12: { // a fish
        QPainterPath body;
        body.addEllipse(QRectF(0.06, 0.3, 0.62, 0.4));
        // The tip of the tail at x 0.6 lies inside the body, which ends at 0.68, so the union is
        // one connected area.
        return united(body, polygonPath({{0.6, 0.5}, {0.94, 0.26}, {0.94, 0.74}}));
    }
    case 13: // a wreck: a hull line crossed by three masts
        return united(united(rect(0.06, 0.46, 0.88, 0.1), rect(0.24, 0.22, 0.08, 0.56)),
                      united(rect(0.46, 0.14, 0.08, 0.72), rect(0.68, 0.22, 0.08, 0.56)));
    case 14: // a buoy on its base line
        return united(polygonPath({{0.36, 0.12}, {0.64, 0.12}, {0.8, 0.76}, {0.2, 0.76}}), rect(0.08, 0.78, 0.84, 0.1));
    case 15: { // a drop
        QPainterPath path;
        path.moveTo(0.5, 0.06);
        path.cubicTo(0.62, 0.3, 0.84, 0.46, 0.84, 0.62);
        path.cubicTo(0.84, 0.82, 0.68, 0.94, 0.5, 0.94);
        path.cubicTo(0.32, 0.94, 0.16, 0.82, 0.16, 0.62);
        path.cubicTo(0.16, 0.46, 0.38, 0.3, 0.5, 0.06);
        path.closeSubpath();
        return path;
    }
    case 16: return arrow(0.0);
    case 17: return arrow(90.0);
    case 18: return arrow(180.0);
    case 19: return arrow(270.0);
    case 20: return circle(0.5, 0.5, 0.2);
    case 21: return ring(0.42, 0.1);
    case 22: return rect(0.06, 0.38, 0.88, 0.24);
    case 23: return rect(0.38, 0.06, 0.24, 0.88);
    case 24: return polygonPath({{0.5, 0.08}, {0.9, 0.44}, {0.78, 0.44}, {0.78, 0.9}, {0.22, 0.9}, {0.22, 0.44}, {0.1, 0.44}});
    case 25: return united(rect(0.08, 0.1, 0.84, 0.2), rect(0.4, 0.1, 0.2, 0.8));
    case 26: return polygonPath({{0.14, 0.08}, {0.86, 0.08}, {0.56, 0.5}, {0.86, 0.92}, {0.14, 0.92}, {0.44, 0.5}});
    case 27: { // a crescent
        // The cutting circle is smaller and shifted right and slightly up, which leaves the
        // crescent on the left.
        return subtracted(circle(0.46, 0.5, 0.4), circle(0.62, 0.44, 0.32));
    }
    case 28: return starPath(4, 0.47, 0.14);
    case 29: return regularPolygon(8, 0.44, 22.5);
    case 30: return united(ring(0.44, 0.09), united(rect(0.45, 0.1, 0.1, 0.8), rect(0.1, 0.45, 0.8, 0.1)));
    default: // 31: an exclamation mark
        return united(polygonPath({{0.38, 0.06}, {0.62, 0.06}, {0.56, 0.66}, {0.44, 0.66}}), circle(0.5, 0.84, 0.09));
    }
}

QPainterPath scaledAboutCentre(const QPainterPath& path, double factor) {
    QTransform t;
    t.translate(0.5, 0.5);
    t.scale(factor, factor);
    t.translate(-0.5, -0.5);
    return t.map(path);
}

// The stroke is centred on the edge, so a width of 0.11 reaches 0.055 to either side and the
// symbol grows by that much. The width is scaled by kFine because the stroking is done on the fine
// square.
QPainterPath outlineOf(const QPainterPath& path, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width * kFine);
    stroker.setJoinStyle(Qt::MiterJoin);
    QPainterPath outline = stroker.createStroke(toFine(path));
    outline.setFillRule(Qt::WindingFill);
    // Through a union, so that the outline has no self-crossing edges.
    return fromFine(outline.united(QPainterPath()));
}

// The remainder by 32 picks the shape and the quotient the rendering: code 71 is shape 7, the
// five-pointed star, in rendering 2, outlined with a dot at the centre. Codes must lie in 0 to
// 255; the caller masks them.
QPainterPath buildSymbol(int code) {
    const int shape = code % 32;
    const int rendering = code / 32;
    const QPainterPath base = baseShape(shape);
    constexpr double line = 0.11;
    switch (rendering) {
    case 0: return base;
    case 1: return outlineOf(base, line);
    case 2: return united(outlineOf(base, line), circle(0.5, 0.5, 0.1));
    case 3: return scaledAboutCentre(base, 0.55);
    // The shape is shrunk to 0.62 to fit in the ring, whose hole has a radius of 0.48 - 0.07 =
    // 0.41: the circle of radius 0.42 becomes about 0.26.
    case 4: return united(scaledAboutCentre(base, 0.62), ring(0.48, 0.07));
    case 5: return united(outlineOf(base, line), united(rect(0.47, 0.2, 0.06, 0.6), rect(0.2, 0.47, 0.6, 0.06)));
    // Outlined, with the left half filled by cutting the base shape at x 0.5.
    case 6: return united(outlineOf(base, line), intersected(base, rect(0.0, 0.0, 0.5, 1.0)));
    // Scaled before it is outlined, so the line keeps its full width of 0.11 on the smaller shape.
    default: return outlineOf(scaledAboutCentre(base, 0.6), line);
    }
}

} // namespace

const QPainterPath& userPlotSymbolPath(int code) {
    static std::array<std::unique_ptr<QPainterPath>, kSymbolCount> cache;
    // Any int is brought into 0 to 255, so 256 gives symbol 0.
    const int index = code & 0xFF;
    if (!cache[index]) {
        // Entries are never replaced or removed once built, so a returned reference stays valid
        // until the static cache is destroyed at exit.
        cache[index] = std::make_unique<QPainterPath>(buildSymbol(index));
    }
    return *cache[index];
}
