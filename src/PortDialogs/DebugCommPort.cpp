/*
 * Shows the text a port receives in a read-only edit, inside a resizable dialog whose template is
 * built in code. Text enters through appendText, which holds it in frozenText while the freeze
 * button is down and otherwise passes it to showText, where line ends are unified before it is
 * appended. A close event is caught by an event filter and leads to onClose, which releases host
 * and port, destroys the window and defers the deletion. A null comPort means that no detach is
 * due.
 */
#include "PortDialogs/DebugCommPort.h"

#include "ComPort/ComPort.h"
#include "GuiUtility/APIUtility.h"
#include "LanguageManager/LanguageManager.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

using namespace zelvo::platform;

namespace {

const DialogResource& debugDialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = DebugCommPort::IDD;
        r.caption = "Debug CommPort";
        r.cx = 183;
        r.cy = 196;
        r.style = DialogStyle::Resizable | DialogStyle::ToolWindow;
        r.controls = {
            {DebugCommPort::IDC_EDIT_TRAFFIC, ControlKind::Edit, 6, 6, 168, 168, "",
             ControlStyle::Multiline | ControlStyle::ReadOnly | ControlStyle::VScroll | ControlStyle::HScroll |
                 ControlStyle::AutoHScroll | ControlStyle::AutoVScroll | ControlStyle::Border |
                 ControlStyle::WantReturn},
            {DebugCommPort::IDC_BUTTON_CLEAR, ControlKind::PushButton, 30, 180, 66, 14, "Clear Window", 0},
            {DebugCommPort::IDC_BUTTON_FREEZE, ControlKind::CheckBox, 102, 180, 66, 14, "Freeze Window",
             ControlStyle::PushLike},
        };
        return r;
    }();
    return resource;
}

} // namespace

// Catches the close box of the window (the dialog layer turns it into Cancel,
// which the monitor ignores).
class DebugCommPort::WindowFilter : public QObject {
public:
    WindowFilter(DebugCommPort* owner, QObject* parent) : QObject(parent), m_owner(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_owner->window()) return false;
        if (event->type() != QEvent::Close) return false;
        // The window must not close itself: onClose destroys it in its own order, and returning
        // true keeps the event from the window's own handling.
        event->ignore();
        runGuarded([this] { m_owner->onClose(); });
        return true;
    }

private:
    DebugCommPort* m_owner;
};

DebugCommPort::DebugCommPort(DebugCommPortHost* kernal, ComPort* comPort, QWidget* parent)
    : CResizingDialog(debugDialogTemplate(), parent), kernal(kernal), comPort(comPort) {
    anchorControl(IDC_EDIT_TRAFFIC, GrowWidth | GrowHeight);
    anchorControl(IDC_BUTTON_CLEAR, MoveDown);
    anchorControl(IDC_BUTTON_FREEZE, MoveDown);
    connectCommand(IDC_BUTTON_CLEAR, Notify::Clicked, [this] { OnBnClickedClear(); });
    connectCommand(IDC_BUTTON_FREEZE, Notify::Clicked, [this] { OnBnClickedFreeze(); });
}

DebugCommPort::~DebugCommPort() {
    // Done here and not left to the base destructor, where virtual calls no longer reach this
    // class's onDestroy and the placement would not be stored.
    destroyWindow();
    if (comPort) comPort->detachDebugCommPort();
}

bool DebugCommPort::onInitDialog() {
    CResizingDialog::onInitDialog();
    windowFilter = new WindowFilter(this, window());
    window()->installEventFilter(windowFilter);
    if (auto* edit = itemAs<QPlainTextEdit>(IDC_EDIT_TRAFFIC)) edit->setMaximumBlockCount(MaxLines);
    restorePlacement();

    LanguageManager::getInstance();
    std::string title = LanguageManager::getStr("str_DEBUGCOMMPORTDLG_TITLE") + " - ";
    title += comPort ? "COMM " + std::to_string(comPort->getComPortSettings().getPortNo()) : "???";
    setCaption(title);
    setItemText(IDC_BUTTON_CLEAR, LanguageManager::getStr("str_DEBUGCOMMPORTDLG_CLEAR"));
    setItemText(IDC_BUTTON_FREEZE, LanguageManager::getStr("str_DEBUGCOMMPORTDLG_FREEZE"));
    return true;
}

void DebugCommPort::restorePlacement() {
    if (window()) APIUtility::restoreWindowPlacement(window(), RegistryKey, true, true);
}

void DebugCommPort::onDestroy() {
    CResizingDialog::onDestroy();
    if (!window()) return;
    APIUtility::saveWindowPlacement(window(), RegistryKey);
    // The window may outlive the monitor by a moment (its deletion is deferred);
    // it must not call back.
    window()->removeEventFilter(windowFilter);
    windowFilter = nullptr;
}

void DebugCommPort::onClose() {
    if (kernal) kernal->debugCommPortCloses(this);
    if (comPort) comPort->detachDebugCommPort();
    comPort = nullptr;
    // The window goes at once, but this object must outlive the call: the close box enters here
    // through the window's event filter, which is still on the stack.
    destroyWindow();
    // Nobody holds the monitor any more; it goes once this handler has returned.
    QTimer::singleShot(0, QCoreApplication::instance(), [this] { delete this; });
}

void DebugCommPort::comPortClosing(ComPort* port) {
    if (port == comPort) comPort = nullptr;
}

void DebugCommPort::appendText(const std::string& text) {
    // Without a NUL, find gives npos and substr takes the whole text; "AB\0CD" gives "AB".
    const std::string received = text.substr(0, text.find('\0'));
    if (received.empty()) return;
    if (buttonCheck(IDC_BUTTON_FREEZE) == 1) {
        frozenText += received;
        // With 1048600 characters held, 524312 are erased and the newest 524288 stay. Cutting to
        // half leaves room, so the erase does not recur with each read.
        if (frozenText.size() > MaxFrozenText) frozenText.erase(0, frozenText.size() - MaxFrozenText / 2);
        return;
    }
    showText(received);
}

void DebugCommPort::showText(const std::string& text) {
    auto* edit = itemAs<QPlainTextEdit>(IDC_EDIT_TRAFFIC);
    if (!edit || text.empty()) return;
    // The edit shows one line per line end, whether the sender ends its lines with
    // CR LF, LF or CR alone.
    std::string lines;
    lines.reserve(text.size());
    for (const char c : text) {
        // For "A\r\nB" the CR adds a line end and sets the flag, then the LF is skipped and clears
        // it, giving "A\nB". Clearing matters for "\r\n\n", whose second LF is a line end of its
        // own.
        if (c == '\n' && pendingCarriageReturn) {
            pendingCarriageReturn = false;
            continue;
        }
        pendingCarriageReturn = c == '\r';
        lines += c == '\r' ? '\n' : c;
    }
    if (lines.empty()) return;
    QTextCursor end(edit->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromStdString(lines));
    edit->moveCursor(QTextCursor::End);
    edit->ensureCursorVisible();
}

void DebugCommPort::OnBnClickedClear() {
    setItemText(IDC_EDIT_TRAFFIC, "");
    frozenText.clear();
    // Otherwise an LF arriving first after the clear would be swallowed as the rest of a line end
    // that is no longer shown.
    pendingCarriageReturn = false;
}

void DebugCommPort::OnBnClickedFreeze() {
    // Zero means the button was just released: the held text is shown before later text arrives,
    // which keeps the order of reception.
    if (buttonCheck(IDC_BUTTON_FREEZE) == 0) showText(frozenText);
    frozenText.clear();
}
