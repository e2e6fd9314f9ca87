/*
 * Collects a line's client points, and for a coloured line its segments, dropping what would add
 * no pixels, and thins the older part once a list reaches its limit. Each append stores the
 * segment first and the point second, both working from the state the previous append left.
 * Thinning repeats with a doubling tolerance until the list is half the limit or the tolerance is
 * past any useful width, and then carries the cached count over to the shortened list.
 */
#include "FastPlot/LineShape.h"

#include "FastPlot/FastLine.h"
#include "FastPlot/PolylineThinning.h"
#include "Vector2D/Polygon2D.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

int outcodeOf(const QPoint& p, const Rect2D& clip) { return clipOutcode(p.x(), p.y(), clip); }

} // namespace

LineShape::LineShape(const QRect& clientRect, int mode, bool isClosed)
    : clientArea(clientRect), clip(clipRectFor(clientRect)), colourMode(mode), closed(isClosed) {}

Rect2D LineShape::clipRectFor(const QRect& clientRect) {
    // Width and height are added because QRect::right() is one less than x plus width. A client
    // area of 800 by 600 at 0, 0 gives -100 to 900 and -100 to 700.
    const QRect grown = clientRect.adjusted(-100, -100, 100, 100);
    return Rect2D(grown.x(), grown.y(), grown.x() + grown.width(), grown.y() + grown.height());
}

void LineShape::append(const QPoint& client, const FastLinePointData& point, bool thinNow) {
    // The segment goes first: it tells the line's first point by the point list still being empty,
    // and starts at last, which is moved on below.
    if (colourMode != 0)
        appendSegment(client, static_cast<float>(colourMode == 1 ? point.getSpeed() : point.getDepth()), thinNow);
    appendPoint(client, thinNow);
    last = client;
}

void LineShape::thin() {
    if (segments.size() >= kMostPoints) thinSegments();
    if (points.size() >= kMostPoints) thinPoints();
    // What a whole line read took is not kept.
    if (points.capacity() > kMostPoints) {
        points.shrink_to_fit();
        points.reserve(kMostPoints);
    }
}

void LineShape::appendPoint(const QPoint& client, bool thinNow) {
    if (!points.empty() && points.back() == client) return;
    const std::size_t n = points.size();
    // A bit common to all three outcodes means one edge has them all beyond it, so the new point
    // takes the middle one's place.
    if (!closed && n >= 2 &&
        (outcodeOf(points[n - 2], clip) & outcodeOf(points[n - 1], clip) & outcodeOf(client, clip)) != 0) {
        points.back() = client;
        return;
    }
    points.push_back(client);
    if (thinNow && points.size() >= kMostPoints) thinPoints();
}

void LineShape::appendSegment(const QPoint& client, float value, bool thinNow) {
    const bool first = points.empty();
    const Segment segment{last, client, lastValue, value};
    // Stored before the returns below, so that the next segment starts with the right value even
    // when this one is dropped.
    lastValue = value;
    if (first || (outcodeOf(segment.from, clip) & outcodeOf(segment.to, clip)) != 0) return;
    const bool nowhere = segment.from == segment.to;
    if (nowhere && !segments.empty() && segments.back().from == segment.from && segments.back().to == segment.to) {
        segments.back() = segment;
        return;
    }
    segments.push_back(segment);
    if (thinNow && segments.size() >= kMostPoints) thinSegments();
}

// After a thinning that needed 8 the next starts at 4, so the tolerance can settle lower again
// without trying every step from 1.
double LineShape::firstTolerance() const { return std::max(kFirstTolerance, tolerance / 2.0); }

double LineShape::widestTolerance() const { return 2.0 * (std::abs(clip.width()) + std::abs(clip.height())); }

