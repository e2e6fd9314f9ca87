#include "Tracker/TrackStroke.h"

#include "Vector2D/Polygon2D.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QColor opaque(COLORREF colorRef) {
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

// Clips a segment to a rectangle (edges included); false when nothing is inside.
bool clipSegment(QPointF& a, QPointF& b, const QRect& rect) {
    double x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
    const Rect2D r(rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height());
    if (!cohenSutherlandClip(x1, y1, x2, y2, r)) return false;
    a = QPointF(x1, y1);
    b = QPointF(x2, y2);
    return true;
}

// The scale of the painter's mapping onto device pixels, as it decides how a
// pen is stroked.
double deviceScale(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    return std::sqrt(std::max(t.m11() * t.m11() + t.m21() * t.m21(), t.m12() * t.m12() + t.m22() * t.m22()));
}

// A pen of at most one device pixel is drawn pixel by pixel, its dash pattern
// counted in device pixels along each segment's longer side.
bool isHairline(const QPainter& painter, const QPen& pen) {
    return pen.widthF() * deviceScale(painter) <= 1.0;
}

// The device's size in its own pixels.
QSizeF deviceArea(const QPaintDevice& device) {
    if (device.devType() == QInternal::Image || device.devType() == QInternal::Pixmap)
        return QSizeF(device.width(), device.height());
    return QSizeF(device.width(), device.height()) * device.devicePixelRatioF();
}

// Clips a segment in device pixels to the area a hairline is drawn in, one
// pixel beyond the device on every side, as the painter clips it: false
// when nothing is left.
bool clipToHairlineArea(QPointF& a, QPointF& b, const QSizeF& device) {
    const double xmin = -1.0, ymin = -1.0, xmax = device.width() + 1.0, ymax = device.height() + 1.0;
    double x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
    if (x1 < xmin) {
        if (x2 <= xmin) return false;
        y1 += (y2 - y1) / (x2 - x1) * (xmin - x1);
        x1 = xmin;
    } else if (x1 > xmax) {
        if (x2 >= xmax) return false;
        y1 += (y2 - y1) / (x2 - x1) * (xmax - x1);
        x1 = xmax;
    }
    if (x2 < xmin) {
        y2 += (y2 - y1) / (x2 - x1) * (xmin - x2);
        x2 = xmin;
    } else if (x2 > xmax) {
        y2 += (y2 - y1) / (x2 - x1) * (xmax - x2);
        x2 = xmax;
    }
    if (y1 < ymin) {
        if (y2 <= ymin) return false;
        x1 += (x2 - x1) / (y2 - y1) * (ymin - y1);
        y1 = ymin;
    } else if (y1 > ymax) {
        if (y2 >= ymax) return false;
        x1 += (x2 - x1) / (y2 - y1) * (ymax - y1);
        y1 = ymax;
    }
    if (y2 < ymin) {
        x2 += (x2 - x1) / (y2 - y1) * (ymin - y2);
        y2 = ymin;
    } else if (y2 > ymax) {
        x2 += (x2 - x1) / (y2 - y1) * (ymax - y2);
        y2 = ymax;
    }
    a = QPointF(x1, y1);
    b = QPointF(x2, y2);
    return true;
}

} // namespace

TrackStroke::TrackStroke(const QRect& clientRect, const QPen& linePen, int mode, ColorGradient& colours)
    : clientArea(clientRect), clip(clientRect.adjusted(-100, -100, 100, 100)), pen(linePen), joinPen(linePen),
      colourMode(mode), grade(colours) {
    joinPen.setCapStyle(Qt::RoundCap);
    joinPen.setStyle(Qt::SolidLine);
    dashed = colourMode == 0 && pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen;
    if (!dashed) return;
    // The pattern in pixels of the pen (a hairline's counts in device pixels,
    // one to a unit); the painter takes at most 32 parts, an even number.
    const QList<qreal> pattern = pen.dashPattern();
    const double unit = pen.widthF() > 0.0 ? pen.widthF() : 1.0;
    for (qsizetype i = 0; i < std::min<qsizetype>(pattern.size(), 32) / 2 * 2; ++i) {
        dashes.push_back(std::max(pattern[i], 0.0) * unit);
        period += dashes.back();
        longestDash = std::max(longestDash, dashes.back());
    }
    if (period <= 0.0) dashed = false;
}

