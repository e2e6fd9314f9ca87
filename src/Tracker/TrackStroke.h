#pragma once
// Draws a recorded track's points, taken one client pixel at a time, as the
// stored line is drawn whole (FastLine::paint): a plain track is stroked
// through its pixels with the line's pen, round joins and flat ends, clipped
// to the client rectangle grown by 100 pixels; a coloured one is drawn a
// segment at a time, each shading from one end's colour to the other's.
//
// Only what adds no pixel is left out: a point of a plain track on the pixel
// of the point before it, and segments that lie beyond the clip rectangle.
// (A coloured track draws a point on the pixel of the one before as a
// segment of no length, as the whole line does.) So a track drawn in pieces,
// a piece at each paint, covers the pixels of the track drawn whole: where a
// piece takes up the line from the one before, it draws the round join there.
//
// A dash pattern starts afresh where the whole line's stroke starts a run
// (its first point, and where it comes back into the clip rectangle) and runs
// on along the run as the painter measures it: a pen stroked as an outline
// along the segments' lengths, a hairline (a pen of at most one device pixel,
// drawn pixel by pixel) along the longer of each segment's sides within the
// device; past the device the painter only moves the pattern on, keeping up
// with at most as many dashes a segment as the pattern has. A piece that takes
// up a run starts its pattern where the run has got to, so the dashes fall
// where the whole line has them; where a dash runs through the join, the
// round join the whole line has there is filled in.
#include "ColorGrades/ColorGradient.h"

#include <QPen>
#include <QPoint>
#include <QPolygonF>
#include <QRect>
#include <QSizeF>
#include <QTransform>

#include <optional>
#include <vector>

class QPainter;

class TrackStroke {
public:
    // Where the drawing of a track has got to.
    struct End {
        bool any = false;
        QPoint last;
        float lastValue = 0.0f;
        // A segment drawn so far ends whole at `last`: the next one joins it.
        bool joined = false;
        // The first pixel inside the client rectangle, where the note marker stands.
        std::optional<QPoint> notePixel;
        // Where in its dash pattern the run has got at `last`, and where
        // the segment drawn to `last` came from (it shapes the join there).
        double dashed = 0.0;
        QPointF cameFrom;
    };

    // colourMode 0 draws with the pen; 1 and 2 in the grade's colours, the
    // pen's width (the grade is the caller's, used on this thread only).
    TrackStroke(const QRect& clientRect, const QPen& pen, int colourMode, ColorGradient& grade);

    // Draws on from `end` (updated) through the points; flush() draws what is
    // still held.
    void add(QPainter& painter, End& end, const QPoint& pixel, float value);
    void flush(QPainter& painter);
    // The last segment to the position now, drawn live: the latest position
    // carries no value.
    void addLatest(QPainter& painter, const End& end, const QPoint& pixel);

    int getSegmentsDrawn() const { return segmentsDrawn; }

private:
    QColor colourOf(float value);
    void addPlain(QPainter& painter, End& end, const QPoint& pixel);
    // What the painter's device makes of the pen's dashes.
    struct Surface {
        const QPainter* painter = nullptr;
        bool hairline = false;
        QTransform toDevice;
        QSizeF device;
        // Within these corners (the painter's units) a segment is dashed.
        QPointF reachTopLeft;
        QPointF reachBottomRight;
    };
    const Surface& surfaceOf(const QPainter& painter) const;
    // Where in its dash pattern the painter is at the end of a segment, when
    // it is `at` there at its start (in the pen's pixels along the pattern).
    double dashedTo(const QPainter& painter, double at, const QPointF& a, const QPointF& b) const;
    // Whether a segment comes near enough the device for its dashes to be made.
    static bool reaches(const Surface& on, const QPointF& a, const QPointF& b);
    // Whether the dash pattern draws on both sides of that place in it, and
    // how far the dash reaches before and after it.
    bool dashAround(double at, double& before, double& after) const;
    void addColoured(QPainter& painter, End& end, const QPoint& pixel, float value);

    QRect clientArea;
    QRect clip;
    QPen pen;
    QPen joinPen;
    int colourMode;
    ColorGradient& grade;
    // The run of the plain line being gathered, and whether it takes up a
    // line drawn before (its first point is then a join).
    QPolygonF run;
    bool runJoins = false;
    QPointF runCameFrom;
    bool dashed = false;
    std::vector<double> dashes;
    double period = 0.0;
    double longestDash = 0.0;
    // How far along its run the pattern is at the run's first point.
    double runDashed = 0.0;
    mutable std::optional<Surface> surface;
    int segmentsDrawn = 0;
};
