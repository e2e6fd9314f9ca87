// One repaint of the chart layer of an expanding-square search pattern before
// it is converted into a route: 20, 50 and 100 loops at a spacing of 0.1 nm,
// the datum in the middle of a 1600 x 900 chart at 1:20,000 (a pattern far
// larger than the view) and at 1:200,000 (all of it in the view); and 20 loops
// 1 nm apart at 1:20,000. And the patterns made the active route, drawn with
// the decorations of a route sailed.
#include "FastPlot/FastLine.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/RoutePicture.h"
#include "FastPlot/RouteDrawing.h"
#include "Sar/SARExpandingSquare.h"
#include "support/BenchEnv.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int Width = 1600, Height = 900;
const GeoPos Datum(56.0, 8.0);

// A chart view that maps latitude and longitude linearly, the datum in the
// middle; scale is the denominator of the chart scale on a 96 dpi screen.
class LinearView : public PlotView {
public:
    explicit LinearView(double scale) : pixelsPerDegree(60.0 * 1852.0 / (scale * 0.0254 / 96.0)) {}
    QPoint geo2Client(const GeoPos& p) const override {
        return QPoint(static_cast<int>(std::lround(Width / 2.0 + (p.getLon() - Datum.getLon()) * pixelsPerDegree *
                                                                    std::cos(Datum.getLat() * M_PI / 180.0))),
                      static_cast<int>(std::lround(Height / 2.0 - (p.getLat() - Datum.getLat()) * pixelsPerDegree)));
    }
    QRect getClientRect() const override { return QRect(0, 0, Width, Height); }
    bool intersectsView(const GeoPosRect&) const override { return true; }

private:
    double pixelsPerDegree;
};

void repaint(benchmark::State& state, double spacing) {
    zelvo::bench::benchFolder();
    zelvo::bench::startOffscreenApplication("SarBench", false);
    SARExpandingSquare pattern(Datum, spacing, static_cast<std::uint32_t>(state.range(0)), 0.0);
    const LinearView view(static_cast<double>(state.range(1)));
    QImage chart(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        chart.fill(Qt::transparent);
        QPainter painter(&chart);
        painter.setRenderHint(QPainter::Antialiasing, true);
        pattern.paintLegs(painter, view);
    }
}

void BM_SearchPatternRepaint(benchmark::State& state) { repaint(state, 0.1); }

// A realistic square: 1 nm apart, legs thousands of pixels long.
void BM_WideSearchPatternRepaint(benchmark::State& state) { repaint(state, 1.0); }

// The route decorations as the program has them with nothing stored: waypoint
// numbers, course and distance along the legs, arrival circles and
// cross-track limits, all shown; the route just started (next waypoint 2).
class DefaultRouteDrawing : public RouteDrawingSource {
public:
    explicit DefaultRouteDrawing(std::int32_t route) {
        state.activeRoute = route;
        state.prevWp = 0;
        state.nextWp = 1;
        settings.alarmDistPen = UserLineAttributes(UserLineAttributes::Dot, UserLineAttributes::Medium,
                                                   ColorRGBA(70, 70, 255, 255)).createPen();
        settings.nextWpLinePen = UserLineAttributes(UserLineAttributes::Solid, UserLineAttributes::Thin,
                                                    ColorRGBA(255, 0, 0, 127)).createPen();
        settings.portXteLimitPen = UserLineAttributes(UserLineAttributes::Dash, UserLineAttributes::Medium,
                                                      ColorRGBA(240, 0, 0, 255)).createPen();
        settings.stbXteLimitPen = UserLineAttributes(UserLineAttributes::Dash, UserLineAttributes::Medium,
                                                     ColorRGBA(96, 196, 0, 255)).createPen();
        settings.labelFont = QFont(QStringLiteral("Arial"));
        settings.labelFont.setPixelSize(16);
        settings.labelFont.setStyleStrategy(QFont::PreferAntialias);
        settings.labelBrush = QBrush(QColor(255, 0, 0));
    }
    RouteDrawingState getNavigationState() const override { return state; }
    RouteDrawingSettings getDrawingSettings() const override { return settings; }

private:
    RouteDrawingState state;
    RouteDrawingSettings settings;
};

// The pattern made the active route, drawn as the chart's route layer does
// each second: its line and its decorations, kept as a picture between
// repaints (kept = 1) or drawn afresh, as after the view changed (kept = 0).
void BM_SearchRouteRepaint(benchmark::State& state) {
    zelvo::bench::benchFolder();
    zelvo::bench::startOffscreenApplication("SarBench", false);
    SARExpandingSquare pattern(Datum, 0.1, static_cast<std::uint32_t>(state.range(0)), 0.0);
    FastLine route;
    route.setId(1);
    route.setLineType(LINE_TYPE_ROUTE);
    for (const GeoPos& point : pattern.getLegs()) route.appendPointData(FastLinePointData(point));
    const DefaultRouteDrawing drawing(route.getId());
    setRouteDrawingSource(&drawing);
    const LinearView view(static_cast<double>(state.range(1)));
    const bool kept = state.range(2) != 0;
    RoutePictures pictures;
    QImage chart(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        chart.fill(Qt::transparent);
        QPainter painter(&chart);
        route.paint(painter, view, false, false, kept ? &pictures : nullptr);
    }
    setRouteDrawingSource(nullptr);
}

} // namespace

BENCHMARK(BM_SearchRouteRepaint)
    ->ArgNames({"loops", "scale", "kept"})
    ->ArgsProduct({{20, 100}, {20000, 200000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_WideSearchPatternRepaint)->ArgNames({"loops", "scale"})->Args({20, 20000})->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SearchPatternRepaint)
    ->ArgNames({"loops", "scale"})
    ->ArgsProduct({{20, 50, 100}, {20000, 200000}})
    ->Unit(benchmark::kMillisecond);
