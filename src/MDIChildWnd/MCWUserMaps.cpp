#include "MDIChildWnd/MCW.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastBitmap.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"

#include <QPainter>

namespace {

// A painter on the chart image; one that draws nothing when there is none.
class ChartPainter {
public:
    explicit ChartPainter(QImage& chart) : nowhere(1, 1, QImage::Format_ARGB32_Premultiplied) {
        painter.begin(chart.isNull() ? &nowhere : &chart);
        if (chart.isNull()) painter.setClipRect(QRect());
    }
    QPainter& get() { return painter; }

private:
    QImage nowhere;
    QPainter painter;
};

} // namespace

bool MCW::paintNextFastMap() {
    ZELVO_TRACE("MCW::paintNextFastMap");
    // Asked at every step: a painter opened on the chart image for nothing
    // costs the GUI thread more than the rest of an idle step.
    if (!presLib || (paintQueue.empty() && !FastPlotDB::hasQueuedPoints())) return !paintQueue.empty();
    ChartPainter surface(chartBitmap);
    if (presLib) FastPlotDB::paintQueuedPoints(surface.get(), *presLib);
    if (presLib && !paintQueue.empty()) {
        const std::string name = paintQueue.front();
        if (!FastPlotDB::paintFastMap(name, surface.get(), *presLib))
            ZELVO_LOG("MCW::paintNextFastMap", "error, could not paint map: " + name);
        paintQueue.erase(paintQueue.begin());
        textureStale3D = true;
    }
    chartImageChanged();
    return !paintQueue.empty();
}

void MCW::paintImmediately(const FastBitmap& bitmap) {
    ZELVO_TRACE("MCW::paintImmediately");
    if (!presLib) return;
    ChartPainter surface(chartBitmap);
    bitmap.paint(surface.get(), *presLib, false);
    chartImageChanged();
}

void MCW::paintImmediately(const FastPoint& point) {
    ZELVO_TRACE("MCW::paintImmediately");
    if (!presLib) return;
    ChartPainter surface(chartBitmap);
    point.paint(surface.get(), *presLib, false);
    chartImageChanged();
}

void MCW::paintImmediately(const FastLine& line) {
    ZELVO_TRACE("MCW::paintImmediately");
    if (!presLib) return;
    ChartPainter surface(chartBitmap);
    line.paint(surface.get(), *presLib, false, false);
    chartImageChanged();
}
