/*
 * Route test helpers that reset or restart the RouteManager singleton, put a route line into the
 * plot store and turn clock times into fractional Julian days.
 */
#include "RouteTestSupport.h"

#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FreshStore.h"
#include "Utility/JulianDate.h"
#include "platform/SettingsStore.h"


namespace route_test {

void startFresh() {
    RouteManager::release();
    zelvo::platform::SettingsStore::instance().deleteKey(RouteManager::registryKey);
    fastplot_test::restartStore();
    RouteManager::getInstance();
}

RouteManager* restartManager() {
    RouteManager::release();
    return RouteManager::getInstance();
}

// Gives -1 when the store refuses the line; otherwise the id, read after the add, names the route.
std::int32_t addRoute(const std::vector<std::pair<double, double>>& latLon, const std::string& name) {
    FastLine line;
    line.setLineType(LINE_TYPE_ROUTE);
    for (const auto& [lat, lon] : latLon) line.appendPoint(GeoPos(lat, lon));
    if (!FastPlotDB::addFastLine(FastPlotDB::routeMapName, line)) return -1;
    if (!name.empty()) RouteManager::getInstance()->setRouteName(line.getId(), name);
    return line.getId();
}

// stamp.year counts from 1900; a time of 18:00:00 adds 18 / 24 = 0.75.
double julianOf(const TimeStamp& stamp) {
    return JulianDate(stamp.day, stamp.month, stamp.year + 1900).getJulianDay() +
           ((stamp.second / 60.0 + stamp.minute) / 60.0 + stamp.hour) / 24.0;
}

double julianNow() { return JulianDate().getJulianDay(); }

} // namespace route_test
