#pragma once
// The scale panel: the chart scale as a ratio or, in ruler mode, the ground
// length that the panel's width covers on the chart, with a red bracket along the
// bottom of its one cell. The mode is the kernel setting "Scale Dialog Show Scale".
#include "Panels/DisplayCell.h"
#include "Panels/DisplayCellDialog.h"

class ScaleGraphDisplayCell : public DisplayCell {
public:
    explicit ScaleGraphDisplayCell(DisplayCellDialog* panel);
    ~ScaleGraphDisplayCell() override;
    // The common paint, then the bracket in ruler mode.
    void paint(QPainter& painter) override;
};

class ScaleDialog : public DisplayCellDialog {
public:
    enum { IDD = 252, IDC_SCALE = 1268 };
    static const zelvo::platform::DialogResource& dialogTemplate();

    // The host lends the panel its chart's metres per pixel.
    ScaleDialog(DisplayCellDialogHost* host, QWidget* parent);
    ~ScaleDialog() override;

    std::string getRegistryKey() const override;
    void handleRightClick(unsigned flags, int x, int y) override;
    void getDefaultSize(int& width, int& height) const override;
    void fillContextMenu(QMenu& menu) override;
    bool onContextMenuCommand(int id) override;

    // The scale denominator; 100000 until the first one.
    void setMapScale(double scale);
    double getMapScale() const { return mapScale; }
    ScaleGraphDisplayCell* getCell() const { return cell; }
    // The ratio, or in ruler mode the length of the panel's width.
    void prepareCellValues() override;

protected:
    bool onInitDialog() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void onDestroy() override;

private:
    double mapScale = 100000.0;
    ScaleGraphDisplayCell* cell = nullptr;
};
