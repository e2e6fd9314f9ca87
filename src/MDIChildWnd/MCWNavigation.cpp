/*
 * Moves and rescales the chart, either on request or automatically so that the own ship keeps a
 * suitable place on the screen. Changes of centre and scale go to presLib, and the window is then
 * marked dirty so that it is drawn again. Nothing moves without presLib, and work on the own ship
 * also needs kernel.window and a vessel. Where a caller passes a null position, the spot at
 * pointerClientPoint() is used instead.
 */
#include "MDIChildWnd/MCW.h"

#include "GuiUtility/APIUtility.h"
#include "Vessel/MovingObject.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
constexpr double kAnimationSeconds = 0.25;
} // namespace

void MCW::setMapScaleAndCenter(double scale, const GeoPos& centre) {
    if (!presLib) return;
    presLib->setMapScaleAndCentre(scale, centre);
    markDirtyAndInvalidate();
}

void MCW::centerAtOwnShip() {
    if (!presLib || kernel.window == nullptr) return;
    const MovingObject* vessel = kernel.window->getOwnVessel();
    if (vessel == nullptr) return;
    presLib->setMapCentre(vessel->getPosition());
    markDirtyAndInvalidate();
}

void MCW::centerAtCursor(const GeoPos* position) {
    if (!presLib) return;
    presLib->setMapCentre(position != nullptr ? *position : client2Geo(pointerClientPoint()));
    markDirtyAndInvalidate();
}

void MCW::setPrimaryGPSPositionAtCursor(const GeoPos* position) {
    if (kernel.window == nullptr) return;
    if (position != nullptr) {
        kernel.window->setActiveGPSPosition(*position);
    } else if (presLib) {
        kernel.window->setActiveGPSPosition(client2Geo(pointerClientPoint()));
    }
}

// The scale is a denominator, so zooming in divides it: 50000 with divisor 2 gives 25000. zoomOut
// passes the reciprocal, so factor 2 arrives as 0.5 and gives 100000.
void MCW::zoomBy(const GeoPos* position, double divisor) {
    if (!presLib) return;
    const GeoPos centre = position != nullptr ? *position : client2Geo(pointerClientPoint());
    // Centre and scale of a zoom belong together: the centre gate must not split them.
    presLib->setMapScaleAndCentre(presLib->getMapScale() / divisor, centre);
    markDirtyAndInvalidate();
}

void MCW::zoomIn(const GeoPos* position, double factor) { zoomBy(position, factor); }

void MCW::zoomOut(const GeoPos* position, double factor) { zoomBy(position, 1.0 / factor); }

// Grows the box a-b linearly to the client area as f runs from 0 to 1. With a = (100, 80), b =
// (300, 200), an 800 x 600 client at the origin and f = 0.5, the frame starts at (50, 40) and
// measures 500 x 360.
QRect zoomBoxAnimationFrame(const QPoint& a, const QPoint& b, const RECT& client, double f) {
    const int left = a.x() - static_cast<int>(f * (a.x() - client.left));
    const int top = a.y() - static_cast<int>(f * (a.y() - client.top));
    const int width = static_cast<int>(f * (client.right - b.x())) + b.x() - left;
    const int height = static_cast<int>(f * (client.bottom - b.y())) + b.y() - top;
    return QRect(left, top, width, height);
}

void MCW::animateZoomIn(const QPoint& a, const QPoint& b) {
    if (!presLib || !isVisible() || libraryBitmap.isNull()) return;
    const QImage box = libraryBitmap.copy(a.x(), a.y(), std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    const RECT client = presLib->getClientRECT();
    // The animation is drawn over the window, outside the layers, as fast as
    // painting allows; the wall clock times it.
    ZelvoTimer stopwatch;
    // The factor 4 brings f to 1 after 0.25 s, so slow painting costs frames, not time. repaint()
    // paints at once, whereas update() would only queue the painting until the loop is over.
    for (double f = 0.0; f < 1.0; f = 4.0 * stopwatch.elapsedSeconds()) {
        animationFrame = AnimationFrame{box, zoomBoxAnimationFrame(a, b, client, f)};
        repaint();
    }
    animationFrame = AnimationFrame{box, QRect(client.left, client.top, client.right - client.left,
                                               client.bottom - client.top)};
    repaint();
    animationFrame.reset();
}

bool MCW::doAutohome() {
    if (kernel.window == nullptr || !presLib) return false;
    const MovingObject* vessel = kernel.window->getOwnVessel();
    if (vessel == nullptr) return false;
    const RECT client = presLib->getClientRECT();
    const POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    const RECT home = presLib->getHomeRect();
    const int half = std::max(home.right - home.left, home.bottom - home.top) / 2;

    // The ship's line of sight on the screen through the centre, cut by the home area.
    const double theta = (vessel->getHeadingOrCourse() - presLib->getUpDir()) * kDegreesToRadians;
    // Screen y grows downwards, so fore subtracts b. With heading 90, up direction 0 and half =
    // 200, a is 200 and b is 0: fore lies 200 pixels to the right of the centre.
    const int a = static_cast<int>(half * std::sin(theta));
    const int b = static_cast<int>(half * std::cos(theta));
    POINT aft{centre.x - a, centre.y + b};
    POINT fore{centre.x + a, centre.y - b};
    APIUtility::intersectLineWithRect(aft, fore, home);

    // Both are percentages of the way from aft to fore. Offsets of 0 give 50, the middle; offsets
    // of 80 give start 10 and end 90.
    const int start = std::clamp((100 - presLib->getAutoHomeAftOffset()) / 2, 2, 90);
    const int end = std::clamp(100 - (100 - presLib->getAutoHomeForeOffset()) / 2, 2, 90);
    const auto along = [&](int t) {
        return QPoint(aft.x + static_cast<int>(t * 0.01 * (fore.x - aft.x)),
                      aft.y + static_cast<int>(t * 0.01 * (fore.y - aft.y)));
    };
    // Further ahead while the spot lies under a floating panel.
    QPoint target = along(start);
    for (int t = start + 5; t <= end && kernel.window->isScreenPtBehindAWindow(clientToScreen(target)); t += 5)
        target = along(t);

    double course = 0.0;
    double distance = 0.0;
    // The ship should appear at target, so the new centre lies the same distance from the ship in
    // the opposite direction; hence the minus sign below.
    client2Geo(QPoint(centre.x, centre.y)).greatCircleCourseDistanceTo(client2Geo(target), course, distance);
    // The library takes one centre in 0.1 s: one it drops moved nothing.
    if (!presLib->setMapCentre(vessel->getPosition().greatCircleDestination(course, -distance))) return false;
    markDirtyAndInvalidate();
    return true;
}
