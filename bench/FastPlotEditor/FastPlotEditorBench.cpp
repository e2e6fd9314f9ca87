// How immediate line editing feels on a long line: one drag step on a vertex of
// a 10,000-point line with the editor painted over a 1920 x 1080 chart, and one
// click that appends to that line (read, append, store).
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotEditor/EditorWindow.h"
#include "FastPlotEditor/FastLineEditor.h"
#include "Registry/SettingsPaths.h"
#include "support/BenchEnv.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

// A chart of the Kattegat: 1920 x 1080 pixels over 4 x 2.25 degrees.
class BenchWindow : public EditorWindow {
public:
    QPoint geo2Client(const GeoPos& p) const override {
        return QPoint(static_cast<int>((p.getLon() - west) * scale), static_cast<int>((north - p.getLat()) * scale));
    }
    QRect getClientRect() const override { return QRect(0, 0, 1920, 1080); }
    bool intersectsView(const GeoPosRect&) const override { return true; }
    void attachFastPlotEditor(FastPlotEditor*) override {}
    void detachFastPlotEditor(FastPlotEditor*) override {}
    void paintImmediately(const FastPoint&) override {}
    void paintImmediately(const FastLine&) override {}
    void paintImmediately(const FastBitmap&) override {}
    void forceRepaintOfAllObjects() override {}
    GeoPos getMapCentre() const override { return at(960, 540); }
    GeoPos at(double x, double y) const { return GeoPos(north - y / scale, west + x / scale); }

private:
    double west = 9.0;
    double north = 58.0;
    double scale = 480.0;
};

// A fresh map holding one 10,000-point zigzag across the chart; its id.
std::int32_t storeLongLine(const std::string& map, const BenchWindow& window) {
    static bool started = false;
    if (!started) {
        started = true;
        const auto& root = zelvo::bench::benchFolder();
        zelvo::bench::startOffscreenApplication("FastPlotEditorBench", false);
        setFastPlotPath((root / "Plot").string() + "/");
        FastPlotDB::getInstance();
        UserPlotSettings::getInstance();
    }
    FastPlotDB::createNewMap(map, 0);
    FastLine line;
    for (int i = 0; i < 10000; ++i) line.appendPoint(window.at(10 + i * 0.19, 100 + (i % 50) * 18));
    FastPlotDB::addFastLine(map, line);
    return line.getId();
}

void BM_DragStepOnLongLinePainted(benchmark::State& state) {
    BenchWindow window;
    const std::int32_t id = storeLongLine("DragBench", window);
    FastLineEditor editor(nullptr, id, -1, "DragBench", &window, FastLineEditor::EditVertices);
    const GeoPos vertex = editor.getLine()->getPointPos(5000);
    editor.mouseMovingAt(vertex, window);
    editor.leftMouseButtonDraggedFrom(vertex, window);
    // The window starts every paint from its chart image.
    QImage chart(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    chart.fill(QColor(250, 240, 200));
    QImage image(chart.size(), chart.format());
    int step = 0;
    for (auto _ : state) {
        const GeoPos to = window.at(900 + step % 40, 500 + step % 30);
        ++step;
        editor.leftMouseButtonDraggingAt(to, window);
        std::copy_n(chart.constBits(), chart.sizeInBytes(), image.bits());
        QPainter painter(&image);
        editor.paintOn(painter, window, &to);
    }
}
BENCHMARK(BM_DragStepOnLongLinePainted)->Unit(benchmark::kMillisecond);

void BM_ClickAppendingToLongLine(benchmark::State& state) {
    BenchWindow window;
    const std::int32_t id = storeLongLine("AppendBench", window);
    FastLineEditor editor(nullptr, id, -1, "AppendBench", &window, FastLineEditor::Append);
    int step = 0;
    for (auto _ : state) {
        ++step;
        benchmark::DoNotOptimize(editor.leftMouseButtonClickedAt(window.at(1000 + step % 100, 800), window));
    }
}
BENCHMARK(BM_ClickAppendingToLongLine)->Unit(benchmark::kMillisecond);

} // namespace
