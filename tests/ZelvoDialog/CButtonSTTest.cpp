/*
 * Checks a picture button and a scoped pen mostly by what they leave behind: single pixels of a
 * rendered image, stored colours, click counts and the painter's pen. The button tests share a
 * fixture whose rest and hover backgrounds differ, so one background pixel tells which state was
 * painted. Pointer events are built by hand and sent straight to the widget, and application-wide
 * state such as the palette or a registered bitmap is put back at the end of the test that changed
 * it.
 */
#include "ZelvoDialog/AutoPen.h"
#include "ZelvoDialog/CButtonST.h"

#include "TestDialogs.h"
#include "platform/dialogs/BitmapResources.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace zelvo::platform;

namespace {

constexpr COLORREF Magenta = RGB(255, 0, 255);

// A red 4 x 4 picture whose top left pixel has the mask colour. Centred in the 20 x 20 button it
// starts at (20 - 4) / 2 = 8, so button pixel (8, 8) is the transparent one and (9, 9) is red.
QImage sprite() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    image.setPixelColor(0, 0, QColor(255, 0, 255));
    return image;
}

// Paints the button without showing it. The black fill differs from both fixture backgrounds, so a
// pixel left unpainted can't pass for one of them.
QImage rendered(CButtonST& button) {
    QImage image(button.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    button.render(&image);
    return image;
}

struct ButtonFixture : ::testing::Test {
    CButtonST button;
    void SetUp() override {
        button.resize(20, 20);
        button.setColor(CButtonST::BTNST_COLOR_BK_OUT, RGB(0, 0, 200));
        button.setColor(CButtonST::BTNST_COLOR_BK_IN, RGB(0, 200, 0));
    }
};

} // namespace

TEST_F(ButtonFixture, SetColorRefusesIndicesAboveFive) {
    // Index 5 is the last valid slot; its value is kept to show that the refused write to 6 did
    // not land there.
    const COLORREF before = button.getColor(5);
    EXPECT_EQ(button.setColor(6, RGB(1, 2, 3)), 3);
    EXPECT_EQ(button.getColor(5), before);
    EXPECT_EQ(button.setColor(5, RGB(1, 2, 3)), 0);
    EXPECT_EQ(button.getColor(5), RGB(1, 2, 3));
}

TEST_F(ButtonFixture, GreyRestPictureAtRestTheOriginalWhileHovered) {
    ASSERT_EQ(button.setBitmaps(sprite(), Magenta, QImage(), 0, CButtonST::RestGrey), 0);
    QImage image = rendered(button);
    EXPECT_EQ(image.pixelColor(9, 9), QColor(76, 76, 76));  // 0.299 * 255
    EXPECT_EQ(image.pixelColor(8, 8), QColor(0, 0, 200));   // transparent: the background
    button.updateHover(true);
    EXPECT_TRUE(button.isHovered());
    image = rendered(button);
    EXPECT_EQ(image.pixelColor(9, 9), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(8, 8), QColor(0, 200, 0));
}

TEST_F(ButtonFixture, DarkerRestCopyAndDisabledEmbossing) {
    EXPECT_EQ(darkerCopy(sprite(), Magenta).pixelColor(1, 1), QColor(191, 0, 0));  // 255 - 0.25 * 255, truncated
    // The mask pixel must stay exactly magenta, or it would no longer match the mask and would be
    // drawn.
    EXPECT_EQ(darkerCopy(sprite(), Magenta).pixelColor(0, 0), QColor(255, 0, 255));
    button.setBitmaps(sprite(), Magenta, QImage(), 0);
    button.setText(QString());
    button.setEnabled(false);
    const QColor drawn = rendered(button).pixelColor(9, 9);
    EXPECT_NE(drawn, QColor(255, 0, 0));
    EXPECT_EQ(drawn.red(), drawn.blue());  // grey
}

