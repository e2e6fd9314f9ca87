#pragma once
// The echo-sounder panel: the depth in the depth display unit beside the
// input-status ball; its menu selects the depth unit of the whole program.
#include "Instrument/EchoSounderObserver.h"
#include "Panels/DisplayCellDialog.h"

class EchoSounder;

class EchoSounderDialog : public DisplayCellDialog, public EchoSounderObserver {
public:
    enum { IDD = 254, IDC_DEPTH = 1269 };

    static const zelvo::platform::DialogResource& dialogTemplate();

    EchoSounderDialog(DisplayCellDialogHost* host, EchoSounder* echoSounder, QWidget* parent);
    ~EchoSounderDialog() override;

    std::string getRegistryKey() const override;
    void handleRightClick(unsigned flags, int x, int y) override;
    void getDefaultSize(int& width, int& height) const override;
    void fillContextMenu(QMenu& menu) override;
    bool onContextMenuCommand(int id) override;

    // Only stored: the text follows the depth and the unit at the next paint.
    void newDepth(const double& depth) override;
    DisplayCell* getDepthCell() const { return depthCell; }
    // The depth in the depth display unit of the moment.
    void prepareCellValues() override;

protected:
    bool onInitDialog() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void paintFace(QPainter& painter) override;
    void onClose() override;
    void onDestroy() override;

private:
    EchoSounder* echoSounder;
    DisplayCell* depthCell = nullptr;
    double depth = 0.0;
};
