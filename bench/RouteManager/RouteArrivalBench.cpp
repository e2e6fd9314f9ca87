// The arrival test on the way between two positions of the own ship: one
// waypoint's circle, and the navigation round of a route of 1,000 legs whose
// ship is next seen after an outage that took it through 3 or all of the
// arrival circles (the round reads the route from the store and keeps its
// state, as every half-second round does). A round with no way to test (the
// ship seen again within the circle it was in) is the base.
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "Registry/SettingsPaths.h"
#include "RouteManager/ArrivalOnTheWay.h"
#include "RouteManager/RouteManager.h"
#include "support/BenchEnv.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int Legs = 1000;

// Nautical miles north of 56 N 8 E.
GeoPos north(double miles) { return GeoPos(56.0 + miles / 60.0, 8.0); }

// A route of 1,000 legs of 1 nm due north, made active; once.
void setUpRoute() {
    static bool made = false;
    if (made) return;
    made = true;
    setFastPlotPath((zelvo::bench::benchFolder() / "Plot").string() + "/");
    FastPlotDB::getInstance();
    FastLine route;
    route.setLineType(LINE_TYPE_ROUTE);
    for (int wp = 0; wp <= Legs; ++wp) route.appendPoint(north(wp));
    if (!FastPlotDB::addFastLine(FastPlotDB::routeMapName, route)) std::abort();
    RouteManager::getInstance()->setActiveRoute(route.getId());
    RouteManager::getInstance()->setWpAlarmDist(0.3);
}

void BM_ArrivalOnTheWayOfOneCircle(benchmark::State& state) {
    const GeoPos from = north(0.0), to = north(2.0), waypoint(56.0 + 1.0 / 60.0, 8.001);
    for (auto _ : state) benchmark::DoNotOptimize(firstArrivalOnTheWay(from, to, waypoint, 0.3, 0.0));
}
BENCHMARK(BM_ArrivalOnTheWayOfOneCircle);

// Arg: the circles the way passes through (0: the ship seen again where it was).
void BM_NavigationRoundAfterAnOutage(benchmark::State& state) {
    setUpRoute();
    RouteManager* routes = RouteManager::getInstance();
    const double sailed = static_cast<double>(state.range(0));
    const GeoPos before = north(-0.5);
    const GeoPos after = north(sailed - 0.5);
    for (auto _ : state) {
        state.PauseTiming();
        // Sailing starts afresh at the first waypoint, seen before the outage.
        routes->setActiveRoute(-1);
        routes->setActiveRoute(FastPlotDB::getFastLines(FastPlotDB::routeMapName).front());
        routes->updateNavigation(before, 0.0, 30.0);
        state.ResumeTiming();
        routes->updateNavigation(after, 0.0, 30.0, before);
    }
    if (routes->getNavigationState().nextWp != static_cast<int>(state.range(0))) state.SkipWithError("not reached");
}
BENCHMARK(BM_NavigationRoundAfterAnOutage)->Arg(0)->Arg(3)->Arg(Legs - 1)->Unit(benchmark::kMicrosecond);

} // namespace

