#pragma once
// The kernel's side of user-plot editing that is not a command: it owns the
// edit manager and the drawing toolbox, gives the chart window the editors'
// face, and answers the manager and the toolbox for the kernel.
#include "FastPlotEditor/DrawToolboxHost.h"
#include "FastPlotEditor/EditManagerHost.h"

#include <memory>
#include <vector>

class DrawToolboxDialog;
class FastPlotEditManager;
class MCW;
class MCWEditorWindow;
class ZelvoKernal;

class KernelEditing : public EditManagerHost, public DrawToolboxHost {
public:
    explicit KernelEditing(ZelvoKernal& kernel);
    ~KernelEditing() override;
    KernelEditing(const KernelEditing&) = delete;
    KernelEditing& operator=(const KernelEditing&) = delete;

    FastPlotEditManager& manager() const { return *editManager; }
    // A fresh manager in place of the old one: every edit ends and each editor
    // stores its object.
    void renewManager();
    // The editors' face of a chart window (null for none). A face lives as long as
    // this object, so an editor never outlives the face it was given.
    EditorWindow* faceOf(MCW* window);

    // The toolbox: opened or closed (the window goes with it).
    DrawToolboxDialog* getToolbox() const { return toolbox.get(); }
    void openToolbox(bool largeIcons);
    void closeToolbox();

    // EditManagerHost
    EditorWindow* getEditorWindow() override;
    void updateDrawToolbox() override;
    int getMapCursorType() const override;
    // DrawToolboxHost
    void drawToolboxButtonPressed(int buttonId) override;
    bool isDrawToolboxButtonLit(int buttonId) const override;
    bool keyDown(int key, int repeatCount, unsigned flags) override;
    bool keyUp(int key, int repeatCount, unsigned flags) override;
    bool pointerPosition(QPoint& screenPoint) const override;
    void movePointerTo(const QPoint& screenPoint) override;

private:
    ZelvoKernal& kernel;
    std::vector<std::unique_ptr<MCWEditorWindow>> faces;
    std::unique_ptr<FastPlotEditManager> editManager;
    std::unique_ptr<DrawToolboxDialog> toolbox;
};
