#pragma once
// What a track recorder keeps to paint its growing track. The points are in
// the store, not here: the recorder keeps the line's header, the bounds and a
// digest of its points, and the track as the last view drew it, in as few
// client points as draw the same pixels (LineShape). Points recorded since that
// paint wait to be added at the next one; a view that has not drawn the track
// yet reads the stored line once.
//
// So what the recorder holds follows what a view shows of the track, not how
// long it is: a track that leaves the view, or whose points fall on the same
// pixels, costs nothing more as it grows, in memory or at a paint.
#include "FastPlot/FastLine.h"
#include "FastPlot/LineBounds.h"
#include "FastPlot/LineShape.h"

#include <QPoint>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PlotView;
class QPainter;

class TrackDrawing {
public:
    // Points recorded while no paint adds them are kept up to this many; past
    // it the view's shape is dropped and the next paint reads the stored line.
    static constexpr std::size_t kMaxWaitingPoints = 64;

    // Gives the stored line, or none when it cannot be read.
    using LineReader = std::function<std::unique_ptr<FastLine>()>;

    bool hasLine() const { return known; }
    // No line: the next paint or point reads it first.
    void forget();
    // The line as the store holds it. The view's shape stays when the stored
    // points are those it was drawn from.
    void take(const FastLine& line);
    // A point recorded after the others.
    void append(const FastLinePointData& point);

    // The line's header (the drawing keeps no points in it).
    FastLine& getLine() { return line; }
    const FastLine& getLine() const { return line; }
    std::size_t getPointCount() const { return pointCount; }
    // The points the drawing keeps for the view it last painted in.
    std::size_t getShapePointCount() const;
    // How far thinning the shape has let the drawn track move, in pixels.
    double getShapeTolerance() const;
    // The memory the drawing holds, its header included.
    std::size_t heldBytes() const;

    // Paints the track up to the latest position in the view, as the stored
    // line with that position appended would be painted. False when the stored
    // line had to be read and could not be.
    bool paint(QPainter& painter, const PlotView& view, const GeoPos& latest, const LineReader& readLine);
    // What paint does before it draws: the shape the track is drawn from in
    // the view, brought up to date, or none when the track draws nothing there.
    // failed is set when the stored line had to be read and could not be.
    LineShape* prepare(const PlotView& view, const GeoPos& latest, const LineReader& readLine, bool& failed);

private:
    // What a shape was drawn for: it is drawn again when any of it changes.
    struct ViewKey {
        const PlotView* view = nullptr;
        std::uint64_t serial = 0;
        QRect clientRect;
        int colourMode = 0;
        bool closed = false;
        bool operator==(const ViewKey&) const = default;
    };
    struct ViewShape {
        ViewKey key;
        LineShape shape;
        // Two positions and their pixels that tell a view changed without
        // saying so: the line's first point and the last one added.
        GeoPos first;
        QPoint firstPixel;
        GeoPos last;
        QPoint lastPixel;
        std::vector<FastLinePointData> waiting;
    };

    ViewKey keyFor(const PlotView& view) const;
    bool fits(const ViewShape& drawn, const ViewKey& key, const PlotView& view) const;
    void addTo(ViewShape& drawn, const PlotView& view, const FastLinePointData& point, bool thinNow = true) const;
    void takePoint(const FastLinePointData& point);

    bool known = false;
    FastLine line;
    std::size_t pointCount = 0;
    std::uint64_t digest = 0;
    LineBounds bounds;
    std::optional<ViewShape> drawn;
};
