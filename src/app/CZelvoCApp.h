#pragma once
// The application object: turns a started process into a running plotter. It
// shows the disclaimer, refuses a second instance, applies a pending settings
// snapshot, writes the version, checks the display, creates the main frame
// with its menu bar, then the kernel, and at the end deletes both.
//
//   NamedMutex instanceMutex(MainProgramMutexName);   // before anything else
//   QApplication qtApp(argc, argv);
//   CZelvoCApp app(instanceMutex.alreadyExisted());
//   if (!app.initInstance()) return app.exitCode();
//   const int result = qtApp.exec();
//   return app.exitInstance(result);
#include <QFlags>
#include <Qt>

#include <filesystem>
#include <memory>
#include <string>

class CMainFrame;
class FrameKernel;
class TerminationSignals;
class ZelvoKernal;

class CZelvoCApp {
public:
    // anotherInstanceRuns: the single-instance mutex was held by another process
    // when this one started.
    explicit CZelvoCApp(bool anotherInstanceRuns);
    ~CZelvoCApp();
    CZelvoCApp(const CZelvoCApp&) = delete;
    CZelvoCApp& operator=(const CZelvoCApp&) = delete;

    // The start-up; false ends the program before its event loop with exitCode().
    bool initInstance();
    // Deletes the kernel, then the frame; returns the event loop's result.
    int exitInstance(int result);
    // Why start-up ended: 0 when the navigator declined to run on a poor
    // display, 1 for a second instance or a failure.
    int exitCode() const { return m_exitCode; }

    // The keyboard-modified start (Shift: trace question; Ctrl: factory settings)
    // and the pending snapshot "NewRegUpd.urg" of the program folder.
    void applyPendingSettingsFile(Qt::KeyboardModifiers modifiers);
    // Restores the settings from the snapshot file when it exists: deleted once
    // applied, kept as "<name>.failed" when it could not be; false when it was
    // not applied.
    static bool restoreSettingsFile(const std::filesystem::path& file);

    CMainFrame* getMainFrame() const { return m_frame.get(); }
    ZelvoKernal* getKernel() const { return m_kernel.get(); }

    // Finishes (or undoes) what an update killed while it installed left in
    // the program folder, before anything else runs on it; false when the
    // folder could not be made whole (the navigator is told) and the program
    // must not run. A program file that the undoing put back is started in
    // place of this one.
    bool finishUnfinishedUpdate();
    // Tells the navigator, once at start, when the settings store found could
    // not be used as it was.
    void reportSettingsStoreProblem();

private:
    bool startUp();
    void showDisclaimer();
    bool acceptDisplayDepth();
    void buildMenuBar();

    bool m_anotherInstanceRuns;
    int m_exitCode = 1;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<ZelvoKernal> m_kernel;
    std::unique_ptr<FrameKernel> m_frameLink;
    std::unique_ptr<TerminationSignals> m_termination;
};

// The disclaimer's texts.
inline constexpr char DisclaimerCaption[] = "W A R N I N G";
inline constexpr char DisclaimerLabel[] = "Important information:";
inline constexpr char DisclaimerText[] =
    "Zelvo+ is an aid for the navigation and does NOT replace authorized paper charts.\r\n"
    "Usage of Zelvo+ is at Your own responsibility.";
inline constexpr char SecondInstanceMessage[] =
    "The Zelvo Plotter is already running.\nOnly one instance of the application can run at the time.";
