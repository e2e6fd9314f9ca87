/*
 * Turns Qt key events into key messages with Windows virtual-key codes. keyMessageOf() takes the
 * key and the keypad modifier from the event, and virtualKeyCode() maps them: keypad keys first,
 * then the runs of digits, letters and function keys by their offset, then single keys by table.
 */
#include "platform/KeyCodes.h"

#include <QKeyEvent>

namespace zelvo::platform {

int virtualKeyCode(int qtKey, bool keypad) {
    if (keypad) {
        // Has to come before the plain digits, which would match as well: keypad 5 gives 0x60 + 5
        // = 0x65, the other 5 gives 0x35.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_NUMPAD0 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Slash: return VK_DIVIDE;
        case Qt::Key_Period:
        case Qt::Key_Comma: return VK_DECIMAL;
        default: break;  // keypad navigation keys are the ordinary ones
        }
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    // Both sides number these keys in sequence, so F5 becomes 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; the message carries no shift state to tell the two
    // apart.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    // The keypad's plus, comma, minus and period have returned above with their own codes.
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Minus: return VK_OEM_MINUS;
    case Qt::Key_Period: return VK_OEM_PERIOD;
    default: return 0;
    }
}

KeyMessage keyMessageOf(const QKeyEvent& event) {
    KeyMessage message;
    message.key = virtualKeyCode(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
    message.repeatCount = 1;
    // A held key is told by this flag alone; the repeat count stays 1.
    message.flags = event.isAutoRepeat() ? KF_REPEAT : 0;
    return message;
}

} // namespace zelvo::platform
