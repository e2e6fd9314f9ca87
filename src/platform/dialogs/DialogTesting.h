#pragma once
// Test hooks for dialogs. ScriptedDialogs answers modal runs: while one is alive,
// every Dialog::doModal() takes the next queued action and runs it inside the
// modal loop (the window is shown and initialised by then); the action drives
// the controls by id and normally ends the dialog. A modal run without a queued
// action, or whose template differs from the one queued, is cancelled at once
// and recorded, so a test never waits on a dialog.
#include "platform/dialogs/Dialog.h"

#include <deque>
#include <functional>
#include <vector>

namespace zelvo::platform {

class ScriptedDialogs {
public:
    using Action = std::function<void(Dialog&)>;

    struct Run {
        int templateId = 0;
        bool scripted = false;   // an action ran
        bool timedOut = false;   // still open after the time limit: cancelled
        int result = 0;
    };

    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next modal run, whatever its template.
    void push(Action action);
    // The next modal run; it must be of this template.
    void push(int templateId, Action action);
    // A dialog still open this long after its action ran is cancelled (default 10 s).
    void setTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }

    const std::vector<Run>& runs() const { return m_runs; }
    std::size_t pending() const { return m_actions.size(); }

    // The newest live script, or null.
    static ScriptedDialogs* current();
    // Called by Dialog::doModal once the window is initialised; returns the run's index.
    std::size_t beginRun(Dialog& dialog);
    void endRun(std::size_t index, int result);

private:
    struct Entry {
        int templateId = 0;  // 0: any
        Action action;
    };
    std::deque<Entry> m_actions;
    std::vector<Run> m_runs;
    int m_timeLimitMs = 10000;
    ScriptedDialogs* m_previous;
};

// Runs the event loop until everything pending has been handled and the loop is
// about to wait (the moment the idle update runs), or at most `maxMilliseconds`.
void processEventsUntilIdle(int maxMilliseconds = 2000);

// Runs the event loop for about this long (timers fire).
void processEventsFor(int milliseconds);

} // namespace zelvo::platform
