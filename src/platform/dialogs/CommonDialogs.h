#pragma once
// The system's common dialogs the program's dialogs open. Tests answer them with
// ScriptedColorDialogs so that no test waits on a modal dialog; without a script
// and without a visible GUI (offscreen or minimal platform) a dialog is cancelled.
#include "platform/WinTypes.h"

#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace zelvo::platform {

// False without a QGuiApplication and on the offscreen and minimal platforms:
// nobody could answer a modal window there.
bool hasVisibleGui();

// The colour dialog preset to `colour`; true and the chosen colour on OK.
bool chooseColor(QWidget* owner, COLORREF& colour);

// The sixteen custom colours every colour dialog of the program shares (index 0..15).
inline constexpr int CustomColorCount = 16;
COLORREF customColor(int index);
void setCustomColor(int index, COLORREF colour);

class ScriptedColorDialogs {
public:
    ScriptedColorDialogs();
    ~ScriptedColorDialogs();
    ScriptedColorDialogs(const ScriptedColorDialogs&) = delete;
    ScriptedColorDialogs& operator=(const ScriptedColorDialogs&) = delete;

    // The next dialog's answer: a colour (OK) or none (Cancel). An empty queue cancels.
    void push(std::optional<COLORREF> answer) { m_answers.push_back(answer); }
    // The colours the dialogs were preset to, in order.
    const std::vector<COLORREF>& presets() const { return m_presets; }

    std::optional<COLORREF> answer(COLORREF preset);

private:
    std::deque<std::optional<COLORREF>> m_answers;
    std::vector<COLORREF> m_presets;
    ScriptedColorDialogs* m_previous;
};

} // namespace zelvo::platform
