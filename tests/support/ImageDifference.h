#pragma once
// Where two pictures of one size first differ, for the message of a test that
// compares a drawing with the one it must equal pixel for pixel; and how far
// apart what they draw lies, for one that must only come near it.
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace zelvo::test {

inline std::string firstDifference(const QImage& drawn, const QImage& expected) {
    if (drawn.size() != expected.size()) return "pictures of different sizes";
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != expected.pixel(x, y)) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): #%08x instead of #%08x", x, y, drawn.pixel(x, y),
                              expected.pixel(x, y));
                return text;
            }
    return "none";
}

// How far apart what two pictures draw on the same blank lies: the pixels one
// of them draws and the other does not, and the farthest of those from a
// pixel the other draws (in pixels, each way, up to 99).
struct DrawnApart {
    int drawnByOneOnly = 0;
    int drawnByExpected = 0;
    int farthest = 0;
};

// A pixel is drawn when it stands out from the blank: a faint edge of
// antialiasing is not.
inline bool standsOut(QRgb pixel, QRgb background) {
    return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
               std::abs(qBlue(pixel) - qBlue(background)) >
           96;
}

// The chessboard distance of every pixel to the nearest one drawn.
inline std::vector<int> distancesToDrawn(const QImage& image, QRgb background) {
    const int w = image.width();
    const int h = image.height();
    std::vector<int> d(static_cast<std::size_t>(w * h), 99);
    const auto at = [&](int x, int y) -> int& { return d[static_cast<std::size_t>(y * w + x)]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (standsOut(image.pixel(x, y), background)) at(x, y) = 0;
            for (int dx = -1; dx <= 1; ++dx)
                if (y > 0 && x + dx >= 0 && x + dx < w) at(x, y) = std::min(at(x, y), at(x + dx, y - 1) + 1);
            if (x > 0) at(x, y) = std::min(at(x, y), at(x - 1, y) + 1);
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            for (int dx = -1; dx <= 1; ++dx)
                if (y + 1 < h && x + dx >= 0 && x + dx < w) at(x, y) = std::min(at(x, y), at(x + dx, y + 1) + 1);
            if (x + 1 < w) at(x, y) = std::min(at(x, y), at(x + 1, y) + 1);
        }
    return d;
}

inline DrawnApart drawnApart(const QImage& drawn, const QImage& expected, QRgb background) {
    const std::vector<int> toDrawn = distancesToDrawn(drawn, background);
    const std::vector<int> toExpected = distancesToDrawn(expected, background);
    DrawnApart apart;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y * drawn.width() + x);
            const bool inDrawn = toDrawn[i] == 0;
            const bool inExpected = toExpected[i] == 0;
            if (inExpected) ++apart.drawnByExpected;
            if (inDrawn == inExpected) continue;
            ++apart.drawnByOneOnly;
            apart.farthest = std::max(apart.farthest, inDrawn ? toExpected[i] : toDrawn[i]);
        }
    return apart;
}

} // namespace zelvo::test
