#pragma once
// The track timer panel: how long the own-ship track has been recorded, as
// hours, minutes and seconds with a day count once a day has passed. The kernel
// writes the elapsed seconds four times a second; the panel only formats them.
#include "Panels/DisplayCellDialog.h"

class TrackTimerDialog : public DisplayCellDialog {
public:
    enum { IDD = 364, IDC_TIME = 1730 };
    static const zelvo::platform::DialogResource& dialogTemplate();

    TrackTimerDialog(DisplayCellDialogHost* host, QWidget* parent);
    ~TrackTimerDialog() override;

    std::string getRegistryKey() const override;
    void handleRightClick(unsigned flags, int x, int y) override;
    void getDefaultSize(int& width, int& height) const override;
    void fillContextMenu(QMenu& menu) override;
    bool onContextMenuCommand(int id) override;

    void setElapsedSeconds(double seconds) { elapsedSeconds = seconds; }
    double getElapsedSeconds() const { return elapsedSeconds; }
    DisplayCell* getCell() const { return cell; }
    void prepareCellValues() override;

protected:
    bool onInitDialog() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void onDestroy() override;

private:
    DisplayCell* cell = nullptr;
    double elapsedSeconds = 0.0;
};