const TrackStroke::Surface& TrackStroke::surfaceOf(const QPainter& painter) const {
    if (surface && surface->painter == &painter) return *surface;
    Surface made;
    made.painter = &painter;
    made.hairline = isHairline(painter, pen);
    made.toDevice = painter.deviceTransform();
    if (painter.device() != nullptr) made.device = deviceArea(*painter.device());
    const QRectF area = made.toDevice.inverted().mapRect(QRectF(QPointF(0.0, 0.0), made.device));
    const double margin = std::max(pen.widthF(), pen.miterLimit()) * longestDash;
    made.reachTopLeft = area.topLeft() - QPointF(margin, margin);
    made.reachBottomRight = area.bottomRight() + QPointF(margin, margin);
    surface = made;
    return *surface;
}

double TrackStroke::dashedTo(const QPainter& painter, double at, const QPointF& a, const QPointF& b) const {
    if (period <= 0.0) return 0.0;
    const Surface& on = surfaceOf(painter);
    if (on.hairline) {
        QPointF from = on.toDevice.map(a);
        QPointF to = on.toDevice.map(b);
        if (!clipToHairlineArea(from, to, on.device)) return at;
        return std::fmod(at + std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())), period);
    }
    // An outline is dashed along the segments' lengths; a segment that passes
    // wide of the device only moves the pattern on, and there the painter
    // keeps up with at most as many dashes as the pattern has, whole
    // repetitions left aside.
    const std::size_t count = dashes.size();
    double offset = std::fmod(at, period);
    if (offset < 0.0) offset += period;
    std::size_t dash = 0;
    while (offset >= dashes[dash]) {
        offset -= dashes[dash];
        dash = (dash + 1) % count;
    }
    double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    const double stop = length;
    const bool passesWide = !reaches(on, a, b);
    if (passesWide) length -= std::floor(length / period) * period;
    double pos = 0.0;
    bool done = pos >= stop;
    std::size_t left = count;
    while (!done) {
        const double dashEnd = pos + dashes[dash] - offset;
        if (dashEnd > length) {
            offset = dashes[dash] - (dashEnd - length);
            done = true;
        } else {
            pos = passesWide && --left == 0 ? stop : dashEnd;
            done = pos >= stop;
            dash = (dash + 1) % count;
            offset = 0.0;
        }
    }
    for (std::size_t i = 0; i < dash; ++i) offset += dashes[i];
    return offset;
}

bool TrackStroke::reaches(const Surface& on, const QPointF& p, const QPointF& q) {
    const QPointF& tl = on.reachTopLeft;
    const QPointF& br = on.reachBottomRight;
    QPointF p1 = p;
    QPointF p2 = q;
    const bool boundsMeet = (p1.x() > tl.x() || p2.x() > tl.x()) && (p1.x() < br.x() || p2.x() < br.x()) &&
                            (p1.y() > tl.y() || p2.y() > tl.y()) && (p1.y() < br.y() || p2.y() < br.y());
    if (!boundsMeet) return false;
    if (p1.x() == p2.x() || p1.y() == p2.y()) return true;
    if (p1.y() > p2.y()) std::swap(p1, p2);
    const QPointF w = p2 - p1;
    QPointF u;
    QPointF v;
    if (p1.x() < p2.x()) {
        u = QPointF(tl.x() - p1.x(), br.y() - p1.y());
        v = QPointF(br.x() - p1.x(), tl.y() - p1.y());
    } else {
        u = QPointF(tl.x() - p1.x(), tl.y() - p1.y());
        v = QPointF(br.x() - p1.x(), br.y() - p1.y());
    }
    const double side1 = u.x() * w.y() - u.y() * w.x();
    const double side2 = v.x() * w.y() - v.y() * w.x();
    return (side1 < 0 && side2 > 0) || (side1 > 0 && side2 < 0);
}

bool TrackStroke::dashAround(double at, double& before, double& after) const {
    if (period <= 0.0) return false;
    at = std::fmod(at, period);
    if (at < 0.0) at += period;
    for (std::size_t i = 0; i < dashes.size(); ++i) {
        if (at < dashes[i]) {
            before = at;
            after = dashes[i] - at;
            return i % 2 == 0 && before > 0.0;
        }
        at -= dashes[i];
    }
    return false;
}

QColor TrackStroke::colourOf(float value) { return opaque(grade.getColor(value)); }

void TrackStroke::add(QPainter& painter, End& end, const QPoint& pixel, float value) {
    if (!end.notePixel && clientArea.contains(pixel)) end.notePixel = pixel;
    if (colourMode != 0)
        addColoured(painter, end, pixel, value);
    else
        addPlain(painter, end, pixel);
    end.lastValue = value;
}

