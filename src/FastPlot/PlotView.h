#pragma once
// What user plots need of the chart view they are painted into or searched in:
// the client pixel of a position, the client rectangle and whether a geographic
// rectangle meets the visible area. The chart window's presentation library
// implements it (it lies in a higher layer); tests and benchmarks give simple views.
#include "Vector2D/GeoPos.h"
#include "Vector2D/GeoPosRect.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <memory>

class PlotView {
public:
    virtual ~PlotView() = default;
    // The window pixel (client coordinates, y downwards) of a position.
    virtual QPoint geo2Client(const GeoPos& position) const = 0;
    // The window's client rectangle; points outside it are not painted.
    virtual QRect getClientRect() const = 0;
    // True when the rectangle meets the visible chart area.
    virtual bool intersectsView(const GeoPosRect& rect) const = 0;
    // Changes whenever geo2Client or the client rectangle may give other
    // pixels, so that what was drawn in the view may be kept until then. A view
    // that never changes may keep 0.
    virtual std::uint64_t getViewSerial() const { return 0; }
    // A copy of the view as it is now, that stays so while this one changes,
    // for drawing on another thread: of it only geo2Client and getClientRect
    // are asked. None when the view cannot give one.
    virtual std::unique_ptr<PlotView> frozenCopy() const { return nullptr; }
};