TEST_F(ButtonFixture, BitmapsFromResourcesAndSizeToContent) {
    registerBitmapResource(801, sprite());
    EXPECT_EQ(button.setBitmapsFromResources(801, Magenta, 0, 0), 0);
    EXPECT_TRUE(button.hasPictures());
    button.sizeToContent();
    EXPECT_EQ(button.size(), QSize(4, 4));
    EXPECT_EQ(button.imageMarginX(), 0);
    // A resource that cannot be loaded counts as not given.
    EXPECT_EQ(button.setBitmapsFromResources(802, Magenta, 0, 0), 0);
    // The failed load also drops the picture that 801 had set.
    EXPECT_FALSE(button.hasPictures());
    unregisterBitmapResource(801);
}

TEST_F(ButtonFixture, ASystemColourChangeResetsTheOwnersColours) {
    const QPalette original = QApplication::palette();
    QPalette changed = original;
    changed.setColor(QPalette::Button, QColor(10, 20, 30));
    QApplication::setPalette(changed);
    // Lets pending palette events reach the button before its colour is read; the fixture had set
    // this one to (0, 0, 200).
    QApplication::processEvents();
    EXPECT_EQ(button.getColor(CButtonST::BTNST_COLOR_BK_OUT), RGB(10, 20, 30));
    QApplication::setPalette(original);
}

TEST_F(ButtonFixture, ADoubleClickIsTwoClicks) {
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    const QPointF at(5, 5);
    // Qt reports the second press of a double click as MouseButtonDblClick, so a widget has to
    // treat that event as a press to count two clicks.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, button.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &event);
    }
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonFixture, ThePointerArrivingWithTheLeftButtonHeldDoesNotLightIt) {
    QWidget window;
    window.resize(100, 50);
    button.setParent(&window);
    button.move(60, 10);
    window.show();
    // Pressed on the window, outside the button, so that the application's mouse state holds the
    // left button while the button itself has seen no press.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(QApplication::mouseButtons() & Qt::LeftButton);
    QEnterEvent enter(QPointF(5, 5), QPointF(65, 15), button.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&button, &enter);
    EXPECT_FALSE(button.isHovered());
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(10, 10));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isHovered());
    // The window dies at the end of this body and would delete its children; the button is a
    // fixture member, so it must be detached first.
    button.setParent(nullptr);
}

TEST(CButtonSTInDialog, ACheckBoxButtonKeepsItsCheckStateThePushButtonIgnoresIt) {
    // Both items are the same class; the control kind in the dialog's template decides which one
    // acts as a check box.
    zelvo::test::HostDialog dlg{{{10, ControlKind::CheckBox, 0, 0, 20, 20, ""}, {11, ControlKind::PushButton, 30, 0, 20, 20, ""}},
                                {{10, zelvo::test::make<CButtonST>()}, {11, zelvo::test::make<CButtonST>()}}};
    ASSERT_TRUE(dlg.create());
    auto* check = dlg.itemAs<CButtonST>(10);
    auto* push = dlg.itemAs<CButtonST>(11);
    EXPECT_TRUE(check->isCheckBox());
    EXPECT_FALSE(push->isCheckBox());
    dlg.setButtonCheck(10, 2);  // indeterminate checks it
    EXPECT_EQ(dlg.buttonCheck(10), 1);
    check->click();
    EXPECT_EQ(dlg.buttonCheck(10), 0);
    dlg.setButtonCheck(11, 1);
    EXPECT_EQ(dlg.buttonCheck(11), 0);
    push->setTooltipText("", true);
    EXPECT_EQ(push->tooltipText(), "");
    // The text is stored even when the tooltip is switched off.
    push->setTooltipText("Linie", false);
    EXPECT_EQ(push->tooltipText(), "Linie");
    EXPECT_FALSE(push->isTooltipActive());
}

TEST(AutoPen, PutsThePreviousPenBack) {
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    const QPen before(Qt::blue, 2);
    painter.setPen(before);
    {
        // The inner block ends the pen's life while the painter still exists, which is when the
        // old pen comes back.
        AutoPen pen(painter, PS_DASHDOT, 3, RGB(255, 0, 0));
        EXPECT_EQ(painter.pen().style(), Qt::DashDotLine);
        EXPECT_EQ(painter.pen().width(), 3);
        EXPECT_EQ(painter.pen().color(), QColor(255, 0, 0));
    }
    EXPECT_EQ(painter.pen(), before);
}
