// The drawing toolbox: lit buttons on light red, the two picture sizes, the
// pointer kept around the tool buttons, keys to the kernel first, and no way
// to close it but the kernel's.
#include "FastPlotEditor/DrawToolboxDialog.h"
#include "Registry/Registry.h"
#include "platform/KeyCodes.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

namespace {

// Runs a real DrawToolboxDialog against a mocked host and checks its pixels, geometry and calls to
// that host. open() builds the toolbox with large or small pictures; what it should find on
// opening, such as a lit button or a stored position, is set up before that. Commands and key
// events are then sent straight to the toolbox or one of its buttons. NiceMock answers calls
// without a set behaviour with false or nothing, so buttons are unlit unless a test says
// otherwise.
class MockToolboxHost : public DrawToolboxHost {
public:
    MOCK_METHOD(void, drawToolboxButtonPressed, (int), (override));
    MOCK_METHOD(bool, isDrawToolboxButtonLit, (int), (const, override));
    MOCK_METHOD(bool, keyDown, (int, int, unsigned), (override));
    MOCK_METHOD(bool, keyUp, (int, int, unsigned), (override));
    MOCK_METHOD(bool, pointerPosition, (QPoint&), (const, override));
    MOCK_METHOD(void, movePointerTo, (const QPoint&), (override));
};

class DrawToolboxDialogTest : public ::testing::Test {
protected:
    void open(bool large) {
        toolbox = std::make_unique<DrawToolboxDialog>(&host, large);
        ASSERT_TRUE(toolbox->create(nullptr));
    }
    // QWidget::grab() renders a window that was never shown, so the picture test needs no show().
    QImage grab() const { return toolbox->window()->grab().toImage(); }

    // Declared before the toolbox and so destroyed after it, because the toolbox is built with a
    // pointer to this host.
    NiceMock<MockToolboxHost> host;
    std::unique_ptr<DrawToolboxDialog> toolbox;
};

TEST_F(DrawToolboxDialogTest, ALitButtonShowsLightRedAroundItsPicture) {
    ON_CALL(host, isDrawToolboxButtonLit(1048)).WillByDefault(Return(true));
    open(true);
    const QImage image = grab();
    const QRect lit = toolbox->item(1048)->geometry();
    const QRect unlit = toolbox->item(1051)->geometry();
    // Three pixels in from the corner the button's ground is seen, not its drawing.
    EXPECT_EQ(image.pixelColor(lit.topLeft() + QPoint(3, 3)), QColor(255, 183, 183));
    EXPECT_NE(image.pixelColor(unlit.topLeft() + QPoint(3, 3)), QColor(255, 183, 183));
    EXPECT_NE(image.pixelColor(unlit.topLeft() + QPoint(3, 3)), QColor(255, 0, 255));
}

TEST_F(DrawToolboxDialogTest, PictureSizesGiveTwoButtonsByTwelveInPlace) {
    open(true);
    QDialog* window = toolbox->window();
    window->move(200, 150);
    // The position is read back instead of assumed to be 200, 150, since the check is only that a
    // change of size leaves it alone.
    const QPoint at = window->pos();
    const struct {
        bool large;
        int side;
    } cases[] = {{false, 20}, {true, 32}, {false, 20}};
    // The toolbox opens large, so each step is a real change, and both directions are covered: 40
    // x 240, 64 x 384, then 40 x 240 again.
    for (const auto& c : cases) {
        toolbox->setLargeIcons(c.large);
        EXPECT_EQ(window->size(), QSize(2 * c.side, 12 * c.side)) << c.large;
        EXPECT_EQ(window->pos(), at);
        // Row 11, column 1: zoom out.
        EXPECT_EQ(toolbox->item(1058)->geometry(), QRect(c.side, 11 * c.side, c.side, c.side));
    }
}

// A toolbox stored against the screen's right edge opens there again: the
// monitor check sees the toolbox's own size, not the wider one of its template.
TEST_F(DrawToolboxDialogTest, AToolboxStoredAtTheScreensRightEdgeOpensThereAgain) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int side = 32;
    // left + width is used because QRect::right() is one less. Two columns of 32 put the left edge
    // 64 pixels before the screen's end.
    const int left = screen.left() + screen.width() - 2 * side;
    writeRegistryInt(DrawToolboxDialog::RegistryKey, "left", left);
    writeRegistryInt(DrawToolboxDialog::RegistryKey, "top", 40);
    writeRegistryInt(DrawToolboxDialog::RegistryKey, "right", left + 2 * side);
    writeRegistryInt(DrawToolboxDialog::RegistryKey, "bottom", 40 + 12 * side);
    // The registry values must be in place by now, and the large pictures must match the side of
    // 32 used for them.
    open(true);
    EXPECT_EQ(toolbox->window()->frameGeometry().topLeft(), QPoint(left, 40));
    EXPECT_EQ(toolbox->window()->size(), QSize(2 * side, 12 * side));
}

TEST_F(DrawToolboxDialogTest, TheToolButtonsPutThePointerBackWhereItWas) {
    open(false);
    const QPoint before(321, 123);
    ON_CALL(host, pointerPosition(_)).WillByDefault([&](QPoint& p) {
        p = before;
        return true;
    });
    // The two expectations are in no sequence, so the test does not settle which call comes first.
    EXPECT_CALL(host, drawToolboxButtonPressed(1059));
    EXPECT_CALL(host, movePointerTo(before));
    toolbox->sendCommand(1059, zelvo::platform::Notify::Clicked);
    ::testing::Mock::VerifyAndClearExpectations(&host);

    EXPECT_CALL(host, drawToolboxButtonPressed(1048));
    // Clearing the expectations leaves the ON_CALL above in force: the host still reports a
    // pointer position, so the missing move is due to button 1048 and not to an unknown position.
    EXPECT_CALL(host, movePointerTo(_)).Times(0);
    toolbox->sendCommand(1048, zelvo::platform::Notify::Clicked);
}

TEST_F(DrawToolboxDialogTest, KeysGoToTheKernelFirstAndEscapeDoesNotCloseTheToolbox) {
    open(false);
    // Shown first, or the visibility check after Escape would mean nothing.
    toolbox->window()->show();
    // The keys are sent to a child button, not the window, so the toolbox has to catch them on
    // their way through its controls.
    QWidget* button = toolbox->item(1050);
    EXPECT_CALL(host, keyDown(zelvo::platform::VK_F5, 1, _)).WillOnce(Return(true));
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(button, &f5);
    EXPECT_CALL(host, keyUp(zelvo::platform::VK_F5, 1, _)).WillOnce(Return(false));
    QKeyEvent f5Up(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(button, &f5Up);

    // The host declines Escape, so the key goes on to the toolbox, where a plain QDialog would
    // close.
    EXPECT_CALL(host, keyDown(zelvo::platform::VK_ESCAPE, 1, _)).WillOnce(Return(false));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(button, &escape);
    EXPECT_TRUE(toolbox->window()->isVisible());
    EXPECT_FALSE(toolbox->window()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(toolbox->window()->windowFlags() & Qt::Tool);
}

} // namespace
