// 1000 AIS targets, each with its track recorded into the ARPA map as the kernel
// records them (one track file per target). Measured: what the heartbeat's step
// does with the AIS traffic of one tick at that load, and the parts of it.
//
// A step gets the decoded messages of one 100 ms heartbeat: 1000 class A targets
// send some 100 messages a second (about 5 KB/s), so a tick holds about 10; the
// step here holds 10 static reports (type 5), the costly kind, and 10 position
// reports that each add a track point. The step has to stay well inside the
// heartbeat's 100 ms.
//
// Everything lives in a temporary folder (settings store, program folder, base
// folder of the maps) that is removed at exit.
#include "AISReceiver/AISMessages.h"
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "FastPlot/FastPlotDB.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/SettingsPaths.h"
#include "Tracker/ArpaTargetTracker.h"
#include "support/BenchEnv.h"
#include "support/HarbourReports.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTargets = 1000;
constexpr int kMessagesPerStep = 10;
constexpr char kArpaTrackerKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\ARPA Tracker";
constexpr char kMap[] = "AIS";

// No track commands: the recorders are made here as the kernel makes them.
class NoKernel : public ArpaKernel {
public:
    void cmStartArpaTargetTrack(std::int32_t, bool) override {}
    void endArpaTargetTracks(const std::vector<std::int32_t>&) override {}
};

using zelvo::bench::mmsiOf;
using zelvo::bench::positionReport;

AIS_Message_5 staticReport(int target, int step) {
    AIS_Message_5 report;
    report.mmsi = mmsiOf(target);
    report.mmsiValid = true;
    report.name = "SKIB " + std::to_string(target) + " REJSE " + std::to_string(step);
    report.nameValid = true;
    report.callSign = "OX" + std::to_string(target);
    report.callSignValid = true;
    return report;
}

// The ARPA map with 1000 targets and their recorders, each track started.
struct TrackedTargets {
    TrackedTargets() {
        const auto& root = zelvo::bench::benchFolder();
        zelvo::bench::startOffscreenApplication("TrackedTargetsBench", false);
        setFastPlotPath((root / "Plot").string() + "/");
        FastPlotDB::getInstance();
        FastPlotDB::createNewMap(kMap, 0);
        FastPlotDB::setARPAMap(kMap);
        KernalSettings* settings = KernalSettings::getInstance();
        settings->setArpaTargetMaxDistInfinite(true);
        settings->setArpaTargetAutoTrack(false);
        arpa = std::make_unique<Arpa>(&kernel, ArpaRegistryKey);
        arpa->newPosition(GeoPos(55.5, 10.5));
        for (int t = 0; t < kTargets; ++t) {
            const AIS_Message_1 first = positionReport(t, 0);
            arpa->processAISMessage(&first);
        }
        std::vector<ArpaTarget*> targets;
        arpa->getTargets(targets);
        TrackLineSettings everyPosition;
        everyPosition.setSeconds(0);
        everyPosition.setFathoms(0);
        for (ArpaTarget* target : targets) {
            auto tracker = std::make_unique<ArpaTargetTracker>(kArpaTrackerKey, kMap, target);
            tracker->setLineSettings(everyPosition);
            trackers.push_back(std::move(tracker));
        }
        // Each recorder starts its track at the next position.
        for (int t = 0; t < kTargets; ++t) {
            const AIS_Message_1 second = positionReport(t, 1);
            arpa->processAISMessage(&second);
        }
    }

    NoKernel kernel;
    std::unique_ptr<Arpa> arpa;
    std::vector<std::unique_ptr<ArpaTargetTracker>> trackers;
    int next = 0;
    int step = 2;
};

TrackedTargets& world() {
    static TrackedTargets* made = new TrackedTargets();
    return *made;
}

void BM_StaticReportOfATrackedTarget(benchmark::State& state) {
    TrackedTargets& w = world();
    for (auto _ : state) {
        const AIS_Message_5 report = staticReport(w.next, w.step);
        benchmark::DoNotOptimize(w.arpa->processAISMessage(&report));
        w.next = (w.next + 1) % kTargets;
        if (w.next == 0) ++w.step;
    }
}
BENCHMARK(BM_StaticReportOfATrackedTarget)->Unit(benchmark::kMillisecond);

void BM_PositionReportOfATrackedTarget(benchmark::State& state) {
    TrackedTargets& w = world();
    for (auto _ : state) {
        const AIS_Message_1 report = positionReport(w.next, w.step);
        benchmark::DoNotOptimize(w.arpa->processAISMessage(&report));
        w.next = (w.next + 1) % kTargets;
        if (w.next == 0) ++w.step;
    }
}
BENCHMARK(BM_PositionReportOfATrackedTarget)->Unit(benchmark::kMillisecond);

// One heartbeat's AIS traffic at 1000 tracked targets.
void BM_HeartbeatStepWithTrackedTargets(benchmark::State& state) {
    TrackedTargets& w = world();
    for (auto _ : state) {
        for (int m = 0; m < kMessagesPerStep; ++m) {
            const AIS_Message_5 named = staticReport(w.next, w.step);
            w.arpa->processAISMessage(&named);
            const AIS_Message_1 moved = positionReport(w.next, w.step);
            w.arpa->processAISMessage(&moved);
            w.next = (w.next + 1) % kTargets;
            if (w.next == 0) ++w.step;
        }
    }
    state.counters["budget_ms"] = 100;
}
BENCHMARK(BM_HeartbeatStepWithTrackedTargets)->Unit(benchmark::kMillisecond);

} // namespace
