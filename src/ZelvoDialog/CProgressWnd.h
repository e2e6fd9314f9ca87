#pragma once
// The small floating window that every long job shows while it runs on the GUI
// thread: a text of up to four lines, a gradient bar, the estimated time left and
// a cancel action. The job sets range, position and text and calls peekAndPump()
// between its steps; it reads `cancelled` after each pump. The window is never
// modal: the rest of the program keeps working while the pump dispatches events.
#include "Utility/ZelvoTimer.h"

#include <QPointer>
#include <memory>
#include <string>

class QWidget;
class QLabel;
class QPushButton;
class CGradientProgressCtrl;

class CProgressWnd {
public:
    static constexpr int IdCancel = 10;
    static constexpr int IdText = 11;
    static constexpr int IdBar = 12;
    static constexpr int IdTimeLeft = 13;
    static constexpr int TextBufferSize = 512;

    // Creates and shows the window at once. Without a parent the application's
    // main window is the owner. `counter` drives the stopwatch of the estimate.
    CProgressWnd(QWidget* parent, const std::string& title, bool smooth = true);
    CProgressWnd(QWidget* parent, const std::string& title, bool smooth, const PerformanceCounter& counter);
    virtual ~CProgressWnd();
    CProgressWnd(const CProgressWnd&) = delete;
    CProgressWnd& operator=(const CProgressWnd&) = delete;

    void setRange(int lower, int upper, int step = 1);
    // Returns the bar's previous position (the stored position without a window).
    int setPos(int position);
    int getPos() const;
    // printf-style; cut to the 512-character buffer.
    void setText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void setCancelQuestion(bool cancelAllowed, const std::string& question);
    // Dispatches the pending events; true when the job is (or became) cancelled.
    // A call from inside a pump of the same window does not pump again. Once
    // the program's end was asked for (a termination signal) the job is
    // cancelled without a question.
    bool peekAndPump(bool escapeCancels = true);
    // The Cancel action: asks the question when cancelling is allowed, then sets
    // the flag and hides the window.
    void OnCancel();
    void DestroyWindow();

    // Out of line: the guarded pointer needs the complete widget type.
    bool hasWindow() const;
    QWidget* window() const;
    std::string caption() const;
    std::string text() const;
    std::string timeLeftText() const;
    bool isCancelAllowed() const { return m_cancelAllowed; }

    // The time-left text for r seconds remaining (coarsened as shown to the user).
    static std::string formatTimeLeft(long long remainingSeconds);

    bool cancelled = false;

private:
    bool cancelForProgramEnd();
    void create(QWidget* parent, bool smooth);
    void layout();
    void showAgain();

    bool m_cancelAllowed = false;
    int m_position = 0;
    int m_lastPercent = 0;
    int m_step = 1;
    int m_upper = 100;
    int m_lower = 0;
    int m_textLines = 4;
    std::string m_title = "Progress";
    std::string m_cancelText = " Cancel ";
    std::string m_cancelQuestion = "Do you want to cancel?";
    QPointer<QWidget> m_window;
    QLabel* m_text = nullptr;
    CGradientProgressCtrl* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_timeLeft = nullptr;
    ZelvoTimer m_stopwatch;
    double m_lastEstimateTime = 0.0;
    bool m_pumping = false;
    bool m_inCancel = false;
};
