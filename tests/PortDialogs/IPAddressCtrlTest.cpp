#include "PortDialogs/IPAddressCtrl.h"

#include "platform/dialogs/Controls.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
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

// What the navigator types is what the control holds: a field entered by a click
// or by Tab has its text selected and the keys replace it, a dot moves on, and a
// dot after a third digit (which moved on already) does not skip a field.
TEST(IPAddressCtrlTest, TypedKeysReplaceWhatAFieldShowedAndGiveExactlyTheTypedAddress) {
    const struct Case {
        const char* shown;  // before
        int clicked;        // the field clicked into
        const char* typed;  // keys, Tab as '\t'
        const char* held;   // the control's text after
    } cases[] = {
        {"0.0.0.0", 0, "127.0.0.1", "127.0.0.1"},
        {"0.0.0.0", 1, "0.0.1", "0.0.0.1"},
        {"192.168.1.20", 0, "10.0.0.5", "10.0.0.5"},
        {"...", 0, "192.168.1.1", "192.168.1.1"},
        {"...", 0, "255.255.255.255", "255.255.255.255"},
        {"0.0.0.0", 2, "5", "0.0.5.0"},
        {"10.0.0.1", 0, "\t\t\t7", "10.0.0.7"},
        {"10.20.30.40", 3, "8", "10.20.30.8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " / " + c.typed);
        // The control in a dialog, after another field that has the focus first.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLineEdit(&window));
        auto* control = new IPAddressCtrl(&window);
        layout->addWidget(control);
        ASSERT_TRUE(zelvo::platform::setWindowText(control, c.shown));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QLineEdit* clicked = control->field(c.clicked);
        QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(clicked->width() - 3, clicked->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), clicked);
        for (const char* key = c.typed; *key; ++key) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            if (*key == '\t')
                QTest::keyClick(focused, Qt::Key_Tab);
            else
                QTest::keyClicks(focused, QString(QChar(*key)));
        }
        EXPECT_EQ(zelvo::platform::windowText(control), c.held);
    }
}

// A click into the field that has the focus places the caret, as in any text field.
TEST(IPAddressCtrlTest, ASecondClickIntoAFieldPlacesTheCaret) {
    QWidget window;
    auto* control = new IPAddressCtrl(&window);
    control->setAddress(10, 0, 0, 12);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit* last = control->field(3);
    QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(last->width() / 2, last->height() / 2));
    EXPECT_EQ(last->selectedText(), "12");
    QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(last->width() - 2, last->height() / 2));
    EXPECT_FALSE(last->hasSelectedText());
    QTest::keyClicks(last, "3");
    EXPECT_EQ(zelvo::platform::windowText(control), "10.0.0.123");
}
