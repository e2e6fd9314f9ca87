#pragma once
// The standard font dialog with screen fonts and effects: a font and its colour,
// started from the given ones. Tests answer it with ScriptedFontDialogs so that
// no test waits on a modal dialog; without a script and without a visible GUI
// (offscreen or minimal platform) the dialog is cancelled.
#include "platform/WinTypes.h"

#include <deque>
#include <optional>
#include <utility>
#include <vector>

class QFont;
class QWidget;

namespace zelvo::platform {

// True and the chosen font and colour on OK; both unchanged on Cancel.
bool chooseFontAndColor(QWidget* owner, LogFont& font, COLORREF& colour);

// The screen font of a LOGFONT (face name, height in pixels, weight, italic) and back.
QFont fontFromLogFont(const LogFont& font);
LogFont logFontFromFont(const QFont& font);

class ScriptedFontDialogs {
public:
    using Answer = std::optional<std::pair<LogFont, COLORREF>>;

    ScriptedFontDialogs();
    ~ScriptedFontDialogs();
    ScriptedFontDialogs(const ScriptedFontDialogs&) = delete;
    ScriptedFontDialogs& operator=(const ScriptedFontDialogs&) = delete;

    // The next dialog's answer: a font and colour (OK) or none (Cancel). An empty
    // queue cancels.
    void push(Answer answer) { m_answers.push_back(std::move(answer)); }
    // The font and colour each dialog was started from, in order.
    const std::vector<std::pair<LogFont, COLORREF>>& presets() const { return m_presets; }

    Answer answer(const LogFont& font, COLORREF colour);

private:
    std::deque<Answer> m_answers;
    std::vector<std::pair<LogFont, COLORREF>> m_presets;
    ScriptedFontDialogs* m_previous;
};

} // namespace zelvo::platform
