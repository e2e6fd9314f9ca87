// The target list's half-second refresh and its repaint with 200 targets.
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "KernalSettings/KernalSettings.h"
#include "TargetWindows/ARPADialog.h"
#include "TargetWindows/ArpaTargetListCtrl.h"
#include "TargetWindows/TargetWindowsKernel.h"
#include "support/BenchEnv.h"

#include <QApplication>
#include <QDialog>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The statics build one QApplication on the first call and hand the same one to every later call.
// It keeps references to argc and argv, so they must be static too. The offscreen platform is set
// before construction, when Qt reads it, and a platform already in the environment wins.
QApplication& application() {
    static int argc = 1;
    static char name[] = "TargetWindowsBench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        zelvo::bench::benchFolder();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Answers target lookups straight from the Arpa it refers to, which must outlive it. The other
// requests do nothing, or report no tracker and no message sent.
class Kernel : public TargetWindowsKernel {
public:
    explicit Kernel(Arpa& arpa) : m_arpa(arpa) {}
    bool getArpaTargets(std::vector<ArpaTarget*>& targets) override {
        m_arpa.getTargets(targets);
        return true;
    }
    ArpaTarget* findArpaTarget(int id) override { return m_arpa.findTarget(id); }
    ArpaTargetTracker* findArpaTargetTracker(int) override { return nullptr; }
    void cmStartArpaTargetTrack(int, bool) override {}
    void cmStopArpaTargetTrack(int) override {}
    void cmOpenArpaTargetDetails(int) override {}
    void cmArpaTrackSetup(int) override {}
    void cmModifyArpaTargetName(int) override {}
    bool sendAISMessage(const std::string&, int, std::string&) override { return false; }
    void pauseAutoHome() override {}
    void setMapCentre(const GeoPos&) override {}
    void arpaDialogCloses() override {}
    void targetInfoDlgCloses(TargetInfoDlg*) override {}
    void alarmDialogCloses() override {}

private:
    Arpa& m_arpa;
};

// 200 radar targets, a window showing them all, sorted by distance.
struct Scene {
    Scene() {
        application();
        KernalSettings::getInstance()->setArpaTargetMaxDistInfinite(true);
        arpa = std::make_unique<Arpa>(nullptr, ArpaRegistryKey);
        arpa->newPosition(GeoPos(55.0, 10.5));
        // Range grows with the id, from 1.05 for target 1 to 11.0 for target 200, so no two
        // targets tie when sorted by distance.
        for (int id = 1; id <= 200; ++id) {
            const std::string number = std::to_string(id);
            const std::string range = std::to_string(1.0 + id * 0.05);
            arpa->handleSentence({"RATTM", number, range, std::to_string(id % 360), "T", "10.0", "090", "T", "0.5",
                                  "12.0", "N", "T" + number, "T", ""});
        }
        kernel = std::make_unique<Kernel>(*arpa);
        dialog = std::make_unique<ARPADialog>(kernel.get(), arpa.get());
        dialog->create();
        // 4200 pixels leave at most 21 for each of the 200 rows, headers included.
        dialog->window()->resize(900, 4200);
        // A hidden window hears of its new size only when shown: the list must
        // really be tall enough for every row.
        dialog->window()->show();
        // Attached only after the sentences are handled, so the explicit refresh below does the
        // first fill of the list.
        arpa->attachObserver(dialog.get());
        dialog->refreshTargets();
    }
    // The dialog is detached while both it and the Arpa still exist, then destroyed before the
    // kernel whose pointer it was given.
    ~Scene() {
        arpa->detachObserver(dialog.get());
        dialog.reset();
    }

    // Members are destroyed in reverse order, so the Arpa goes last, after the kernel that refers
    // to it.
    std::unique_ptr<Arpa> arpa;
    std::unique_ptr<Kernel> kernel;
    std::unique_ptr<ARPADialog> dialog;
};

void BM_RefreshTargets200With20Changed(benchmark::State& state) {
    Scene scene;
    double cpa = 0.1;
    for (auto _ : state) {
        state.PauseTiming();
        cpa += 0.01;
        // Ids 1, 11, ... 191 make the 20 changed targets. The growing CPA gives them a new value
        // each round, and only the refresh is timed.
        for (int id = 1; id <= 200; id += 10) {
            ArpaTarget* target = scene.arpa->findTarget(id);
            target->setCPAAndTCPA(cpa, 0.25);
            scene.dialog->targetUpdated(target);
        }
        state.ResumeTiming();
        scene.dialog->refreshTargets();
    }
}
BENCHMARK(BM_RefreshTargets200With20Changed)->Unit(benchmark::kMillisecond);

void BM_RepaintOf200Rows(benchmark::State& state) {
    Scene scene;
    ArpaTargetListCtrl* list = scene.dialog->list();
    QImage image(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        list->viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    // Counted after the timed loop: a figure below 200 means that the repaint did not cover every
    // row.
    int visible = 0;
    for (int row = 0; row < list->getItemCount(); ++row)
        if (list->viewport()->rect().intersects(list->cellRect(row, 0))) ++visible;
    state.counters["rows visible"] = visible;
}
BENCHMARK(BM_RepaintOf200Rows)->Unit(benchmark::kMillisecond);

} // namespace
