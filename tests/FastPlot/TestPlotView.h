#pragma once
// A plain linear chart view for the tests that paint or pick user-map objects.
#include "FastPlot/PlotView.h"

#include <algorithm>
#include <cmath>

namespace fastplot_test {

// Longitude and latitude mapped linearly onto a client area: x grows east, y
// south; pixelsPerDegree pixels for one degree both ways.
class TestPlotView : public PlotView {
public:
    TestPlotView(double westLon, double northLat, double pixelsPerDegree, int width = 800, int height = 600)
        : west(westLon), north(northLat), scale(pixelsPerDegree), w(width), h(height) {}
    QPoint geo2Client(const GeoPos& p) const override {
        return QPoint(static_cast<int>(std::lround((p.getLon() - west) * scale)),
                      static_cast<int>(std::lround((north - p.getLat()) * scale)));
    }
    QRect getClientRect() const override { return QRect(0, 0, w, h); }
    bool intersectsView(const GeoPosRect& r) const override {
        const double east = west + w / scale;
        const double south = north - h / scale;
        const double top = std::max(r.getTopLeft().getLat(), r.getBottomRight().getLat());
        const double bottom = std::min(r.getTopLeft().getLat(), r.getBottomRight().getLat());
        const double left = std::min(r.getTopLeft().getLon(), r.getBottomRight().getLon());
        const double right = std::max(r.getTopLeft().getLon(), r.getBottomRight().getLon());
        return left <= east && right >= west && bottom <= north && top >= south;
    }
    // The position under a client pixel.
    GeoPos at(int x, int y) const { return GeoPos(north - y / scale, west + x / scale); }

private:
    double west, north, scale;
    int w, h;
};

} // namespace fastplot_test
