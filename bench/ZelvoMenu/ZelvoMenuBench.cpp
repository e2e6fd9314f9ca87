// The command flags of the whole vocabulary, as the menu bar and the on-screen
// menu ask for them, and the reading of a menu file of 450 commands.
#include "BenchKernel.h"

#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "Registry/SettingsPaths.h"
#include "RouteManager/RouteManager.h"
#include "ZelvoMenu/ZelvoMenu.h"
#include "ZelvoMenu/ZelvoMenuCommandManager.h"
#include "support/BenchEnv.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

const bool isolated = !zelvo::bench::benchFolder().empty();

// The user maps in the benchmark's own folder, with an active map and, when
// asked, an active route whose line the flags look up in the route map.
void prepareUserMaps(bool activeRoute) {
    static const bool store = [] {
        setFastPlotPath((zelvo::bench::benchFolder() / "Plot").string() + "/");
        FastPlotDB::getInstance();
        FastPlotDB::setActiveMap(FastPlotDB::createNewMap("Work", 0));
        return true;
    }();
    (void)store;
    static std::int32_t route = -1;
    if (activeRoute && route == -1) {
        FastLine line;
        line.setLineType(LINE_TYPE_ROUTE);
        for (int i = 0; i < 20; ++i) line.appendPoint(GeoPos(56.0 + i * 0.01, 10.0 + i * 0.02));
        FastPlotDB::addFastLine(FastPlotDB::routeMapName, line);
        route = line.getId();
    }
    RouteManager::getInstance()->setActiveRoute(activeRoute ? route : -1);
}

void BM_FlagsOfAllCommands(benchmark::State& state) {
    prepareUserMaps(state.range(0) != 0);
    BenchKernel kernel;
    const auto vocabulary = ZelvoMenuCommandManager::vocabulary();
    const std::vector<std::string> names(vocabulary.begin(), vocabulary.end());
    for (auto _ : state) {
        int enabledCount = 0;
        for (const std::string& name : names) {
            bool checked = false;
            bool enabled = false;
            bool hasCheckBox = false;
            kernel.getCommandCheckAndEnableFlags(name, checked, enabled, hasCheckBox);
            enabledCount += enabled;
        }
        benchmark::DoNotOptimize(enabledCount);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
// 0: no active route; 1: an active route of 20 waypoints.
BENCHMARK(BM_FlagsOfAllCommands)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 30 submenus of 15 commands, every item with its five language lines.
std::filesystem::path writeMenuFileOf450Commands() {
    const auto vocabulary = ZelvoMenuCommandManager::vocabulary();
    const std::filesystem::path path = zelvo::bench::benchFolder() / "MainMenu450.txt";
    std::ofstream out(path, std::ios::binary);
    std::size_t next = 0;
    for (int menu = 0; menu < 30; ++menu) {
        out << "MENU\n";
        for (const char* code : {"DK", "UK", "NO", "ES", "KRO"}) out << "  " << code << "=Menu " << menu << "\n";
        for (int item = 0; item < 15; ++item) {
            out << "\n  COMMAND\n    ID=" << vocabulary[next++ % vocabulary.size()] << "\n";
            for (const char* code : {"DK", "UK", "NO", "ES", "KRO"})
                out << "    " << code << "=Command number " << next << "\n";
            out << "  END\n";
        }
        out << "END\n\n";
    }
    return path;
}

void BM_ReadMenuFileOf450Commands(benchmark::State& state) {
    const std::filesystem::path path = writeMenuFileOf450Commands();
    ZelvoMenuCommandManager::getInstance();
    for (auto _ : state) {
        const std::unique_ptr<ZelvoMenu> tree = ZelvoMenu::readMenuFile(path);
        benchmark::DoNotOptimize(tree->getItemCount());
    }
}
BENCHMARK(BM_ReadMenuFileOf450Commands)->Unit(benchmark::kMicrosecond);

} // namespace
