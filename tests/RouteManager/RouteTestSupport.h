#pragma once
// Shared helpers of the route tests: a fresh user-map store and route manager, and
// routes made from latitude/longitude pairs.
#include "Exceptions/LogFileTestSupport.h"
#include "FastPlot/PlotView.h"
#include "RouteManager/RouteManager.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/GeoPos.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace route_test {

// Points the store at a new empty base folder, forgets every route setting and
// the navigation state, and starts the route manager afresh.
void startFresh();
// Starts the route manager again from the registry, as a program restart does.
RouteManager* restartManager();

// Adds a route of the waypoints to the route map; named when the name is not empty.
std::int32_t addRoute(const std::vector<std::pair<double, double>>& latLon, const std::string& name = "");

// The Julian day of a time stamp (whole seconds).
double julianOf(const TimeStamp& stamp);
// The Julian day of the local time now.
double julianNow();

using zelvo::test::readLogFile;
using zelvo::test::startLogCapture;

// Longitude and latitude mapped linearly onto a client area: x grows east, y south.
class TestPlotView : public PlotView {
public:
    TestPlotView(double westLon, double northLat, double pixelsPerDegree, int width = 800, int height = 600)
        : west(westLon), north(northLat), scale(pixelsPerDegree), w(width), h(height) {}
    QPoint geo2Client(const GeoPos& p) const override {
        return QPoint(static_cast<int>(std::lround((p.getLon() - west) * scale)),
                      static_cast<int>(std::lround((north - p.getLat()) * scale)));
    }
    QRect getClientRect() const override { return QRect(0, 0, w, h); }
    bool intersectsView(const GeoPosRect&) const override { return true; }
    GeoPos at(double x, double y) const { return GeoPos(north - y / scale, west + x / scale); }

private:
    double west, north, scale;
    int w, h;
};

} // namespace route_test
