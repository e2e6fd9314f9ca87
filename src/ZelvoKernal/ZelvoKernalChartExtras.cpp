// The chart window's extras as the kernel wires them: the depth-database
// layers, the timed upload and the chart-object information dialog for every
// chart window, and printing the chart.
#include "ZelvoKernal/KernalChartExtras.h"

#include "MDIChildWnd/ChartPrinter.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/MCWDepthDBLayers.h"
#include "ZelvoKernal/ZelvoKernal.h"

// The query is only stored here and runs later from getArpaTargets, so whatever the callable
// captures must stay valid as long as this object does.
KernalChartExtras::KernalChartExtras(TargetQuery targets) : targetQuery(std::move(targets)) {}

KernalChartExtras::~KernalChartExtras() {
    if (MCW* chart = window.data()) detach(*chart);
}

void KernalChartExtras::attach(MCW& chart) {
    // The previous window gives up its uploader pointer before the assignment below destroys that
    // uploader. Attaching the same window twice takes this path too.
    if (MCW* previous = window.data()) detach(*previous);
    window = &chart;
    installDepthDBLayers(chart);
    uploader = std::make_unique<ChartUploader>(this);
    chart.setChartUpload(uploader.get());
    chart.setMapObjectInfoPresenter(&objectInfo);
}

void KernalChartExtras::detach(MCW& chart) {
    // Both pointers are withdrawn first, because the uploader may be destroyed a few lines down.
    chart.setChartUpload(nullptr);
    chart.setMapObjectInfoPresenter(nullptr);
    // A chart other than the attached one only loses its pointers; the uploader stays with the
    // current window.
    if (window.data() == &chart) {
        window = nullptr;
        uploader.reset();
    }
}

void KernalChartExtras::resetFTPUploadSettings() {
    if (uploader) uploader->resetFTPUploadSettings();
}

bool KernalChartExtras::getArpaTargets(std::vector<ArpaTarget*>& targets) {
    return targetQuery && targetQuery(targets);
}

// --- the kernel's side ---------------------------------------------------------------------

KernalChartExtras& ZelvoKernal::getChartExtras() {
    // Built on first request. The lambda captures this kernel, so the extras must not outlive it.
    if (!chartExtras)
        chartExtras = std::make_unique<KernalChartExtras>(
            [this](std::vector<ArpaTarget*>& targets) { return getArpaTargets(targets); });
    return *chartExtras;
}

void ZelvoKernal::cmPrintChart() {
    if (MCW* chart = getActiveMCW()) printChart(*chart);
}
