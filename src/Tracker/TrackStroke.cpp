#include "Tracker/TrackStroke.h"

#include "Vector2D/Polygon2D.h"

#include <QLinearGradient>
#include <QPainter>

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

} // namespace

TrackStroke::TrackStroke(const QRect& clientRect, const QPen& linePen, int mode, ColorGradient& colours)
    : clientArea(clientRect), clip(clientRect.adjusted(-100, -100, 100, 100)), pen(linePen), joinPen(linePen),
      colourMode(mode), grade(colours) {
    joinPen.setCapStyle(Qt::RoundCap);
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
            run.append(a);
        }
        run.append(b);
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
    if (runJoins) {
        painter.setPen(joinPen);
        painter.drawPoint(run.front());
    }
    painter.setPen(pen);
    painter.drawPolyline(run);
    run.clear();
    runJoins = false;
}

void TrackStroke::addColoured(QPainter& painter, End& end, const QPoint& pixel, float value) {
    if (end.any && pixel != end.last) {
        QPointF a(end.last);
        QPointF b(pixel);
        // The whole segment is drawn, as the stored line draws it: clipping
        // would move its shading.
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
