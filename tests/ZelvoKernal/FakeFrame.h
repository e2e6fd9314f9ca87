#pragma once
// The main frame as the kernel tests need it: a plain main window that records
// what the kernel asks of it and builds its menu bar from "MainMenu.txt".
#include "ZelvoKernal/KernalFrame.h"

#include <QMainWindow>

#include <memory>

class QMenu;

namespace kerneltest {

class FakeFrame : public QMainWindow, public KernalFrame {
public:
    FakeFrame();
    ~FakeFrame() override;

    QMainWindow* mainWindow() override { return this; }
    void setSingleStepTimerElapse(unsigned milliseconds) override { interval = milliseconds; }
    unsigned getSingleStepTimerElapse() const override { return interval; }
    int getSingleStepTimerType() const override;
    bool isFullScreen() const override { return fullScreen; }
    void setFullScreen(bool on) override { fullScreen = on; }
    void setConfirmOnClose(bool confirm) override { confirmOnClose = confirm; }
    void removeMenu() override;
    void rebuildMenuFromFile() override;
    void requestClose() override { ++closeRequests; }

    bool hasMenuBar() const { return menuWidget() != nullptr; }

    unsigned interval = 100;
    bool fullScreen = false;
    bool confirmOnClose = true;
    int closeRequests = 0;

private:
    std::unique_ptr<QMenu> menu;
};

} // namespace kerneltest
