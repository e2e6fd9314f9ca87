// One heartbeat of the plotter as it runs at sea: the kernel's single step with
// its half-second block, every panel the kernel can open open, 200 AIS targets
// around the own ship and 10 open instrument ports on which nothing arrives.
// The millisecond clock is the program's injectable one, moved on by 0.6 s
// before each step so that every step runs the half-second block.
//
// And the same in a busy harbour with the chart's repaint that the block asks
// for: 1,000 named AIS targets with full trails, all on the chart, the chart
// window painted after each step as the screen gets it.
//
// Settings store and program folder live in a temporary folder removed at exit.
#include "AISReceiver/AISMessages.h"
#include "AISReceiver/Arpa.h"
#include "ComPort/ComPortSettings.h"
#include "FastPlot/FastPlotBackup.h"
#include "FastPlot/FastPlotDB.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "PresLib/PresLib.h"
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

#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int QuietPorts = 10;
constexpr int AisTargets = 200;
constexpr int BusyHarbourTargets = 1000;

// The instrument end of a serial line that never sends.
struct QuietLine {
    QuietLine() {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
    }
    ~QuietLine() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    int master = -1;
    int slave = -1;
    std::string path;
};

// Ports 1..10 on pseudo-terminals, opened at start.
void prepareQuietPorts(std::vector<std::unique_ptr<QuietLine>>& lines) {
    std::string open;
    for (int portNo = 1; portNo <= QuietPorts; ++portNo) {
        lines.push_back(std::make_unique<QuietLine>());
        ComPortSettings settings;
        settings.setPortNo(portNo);
        settings.writeToRegistry(comPortRegistryKey(portNo));
        writeRegistryString(comPortRegistryKey(portNo), "device path", lines.back()->path);
        open += (open.empty() ? "" : ",") + std::to_string(portNo);
    }
    writeRegistryString(ComPortsRegistryKey, "Open Comm Ports", open);
}

// Class A position reports of ships spread around the own ship, 20 rows of
// them; a step later each is where it was, less the step.
AIS_Message_1 positionReport(int i, int count, const GeoPos& own, int stepsBack) {
    AIS_Message_1 report;
    report.mmsi = 219000000 + i;
    report.mmsiValid = true;
    report.latitude = own.getLat() + ((i % 20) - 10) * 0.01 - stepsBack * 0.0002;
    report.latitudeValid = true;
    report.longitude = own.getLon() + ((i / 20) - count / 40) * 0.02 - stepsBack * 0.0002;
    report.longitudeValid = true;
    report.speedOverGround = 5.0 + i % 10;
    report.speedOverGroundValid = true;
    report.courseOverGround = (i * 37) % 360;
    report.courseOverGroundValid = true;
    report.trueHeading = report.courseOverGround;
    report.trueHeadingValid = true;
    return report;
}

void addAisTargets(Arpa& arpa, const GeoPos& own, int count) {
    for (int i = 0; i < count; ++i) {
        const AIS_Message_1 report = positionReport(i, count, own, 0);
        arpa.processAISMessage(&report);
    }
}

// Names, and trails as long as they grow: each target reported 20 times
// before, a trail point added after each report.
void nameAndTrailAisTargets(Arpa& arpa, const GeoPos& own, int count) {
    std::vector<ArpaTarget*> targets;
    for (int stepsBack = StaticMovingObjectSettings::getInstance()->getPastHistoryIntervalCount(); stepsBack >= 0;
         --stepsBack) {
        for (int i = 0; i < count; ++i) {
            const AIS_Message_1 report = positionReport(i, count, own, stepsBack);
            arpa.processAISMessage(&report);
        }
        arpa.getTargets(targets);
        for (ArpaTarget* target : targets) target->addPastHistoryPoint();
    }
    for (int i = 0; i < count; ++i) {
        AIS_Message_5 named;
        named.mmsi = 219000000 + i;
        named.mmsiValid = true;
        named.name = "SKIB " + std::to_string(i);
        named.nameValid = true;
        arpa.processAISMessage(&named);
    }
}

