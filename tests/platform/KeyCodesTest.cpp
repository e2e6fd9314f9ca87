// Qt keys as the kernel's key map knows them.
#include "platform/KeyCodes.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace zelvo::platform;

namespace {

// The first two fields are the arguments given to virtualKeyCode and the third is the result it
// must return; 0 is expected for a key that has no code in the map.
struct KeyCase {
    int qtKey;
    bool keypad;
    int expected;
};

// Each row of the table below runs as a test of its own, so one wrong mapping does not hide the
// others.
class VirtualKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeys, MapToTheWindowsCodes) {
    EXPECT_EQ(virtualKeyCode(GetParam().qtKey, GetParam().keypad), GetParam().expected);
}

// The keypad flag decides between two codes for one Qt key: Key_7 gives '7' without it and
// VK_NUMPAD0 + 7 with it, while Key_Home gives VK_HOME either way. Function keys count up from
// VK_F1, so F9 is VK_F1 + 8.
INSTANTIATE_TEST_SUITE_P(
    Table, VirtualKeys,
    ::testing::Values(KeyCase{Qt::Key_Home, false, VK_HOME}, KeyCase{Qt::Key_Left, false, VK_LEFT},
                      KeyCase{Qt::Key_Down, false, VK_DOWN}, KeyCase{Qt::Key_PageDown, false, VK_NEXT},
                      KeyCase{Qt::Key_End, false, VK_END}, KeyCase{Qt::Key_Delete, false, VK_DELETE},
                      KeyCase{Qt::Key_D, false, 'D'}, KeyCase{Qt::Key_M, false, 'M'}, KeyCase{Qt::Key_7, false, '7'},
                      KeyCase{Qt::Key_7, true, VK_NUMPAD0 + 7}, KeyCase{Qt::Key_Plus, true, VK_ADD},
                      KeyCase{Qt::Key_Minus, true, VK_SUBTRACT}, KeyCase{Qt::Key_Plus, false, VK_OEM_PLUS},
                      KeyCase{Qt::Key_Home, true, VK_HOME}, KeyCase{Qt::Key_F1, false, VK_F1},
                      KeyCase{Qt::Key_F5, false, VK_F5}, KeyCase{Qt::Key_F9, false, VK_F1 + 8},
                      KeyCase{Qt::Key_Adiaeresis, false, 0}));

TEST(KeyMessage, AutoRepeatCarriesThePreviousStateFlag) {
    const QKeyEvent first(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // The last argument marks the event as an auto-repeat; the key count stays at Qt's default of
    // 1, which is the repeatCount expected below.
    const QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
    EXPECT_EQ(keyMessageOf(first).flags, 0);
    EXPECT_EQ(keyMessageOf(repeated).flags, KF_REPEAT);
    EXPECT_EQ(keyMessageOf(repeated).key, VK_UP);
    EXPECT_EQ(keyMessageOf(repeated).repeatCount, 1);
}

} // namespace
