#pragma once
// What the panel tests share: a gmock double of the panels' host (the kernel),
// opening a panel's window, right clicks answered through the popup-menu hook,
// and pictures of cells and panels.
#include "Panels/DisplayCellDialog.h"
#include "Panels/DisplayCellDialogHost.h"
#include "platform/dialogs/PopupMenu.h"

#include <QEvent>
#include <QImage>
#include <QPoint>

#include <gmock/gmock.h>

class DisplayCell;

namespace panel_test {

class MockPanelHost : public DisplayCellDialogHost {
public:
    MOCK_METHOD(void, displayCellDialogCloses, (DisplayCellDialog * panel), (override));
    MOCK_METHOD(bool, executeCommandById, (int commandId), (override));
    MOCK_METHOD(void, getCommandCheckAndEnableFlags, (int commandId, bool& checked, bool& enabled, bool& hasCheckBox),
                (override));
    MOCK_METHOD(bool, keyDown, (int key, int repeatCount, unsigned flags), (override));
    MOCK_METHOD(bool, keyUp, (int key, int repeatCount, unsigned flags), (override));
    MOCK_METHOD(bool, getChartMetresPerPixel, (double& metresPerPixel), (override));
};
using Host = testing::NiceMock<MockPanelHost>;

// The command id of a name; fails the test for an unknown name.
int cmd(const char* name);

// Creates the panel's window and shows it at the given client size.
void openPanel(DisplayCellDialog& panel, int width = 0, int height = 0);

// A right click on the panel's surface at (x, y), the menu answered with the id
// (0: dismissed). Returns the menu as it was shown.
zelvo::platform::RecordedPopupMenu rightClick(DisplayCellDialog& panel, int answerId, int x = 2, int y = 2);

// A mouse event at a point of the widget, sent straight to it.
void mouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons);

// The cell / panel as drawn, in 32-bit ARGB.
QImage picture(QWidget* widget);

// Whether any pixel of the image inside the rectangle has exactly the colour.
bool containsColour(const QImage& image, const QRect& area, QRgb colour);

} // namespace panel_test
