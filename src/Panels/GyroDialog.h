#pragma once
// The gyro panel: the heading of the gyro or compass beside the input-status
// ball; its menu selects the heading sentence the gyro reads.
#include "Instrument/GyroObserver.h"
#include "Panels/DisplayCellDialog.h"

class Gyro;

class GyroDialog : public DisplayCellDialog, public GyroObserver {
public:
    enum { IDD = 232, IDC_HEADING = 1035 };
    enum { MenuHDT = 104, MenuVHW = 105, MenuHDG = 106 };

    static const zelvo::platform::DialogResource& dialogTemplate();

    GyroDialog(DisplayCellDialogHost* host, Gyro* gyro, QWidget* parent);
    ~GyroDialog() override;

    std::string getRegistryKey() const override;
    void handleRightClick(unsigned flags, int x, int y) override;
    void getDefaultSize(int& width, int& height) const override;
    void fillContextMenu(QMenu& menu) override;
    bool onContextMenuCommand(int id) override;

    void newHeading(const double& heading) override;
    DisplayCell* getHeadingCell() const { return headingCell; }

protected:
    bool onInitDialog() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void paintFace(QPainter& painter) override;
    void onClose() override;
    void onDestroy() override;

private:
    Gyro* gyro;
    DisplayCell* headingCell = nullptr;
};
