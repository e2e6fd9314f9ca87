#pragma once
// The decorations of a route (cross-track limits, arrival circles, waypoint
// numbers, course and distance labels) kept as a picture between repaints. A
// long route has hundreds of them, its labels drawn turned along the legs; the
// chart repaints each second for the own ship alone, so they are drawn again
// only when what they are drawn from changes.
#include "FastPlot/RouteDrawing.h"
#include "Vector2D/GeoPos.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QPainter;

// Everything the decorations' pixels depend on.
struct RouteDecorationsKey {
    std::uint64_t viewSerial = 0;
    QRect clientRect;
    QSize targetSize;
    std::vector<GeoPos> points;
    bool active = false;
    RouteDrawingState state;
    RouteDrawingSettings settings;
    int plotAlpha = 0;
    int textSize = 0;
    QFont textFont;

    bool operator==(const RouteDecorationsKey& other) const;
};

class RouteDecorationsPicture {
public:
    // Draws the kept picture over the painter, drawing it afresh with draw
    // first when the key differs from the one it was drawn for. The painter
    // must draw in its device's pixels (no transformation).
    void paint(QPainter& painter, RouteDecorationsKey key, const std::function<void(QPainter&)>& draw);
    // How often the picture has been drawn afresh.
    int getRedrawCount() const { return redraws; }

private:
    bool valid = false;
    RouteDecorationsKey drawnFor;
    QImage picture;
    int redraws = 0;
};