void LineShape::thinPoints() {
    // Callers make sure of at least kMostPoints points, so this cannot go below zero: with 512
    // points the newest 64 start at 448.
    const std::size_t exactFrom = points.size() - kExactPoints;
    std::size_t marker = 0;
    while (marker < exactFrom && !clientArea.contains(points[marker])) ++marker;
    std::vector<char> keep(points.size(), 1);
    for (double t = firstTolerance();; t *= 2.0) {
        // Split at the marker so that it is an end of both stretches and survives. Points after
        // exactFrom are in neither and keep their initial mark.
        markKeptPoints(points, 0, marker, t, keep);
        markKeptPoints(points, marker, exactFrom, t, keep);
        tolerance = std::max(tolerance, t);
        if (static_cast<std::size_t>(std::count(keep.begin(), keep.end(), 1)) <= kMostPoints / 2 ||
            t > widestTolerance())
            break;
    }
    std::size_t to = 0;
    std::size_t cachedTo = 0;
    for (std::size_t from = 0; from < points.size(); ++from) {
        // The cached count becomes the number of kept points before it: with marks 1, 0, 1, 1 a
        // count of 3 becomes 2. For a coloured line it counts segments, so it is left to
        // thinSegments.
        if (from == cached && colourMode == 0) cachedTo = to;
        if (keep[from]) points[to++] = points[from];
    }
    if (colourMode == 0) cached = cached >= points.size() ? to : cachedTo;
    points.resize(to);
}

void LineShape::thinSegments() {
    // The segments before the newest ones as stretches of joined segments,
    // each a polyline of its ends with their values.
    const std::size_t exactFrom = segments.size() - kExactPoints;
    std::vector<QPoint> ends;
    std::vector<float> values;
    std::vector<std::pair<std::size_t, std::size_t>> stretches;
    for (std::size_t k = 0; k < exactFrom; ++k) {
        const Segment& s = segments[k];
        // A jump in value also breaks a stretch, since each end holds a single value for both its
        // neighbours.
        const bool joined = k > 0 && segments[k - 1].to == s.from && segments[k - 1].toValue == s.fromValue;
        if (!joined) {
            stretches.emplace_back(ends.size(), ends.size());
            ends.push_back(s.from);
            values.push_back(s.fromValue);
        }
        ends.push_back(s.to);
        values.push_back(s.toValue);
        stretches.back().second = ends.size() - 1;
    }
    // The segment that ends at each of the ends (none at a stretch's start).
    std::vector<std::size_t> endOf(ends.size(), 0);
    for (std::size_t k = 0, e = 0; k < exactFrom; ++k) {
        const bool joined = k > 0 && segments[k - 1].to == segments[k].from &&
                            segments[k - 1].toValue == segments[k].fromValue;
        // A new stretch adds two ends, a joined segment one. Two joined segments and a separate
        // one bring e to 2, 3 and 5, so they end at indices 1, 2 and 4.
        e += joined ? 1 : 2;
        endOf[e - 1] = k;
    }
    std::vector<char> keep(ends.size(), 1);
    for (double t = firstTolerance();; t *= 2.0) {
        for (const auto& [first, last] : stretches) markKeptPoints(ends, first, last, t, keep);
        tolerance = std::max(tolerance, t);
        // A stretch with n kept ends makes n - 1 segments, hence one less for each stretch.
        const std::size_t kept = static_cast<std::size_t>(std::count(keep.begin(), keep.end(), 1)) - stretches.size();
        // A stretch of one segment has no inner end to leave out, so with many of these the second
        // test is what ends the loop.
        if (kept + kExactPoints <= kMostPoints / 2 || t > widestTolerance()) break;
    }
    std::vector<Segment> thinned;
    thinned.reserve(std::max(segments.size(), kMostPoints));
    std::size_t cachedTo = 0;
    for (const auto& [first, last] : stretches) {
        std::size_t from = first;
        for (std::size_t k = first + 1; k <= last; ++k) {
            if (!keep[k]) continue;
            thinned.push_back(Segment{ends[from], ends[k], values[from], values[k]});
            // A merged segment counts as cached only if the last segment it replaces was.
            if (endOf[k] < cached) cachedTo = thinned.size();
            from = k;
        }
    }
    // Newest segments keep their distance from exactFrom: with exactFrom 448, cached 460 and 192
    // left, the count becomes 204.
    cached = cached > exactFrom ? thinned.size() + (cached - exactFrom) : cachedTo;
    thinned.insert(thinned.end(), segments.begin() + static_cast<std::ptrdiff_t>(exactFrom), segments.end());
    segments = std::move(thinned);
}

std::size_t LineShape::heldBytes() const {
    return points.capacity() * sizeof(QPoint) + segments.capacity() * sizeof(Segment);
}
