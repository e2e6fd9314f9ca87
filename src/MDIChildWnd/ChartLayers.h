#pragma once
// The chart window's layers: one slot per layer, in paint order. The first two
// slots are painted into the chart bitmap each time the chart is rebuilt; the
// others into the client bitmap at every paint, later slots over earlier ones.
// A slot without a layer paints nothing. Each layer opens its own painter on
// the canvas (CanvasPainter) and places positions only through the
// presentation library.
#include <QPainter>
#include <QRegion>

#include <array>
#include <memory>

class MCW;

enum class ChartLayerSlot : int {
    // Into the chart bitmap, after the library drew the chart.
    DepthDatabase,
    CM93e2TidalWavePoints,
    // Into the client bitmap, at every paint.
    LightSectors,
    Grid,
    TidalCoverage,
    TidalInformation,
    ActiveRoute,  // under the own ship and the tools
    SelectionMarks,
    DestinationMarkers,
    RubberRulers,
    AreaSelectors,
    Vessels,  // the window checks autohome right after it
    RouteInfo,
    ArpaCursor,
    ArpaTargets,
    ActiveTracks,
    ActiveFastObjects,
    ActiveDepthDBEntry,
    ActiveSARPattern,
    HoverInformation,
    Cursor,
    ZoomBox,
    TaskProgress,
    SafetyNavInfo,
    Count
};

// Where the layers paint: an image of the window, or a probe that notes what
// they would paint there; and the part of it being painted (none given: all).
// An image is a canvas of all of it.
class ChartCanvas {
public:
    ChartCanvas(QPaintDevice& device, QRegion part = QRegion()) : target(&device), shown(std::move(part)) {}
    QPaintDevice& device() const { return *target; }
    QRect rect() const { return QRect(0, 0, target->width(), target->height()); }
    // Empty: the whole canvas.
    const QRegion& part() const { return shown; }

private:
    QPaintDevice* target;
    QRegion shown;
};

// A painter on the canvas that paints nothing outside its part.
class CanvasPainter : public QPainter {
public:
    explicit CanvasPainter(const ChartCanvas& canvas);
};

class ChartLayer {
public:
    virtual ~ChartLayer() = default;
    virtual void paint(const ChartCanvas& target, MCW& window) = 0;
};

class ChartLayerTable {
public:
    // Replaces the slot's layer (null empties it).
    void set(ChartLayerSlot slot, std::unique_ptr<ChartLayer> layer);
    ChartLayer* get(ChartLayerSlot slot) const;
    // Paints the slots first..last (both included) in order.
    void paint(ChartLayerSlot first, ChartLayerSlot last, const ChartCanvas& target, MCW& window) const;

private:
    std::array<std::unique_ptr<ChartLayer>, static_cast<std::size_t>(ChartLayerSlot::Count)> layers;
};
