#pragma once
// A route as drawn, its line and its decorations (cross-track limits, arrival
// circles, waypoint numbers, course and distance labels), kept as a picture
// between repaints. A long route has hundreds of legs and decorations, its
// labels drawn turned along the legs; the chart repaints each second for the
// own ship alone, so the route is drawn again only when what it is drawn from
// changes.
#include "FastPlot/RouteDrawing.h"
#include "Vector2D/GeoPos.h"
#include "platform/ImageMemory.h"

#include <QFont>
#include <QImage>
#include <QPen>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QPainter;

// Everything the route's pixels depend on.
struct RoutePictureKey {
    std::uint64_t viewSerial = 0;
    QRect clientRect;
    QSize targetSize;
    std::vector<GeoPos> points;
    QPen linePen;
    bool selected = false;
    bool force = false;
    bool active = false;
    // Whether a drawing source gives decorations (state and settings).
    bool decorated = false;
    RouteDrawingState state;
    RouteDrawingSettings settings;
    int plotAlpha = 0;
    int textSize = 0;
    QFont textFont;

    bool operator==(const RoutePictureKey& other) const;
};

class RoutePicture {
public:
    // Draws the kept picture over the painter, drawing it afresh with draw
    // (into a transparent picture of the key's target size) first when the
    // key differs from the one it was drawn for. The painter must draw in its
    // device's pixels (no transformation).
    void paint(QPainter& painter, RoutePictureKey key, const std::function<void(QPainter&)>& draw);
    // How often the picture has been drawn afresh.
    int getRedrawCount() const { return redraws; }

private:
    bool valid = false;
    RoutePictureKey drawnFor;
    // Drawn afresh on the memory of the picture before: a chart window that
    // changes size redraws its route at once.
    zelvo::platform::ImageMemory memory;
    QImage picture;
    int redraws = 0;
};

// A route in the order it is drawn: its line, the cross-track limits and
// arrival circles of the legs ahead, the waypoint numbers and leg labels.
struct RoutePictures {
    RoutePicture line;
    RoutePicture limits;
    RoutePicture labels;
};