void TrackStroke::addPlain(QPainter& painter, End& end, const QPoint& pixel) {
    if (!end.any) {
        end.any = true;
        end.last = pixel;
        return;
    }
    if (pixel == end.last) return;
    QPointF a(end.last);
    QPointF b(pixel);
    if (clipSegment(a, b, clip)) {
        if (!run.isEmpty() && run.back() != a) flush(painter);
        if (run.isEmpty()) {
            runJoins = end.joined && a == QPointF(end.last);
            if (!runJoins) end.dashed = 0.0;
            runDashed = end.dashed;
            runCameFrom = end.cameFrom;
            run.append(a);
        }
        run.append(b);
        if (dashed) end.dashed = dashedTo(painter, end.dashed, a, b);
        end.cameFrom = a;
        ++segmentsDrawn;
        end.joined = b == QPointF(pixel);
    } else {
        flush(painter);
        end.joined = false;
    }
    end.last = pixel;
}

void TrackStroke::flush(QPainter& painter) {
    if (run.size() < 2) {
        run.clear();
        return;
    }
    const bool hairline = dashed && surfaceOf(painter).hairline;
    if (runJoins && !dashed) {
        painter.setPen(joinPen);
        painter.drawPoint(run.front());
    } else if (runJoins && !hairline) {
        // A dash that runs through the join has the round join of its two
        // segments there (a hairline has none). The stretch of that dash on
        // either side is stroked as the whole line strokes it, and only what
        // that adds to the two pieces' flat ends is filled in.
        double before = 0.0;
        double after = 0.0;
        const QPointF join = run.front();
        const QPointF in = join - runCameFrom;
        const QPointF out = run[1] - join;
        const double inLength = std::hypot(in.x(), in.y());
        const double outLength = std::hypot(out.x(), out.y());
        if (inLength > 0.0 && outLength > 0.0 && dashAround(runDashed, before, after)) {
            const QPointF from = join - in * (std::min(before, inLength) / inLength);
            const QPointF to = join + out * (std::min(after, outLength) / outLength);
            QPainterPathStroker outline;
            outline.setWidth(pen.widthF());
            outline.setCapStyle(Qt::FlatCap);
            outline.setJoinStyle(pen.joinStyle());
            QPainterPath corner;
            corner.moveTo(from);
            corner.lineTo(join);
            corner.lineTo(to);
            QPainterPath inPiece;
            inPiece.moveTo(from);
            inPiece.lineTo(join);
            QPainterPath outPiece;
            outPiece.moveTo(join);
            outPiece.lineTo(to);
            const QPainterPath wedge = outline.createStroke(corner)
                                           .subtracted(outline.createStroke(inPiece))
                                           .subtracted(outline.createStroke(outPiece));
            painter.fillPath(wedge, pen.brush());
        }
    }
    QPen runPen = pen;
    if (dashed) runPen.setDashOffset(hairline ? runDashed : runDashed / pen.widthF());
    // Stroked as a path, as the whole line is: the painter strokes a polyline
    // a little differently where its pixels are finer than the points.
    QPainterPath path;
    if (run.size() > 3) {
        path.addPolygon(run);
    } else {
        path.moveTo(run[0]);
        for (qsizetype i = 1; i < run.size(); ++i) path.lineTo(run[i]);
    }
    painter.strokePath(path, runPen);
    run.clear();
    runJoins = false;
}

void TrackStroke::addColoured(QPainter& painter, End& end, const QPoint& pixel, float value) {
    if (end.any) {
        QPointF a(end.last);
        QPointF b(pixel);
        // The whole segment is drawn, as the stored line draws it: clipping
        // would move its shading. So is one of no length, a point on the
        // pixel of the one before: a thin pen marks that pixel in the colour
        // of the point before.
        if (clipSegment(a, b, clip)) {
            QLinearGradient gradient{QPointF(end.last), QPointF(pixel)};
            gradient.setColorAt(0.0, colourOf(end.lastValue));
            gradient.setColorAt(1.0, colourOf(value));
            QPen segmentPen(QBrush(gradient), pen.widthF());
            segmentPen.setCapStyle(Qt::FlatCap);
            painter.setPen(segmentPen);
            painter.drawLine(end.last, pixel);
            ++segmentsDrawn;
        }
    }
    end.any = true;
    end.last = pixel;
}

void TrackStroke::addLatest(QPainter& painter, const End& end, const QPoint& pixel) {
    if (!end.any) return;
    End copy = end;
    add(painter, copy, pixel, 0.0f);
    flush(painter);
}
