// The user-map list of a folder of 500 maps rebuilt from the store's cached
// details, as every refresh of the user-map manager does.
//
// Everything lives in a temporary folder (settings store, program folder, base
// folder of the maps) that is removed at exit.
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotFile.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/SettingsPaths.h"
#include "UserMapDialog/UserMapListCtrl.h"
#include "support/BenchEnv.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

class NoHost : public UserMapListCtrlHost {
public:
    void userMapsChanged() override {}
    int getCurrentFolder() override { return 0; }
};

void setUpStore() {
    static bool made = false;
    if (made) return;
    made = true;
    zelvo::bench::startOffscreenApplication("UserMapDialogBench", true);
    setFastPlotPath((zelvo::bench::benchFolder() / "Plot").string() + "/");
    FastPlotDB::getInstance();
    KernalSettings::getInstance()->setActiveKDTMapFolder(0);
    SyncBatch batch;
    for (int i = 0; i < 500; ++i) {
        const std::string name = FastPlotDB::createNewMap("Kort " + std::to_string(i), 0);
        FastPoint point;
        point.setPosition(GeoPos(55.0 + i * 0.001, 10.0));
        FastPlotDB::addFastPoint(name, point);
        if (i % 5 == 0) FastPlotDB::setShowMap(name, true);
    }
}

void BM_RePopulateFolderOf500Maps(benchmark::State& state) {
    setUpStore();
    NoHost host;
    UserMapListCtrl list(host);
    list.resize(900, 400);
    list.initColumns("SOFTWARE\\Zelvo\\Zelvo-C III\\UserMap View", false);
    list.rePopulate(false);  // the store's details are cached from here on
    for (auto _ : state) {
        list.rePopulate(false);
        benchmark::DoNotOptimize(list.getItemCount());
    }
    state.counters["maps"] = list.getItemCount();
}
BENCHMARK(BM_RePopulateFolderOf500Maps)->Unit(benchmark::kMillisecond);

} // namespace
