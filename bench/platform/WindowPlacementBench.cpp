// How long a window takes to find its place in a 1600 x 900 chart with an
// active route of many legs still to sail: an expanding square search pattern
// round the chart's centre, the own ship at its datum with the water ahead,
// and two other windows already open. The spacing of the pattern is 4 pixels
// (0.1 nm at 1:200,000: the whole pattern on the chart) or 35 pixels (0.1 nm at
// 1:20,000: most legs off the chart); and turned, at the dense spacing, by
// 33 degrees and by other approach courses; and a parallel-track search of 100
// loops, north up and turned; and each of these with 5,000 legs. Each search
// keeps its memory for the next, as the chart's does from one window to the
// next. And the 100-loop and the 250-loop (1,000-leg) pattern on a full-HD and
// a 4K screen, the next legs told apart: the search kept in one chart, kept as
// the chart changes, and the first of the run.
#include "platform/ClearPlace.h"

#include <benchmark/benchmark.h>

#include <QRect>
#include <QSize>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using zelvo::platform::ClearBand;
using zelvo::platform::KeepClear;

const QRect Chart(0, 40, 1600, 900);

KeepClear searchRoute(int legs, double spacing, double turn = 0.0) {
    const QPointF datum = QRectF(Chart).center() + QPointF(0.3, 0.7);
    KeepClear keep = {{datum, datum, 64.0, ClearBand::OwnShip},
                      {datum, datum + QPointF(0.0, -192.0), 64.0, ClearBand::OwnShip}};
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
    zelvo::platform::PlaceSearch search;
    for (auto _ : state) benchmark::DoNotOptimize(search.clearPlace(QSize(400, 300), Chart, keep, others));
}

// The same pattern turned by 33 degrees: no leg along the pixel rows or columns.
void BM_ClearPlaceTurned(benchmark::State& state) {
    const KeepClear keep = searchRoute(static_cast<int>(state.range(0)), 4.0, 33.0 * M_PI / 180.0);
    const std::vector<QRect> others = {QRect(1200, 40, 400, 300), QRect(0, 700, 815, 240)};
    zelvo::platform::PlaceSearch search;
    for (auto _ : state) benchmark::DoNotOptimize(search.clearPlace(QSize(400, 300), Chart, keep, others));
}

// The dense expanding square of so many legs with its approach course turned
// by so many degrees.
void BM_ClearPlaceApproachCourse(benchmark::State& state) {
    const KeepClear keep =
        searchRoute(static_cast<int>(state.range(1)), 4.0, static_cast<double>(state.range(0)) * M_PI / 180.0);
    const std::vector<QRect> others = {QRect(1200, 40, 400, 300), QRect(0, 700, 815, 240)};
    zelvo::platform::PlaceSearch search;
    for (auto _ : state) benchmark::DoNotOptimize(search.clearPlace(QSize(400, 300), Chart, keep, others));
}

// A parallel-track search of so many loops (a long leg, a step across, the long
// leg back, a step across: four legs a loop) across the chart's centre, its
// tracks 800 pixels long and 4 apart, turned by so many degrees.
void BM_ClearPlaceParallelTrack(benchmark::State& state) {
    const int loops = static_cast<int>(state.range(0));
    const double turn = static_cast<double>(state.range(1)) * M_PI / 180.0;
    const QPointF along(std::cos(turn), std::sin(turn)), across(-std::sin(turn), std::cos(turn));
    constexpr double Length = 800.0, Spacing = 4.0;
    QPointF at = QRectF(Chart).center() - along * (Length / 2.0) - across * (Spacing * loops) + QPointF(0.3, 0.7);
    KeepClear keep = {{at, at, 64.0, ClearBand::OwnShip}, {at, at + along * 192.0, 64.0, ClearBand::OwnShip}};
    for (int loop = 0; loop < loops; ++loop)
        for (const QPointF step : {along * Length, across * Spacing, -along * Length, across * Spacing}) {
            keep.push_back({at, at + step, 48.0});
            at += step;
        }
    const std::vector<QRect> others = {QRect(1200, 40, 400, 300), QRect(0, 700, 815, 240)};
    zelvo::platform::PlaceSearch search;
    for (auto _ : state) benchmark::DoNotOptimize(search.clearPlace(QSize(400, 300), Chart, keep, others));
}

