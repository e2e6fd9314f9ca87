// Speed of the tide curve on a mouse move: the reading under the pointer is
// found and the curve redrawn with its cursor over the night, twilight and day
// bands, at the size the tide-wave window shows it (a day of 97 points).
#include "ChartEngineDialogs/SunTimes.h"
#include "ChartEngineDialogs/TideCurve.h"
#include "EngineDoubles/FakeCm93Engine.h"
#include "support/BenchEnv.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_TideCurveMouseMove(benchmark::State& state) {
    zelvo::bench::benchFolder();
    zelvo::bench::startOffscreenApplication("ChartEngineDialogsBench", false);
    fake::FakeTideWave wave;
    for (int i = 0; i <= 96; ++i)
        wave.points.push_back(static_cast<float>(180.0 * std::sin(i * 0.25 * 2.0 * 3.14159265358979 / 12.42) + 20.0));
    const SunTimes sun = computeSunTimes(2026, 6, 21, -2.0, 54.3, 10.1);
    const QRect rect(0, 0, 560, 260);
    QImage window(rect.size(), QImage::Format_ARGB32_Premultiplied);
    const QFont font;
    int x = 0;
    for (auto _ : state) {
        const QPoint pointer(x = (x + 7) % rect.width(), rect.height() / 2);
        double hour = 0.0;
        double height = 0.0;
        const bool onCurve = hitTestTideCurve(wave, rect, pointer, hour, height);
        benchmark::DoNotOptimize(formatTideReading(height, hour));
        QPainter painter(&window);
        drawTideCurve(painter, font, rect, &wave, sun.periods, onCurve, hour, height);
    }
}
BENCHMARK(BM_TideCurveMouseMove)->Unit(benchmark::kMillisecond);

} // namespace
