/*
 * Asks the user a question and returns the id of the chosen button. messageBox() tries its routes
 * in a fixed order: the safe answer when the program is ending, then a script if one is in place,
 * then a Qt box, and last the default button with a line on stderr. The buttons, the default and
 * the safe answer are all derived from the type word through buttonsOf(), so they agree with each
 * other. Scripts stack through one global pointer, and the innermost answers.
 */
#include "platform/MessageBox.h"

#include "platform/OwnerWindow.h"
#include "platform/ProgramEnd.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cstdio>

namespace zelvo::platform {
namespace {
// The innermost living script, not owned; null when none is in place.
ScriptedMessageBoxes* g_script = nullptr;

// The first `count` entries are the buttons in the order the default-button index counts them; the
// rest are filler.
struct ButtonSet {
    int buttons[3];
    int count;
};

ButtonSet buttonsOf(unsigned type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, IDCANCEL, 0}, 2};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, IDRETRY, IDIGNORE}, 3};
    case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, 3};
    case MB_YESNO: return {{IDYES, IDNO, 0}, 2};
    case MB_RETRYCANCEL: return {{IDRETRY, IDCANCEL, 0}, 2};
    default: return {{IDOK, 0, 0}, 1};
    }
}

QMessageBox::StandardButton toQt(int id) {
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

// Takes what exec() returned; `type` is needed just for the case where that names none of the
// known buttons.
int fromQt(int button, unsigned type) {
    switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default:
        // No button was pressed: the box was closed, or its event loop ended
        // because the program is ending. Nobody chose the default button.
        return safeAnswer(type);
    }
}

// A message box needs a QApplication and must run on its thread. On the offscreen and minimal
// platforms nobody could see the box, and exec() would wait for an answer that cannot come.
bool guiAvailable() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr || QThread::currentThread() != app->thread()) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

int showQtBox(const std::string& text, const std::string& caption, unsigned type) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::NoButton,
                    modalOwnerWindow());
    // The buttons go in before the default is set, because Qt looks the default up among the
    // buttons the box already has.
    const ButtonSet set = buttonsOf(type);
    for (int i = 0; i < set.count; ++i) box.addButton(toQt(set.buttons[i]));
    box.setDefaultButton(toQt(defaultButton(type)));
    // Under a window of the program that stays on top (a progress window whose
    // job waits for the answer) the box could be neither read nor clicked.
    if ((type & (MB_TOPMOST | MB_SYSTEMMODAL)) || shownWindowStaysOnTop())
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return fromQt(box.exec(), type);
}
} // namespace

int defaultButton(unsigned type) {
    const ButtonSet set = buttonsOf(type);
    // The index is counted from 0: with Yes and No, 1 picks No, while 2 lies beyond the set and
    // falls back to the first button, Yes.
    const unsigned index = (type & MB_DEFMASK) >> 8;
    return set.buttons[index < static_cast<unsigned>(set.count) ? index : 0];
}

int safeAnswer(unsigned type) {
    const ButtonSet set = buttonsOf(type);
    // The outer loop sets the preference, not the order of the buttons: Yes/No/Cancel gives
    // Cancel, Yes/No gives No, Abort/Retry/Ignore gives Abort, and a lone OK gives OK.
    for (const int safe : {IDCANCEL, IDNO, IDABORT, IDOK})
        for (int i = 0; i < set.count; ++i)
            if (set.buttons[i] == safe) return safe;
    return set.buttons[0];
}

int messageBox(const std::string& text, const std::string& caption, unsigned type) {
    // Comes before the script, so a box raised during the end takes no scripted answer; it is
    // still recorded for the script to show.
    if (isProgramEndRequested()) {
        const int answer = safeAnswer(type);
        if (g_script != nullptr) g_script->record(text, caption, type, answer);
        std::fprintf(stderr, "[message box] %s: %s (the program is ending, answered %d)\n", caption.c_str(),
                     text.c_str(), answer);
        std::fflush(stderr);
        return answer;
    }
    // Asked before the GUI check, so a script works without a QApplication and keeps real boxes
    // away where there is one.
    if (g_script != nullptr) return g_script->answer(text, caption, type);
    if (guiAvailable()) return showQtBox(text, caption, type);
    const int answer = defaultButton(type);
    std::fprintf(stderr, "[message box] %s: %s (answered %d)\n", caption.c_str(), text.c_str(), answer);
    std::fflush(stderr);
    return answer;
}

ScriptedMessageBoxes::ScriptedMessageBoxes() : m_previous(g_script) { g_script = this; }

ScriptedMessageBoxes::ScriptedMessageBoxes(std::initializer_list<int> answers)
    : m_answers(answers), m_previous(g_script) {
    g_script = this;
}

// Restores what was in place at construction, so nested scripts have to end in the reverse order
// of their creation.
ScriptedMessageBoxes::~ScriptedMessageBoxes() { g_script = m_previous; }

void ScriptedMessageBoxes::push(int answer) { m_answers.push_back(answer); }

void ScriptedMessageBoxes::setResponder(Responder responder) { m_responder = std::move(responder); }

void ScriptedMessageBoxes::record(const std::string& text, const std::string& caption, unsigned type, int answer) {
    m_boxes.push_back({text, caption, type, answer});
}

int ScriptedMessageBoxes::answer(const std::string& text, const std::string& caption, unsigned type) {
    RecordedMessageBox box{text, caption, type, 0};
    // Queued answers go first, the responder is asked once they run out, and the default button is
    // the last resort. An answer is not checked against the buttons of the box.
    if (!m_answers.empty()) {
        box.answer = m_answers.front();
        m_answers.pop_front();
    } else if (m_responder) {
        box.answer = m_responder(box);
    } else {
        box.answer = defaultButton(type);
    }
    // Stored after the responder has returned: a box that the responder itself raises is therefore
    // listed before this one.
    m_boxes.push_back(box);
    return box.answer;
}

} // namespace zelvo::platform
