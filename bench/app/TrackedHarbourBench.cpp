// The plotter in a busy harbour: 1,000 AIS targets around the own ship, every
// one's track recorded into the ARPA map. The step: each target reports a new
// position (the tracks take a point when its least time and distance are
// reached) and the kernel runs its single step with the half-second block, the
// program's clock a second on per step. The close: the kernel ends with the
// targets' tracks recorded (30 points each). The ports made anew (what OK in the
// port assignment or a port's set-up does): the ARPA instrument goes with its
// targets, whose tracks (30 points each) end, and comes back empty.
//
// Settings store and program folder live in a temporary folder removed at exit.
#include "AISReceiver/AISMessages.h"
#include "AISReceiver/Arpa.h"
#include "FastPlot/FastPlotDB.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "ZelvoKernal/ZelvoKernal.h"
#include "app/CMainFrame.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/BenchEnv.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int Targets = 1000;
const GeoPos OwnShip(56.7, 8.22);

void startHarbour() {
    static bool started = false;
    if (started) return;
    started = true;
    const std::filesystem::path& folder = zelvo::bench::benchFolder();
    zelvo::bench::startOffscreenApplication("TrackedHarbourBench", true);
    writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1);
    setFastPlotPath((folder / "Plot").string() + "/");
    KernalSettings::getInstance()->setArpaTargetMaxDistInfinite(true);
    KernalSettings::getInstance()->setArpaTargetAutoTrack(true);
    StaticMovingObjectSettings::getInstance()->setAisTimeout(1 << 30);
    FastPlotDB::getInstance();
}

// A class A position report of target i, moved on by step.
void reportTarget(Arpa& arpa, int i, int step) {
    AIS_Message_1 report;
    report.mmsi = 219000000 + i;
    report.mmsiValid = true;
    report.latitude = OwnShip.getLat() + ((i % 40) - 20) * 0.005 + step * 0.001;
    report.latitudeValid = true;
    report.longitude = OwnShip.getLon() + ((i / 40) - 12) * 0.01;
    report.longitudeValid = true;
    report.speedOverGround = 6.0;
    report.speedOverGroundValid = true;
    report.courseOverGround = 0.0;
    report.courseOverGroundValid = true;
    arpa.processAISMessage(&report);
}

// The frame and the kernel with every target reported once, in a fresh ARPA map.
struct Harbour {
    explicit Harbour(const char* mapName) {
        FastPlotDB::deleteMap(mapName);
        map = FastPlotDB::createNewMap(mapName, 0);
        FastPlotDB::setARPAMap(map);
        frame.resize(1600, 1000);
        kernel = std::make_unique<ZelvoKernal>(frame);
        kernel->initialize();
        arpa = kernel->getArpa();
        if (!arpa) std::abort();
        arpa->newPosition(OwnShip);
        report(0);
    }
    void report(int step) {
        for (int i = 0; i < Targets; ++i) reportTarget(*arpa, i, step);
    }
    zelvo::platform::ScriptedMessageBoxes boxes;
    CMainFrame frame;
    std::string map;
    std::unique_ptr<ZelvoKernal> kernel;
    Arpa* arpa = nullptr;
};

void BM_StepWithAThousandTrackedTargets(benchmark::State& state) {
    startHarbour();
    zelvo::platform::ScopedClockOverride clock(1000);
    Harbour harbour("Harbour");
    int step = 0;
    for (auto _ : state) {
        clock.advance(1000);
        harbour.report(++step);
        benchmark::DoNotOptimize(harbour.kernel->singleStep());
    }
    state.counters["targets"] = Targets;
    state.counters["track files"] = static_cast<double>(FastPlotDB::getTrackFilePaths(harbour.map).size());
    harbour.kernel.reset();
}
BENCHMARK(BM_StepWithAThousandTrackedTargets)->Unit(benchmark::kMillisecond)->Iterations(60);

// The harbour with thirty points a track (a point every ten seconds for five
// minutes), every point on the disk.
std::unique_ptr<Harbour> trackedHarbour(const char* mapName, zelvo::platform::ScopedClockOverride& clock) {
    auto harbour = std::make_unique<Harbour>(mapName);
    for (int step = 1; step < 30; ++step) {
        clock.advance(10000);
        harbour->report(step * 10);
    }
    FastPlotDB::syncTrackFiles(true);
    return harbour;
}

// Times what ends the tracks of the harbour (which must leave no track file).
template <typename Ending>
void endTrackedHarbour(benchmark::State& state, const char* mapName, Ending end) {
    startHarbour();
    zelvo::platform::ScopedClockOverride clock(1000);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Harbour> harbour = trackedHarbour(mapName, clock);
        state.ResumeTiming();
        end(*harbour);
        state.PauseTiming();
        if (!FastPlotDB::getTrackFilePaths(harbour->map).empty()) std::abort();
        harbour.reset();
        state.ResumeTiming();
    }
    state.counters["targets"] = Targets;
}

void BM_CloseWithAThousandTrackedTargets(benchmark::State& state) {
    endTrackedHarbour(state, "Closing", [](Harbour& harbour) { harbour.kernel.reset(); });
}
BENCHMARK(BM_CloseWithAThousandTrackedTargets)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PortsMadeAnewWithAThousandTrackedTargets(benchmark::State& state) {
    endTrackedHarbour(state, "Ports", [](Harbour& harbour) { harbour.kernel->recreateCommPortsAndInstruments(); });
}
BENCHMARK(BM_PortsMadeAnewWithAThousandTrackedTargets)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
