#include "PortDialogs/IPAddressCtrl.h"

#include "platform/dialogs/Controls.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

std::vector<int> address(const IPAddressCtrl& control, int* filled = nullptr) {
    std::uint8_t a = 9, b = 9, c = 9, d = 9;
    const int n = control.getAddress(a, b, c, d);
    if (filled) *filled = n;
    return {a, b, c, d};
}

} // namespace

TEST(IPAddressCtrlTest, BlankFieldsReadAsZeroAndAreNotCounted) {
    IPAddressCtrl control;
    int filled = -1;
    EXPECT_TRUE(control.isBlank());
    EXPECT_EQ(address(control, &filled), (std::vector<int> {0, 0, 0, 0}));
    EXPECT_EQ(filled, 0);

    control.setAddress(192, 168, 0, 7);
    EXPECT_FALSE(control.isBlank());
    EXPECT_EQ(address(control, &filled), (std::vector<int> {192, 168, 0, 7}));
    EXPECT_EQ(filled, 4);
    EXPECT_EQ(zelvo::platform::windowText(&control), "192.168.0.7");

    control.field(2)->clear();
    EXPECT_EQ(address(control, &filled), (std::vector<int> {192, 168, 0, 7}));
    EXPECT_EQ(filled, 3);
    EXPECT_EQ(zelvo::platform::windowText(&control), "192.168..7");

    control.clearAddress();
    EXPECT_TRUE(control.isBlank());
    EXPECT_EQ(zelvo::platform::windowText(&control), "...");
}

TEST(IPAddressCtrlTest, TextSetsTheFieldsOnlyWhenItIsADottedAddress) {
    struct Case {
        const char* text;
        bool accepted;
        const char* shown;
    } cases[] = {
        {"10.0.0.1", true, "10.0.0.1"},   {"1..3.", true, "1..3."},       {"10.0.0", false, "7.7.7.7"},
        {"10.0.0.256", false, "7.7.7.7"}, {"a.b.c.d", false, "7.7.7.7"}, {"1.2.3.4.5", false, "7.7.7.7"},
    };
    for (const Case& c : cases) {
        QWidget dialog;
        auto* control = new IPAddressCtrl(&dialog);
        control->setAddress(7, 7, 7, 7);
        EXPECT_EQ(zelvo::platform::setWindowText(control, c.text), c.accepted) << c.text;
        EXPECT_EQ(zelvo::platform::windowText(control), c.shown) << c.text;
    }
}

TEST(IPAddressCtrlTest, TypingMovesThroughTheFieldsAndCapsAt255) {
    QWidget window;
    auto* control = new IPAddressCtrl(&window);
    window.show();

    // A dot ends a field; a third digit ends it too.
    QTest::keyClicks(control->field(0), "10.");
    EXPECT_EQ(window.focusWidget(), control->field(1));
    QTest::keyClicks(control->field(1), "300");
    EXPECT_EQ(control->field(1)->text(), "255");
    EXPECT_EQ(window.focusWidget(), control->field(2));
    // Letters and a dot in an empty field do nothing.
    QTest::keyClicks(control->field(2), "x.");
    EXPECT_EQ(control->field(2)->text(), "");
    EXPECT_EQ(window.focusWidget(), control->field(2));
    // Backspace at the start of a field goes back to the previous one.
    QTest::keyClick(control->field(2), Qt::Key_Backspace);
    EXPECT_EQ(window.focusWidget(), control->field(1));
    EXPECT_EQ(address(*control), (std::vector<int> {10, 255, 0, 0}));
}
