#pragma once
// What the kernel adds to each chart window beyond the chart itself: the
// depth-database layers, the timed chart upload and the chart-object
// information dialog. One window at a time wears them: the kernel hands every
// new chart window over with attach and takes them off with detach before the
// window goes.
#include "MDIChildWnd/ChartUploader.h"
#include "MDIChildWnd/MapObjectInfoDlg.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class MCW;

class KernalChartExtras : public ChartUploadTargets {
public:
    // The upload takes its targets from `targets` (the kernel's own query).
    using TargetQuery = std::function<bool(std::vector<ArpaTarget*>&)>;
    explicit KernalChartExtras(TargetQuery targets);
    ~KernalChartExtras() override;
    KernalChartExtras(const KernalChartExtras&) = delete;
    KernalChartExtras& operator=(const KernalChartExtras&) = delete;

    // Gives the window its layers, a fresh uploader (which reads the upload
    // settings) and the information dialog; a window worn before is let go first.
    void attach(MCW& window);
    // The uploader ends (closing a transfer under way) and leaves the window.
    void detach(MCW& window);
    // The upload settings changed: the uploader reads them again and uploads at
    // its next check. Nothing without a window.
    void resetFTPUploadSettings();

    ChartUploader* getChartUploader() const { return uploader.get(); }
    MapObjectInfoPresenter& getMapObjectInfoPresenter() { return objectInfo; }

    bool getArpaTargets(std::vector<ArpaTarget*>& targets) override;

private:
    TargetQuery targetQuery;
    // The frame may end the window before the kernel lets it go.
    QPointer<MCW> window;
    std::unique_ptr<ChartUploader> uploader;
    MapObjectInfoDialogPresenter objectInfo;
};
