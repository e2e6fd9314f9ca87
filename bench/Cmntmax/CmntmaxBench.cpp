// Speed of the NT/MAX chart window at 1920 x 1080: repainting an unchanged view
// copies the picture of the last drawing (the chart is not drawn again), and,
// for comparison, a repaint after a change of centre draws it anew. The
// components are the test doubles, so the second figure measures only the
// binding's own share of a drawing.
#include "Cmntmax/CMNTMaxViewer.h"
#include "Cmntmax/CMapEnvironment.h"
#include "EngineDoubles/FakeCMapComponents.h"
#include "platform/ScreenMetrics.h"
#include "platform/SettingsStore.h"
#include "support/BenchEnv.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr RECT kClient{0, 0, kWidth, kHeight};

// The doubles started as the components, with the screen's resolution stored.
struct Components {
    fake::FakeCMapComponents components;
    cmap::ScopedComponents installed{components};
    zelvo::platform::ScopedScreenPixelsOverride screen{kWidth, kHeight};
    Components() {
        auto& store = zelvo::platform::SettingsStore::instance();
        store.writeString("SOFTWARE\\C-Map\\CM93v3\\Enum", "KeyPath", (zelvo::bench::benchFolder() / "cmap/").string());
        store.writeString("SOFTWARE\\C-Map", "DPM (1920x1080)", "3779.5");
        if (startCMapEnvironment() != cmap::S_OK) throw std::runtime_error("the components did not start");
    }
    ~Components() { CMapEnvironment::instance().release(); }
};

// A viewer over the components and the window it paints into.
struct Window {
    Components world;
    CMNTMaxViewer viewer;
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
    QPainter painter;
    Window() {
        viewer.initialize();
        painter.begin(&image);
    }
};

Window& startWindow() {
    zelvo::bench::benchFolder();
    zelvo::bench::startOffscreenApplication("CmntmaxBench", false);
    static Window window;
    return window;
}

void BM_RepaintUnchangedView(benchmark::State& state) {
    Window& window = startWindow();
    window.viewer.draw(window.painter, kClient);
    const int drawings = window.world.components.drawings;
    for (auto _ : state) {
        window.viewer.draw(window.painter, kClient);
        benchmark::DoNotOptimize(window.image.constBits());
    }
    if (window.world.components.drawings != drawings) state.SkipWithError("the chart was drawn again");
}
BENCHMARK(BM_RepaintUnchangedView)->Unit(benchmark::kMillisecond);

void BM_RepaintAfterACentreChange(benchmark::State& state) {
    Window& window = startWindow();
    std::int32_t x = 0;
    for (auto _ : state) {
        const cmap::NrmPoint centre{x += 1000, 0};
        window.viewer.setScaleAndCentre(nullptr, &centre);
        window.viewer.draw(window.painter, kClient);
        benchmark::DoNotOptimize(window.image.constBits());
    }
}
BENCHMARK(BM_RepaintAfterACentreChange)->Unit(benchmark::kMillisecond);

} // namespace
