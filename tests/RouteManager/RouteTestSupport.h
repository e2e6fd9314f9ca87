#pragma once
// Shared helpers of the route tests: a fresh user-map store and route manager, and
// routes made from latitude/longitude pairs.
#include "Exceptions/LogFileTestSupport.h"
#include "FastPlot/TestPlotView.h"
#include "RouteManager/RouteManager.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/GeoPos.h"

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

// The user-map tests' linear view, every rectangle counted as in view.
class TestPlotView : public fastplot_test::TestPlotView {
public:
    using fastplot_test::TestPlotView::TestPlotView;
    bool intersectsView(const GeoPosRect&) const override { return true; }
};

} // namespace route_test
