#pragma once
// The program's one top-level window. Its central widget is the chart window;
// the floating panels are its tool windows. It owns the heartbeat (a one-shot
// timer re-armed after every tick, so ticks never nest) that runs the kernel's
// single step inside a guard whose failures show the exception dialog, keeps a
// clock in its title, draws the last chart picture behind its client area, asks
// before closing, switches to full screen and takes text fed from other
// processes.
#include "Utility/ZelvoTimer.h"
#include "ZelvoKernal/KernalFrame.h"

#include <QByteArray>
#include <QImage>
#include <QMainWindow>

#include <exception>
#include <functional>
#include <memory>
#include <string>

class FeedServer;
class FrameKernel;
class QMenu;
class QTimer;
class SplashDialog;
class TimeStamp;

class CMainFrame : public QMainWindow, public KernalFrame {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Set at the end of start-up; ticks before it do nothing.
    void setKernal(FrameKernel* kernel);
    FrameKernel* getKernal() const { return m_kernel; }

    // --- KernalFrame ---
    QMainWindow* mainWindow() override { return this; }
    // Sets the interval and starts the heartbeat's wait anew with it, unclamped.
    void setSingleStepTimerElapse(unsigned milliseconds) override;
    unsigned getSingleStepTimerElapse() const override { return m_singleStepTimerElapse; }
    int getSingleStepTimerType() const override;
    bool isFullScreen() const override { return m_fullScreen; }
    void setFullScreen(bool on) override;
    void setConfirmOnClose(bool confirm) override { m_confirmOnClose = confirm; }
    bool getConfirmOnClose() const { return m_confirmOnClose; }
    void removeMenu() override;
    void rebuildMenuFromFile() override;
    void requestClose() override;

    // The menu bar becomes the menu's items (the frame keeps the menu); null: no menu bar.
    void setMenuTree(std::unique_ptr<QMenu> menu);
    QMenu* getMenuTree() const { return m_menuTree.get(); }

    // Listens for fed text (only the single instance may).
    bool startFeedServer(std::string& error);
    // Text fed from another process: up to its first zero byte, to the kernel.
    // Why it was not taken, for the sender; empty when it was (an empty text is
    // taken and ignored).
    std::string receiveFedText(const std::string& text);

    // The heartbeat's parts, public for the application and tests.
    bool runKernelTick();
    void updateTitleBar();
    void cleanup();
    bool isHeartbeatArmed() const;
    int heartbeatRemainingMs() const;

    // The end a termination signal asks for: the ordinary close without its
    // question, every question from then on answered safely and every job
    // behind a progress window cancelled.
    void closeWithoutQuestion();
    // The close began to save the settings and they could not be saved (a full
    // disk): nothing saved later may land without them.
    bool closeSaveLost() const { return m_closeSaveLost; }

    // Shows the exception dialog for a caught failure; Stop ends the process with
    // exit code -1 (255).
    void reportFailure(const std::string& errorText);
    // The report text of a caught failure: the program's exceptions give their
    // report; anything else is "unknown exception caught?".
    static std::string failureText(const std::exception_ptr& failure);

    // "Zelvo+ ", the quoted active and ARPA/AIS map names when set, ten blanks and
    // the time as dd/mm-yyyy hh:mm:ss.
    static std::string composeTitle(const std::string& activeMap, const std::string& arpaMap, const TimeStamp& now);

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onHeartbeat();
    void onMenuCommand(QAction* action);
    void watchMenuStates(QMenu* menu);
    void updateMenuStates(QMenu* menu);
    void removeSplash();
    // After a step: tells the navigator, once, what a full disk or a folder
    // that cannot be written keeps from being recorded (DiskFullNotice.h).
    void tellWhatCannotBeRecorded();

    bool m_confirmOnClose = true;
    // The navigator agreed to a close that came while the start was under way;
    // it is carried out once the start hands over the kernel.
    bool m_closeAgreedDuringStart = false;
    FrameKernel* m_kernel = nullptr;
    unsigned m_singleStepTimerElapse;
    ZelvoTimer m_titleTimer;
    ZelvoTimer m_tickTimer;
    bool m_fullScreen = false;
    // The geometry that leaving full screen restores.
    QByteArray m_geometryBeforeFullScreen;
    std::unique_ptr<ZelvoTimer> m_splashTimer;
    std::unique_ptr<SplashDialog> m_splashDialog;
    bool m_backgroundDirty = true;
    QImage m_background;
    QTimer* m_heartbeat;
    bool m_inTick = false;
    bool m_closing = false;
    bool m_closeSaveLost = false;
    std::unique_ptr<QMenu> m_menuTree;
    FeedServer* m_feedServer = nullptr;
};
