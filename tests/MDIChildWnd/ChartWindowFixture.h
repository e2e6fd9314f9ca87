#pragma once
// A chart window as the kernel builds it: facet doubles, a Mercator library on
// the fixed test screen, 1000 x 800 pixels, shown on the offscreen platform,
// with the program clock taken over. Helpers send mouse events as the window
// system would.
#include "ChartKernelDoubles.h"
#include "MDIChildWnd/MCW.h"
#include "PresLib/PresLibTestSupport.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace charttest {

using ::testing::NiceMock;
using preslibtest::kMapViewKey;

// The test's clock, taken over before the window's stopwatches start.
struct ClockAtZero {
    zelvo::platform::ScopedClockOverride clock{1000};
};

class ChartWindowFixture : public ::testing::Test, public ClockAtZero {
protected:
    ChartWindowFixture() : screen(preslibtest::kScreenWidthPixels, preslibtest::kScreenHeightPixels) {}

    void SetUp() override { build(); }

    // Builds the window in the kernel's order; `restore` reads the stored
    // settings, otherwise the view is 1 : 35000 at 56 N 8 E.
    void build(bool restore = false) {
        window = std::make_unique<MCW>(kMapViewKey);
        window->setKernal(ChartKernel{&host, &input, &commands});
        auto library = std::make_unique<Mercator>(kMapViewKey, &host, preslibtest::kScreenWidthMm,
                                                  preslibtest::kScreenHeightMm);
        if (!restore) library->setMapScaleAndCentre(35000.0, GeoPos(56.0, 8.0));
        window->setPresLib(std::move(library));
        window->setPalette(0);
        window->resize(1000, 800);
        window->show();
        if (restore) window->readSettingsFromRegistry();
    }

    PresLib& lib() { return *window->getPresLib(); }

    // Mouse events with the physical button and the buttons held after the event.
    void send(QEvent::Type type, const QPoint& p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(p), QPointF(window->mapToGlobal(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
    }
    void press(Qt::MouseButton button, const QPoint& p) {
        held |= button;
        send(QEvent::MouseButtonPress, p, button, held);
    }
    void release(Qt::MouseButton button, const QPoint& p) {
        held &= ~Qt::MouseButtons(button);
        send(QEvent::MouseButtonRelease, p, button, held);
    }
    void doubleClick(Qt::MouseButton button, const QPoint& p) {
        held |= button;
        send(QEvent::MouseButtonDblClick, p, button, held);
    }
    void move(const QPoint& p) { send(QEvent::MouseMove, p, Qt::NoButton, held); }
    void click(Qt::MouseButton button, const QPoint& p) {
        press(button, p);
        release(button, p);
    }
    void wheel(int delta, const QPoint& p) {
        QWheelEvent event(QPointF(p), QPointF(window->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.get(), &event);
    }

    zelvo::platform::ScopedScreenPixelsOverride screen;
    NiceMock<ChartWindowDouble> host;
    NiceMock<MockChartInputHost> input;
    NiceMock<MockChartCommandHost> commands;
    std::unique_ptr<MCW> window;
    Qt::MouseButtons held;
};

MATCHER_P2(NearPosition, position, metres, "") {
    double course = 0.0;
    double distance = 0.0;
    arg.rhumbCourseDistanceTo(position, course, distance);
    return distance * 1851.852 <= metres;
}

} // namespace charttest
