#include "platform/MessageBox.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace zelvo::platform;

// A forgotten script must not hang a headless test run on a modal box.
TEST(MessageBoxGuiTest, OffscreenApplicationWithoutScriptDoesNotBlock) {
    ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(messageBox("Quit?", "Zelvo", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Quit?"), std::string::npos);
}
