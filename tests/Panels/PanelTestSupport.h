#pragma once
// What the panel tests share: a gmock double of the panels' host (the kernel),
// opening a panel's window, right clicks answered through the popup-menu hook,
// and pictures of cells and panels.
#include "Panels/DisplayCellDialog.h"
#include "Panels/DisplayCellDialogHost.h"
#include "platform/dialogs/PopupMenu.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <vector>

#include <gmock/gmock.h>

#include <memory>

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

// Counts the paint events a widget really gets from the event loop (what the
// screen shows), unlike grab(), which paints afresh on request.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget);
    ~PaintCounter() override;
    int count() const { return paints; }
    void reset() { paints = 0; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> target;
    int paints = 0;
};

// One counter per widget, reset.
std::vector<std::unique_ptr<PaintCounter>> countPaints(const std::vector<QWidget*>& widgets);
// Runs the event loop until every counter has seen a paint, or the limit passed;
// whether they all did.
bool waitForPaints(const std::vector<std::unique_ptr<PaintCounter>>& counters, int limitMs = 2000);

} // namespace panel_test
