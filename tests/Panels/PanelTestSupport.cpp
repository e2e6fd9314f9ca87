/*
 * Drives panels the way a user would: it opens a panel's window, sends it mouse input, answers its
 * popup menu and reads back what was drawn. Linking it in also registers a reset that drops the
 * shared settings and route objects before each test, so no test sees another's state. For paint
 * checks, countPaints hooks one counter to each widget and waitForPaints then runs the event loop
 * until each counter has left zero or time is up.
 */
#include "PanelTestSupport.h"

#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "RouteManager/RouteManager.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "ZelvoMenu/ZelvoMenuCommandManager.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/FreshState.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The flag itself is never read; it exists so that its initialiser runs at static initialisation
// and registers the reset.
const bool registered = zelvo::test::resetBeforeEachTest([] {
    KernalSettings::destroyInstance();
    StaticMovingObjectSettings::destroyInstance();
    UserPlotSettings::releaseAll();
    RouteManager::release();
});

} // namespace

namespace panel_test {

// EXPECT rather than ASSERT, because gtest's fatal checks cannot be used in a function that
// returns a value; after a failure the bad id is still returned.
int cmd(const char* name) {
    const int id = ZelvoMenuCommandManager::getInstance()->getCommandId(name);
    EXPECT_GT(id, 0) << name;
    return id;
}

// The size is applied only when both numbers are positive, so the default 0, 0 keeps the panel's
// own size. A failed create() leaves this helper but not the calling test.
void openPanel(DisplayCellDialog& panel, int width, int height) {
    ASSERT_TRUE(panel.create());
    QDialog* window = panel.window();
    if (width > 0 && height > 0) window->resize(width, height);
    window->show();
    zelvo::platform::processEventsUntilIdle(200);
}

// The answer must be queued before the click, as the menu is answered while handleRightClick runs.
// If no menu came up, an empty record is returned instead of reading the front of an empty list.
zelvo::platform::RecordedPopupMenu rightClick(DisplayCellDialog& panel, int answerId, int x, int y) {
    zelvo::platform::ScriptedPopupMenus menus;
    menus.push(answerId);
    panel.handleRightClick(0, x, y);
    EXPECT_EQ(menus.count(), 1u);
    return menus.count() ? menus.menus().front() : zelvo::platform::RecordedPopupMenu{};
}

void mouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

QImage picture(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

bool containsColour(const QImage& image, const QRect& area, QRgb colour) {
    // Clipping keeps pixel() inside the image. An area wholly outside gives an empty rectangle,
    // the loops do not run and the result is false. The mask below ignores alpha, so 0xFFFF0000
    // matches 0x00FF0000.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu)) return true;
    return false;
}

PaintCounter::PaintCounter(QWidget* widget) : target(widget) { widget->installEventFilter(this); }

PaintCounter::~PaintCounter() {
    // The QPointer is null once the widget has been destroyed, so a counter may outlive its
    // widget.
    if (target) target->removeEventFilter(this);
}

bool PaintCounter::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the widget handle the event as usual; the counter only watches.
    if (watched == target && event->type() == QEvent::Paint) ++paints;
    return false;
}

std::vector<std::unique_ptr<PaintCounter>> countPaints(const std::vector<QWidget*>& widgets) {
    std::vector<std::unique_ptr<PaintCounter>> counters;
    for (QWidget* widget : widgets) counters.push_back(std::make_unique<PaintCounter>(widget));
    return counters;
}

bool waitForPaints(const std::vector<std::unique_ptr<PaintCounter>>& counters, int limitMs) {
    const auto allPainted = [&] {
        for (const auto& counter : counters)
            if (counter->count() == 0) return false;
        return true;
    };
    QDeadlineTimer deadline(limitMs);
    while (!allPainted() && !deadline.hasExpired()) zelvo::platform::processEventsUntilIdle(50);
    // Asked afresh after the loop, so a paint that arrived in the last round before the deadline
    // still counts. An empty list of counters gives true at once.
    return allPainted();
}

} // namespace panel_test
