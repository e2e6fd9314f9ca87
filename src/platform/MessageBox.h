#pragma once
// Message boxes. In the running program a box is a modal QMessageBox; tests
// install ScriptedMessageBoxes, which answers every box from a queue and records
// it, so that no test ever waits on a modal box.
#include "platform/WinTypes.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace zelvo::platform {

// Shows a box with the text, the caption and a Windows-style type (buttons |
// icon | default button | modality) and returns the button pressed (IDOK,
// IDCANCEL, IDYES, IDNO, ...). A box that ends without a button being pressed
// (closed, or its event loop ended as the program ends) gives its safe answer.
// Once the program's end was asked for (ProgramEnd.h) no box is shown: each
// gets its safe answer at once, and a script, when one is set, records it.
// Without a script and without a visible GUI (no QApplication, or the offscreen
// or minimal platform) the box is written to standard error and its default
// button is returned.
int messageBox(const std::string& text, const std::string& caption, unsigned type = MB_OK);

// The button a box of this type answers when nobody presses one: the one chosen
// by MB_DEFBUTTON1/2/3 among the type's buttons (the first when out of range).
int defaultButton(unsigned type);

// The answer that does nothing the user did not ask for: Cancel when the box
// has it, else No, else Abort, else OK. Never Yes, Retry or Ignore.
int safeAnswer(unsigned type);

// One box as shown.
struct RecordedMessageBox {
    std::string text;
    std::string caption;
    unsigned type = 0;
    int answer = 0;
};

// Test hook (RAII). While alive, every box is answered by the next queued
// answer, or by the responder when the queue is empty and a responder is set,
// or else by the box's default button; every box is recorded. Scripts nest: the
// newest one answers.
class ScriptedMessageBoxes {
public:
    using Responder = std::function<int(const RecordedMessageBox&)>;

    ScriptedMessageBoxes();
    explicit ScriptedMessageBoxes(std::initializer_list<int> answers);
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void push(int answer);
    void setResponder(Responder responder);

    const std::vector<RecordedMessageBox>& boxes() const { return m_boxes; }
    std::size_t count() const { return m_boxes.size(); }
    // Answers still queued (a test may assert that all were used).
    std::size_t pending() const { return m_answers.size(); }
    void clear() { m_boxes.clear(); }

    // Used by messageBox().
    int answer(const std::string& text, const std::string& caption, unsigned type);
    // Records a box answered without the script (the program is ending).
    void record(const std::string& text, const std::string& caption, unsigned type, int answer);

private:
    std::deque<int> m_answers;
    Responder m_responder;
    std::vector<RecordedMessageBox> m_boxes;
    ScriptedMessageBoxes* m_previous;
};

} // namespace zelvo::platform
