#pragma once
// What a track recorder keeps to paint its growing track: the line's header,
// the bounds and a digest of its points, and every point in the compact form
// the chart draws from (TrackPoints, 8 bytes a point, 10 in colours). The track is drawn
// from those points whole, as the stored line is, in any view, without
// reading the store again when the view changes.
#include "FastPlot/FastLine.h"
#include "FastPlot/LineBounds.h"
#include "Tracker/TrackPoints.h"

#include <cstddef>
#include <cstdint>

class PlotView;
class QPainter;

class TrackDrawing {
public:
    bool hasLine() const { return known; }
    // No line: the next paint or point reads it first.
    void forget();
    // The line as the store holds it. The points stay (and the chart's
    // picture of them) when the stored points are those already held.
    void take(const FastLine& line);
    // A point recorded after the others.
    void append(const FastLinePointData& point);

    // A position as the drawing holds it, on the grid of its compact points
    // (about a centimetre). A recorder stores its points so: the track drawn
    // from the drawing is then the stored line to the pixel, however near a
    // pixel's edge a point lies (a pixel of difference at one point moves a
    // dash pattern, or the shading of a coloured track, from there on).
    static GeoPos heldPosition(const GeoPos& position);

    // The line's header (the drawing keeps no points in it).
    FastLine& getLine() { return line; }
    const FastLine& getLine() const { return line; }
    const TrackPoints& getPoints() const { return points; }
    std::size_t getPointCount() const { return points.size(); }
    const LineBounds& getBounds() const { return bounds; }
    // The memory the drawing holds, its header included.
    std::size_t heldBytes() const;

    // The colour mode the track is drawn in now (0 plain, 1 by speed, 2 by depth).
    int colourModeNow() const;
    // The points carry the values of another colour mode than the one now:
    // the stored line must be read again.
    bool lacksValues() const;
    // Whether the track, reaching to the latest position, draws anything in the view.
    bool isDrawnIn(const PlotView& view, const GeoPos& latest) const;
    // A closed line in its pen's colour is filled: the fill of every point
    // added changes with all of them, so such a line is drawn whole, never in
    // pieces. (A coloured track is drawn a segment at a time, open.)
    bool isDrawnWhole() const;

    // What the chart's picture of the tracks knows the points by: it changes
    // (to 0) when they are replaced rather than added to.
    std::uint64_t getPictureId() const { return pictureId; }
    void setPictureId(std::uint64_t id) { pictureId = id; }

    // Paints the track up to the latest position in the view, as the stored
    // line with that position appended is painted.
    void paint(QPainter& painter, const PlotView& view, const GeoPos& latest) const;

private:
    float valueOf(const FastLinePointData& point) const;

    bool known = false;
    FastLine line;
    std::uint64_t digest = 0;
    LineBounds bounds;
    // The colour mode whose values the points carry.
    int valueMode = 0;
    TrackPoints points;
    std::uint64_t pictureId = 0;
};
