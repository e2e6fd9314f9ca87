// Placing the radar's targets from the own ship: 1,000 targets reported once a
// second, the own position a fix a second (each report waits for the next fix)
// or the navigator's dead reckoning by hand (each report placed at once). One
// iteration is one simulated second: the own position's news and the 1,000
// reports. The clock is simulated, so the time is the work alone.
#include "AISReceiver/Arpa.h"
#include "Instrument/GPS.h"
#include "KernalSettings/KernalSettings.h"
#include "Vessel/Vessel.h"
#include "platform/Clock.h"
#include "support/BenchEnv.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const bool isolated = !zelvo::bench::benchFolder().empty();

constexpr int Targets = 1000;

std::vector<std::string> ttmFields(int id) {
    char range[32], bearing[32];
    std::snprintf(range, sizeof range, "%.4f", 1.0 + id * 0.005);
    std::snprintf(bearing, sizeof bearing, "%.1f", id * 0.36);
    return {"RATTM", std::to_string(id), range, bearing, "T", "10.0", "090.0", "T", "", "", "N", "", "T", "", ""};
}

void placeTargets(benchmark::State& state, bool deadReckoning) {
    KernalSettings::getInstance()->setArpaTargetMaxDistInfinite(true);
    KernalSettings::getInstance()->setArpaTargetAutoTrack(false);
    zelvo::platform::ScopedClockOverride clock(100000);
    GPS gps(0);
    Vessel vessel(&gps, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    vessel.attachToInstruments();
    Arpa arpa(nullptr, ArpaRegistryKey);
    arpa.setVessel(&vessel);
    if (deadReckoning) {
        gps.setPosType(GPS::PosTypeDeadReckoning);
        gps.setPosition(GeoPos(55.5, 11.25));
        gps.setSpeedAndCourse(30.0, 0.0);
    }
    for (int id = 1; id <= Targets; ++id) arpa.handleSentence(ttmFields(id));
    std::vector<ArpaTarget*> targets;
    arpa.getTargets(targets);
    long second = 0;
    for (auto _ : state) {
        clock.advance(1000);
        ++second;
        if (deadReckoning)
            gps.deadReckoningStep();
        else
            gps.setPosition(GeoPos(55.5 + second / 7200.0, 11.25));
        for (ArpaTarget* target : targets) target->setBearingAndRange(target->getBearing(), target->getRange());
    }
    state.counters["reports"] = benchmark::Counter(static_cast<double>(state.iterations()) * Targets,
                                                   benchmark::Counter::kIsRate);
    state.counters["waiting"] = static_cast<double>(arpa.getWaitingReportCount());
}

void BM_PlaceThousandRadarTargetsOnFixes(benchmark::State& state) { placeTargets(state, false); }
void BM_PlaceThousandRadarTargetsInDeadReckoning(benchmark::State& state) { placeTargets(state, true); }

BENCHMARK(BM_PlaceThousandRadarTargetsOnFixes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceThousandRadarTargetsInDeadReckoning)->Unit(benchmark::kMillisecond);

} // namespace
