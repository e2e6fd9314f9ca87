// How long a window takes to find its place in a 1600 x 900 chart with an
// active route of many legs still to sail: an expanding square search pattern
// round the chart's centre, the own ship at its datum with the water ahead,
// and two other windows already open. The spacing of the pattern is 4 pixels
// (0.1 nm at 1:200,000: the whole pattern on the chart) or 35 pixels (0.1 nm at
// 1:20,000: most legs off the chart); and turned, at the dense spacing.
#include "platform/WindowPlacement.h"

#include <benchmark/benchmark.h>

#include <QRect>
#include <QSize>

#include <cmath>
#include <vector>

namespace {

using zelvo::platform::ClearBand;
using zelvo::platform::KeepClear;

const QRect Chart(0, 40, 1600, 900);

KeepClear searchRoute(int legs, double spacing, double turn = 0.0) {
    const QPointF datum = QRectF(Chart).center() + QPointF(0.3, 0.7);
    KeepClear keep = {{datum, datum, 64.0}, {datum, datum + QPointF(0.0, -192.0), 64.0}};
    const QPointF ahead(std::sin(turn), -std::cos(turn)), right(std::cos(turn), std::sin(turn));
    const QPointF directions[] = {ahead, right, -ahead, -right};
    QPointF at = datum;
    for (int leg = 0; leg < legs; ++leg) {
        const QPointF next = at + directions[leg % 4] * (spacing * (leg / 2 + 1));
        keep.push_back({at, next, 48.0});
        at = next;
    }
    return keep;
}

void BM_ClearPlace(benchmark::State& state) {
    const KeepClear keep = searchRoute(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)));
    const std::vector<QRect> others = {QRect(1200, 40, 400, 300), QRect(0, 700, 815, 240)};
    for (auto _ : state) benchmark::DoNotOptimize(zelvo::platform::clearPlace(QSize(400, 300), Chart, keep, others));
}

// The same pattern turned by 33 degrees: no leg along the pixel rows or columns.
void BM_ClearPlaceTurned(benchmark::State& state) {
    const KeepClear keep = searchRoute(static_cast<int>(state.range(0)), 4.0, 33.0 * M_PI / 180.0);
    const std::vector<QRect> others = {QRect(1200, 40, 400, 300), QRect(0, 700, 815, 240)};
    for (auto _ : state) benchmark::DoNotOptimize(zelvo::platform::clearPlace(QSize(400, 300), Chart, keep, others));
}

} // namespace

BENCHMARK(BM_ClearPlaceTurned)->ArgName("legs")->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ClearPlace)
    ->ArgNames({"legs", "spacing"})
    ->ArgsProduct({{10, 50, 100, 300, 1000}, {4, 35}})
    ->Unit(benchmark::kMillisecond);
