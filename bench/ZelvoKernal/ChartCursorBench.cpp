// The chart window asks for its cursor on every pointer move. Measured with
// every tool that can decide it present and none of them under the pointer, so
// that each hit test runs: four destinations, two complete rulers, both
// complete area selectors and a search pattern being edited; once through the
// kernel (its destinations) and once with the whole set of tools.
//
// Settings store and program folder live in a temporary folder removed at exit.
#include "MDIChildWnd/AreaSelectors.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/RubberRuler.h"
#include "PresLib/PresLib.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Sar/SARExpandingSquare.h"
#include "Vessel/DestinationMarker.h"
#include "ZelvoKernal/ChartCursorChoice.h"
#include "ZelvoKernal/ZelvoKernal.h"
#include "app/CMainFrame.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/BenchEnv.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The application exists before the frame is made.
struct OffscreenApplication {
    OffscreenApplication() {
        zelvo::bench::benchFolder();
        zelvo::bench::startOffscreenApplication("ChartCursorBench", true);
    }
};

struct KernelWorld : OffscreenApplication {
    KernelWorld() {
        writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1);
        frame.resize(1600, 1000);
        frame.show();
        kernel = std::make_unique<ZelvoKernal>(frame);
        kernel->initialize();
        zelvo::platform::processEventsUntilIdle(500);
    }
    ~KernelWorld() {
        kernel.reset();
        zelvo::platform::processEventsUntilIdle(200);
    }
    zelvo::platform::ScriptedMessageBoxes boxes;
    CMainFrame frame;
    std::unique_ptr<ZelvoKernal> kernel;
};

// The chart window with the kernel's four destinations placed away from the
// pointer; null (the run skipped) without a chart window.
MCW* chartWithFourDestinations(ZelvoKernal& kernel, benchmark::State& state) {
    MCW* window = kernel.getActiveMCW();
    if (!window) {
        state.SkipWithError("no chart window");
        return nullptr;
    }
    for (int n = 1; n <= 4; ++n) {
        if (!kernel.getDestinationActive(n)) kernel.cmStartDestinationMarker(n, false);
        DestinationMarker* marker = kernel.getDestinationMarker(n);
        marker->setDestination(window->client2Geo(QPoint(100 * n, 500)));
        marker->setStartPosition(window->client2Geo(QPoint(100 * n, 600)));
        marker->resetEditState();
    }
    return window;
}

void BM_KernelCursorWithFourDestinations(benchmark::State& state) {
    KernelWorld world;
    MCW* window = chartWithFourDestinations(*world.kernel, state);
    if (!window) return;
    const GeoPos pointer = window->client2Geo(QPoint(700, 200));
    for (auto _ : state) benchmark::DoNotOptimize(world.kernel->getMCWCursorID(pointer));
}
BENCHMARK(BM_KernelCursorWithFourDestinations)->Unit(benchmark::kMicrosecond);

void BM_ChartCursorWithEveryTool(benchmark::State& state) {
    KernelWorld world;
    MCW* window = chartWithFourDestinations(*world.kernel, state);
    if (!window) return;
    ChartCursorTools tools;
    for (int n = 1; n <= 4; ++n) tools.destinations[n - 1] = world.kernel->getDestinationMarker(n);
    tools.view = window->getPresLib();

    RectangularAreaSelector rectangle(window);
    rectangle.leftButtonDown(QPoint(100, 100));
    rectangle.leftButtonUp(QPoint(200, 160));
    PolygonalAreaSelector polygon(window);
    polygon.leftButtonDown(QPoint(300, 100));
    for (const QPoint point : {QPoint(300, 100), QPoint(360, 100), QPoint(360, 160), QPoint(330, 190)})
        polygon.mouseMove(point);
    polygon.leftButtonUp(QPoint(300, 160));
    RubberRuler ruler1(window, 0);
    ruler1.leftButtonUp(QPoint(100, 300));
    ruler1.leftButtonUp(QPoint(200, 300));
    RubberRuler ruler2(window, 1);
    ruler2.leftButtonUp(QPoint(100, 350));
    ruler2.leftButtonUp(QPoint(200, 350));
    SARExpandingSquare pattern(window->client2Geo(QPoint(900, 700)), 0.5, 4, 0.0);
    pattern.setBeingEdited(true);
    tools.rectangle = &rectangle;
    tools.polygon = &polygon;
    tools.rulers = {&ruler1, &ruler2};
    tools.pattern = &pattern;

    const GeoPos pointer = window->client2Geo(QPoint(700, 200));
    for (auto _ : state) benchmark::DoNotOptimize(chooseChartCursor(tools, pointer));
}
BENCHMARK(BM_ChartCursorWithEveryTool)->Unit(benchmark::kMicrosecond);

} // namespace
