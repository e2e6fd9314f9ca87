#pragma once
// Checks of a chart view's frozen copy: it places every position on the pixel
// the view places it on now, edges and corners of the client area and far
// positions included, and keeps doing so, asked on a thread of its own, once
// the view has moved on.
#include "PresLib/PresLib.h"

#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace preslibtest {

// The positions under the pixels of the client area's corners, edges and
// centre and one pixel beyond them, each also a hair off the pixel's own
// position, and a few far ones (other hemispheres, by the date line).
inline std::vector<GeoPos> positionsAround(const PresLib& view) {
    const QRect r = view.getClientRect();
    std::vector<GeoPos> positions;
    const int xs[] = {r.left() - 1, r.left(), r.left() + 1, r.center().x(), r.right() - 1, r.right(), r.right() + 1};
    const int ys[] = {r.top() - 1, r.top(), r.top() + 1, r.center().y(), r.bottom() - 1, r.bottom(), r.bottom() + 1};
    for (const int x : xs)
        for (const int y : ys) {
            const GeoPos p = view.client2Geo(QPoint(x, y));
            positions.push_back(p);
            positions.emplace_back(p.getLat() + 1e-9, p.getLon() - 1e-9);
            positions.emplace_back(p.getLat() - 1e-9, p.getLon() + 1e-9);
        }
    const double far[][2] = {{0.0, 0.0}, {-33.9, 151.2}, {84.9, 179.999}, {-84.9, -179.999}, {60.1, -5.0}};
    for (const auto& [latitude, longitude] : far) positions.emplace_back(latitude, longitude);
    return positions;
}

inline std::vector<QPoint> pixelsOf(const PlotView& view, const std::vector<GeoPos>& positions) {
    std::vector<QPoint> pixels;
    for (const GeoPos& p : positions) pixels.push_back(view.geo2Client(p));
    return pixels;
}

// The views a frozen copy is checked in: square, odd sizes away from the
// corner, the kind's widest scale up north and its closest by the date line.
struct FrozenCopyCase {
    const char* what;
    RECT client;
    double latitude;
    double longitude;
    double scale;
};

inline std::vector<FrozenCopyCase> frozenCopyCases(double widestScale, double closestScale) {
    return {
        {"square view", RECT{0, 0, 600, 600}, 55.5, 8.5, 50000},
        {"odd sizes away from the corner", RECT{10, 20, 411, 319}, -33.9, 151.2, 2000000},
        {"widest scale up north", RECT{0, 0, 1600, 1000}, 79.0, -20.0, widestScale},
        {"closest scale by the date line", RECT{0, 0, 300, 200}, 0.01, 179.95, closestScale},
    };
}

// The view's frozen copy answers as the view does now; once `change` has
// moved the view, the copy, asked on another thread, gives what it gave.
inline void expectFrozenCopyHolds(PresLib& view, const std::function<void()>& change, const std::string& what) {
    SCOPED_TRACE(what);
    const std::vector<GeoPos> positions = positionsAround(view);
    const std::unique_ptr<PlotView> copy = view.frozenCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getClientRect(), view.getClientRect());
    const std::vector<QPoint> pixels = pixelsOf(view, positions);
    const std::vector<QPoint> copied = pixelsOf(*copy, positions);
    for (std::size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(copied[i], pixels[i]) << positions[i].getLat() << ", " << positions[i].getLon();

    const QRect rect = view.getClientRect();
    change();
    ASSERT_NE(pixelsOf(view, positions), pixels) << "the view moved";
    std::vector<QPoint> later;
    QRect laterRect;
    std::thread asker([&, own = positions] {
        later = pixelsOf(*copy, own);
        laterRect = copy->getClientRect();
    });
    asker.join();
    EXPECT_EQ(later, pixels);
    EXPECT_EQ(laterRect, rect);
}

} // namespace preslibtest
