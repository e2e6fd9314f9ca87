#pragma once
// Keys as the kernel's key map names them: Windows virtual-key codes, with the
// repeat count and the key flags of a key message. Qt key events are turned
// into them at the GUI edge.
class QKeyEvent;

namespace zelvo::platform {

inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' 0x41..0x5A.
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70;  // F1..F24 follow in order
inline constexpr int VK_F5 = 0x74;
inline constexpr int VK_OEM_PLUS = 0xBB;
inline constexpr int VK_OEM_COMMA = 0xBC;
inline constexpr int VK_OEM_MINUS = 0xBD;
inline constexpr int VK_OEM_PERIOD = 0xBE;

// Key flags: the key was already down (auto-repeat).
inline constexpr int KF_REPEAT = 0x4000;

// A key message as the kernel receives it.
struct KeyMessage {
    int key = 0;        // virtual-key code; 0 for a key without one
    int repeatCount = 1;
    int flags = 0;
};

// The virtual-key code of a Qt key (keypad digits and operators get their
// keypad codes); 0 for a key without one.
int virtualKeyCode(int qtKey, bool keypad);
KeyMessage keyMessageOf(const QKeyEvent& event);

} // namespace zelvo::platform
