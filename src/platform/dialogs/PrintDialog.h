#pragma once
// The system's print dialog in full form, behind a test hook: tests answer it
// with ScriptedPrintDialogs so that no test waits on a modal dialog; without a
// script and without a visible GUI (offscreen or minimal platform) it is
// cancelled.
#include <deque>
#include <functional>

class QPrinter;
class QWidget;

namespace zelvo::platform {

// All pages, no page range, no selection; copies and collation go through the
// printer. Printing to a PDF file stays offered, so a machine without a printer
// can still print. True with the printer set up on OK.
bool choosePrinter(QWidget* owner, QPrinter& printer);

class ScriptedPrintDialogs {
public:
    // Sets the printer up as the user would (a PDF file, a paper size); true is
    // OK, false is Cancel.
    using Answer = std::function<bool(QPrinter&)>;

    ScriptedPrintDialogs();
    ~ScriptedPrintDialogs();
    ScriptedPrintDialogs(const ScriptedPrintDialogs&) = delete;
    ScriptedPrintDialogs& operator=(const ScriptedPrintDialogs&) = delete;

    // The next dialog's answer. An empty queue cancels.
    void push(Answer answer) { m_answers.push_back(std::move(answer)); }
    // How many dialogs were shown.
    int shown() const { return m_shown; }

    bool answer(QPrinter& printer);

private:
    std::deque<Answer> m_answers;
    int m_shown = 0;
    ScriptedPrintDialogs* m_previous;
};

} // namespace zelvo::platform
