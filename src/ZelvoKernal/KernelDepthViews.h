#pragma once
// What the kernel keeps for the depth side of its one chart window: the
// window's depth layers (contour bands and lines, the depth under the cursor,
// the surface and chart picture the 3D view shows), the dialog of the area
// depth filter, and the face the 3D view sees of the kernel. A new chart window
// gets new layers; the open 3D view follows it there.
#include "MDIChildWnd/MCWDepthLayers.h"

#include <QPointer>

#include <memory>

class MCW;
class OGLDialogHost;
class OGLViewLink;
class ZelvoKernal;

class KernelDepthViews {
public:
    explicit KernelDepthViews(ZelvoKernal& kernel);
    ~KernelDepthViews();
    KernelDepthViews(const KernelDepthViews&) = delete;
    KernelDepthViews& operator=(const KernelDepthViews&) = delete;

    // The window's layers and filter dialog; the layers of the window before go.
    // The view, when there is one, is attached to the new layers.
    void install(MCW& window, OGLViewLink* view);
    // Null before the first window.
    MCWDepthLayers* getLayers() const { return layers.get(); }
    OGLDialogHost& getOGLHost() const { return *host; }

private:
    std::unique_ptr<OGLDialogHost> host;
    DepthDBFilterDlgService filterDialog;
    std::unique_ptr<MCWDepthLayers> layers;
    QPointer<MCW> window;
};