// The search pattern of 100 loops (an expanding square of 400 legs at 0.1 nm),
// or of 250 (1,000 legs), round the chart's centre on a screen so many pixels
// wide (1920: 1920 x 1080, 3840: 3840 x 2160, the chart below the menu and tool
// bars, maximised), at 1:200,000 (3.5 pixels apart, the 100 loops all on the
// chart) or 1:20,000 (35 pixels apart, filling the chart): the ship at the datum
// sails the first leg north, the target list and the route panel are open, and
// a dialog finds its place. The pattern and the windows lie so many pixels off
// their places (the chart panned), or in a chart so much smaller, un-maximised.
struct SearchPatternChart {
    SearchPatternChart(const benchmark::State& state, const QPoint& panned = {}, int narrower = 0) {
        const int screenWidth = static_cast<int>(state.range(0));
        const double spacing = state.range(1) == 200000 ? 3.5 : 35.0;
        const int legs = static_cast<int>(state.range(2));
        area = QRect(0, 65, screenWidth - narrower, (screenWidth - narrower) * 9 / 16 - 74);
        const QPointF datum = QRectF(area).center() + QPointF(0.3, 0.7) + QPointF(panned);
        keep = {{datum, datum, 64.0, ClearBand::OwnShip},
                {datum, datum + QPointF(0.0, -192.0), 64.0, ClearBand::OwnShip}};
        const QPointF directions[] = {{0.0, -1.0}, {1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}};
        QPointF at = datum;
        for (int leg = 0; leg < legs; ++leg) {
            const QPointF next = at + directions[leg % 4] * (spacing * (leg / 2 + 1));
            keep.push_back({at, next, 48.0, leg < 2 ? ClearBand::NextLegs : ClearBand::Route, std::max(0, leg - 2)});
            at = next;
        }
        others = {QRect(area.left() + 1, area.bottom() - 225, 755, 225),
                  QRect(area.right() - 815, area.top(), 815, 270)};
    }
    QRect place(zelvo::platform::PlaceSearch& search) const {
        return search.clearPlace(QSize(330, 230), area, keep, others);
    }
    QRect area;
    KeepClear keep;
    std::vector<QRect> others;
};

// A search kept from the window before in the same chart, as for the second
// window and on.
void BM_ClearPlaceSearchPatternOnTheScreen(benchmark::State& state) {
    const SearchPatternChart chart(state);
    zelvo::platform::PlaceSearch search;
    for (auto _ : state) benchmark::DoNotOptimize(chart.place(search));
}

// The chart's search, kept for the chart window's life, meeting a chart that
// has changed since its last window, as for the first window after a pan, a
// zoom or an un-maximise: panned, the pattern and the windows moved by a few
// pixels from one search to the next; un-maximised and maximised again, a
// search in the chart a fifth narrower (not timed) before each in the
// maximised one, moved as well.
void BM_ClearPlaceSearchPatternInAChangedChart(benchmark::State& state) {
    const bool unmaximised = state.range(3) != 0;
    const SearchPatternChart charts[] = {SearchPatternChart(state), SearchPatternChart(state, {5, 3})};
    const SearchPatternChart smaller(state, {-2, 1}, static_cast<int>(state.range(0)) / 5);
    zelvo::platform::PlaceSearch search;
    std::size_t next = 0;
    for (auto _ : state) {
        if (unmaximised) {
            state.PauseTiming();
            benchmark::DoNotOptimize(smaller.place(search));
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(charts[next].place(search));
        next = 1 - next;
    }
}

// The first search of the run: a new search whose tables land on pages the
// process has not used before (the memory freed by the search before given
// back to the system, not timed), as when the plotter places its first window.
void BM_ClearPlaceSearchPatternFirstOfTheRun(benchmark::State& state) {
    const SearchPatternChart chart(state);
    for (auto _ : state) {
        auto first = std::make_unique<zelvo::platform::PlaceSearch>();
        benchmark::DoNotOptimize(chart.place(*first));
        state.PauseTiming();
        first.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ClearPlaceSearchPatternOnTheScreen)
    ->ArgNames({"screen", "scale", "legs"})
    ->ArgsProduct({{1920, 3840}, {200000, 20000}, {400, 1000}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ClearPlaceSearchPatternInAChangedChart)
    ->ArgNames({"screen", "scale", "legs", "unmaximised"})
    ->ArgsProduct({{1920, 3840}, {200000, 20000}, {400, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ClearPlaceSearchPatternFirstOfTheRun)
    ->ArgNames({"screen", "scale", "legs"})
    ->ArgsProduct({{1920, 3840}, {200000, 20000}, {400, 1000}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ClearPlaceTurned)
    ->ArgName("legs")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ClearPlaceApproachCourse)
    ->ArgNames({"degrees", "legs"})
    ->ArgsProduct({{10, 45, 80}, {1000, 5000}})
    ->Unit(benchmark::kMillisecond);

// 100 loops are 400 legs; 250 are 1,000 and 1,250 are 5,000.
BENCHMARK(BM_ClearPlaceParallelTrack)
    ->ArgNames({"loops", "degrees"})
    ->ArgsProduct({{100, 250, 1250}, {0, 10, 33, 45}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ClearPlace)
    ->ArgNames({"legs", "spacing"})
    ->ArgsProduct({{10, 50, 100, 300, 1000, 5000}, {4, 35}})
    ->Unit(benchmark::kMillisecond);
