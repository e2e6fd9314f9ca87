#include "FastPlot/LineShape.h"

#include "FastPlot/FastLine.h"
#include "Vector2D/Polygon2D.h"

namespace {

int outcodeOf(const QPoint& p, const Rect2D& clip) { return clipOutcode(p.x(), p.y(), clip); }

} // namespace

LineShape::LineShape(const QRect& clientRect, int mode, bool isClosed)
    : clip(clipRectFor(clientRect)), colourMode(mode), closed(isClosed) {}

Rect2D LineShape::clipRectFor(const QRect& clientRect) {
    const QRect grown = clientRect.adjusted(-100, -100, 100, 100);
    return Rect2D(grown.x(), grown.y(), grown.x() + grown.width(), grown.y() + grown.height());
}

void LineShape::append(const QPoint& client, const FastLinePointData& point) {
    if (colourMode != 0) appendSegment(client, static_cast<float>(colourMode == 1 ? point.getSpeed() : point.getDepth()));
    appendPoint(client);
    last = client;
}

void LineShape::appendPoint(const QPoint& client) {
    if (!points.empty() && points.back() == client) return;
    const std::size_t n = points.size();
    if (!closed && n >= 2 &&
        (outcodeOf(points[n - 2], clip) & outcodeOf(points[n - 1], clip) & outcodeOf(client, clip)) != 0) {
        points.back() = client;
        return;
    }
    points.push_back(client);
}

void LineShape::appendSegment(const QPoint& client, float value) {
    const bool first = points.empty();
    const Segment segment{last, client, lastValue, value};
    lastValue = value;
    if (first || (outcodeOf(segment.from, clip) & outcodeOf(segment.to, clip)) != 0) return;
    const bool nowhere = segment.from == segment.to;
    if (nowhere && !segments.empty() && segments.back().from == segment.from && segments.back().to == segment.to) {
        segments.back() = segment;
        return;
    }
    segments.push_back(segment);
}

std::size_t LineShape::heldBytes() const {
    return points.capacity() * sizeof(QPoint) + segments.capacity() * sizeof(Segment);
}