void openEveryPanel(ZelvoKernal& kernel) {
    const auto ensure = [&](KernelPanel panel, void (ZelvoKernal::*toggle)()) {
        if (!kernel.isPanelOpen(panel)) (kernel.*toggle)();
    };
    ensure(KernelPanel::Gps, &ZelvoKernal::cmOpenGpsDialog);
    ensure(KernelPanel::Cursor, &ZelvoKernal::cmOpenCursorDialog);
    ensure(KernelPanel::Gyro, &ZelvoKernal::cmOpenGyroDialog);
    ensure(KernelPanel::EchoSounder, &ZelvoKernal::cmShowEchoSounderDialog);
    ensure(KernelPanel::Scale, &ZelvoKernal::cmShowScaleDialog);
    ensure(KernelPanel::TrackTimer, &ZelvoKernal::cmShowTrackTimerDialog);
    ensure(KernelPanel::AutoPilot, &ZelvoKernal::cmShowAutoPilotDialog);
    ensure(KernelPanel::WeatherStation, &ZelvoKernal::cmShowWeatherStationDialog);
    ensure(KernelPanel::PISensor, &ZelvoKernal::cmShowPISensorDialog);
    ensure(KernelPanel::RuVek, &ZelvoKernal::cmShowRuVekDialog);
    ensure(KernelPanel::RouteInfo, &ZelvoKernal::cmShowRouteInfoDialog);
    ensure(KernelPanel::RubberRuler1, &ZelvoKernal::cmOpenRubberRuler1Dialog);
    ensure(KernelPanel::RubberRuler2, &ZelvoKernal::cmOpenRubberRuler2Dialog);
    const KernelPanel destinations[] = {KernelPanel::Destination1, KernelPanel::Destination2,
                                        KernelPanel::Destination3, KernelPanel::Destination4};
    for (int n = 1; n <= 4; ++n)
        if (!kernel.isPanelOpen(destinations[n - 1])) kernel.cmOpenDestinationDialog(n);
    if (!kernel.getZelvoMenuDialog()) kernel.cmOpenZelvoMenuDialog();
    if (!kernel.isDialogOpen(KernelDialog::TargetList)) kernel.cmOpenArpaDialog();
}

int openPanelCount(const ZelvoKernal& kernel) {
    int open = kernel.getZelvoMenuDialog() ? 1 : 0;
    for (int panel = static_cast<int>(KernelPanel::Gps); panel <= static_cast<int>(KernelPanel::RubberRuler2); ++panel)
        open += kernel.isPanelOpen(static_cast<KernelPanel>(panel)) ? 1 : 0;
    return open;
}

// The steps with that many targets; busy: with names, trails and the chart
// on them all, the chart window repainted after each step.
void runSteps(benchmark::State& state, int targetCount, bool busy) {
    zelvo::bench::benchFolder();
    zelvo::bench::startOffscreenApplication("PlotterStepBench", true);
    zelvo::platform::ScopedClockOverride clock(1000);
    // Boxes a step may raise (a port that cannot open) are answered at once.
    zelvo::platform::ScriptedMessageBoxes boxes;
    writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1);
    std::vector<std::unique_ptr<QuietLine>> lines;
    prepareQuietPorts(lines);
    KernalSettings::getInstance()->setArpaTargetMaxDistInfinite(true);
    StaticMovingObjectSettings::getInstance()->setAisTimeout(1 << 30);
    backupUserPlotData();
    FastPlotDB::getInstance();

    {
        CMainFrame frame;
        frame.resize(1600, 1000);
        frame.show();
        auto kernel = std::make_unique<ZelvoKernal>(frame);
        kernel->initialize();
        openEveryPanel(*kernel);
        const GeoPos own = kernel->getChartPresLib() ? kernel->getChartPresLib()->getMapCentre() : GeoPos(56.7, 8.22);
        if (Arpa* arpa = kernel->getArpa()) {
            arpa->newPosition(own);
            addAisTargets(*arpa, own, targetCount);
            if (busy) nameAndTrailAisTargets(*arpa, own, targetCount);
        }
        MCW* chart = busy ? kernel->getActiveMCW() : nullptr;
        // The harbour's box across the chart.
        if (chart && chart->getPresLib()) chart->getPresLib()->setMapScaleAndCentre(400000.0, own);
        zelvo::platform::processEventsUntilIdle(500);

        std::vector<ArpaTarget*> targets;
        if (kernel->getArpa()) kernel->getArpa()->getTargets(targets);
        state.counters["panels"] = openPanelCount(*kernel);
        state.counters["targets"] = static_cast<double>(targets.size());
        state.counters["ports"] = QuietPorts;
        if (chart) {
            int onChart = 0;
            for (const ArpaTarget* target : targets) onChart += chart->rect().contains(chart->geo2Client(target->getPosition()));
            state.counters["on_chart"] = onChart;
            chart->repaint();
        }

        for (auto _ : state) {
            clock.advance(600);
            benchmark::DoNotOptimize(kernel->singleStep());
            if (chart) chart->repaint();
        }
        state.counters["boxes"] = static_cast<double>(boxes.count());
        kernel.reset();
        zelvo::platform::processEventsUntilIdle(200);
    }
}

void BM_SingleStepWithHalfSecondBlock(benchmark::State& state) { runSteps(state, AisTargets, false); }
BENCHMARK(BM_SingleStepWithHalfSecondBlock)->Unit(benchmark::kMillisecond);

void BM_SingleStepAndRepaintInABusyHarbour(benchmark::State& state) { runSteps(state, BusyHarbourTargets, true); }
BENCHMARK(BM_SingleStepAndRepaintInABusyHarbour)->Unit(benchmark::kMillisecond);

} // namespace
