// The ARPA map renamed in the user-map manager while the tracks of 1000 AIS
// targets are being recorded into it, every report a point. Measured, on the
// GUI thread: the rename as the navigator makes it (the manager opened, the map
// renamed, the manager closed) and the round of reports that follows it, one
// from each target, against a round of reports with no rename before it; the
// iteration's time is the rename and the round after it.
// Counters: rename_ms, round_after_ms, plain_round_ms (each per iteration),
// extra_ms (what the rename added to the round after it), lines_moved (track
// lines that went into "lines.dat" by a rename: tracks split in two) and
// points_not_stored (reports of the rounds that did not reach a track).
//
// Settings store, program folder and base folder of the maps live in a
// temporary folder removed at exit.
#include "AISReceiver/AISMessages.h"
#include "AISReceiver/Arpa.h"
#include "FastPlot/FastPlotDB.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "UserMapDialog/UserMapDialog.h"
#include "UserMapDialog/UserMapListCtrl.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "ZelvoKernal/ZelvoKernal.h"
#include "app/CMainFrame.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/BenchEnv.h"
#include "support/HarbourReports.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr int kTargets = 1000;

using zelvo::bench::mmsiOf;
using zelvo::bench::positionReport;

// The application exists before the frame is made, and the store's base folder
// is chosen before the store starts.
struct OffscreenApplication {
    OffscreenApplication() {
        const auto& root = zelvo::bench::benchFolder();
        zelvo::bench::startOffscreenApplication("RenameRecordedMapBench", true);
        writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1);
        setFastPlotPath((root / "Plot").string() + "/");
        FastPlotDB::getInstance();
    }
};

// The kernel with 1000 targets whose tracks are recorded into the ARPA map.
struct Harbour : OffscreenApplication {
    Harbour() {
        writeRegistryInt(FastPlotDB::arpaTrackerKey, "seconds", 0);
        writeRegistryInt(FastPlotDB::arpaTrackerKey, "fathoms", 0);
        map = FastPlotDB::createNewMap("Havn", 0);
        FastPlotDB::setARPAMap(map);
        frame.resize(1600, 1000);
        frame.show();
        kernel = std::make_unique<ZelvoKernal>(frame);
        kernel->initialize();
        KernalSettings* settings = KernalSettings::getInstance();
        settings->setArpaTargetMaxDistInfinite(true);
        settings->setArpaTargetAutoTrack(true);
        settings->setActiveKDTMapFolder(0);
        zelvo::platform::processEventsUntilIdle(500);
        // Made at the first report, each track started at the second.
        reportRound();
        reportRound();
    }
    ~Harbour() {
        kernel.reset();
        zelvo::platform::processEventsUntilIdle(200);
    }

    void reportRound() {
        for (int t = 0; t < kTargets; ++t) {
            const AIS_Message_1 report = positionReport(t, round);
            kernel->getArpa()->processAISMessage(&report);
        }
        ++round;
        fed += kTargets;
    }

    // Renames the ARPA map in the user-map manager as the navigator does.
    void renameInManager() {
        const std::string newName = map == "Havn" ? "Havnen" : "Havn";
        zelvo::platform::ScriptedDialogs script;
        script.push(UserMapDialog::IDD, [&](zelvo::platform::Dialog& d) {
            UserMapListCtrl& list = *static_cast<UserMapDialog&>(d).list();
            for (int row = 0; row < list.getItemCount(); ++row)
                list.setItemSelected(row, list.getItemText(row, UserMapListCtrl::ColName) == map);
            d.sendCommand(UserMapDialog::IDC_RENAME, zelvo::platform::Notify::Clicked);
            d.sendCommand(IDOK, zelvo::platform::Notify::Clicked);
        });
        script.push(SimpleInputDialog::IDD, [&](zelvo::platform::Dialog& input) {
            input.setItemText(SimpleInputDialog::IDC_VALUE, newName);
            input.sendCommand(IDOK, zelvo::platform::Notify::Clicked);
        });
        kernel->doCommandByString("cmd_USERMAP_SETUP");
        map = newName;
    }

    // The points in the map's tracks, those being recorded and those ended.
    long storedPoints() const {
        long points = 0;
        for (const std::int32_t id : FastPlotDB::getFastLines(map))
            if (const std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(map, id)) points += line->getNumberOfPoints();
        return points;
    }

    zelvo::platform::ScriptedMessageBoxes boxes;
    CMainFrame frame;
    std::unique_ptr<ZelvoKernal> kernel;
    std::string map;
    int round = 0;
    long fed = 0;
};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_RenameTheArpaMapWith1000RecordedTargets(benchmark::State& state) {
    Harbour harbour;
    double rename = 0, after = 0, plain = 0;
    long linesMoved = 0;
    for (auto _ : state) {
        const std::size_t linesBefore = FastPlotDB::getFastLines(harbour.map).size();
        const auto start = std::chrono::steady_clock::now();
        harbour.renameInManager();
        const double renameMs = millisecondsSince(start);
        const auto roundStart = std::chrono::steady_clock::now();
        harbour.reportRound();
        const double afterMs = millisecondsSince(roundStart);
        state.SetIterationTime((renameMs + afterMs) / 1000.0);
        // Tracks a recorder still records are not in "lines.dat" (getFastLines
        // lists them too): what went there is counted by the ids listed.
        linesMoved += static_cast<long>(FastPlotDB::getFastLines(harbour.map).size() - linesBefore);
        const auto plainStart = std::chrono::steady_clock::now();
        harbour.reportRound();
        plain += millisecondsSince(plainStart);
        rename += renameMs;
        after += afterMs;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rename_ms"] = rename / n;
    state.counters["round_after_ms"] = after / n;
    state.counters["plain_round_ms"] = plain / n;
    state.counters["extra_ms"] = (rename + after - plain) / n;
    state.counters["lines_moved"] = static_cast<double>(linesMoved) / n;
    state.counters["points_not_stored"] = static_cast<double>(harbour.fed - harbour.storedPoints());
}
BENCHMARK(BM_RenameTheArpaMapWith1000RecordedTargets)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
