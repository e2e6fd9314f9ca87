#pragma once
// A line as one view draws it, kept in as few client points as draw the same
// pixels, for a line that grows one point at a time (a track being recorded):
// its points need not be kept nor projected again at every paint.
//
// FastLine::paintShape draws it exactly as FastLine::paint draws the whole line
// in that view, because only what the painting itself leaves out is left out:
// - a point on the pixel of the point before it (the painting skips repeats);
// - of three points in a row lying beyond one same edge of the clip rectangle
//   (the client rectangle grown by 100 pixels), the middle one: each of the
//   segments between them is dropped whole by the clipping, and so is the one
//   that takes their place. A closed line keeps every point, its outline is
//   clipped as a polygon.
// A track drawn in colours (track colour mode 1 or 2) draws every segment on
// its own, so it keeps the segments instead: a segment beyond one edge of the
// clip rectangle draws nothing there; of segments that go nowhere (both ends on
// one pixel, which a one-pixel pen draws as that pixel, opaque) only the last
// of a run is kept, as it covers the others.
//
// A line that keeps adding pixels of its own in the view (a ship going to and
// fro on station all day) would still grow without end, in memory and at
// every paint. So the shape keeps at most kMostPoints points (and as many
// segments): when it reaches that many, all but the newest kExactPoints are
// thinned to half of it, leaving out first the points whose removal moves the
// drawn line by at most a pixel, then, while that is not enough, by twice as
// much, and so on. The newest stretch, and the end of the line where the
// target is now, stay exact; so does the first point in the client area,
// where the note marker stands.
#include "Vector2D/Rect2D.h"

#include <QPoint>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <vector>

class FastLinePointData;

class LineShape {
public:
    static constexpr std::size_t kMostPoints = 512;
    static constexpr std::size_t kExactPoints = 64;
    // How far, in pixels, thinning first lets the drawn line move.
    static constexpr double kFirstTolerance = 1.0;

    // A segment of a coloured track: its ends and the speeds or depths that
    // give the colours at its ends.
    struct Segment {
        QPoint from;
        QPoint to;
        float fromValue;
        float toValue;
    };

    // colourMode: 0 plain, 1 coloured by speed, 2 by depth.
    LineShape(const QRect& clientRect, int colourMode, bool closed);

    // The rectangle a line's client points are clipped to in a view.
    static Rect2D clipRectFor(const QRect& clientRect);

    // The next point of the line, at its client pixel. thinNow false leaves
    // the thinning to thin(): a line read whole is thinned once, not at every
    // kMostPoints it reaches.
    void append(const QPoint& client, const FastLinePointData& point, bool thinNow = true);
    // Thins the shape if it holds kMostPoints points or segments or more.
    void thin();

    bool empty() const { return points.empty(); }
    int getColourMode() const { return colourMode; }
    // The client points the outline is drawn through (whether plain or coloured:
    // the note marker stands on the first of them inside the client area).
    std::vector<QPoint>& getClientPoints() { return points; }
    const std::vector<QPoint>& getClientPoints() const { return points; }
    const std::vector<Segment>& getSegments() const { return segments; }
    // The last point appended, where a segment to a further point starts.
    const QPoint& getLastPoint() const { return last; }
    float getLastValue() const { return lastValue; }
    // The memory the shape's points and segments take (beyond the object).
    std::size_t heldBytes() const;
    // The widest a thinning has let the drawn line move so far (0 before any).
    double getTolerance() const { return tolerance; }

    // What a picture of the line's older part (TrackLayer) holds of it: its
    // elements (the segment ending at each point, or the coloured segments)
    // before getCachedCount(). A thinning keeps the count to the elements it
    // keeps; the picture keeps the pixels of those it leaves out.
    std::size_t getElementCount() const { return colourMode != 0 ? segments.size() : points.size(); }
    std::uint64_t getCacheId() const { return cacheId; }
    std::size_t getCachedCount() const { return cached; }
    void setCached(std::uint64_t id, std::size_t count) {
        cacheId = id;
        cached = count;
    }

private:
    void appendPoint(const QPoint& client, bool thinNow);
    void appendSegment(const QPoint& client, float value, bool thinNow);
    void thinPoints();
    void thinSegments();
    // Thinning starts a step below the widest it has needed: the older part
    // of the line would need it again.
    double firstTolerance() const;
    // Past this the thinning keeps no more than the ends of each stretch.
    double widestTolerance() const;

    QRect clientArea;
    Rect2D clip;
    int colourMode;
    bool closed;
    std::vector<QPoint> points;
    std::vector<Segment> segments;
    QPoint last;
    float lastValue = 0.0f;
    double tolerance = 0.0;
    std::uint64_t cacheId = 0;
    std::size_t cached = 0;
};
